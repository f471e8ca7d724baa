#include "core/math/a_star.h"

#include "core/math/a_star_common.h"
#include "core/object/class_db_bind.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "core/variant/vformat.h"

namespace a_star_local {

uint32_t filter_neighbor_hash() {
	static const uint32_t hash = a_star_common::override_hash("_filter_neighbor", Variant::INT, Variant::BOOL, "from_id", "neighbor_id");
	return hash;
}

uint32_t estimate_cost_hash() {
	static const uint32_t hash = a_star_common::override_hash("_estimate_cost", Variant::INT, Variant::FLOAT, "from_id", "end_id");
	return hash;
}

uint32_t compute_cost_hash() {
	static const uint32_t hash = a_star_common::override_hash("_compute_cost", Variant::INT, Variant::FLOAT, "from_id", "to_id");
	return hash;
}

MethodInfo override_info(const char *p_name, Variant::Type p_return, const char *p_second) {
	MethodInfo info(p_name);
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	info.return_value = PropertyInfo(p_return, "");
	info.arguments.push_back(PropertyInfo(Variant::INT, "from_id"));
	info.arguments.push_back(PropertyInfo(Variant::INT, p_second));
	return info;
}

void bind_overrides(const StringName &p_class) {
	ClassDB::add_virtual_method(p_class, override_info("_filter_neighbor", Variant::BOOL, "neighbor_id"));
	ClassDB::add_virtual_method(p_class, override_info("_estimate_cost", Variant::FLOAT, "end_id"));
	ClassDB::add_virtual_method(p_class, override_info("_compute_cost", Variant::FLOAT, "to_id"));
}

} // namespace a_star_local

// The search of both graph classes: the graph's points and state, the costs
// and the filter of the object whose search runs.
struct AStarSearch {
	typedef AStar3D::Point Point;

	template <typename C>
	static bool solve(AStar3D &p_graph, C &p_costs, Point *p_begin, Point *p_end, bool p_allow_partial_path) {
		p_graph.solve_pass++;
		p_graph.closest_reached = nullptr;

		if (!p_begin->enabled) {
			return false;
		}
		if (p_begin == p_end) {
			return true;
		}
		if (!p_end->enabled && !p_allow_partial_path) {
			return false;
		}

		const uint64_t pass = p_graph.solve_pass;
		a_star_common::OpenList<Point> open_list(pass);
		const real_t f_score = p_costs._estimate_cost(p_begin->id, p_end->id);
		open_list.start(p_begin, f_score, p_costs._estimate_cost(p_begin->id, p_end->id));

		while (!open_list.is_empty()) {
			Point *p = open_list.best();
			a_star_common::note_closest(p_graph.closest_reached, p);
			if (p == p_end) {
				return true;
			}
			open_list.close_best();

			for (const KeyValue<int64_t, Point *> &kv : p->neighbors) {
				Point *e = kv.value;
				if (!e->enabled || e->closed_in_pass == pass) {
					continue;
				}
				if (p_graph.neighbor_filter_enabled && p_costs._filter_neighbor(p->id, e->id)) {
					continue;
				}
				const real_t tentative = p->g_score + p_costs._compute_cost(p->id, e->id) * e->weight_scale;
				open_list.offer(p, e, tentative, [&]() { return p_costs._estimate_cost(e->id, p_end->id); });
			}
		}
		return false;
	}

	// The points from the start to the end of the path the last search
	// found, or nothing. T turns a point into an entry of the result.
	template <typename C, typename T, typename F>
	static Vector<T> path(AStar3D &p_graph, C &p_costs, Point *p_begin, Point *p_end, bool p_allow_partial_path, F p_entry) {
		if (!solve(p_graph, p_costs, p_begin, p_end, p_allow_partial_path)) {
			if (!p_allow_partial_path || p_graph.closest_reached == nullptr) {
				return Vector<T>();
			}
			p_end = p_graph.closest_reached;
		}

		int64_t count = 1;
		for (Point *p = p_end; p != p_begin; p = p->came_from) {
			count++;
		}
		Vector<T> result;
		result.resize(count);
		T *w = result.ptrw();
		int64_t index = count - 1;
		for (Point *p = p_end; p != p_begin; p = p->came_from) {
			w[index--] = p_entry(p);
		}
		w[0] = p_entry(p_begin);
		return result;
	}
};

/* AStar3D */

uint32_t AStar3D::Segment::hash(const Segment &p_segment) {
	return hash_fmix32(hash_murmur3_one_64(uint64_t(p_segment.high_id), hash_murmur3_one_64(uint64_t(p_segment.low_id))));
}

