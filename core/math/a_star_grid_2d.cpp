#include "core/math/a_star_grid_2d.h"

#include "core/math/a_star_common.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db_bind.h"
#include "core/templates/sort_array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

#include <cmath>

namespace a_star_grid_local {

const char *const NOT_INITIALIZED = "Grid is not initialized. Call the update method.";

uint32_t estimate_cost_hash() {
	static const uint32_t hash = a_star_common::override_hash("_estimate_cost", Variant::VECTOR2I, Variant::FLOAT, "from_id", "end_id");
	return hash;
}

uint32_t compute_cost_hash() {
	static const uint32_t hash = a_star_common::override_hash("_compute_cost", Variant::VECTOR2I, Variant::FLOAT, "from_id", "to_id");
	return hash;
}

MethodInfo override_info(const char *p_name, const char *p_second) {
	MethodInfo info(p_name);
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	info.return_value = PropertyInfo(Variant::FLOAT, "");
	info.arguments.push_back(PropertyInfo(Variant::VECTOR2I, "from_id"));
	info.arguments.push_back(PropertyInfo(Variant::VECTOR2I, p_second));
	return info;
}

} // namespace a_star_grid_local

// The grid search: neighbour collection, jump-point scans, the A* loop.
struct AStarGridSearch {
	typedef AStarGrid2D::Point Point;

	AStarGrid2D &grid;
	// Reused for every expansion of one search.
	LocalVector<Point *> neighbors;

	explicit AStarGridSearch(AStarGrid2D &p_grid) :
			grid(p_grid) {}

	QUARN_FORCE_INLINE bool walkable(int32_t p_x, int32_t p_y) const { return grid._is_walkable(p_x, p_y); }
	QUARN_FORCE_INLINE bool solid(int32_t p_x, int32_t p_y) const { return !grid._is_walkable(p_x, p_y); }
	QUARN_FORCE_INLINE bool is_end(int32_t p_x, int32_t p_y) const { return grid.search_end->id.x == p_x && grid.search_end->id.y == p_y; }

	void collect_neighbors(const Point *p_point) {
		neighbors.clear();
		const int32_t x = p_point->id.x;
		const int32_t y = p_point->id.y;
		const bool top = walkable(x, y - 1);
		const bool right = walkable(x + 1, y);
		const bool bottom = walkable(x, y + 1);
		const bool left = walkable(x - 1, y);
		if (top) {
			neighbors.push_back(grid._get_point(x, y - 1));
		}
		if (right) {
			neighbors.push_back(grid._get_point(x + 1, y));
		}
		if (bottom) {
			neighbors.push_back(grid._get_point(x, y + 1));
		}
		if (left) {
			neighbors.push_back(grid._get_point(x - 1, y));
		}

		bool top_left = false, top_right = false, bottom_right = false, bottom_left = false;
		switch (grid.diagonal_mode) {
			case AStarGrid2D::DIAGONAL_MODE_ALWAYS:
				top_left = top_right = bottom_right = bottom_left = true;
				break;
			case AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE:
				top_left = top || left;
				top_right = top || right;
				bottom_right = right || bottom;
				bottom_left = bottom || left;
				break;
			case AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES:
				top_left = top && left;
				top_right = top && right;
				bottom_right = right && bottom;
				bottom_left = bottom && left;
				break;
			default:
				break;
		}
		if (top_left && walkable(x - 1, y - 1)) {
			neighbors.push_back(grid._get_point(x - 1, y - 1));
		}
		if (top_right && walkable(x + 1, y - 1)) {
			neighbors.push_back(grid._get_point(x + 1, y - 1));
		}
		if (bottom_right && walkable(x + 1, y + 1)) {
			neighbors.push_back(grid._get_point(x + 1, y + 1));
		}
		if (bottom_left && walkable(x - 1, y + 1)) {
			neighbors.push_back(grid._get_point(x - 1, y + 1));
		}
	}

