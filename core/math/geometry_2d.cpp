#include "core/math/geometry_2d.h"

#include "core/error/error_macros.h"
#include "core/math/delaunay_2d.h"
#include "core/math/math_funcs.h"
#include "core/math/polygon_partition.h"
#include "core/math/skyline_packer.h"
#include "core/math/triangulate.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"

namespace geometry_2d_local {

inline real_t clamp_unit(real_t p_value) {
	return p_value < 0 ? 0 : (p_value > 1 ? 1 : p_value);
}

// Twice the signed area of the triangle o, a, b: positive when it turns
// counter-clockwise with y up.
inline real_t turn(const Vector2 &p_o, const Vector2 &p_a, const Vector2 &p_b) {
	return (p_a.x - p_o.x) * (p_b.y - p_o.y) - (p_a.y - p_o.y) * (p_b.x - p_o.x);
}

struct AtlasWorkRect {
	Vector2i s;
	Vector2i p;
	int idx = 0;
	// Wider rectangles first.
	bool operator<(const AtlasWorkRect &p_other) const { return s.x > p_other.s.x; }
};

struct AtlasCandidate {
	Vector<AtlasWorkRect> result;
	int max_w = 0;
	int max_h = 0;
};

const int ATLAS_MAX_WIDTH_POWER = 12; // Candidate widths 1 to 4096.

} // namespace geometry_2d_local

// Point, segment and circle queries.

Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	Vector2 n = p_b - p_a;
	real_t l2 = n.dot(n);
	if (l2 < real_t(1e-20)) {
		return p_a; // Both points are the same, just give any.
	}
	real_t t = n.dot(p_point - p_a) / l2;
	if (t <= 0) {
		return p_a;
	}
	if (t >= 1) {
		return p_b;
	}
	return p_a + n * t;
}

Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	Vector2 n = p_b - p_a;
	real_t l2 = n.dot(n);
	if (l2 < real_t(1e-20)) {
		return p_a;
	}
	real_t t = n.dot(p_point - p_a) / l2;
	return p_a + n * t;
}

real_t Geometry2D::get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2, Vector2 &r_c1, Vector2 &r_c2) {
	using geometry_2d_local::clamp_unit;
	const real_t epsilon = real_t(APPROX_EPSILON);

	Vector2 d1 = p_q1 - p_p1; // Direction of the first segment.
	Vector2 d2 = p_q2 - p_p2; // Direction of the second segment.
	Vector2 r = p_p1 - p_p2;
	real_t a = d1.dot(d1); // Squared lengths.
	real_t e = d2.dot(d2);
	real_t f = d2.dot(r);
	real_t s = 0;
	real_t t = 0;

	if (a <= epsilon && e <= epsilon) {
		// Both segments are points.
		r_c1 = p_p1;
		r_c2 = p_p2;
		return (r_c1 - r_c2).length();
	}
	if (a <= epsilon) {
		// The first segment is a point.
		s = 0;
		t = clamp_unit(f / e);
	} else {
		real_t c = d1.dot(r);
		if (e <= epsilon) {
			// The second segment is a point.
			t = 0;
			s = clamp_unit(-c / a);
		} else {
			real_t b = d1.dot(d2);
			real_t denom = a * e - b * b;
			// Parallel segments: any s will do, take 0.
			s = denom != 0 ? clamp_unit((b * f - c * e) / denom) : 0;
			t = (b * s + f) / e;
			// Outside the second segment: clamp t and recompute s.
			if (t < 0) {
				t = 0;
				s = clamp_unit(-c / a);
			} else if (t > 1) {
				t = 1;
				s = clamp_unit((b - c) / a);
			}
		}
	}
	r_c1 = p_p1 + d1 * s;
	r_c2 = p_p2 + d2 * t;
	return (r_c1 - r_c2).length();
}

bool Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result) {
	Vector2 b = p_to_a - p_from_a;
	Vector2 c = p_from_b - p_from_a;
	Vector2 d = p_to_b - p_from_a;

	real_t ab_len = b.dot(b);
	if (ab_len <= 0) {
		return false;
	}
	// Rotate and scale into A's frame: A runs from (0, 0) to (1, 0).
	Vector2 bn = b / ab_len;
	c = Vector2(c.x * bn.x + c.y * bn.y, c.y * bn.x - c.x * bn.y);
	d = Vector2(d.x * bn.x + d.y * bn.y, d.y * bn.x - d.x * bn.y);

	// B lies on one side of A's line.
	const real_t epsilon = real_t(APPROX_EPSILON);
	if ((c.y < -epsilon && d.y < -epsilon) || (c.y > epsilon && d.y > epsilon)) {
		return false;
	}
	// Parallel or collinear.
	if (Math::is_equal_approx(c.y, d.y)) {
		return false;
	}

	real_t ab_pos = d.x + (c.x - d.x) * d.y / (d.y - c.y);
	if (ab_pos < 0 || ab_pos > 1) {
		return false;
	}
	if (r_result) {
		*r_result = p_from_a + b * ab_pos;
	}
	return true;
}

