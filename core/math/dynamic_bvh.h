#pragma once

// DynamicBVH: a tree of axis-aligned boxes over items that move. Every leaf
// holds one item's box and an opaque user pointer; every internal node has two
// children and a box that contains both of theirs.
//
// Items are inserted, moved and removed one at a time; `optimize_incremental`
// re-inserts a few leaves per call along a rotating path, and the two
// rebuilds (`optimize_top_down`, `optimize_bottom_up`) reshape the whole tree.
// The queries (by box, by convex volume, by segment) walk the tree without
// recursion and hand the user pointer of every matching leaf to a result
// handler, a callable taking `void *`.
//
// Nodes come from a paged pool. No locking: callers serialise all access to
// one tree, queries included.

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/typedefs.h"

#include <cstdint>

class DynamicBVH {
protected:
	struct Node;

public:
	// The handle of an item: its leaf. Valid until the item is removed.
	struct ID {
	private:
		Node *node = nullptr;
		friend class DynamicBVH;

	public:
		QUARN_FORCE_INLINE bool is_valid() const { return node != nullptr; }
	};

protected:
	struct Volume {
		Vector3 min;
		Vector3 max;

		QUARN_FORCE_INLINE Vector3 get_center() const { return (min + max) * 0.5f; }

		// Per axis, the smaller minimum and the larger maximum (the first box's
		// value on a tie or a NaN).
		QUARN_FORCE_INLINE Volume merge(const Volume &p_b) const {
			Volume r;
			for (int i = 0; i < 3; i++) {
				r.min[i] = min[i] < p_b.min[i] ? min[i] : p_b.min[i];
				r.max[i] = max[i] > p_b.max[i] ? max[i] : p_b.max[i];
			}
			return r;
		}

		QUARN_FORCE_INLINE bool contains(const Volume &p_a) const {
			return p_a.min.x >= min.x && p_a.min.y >= min.y && p_a.min.z >= min.z &&
				   max.x >= p_a.max.x && max.y >= p_a.max.y && max.z >= p_a.max.z;
		}

		// Boxes that only touch intersect.
		QUARN_FORCE_INLINE bool intersects(const Volume &p_a) const {
			return p_a.max.x >= min.x && max.x >= p_a.min.x &&
				   p_a.max.y >= min.y && max.y >= p_a.min.y &&
				   p_a.max.z >= min.z && max.z >= p_a.min.z;
		}

		// Twice the Manhattan distance between the centres.
		QUARN_FORCE_INLINE real_t get_proximity_to(const Volume &p_a) const {
			const Vector3 d = (min + max) - (p_a.min + p_a.max);
			return Math::abs(d.x) + Math::abs(d.y) + Math::abs(d.z);
		}

		// The volume plus the edge lengths, so that flat boxes still compare.
		QUARN_FORCE_INLINE real_t get_cost() const {
			const Vector3 e = max - min;
			return e.x * e.y * e.z + e.x + e.y + e.z;
		}

		// A NaN centre is on neither side: it is not left.
		QUARN_FORCE_INLINE bool is_left_of_axis(const Vector3 &p_origin, const Vector3 &p_axis) const {
			return p_axis.dot(get_center() - p_origin) <= 0.0f;
		}

		QUARN_FORCE_INLINE bool operator==(const Volume &p_a) const { return min == p_a.min && max == p_a.max; }
		QUARN_FORCE_INLINE bool operator!=(const Volume &p_a) const { return !(*this == p_a); }

		Volume() = default;
		explicit Volume(const AABB &p_aabb) :
				min(p_aabb.position),
				max(p_aabb.position + p_aabb.size) {}
	};

	struct Node {
		Volume volume;
		Node *parent = nullptr;
		// An internal node uses both child slots. A leaf keeps its user pointer
		// in the first slot and null in the second.
		union {
			Node *children[2];
			void *data;
		};

		QUARN_FORCE_INLINE bool is_leaf() const { return children[1] == nullptr; }
		QUARN_FORCE_INLINE bool is_internal() const { return children[1] != nullptr; }

		QUARN_FORCE_INLINE int get_index_in_parent() const {
			ERR_FAIL_NULL_V(parent, 0);
			return (parent->children[1] == this) ? 1 : 0;
		}
	};