	// A straight scan from (x, y) along (dx, dy) for the end or a cell with a
	// forced neighbour.
	Point *find_forced_successor(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_inclusive) {
		int32_t ax = p_x, ay = p_y;
		// Inclusive scans start one step past the anchor.
		int32_t cx = p_inclusive ? ax + p_dx : ax;
		int32_t cy = p_inclusive ? ay + p_dy : ay;
		while (walkable(cx, cy)) {
			if (is_end(cx, cy)) {
				return grid.search_end;
			}
			const int32_t nx = ax + p_dx, ny = ay + p_dy;
			if ((solid(ax - p_dy, ay - p_dx) && walkable(nx - p_dy, ny - p_dx)) || (solid(ax + p_dy, ay + p_dx) && walkable(nx + p_dy, ny + p_dx))) {
				return grid._get_point(cx, cy);
			}
			ax = nx;
			ay = ny;
			cx += p_dx;
			cy += p_dy;
		}
		return nullptr;
	}

	Point *jump(const Point *p_from, const Point *p_to) {
		const int32_t dx = p_to->id.x - p_from->id.x;
		const int32_t dy = p_to->id.y - p_from->id.y;
		int32_t cx = p_to->id.x;
		int32_t cy = p_to->id.y;
		switch (grid.diagonal_mode) {
			case AStarGrid2D::DIAGONAL_MODE_ALWAYS:
			case AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE: {
				if (dx == 0 || dy == 0) {
					return find_forced_successor(cx, cy, dx, dy, false);
				}
				const bool one_walkable = grid.diagonal_mode == AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE;
				while (true) {
					if (solid(cx, cy)) {
						return nullptr;
					}
					if (one_walkable && solid(cx, cy - dy) && solid(cx - dx, cy)) {
						return nullptr;
					}
					if (is_end(cx, cy)) {
						return grid.search_end;
					}
					if ((walkable(cx - dx, cy + dy) && solid(cx - dx, cy)) || (walkable(cx + dx, cy - dy) && solid(cx, cy - dy))) {
						return grid._get_point(cx, cy);
					}
					if (find_forced_successor(cx + dx, cy, dx, 0, false) || find_forced_successor(cx, cy + dy, 0, dy, false)) {
						return grid._get_point(cx, cy);
					}
					cx += dx;
					cy += dy;
				}
			}
			case AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES: {
				if (dx == 0 || dy == 0) {
					return find_forced_successor(p_from->id.x, p_from->id.y, dx, dy, true);
				}
				while (true) {
					if (solid(cx, cy) || solid(cx, cy - dy) || solid(cx - dx, cy)) {
						return nullptr;
					}
					if (is_end(cx, cy)) {
						return grid.search_end;
					}
					if ((walkable(cx + dx, cy + dy) && solid(cx, cy + dy)) || solid(cx + dx, cy)) {
						return grid._get_point(cx, cy);
					}
					if (find_forced_successor(cx, cy, dx, 0, false) || find_forced_successor(cx, cy, 0, dy, false)) {
						return grid._get_point(cx, cy);
					}
					cx += dx;
					cy += dy;
				}
			}
			default: {
				// Orthogonal moves only.
				if (dy == 0) {
					return find_forced_successor(p_from->id.x, p_from->id.y, dx, 0, true);
				}
				while (true) {
					if (solid(cx, cy)) {
						return nullptr;
					}
					if (is_end(cx, cy)) {
						return grid.search_end;
					}
					if ((walkable(cx - 1, cy) && solid(cx - 1, cy - dy)) || (walkable(cx + 1, cy) && solid(cx + 1, cy - dy))) {
						return grid._get_point(cx, cy);
					}
					if (find_forced_successor(cx, cy, 1, 0, true) || find_forced_successor(cx, cy, -1, 0, true)) {
						return grid._get_point(cx, cy);
					}
					cy += dy;
				}
			}
		}
	}

