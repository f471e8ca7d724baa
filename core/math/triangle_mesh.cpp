#include "core/math/triangle_mesh.h"

#include "core/error/error_macros.h"
#include "core/math/basis.h"
#include "core/math/transform_3d.h"
#include "core/object/class_db_bind.h"
#include "core/templates/hash_map.h"
#include "core/templates/sort_array.h"
#include "core/variant/dictionary.h"

#include <cmath>

namespace triangle_mesh_local {

// Traversal stack entries: a node index in the low 29 bits, the visit state
// in the top three.
enum : uint32_t {
	TEST_AABB_BIT = 0,
	VISIT_LEFT_BIT = 1,
	VISIT_RIGHT_BIT = 2,
	VISIT_DONE_BIT = 3,
	VISITED_BIT_SHIFT = 29,
	NODE_IDX_MASK = (1u << VISITED_BIT_SHIFT) - 1,
};

// The hierarchy splits every range at its middle, so its depth is at most
// 1 + ceil(log2(faces)); with node indices limited to 29 bits that is below
// this bound.
constexpr int MAX_STACK_DEPTH = 32;

// Whether the box can touch the convex shape: false when a plane has the
// whole box on its outer side, or when all the shape's points lie beyond
// one face of the box. Without points the answer is false.
bool aabb_intersects_convex_shape(const AABB &p_aabb, const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count) {
	const Vector3 half_extents = p_aabb.size * 0.5f;
	const Vector3 ofs = p_aabb.position + half_extents;

	for (int i = 0; i < p_plane_count; i++) {
		const Plane &p = p_planes[i];
		Vector3 point(
				(p.normal.x > 0) ? -half_extents.x : half_extents.x,
				(p.normal.y > 0) ? -half_extents.y : half_extents.y,
				(p.normal.z > 0) ? -half_extents.z : half_extents.z);
		point += ofs;
		if (p.is_point_over(point)) {
			return false;
		}
	}

	for (int k = 0; k < 3; k++) {
		int beyond_positive = 0;
		int beyond_negative = 0;
		for (int i = 0; i < p_point_count; i++) {
			if (p_points[i][k] > ofs[k] + half_extents[k]) {
				beyond_positive++;
			}
			if (p_points[i][k] < ofs[k] - half_extents[k]) {
				beyond_negative++;
			}
		}
		if (beyond_negative == p_point_count || beyond_positive == p_point_count) {
			return false;
		}
	}

	return true;
}

// Whether the whole box lies inside the convex shape.
bool aabb_inside_convex_shape(const AABB &p_aabb, const Plane *p_planes, int p_plane_count) {
	const Vector3 half_extents = p_aabb.size * 0.5f;
	const Vector3 ofs = p_aabb.position + half_extents;

	for (int i = 0; i < p_plane_count; i++) {
		const Plane &p = p_planes[i];
		Vector3 point(
				(p.normal.x < 0) ? -half_extents.x : half_extents.x,
				(p.normal.y < 0) ? -half_extents.y : half_extents.y,
				(p.normal.z < 0) ? -half_extents.z : half_extents.z);
		point += ofs;
		if (p.is_point_over(point)) {
			return false;
		}
	}
	return true;
}

} // namespace triangle_mesh_local

int TriangleMesh::_create_bvh(BVH *p_bvh, BVH **p_bb, int p_from, int p_size, int p_depth, int &r_max_depth, int &r_max_alloc) {
	if (p_depth > r_max_depth) {
		r_max_depth = p_depth;
	}

	if (p_size == 1) {
		return int(p_bb[p_from] - p_bvh);
	} else if (p_size == 0) {
		return -1;
	}

	AABB aabb = p_bb[p_from]->aabb;
	for (int i = 1; i < p_size; i++) {
		aabb.merge_with(p_bb[p_from + i]->aabb);
	}

	SortArray<BVH *, BVHCmp> sort;
	sort.compare.axis = aabb.get_longest_axis_index();
	sort.nth_element(0, p_size, p_size / 2, &p_bb[p_from]);

	const int left = _create_bvh(p_bvh, p_bb, p_from, p_size / 2, p_depth + 1, r_max_depth, r_max_alloc);
	const int right = _create_bvh(p_bvh, p_bb, p_from + p_size / 2, p_size - p_size / 2, p_depth + 1, r_max_depth, r_max_alloc);

	const int index = r_max_alloc++;
	BVH *node = &p_bvh[index];
	node->aabb = aabb;
	node->center = aabb.get_center();
	node->face_index = -1;
	node->left = left;
	node->right = right;

	return index;
}