AStar3D::Segment AStar3D::_make_segment(int64_t p_a, int64_t p_b, uint8_t &r_direction) {
	Segment s;
	if (p_a < p_b) {
		s.low_id = p_a;
		s.high_id = p_b;
		r_direction = DIRECTION_FORWARD;
	} else {
		s.low_id = p_b;
		s.high_id = p_a;
		r_direction = DIRECTION_BACKWARD;
	}
	return s;
}

int64_t AStar3D::get_available_point_id() const {
	if (points.has(free_id_hint)) {
		int64_t cur_new_id = free_id_hint + 1;
		while (points.has(cur_new_id)) {
			cur_new_id++;
		}
		free_id_hint = cur_new_id;
	}
	return free_id_hint;
}

void AStar3D::add_point(int64_t p_id, const Vector3 &p_pos, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(p_id < 0, vformat("Can't add a point with negative id: %d.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't add a point with weight scale less than 0.0: %f.", p_weight_scale));

	Point **existing = points.getptr(p_id);
	if (existing) {
		(*existing)->position = p_pos;
		(*existing)->weight_scale = p_weight_scale;
		return;
	}
	Point *pt = memnew(Point);
	pt->id = p_id;
	pt->position = p_pos;
	pt->weight_scale = p_weight_scale;
	pt->enabled = true;
	points.insert(p_id, pt);
}

Vector3 AStar3D::get_point_position(int64_t p_id) const {
	Point *const *point_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, Vector3(), vformat("Can't get point's position. Point with id: %d doesn't exist.", p_id));
	return (*point_entry)->position;
}

void AStar3D::set_point_position(int64_t p_id, const Vector3 &p_pos) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't set point's position. Point with id: %d doesn't exist.", p_id));
	(*point_entry)->position = p_pos;
}

real_t AStar3D::get_point_weight_scale(int64_t p_id) const {
	Point *const *point_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, 0, vformat("Can't get point's weight scale. Point with id: %d doesn't exist.", p_id));
	return (*point_entry)->weight_scale;
}

void AStar3D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't set point's weight scale. Point with id: %d doesn't exist.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	(*point_entry)->weight_scale = p_weight_scale;
}

void AStar3D::remove_point(int64_t p_id) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't remove point. Point with id: %d doesn't exist.", p_id));
	Point *p = *point_entry;

	for (const KeyValue<int64_t, Point *> &kv : p->neighbors) {
		uint8_t unused;
		segments.erase(_make_segment(p_id, kv.key, unused));
		kv.value->neighbors.erase(p->id);
		kv.value->incoming_neighbors.erase(p->id);
	}
	for (const KeyValue<int64_t, Point *> &kv : p->incoming_neighbors) {
		uint8_t unused;
		segments.erase(_make_segment(p_id, kv.key, unused));
		kv.value->neighbors.erase(p->id);
		kv.value->incoming_neighbors.erase(p->id);
	}

	memdelete(p);
	points.erase(p_id);
	free_id_hint = p_id;
}

Vector<int64_t> AStar3D::get_point_connections(int64_t p_id) {
	Point **p_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, Vector<int64_t>(), vformat("Can't get point's connections. Point with id: %d doesn't exist.", p_id));
	Vector<int64_t> result;
	result.resize((*p_entry)->neighbors.size());
	int64_t *w = result.ptrw();
	for (const KeyValue<int64_t, Point *> &kv : (*p_entry)->neighbors) {
		*w++ = kv.key;
	}
	return result;
}

Vector<int64_t> AStar3D::get_point_ids() {
	Vector<int64_t> result;
	result.resize(points.size());
	int64_t *w = result.ptrw();
	for (const KeyValue<int64_t, Point *> &kv : points) {
		*w++ = kv.key;
	}
	return result;
}

void AStar3D::set_point_disabled(int64_t p_id, bool p_disabled) {
	Point **p_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!p_entry, vformat("Can't set if point is disabled. Point with id: %d doesn't exist.", p_id));
	(*p_entry)->enabled = !p_disabled;
}

bool AStar3D::is_point_disabled(int64_t p_id) const {
	Point *const *p_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, false, vformat("Can't get if point is disabled. Point with id: %d doesn't exist.", p_id));
	return !(*p_entry)->enabled;
}