	bool solve(Point *p_begin, Point *p_end, bool p_allow_partial_path) {
		grid.solve_pass++;
		grid.closest_reached = nullptr;

		if (solid(p_begin->id.x, p_begin->id.y)) {
			return false;
		}
		if (p_begin == p_end) {
			return true;
		}
		if (solid(p_end->id.x, p_end->id.y) && !p_allow_partial_path) {
			return false;
		}

		const uint64_t pass = grid.solve_pass;
		a_star_common::OpenList<Point> open_list(pass);
		const real_t f_score = grid._estimate_cost(p_begin->id, p_end->id);
		open_list.start(p_begin, f_score, grid._estimate_cost(p_begin->id, p_end->id));
		grid.search_end = p_end;

		while (!open_list.is_empty()) {
			Point *p = open_list.best();
			a_star_common::note_closest(grid.closest_reached, p);
			if (p == p_end) {
				return true;
			}
			open_list.close_best();

			collect_neighbors(p);
			for (Point *e : neighbors) {
				real_t weight_scale = 1.0;
				if (grid.jumping_enabled) {
					e = jump(p, e);
					if (!e || e->closed_in_pass == pass) {
						continue;
					}
				} else {
					if (solid(e->id.x, e->id.y) || e->closed_in_pass == pass) {
						continue;
					}
					weight_scale = e->weight_scale;
				}
				const real_t tentative = p->g_score + grid._compute_cost(p->id, e->id) * weight_scale;
				open_list.offer(p, e, tentative, [&]() { return grid._estimate_cost(e->id, p_end->id); });
			}
		}
		return false;
	}

	// The points from the start to the end of the found path, or none.
	LocalVector<const Point *> path(Point *p_begin, Point *p_end, bool p_allow_partial_path) {
		LocalVector<const Point *> result;
		if (!solve(p_begin, p_end, p_allow_partial_path)) {
			if (!p_allow_partial_path || grid.closest_reached == nullptr) {
				return result;
			}
			p_end = grid.closest_reached;
		}
		uint32_t count = 1;
		for (const Point *p = p_end; p != p_begin; p = p->came_from) {
			count++;
		}
		result.resize(count);
		uint32_t index = count - 1;
		for (const Point *p = p_end; p != p_begin; p = p->came_from) {
			result[index--] = p;
		}
		result[0] = p_begin;
		return result;
	}
};

real_t AStarGrid2D::heuristic_value(Heuristic p_heuristic, const Vector2i &p_from, const Vector2i &p_to) {
	const real_t dx = real_t(std::abs(int64_t(Math::wrapping_sub(p_to.x, p_from.x))));
	const real_t dy = real_t(std::abs(int64_t(Math::wrapping_sub(p_to.y, p_from.y))));
	switch (p_heuristic) {
		case HEURISTIC_MANHATTAN:
			return dx + dy;
		case HEURISTIC_OCTILE: {
			const real_t f = real_t(0.41421357f);
			return dy > dx ? f * dx + dy : f * dy + dx;
		}
		case HEURISTIC_CHEBYSHEV:
			return dx > dy ? dx : dy;
		default:
			return std::sqrt(dx * dx + dy * dy);
	}
}

Vector2 AStarGrid2D::_cell_position(int32_t p_x, int32_t p_y) const {
	const Vector2 half = cell_size * 0.5;
	switch (cell_shape) {
		case CELL_SHAPE_ISOMETRIC_RIGHT:
			return Vector2(offset.x + (real_t(Math::wrapping_add(p_x, p_y)) * half.x + half.x), offset.y + (real_t(Math::wrapping_sub(p_y, p_x)) * half.y + half.y));
		case CELL_SHAPE_ISOMETRIC_DOWN:
			return Vector2(offset.x + (real_t(Math::wrapping_sub(p_x, p_y)) * half.x + half.x), offset.y + (real_t(Math::wrapping_add(p_x, p_y)) * half.y + half.y));
		default:
			return Vector2(offset.x + real_t(p_x) * cell_size.x, offset.y + real_t(p_y) * cell_size.y);
	}
}

void AStarGrid2D::set_region(const Rect2i &p_region) {
	ERR_FAIL_COND(p_region.size.x < 0 || p_region.size.y < 0);
	if (p_region != region) {
		region = p_region;
		dirty = true;
	}
}

void AStarGrid2D::set_size(const Vector2i &p_size) {
	WARN_DEPRECATED_MSG(R"(The "size" property is deprecated, use "region" instead.)");
	ERR_FAIL_COND(p_size.x < 0 || p_size.y < 0);
	if (p_size != region.size) {
		region.size = p_size;
		dirty = true;
	}
}

void AStarGrid2D::set_offset(const Vector2 &p_offset) {
	if (!offset.is_equal_approx(p_offset)) {
		offset = p_offset;
		dirty = true;
	}
}

void AStarGrid2D::set_cell_size(const Vector2 &p_cell_size) {
	if (!cell_size.is_equal_approx(p_cell_size)) {
		cell_size = p_cell_size;
		dirty = true;
	}
}