void TriangleMesh::create(const PackedVector3Array &p_faces, const PackedInt32Array &p_surface_indices) {
	valid = false;

	ERR_FAIL_COND(p_surface_indices.size() && p_surface_indices.size() != p_faces.size());

	int fc = int(p_faces.size());
	ERR_FAIL_COND(!fc || ((fc % 3) != 0));
	fc /= 3;

	faces.resize(0);
	bvh.resize(0);
	faces.resize(fc);
	bvh.resize(fc * 3); // Upper bound; shrunk below.

	const Vector3 *facesr = p_faces.ptr();
	const int32_t *surface_indices = p_surface_indices.ptr();
	Face *w = faces.ptrw();
	BVH *bw = bvh.ptrw();

	HashMap<Vector3, int32_t> db;

	for (int i = 0; i < fc; i++) {
		Face &f = w[i];
		const Vector3 *v = &facesr[i * 3];

		for (int j = 0; j < 3; j++) {
			const Vector3 vs = v[j].snappedf(0.0001f);
			int32_t vidx;
			if (const int32_t *found = db.getptr(vs)) {
				vidx = *found;
			} else {
				vidx = int32_t(db.size());
				db.insert(vs, vidx);
			}

			f.indices[j] = vidx;
			if (j == 0) {
				bw[i].aabb.position = vs;
				bw[i].aabb.size = Vector3();
			} else {
				bw[i].aabb = bw[i].aabb.expand(vs);
			}
		}

		f.normal = Face3(v[0], v[1], v[2]).get_plane().normal;
		// One entry per corner: the face takes its first corner's.
		f.surface_index = surface_indices ? surface_indices[i * 3] : 0;

		bw[i].left = -1;
		bw[i].right = -1;
		bw[i].face_index = i;
		bw[i].center = bw[i].aabb.get_center();
	}

	vertices.resize(db.size());
	Vector3 *vw = vertices.ptrw();
	for (const KeyValue<Vector3, int32_t> &E : db) {
		vw[E.value] = E.key;
	}

	Vector<BVH *> bwptrs;
	bwptrs.resize(fc);
	BVH **bwp = bwptrs.ptrw();
	for (int i = 0; i < fc; i++) {
		bwp[i] = &bw[i];
	}

	max_depth = 0;
	int max_alloc = fc;
	_create_bvh(bw, bwp, 0, fc, 1, max_depth, max_alloc);

	bvh.resize(max_alloc); // Frees the unused nodes.

	valid = true;
}

Vector<Face3> TriangleMesh::get_faces() const {
	if (!valid) {
		return Vector<Face3>();
	}

	Vector<Face3> faces3;
	const int ts = int(faces.size());
	faces3.resize(ts);

	Face3 *w = faces3.ptrw();
	const Face *r = faces.ptr();
	const Vector3 *rv = vertices.ptr();

	for (int i = 0; i < ts; i++) {
		for (int j = 0; j < 3; j++) {
			w[i].vertex[j] = rv[r[i].indices[j]];
		}
	}

	return faces3;
}

void TriangleMesh::get_indices(PackedInt32Array *r_triangles_indices) const {
	if (!valid) {
		return;
	}

	const int triangles_num = int(faces.size());

	r_triangles_indices->resize(triangles_num * 3);
	int32_t *w = r_triangles_indices->ptrw();
	const Face *r = faces.ptr();

	for (int i = 0; i < triangles_num; i++) {
		w[3 * i + 0] = r[i].indices[0];
		w[3 * i + 1] = r[i].indices[1];
		w[3 * i + 2] = r[i].indices[2];
	}
}