bool Geometry2D::line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b, Vector2 &r_result) {
	real_t denom = p_dir_b.y * p_dir_a.x - p_dir_b.x * p_dir_a.y;
	if (Math::is_zero_approx(denom)) { // Parallel.
		return false;
	}
	Vector2 v = p_from_a - p_from_b;
	real_t t = (p_dir_b.x * v.y - p_dir_b.y * v.x) / denom;
	r_result = p_from_a + p_dir_a * t;
	return true;
}

bool Geometry2D::is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return p_point.distance_squared_to(p_circle_pos) <= p_circle_radius * p_circle_radius;
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	Vector2 line_vec = p_to - p_from;
	Vector2 vec_to_line = p_from - p_circle_pos;

	// Quadratic in the segment parameter.
	real_t a = line_vec.dot(line_vec);
	real_t b = 2 * vec_to_line.dot(line_vec);
	real_t c = vec_to_line.dot(vec_to_line) - p_circle_radius * p_circle_radius;

	real_t sqrtterm = b * b - 4 * a * c;
	if (sqrtterm < 0) {
		return -1; // The line misses the circle.
	}
	sqrtterm = Math::sqrt(sqrtterm);
	real_t res1 = (-b - sqrtterm) / (2 * a);
	real_t res2 = (-b + sqrtterm) / (2 * a);

	if (res1 >= 0 && res1 <= 1) {
		return res1;
	}
	if (res2 >= 0 && res2 <= 1) {
		return res2;
	}
	return -1;
}

bool Geometry2D::point_is_inside_triangle(const Vector2 &s, const Vector2 &a, const Vector2 &b, const Vector2 &c) {
	Vector2 an = a - s;
	Vector2 bn = b - s;
	Vector2 cn = c - s;

	bool orientation = an.cross(bn) > 0;
	if ((bn.cross(cn) > 0) != orientation) {
		return false;
	}
	return (cn.cross(an) > 0) == orientation;
}

bool Geometry2D::segment_intersects_rect(const Vector2 &p_from, const Vector2 &p_to, const Rect2 &p_rect) {
	if (p_rect.has_point(p_from) || p_rect.has_point(p_to)) {
		return true;
	}
	const Vector2 rect_points[4] = {
		p_rect.position,
		p_rect.position + Vector2(p_rect.size.x, 0),
		p_rect.position + p_rect.size,
		p_rect.position + Vector2(0, p_rect.size.y),
	};
	for (int i = 0; i < 4; i++) {
		if (segment_intersects_segment(p_from, p_to, rect_points[i], rect_points[(i + 1) % 4])) {
			return true;
		}
	}
	return false;
}

// Polygon queries and constructions.

bool Geometry2D::is_polygon_clockwise(const PackedVector2Array &p_polygon) {
	int c = p_polygon.size();
	if (c < 3) {
		return false;
	}
	const Vector2 *p = p_polygon.ptr();
	real_t sum = 0;
	for (int i = 0; i < c; i++) {
		const Vector2 &v1 = p[i];
		const Vector2 &v2 = p[(i + 1) % c];
		sum += (v2.x - v1.x) * (v2.y + v1.y);
	}
	return sum > 0.0f;
}

bool Geometry2D::is_point_in_polygon(const Vector2 &p_point, const PackedVector2Array &p_polygon) {
	int c = p_polygon.size();
	if (c < 3) {
		return false;
	}
	const Vector2 *p = p_polygon.ptr();
	Vector2 further_away(-1e20, -1e20);
	Vector2 further_away_opposite(1e20, 1e20);
	for (int i = 0; i < c; i++) {
		further_away = further_away.max(p[i]);
		further_away_opposite = further_away_opposite.min(p[i]);
	}
	// A point outside the polygon, placed so that rays to it rarely pass
	// through vertices.
	further_away += (further_away - further_away_opposite) * Vector2(1.221313, 1.512312);

	int intersections = 0;
	for (int i = 0; i < c; i++) {
		const Vector2 &v1 = p[i];
		const Vector2 &v2 = p[(i + 1) % c];
		Vector2 res;
		if (segment_intersects_segment(v1, v2, p_point, further_away, &res)) {
			if (res.is_equal_approx(p_point)) {
				return true; // On an edge.
			}
			intersections++;
		}
	}
	return (intersections & 1);
}