void AStarGrid2D::set_cell_shape(CellShape p_cell_shape) {
	if (cell_shape == p_cell_shape) {
		return;
	}
	ERR_FAIL_INDEX(p_cell_shape, CellShape::CELL_SHAPE_MAX);
	cell_shape = p_cell_shape;
	dirty = true;
}

void AStarGrid2D::update() {
	if (!dirty) {
		return;
	}
	point_rows.clear();
	solid_flags.clear();

	const int32_t end_x = region.position.x + region.size.x;
	const int32_t end_y = region.position.y + region.size.y;
	solid_flags.reserve(uint32_t(int64_t(region.size.x + 2) * (region.size.y + 2)));
	point_rows.reserve(uint32_t(region.size.y));

	for (int32_t x = region.position.x - 1; x <= end_x; x++) {
		solid_flags.push_back(true);
	}
	for (int32_t y = region.position.y; y < end_y; y++) {
		LocalVector<Point> row;
		row.reserve(uint32_t(region.size.x));
		solid_flags.push_back(true);
		for (int32_t x = region.position.x; x < end_x; x++) {
			row.push_back(Point(Vector2i(x, y), _cell_position(x, y)));
			solid_flags.push_back(false);
		}
		solid_flags.push_back(true);
		point_rows.push_back(std::move(row));
	}
	for (int32_t x = region.position.x - 1; x <= end_x; x++) {
		solid_flags.push_back(true);
	}
	dirty = false;
}

void AStarGrid2D::set_diagonal_mode(DiagonalMode p_diagonal_mode) {
	ERR_FAIL_INDEX((int)p_diagonal_mode, (int)DIAGONAL_MODE_MAX);
	diagonal_mode = p_diagonal_mode;
}

void AStarGrid2D::set_default_compute_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_compute_heuristic = p_heuristic;
}

void AStarGrid2D::set_default_estimate_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_estimate_heuristic = p_heuristic;
}

void AStarGrid2D::set_point_solid(const Vector2i &p_id, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, a_star_grid_local::NOT_INITIALIZED);
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set if point is disabled. Point %s out of bounds %s.", p_id, region));
	solid_flags[_flag_index(p_id.x, p_id.y)] = p_solid;
}

bool AStarGrid2D::is_point_solid(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, false, a_star_grid_local::NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), false, vformat("Can't get if point is disabled. Point %s out of bounds %s.", p_id, region));
	return solid_flags[_flag_index(p_id.x, p_id.y)];
}

void AStarGrid2D::set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, a_star_grid_local::NOT_INITIALIZED);
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set point's weight scale. Point %s out of bounds %s.", p_id, region));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	_get_point(p_id.x, p_id.y)->weight_scale = p_weight_scale;
}

real_t AStarGrid2D::get_point_weight_scale(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, 0, a_star_grid_local::NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), 0, vformat("Can't get point's weight scale. Point %s out of bounds %s.", p_id, region));
	return _get_point(p_id.x, p_id.y)->weight_scale;
}

void AStarGrid2D::fill_solid_region(const Rect2i &p_region, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, a_star_grid_local::NOT_INITIALIZED);
	const Rect2i safe = region.intersection(p_region);
	for (int32_t y = safe.position.y; y < safe.position.y + safe.size.y; y++) {
		for (int32_t x = safe.position.x; x < safe.position.x + safe.size.x; x++) {
			solid_flags[_flag_index(x, y)] = p_solid;
		}
	}
}

void AStarGrid2D::fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, a_star_grid_local::NOT_INITIALIZED);
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	const Rect2i safe = region.intersection(p_region);
	for (int32_t y = safe.position.y; y < safe.position.y + safe.size.y; y++) {
		for (int32_t x = safe.position.x; x < safe.position.x + safe.size.x; x++) {
			_get_point(x, y)->weight_scale = p_weight_scale;
		}
	}
}

void AStarGrid2D::clear() {
	point_rows.clear();
	region = Rect2i();
}

Vector2 AStarGrid2D::get_point_position(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, Vector2(), a_star_grid_local::NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), Vector2(), vformat("Can't get point's position. Point %s out of bounds %s.", p_id, region));
	return _get_point(p_id.x, p_id.y)->position;
}

