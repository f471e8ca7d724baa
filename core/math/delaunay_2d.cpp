#include "core/math/delaunay_2d.h"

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
	triangles.push_back(create_triangle(points, n, n + 1, n + 2));

	const Vector2 *P = points.ptr();
	Vector<Edge> polygon;
	for (int i = 0; i < n; i++) {
		const Vector2 &p = P[i];

		// Remove every triangle whose circumcircle holds the new point,
		// keeping the others in order, and collect their edges.
		polygon.resize(0);
		for (int j = int(triangles.size()) - 1; j >= 0; j--) {
			const Triangle &t = triangles[j];
			real_t dx = t.circumcenter.x - p.x;
			real_t dy = t.circumcenter.y - p.y;
			if (dx * dx + dy * dy < t.circumradius_squared) {
				polygon.push_back(Edge(t.points[0], t.points[1]));
				polygon.push_back(Edge(t.points[1], t.points[2]));
				polygon.push_back(Edge(t.points[2], t.points[0]));
				triangles.remove_at(j);
			}
		}

		// Edges shared by two removed triangles are inside the hole.
		int edge_count = int(polygon.size());
		Edge *edges = polygon.ptrw();
		for (int j = 0; j < edge_count; j++) {
			if (edges[j].bad) {
				continue;
			}
			for (int k = j + 1; k < edge_count; k++) {
				if (edges[k] == edges[j]) {
					edges[j].bad = true;
					edges[k].bad = true;
					break;
				}
			}
		}

		// Fan the hole from the new point.
		for (int j = 0; j < edge_count; j++) {
			if (!edges[j].bad) {
				triangles.push_back(create_triangle(points, edges[j].vertices[0], edges[j].vertices[1], i));
			}
		}
	}

	// Drop the triangles that touch the enclosing corners.
	int kept = 0;
	Triangle *t = triangles.ptrw();
	int count = int(triangles.size());
	for (int i = 0; i < count; i++) {
		if (t[i].points[0] < n && t[i].points[1] < n && t[i].points[2] < n) {
			t[kept++] = t[i];
		}
	}
	triangles.resize(kept);
	return triangles;
}
