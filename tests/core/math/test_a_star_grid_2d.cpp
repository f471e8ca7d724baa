// AStarGrid2D: cell layouts, the dirty state, heuristics, the region edits,
// the error reports, and path costs on random grids checked against a plain
// Dijkstra over the same moves.

#include "core/math/a_star_grid_2d.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/dictionary.h"
#include "tests/core/object/object_test_support.h"
#include "tests/core/object/script_test_support.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <queue>
#include <random>
#include <vector>

namespace test_local_a_star_grid_2d {

class AStarGrid2DTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;
	Ref<AStarGrid2D> grid;

	void SetUp() override {
		ClassDB::register_class<AStarGrid2D>();
		grid.instantiate();
	}
	void TearDown() override { grid.unref(); }
};

std::vector<Vector2i> cells(const TypedArray<Vector2i> &p_path) {
	std::vector<Vector2i> result;
	for (int i = 0; i < p_path.size(); i++) {
		result.push_back(p_path[i]);
	}
	return result;
}

TEST_F(AStarGrid2DTest, CellPositionsByShape) {
	struct Case {
		AStarGrid2D::CellShape shape;
		Vector2 position;
	};
	const Case cases[] = {
		{ AStarGrid2D::CELL_SHAPE_SQUARE, Vector2(12, 24) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2(14, 22) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN, Vector2(10, 24) },
	};
	grid->set_region(Rect2i(0, 0, 3, 3));
	grid->set_cell_size(Vector2(2, 2));
	grid->set_offset(Vector2(10, 20));
	for (const Case &c : cases) {
		grid->set_cell_shape(c.shape);
		grid->update();
		EXPECT_EQ(grid->get_point_position(Vector2i(1, 2)), c.position) << int(c.shape);
	}
	// Nearly equal vectors change nothing.
	grid->set_offset(Vector2(10, 20.000001));
	EXPECT_FALSE(grid->is_dirty());
}

TEST_F(AStarGrid2DTest, Heuristics) {
	typedef AStarGrid2D G;
	const Vector2i a(0, 0), b(3, 1);
	EXPECT_FLOAT_EQ(G::heuristic_value(G::HEURISTIC_EUCLIDEAN, a, b), std::sqrt(10.0f));
	EXPECT_EQ(G::heuristic_value(G::HEURISTIC_MANHATTAN, a, b), 4.0f);
	EXPECT_EQ(G::heuristic_value(G::HEURISTIC_OCTILE, a, b), 0.41421357f * 1 + 3);
	EXPECT_EQ(G::heuristic_value(G::HEURISTIC_OCTILE, b, Vector2i(4, 5)), 0.41421357f * 1 + 4);
	EXPECT_EQ(G::heuristic_value(G::HEURISTIC_CHEBYSHEV, a, b), 3.0f);

	// The defaults pick the cost of each step and the estimate.
	grid->set_region(Rect2i(0, 0, 4, 4));
	grid->update();
	grid->set_default_compute_heuristic(G::HEURISTIC_MANHATTAN);
	grid->set_default_estimate_heuristic(G::HEURISTIC_MANHATTAN);
	EXPECT_EQ(grid->get("default_compute_heuristic"), Variant(1));
	EXPECT_EQ(grid->get("default_estimate_heuristic"), Variant(1));
	grid->set_default_compute_heuristic(G::HEURISTIC_CHEBYSHEV);
	EXPECT_EQ(grid->get_id_path(Vector2i(0, 0), Vector2i(3, 3)).size(), 4);
	grid->set_diagonal_mode(G::DIAGONAL_MODE_NEVER);
	EXPECT_EQ(grid->get_id_path(Vector2i(0, 0), Vector2i(3, 3)).size(), 7);
}