void AStar3D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	ERR_FAIL_COND_MSG(p_id == p_with_id, vformat("Can't connect point with id: %d to itself.", p_id));
	Point **a_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_entry, vformat("Can't connect points. Point with id: %d doesn't exist.", p_id));
	Point **b_entry = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, vformat("Can't connect points. Point with id: %d doesn't exist.", p_with_id));
	Point *a = *a_entry;
	Point *b = *b_entry;

	a->neighbors.insert(b->id, b);
	if (p_bidirectional) {
		b->neighbors.insert(a->id, a);
	} else {
		b->incoming_neighbors.insert(a->id, a);
	}

	uint8_t direction;
	const Segment s = _make_segment(p_id, p_with_id, direction);
	if (p_bidirectional) {
		direction = DIRECTION_BIDIRECTIONAL;
	}
	const uint8_t *old = segments.getptr(s);
	if (old) {
		direction |= *old;
		if (direction == DIRECTION_BIDIRECTIONAL) {
			// Both links exist now: neither point is linked one way only.
			a->incoming_neighbors.erase(b->id);
			b->incoming_neighbors.erase(a->id);
		}
		segments.erase(s);
	}
	segments.insert(s, direction);
}

void AStar3D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	Point **a_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_entry, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_id));
	Point **b_entry = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_with_id));
	Point *a = *a_entry;
	Point *b = *b_entry;

	uint8_t own_bit;
	const Segment s = _make_segment(p_id, p_with_id, own_bit);
	const uint8_t remove_direction = p_bidirectional ? uint8_t(DIRECTION_BIDIRECTIONAL) : own_bit;

	const uint8_t *existing = segments.getptr(s);
	if (!existing) {
		return;
	}
	const uint8_t old_direction = *existing;
	const uint8_t new_direction = old_direction & ~remove_direction;

	a->neighbors.erase(b->id);
	if (p_bidirectional) {
		b->neighbors.erase(a->id);
		if (old_direction != DIRECTION_BIDIRECTIONAL) {
			a->incoming_neighbors.erase(b->id);
			b->incoming_neighbors.erase(a->id);
		}
	} else if (new_direction == DIRECTION_NONE) {
		b->incoming_neighbors.erase(a->id);
	} else {
		// The link from b to a remains while a no longer links back.
		a->incoming_neighbors.insert(b->id, b);
	}

	segments.erase(s);
	if (new_direction != DIRECTION_NONE) {
		segments.insert(s, new_direction);
	}
}

bool AStar3D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	uint8_t own_bit;
	const Segment s = _make_segment(p_id, p_with_id, own_bit);
	const uint8_t *direction = segments.getptr(s);
	if (!direction) {
		return false;
	}
	return p_bidirectional || (*direction & own_bit) == own_bit;
}

void AStar3D::reserve_space(int64_t p_num_nodes) {
	ERR_FAIL_COND_MSG(p_num_nodes <= 0, vformat("New capacity must be greater than 0, new was: %d.", p_num_nodes));
	points.reserve(uint32_t(p_num_nodes));
}

void AStar3D::clear() {
	free_id_hint = 0;
	for (const KeyValue<int64_t, Point *> &kv : points) {
		memdelete(kv.value);
	}
	segments.clear();
	points.clear();
}

int64_t AStar3D::get_closest_point(const Vector3 &p_point, bool p_include_disabled) const {
	int64_t closest_id = -1;
	real_t closest_dist = 1e20;
	for (const KeyValue<int64_t, Point *> &kv : points) {
		if (!p_include_disabled && !kv.value->enabled) {
			continue;
		}
		const real_t d = p_point.distance_squared_to(kv.value->position);
		// Of two points at the same distance the lower id wins.
		if (d < closest_dist || (d == closest_dist && kv.key < closest_id)) {
			closest_dist = d;
			closest_id = kv.key;
		}
	}
	return closest_id;
}

Vector3 AStar3D::get_closest_position_in_segment(const Vector3 &p_point) const {
	real_t closest_dist = 1e20;
	Vector3 closest_point;
	for (const KeyValue<Segment, uint8_t> &kv : segments) {
		const Point *from_point = points.get(kv.key.low_id);
		const Point *to_point = points.get(kv.key.high_id);
		if (!(from_point->enabled && to_point->enabled)) {
			continue;
		}
		const Vector3 a = from_point->position;
		const Vector3 b = to_point->position;
		const Vector3 ab = b - a;
		const real_t length_squared = ab.length_squared();
		Vector3 candidate;
		if (length_squared < real_t(1e-20)) {
			candidate = a;
		} else {
			const real_t t = (p_point - a).dot(ab) / length_squared;
			if (t <= 0) {
				candidate = a;
			} else if (t >= 1) {
				candidate = b;
			} else {
				candidate = a + ab * t;
			}
		}
		const real_t d = p_point.distance_squared_to(candidate);
		if (d < closest_dist) {
			closest_point = candidate;
			closest_dist = d;
		}
	}
	return closest_point;
}