	PagedAllocator<Node> node_allocator;
	Node *bvh_root = nullptr;
	int lookahead = -1;
	int leaf_count = 0;
	uint32_t opath = 0;
	uint32_t index = 0;

	static QUARN_FORCE_INLINE Node *_get_node(const ID &p_id) { return p_id.node; }

	Node *_create_node(Node *p_parent, void *p_data);
	Node *_create_node_with_volume(Node *p_parent, const Volume &p_volume, void *p_data);
	void _delete_node(Node *p_node);
	// Frees p_node and everything below it, children before parents.
	void _recurse_delete_node(Node *p_node);

	void _insert_leaf(Node *p_root, Node *p_leaf);
	Node *_remove_leaf(Node *p_leaf);
	// Takes the leaf out and puts it back from the root.
	void _update(Node *p_leaf);

	Node *_node_sort(Node *n, Node *&r);

	// Frees the internal nodes down to p_depth levels (all of them for a
	// negative depth) and appends the nodes left, first child before second.
	void _fetch_leaves(Node *p_root, LocalVector<Node *> &r_leaves, int p_depth = -1);
	static Volume _bounds(Node **p_leaves, int p_count);
	static int _split(Node **p_leaves, int p_count, const Vector3 &p_org, const Vector3 &p_axis);
	void _bottom_up(Node **leaves, int p_count);
	Node *_top_down(Node **leaves, int p_count, int p_bu_threshold);

	// A query walk keeps this many pending nodes in local storage and moves
	// to a growable stack past that.
	static constexpr int QUERY_LOCAL_STACK_SIZE = 128;
	static void _grow_query_stack(Node **&r_stack, LocalVector<Node *> &r_aux, Node **p_local, int &r_threshold);

	template <typename Test, typename QueryResult>
	void _query(const Test &p_test, QueryResult &r_result) const;

public:
	ID insert(const AABB &p_box, void *p_userdata);
	bool update(const ID &p_id, const AABB &p_box);
	void remove(const ID &p_id);
	void clear();

	void optimize_bottom_up();
	// A threshold below 2 is reported and then treated as 2, so that no leaf
	// is lost.
	void optimize_top_down(int p_bu_threshold = 128);
	// A negative count makes one pass per leaf.
	void optimize_incremental(int p_passes);

	void set_index(uint32_t p_index);
	uint32_t get_index() const { return index; }

	int get_leaf_count() const { return leaf_count; }
	int get_max_depth() const;

	// Appends the handle of every item, depth first, first child before second.
	void extract_leaves(List<ID> *r_elements);

	// Every item whose box intersects p_box; boxes that only touch count.
	template <typename QueryResult>
	void aabb_query(const AABB &p_box, QueryResult &&r_result) const;
	// Every item whose box may intersect the convex volume bounded by the
	// planes (normals pointing out), whose corner points are given. Without
	// points nothing is reported.
	template <typename QueryResult>
	void convex_query(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, QueryResult &&r_result) const;
	// Every item whose box the segment from p_from to p_to crosses.
	template <typename QueryResult>
	void ray_query(const Vector3 &p_from, const Vector3 &p_to, QueryResult &&r_result) const;

	DynamicBVH();
	~DynamicBVH();
	DynamicBVH(const DynamicBVH &) = delete;
	DynamicBVH &operator=(const DynamicBVH &) = delete;
};

// The walk keeps its pending nodes on a stack in local storage and moves to a
// growable one only when more than 126 are pending. The second child is
// pushed last, so it is visited first.
template <typename Test, typename QueryResult>
void DynamicBVH::_query(const Test &p_test, QueryResult &r_result) const {
	if (bvh_root == nullptr) {
		return;
	}

	Node *local_stack[QUERY_LOCAL_STACK_SIZE];
	Node **stack = local_stack;
	LocalVector<Node *> aux_stack;
	int threshold = QUERY_LOCAL_STACK_SIZE - 2;

	int depth = 1;
	stack[0] = bvh_root;
	while (depth > 0) {
		const Node *n = stack[--depth];
		if (!p_test(n->volume)) {
			continue;
		}
		if (n->is_internal()) {
			if (depth > threshold) {
				_grow_query_stack(stack, aux_stack, local_stack, threshold);
			}
			stack[depth++] = n->children[0];
			stack[depth++] = n->children[1];
		} else {
			r_result(n->data);
		}
	}
}