TEST_F(AStarGrid2DTest, DirtyGridAndRegionEdits) {
	// A new grid is clean and has no cells.
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_FALSE(grid->is_in_bounds(0, 0));
	{
		ErrorCapture capture;
		EXPECT_TRUE(grid->get_point_path(Vector2i(), Vector2i()).is_empty());
		expect_report(capture, 0, "get_point_path", "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: Vector<Vector2>()", "Can't get id path. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");
	}

	grid->set_region(Rect2i(0, 0, 4, 3));
	EXPECT_TRUE(grid->is_dirty());
	{
		ErrorCapture capture;
		EXPECT_EQ(grid->get_point_position(Vector2i(1, 1)), Vector2());
		grid->set_point_solid(Vector2i(1, 1));
		EXPECT_FALSE(grid->is_point_solid(Vector2i(1, 1)));
		EXPECT_EQ(grid->get_point_weight_scale(Vector2i(1, 1)), 0);
		grid->fill_solid_region(Rect2i(0, 0, 2, 2));
		EXPECT_TRUE(grid->get_point_data_in_region(Rect2i(0, 0, 2, 2)).is_empty());
		const TypedArray<Vector2i> ids = grid->get_id_path(Vector2i(0, 0), Vector2i(1, 1));
		EXPECT_TRUE(ids.is_empty());
		EXPECT_TRUE(ids.is_typed());
		const char *conditions[] = {
			"Condition \"dirty\" is true. Returning: Vector2()",
			"Condition \"dirty\" is true.",
			"Condition \"dirty\" is true. Returning: false",
			"Condition \"dirty\" is true. Returning: 0",
			"Condition \"dirty\" is true.",
			"Condition \"dirty\" is true. Returning: TypedArray<Dictionary>()",
			"Condition \"dirty\" is true. Returning: TypedArray<Vector2i>()",
		};
		ASSERT_EQ(capture.count(), 7u);
		for (size_t i = 0; i < 7; i++) {
			EXPECT_EQ(capture.reports()[i].error, conditions[i]);
			EXPECT_EQ(capture.reports()[i].message, "Grid is not initialized. Call the update method.");
		}
	}
	grid->update();
	EXPECT_FALSE(grid->is_dirty());
	grid->set_region(Rect2i(0, 0, 4, 3));
	EXPECT_FALSE(grid->is_dirty()) << "the same rectangle";

	// Edits go away with the next rebuild; some setters never dirty.
	grid->set_point_solid(Vector2i(1, 1));
	grid->set_point_weight_scale(Vector2i(2, 2), 5);
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	grid->set_jumping_enabled(true);
	grid->set_default_estimate_heuristic(AStarGrid2D::HEURISTIC_OCTILE);
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_TRUE(grid->is_point_solid(Vector2i(1, 1)));
	grid->set_cell_size(Vector2(3, 3));
	grid->update();
	EXPECT_FALSE(grid->is_point_solid(Vector2i(1, 1)));
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(2, 2)), 1);

	// Fills clip to the region without a report.
	grid->fill_solid_region(Rect2i(-5, -5, 7, 7));
	grid->fill_weight_scale_region(Rect2i(3, 2, 9, 9), 4);
	const TypedArray<Dictionary> data = grid->get_point_data_in_region(Rect2i(1, 1, 10, 10));
	ASSERT_EQ(data.size(), 6);
	const Dictionary first = data[0];
	EXPECT_EQ(first.keys(), Array({ "id", "position", "solid", "weight_scale" }));
	EXPECT_EQ(first["id"], Variant(Vector2i(1, 1)));
	EXPECT_EQ(first["position"], Variant(Vector2(3, 3)));
	EXPECT_EQ(first["solid"], Variant(true));
	EXPECT_EQ(first["weight_scale"], Variant(1.0));
	const Dictionary last = data[5];
	EXPECT_EQ(last["id"], Variant(Vector2i(3, 2)));
	EXPECT_EQ(last["solid"], Variant(false));
	EXPECT_EQ(last["weight_scale"], Variant(4.0));

	// clear empties the cells and keeps the dirty flag.
	grid->clear();
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_region(), Rect2i());
	{
		ErrorCapture capture;
		EXPECT_FALSE(grid->is_point_solid(Vector2i(0, 0)));
		expect_report(capture, 0, "is_point_solid", "Condition \"!is_in_boundsv(p_id)\" is true. Returning: false", "Can't get if point is disabled. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");
	}
}

