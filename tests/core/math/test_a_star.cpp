// AStar3D and AStar2D: the point table, links and their bookkeeping under
// random edits, the searches (partial paths, ties, weights, the filter and
// cost overrides), the error reports and the bound forms.

#include "core/math/a_star.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/core/object/object_test_support.h"
#include "tests/core/object/script_test_support.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>

struct AStarTestAccess {
	// Checks every link table and segment of p_graph against p_links, the
	// set of one-way links (a, b) that should exist.
	static void expect_consistent(const AStar3D &p_graph, const std::set<std::pair<int64_t, int64_t>> &p_links, const char *p_step) {
		size_t link_count = 0;
		for (const KeyValue<int64_t, AStar3D::Point *> &kv : p_graph.points) {
			const AStar3D::Point *a = kv.value;
			for (const KeyValue<int64_t, AStar3D::Point *> &n : a->neighbors) {
				EXPECT_TRUE(p_links.count({ a->id, n.key })) << p_step << ": " << a->id << " lists " << n.key;
				link_count++;
			}
			for (const KeyValue<int64_t, AStar3D::Point *> &n : a->incoming_neighbors) {
				EXPECT_TRUE(p_links.count({ n.key, a->id }) && !p_links.count({ a->id, n.key })) << p_step << ": incoming " << n.key << " at " << a->id;
			}
		}
		EXPECT_EQ(link_count, p_links.size()) << p_step;

		std::map<std::pair<int64_t, int64_t>, uint8_t> expected_segments;
		for (const std::pair<int64_t, int64_t> &link : p_links) {
			const AStar3D::Point *const *a = p_graph.points.getptr(link.first);
			const AStar3D::Point *const *b = p_graph.points.getptr(link.second);
			ASSERT_TRUE(a && b) << p_step;
			EXPECT_TRUE((*a)->neighbors.has(link.second)) << p_step;
			if (!p_links.count({ link.second, link.first })) {
				EXPECT_TRUE((*b)->incoming_neighbors.has(link.first)) << p_step << ": " << link.first << " -> " << link.second;
			}
			const int64_t low = std::min(link.first, link.second);
			const int64_t high = std::max(link.first, link.second);
			expected_segments[{ low, high }] |= link.first < link.second ? AStar3D::DIRECTION_FORWARD : AStar3D::DIRECTION_BACKWARD;
		}
		EXPECT_EQ(size_t(p_graph.segments.size()), expected_segments.size()) << p_step;
		for (const KeyValue<AStar3D::Segment, uint8_t> &kv : p_graph.segments) {
			auto it = expected_segments.find({ kv.key.low_id, kv.key.high_id });
			ASSERT_NE(it, expected_segments.end()) << p_step;
			EXPECT_EQ(kv.value, it->second) << p_step << ": segment " << kv.key.low_id << "-" << kv.key.high_id;
		}
	}
};

namespace test_local_a_star {

std::vector<int64_t> ids(const Vector<int64_t> &p_ids) {
	return std::vector<int64_t>(p_ids.ptr(), p_ids.ptr() + p_ids.size());
}

class AStarTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;

	void SetUp() override {
		ClassDB::register_class<AStar3D>();
		ClassDB::register_class<AStar2D>();
	}
};

TEST_F(AStarTest, PointTableCapacityAndIds) {
	Ref<AStar3D> a;
	a.instantiate();
	EXPECT_EQ(a->get_point_count(), 0);
	EXPECT_EQ(a->get_point_capacity(), 16);
	EXPECT_EQ(a->get_available_point_id(), 0);
	EXPECT_EQ(a->get_closest_point(Vector3()), -1);
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(1, 2, 3)), Vector3());

	for (int i = 0; i < 12; i++) {
		a->add_point(i, Vector3(i, 0, 0));
	}
	EXPECT_EQ(a->get_point_capacity(), 16);
	a->add_point(12, Vector3(12, 0, 0));
	EXPECT_EQ(a->get_point_capacity(), 32);
	EXPECT_EQ(a->get_available_point_id(), 13);
	a->remove_point(4);
	EXPECT_EQ(a->get_available_point_id(), 4);
	EXPECT_EQ(ids(a->get_point_ids()), (std::vector<int64_t> { 0, 1, 2, 3, 12, 5, 6, 7, 8, 9, 10, 11 }));

	Ref<AStar3D> b;
	b.instantiate();
	b->reserve_space(1);
	EXPECT_EQ(b->get_point_capacity(), 4);
	b->reserve_space(100);
	EXPECT_EQ(b->get_point_capacity(), 128);
	b->add_point(0, Vector3());
	b->reserve_space(3);
	EXPECT_EQ(b->get_point_capacity(), 128);
	{
		ErrorCapture capture;
		b->reserve_space(0);
		expect_report(capture, 0, "reserve_space", "Condition \"p_num_nodes <= 0\" is true.", "New capacity must be greater than 0, new was: 0.");
	}

	// Re-adding an id moves it and sets its weight; the rest stays.
	b->add_point(1, Vector3(1, 0, 0));
	b->connect_points(0, 1);
	b->set_point_disabled(0);
	b->add_point(0, Vector3(5, 5, 5), 3);
	EXPECT_EQ(b->get_point_position(0), Vector3(5, 5, 5));
	EXPECT_EQ(b->get_point_weight_scale(0), 3);
	EXPECT_TRUE(b->is_point_disabled(0));
	EXPECT_TRUE(b->are_points_connected(0, 1));

	b->clear();
	EXPECT_EQ(b->get_point_count(), 0);
	EXPECT_EQ(b->get_point_capacity(), 128);
	EXPECT_EQ(b->get_available_point_id(), 0);
}