Vector<Vector3> AStar3D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point **a_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	Point **b_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));
	return AStarSearch::path<AStar3D, Vector3>(*this, *this, *a_entry, *b_entry, p_allow_partial_path, [](const Point *p) { return p->position; });
}

Vector<int64_t> AStar3D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point **a_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	Point **b_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));
	return AStarSearch::path<AStar3D, int64_t>(*this, *this, *a_entry, *b_entry, p_allow_partial_path, [](const Point *p) { return p->id; });
}

real_t AStar3D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) {
	real_t scost;
	if (a_star_common::call_override(this, "_estimate_cost", estimate_cost_function, &a_star_local::estimate_cost_hash, p_from_id, p_end_id, scost)) {
		return scost;
	}
	Point **from_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	Point **end_entry = points.getptr(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return (*from_entry)->position.distance_to((*end_entry)->position);
}

real_t AStar3D::_compute_cost(int64_t p_from_id, int64_t p_to_id) {
	real_t scost;
	if (a_star_common::call_override(this, "_compute_cost", compute_cost_function, &a_star_local::compute_cost_hash, p_from_id, p_to_id, scost)) {
		return scost;
	}
	Point **from_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	Point **to_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return (*from_entry)->position.distance_to((*to_entry)->position);
}

bool AStar3D::_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) {
	bool filtered = false;
	a_star_common::call_override(this, "_filter_neighbor", filter_neighbor_function, &a_star_local::filter_neighbor_hash, p_from_id, p_neighbor_id, filtered);
	return filtered;
}

AStar3D::~AStar3D() {
	clear();
}

void AStar3D::_bind_methods() {
	ClassDB::bind_method("get_available_point_id", &AStar3D::get_available_point_id);
	ClassDB::bind_method("add_point", &AStar3D::add_point, Variant(1.0));
	ClassDB::bind_method("get_point_position", &AStar3D::get_point_position);
	ClassDB::bind_method("set_point_position", &AStar3D::set_point_position);
	ClassDB::bind_method("get_point_weight_scale", &AStar3D::get_point_weight_scale);
	ClassDB::bind_method("set_point_weight_scale", &AStar3D::set_point_weight_scale);
	ClassDB::bind_method("remove_point", &AStar3D::remove_point);
	ClassDB::bind_method("has_point", &AStar3D::has_point);
	ClassDB::bind_method("get_point_connections", &AStar3D::get_point_connections);
	ClassDB::bind_method("get_point_ids", &AStar3D::get_point_ids);

	ClassDB::bind_method("set_point_disabled", &AStar3D::set_point_disabled, Variant(true));
	ClassDB::bind_method("is_point_disabled", &AStar3D::is_point_disabled);

	ClassDB::bind_method("set_neighbor_filter_enabled", &AStar3D::set_neighbor_filter_enabled);
	ClassDB::bind_method("is_neighbor_filter_enabled", &AStar3D::is_neighbor_filter_enabled);

	ClassDB::bind_method("connect_points", &AStar3D::connect_points, Variant(true));
	ClassDB::bind_method("disconnect_points", &AStar3D::disconnect_points, Variant(true));
	ClassDB::bind_method("are_points_connected", &AStar3D::are_points_connected, Variant(true));

	ClassDB::bind_method("get_point_count", &AStar3D::get_point_count);
	ClassDB::bind_method("get_point_capacity", &AStar3D::get_point_capacity);
	ClassDB::bind_method("reserve_space", &AStar3D::reserve_space);
	ClassDB::bind_method("clear", &AStar3D::clear);

	ClassDB::bind_method("get_closest_point", &AStar3D::get_closest_point, Variant(false));
	ClassDB::bind_method("get_closest_position_in_segment", &AStar3D::get_closest_position_in_segment);

	ClassDB::bind_method("get_point_path", &AStar3D::get_point_path, Variant(false));
	ClassDB::bind_method("get_id_path", &AStar3D::get_id_path, Variant(false));

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");

	a_star_local::bind_overrides(get_class_static());

	ClassDB::bind_compatibility_method("get_id_path", &AStar3D::_get_id_path_compat);
	ClassDB::bind_compatibility_method("get_point_path", &AStar3D::_get_point_path_compat);
}

/* AStar2D */

Vector2 AStar2D::get_point_position(int64_t p_id) const {
	const Vector3 p = astar.get_point_position(p_id);
	return Vector2(p.x, p.y);
}

