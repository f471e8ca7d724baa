#pragma once

// TriangleMesh: a triangle soup turned into an indexed set of triangles with
// welded vertices and a static box hierarchy, answering closest-hit segment
// and ray queries and a containment test against a convex shape.
//
// The queries only read the built arrays, so any number of them may run at
// once; create() rewrites them and must not overlap with queries. Every
// query answers "no" until a create() has succeeded. Reference-counted, so
// scripts can build and query one too.

#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class Dictionary;

class TriangleMesh : public RefCounted {
	QNCLASS(TriangleMesh, RefCounted);

public:
	struct Face {
		// Unit normal of the plane through the input (unwelded) corners.
		Vector3 normal;
		int32_t indices[3] = { 0, 0, 0 };
		int32_t surface_index = 0;
	};

private:
	friend struct TriangleMeshTestAccess;

	// Leaves first (node i holds face i), then the internal nodes; the root
	// is the last node.
	struct BVH {
		AABB aabb;
		Vector3 center;
		int32_t left = 0;
		int32_t right = 0;
		int32_t face_index = 0;
	};

	struct BVHCmp {
		int axis = 0;
		QUARN_FORCE_INLINE bool operator()(const BVH *p_left, const BVH *p_right) const {
			return p_left->center[axis] < p_right->center[axis];
		}
	};

	Vector<Face> faces;
	PackedVector3Array vertices;
	Vector<BVH> bvh;
	int32_t max_depth = 0;
	bool valid = false;

	enum NodeVisit {
		NODE_SKIP,
		NODE_DESCEND,
		NODE_STOP,
	};

	template <typename NodeTest>
	void _traverse(NodeTest p_test) const;

	template <typename BoxTest, typename FaceTest>
	bool _intersect_nearest(const Vector3 &p_dir, real_t p_far, BoxTest p_box_test, FaceTest p_face_test, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const;

	int _create_bvh(BVH *p_bvh, BVH **p_bb, int p_from, int p_size, int p_depth, int &r_max_depth, int &r_max_alloc);

	// The script forms: a hit as a Dictionary with "position", "normal" and
	// "face_index", or an empty one on a miss or an invalid mesh.
	bool _create_from_faces(const PackedVector3Array &p_faces);
	PackedVector3Array _get_faces_script() const;
	Dictionary _intersect_segment(const Vector3 &p_begin, const Vector3 &p_end) const;
	Dictionary _intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir) const;

protected:
	static void _bind_methods();

public:
	// Builds the mesh from three corners per triangle. Corners that snap to
	// the same multiples of 0.0001 share a vertex. p_surface_indices, when
	// not empty, holds one entry per corner; a face takes the entry of its
	// first corner. Bad input is reported and leaves the mesh invalid.
	void create(const PackedVector3Array &p_faces, const PackedInt32Array &p_surface_indices = PackedInt32Array());

	bool is_valid() const { return valid; }

	// One triangle per face, from the welded vertices.
	Vector<Face3> get_faces() const;
	// Three vertex indices per face; left untouched when not valid.
	void get_indices(PackedInt32Array *r_triangles_indices) const;

	// The hit nearest p_begin, with the hit triangle's normal turned to face
	// against the segment.
	bool intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
	// The hit with the smallest projection on p_dir.
	bool intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
	// True when every triangle, scaled by p_scale, lies inside the convex
	// shape bounded by the planes (normals outwards) whose corner points are
	// p_points. Without points the answer is false.
	bool inside_convex_shape(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, const Vector3 &p_scale = Vector3(1, 1, 1)) const;

	TriangleMesh() {}
};