template <typename QueryResult>
void DynamicBVH::aabb_query(const AABB &p_box, QueryResult &&r_result) const {
	const Volume volume(p_box);
	_query([&volume](const Volume &p_node_volume) { return p_node_volume.intersects(volume); }, r_result);
}

template <typename QueryResult>
void DynamicBVH::convex_query(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, QueryResult &&r_result) const {
	Volume bounds;
	if (p_point_count > 0) {
		bounds.min = p_points[0];
		bounds.max = p_points[0];
		for (int i = 1; i < p_point_count; i++) {
			bounds.min = bounds.min.min(p_points[i]);
			bounds.max = bounds.max.max(p_points[i]);
		}
	}

	auto test = [&](const Volume &p_volume) {
		if (!p_volume.intersects(bounds)) {
			return false;
		}
		const Vector3 half = (p_volume.max - p_volume.min) * 0.5f;
		const Vector3 ofs = p_volume.min + half;

		// Outside when even the corner deepest below the plane is above it.
		for (int i = 0; i < p_plane_count; i++) {
			const Plane &plane = p_planes[i];
			const Vector3 point(
					(plane.normal.x > 0) ? (ofs.x - half.x) : (ofs.x + half.x),
					(plane.normal.y > 0) ? (ofs.y - half.y) : (ofs.y + half.y),
					(plane.normal.z > 0) ? (ofs.z - half.z) : (ofs.z + half.z));
			if (plane.is_point_over(point)) {
				return false;
			}
		}

		// Outside when every corner of the convex volume lies beyond one face
		// of the box (always so without points).
		for (int k = 0; k < 3; k++) {
			int bad_point_count_positive = 0;
			int bad_point_count_negative = 0;
			for (int i = 0; i < p_point_count; i++) {
				if (p_points[i][k] > ofs[k] + half[k]) {
					bad_point_count_positive++;
				}
				if (p_points[i][k] < ofs[k] - half[k]) {
					bad_point_count_negative++;
				}
			}
			if (bad_point_count_negative == p_point_count) {
				return false;
			}
			if (bad_point_count_positive == p_point_count) {
				return false;
			}
		}
		return true;
	};
	_query(test, r_result);
}

template <typename QueryResult>
void DynamicBVH::ray_query(const Vector3 &p_from, const Vector3 &p_to, QueryResult &&r_result) const {
	if (bvh_root == nullptr) {
		return;
	}

	const Vector3 segment = p_to - p_from;
	Vector3 ray_dir;
	const real_t length_squared = segment.length_squared();
	if (segment.is_finite() && length_squared != 0.0f) {
		ray_dir = segment / Math::sqrt(length_squared);
	}

	Vector3 inv_dir;
	int sign[3];
	for (int k = 0; k < 3; k++) {
		inv_dir[k] = (ray_dir[k] == 0.0f) ? real_t(1e20) : real_t(1.0f / ray_dir[k]);
		sign[k] = inv_dir[k] < 0.0f ? 1 : 0;
	}
	const real_t lambda_max = ray_dir.dot(segment);

	// The slab test: the parameter interval along the unit direction inside
	// the box must overlap (0, lambda_max).
	auto test = [&](const Volume &p_volume) {
		const Vector3 bounds[2] = { p_volume.min, p_volume.max };

		real_t tmin = (bounds[sign[0]].x - p_from.x) * inv_dir.x;
		real_t tmax = (bounds[1 - sign[0]].x - p_from.x) * inv_dir.x;
		const real_t tymin = (bounds[sign[1]].y - p_from.y) * inv_dir.y;
		const real_t tymax = (bounds[1 - sign[1]].y - p_from.y) * inv_dir.y;
		if ((tmin > tymax) || (tymin > tmax)) {
			return false;
		}
		if (tymin > tmin) {
			tmin = tymin;
		}
		if (tymax < tmax) {
			tmax = tymax;
		}

		const real_t tzmin = (bounds[sign[2]].z - p_from.z) * inv_dir.z;
		const real_t tzmax = (bounds[1 - sign[2]].z - p_from.z) * inv_dir.z;
		if ((tmin > tzmax) || (tzmin > tmax)) {
			return false;
		}
		if (tzmin > tmin) {
			tmin = tzmin;
		}
		if (tzmax < tmax) {
			tmax = tzmax;
		}
		return (tmin < lambda_max) && (tmax > 0.0f);
	};
	_query(test, r_result);
}