Vector2 AStar2D::get_closest_position_in_segment(const Vector2 &p_point) const {
	const Vector3 p = astar.get_closest_position_in_segment(Vector3(p_point.x, p_point.y, 0));
	return Vector2(p.x, p.y);
}

Vector<Vector2> AStar2D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point **a_entry = astar.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point **b_entry = astar.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));
	return AStarSearch::path<AStar2D, Vector2>(astar, *this, *a_entry, *b_entry, p_allow_partial_path, [](const AStar3D::Point *p) { return Vector2(p->position.x, p->position.y); });
}

Vector<int64_t> AStar2D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point **a_entry = astar.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point **to_entry = astar.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));
	return AStarSearch::path<AStar2D, int64_t>(astar, *this, *a_entry, *to_entry, p_allow_partial_path, [](const AStar3D::Point *p) { return p->id; });
}

real_t AStar2D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) {
	real_t scost;
	if (a_star_common::call_override(this, "_estimate_cost", estimate_cost_function, &a_star_local::estimate_cost_hash, p_from_id, p_end_id, scost)) {
		return scost;
	}
	AStar3D::Point **from_entry = astar.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point **end_entry = astar.points.getptr(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return (*from_entry)->position.distance_to((*end_entry)->position);
}

real_t AStar2D::_compute_cost(int64_t p_from_id, int64_t p_to_id) {
	real_t scost;
	if (a_star_common::call_override(this, "_compute_cost", compute_cost_function, &a_star_local::compute_cost_hash, p_from_id, p_to_id, scost)) {
		return scost;
	}
	AStar3D::Point **from_entry = astar.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point **to_entry = astar.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return (*from_entry)->position.distance_to((*to_entry)->position);
}

bool AStar2D::_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) {
	bool filtered = false;
	a_star_common::call_override(this, "_filter_neighbor", filter_neighbor_function, &a_star_local::filter_neighbor_hash, p_from_id, p_neighbor_id, filtered);
	return filtered;
}

void AStar2D::_bind_methods() {
	ClassDB::bind_method("get_available_point_id", &AStar2D::get_available_point_id);
	ClassDB::bind_method("add_point", &AStar2D::add_point, Variant(1.0));
	ClassDB::bind_method("get_point_position", &AStar2D::get_point_position);
	ClassDB::bind_method("set_point_position", &AStar2D::set_point_position);
	ClassDB::bind_method("get_point_weight_scale", &AStar2D::get_point_weight_scale);
	ClassDB::bind_method("set_point_weight_scale", &AStar2D::set_point_weight_scale);
	ClassDB::bind_method("remove_point", &AStar2D::remove_point);
	ClassDB::bind_method("has_point", &AStar2D::has_point);
	ClassDB::bind_method("get_point_connections", &AStar2D::get_point_connections);
	ClassDB::bind_method("get_point_ids", &AStar2D::get_point_ids);

	ClassDB::bind_method("set_neighbor_filter_enabled", &AStar2D::set_neighbor_filter_enabled);
	ClassDB::bind_method("is_neighbor_filter_enabled", &AStar2D::is_neighbor_filter_enabled);

	ClassDB::bind_method("set_point_disabled", &AStar2D::set_point_disabled, Variant(true));
	ClassDB::bind_method("is_point_disabled", &AStar2D::is_point_disabled);

	ClassDB::bind_method("connect_points", &AStar2D::connect_points, Variant(true));
	ClassDB::bind_method("disconnect_points", &AStar2D::disconnect_points, Variant(true));
	ClassDB::bind_method("are_points_connected", &AStar2D::are_points_connected, Variant(true));

	ClassDB::bind_method("get_point_count", &AStar2D::get_point_count);
	ClassDB::bind_method("get_point_capacity", &AStar2D::get_point_capacity);
	ClassDB::bind_method("reserve_space", &AStar2D::reserve_space);
	ClassDB::bind_method("clear", &AStar2D::clear);

	ClassDB::bind_method("get_closest_point", &AStar2D::get_closest_point, Variant(false));
	ClassDB::bind_method("get_closest_position_in_segment", &AStar2D::get_closest_position_in_segment);

	ClassDB::bind_method("get_point_path", &AStar2D::get_point_path, Variant(false));
	ClassDB::bind_method("get_id_path", &AStar2D::get_id_path, Variant(false));

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");

	a_star_local::bind_overrides(get_class_static());

	ClassDB::bind_compatibility_method("get_id_path", &AStar2D::_get_id_path_compat);
	ClassDB::bind_compatibility_method("get_point_path", &AStar2D::_get_point_path_compat);
}
