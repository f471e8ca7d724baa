#include "core/math/delaunay_2d.h"

#include "core/templates/local_vector.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

Delaunay2D::Triangle Delaunay2D::create_triangle(const PackedVector2Array &p_points, int p_a, int p_b, int p_c) {
	const Vector2 *p = p_points.ptr();
	const Vector2 &a = p[p_a];
	Vector2 u(p[p_b].x - a.x, p[p_b].y - a.y);
	Vector2 v(p[p_c].x - a.x, p[p_c].y - a.y);
	real_t u_len2 = u.x * u.x + u.y * u.y;
	real_t v_len2 = v.x * v.x + v.y * v.y;
	Vector2 w(v.x * u_len2 - u.x * v_len2, v.y * u_len2 - u.y * v_len2);
	real_t d = 2 * (u.x * v.y - u.y * v.x);
	Vector2 o(w.y / d, -w.x / d);

	Triangle t;
	t.points[0] = p_a;
	t.points[1] = p_b;
	t.points[2] = p_c;
	t.circumradius_squared = o.x * o.x + o.y * o.y;
	t.circumcenter = Vector2(o.x + a.x, o.y + a.y);
	return t;
}

Vector<Delaunay2D::Triangle> Delaunay2D::triangulate(const PackedVector2Array &p_points) {
	Vector<Triangle> triangles;
	int n = int(p_points.size());
	if (n <= 2) {
		return triangles;
	}

	PackedVector2Array points = p_points;
	const Vector2 *in = p_points.ptr();
	Vector2 lo = in[0];
	Vector2 hi = in[0];
	for (int i = 1; i < n; i++) {
		const Vector2 &p = in[i];
		lo.x = p.x < lo.x ? p.x : lo.x;
		lo.y = p.y < lo.y ? p.y : lo.y;
		hi.x = p.x > hi.x ? p.x : hi.x;
		hi.y = p.y > hi.y ? p.y : hi.y;
	}
	Vector2 size(hi.x - lo.x, hi.y - lo.y);
	real_t delta_max = size.x > size.y ? size.x : size.y;
	Vector2 center(lo.x + size.x / 2, lo.y + size.y / 2);

	// A triangle far around every point.
	points.push_back(Vector2(center.x - 16 * delta_max, center.y - delta_max));
	points.push_back(Vector2(center.x, center.y + 16 * delta_max));
	points.push_back(Vector2(center.x + 16 * delta_max, center.y - delta_max));

	const Vector2 *P = points.ptr();

	// The triangle list, with the circles beside it in arrays of their own
	// for the scan. A removed triangle stays in place as a gap (a circle of
	// radius -1 that holds nothing, corner -1) until gaps make up half the
	// list: removing keeps the others in order and new triangles go to the
	// end, so the live triangles stay in the order of a list that removes
	// each one at once.
	LocalVector<Triangle> list;
	LocalVector<float> centers_x;
	LocalVector<float> centers_y;
	LocalVector<float> radii_squared;
	uint32_t gaps = 0;
	const auto append = [&](const Triangle &p_triangle) {
		list.push_back(p_triangle);
		centers_x.push_back(p_triangle.circumcenter.x);
		centers_y.push_back(p_triangle.circumcenter.y);
		radii_squared.push_back(p_triangle.circumradius_squared);
	};
	const auto close_gaps = [&]() {
		uint32_t kept = 0;
		for (uint32_t j = 0; j < list.size(); j++) {
			if (list[j].points[0] >= 0) {
				list[kept] = list[j];
				centers_x[kept] = centers_x[j];
				centers_y[kept] = centers_y[j];
				radii_squared[kept] = radii_squared[j];
				kept++;
			}
		}
		list.resize(kept);
		centers_x.resize(kept);
		centers_y.resize(kept);
		radii_squared.resize(kept);
		gaps = 0;
	};
	append(create_triangle(points, n, n + 1, n + 2));

	LocalVector<uint32_t> removed;
	LocalVector<Edge> polygon;
	for (int i = 0; i < n; i++) {
		const Vector2 &p = P[i];

		// Every triangle whose circumcircle holds the new point, from the
		// last to the first.
		removed.clear();
		const float *cx = centers_x.ptr();
		const float *cy = centers_y.ptr();
		const float *r2 = radii_squared.ptr();
		uint32_t j = list.size();
#if defined(__SSE2__)
		const __m128 px = _mm_set1_ps(p.x);
		const __m128 py = _mm_set1_ps(p.y);
		while (j >= 4) {
			j -= 4;
			// The same single-precision steps as one at a time: two
			// differences, two products, one sum, one comparison.
			const __m128 dx = _mm_sub_ps(_mm_loadu_ps(cx + j), px);
			const __m128 dy = _mm_sub_ps(_mm_loadu_ps(cy + j), py);
			const __m128 distance = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
			int inside = _mm_movemask_ps(_mm_cmplt_ps(distance, _mm_loadu_ps(r2 + j)));
			while (inside != 0) {
				const int lane = 31 - __builtin_clz(uint32_t(inside));
				removed.push_back(j + uint32_t(lane));
				inside &= ~(1 << lane);
			}
		}
#endif
		while (j > 0) {
			j--;
			const float dx = cx[j] - p.x;
			const float dy = cy[j] - p.y;
			if (dx * dx + dy * dy < r2[j]) {
				removed.push_back(j);
			}
		}

		// Their edges, and gaps where they were.
		polygon.clear();
		for (const uint32_t k : removed) {
			Triangle &t = list[k];
			polygon.push_back(Edge(t.points[0], t.points[1]));
			polygon.push_back(Edge(t.points[1], t.points[2]));
			polygon.push_back(Edge(t.points[2], t.points[0]));
			t.points[0] = -1;
			radii_squared[k] = -1.0f;
		}
		gaps += removed.size();

		// Edges shared by two removed triangles are inside the hole.
		const int edge_count = int(polygon.size());
		Edge *edges = polygon.ptr();
		for (int a = 0; a < edge_count; a++) {
			if (edges[a].bad) {
				continue;
			}
			for (int b = a + 1; b < edge_count; b++) {
				if (edges[b] == edges[a]) {
					edges[a].bad = true;
					edges[b].bad = true;
					break;
				}
			}
		}

		// Fan the hole from the new point.
		for (int a = 0; a < edge_count; a++) {
			if (!edges[a].bad) {
				append(create_triangle(points, edges[a].vertices[0], edges[a].vertices[1], i));
			}
		}

		if (gaps * 2 > list.size()) {
			close_gaps();
		}
	}

	// Keep the triangles that touch none of the enclosing corners.
	for (const Triangle &t : list) {
		if (t.points[0] >= 0 && t.points[0] < n && t.points[1] < n && t.points[2] < n) {
			triangles.push_back(t);
		}
	}
	return triangles;
}