// Walks the hierarchy from the root with an explicit stack, left subtrees
// before right ones. p_test sees each node reached and answers whether to
// visit its children, skip them or stop.
template <typename NodeTest>
void TriangleMesh::_traverse(NodeTest p_test) const {
	using namespace triangle_mesh_local;

	uint32_t stack[MAX_STACK_DEPTH];
	CRASH_COND(max_depth > MAX_STACK_DEPTH);

	const BVH *bvhptr = bvh.ptr();
	int level = 0;
	stack[0] = uint32_t(bvh.size() - 1);

	while (true) {
		const uint32_t node = stack[level] & NODE_IDX_MASK;

		switch (stack[level] >> VISITED_BIT_SHIFT) {
			case TEST_AABB_BIT: {
				const NodeVisit visit = p_test(bvhptr[node]);
				if (visit == NODE_STOP) {
					return;
				}
				stack[level] = ((visit == NODE_DESCEND ? VISIT_LEFT_BIT : VISIT_DONE_BIT) << VISITED_BIT_SHIFT) | node;
				continue;
			}
			case VISIT_LEFT_BIT: {
				stack[level] = (VISIT_RIGHT_BIT << VISITED_BIT_SHIFT) | node;
				level++;
				stack[level] = uint32_t(bvhptr[node].left) | (TEST_AABB_BIT << VISITED_BIT_SHIFT);
				continue;
			}
			case VISIT_RIGHT_BIT: {
				stack[level] = (VISIT_DONE_BIT << VISITED_BIT_SHIFT) | node;
				level++;
				stack[level] = uint32_t(bvhptr[node].right) | (TEST_AABB_BIT << VISITED_BIT_SHIFT);
				continue;
			}
			default: { // VISIT_DONE_BIT
				if (level == 0) {
					return;
				}
				level--;
				continue;
			}
		}
	}
}

// The hit nearest along p_dir among the faces p_face_test hits, in boxes
// p_box_test lets through; hits at p_far or beyond are not taken. The normal
// returned faces against p_dir.
template <typename BoxTest, typename FaceTest>
bool TriangleMesh::_intersect_nearest(const Vector3 &p_dir, real_t p_far, BoxTest p_box_test, FaceTest p_face_test, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	real_t d = p_far;
	bool inters = false;

	const Face *facesptr = faces.ptr();
	const Vector3 *vertexptr = vertices.ptr();

	_traverse([&](const BVH &b) {
		if (!p_box_test(b.aabb)) {
			return NODE_SKIP;
		}
		if (b.face_index < 0) {
			return NODE_DESCEND;
		}
		const Face &s = facesptr[b.face_index];
		const Face3 f3(vertexptr[s.indices[0]], vertexptr[s.indices[1]], vertexptr[s.indices[2]]);
		Vector3 res;
		if (p_face_test(f3, res)) {
			const real_t nd = p_dir.dot(res);
			if (nd < d) {
				d = nd;
				r_point = res;
				r_normal = f3.get_plane().normal;
				if (r_surf_index) {
					*r_surf_index = s.surface_index;
				}
				if (r_face_index) {
					*r_face_index = b.face_index;
				}
				inters = true;
			}
		}
		return NODE_SKIP;
	});

	if (inters && p_dir.dot(r_normal) > 0) {
		r_normal = -r_normal;
	}

	return inters;
}

bool TriangleMesh::intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	if (!valid) {
		return false;
	}

	// The hits are ranked by their projection on the segment's direction;
	// without a usable direction the first hit found stays.
	Vector3 n;
	const Vector3 rel = p_end - p_begin;
	const real_t rel_length = rel.length();
	if (rel.is_finite() && rel_length > 0 && std::isfinite(rel_length)) {
		n = rel / rel_length;
	}

	return _intersect_nearest(
			n, 1e10f,
			[&](const AABB &p_aabb) { return p_aabb.intersects_segment(p_begin, p_end); },
			[&](const Face3 &p_face, Vector3 &r_res) { return p_face.intersects_segment(p_begin, p_end, &r_res); },
			r_point, r_normal, r_surf_index, r_face_index);
}