TEST_F(AStarTest, OneWayLinks) {
	Ref<AStar3D> a;
	a.instantiate();
	for (int i = 1; i <= 3; i++) {
		a->add_point(i, Vector3(i, 0, 0));
	}
	a->connect_points(1, 2, false);
	EXPECT_EQ(ids(a->get_point_connections(1)), std::vector<int64_t> { 2 });
	EXPECT_TRUE(ids(a->get_point_connections(2)).empty());
	EXPECT_TRUE(a->are_points_connected(1, 2, false));
	EXPECT_FALSE(a->are_points_connected(2, 1, false));
	EXPECT_TRUE(a->are_points_connected(2, 1));
	a->connect_points(2, 1, false);
	EXPECT_TRUE(a->are_points_connected(2, 1, false));
	AStarTestAccess::expect_consistent(**a, { { 1, 2 }, { 2, 1 } }, "both one-way links");

	a->disconnect_points(1, 2, false);
	EXPECT_FALSE(a->are_points_connected(1, 2, false));
	EXPECT_TRUE(a->are_points_connected(2, 1, false));
	AStarTestAccess::expect_consistent(**a, { { 2, 1 } }, "one link left");

	// Removing a point takes its incoming-only links along.
	a->connect_points(3, 1, false);
	a->remove_point(1);
	EXPECT_TRUE(ids(a->get_point_connections(2)).empty());
	EXPECT_TRUE(ids(a->get_point_connections(3)).empty());
	AStarTestAccess::expect_consistent(**a, {}, "after removal");

	// Unlinked or missing pairs: no report, false.
	EXPECT_FALSE(a->are_points_connected(2, 3));
	EXPECT_FALSE(a->are_points_connected(70, 71));
	a->disconnect_points(2, 3);
}

TEST_F(AStarTest, RandomEditsKeepLinksAndSegmentsConsistent) {
	Ref<AStar3D> a;
	a.instantiate();
	std::mt19937 rng(2026);
	std::set<int64_t> present;
	std::set<std::pair<int64_t, int64_t>> links;
	for (int step = 0; step < 3000; step++) {
		const int64_t x = int64_t(rng() % 12);
		const int64_t y = int64_t(rng() % 12);
		const bool both = rng() % 2 == 0;
		switch (rng() % 6) {
			case 0:
				a->add_point(x, Vector3(x, y, 0));
				present.insert(x);
				break;
			case 1:
				if (present.count(x)) {
					a->remove_point(x);
					present.erase(x);
					for (auto it = links.begin(); it != links.end();) {
						it = (it->first == x || it->second == x) ? links.erase(it) : std::next(it);
					}
				}
				break;
			case 2:
			case 3:
				if (x != y && present.count(x) && present.count(y)) {
					a->connect_points(x, y, both);
					links.insert({ x, y });
					if (both) {
						links.insert({ y, x });
					}
				}
				break;
			default:
				if (present.count(x) && present.count(y)) {
					a->disconnect_points(x, y, both);
					links.erase({ x, y });
					if (both) {
						links.erase({ y, x });
					}
				}
				break;
		}
		for (const std::pair<int64_t, int64_t> &link : links) {
			ASSERT_TRUE(a->are_points_connected(link.first, link.second, false));
		}
		if (step % 25 == 0) {
			AStarTestAccess::expect_consistent(**a, links, "random edit");
			if (HasFailure()) {
				return;
			}
		}
	}
}

