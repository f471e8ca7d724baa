#pragma once

// A* path finding on graphs that scripts build by hand: points with
// caller-chosen ids, positions, weight scales and an enabled flag, joined by
// one-way or two-way links. AStar3D holds the graph; AStar2D is the same
// graph with 2-D positions, kept in an inner AStar3D, and runs its own search
// so that its own cost overrides apply. Scripts and extensions may replace the
// step cost, the estimate and a neighbour filter. No locks: one thread uses a
// graph at a time (a search writes into every point it reaches).

#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/vector.h"

class AStar3D : public RefCounted {
	QNCLASS(AStar3D, RefCounted);
	friend class AStar2D;
	friend struct AStarSearch;
	friend struct AStarTestAccess;

public:
	struct Point {
		int64_t id = 0;
		Vector3 position;
		real_t weight_scale = 0;
		bool enabled = false;

		// The points this point links to.
		AHashMap<int64_t, Point *> neighbors;
		// The points that link to this one while it does not link back.
		AHashMap<int64_t, Point *> incoming_neighbors;

		// Search state, valid for the pass that wrote it.
		Point *came_from = nullptr;
		real_t g_score = 0;
		real_t f_score = 0;
		uint64_t opened_in_pass = 0;
		uint64_t closed_in_pass = 0;
		real_t reach_cost = 0;
		real_t remaining_estimate = 0;

		Point() :
				neighbors(4u), incoming_neighbors(4u) {}
	};

	// The unordered pair of two linked points; the map keeps which of the two
	// links exist as direction bits.
	struct Segment {
		int64_t low_id = 0;
		int64_t high_id = 0;

		bool operator==(const Segment &p_other) const { return low_id == p_other.low_id && high_id == p_other.high_id; }
		static uint32_t hash(const Segment &p_segment);
	};

	enum : uint8_t {
		DIRECTION_NONE = 0,
		DIRECTION_FORWARD = 1, // low_id to high_id
		DIRECTION_BACKWARD = 2, // high_id to low_id
		DIRECTION_BIDIRECTIONAL = 3,
	};

private:
	mutable int64_t free_id_hint = 0;
	uint64_t solve_pass = 1;
	AHashMap<int64_t, Point *> points;
	AHashMap<Segment, uint8_t, Segment> segments;
	Point *closest_reached = nullptr;
	bool neighbor_filter_enabled = false;
	void *filter_neighbor_function = nullptr;
	void *estimate_cost_function = nullptr;
	void *compute_cost_function = nullptr;

	// The segment of the ordered pair (a, b) and the bit of the a-to-b link.
	static Segment _make_segment(int64_t p_a, int64_t p_b, uint8_t &r_direction);

protected:
	static void _bind_methods();

	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id);
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id);
	bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id);

	Vector<Vector3> _get_point_path_compat(int64_t p_from_id, int64_t p_to_id) { return get_point_path(p_from_id, p_to_id, false); }
	Vector<int64_t> _get_id_path_compat(int64_t p_from_id, int64_t p_to_id) { return get_id_path(p_from_id, p_to_id, false); }

public:
	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector3 &p_pos, real_t p_weight_scale = 1);
	Vector3 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector3 &p_pos);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const { return points.has(p_id); }
	Vector<int64_t> get_point_connections(int64_t p_id);
	Vector<int64_t> get_point_ids();

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void set_neighbor_filter_enabled(bool p_enabled) { neighbor_filter_enabled = p_enabled; }
	bool is_neighbor_filter_enabled() const { return neighbor_filter_enabled; }

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const { return points.size(); }
	int64_t get_point_capacity() const { return points.get_capacity(); }
	void reserve_space(int64_t p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector3 &p_point, bool p_include_disabled = false) const;
	Vector3 get_closest_position_in_segment(const Vector3 &p_point) const;

	Vector<Vector3> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar3D() = default;
	~AStar3D() override;
};

class AStar2D : public RefCounted {
	QNCLASS(AStar2D, RefCounted);
	friend struct AStarSearch;

	AStar3D astar;
	void *filter_neighbor_function = nullptr;
	void *estimate_cost_function = nullptr;
	void *compute_cost_function = nullptr;

protected:
	static void _bind_methods();

	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id);
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id);
	bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id);

	Vector<Vector2> _get_point_path_compat(int64_t p_from_id, int64_t p_to_id) { return get_point_path(p_from_id, p_to_id, false); }
	Vector<int64_t> _get_id_path_compat(int64_t p_from_id, int64_t p_to_id) { return get_id_path(p_from_id, p_to_id, false); }

public:
	int64_t get_available_point_id() const { return astar.get_available_point_id(); }

	void add_point(int64_t p_id, const Vector2 &p_pos, real_t p_weight_scale = 1) { astar.add_point(p_id, Vector3(p_pos.x, p_pos.y, 0), p_weight_scale); }
	Vector2 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector2 &p_pos) { astar.set_point_position(p_id, Vector3(p_pos.x, p_pos.y, 0)); }
	real_t get_point_weight_scale(int64_t p_id) const { return astar.get_point_weight_scale(p_id); }
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale) { astar.set_point_weight_scale(p_id, p_weight_scale); }
	void remove_point(int64_t p_id) { astar.remove_point(p_id); }
	bool has_point(int64_t p_id) const { return astar.has_point(p_id); }
	Vector<int64_t> get_point_connections(int64_t p_id) { return astar.get_point_connections(p_id); }
	Vector<int64_t> get_point_ids() { return astar.get_point_ids(); }

	void set_point_disabled(int64_t p_id, bool p_disabled = true) { astar.set_point_disabled(p_id, p_disabled); }
	bool is_point_disabled(int64_t p_id) const { return astar.is_point_disabled(p_id); }

	void set_neighbor_filter_enabled(bool p_enabled) { astar.set_neighbor_filter_enabled(p_enabled); }
	bool is_neighbor_filter_enabled() const { return astar.is_neighbor_filter_enabled(); }

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) { astar.connect_points(p_id, p_with_id, p_bidirectional); }
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) { astar.disconnect_points(p_id, p_with_id, p_bidirectional); }
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const { return astar.are_points_connected(p_id, p_with_id, p_bidirectional); }

	int64_t get_point_count() const { return astar.get_point_count(); }
	int64_t get_point_capacity() const { return astar.get_point_capacity(); }
	void reserve_space(int64_t p_num_nodes) { astar.reserve_space(p_num_nodes); }
	void clear() { astar.clear(); }

	int64_t get_closest_point(const Vector2 &p_point, bool p_include_disabled = false) const { return astar.get_closest_point(Vector3(p_point.x, p_point.y, 0), p_include_disabled); }
	Vector2 get_closest_position_in_segment(const Vector2 &p_point) const;

	Vector<Vector2> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar2D() = default;
};