TEST_F(AStarGrid2DTest, SetterChecksAndDeprecatedSize) {
	ErrorCapture capture;
	grid->set_size(Vector2i(5, 4));
	grid->set_size(Vector2i(6, 4));
	EXPECT_EQ(grid->get_region(), Rect2i(0, 0, 6, 4));
	size_t warnings = 0;
	for (const ErrorCapture::Report &r : capture.reports()) {
		if (r.kind == REPORT_WARNING) {
			warnings++;
			EXPECT_EQ(r.error, "This method has been deprecated and will be removed in the future.");
			EXPECT_EQ(r.message, "The \"size\" property is deprecated, use \"region\" instead.");
		}
	}
	EXPECT_EQ(warnings, 1u);
	capture.clear();

	grid->set_size(Vector2i(-1, 2));
	expect_report(capture, 0, "set_size", "Condition \"p_size.x < 0 || p_size.y < 0\" is true.", "");
	grid->set_region(Rect2i(0, 0, 2, -2));
	expect_report(capture, 1, "set_region", "Condition \"p_region.size.x < 0 || p_region.size.y < 0\" is true.", "");
	grid->set_cell_shape(AStarGrid2D::CellShape(3));
	grid->set_diagonal_mode(AStarGrid2D::DiagonalMode(4));
	grid->set_default_compute_heuristic(AStarGrid2D::Heuristic(-1));
	ASSERT_EQ(capture.count(), 5u);
	EXPECT_NE(capture.reports()[2].error.find("p_cell_shape"), std::string::npos);
	EXPECT_NE(capture.reports()[3].error.find("(int)p_diagonal_mode"), std::string::npos);
	EXPECT_NE(capture.reports()[4].error.find("(int)p_heuristic"), std::string::npos);
	EXPECT_EQ(grid->get_cell_shape(), AStarGrid2D::CELL_SHAPE_SQUARE);

	grid->update();
	capture.clear();
	grid->set_point_weight_scale(Vector2i(9, 0), 1);
	expect_report(capture, 0, "set_point_weight_scale", "Condition \"!is_in_boundsv(p_id)\" is true.", "Can't set point's weight scale. Point (9, 0) out of bounds [P: (0, 0), S: (6, 4)].");
	grid->set_point_weight_scale(Vector2i(1, 0), -1);
	expect_report(capture, 1, "set_point_weight_scale", "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -1.000000.");
	grid->get_id_path(Vector2i(0, 0), Vector2i(0, 7));
	expect_report(capture, 2, "get_id_path", "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: TypedArray<Vector2i>()", "Can't get id path. Point (0, 7) out of bounds [P: (0, 0), S: (6, 4)].");
}

TEST_F(AStarGrid2DTest, PathsAndPartialPaths) {
	grid->set_region(Rect2i(0, 0, 5, 5));
	grid->update();
	EXPECT_EQ(grid->get_point_path(Vector2i(2, 2), Vector2i(2, 2)).size(), 1);
	grid->set_point_solid(Vector2i(2, 2));
	EXPECT_TRUE(grid->get_point_path(Vector2i(2, 2), Vector2i(2, 2)).is_empty());
	EXPECT_TRUE(grid->get_point_path(Vector2i(2, 2), Vector2i(2, 2), true).is_empty());

	// A solid end: nothing, or the path to the reached cell nearest to it.
	grid->fill_solid_region(Rect2i(3, 0, 1, 5));
	EXPECT_TRUE(grid->get_id_path(Vector2i(0, 0), Vector2i(4, 0)).is_empty());
	const std::vector<Vector2i> partial = cells(grid->get_id_path(Vector2i(0, 0), Vector2i(4, 0), true));
	ASSERT_FALSE(partial.empty());
	EXPECT_EQ(partial.front(), Vector2i(0, 0));
	EXPECT_EQ(partial.back(), Vector2i(2, 0));

	// Only if no obstacles: no corner is cut.
	grid->fill_solid_region(Rect2i(0, 0, 5, 5), false);
	grid->set_point_solid(Vector2i(1, 0));
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES);
	EXPECT_EQ(cells(grid->get_id_path(Vector2i(0, 0), Vector2i(1, 1))), (std::vector<Vector2i> { Vector2i(0, 0), Vector2i(0, 1), Vector2i(1, 1) }));
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_ALWAYS);
	EXPECT_EQ(grid->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).size(), 2);

	// Jumping on an open straight line: start and end only; weights ignored.
	grid->set_point_solid(Vector2i(1, 0), false);
	grid->set_jumping_enabled(true);
	grid->set_point_weight_scale(Vector2i(2, 0), 100);
	const Vector<Vector2> line = grid->get_point_path(Vector2i(0, 0), Vector2i(4, 0));
	ASSERT_EQ(line.size(), 2);
	EXPECT_EQ(line[1], Vector2(4, 0));
}

