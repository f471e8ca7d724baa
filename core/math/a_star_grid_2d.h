#pragma once

// AStarGrid2D: A* path finding on a rectangular grid of cells addressed by
// integer coordinates, each with a world position (square or isometric
// layout), a solid flag and a weight scale. Moves go to the four orthogonal
// and, by the diagonal mode, the four diagonal neighbours; jump-point search
// may skip runs of cells that need no decision. Changing the region, offset,
// cell size or shape marks the grid dirty until update rebuilds every cell.
// No locks: one thread uses a grid at a time.

#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/variant/typed_array.h"

class AStarGrid2D : public RefCounted {
	QNCLASS(AStarGrid2D, RefCounted);
	friend struct AStarGridSearch;

public:
	enum Heuristic {
		HEURISTIC_EUCLIDEAN,
		HEURISTIC_MANHATTAN,
		HEURISTIC_OCTILE,
		HEURISTIC_CHEBYSHEV,
		HEURISTIC_MAX,
	};

	enum DiagonalMode {
		DIAGONAL_MODE_ALWAYS,
		DIAGONAL_MODE_NEVER,
		DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE,
		DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES,
		DIAGONAL_MODE_MAX,
	};

	enum CellShape {
		CELL_SHAPE_SQUARE,
		CELL_SHAPE_ISOMETRIC_RIGHT,
		CELL_SHAPE_ISOMETRIC_DOWN,
		CELL_SHAPE_MAX,
	};

	struct Point {
		Vector2i id;
		Vector2 position;
		real_t weight_scale = 1.0;

		// Search state, valid for the pass that wrote it.
		Point *came_from = nullptr;
		real_t g_score = 0;
		real_t f_score = 0;
		uint64_t opened_in_pass = 0;
		uint64_t closed_in_pass = 0;
		real_t reach_cost = 0;
		real_t remaining_estimate = 0;

		Point() = default;
		Point(const Vector2i &p_id, const Vector2 &p_position) :
				id(p_id), position(p_position) {}
	};

	// The value of a heuristic between two cells.
	static real_t heuristic_value(Heuristic p_heuristic, const Vector2i &p_from, const Vector2i &p_to);

private:
	Rect2i region;
	Vector2 offset;
	Vector2 cell_size = Vector2(1, 1);
	bool dirty = false;
	CellShape cell_shape = CELL_SHAPE_SQUARE;
	bool jumping_enabled = false;
	DiagonalMode diagonal_mode = DIAGONAL_MODE_ALWAYS;
	Heuristic default_compute_heuristic = HEURISTIC_EUCLIDEAN;
	Heuristic default_estimate_heuristic = HEURISTIC_EUCLIDEAN;

	// The region's cells framed by a solid border one cell wide.
	LocalVector<bool> solid_flags;
	LocalVector<LocalVector<Point>> point_rows;
	Point *search_end = nullptr;
	Point *closest_reached = nullptr;
	uint64_t solve_pass = 1;
	void *estimate_cost_function = nullptr;
	void *compute_cost_function = nullptr;

	QUARN_FORCE_INLINE int64_t _flag_index(int32_t p_x, int32_t p_y) const {
		return int64_t(p_x - region.position.x + 1) + int64_t(p_y - region.position.y + 1) * (region.size.x + 2);
	}
	// Cells outside the region read the border and are solid.
	QUARN_FORCE_INLINE bool _is_walkable(int32_t p_x, int32_t p_y) const {
		if (p_x < region.position.x - 1 || p_y < region.position.y - 1 || p_x > region.position.x + region.size.x || p_y > region.position.y + region.size.y) {
			return false;
		}
		return !solid_flags[_flag_index(p_x, p_y)];
	}
	QUARN_FORCE_INLINE Point *_get_point(int32_t p_x, int32_t p_y) { return &point_rows[p_y - region.position.y][p_x - region.position.x]; }
	QUARN_FORCE_INLINE const Point *_get_point(int32_t p_x, int32_t p_y) const { return &point_rows[p_y - region.position.y][p_x - region.position.x]; }
	Vector2 _cell_position(int32_t p_x, int32_t p_y) const;

protected:
	static void _bind_methods();

	virtual real_t _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id);
	virtual real_t _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id);

	Vector<Vector2> _get_point_path_compat(const Vector2i &p_from, const Vector2i &p_to) { return get_point_path(p_from, p_to, false); }
	TypedArray<Vector2i> _get_id_path_compat(const Vector2i &p_from, const Vector2i &p_to) { return get_id_path(p_from, p_to, false); }

public:
	void set_region(const Rect2i &p_region);
	Rect2i get_region() const { return region; }

	void set_size(const Vector2i &p_size);
	Vector2i get_size() const { return region.size; }

	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const { return offset; }

	void set_cell_size(const Vector2 &p_cell_size);
	Vector2 get_cell_size() const { return cell_size; }

	void set_cell_shape(CellShape p_cell_shape);
	CellShape get_cell_shape() const { return cell_shape; }

	bool is_in_bounds(int32_t p_x, int32_t p_y) const { return region.has_point(Vector2i(p_x, p_y)); }
	bool is_in_boundsv(const Vector2i &p_id) const { return region.has_point(p_id); }
	bool is_dirty() const { return dirty; }
	void update();

	void set_jumping_enabled(bool p_enabled) { jumping_enabled = p_enabled; }
	bool is_jumping_enabled() const { return jumping_enabled; }

	void set_diagonal_mode(DiagonalMode p_diagonal_mode);
	DiagonalMode get_diagonal_mode() const { return diagonal_mode; }

	void set_default_compute_heuristic(Heuristic p_heuristic);
	Heuristic get_default_compute_heuristic() const { return default_compute_heuristic; }

	void set_default_estimate_heuristic(Heuristic p_heuristic);
	Heuristic get_default_estimate_heuristic() const { return default_estimate_heuristic; }

	void set_point_solid(const Vector2i &p_id, bool p_solid = true);
	bool is_point_solid(const Vector2i &p_id) const;

	void set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale);
	real_t get_point_weight_scale(const Vector2i &p_id) const;

	void fill_solid_region(const Rect2i &p_region, bool p_solid = true);
	void fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale);

	void clear();

	Vector2 get_point_position(const Vector2i &p_id) const;
	TypedArray<Dictionary> get_point_data_in_region(const Rect2i &p_region) const;
	Vector<Vector2> get_point_path(const Vector2i &p_from, const Vector2i &p_to, bool p_allow_partial_path = false);
	TypedArray<Vector2i> get_id_path(const Vector2i &p_from, const Vector2i &p_to, bool p_allow_partial_path = false);
};

QUARN_VARIANT_ENUM(AStarGrid2D::Heuristic)
QUARN_VARIANT_ENUM(AStarGrid2D::DiagonalMode)
QUARN_VARIANT_ENUM(AStarGrid2D::CellShape)