TEST_F(AStarTest, Paths) {
	Ref<AStar3D> a;
	a.instantiate();
	// 1 - 2 - 3 - 4 in a row, with a costly shortcut point 5 between 1 and 4.
	for (int i = 1; i <= 4; i++) {
		a->add_point(i, Vector3(i, 0, 0));
	}
	a->add_point(5, Vector3(2.5, 1, 0), 10);
	a->connect_points(1, 2);
	a->connect_points(2, 3);
	a->connect_points(3, 4);
	a->connect_points(1, 5);
	a->connect_points(5, 4);
	EXPECT_EQ(ids(a->get_id_path(1, 4)), (std::vector<int64_t> { 1, 2, 3, 4 }));
	a->set_point_weight_scale(5, 0);
	EXPECT_EQ(ids(a->get_id_path(1, 4)), (std::vector<int64_t> { 1, 5, 4 }));
	// The start's weight never counts.
	a->set_point_weight_scale(1, 1000);
	EXPECT_EQ(ids(a->get_id_path(1, 4)), (std::vector<int64_t> { 1, 5, 4 }));
	const Vector<Vector3> positions = a->get_point_path(1, 4);
	ASSERT_EQ(positions.size(), 3);
	EXPECT_EQ(positions[1], Vector3(2.5, 1, 0));

	EXPECT_EQ(ids(a->get_id_path(2, 2)), std::vector<int64_t> { 2 });
	a->set_point_disabled(2);
	EXPECT_TRUE(ids(a->get_id_path(2, 2)).empty());
	EXPECT_TRUE(ids(a->get_id_path(2, 2, true)).empty());
	a->set_point_disabled(2, false);

	// An unreachable end: empty, or partial to the reached point nearest it.
	a->add_point(9, Vector3(3.2, 0, 0));
	EXPECT_TRUE(ids(a->get_id_path(1, 9)).empty());
	a->set_point_weight_scale(5, 1);
	EXPECT_EQ(ids(a->get_id_path(1, 9, true)), (std::vector<int64_t> { 1, 2, 3 }));
	// A disabled end behaves the same with partial paths.
	a->connect_points(3, 9);
	a->set_point_disabled(9);
	EXPECT_TRUE(ids(a->get_id_path(1, 9)).empty());
	EXPECT_EQ(ids(a->get_id_path(1, 9, true)), (std::vector<int64_t> { 1, 2, 3 }));
	// A start without links and partial paths: just the start.
	a->add_point(20, Vector3(50, 0, 0));
	EXPECT_EQ(ids(a->get_id_path(20, 1, true)), std::vector<int64_t> { 20 });

	// The filter, on: with no override every neighbour stays.
	a->set_neighbor_filter_enabled(true);
	EXPECT_EQ(ids(a->get_id_path(1, 3)), (std::vector<int64_t> { 1, 2, 3 }));
}

TEST_F(AStarTest, ClosestPointsAndSegments) {
	Ref<AStar3D> a;
	a.instantiate();
	a->add_point(7, Vector3(1, 0, 0));
	a->add_point(3, Vector3(-1, 0, 0));
	a->add_point(5, Vector3(0, 1, 0));
	// Three at the same distance: the lowest id.
	EXPECT_EQ(a->get_closest_point(Vector3()), 3);
	a->set_point_disabled(3);
	EXPECT_EQ(a->get_closest_point(Vector3()), 5);
	EXPECT_EQ(a->get_closest_point(Vector3(), true), 3);

	a->connect_points(7, 3);
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(0.5, 2, 0)), Vector3()) << "a disabled end hides the segment";
	a->set_point_disabled(3, false);
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(0.5, 2, 0)), Vector3(0.5, 0, 0));
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(4, 1, 0)), Vector3(1, 0, 0));
}