TEST_F(AStarGrid2DTest, ScriptCostOverrideAndCompatibility) {
	grid->set_region(Rect2i(0, 0, 3, 3));
	grid->update();
	Ref<TestScript> script;
	script.instantiate();
	// Entering the middle cell is very costly.
	script->methods["_compute_cost"] = [](Object *, const Variant **p_args, int, Callable::CallError &) -> Variant {
		return Vector2i(*p_args[1]) == Vector2i(1, 1) ? 100.0 : 1.0;
	};
	grid->set_script(script);
	const std::vector<Vector2i> path = cells(grid->get_id_path(Vector2i(0, 1), Vector2i(2, 1)));
	ASSERT_EQ(path.size(), 3u);
	EXPECT_NE(path[1], Vector2i(1, 1));
	grid->set_script(Variant());

	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("AStarGrid2D", "get_id_path");
	ASSERT_EQ(hashes.size(), 1);
	MethodBind *compat = ClassDB::get_method_by_hash("AStarGrid2D", "get_id_path", hashes[0]);
	ASSERT_NE(compat, nullptr);
	const Variant from = Vector2i(0, 0), to = Vector2i(2, 2);
	const Variant *args[2] = { &from, &to };
	Callable::CallError ce;
	EXPECT_EQ(Array(compat->call(grid.ptr(), args, 2, ce)).size(), 3);
	EXPECT_EQ(grid->get("diagonal_mode"), Variant(0));
	EXPECT_EQ(ClassDB::get_integer_constant("AStarGrid2D", "DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES"), 3);
}

// The cheapest cost from p_from to p_to over the grid's moves, or -1.
double dijkstra(int p_size, const std::vector<bool> &p_solid, const std::vector<double> &p_weight, AStarGrid2D::DiagonalMode p_mode, Vector2i p_from, Vector2i p_to) {
	auto walkable = [&](int x, int y) { return x >= 0 && y >= 0 && x < p_size && y < p_size && !p_solid[y * p_size + x]; };
	std::vector<double> dist(p_size * p_size, INFINITY);
	typedef std::pair<double, int> Entry;
	std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
	dist[p_from.y * p_size + p_from.x] = 0;
	queue.push({ 0, p_from.y * p_size + p_from.x });
	while (!queue.empty()) {
		const Entry top = queue.top();
		queue.pop();
		if (top.first > dist[top.second]) {
			continue;
		}
		const int x = top.second % p_size, y = top.second / p_size;
		if (x == p_to.x && y == p_to.y) {
			return top.first;
		}
		const bool t = walkable(x, y - 1), r = walkable(x + 1, y), b = walkable(x, y + 1), l = walkable(x - 1, y);
		struct Move {
			int dx, dy;
			bool allowed;
		};
		bool tl = true, tr = true, br = true, bl = true;
		if (p_mode == AStarGrid2D::DIAGONAL_MODE_NEVER) {
			tl = tr = br = bl = false;
		} else if (p_mode == AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE) {
			tl = t || l, tr = t || r, br = r || b, bl = b || l;
		} else if (p_mode == AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES) {
			tl = t && l, tr = t && r, br = r && b, bl = b && l;
		}
		const Move moves[8] = { { 0, -1, true }, { 1, 0, true }, { 0, 1, true }, { -1, 0, true }, { -1, -1, tl }, { 1, -1, tr }, { 1, 1, br }, { -1, 1, bl } };
		for (const Move &m : moves) {
			const int nx = x + m.dx, ny = y + m.dy;
			if (!m.allowed || !walkable(nx, ny)) {
				continue;
			}
			const double step = (m.dx != 0 && m.dy != 0 ? std::sqrt(2.0) : 1.0) * p_weight[ny * p_size + nx];
			const double d = top.first + step;
			if (d < dist[ny * p_size + nx]) {
				dist[ny * p_size + nx] = d;
				queue.push({ d, ny * p_size + nx });
			}
		}
	}
	return -1;
}