PackedVector2Array Geometry2D::convex_hull(PackedVector2Array p_points) {
	using geometry_2d_local::turn;

	int n = p_points.size();
	if (n == 0) {
		return p_points;
	}
	int k = 0;
	PackedVector2Array hull;
	hull.resize(2 * n);
	Point2 *h = hull.ptrw();

	// By x, then y.
	SortArray<Point2> sorter;
	sorter.sort(p_points.ptrw(), n);
	const Point2 *p = p_points.ptr();

	// Lower hull.
	for (int i = 0; i < n; i++) {
		while (k >= 2 && turn(h[k - 2], h[k - 1], p[i]) <= 0) {
			k--;
		}
		h[k++] = p[i];
	}
	// Upper hull.
	for (int i = n - 2, t = k + 1; i >= 0; i--) {
		while (k >= t && turn(h[k - 2], h[k - 1], p[i]) <= 0) {
			k--;
		}
		h[k++] = p[i];
	}
	hull.resize(k);
	return hull;
}

Vector<Vector2i> Geometry2D::bresenham_line(const Vector2i &p_from, const Vector2i &p_to) {
	Vector<Vector2i> points;

	Vector2i delta = (p_to - p_from).abs() * 2;
	Vector2i step = Vector2i(Math::sign(p_to.x - p_from.x), Math::sign(p_to.y - p_from.y));
	Vector2i current = p_from;

	if (delta.x > delta.y) {
		int err = delta.x / 2;
		for (; current.x != p_to.x; current.x += step.x) {
			points.push_back(current);
			err -= delta.y;
			if (err < 0) {
				current.y += step.y;
				err += delta.x;
			}
		}
	} else {
		int err = delta.y / 2;
		for (; current.y != p_to.y; current.y += step.y) {
			points.push_back(current);
			err -= delta.x;
			if (err < 0) {
				current.x += step.x;
				err += delta.y;
			}
		}
	}
	points.push_back(current);
	return points;
}

PackedInt32Array Geometry2D::triangulate_polygon(const PackedVector2Array &p_polygon) {
	PackedInt32Array triangles;
	if (!Triangulate::triangulate(p_polygon, triangles)) {
		return PackedInt32Array(); // Fail.
	}
	return triangles;
}

PackedInt32Array Geometry2D::triangulate_delaunay(const PackedVector2Array &p_points) {
	Vector<Delaunay2D::Triangle> tr = Delaunay2D::triangulate(p_points);
	PackedInt32Array triangles;
	if (tr.is_empty()) {
		return triangles;
	}
	triangles.resize(3 * tr.size());
	int *w = triangles.ptrw();
	for (int i = 0; i < tr.size(); i++) {
		for (int j = 0; j < 3; j++) {
			w[i * 3 + j] = tr[i].points[j];
		}
	}
	return triangles;
}

Vector<PackedVector2Array> Geometry2D::decompose_polygon_in_convex(const PackedVector2Array &p_polygon) {
	Vector<PackedVector2Array> polygons;
	polygons.push_back(p_polygon);
	return decompose_many_polygons_in_convex(polygons, Vector<PackedVector2Array>());
}

Vector<PackedVector2Array> Geometry2D::decompose_many_polygons_in_convex(const Vector<PackedVector2Array> &p_polygons, const Vector<PackedVector2Array> &p_holes) {
	Vector<PackedVector2Array> decomp;
	PartitionPolygonList in_poly, out_poly;

	auto add = [&in_poly](const PackedVector2Array &p_points, int p_orientation, bool p_hole) {
		PartitionPolygon inp;
		inp.Allocate(p_points.size());
		for (int j = 0; j < p_points.size(); j++) {
			inp[j] = p_points[j];
		}
		inp.ForceOrientation(p_orientation);
		inp.SetHole(p_hole);
		in_poly.push_back(inp);
	};
	for (int i = 0; i < p_polygons.size(); i++) {
		add(p_polygons[i], ORIENTATION_CCW, false);
	}
	for (int i = 0; i < p_holes.size(); i++) {
		add(p_holes[i], ORIENTATION_CW, true);
	}

	if (!PolygonPartition::ConvexPartitionHertelMehlhorn(&in_poly, &out_poly)) {
		ERR_PRINT("Convex decomposing failed!");
		return decomp;
	}

	decomp.resize(out_poly.size());
	int idx = 0;
	for (const PartitionPolygon &tp : out_poly) {
		decomp.ptrw()[idx] = tp.GetPoints();
		idx++;
	}
	return decomp;
}