TEST_F(AStarTest, Errors) {
	Ref<AStar3D> a;
	a.instantiate();
	ErrorCapture capture;
	a->add_point(-1, Vector3());
	expect_report(capture, 0, "add_point", "Condition \"p_id < 0\" is true.", "Can't add a point with negative id: -1.");
	a->add_point(1, Vector3(), -0.5);
	expect_report(capture, 1, "add_point", "Condition \"p_weight_scale < 0.0\" is true.", "Can't add a point with weight scale less than 0.0: -0.500000.");
	EXPECT_EQ(a->get_point_count(), 0);

	a->add_point(1, Vector3());
	capture.clear();
	EXPECT_EQ(a->get_point_position(8), Vector3());
	expect_report(capture, 0, "get_point_position", "Condition \"!point_entry\" is true. Returning: Vector3()", "Can't get point's position. Point with id: 8 doesn't exist.");
	a->connect_points(1, 1);
	expect_report(capture, 1, "connect_points", "Condition \"p_id == p_with_id\" is true.", "Can't connect point with id: 1 to itself.");
	a->connect_points(1, 6);
	expect_report(capture, 2, "connect_points", "Condition \"!b_entry\" is true.", "Can't connect points. Point with id: 6 doesn't exist.");
	a->disconnect_points(4, 1);
	expect_report(capture, 3, "disconnect_points", "Condition \"!a_entry\" is true.", "Can't disconnect points. Point with id: 4 doesn't exist.");
	EXPECT_TRUE(a->get_point_connections(2).is_empty());
	expect_report(capture, 4, "get_point_connections", "Condition \"!p_entry\" is true. Returning: Vector<int64_t>()", "Can't get point's connections. Point with id: 2 doesn't exist.");
	EXPECT_TRUE(a->get_id_path(1, 9).is_empty());
	expect_report(capture, 5, "get_id_path", "Condition \"!b_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist.");
	a->set_point_weight_scale(1, -2);
	expect_report(capture, 6, "set_point_weight_scale", "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -2.000000.");
	a->remove_point(3);
	expect_report(capture, 7, "remove_point", "Condition \"!point_entry\" is true.", "Can't remove point. Point with id: 3 doesn't exist.");
	EXPECT_FALSE(a->is_point_disabled(3));
	expect_report(capture, 8, "is_point_disabled", "Condition \"!p_entry\" is true. Returning: false", "Can't get if point is disabled. Point with id: 3 doesn't exist.");
	EXPECT_EQ(capture.count(), 9u);

	Ref<AStar2D> b;
	b.instantiate();
	b->add_point(0, Vector2());
	capture.clear();
	EXPECT_TRUE(b->get_id_path(0, 5).is_empty());
	expect_report(capture, 0, "get_id_path", "Condition \"!to_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 5 doesn't exist.");
	EXPECT_TRUE(b->get_point_path(5, 0).is_empty());
	expect_report(capture, 1, "get_point_path", "Condition \"!a_entry\" is true. Returning: Vector<Vector2>()", "Can't get point path. Point with id: 5 doesn't exist.");
}

TEST_F(AStarTest, TwoDimensionalGraph) {
	Ref<AStar2D> a;
	a.instantiate();
	EXPECT_EQ(a->get_point_capacity(), 16);
	a->add_point(0, Vector2(0, 0));
	a->add_point(1, Vector2(1, 1));
	a->add_point(2, Vector2(2, 0));
	a->add_point(3, Vector2(1, -5));
	a->connect_points(0, 1);
	a->connect_points(1, 2);
	a->connect_points(0, 3);
	a->connect_points(3, 2);
	EXPECT_EQ(a->get_point_position(1), Vector2(1, 1));
	EXPECT_EQ(ids(a->get_id_path(0, 2)), (std::vector<int64_t> { 0, 1, 2 }));
	const Vector<Vector2> path = a->get_point_path(0, 2);
	ASSERT_EQ(path.size(), 3);
	EXPECT_EQ(path[1], Vector2(1, 1));
	EXPECT_EQ(a->get_closest_point(Vector2(1.9, 0.1)), 2);
	EXPECT_EQ(a->get_closest_position_in_segment(Vector2(0.5, 1)), Vector2(0.75, 0.75));
	a->reserve_space(1);
	EXPECT_EQ(a->get_point_capacity(), 16);
}