TypedArray<Dictionary> AStarGrid2D::get_point_data_in_region(const Rect2i &p_region) const {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Dictionary>(), a_star_grid_local::NOT_INITIALIZED);
	const Rect2i inter = region.intersection(p_region);
	TypedArray<Dictionary> data;
	for (int32_t y = inter.position.y; y < inter.position.y + inter.size.y; y++) {
		for (int32_t x = inter.position.x; x < inter.position.x + inter.size.x; x++) {
			const Point *p = _get_point(x, y);
			Dictionary dict;
			dict["id"] = p->id;
			dict["position"] = p->position;
			dict["solid"] = solid_flags[_flag_index(x, y)];
			dict["weight_scale"] = p->weight_scale;
			data.push_back(dict);
		}
	}
	return data;
}

Vector<Vector2> AStarGrid2D::get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, Vector<Vector2>(), a_star_grid_local::NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));

	AStarGridSearch search(*this);
	const LocalVector<const Point *> points = search.path(_get_point(p_from_id.x, p_from_id.y), _get_point(p_to_id.x, p_to_id.y), p_allow_partial_path);
	Vector<Vector2> result;
	result.resize(points.size());
	Vector2 *w = result.ptrw();
	for (uint32_t i = 0; i < points.size(); i++) {
		w[i] = points[i]->position;
	}
	return result;
}

TypedArray<Vector2i> AStarGrid2D::get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Vector2i>(), a_star_grid_local::NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), TypedArray<Vector2i>(), vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), TypedArray<Vector2i>(), vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));

	AStarGridSearch search(*this);
	const LocalVector<const Point *> points = search.path(_get_point(p_from_id.x, p_from_id.y), _get_point(p_to_id.x, p_to_id.y), p_allow_partial_path);
	TypedArray<Vector2i> result;
	result.resize(int(points.size()));
	for (uint32_t i = 0; i < points.size(); i++) {
		result[int(i)] = points[i]->id;
	}
	return result;
}

real_t AStarGrid2D::_estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) {
	real_t scost;
	if (a_star_common::call_override(this, "_estimate_cost", estimate_cost_function, &a_star_grid_local::estimate_cost_hash, p_from_id, p_end_id, scost)) {
		return scost;
	}
	return heuristic_value(default_estimate_heuristic, p_from_id, p_end_id);
}

real_t AStarGrid2D::_compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	real_t scost;
	if (a_star_common::call_override(this, "_compute_cost", compute_cost_function, &a_star_grid_local::compute_cost_hash, p_from_id, p_to_id, scost)) {
		return scost;
	}
	return heuristic_value(default_compute_heuristic, p_from_id, p_to_id);
}