void Geometry2D::make_atlas(const Vector<Vector2i> &p_rects, Vector<Vector2i> &r_result, Vector2i &r_size) {
	using namespace geometry_2d_local;

	ERR_FAIL_COND(p_rects.is_empty());
	for (int i = 0; i < p_rects.size(); i++) {
		if (QUARN_UNLIKELY(p_rects[i].x <= 0)) {
			report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_rects[i].width <= 0\" is true.");
			return;
		}
		if (QUARN_UNLIKELY(p_rects[i].y <= 0)) {
			report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_rects[i].height <= 0\" is true.");
			return;
		}
	}

	Vector<AtlasWorkRect> wrects;
	wrects.resize(p_rects.size());
	{
		AtlasWorkRect *w = wrects.ptrw();
		for (int i = 0; i < p_rects.size(); i++) {
			w[i].s = p_rects[i];
			w[i].idx = i;
		}
		SortArray<AtlasWorkRect> sorter;
		sorter.sort(w, wrects.size());
	}
	int widest = wrects[0].s.x;

	// No candidate width holds a rectangle this wide.
	if (widest > 4096) {
		r_result.resize(0);
		r_size = Vector2i();
	}
	ERR_FAIL_COND(widest > 4096);

	LocalVector<AtlasCandidate> candidates;
	LocalVector<int> hmax;
	for (int i = 0; i <= ATLAS_MAX_WIDTH_POWER; i++) {
		int atlas_w = 1 << i;
		if (widest > atlas_w) {
			continue;
		}

		// Column heights so far.
		hmax.resize(uint32_t(atlas_w));
		for (int x = 0; x < atlas_w; x++) {
			hmax[x] = 0;
		}

		// The previous candidate shares the records: this copies them first.
		AtlasWorkRect *w = wrects.ptrw();
		int ofs = 0;
		int limit_h = 0;
		int max_h = 0;
		int max_w = 0;
		for (int j = 0; j < wrects.size(); j++) {
			int rw = w[j].s.x;
			int rh = w[j].s.y;
			if (ofs + rw > atlas_w) {
				ofs = 0;
			}

			int from_y = 0;
			for (int x = ofs; x < ofs + rw; x++) {
				if (hmax[x] > from_y) {
					from_y = hmax[x];
				}
			}
			w[j].p = Vector2i(ofs, from_y);

			int end_h = from_y + rh;
			int end_w = ofs + rw;
			if (ofs == 0) {
				limit_h = end_h;
			}
			for (int x = ofs; x < ofs + rw; x++) {
				hmax[x] = end_h;
			}
			if (end_h > max_h) {
				max_h = end_h;
			}
			if (end_w > max_w) {
				max_w = end_w;
			}
			// A rectangle lower than the row's first one leaves room above
			// it for the next one.
			if (ofs == 0 || end_h > limit_h) {
				ofs += rw;
			}
		}

		AtlasCandidate candidate;
		candidate.result = wrects;
		candidate.max_w = max_w;
		candidate.max_h = max_h;
		candidates.push_back(candidate);
	}

	// The layout whose power-of-two extents are closest to square; the first
	// one wins ties.
	int best = 0;
	real_t best_aspect = 1e20;
	for (uint32_t i = 0; i < candidates.size(); i++) {
		real_t h = real_t(next_power_of_2(uint32_t(candidates[i].max_h)));
		real_t wd = real_t(next_power_of_2(uint32_t(candidates[i].max_w)));
		real_t aspect = h > wd ? h / wd : wd / h;
		if (aspect < best_aspect) {
			best = int(i);
			best_aspect = aspect;
		}
	}

	const AtlasCandidate &chosen = candidates[uint32_t(best)];
	r_result.resize(p_rects.size());
	Vector2i *out = r_result.ptrw();
	for (int i = 0; i < chosen.result.size(); i++) {
		out[chosen.result[i].idx] = chosen.result[i].p;
	}
	r_size = Vector2i(chosen.max_w, chosen.max_h);
}

Vector<Vector3i> Geometry2D::pack_rects_skyline(const Vector<Vector2i> &p_sizes, const Vector2i &p_size) {
	// The packer needs one node per unit of atlas width.
	ERR_FAIL_COND_V(p_size.x <= 0, Vector<Vector3i>());
	Vector<Vector3i> result;

	LocalVector<SkylineNode> nodes;
	nodes.resize(uint32_t(p_size.x));
	SkylinePacker packer;
	packer.init_target(p_size.x, p_size.y, nodes.ptr(), p_size.x);

	int count = int(p_sizes.size());
	LocalVector<PackRect> rects;
	rects.resize(uint32_t(count));
	for (int i = 0; i < count; i++) {
		rects[i].id = i;
		rects[i].w = p_sizes[i].x;
		rects[i].h = p_sizes[i].y;
		rects[i].x = 0;
		rects[i].y = 0;
		rects[i].was_packed = 0;
	}
	packer.pack_rects(rects.ptr(), count);

	result.resize(count);
	Vector3i *out = result.ptrw();
	for (int i = 0; i < count; i++) {
		const PackRect &r = rects[i];
		out[r.id] = Vector3i(r.x, r.y, r.was_packed ? 1 : 0);
	}
	return result;
}