// Overrides from a script: the search calls the object's own costs and
// filter, for both graph classes.
TEST_F(AStarTest, ScriptOverrides) {
	Ref<TestScript> script;
	script.instantiate();
	std::vector<std::pair<int64_t, int64_t>> filtered;
	script->methods["_filter_neighbor"] = [&filtered](Object *, const Variant **p_args, int, Callable::CallError &) -> Variant {
		filtered.push_back({ int64_t(*p_args[0]), int64_t(*p_args[1]) });
		return int64_t(*p_args[1]) == 2;
	};
	// Every step costs 1 except into point 2, which costs 100.
	script->methods["_compute_cost"] = [](Object *, const Variant **p_args, int, Callable::CallError &) -> Variant {
		return int64_t(*p_args[1]) == 2 ? 100.0 : 1.0;
	};
	script->methods["_estimate_cost"] = [](Object *, const Variant **, int, Callable::CallError &) -> Variant { return 0.0; };

	Ref<AStar3D> a3;
	a3.instantiate();
	Ref<AStar2D> a2;
	a2.instantiate();
	// 0 - 2 - 1 is short in space; 0 - 3 - 4 - 1 is long.
	for (int pass = 0; pass < 2; pass++) {
		Object *graph = pass == 0 ? static_cast<Object *>(a3.ptr()) : static_cast<Object *>(a2.ptr());
		const Vector2 pos[5] = { Vector2(0, 0), Vector2(2, 0), Vector2(1, 0), Vector2(0, 10), Vector2(2, 10) };
		for (int i = 0; i < 5; i++) {
			if (pass == 0) {
				a3->add_point(i, Vector3(pos[i].x, pos[i].y, 0));
			} else {
				a2->add_point(i, pos[i]);
			}
		}
		graph->call("connect_points", 0, 2);
		graph->call("connect_points", 2, 1);
		graph->call("connect_points", 0, 3);
		graph->call("connect_points", 3, 4);
		graph->call("connect_points", 4, 1);
		EXPECT_EQ(graph->call("get_id_path", 0, 1), Variant(PackedInt64Array({ 0, 2, 1 })));
		graph->set_script(script);
		EXPECT_EQ(graph->call("get_id_path", 0, 1), Variant(PackedInt64Array({ 0, 3, 4, 1 })));
		// With the filter on, point 2 is never entered.
		graph->set("neighbor_filter_enabled", true);
		filtered.clear();
		script->methods["_compute_cost"] = [](Object *, const Variant **, int, Callable::CallError &) -> Variant { return 1.0; };
		EXPECT_EQ(graph->call("get_id_path", 0, 1), Variant(PackedInt64Array({ 0, 3, 4, 1 })));
		EXPECT_FALSE(filtered.empty());
		graph->set_script(Variant());
		script->methods["_compute_cost"] = [](Object *, const Variant **p_args, int, Callable::CallError &) -> Variant {
			return int64_t(*p_args[1]) == 2 ? 100.0 : 1.0;
		};
	}
}

TEST_F(AStarTest, BoundFormsAndCompatibility) {
	const char *classes[] = { "AStar3D", "AStar2D" };
	for (const char *name : classes) {
		Object *graph = ClassDB::instantiate(name);
		Ref<RefCounted> keep(Object::cast_to<RefCounted>(graph));
		const bool two_d = String(name) == "AStar2D";
		for (int i = 0; i < 3; i++) {
			if (two_d) {
				graph->call("add_point", i, Vector2(i, 0));
			} else {
				graph->call("add_point", i, Vector3(i, 0, 0));
			}
		}
		graph->call("connect_points", 0, 1);
		graph->call("set_point_disabled", 2);
		EXPECT_EQ(graph->call("is_point_disabled", 2), Variant(true)) << name;
		EXPECT_EQ(graph->get("neighbor_filter_enabled"), Variant(false)) << name;
		EXPECT_EQ(graph->call("get_point_weight_scale", 0), Variant(1.0)) << name;

		// The older two-argument forms: no partial paths.
		const Vector<uint32_t> id_hashes = ClassDB::get_method_compatibility_hashes(name, "get_id_path");
		const Vector<uint32_t> point_hashes = ClassDB::get_method_compatibility_hashes(name, "get_point_path");
		ASSERT_EQ(id_hashes.size(), 1) << name;
		ASSERT_EQ(point_hashes.size(), 1) << name;
		MethodBind *id_path = ClassDB::get_method_by_hash(name, "get_id_path", id_hashes[0]);
		MethodBind *point_path = ClassDB::get_method_by_hash(name, "get_point_path", point_hashes[0]);
		ASSERT_TRUE(id_path && point_path) << name;
		EXPECT_EQ(id_path->get_argument_count(), 2) << name;
		const Variant from = 0, to = 1, unreachable = 2;
		const Variant *args[2] = { &from, &to };
		Callable::CallError ce;
		EXPECT_EQ(id_path->call(graph, args, 2, ce), Variant(PackedInt64Array({ 0, 1 }))) << name;
		args[1] = &unreachable;
		EXPECT_EQ(id_path->call(graph, args, 2, ce), Variant(PackedInt64Array())) << name;
		EXPECT_EQ(graph->call("get_id_path", 0, 2, true), Variant(PackedInt64Array({ 0, 1 }))) << name;
		const Variant points = point_path->call(graph, args, 2, ce);
		EXPECT_EQ(points.get_type(), two_d ? Variant::PACKED_VECTOR2_ARRAY : Variant::PACKED_VECTOR3_ARRAY) << name;
	}
}

} // namespace test_local_a_star