TEST_F(AStarGrid2DTest, RandomGridsMatchDijkstra) {
	const int size = 64;
	grid->set_region(Rect2i(0, 0, size, size));
	grid->update();
	std::mt19937 rng(64);
	struct Setup {
		AStarGrid2D::DiagonalMode mode;
		bool jumping;
		bool weights;
	};
	const Setup setups[] = {
		{ AStarGrid2D::DIAGONAL_MODE_ALWAYS, false, true },
		{ AStarGrid2D::DIAGONAL_MODE_NEVER, false, true },
		{ AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, false, true },
		{ AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, false, true },
		{ AStarGrid2D::DIAGONAL_MODE_ALWAYS, true, false },
		{ AStarGrid2D::DIAGONAL_MODE_NEVER, true, false },
		{ AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, true, false },
		{ AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, true, false },
	};
	int reached = 0;
	for (const Setup &setup : setups) {
		grid->set_diagonal_mode(setup.mode);
		grid->set_jumping_enabled(setup.jumping);
		for (int round = 0; round < 6; round++) {
			std::vector<bool> solid(size * size);
			std::vector<double> weight(size * size, 1.0);
			for (int y = 0; y < size; y++) {
				for (int x = 0; x < size; x++) {
					solid[y * size + x] = rng() % 100 < 28;
					if (setup.weights) {
						weight[y * size + x] = 1 + rng() % 3;
					}
					grid->set_point_solid(Vector2i(x, y), solid[y * size + x]);
					grid->set_point_weight_scale(Vector2i(x, y), real_t(weight[y * size + x]));
				}
			}
			const Vector2i from(int(rng() % size), int(rng() % size));
			const Vector2i to(int(rng() % size), int(rng() % size));
			solid[from.y * size + from.x] = false;
			solid[to.y * size + to.x] = false;
			grid->set_point_solid(from, false);
			grid->set_point_solid(to, false);

			const double expected = dijkstra(size, solid, setup.jumping ? std::vector<double>(size * size, 1.0) : weight, setup.mode, from, to);
			const std::vector<Vector2i> path = cells(grid->get_id_path(from, to));
			if (expected < 0) {
				EXPECT_TRUE(path.empty());
				continue;
			}
			ASSERT_FALSE(path.empty()) << int(setup.mode) << " " << setup.jumping;
			EXPECT_EQ(path.front(), from);
			EXPECT_EQ(path.back(), to);
			double cost = 0;
			for (size_t i = 1; i < path.size(); i++) {
				const Vector2i d = path[i] - path[i - 1];
				if (!setup.jumping) {
					ASSERT_LE(std::abs(d.x), 1);
					ASSERT_LE(std::abs(d.y), 1);
					ASSERT_FALSE(solid[path[i].y * size + path[i].x]);
				}
				cost += std::sqrt(double(d.x) * d.x + double(d.y) * d.y) * (setup.jumping ? 1.0 : weight[path[i].y * size + path[i].x]);
			}
			EXPECT_NEAR(cost, expected, 1e-3 * expected + 1e-3) << "mode " << int(setup.mode) << (setup.jumping ? " jumping" : "") << " round " << round;
			reached++;
		}
	}
	EXPECT_GT(reached, 20);
}

} // namespace test_local_a_star_grid_2d
