#include "core/math/triangulate.h"

#include "core/math/math_defs.h"

real_t Triangulate::get_area(const PackedVector2Array &p_contour) {
	int n = int(p_contour.size());
	const Vector2 *c = p_contour.ptr();
	real_t area = 0;
	for (int p = n - 1, q = 0; q < n; p = q++) {
		area += c[p].x * c[q].y - c[p].y * c[q].x;
	}
	return area * real_t(0.5);
}

bool Triangulate::is_inside_triangle(real_t p_ax, real_t p_ay, real_t p_bx, real_t p_by, real_t p_cx, real_t p_cy, real_t p_px, real_t p_py, bool p_relaxed) {
	real_t cross_a = (p_cx - p_bx) * (p_py - p_by) - (p_cy - p_by) * (p_px - p_bx);
	real_t cross_b = (p_ax - p_cx) * (p_py - p_cy) - (p_ay - p_cy) * (p_px - p_cx);
	real_t cross_c = (p_bx - p_ax) * (p_py - p_ay) - (p_by - p_ay) * (p_px - p_ax);
	if (p_relaxed) {
		return cross_a > 0 && cross_b > 0 && cross_c > 0;
	}
	return cross_a >= 0 && cross_b >= 0 && cross_c >= 0;
}

bool Triangulate::can_clip_ear(const PackedVector2Array &p_contour, int p_u, int p_v, int p_w, int p_n, const PackedInt32Array &p_indices, bool p_relaxed) {
	const Vector2 *c = p_contour.ptr();
	const int *V = p_indices.ptr();
	const Vector2 &a = c[V[p_u]];
	const Vector2 &b = c[V[p_v]];
	const Vector2 &cc = c[V[p_w]];

	real_t cross = (b.x - a.x) * (cc.y - a.y) - (b.y - a.y) * (cc.x - a.x);
	if (p_relaxed) {
		if (cross < -APPROX_EPSILON) {
			return false;
		}
	} else if (cross < APPROX_EPSILON) {
		return false;
	}

	for (int p = 0; p < p_n; p++) {
		if (p == p_u || p == p_v || p == p_w) {
			continue;
		}
		const Vector2 &pt = c[V[p]];
		if (is_inside_triangle(a.x, a.y, b.x, b.y, cc.x, cc.y, pt.x, pt.y, p_relaxed)) {
			return false;
		}
	}
	return true;
}

bool Triangulate::triangulate(const PackedVector2Array &p_contour, PackedInt32Array &r_result) {
	int n = int(p_contour.size());
	if (n < 3) {
		return false;
	}

	// Walk the polygon so that its signed area is positive.
	PackedInt32Array indices;
	indices.resize(n);
	int *V = indices.ptrw();
	if (get_area(p_contour) > 0) {
		for (int i = 0; i < n; i++) {
			V[i] = i;
		}
	} else {
		for (int i = 0; i < n; i++) {
			V[i] = (n - 1) - i;
		}
	}

	bool relaxed = false;
	int nv = n;
	int attempts = 2 * nv;

	for (int v = nv - 1; nv > 2;) {
		// No ear in a whole round of attempts: retry once accepting flat
		// corners, then give up (the outline crosses itself).
		if (attempts == 0) {
			if (relaxed) {
				return false;
			}
			relaxed = true;
			attempts = 2 * nv;
		} else {
			attempts--;
		}

		int u = v;
		if (u >= nv) {
			u = 0;
		}
		v = u + 1;
		if (v >= nv) {
			v = 0;
		}
		int w = v + 1;
		if (w >= nv) {
			w = 0;
		}

		if (can_clip_ear(p_contour, u, v, w, nv, indices, relaxed)) {
			r_result.push_back(V[u]);
			r_result.push_back(V[v]);
			r_result.push_back(V[w]);

			for (int s = v, t = v + 1; t < nv; s++, t++) {
				V[s] = V[t];
			}
			nv--;
			attempts = 2 * nv;
		}
	}
	return true;
}