bool TriangleMesh::intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	if (!valid) {
		return false;
	}

	return _intersect_nearest(
			p_dir, 1e20f,
			[&](const AABB &p_aabb) {
				bool inside;
				return p_aabb.intersects_ray(p_begin, p_dir, inside);
			},
			[&](const Face3 &p_face, Vector3 &r_res) { return p_face.intersects_ray(p_begin, p_dir, &r_res); },
			r_point, r_normal, r_surf_index, r_face_index);
}

bool TriangleMesh::inside_convex_shape(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, const Vector3 &p_scale) const {
	using namespace triangle_mesh_local;

	if (!valid) {
		return false;
	}

	const Transform3D scale(Basis().scaled(p_scale));

	const Face *facesptr = faces.ptr();
	const Vector3 *vertexptr = vertices.ptr();

	bool inside = true;
	_traverse([&](const BVH &b) {
		const AABB box = scale.xform(b.aabb);
		if (!aabb_intersects_convex_shape(box, p_planes, p_plane_count, p_points, p_point_count)) {
			inside = false;
			return NODE_STOP;
		}
		if (aabb_inside_convex_shape(box, p_planes, p_plane_count)) {
			return NODE_SKIP; // Everything below lies inside.
		}
		if (b.face_index < 0) {
			return NODE_DESCEND;
		}
		const Face &s = facesptr[b.face_index];
		for (int j = 0; j < 3; j++) {
			const Vector3 point = scale.xform(vertexptr[s.indices[j]]);
			for (int i = 0; i < p_plane_count; i++) {
				if (p_planes[i].is_point_over(point)) {
					inside = false;
					return NODE_STOP;
				}
			}
		}
		return NODE_SKIP;
	});

	return inside;
}

// Script forms.

bool TriangleMesh::_create_from_faces(const PackedVector3Array &p_faces) {
	create(p_faces);
	return valid;
}

PackedVector3Array TriangleMesh::_get_faces_script() const {
	PackedVector3Array corners;
	if (!valid) {
		return corners;
	}
	corners.resize(faces.size() * 3);
	Vector3 *w = corners.ptrw();
	const Vector3 *rv = vertices.ptr();
	int k = 0;
	for (const Face &face : faces) {
		for (int j = 0; j < 3; j++) {
			w[k++] = rv[face.indices[j]];
		}
	}
	return corners;
}

namespace triangle_mesh_local {

Dictionary hit_result(bool p_hit, const Vector3 &p_point, const Vector3 &p_normal, int32_t p_face_index) {
	Dictionary result;
	if (p_hit) {
		result["position"] = p_point;
		result["normal"] = p_normal;
		result["face_index"] = p_face_index;
	}
	return result;
}

} // namespace triangle_mesh_local

Dictionary TriangleMesh::_intersect_segment(const Vector3 &p_begin, const Vector3 &p_end) const {
	Vector3 point;
	Vector3 normal;
	int32_t face_index = -1;
	const bool hit = intersect_segment(p_begin, p_end, point, normal, nullptr, &face_index);
	return triangle_mesh_local::hit_result(hit, point, normal, face_index);
}

Dictionary TriangleMesh::_intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir) const {
	Vector3 point;
	Vector3 normal;
	int32_t face_index = -1;
	const bool hit = intersect_ray(p_begin, p_dir, point, normal, nullptr, &face_index);
	return triangle_mesh_local::hit_result(hit, point, normal, face_index);
}

void TriangleMesh::_bind_methods() {
	ClassDB::bind_method("create_from_faces", &TriangleMesh::_create_from_faces);
	ClassDB::bind_method("get_faces", &TriangleMesh::_get_faces_script);
	ClassDB::bind_method("intersect_segment", &TriangleMesh::_intersect_segment);
	ClassDB::bind_method("intersect_ray", &TriangleMesh::_intersect_ray);
}