void AStarGrid2D::_bind_methods() {
	ClassDB::bind_method("set_region", &AStarGrid2D::set_region);
	ClassDB::bind_method("get_region", &AStarGrid2D::get_region);
	ClassDB::bind_method("set_size", &AStarGrid2D::set_size);
	ClassDB::bind_method("get_size", &AStarGrid2D::get_size);
	ClassDB::bind_method("set_offset", &AStarGrid2D::set_offset);
	ClassDB::bind_method("get_offset", &AStarGrid2D::get_offset);
	ClassDB::bind_method("set_cell_size", &AStarGrid2D::set_cell_size);
	ClassDB::bind_method("get_cell_size", &AStarGrid2D::get_cell_size);
	ClassDB::bind_method("set_cell_shape", &AStarGrid2D::set_cell_shape);
	ClassDB::bind_method("get_cell_shape", &AStarGrid2D::get_cell_shape);
	ClassDB::bind_method("is_in_bounds", &AStarGrid2D::is_in_bounds);
	ClassDB::bind_method("is_in_boundsv", &AStarGrid2D::is_in_boundsv);
	ClassDB::bind_method("is_dirty", &AStarGrid2D::is_dirty);
	ClassDB::bind_method("update", &AStarGrid2D::update);
	ClassDB::bind_method("set_jumping_enabled", &AStarGrid2D::set_jumping_enabled);
	ClassDB::bind_method("is_jumping_enabled", &AStarGrid2D::is_jumping_enabled);
	ClassDB::bind_method("set_diagonal_mode", &AStarGrid2D::set_diagonal_mode);
	ClassDB::bind_method("get_diagonal_mode", &AStarGrid2D::get_diagonal_mode);
	ClassDB::bind_method("set_default_compute_heuristic", &AStarGrid2D::set_default_compute_heuristic);
	ClassDB::bind_method("get_default_compute_heuristic", &AStarGrid2D::get_default_compute_heuristic);
	ClassDB::bind_method("set_default_estimate_heuristic", &AStarGrid2D::set_default_estimate_heuristic);
	ClassDB::bind_method("get_default_estimate_heuristic", &AStarGrid2D::get_default_estimate_heuristic);
	ClassDB::bind_method("set_point_solid", &AStarGrid2D::set_point_solid, Variant(true));
	ClassDB::bind_method("is_point_solid", &AStarGrid2D::is_point_solid);
	ClassDB::bind_method("set_point_weight_scale", &AStarGrid2D::set_point_weight_scale);
	ClassDB::bind_method("get_point_weight_scale", &AStarGrid2D::get_point_weight_scale);
	ClassDB::bind_method("fill_solid_region", &AStarGrid2D::fill_solid_region, Variant(true));
	ClassDB::bind_method("fill_weight_scale_region", &AStarGrid2D::fill_weight_scale_region);
	ClassDB::bind_method("clear", &AStarGrid2D::clear);
	ClassDB::bind_method("get_point_position", &AStarGrid2D::get_point_position);
	ClassDB::bind_method("get_point_data_in_region", &AStarGrid2D::get_point_data_in_region);
	ClassDB::bind_method("get_point_path", &AStarGrid2D::get_point_path, Variant(false));
	ClassDB::bind_method("get_id_path", &AStarGrid2D::get_id_path, Variant(false));

	ClassDB::add_virtual_method(get_class_static(), a_star_grid_local::override_info("_estimate_cost", "end_id"));
	ClassDB::add_virtual_method(get_class_static(), a_star_grid_local::override_info("_compute_cost", "to_id"));

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::RECT2I, "region"), "set_region", "get_region");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "size"), "set_size", "get_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "cell_size"), "set_cell_size", "get_cell_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "cell_shape", PROPERTY_HINT_ENUM, "Square,IsometricRight,IsometricDown"), "set_cell_shape", "get_cell_shape");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "jumping_enabled"), "set_jumping_enabled", "is_jumping_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "default_compute_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_compute_heuristic", "get_default_compute_heuristic");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "default_estimate_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_estimate_heuristic", "get_default_estimate_heuristic");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "diagonal_mode", PROPERTY_HINT_ENUM, "Always,Never,At Least One Walkable,Only If No Obstacles"), "set_diagonal_mode", "get_diagonal_mode");

	QUARN_BIND_ENUM_CONSTANT(HEURISTIC_EUCLIDEAN);
	QUARN_BIND_ENUM_CONSTANT(HEURISTIC_MANHATTAN);
	QUARN_BIND_ENUM_CONSTANT(HEURISTIC_OCTILE);
	QUARN_BIND_ENUM_CONSTANT(HEURISTIC_CHEBYSHEV);
	QUARN_BIND_ENUM_CONSTANT(HEURISTIC_MAX);

	QUARN_BIND_ENUM_CONSTANT(DIAGONAL_MODE_ALWAYS);
	QUARN_BIND_ENUM_CONSTANT(DIAGONAL_MODE_NEVER);
	QUARN_BIND_ENUM_CONSTANT(DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE);
	QUARN_BIND_ENUM_CONSTANT(DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES);
	QUARN_BIND_ENUM_CONSTANT(DIAGONAL_MODE_MAX);

	QUARN_BIND_ENUM_CONSTANT(CELL_SHAPE_SQUARE);
	QUARN_BIND_ENUM_CONSTANT(CELL_SHAPE_ISOMETRIC_RIGHT);
	QUARN_BIND_ENUM_CONSTANT(CELL_SHAPE_ISOMETRIC_DOWN);
	QUARN_BIND_ENUM_CONSTANT(CELL_SHAPE_MAX);

	ClassDB::bind_compatibility_method("get_id_path", &AStarGrid2D::_get_id_path_compat);
	ClassDB::bind_compatibility_method("get_point_path", &AStarGrid2D::_get_point_path_compat);
}
