#include "core/math/face3.h"

#include "core/math/geometry_3d.h"
#include "core/math/math_funcs.h"
#include "core/math/math_test_support.h"
#include "core/string/ustring.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace test_face3 {

using math_test_support::text;

struct Rng : math_test_support::Rng {
	using math_test_support::Rng::Rng;
	Face3 face(float p_extent) { return Face3(point(p_extent), point(p_extent), point(p_extent)); }
};

/* Reference computations in double precision. */

struct D3 {
	double x = 0, y = 0, z = 0;
	D3() = default;
	D3(double p_x, double p_y, double p_z) :
			x(p_x), y(p_y), z(p_z) {}
	explicit D3(const Vector3 &p_v) :
			x(p_v.x), y(p_v.y), z(p_v.z) {}
	D3 operator+(const D3 &p_o) const { return D3(x + p_o.x, y + p_o.y, z + p_o.z); }
	D3 operator-(const D3 &p_o) const { return D3(x - p_o.x, y - p_o.y, z - p_o.z); }
	D3 operator*(double p_s) const { return D3(x * p_s, y * p_s, z * p_s); }
	double dot(const D3 &p_o) const { return x * p_o.x + y * p_o.y + z * p_o.z; }
	D3 cross(const D3 &p_o) const { return D3(y * p_o.z - z * p_o.y, z * p_o.x - x * p_o.z, x * p_o.y - y * p_o.x); }
	double length() const { return std::sqrt(dot(*this)); }
	double operator[](int p_i) const { return p_i == 0 ? x : (p_i == 1 ? y : z); }
};

D3 closest_on_segment(const D3 &p_p, const D3 &p_a, const D3 &p_b) {
	const D3 ab = p_b - p_a;
	double t = (p_p - p_a).dot(ab) / ab.dot(ab);
	t = t < 0 ? 0 : (t > 1 ? 1 : t);
	return p_a + ab * t;
}

// Projection onto the plane when it falls inside, else the nearest point of
// the three edges.
D3 reference_closest(const Face3 &p_face, const Vector3 &p_point) {
	const D3 a(p_face.vertex[0]), b(p_face.vertex[1]), c(p_face.vertex[2]), p(p_point);
	const D3 n = (b - a).cross(c - a);
	const D3 q = p - n * ((p - a).dot(n) / n.dot(n));
	const bool inside = (b - a).cross(q - a).dot(n) >= 0 && (c - b).cross(q - b).dot(n) >= 0 && (a - c).cross(q - c).dot(n) >= 0;
	if (inside) {
		return q;
	}
	const D3 candidates[3] = { closest_on_segment(p, a, b), closest_on_segment(p, b, c), closest_on_segment(p, c, a) };
	D3 best = candidates[0];
	for (const D3 &candidate : candidates) {
		if ((candidate - p).length() < (best - p).length()) {
			best = candidate;
		}
	}
	return best;
}

// Clips the triangle by the six half-spaces of the box grown by p_margin on
// every side and tells whether anything is left.
bool reference_overlap(const Face3 &p_face, const AABB &p_box, double p_margin) {
	std::vector<D3> poly = { D3(p_face.vertex[0]), D3(p_face.vertex[1]), D3(p_face.vertex[2]) };
	for (int axis = 0; axis < 3; axis++) {
		for (int side = 0; side < 2; side++) {
			// Keep the points with s * (coordinate - bound) <= 0.
			const double s = side == 0 ? -1.0 : 1.0;
			const double bound = side == 0 ? double(p_box.position[axis]) - p_margin : double(p_box.position[axis]) + double(p_box.size[axis]) + p_margin;
			std::vector<D3> out;
			for (size_t i = 0; i < poly.size(); i++) {
				const D3 &cur = poly[i];
				const D3 &next = poly[(i + 1) % poly.size()];
				const double dc = s * (cur[axis] - bound);
				const double dn = s * (next[axis] - bound);
				if (dc <= 0) {
					out.push_back(cur);
				}
				if ((dc < 0 && dn > 0) || (dc > 0 && dn < 0)) {
					out.push_back(cur + (next - cur) * (dc / (dc - dn)));
				}
			}
			poly = out;
			if (poly.empty()) {
				return false;
			}
		}
	}
	return true;
}

/* Tests. */

TEST(Face3, BasicQueries) {
	const Face3 f(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
	EXPECT_FALSE(f.is_degenerate());
	EXPECT_FLOAT_EQ(f.get_area(), 2.0f);
	EXPECT_EQ(f.get_plane(), Plane(0, 0, -1, 0)); // clockwise by default
	EXPECT_EQ(f.get_plane(COUNTERCLOCKWISE), Plane(0, 0, 1, 0));
	EXPECT_EQ(Face3(Vector3(1, 2, 3), Vector3(2, 2, 3), Vector3(1, 3, 3)).get_plane(COUNTERCLOCKWISE), Plane(0, 0, 1, 3));
	EXPECT_EQ(Face3().get_aabb(), AABB());
	EXPECT_EQ(Face3(Vector3(1, -2, 0), Vector3(-1, 5, 2), Vector3(0, 0, -3)).get_aabb(), AABB(Vector3(-1, -2, -3), Vector3(2, 7, 5)));

	EXPECT_EQ(std::string(String(Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0))).utf8().get_data()),
			"(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)");
	EXPECT_EQ(std::string(String(Face3(Vector3(0.5f, -2, 3), Vector3(), Vector3(1e6f, 0, 0))).utf8().get_data()),
			"(0.5, -2.0, 3.0), (0.0, 0.0, 0.0), (1000000.0, 0.0, 0.0)");
}

TEST(Face3, Degenerate) {
	struct Case {
		Face3 face;
		bool degenerate;
	};
	const Case cases[] = {
		{ Face3(), true },
		{ Face3(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)), true }, // collinear
		{ Face3(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(4, 0, 0)), true }, // two corners coincide
		{ Face3(Vector3(0, 0, 0), Vector3(0.001f, 0, 0), Vector3(0, 0.001f, 0)), true }, // doubled area 1e-6
		{ Face3(Vector3(0, 0, 0), Vector3(0.01f, 0, 0), Vector3(0, 0.01f, 0)), false }, // doubled area 1e-4
		{ Face3(Vector3(0, 0, 0), Vector3(100, 0, 0), Vector3(0, 0, 1e-8f)), true }, // doubled area 1e-6
		{ Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1e-4f)), false }, // doubled area 1e-4
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.face.is_degenerate(), c.degenerate) << std::string(String(c.face).utf8().get_data());
	}
	// A degenerate triangle has no plane and no area, without any report.
	ErrorCapture capture;
	EXPECT_EQ(cases[1].face.get_plane(), Plane());
	EXPECT_EQ(cases[1].face.get_area(), 0.0f);
	EXPECT_TRUE(capture.empty());
}

struct SplitResult {
	int count = 0;
	Face3 faces[3];
	bool over[3] = { false, false, false };
};

SplitResult split(const Face3 &p_face, const Plane &p_plane) {
	SplitResult r;
	r.count = p_face.split_by_plane(p_plane, r.faces, r.over);
	return r;
}

int count_side(const SplitResult &p_result, bool p_over) {
	int n = 0;
	for (int i = 0; i < p_result.count; i++) {
		n += p_result.over[i] == p_over;
	}
	return n;
}

TEST(Face3, SplitByPlaneCases) {
	const Plane ground(0, 1, 0, 0); // y = 0, above is +y
	struct Case {
		const char *name;
		Face3 face;
		int above;
		int below;
	};
	const Case cases[] = {
		{ "wholly above", Face3(Vector3(0, 1, 0), Vector3(1, 2, 0), Vector3(0, 3, 1)), 1, 0 },
		{ "wholly below", Face3(Vector3(0, -1, 0), Vector3(1, -2, 0), Vector3(0, -3, 1)), 0, 1 },
		{ "one above, two below", Face3(Vector3(0, 1, 0), Vector3(1, -1, 0), Vector3(-1, -1, 0)), 1, 2 },
		{ "two above, one below", Face3(Vector3(0, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0)), 2, 1 },
		{ "one corner on the plane, others on opposite sides", Face3(Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(1, -1, 0)), 1, 1 },
		{ "the corner on the plane last", Face3(Vector3(1, 1, 0), Vector3(1, -1, 0), Vector3(0, 0, 0)), 1, 1 },
		{ "one corner on the plane, others above", Face3(Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(-1, 2, 0)), 1, 0 },
		{ "one corner on the plane, others below", Face3(Vector3(-1, -2, 0), Vector3(0, 0, 0), Vector3(1, -1, 0)), 0, 1 },
		{ "an edge on the plane, the rest above", Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 1)), 1, 0 },
		{ "an edge on the plane, the rest below", Face3(Vector3(0, 0, 0), Vector3(0, -1, 1), Vector3(1, 0, 0)), 0, 1 },
		{ "lying in the plane", Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)), 1, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		const SplitResult r = split(c.face, ground);
		EXPECT_TRUE(capture.empty()) << capture.last_error();
		EXPECT_EQ(count_side(r, true), c.above);
		EXPECT_EQ(count_side(r, false), c.below);
		// Faces above come first, no face is degenerate, and the pieces cover
		// the triangle exactly once on each side.
		real_t area_above = 0, area_below = 0;
		for (int i = 0; i < r.count; i++) {
			if (i > 0) {
				EXPECT_FALSE(r.over[i] && !r.over[i - 1]);
			}
			EXPECT_FALSE(r.faces[i].is_degenerate()) << i;
			for (const Vector3 &v : r.faces[i].vertex) {
				const real_t dist = ground.distance_to(v);
				EXPECT_TRUE(r.over[i] ? dist >= -1e-5f : dist <= 1e-5f) << i;
			}
			(r.over[i] ? area_above : area_below) += r.faces[i].get_area();
		}
		if (c.above && c.below && c.face.get_plane().normal.cross(ground.normal).length() > 0.5f) {
			EXPECT_NEAR(area_above + area_below, c.face.get_area(), 1e-5f);
		}
	}

	// One corner above and two below: the pieces keep the corners' order.
	const SplitResult r = split(Face3(Vector3(0, 2, 0), Vector3(2, -2, 0), Vector3(-2, -2, 0)), ground);
	ASSERT_EQ(r.count, 3);
	EXPECT_TRUE(r.over[0]);
	EXPECT_TRUE(near(r.faces[0].vertex[0], Vector3(0, 2, 0)));
	EXPECT_TRUE(near(r.faces[0].vertex[1], Vector3(1, 0, 0)));
	EXPECT_TRUE(near(r.faces[0].vertex[2], Vector3(-1, 0, 0)));
	EXPECT_FALSE(r.over[1]);
	EXPECT_FALSE(r.over[2]);
	EXPECT_TRUE(near(r.faces[1].vertex[0], Vector3(1, 0, 0)));
	EXPECT_TRUE(near(r.faces[1].vertex[1], Vector3(2, -2, 0)));
	EXPECT_TRUE(near(r.faces[1].vertex[2], Vector3(-2, -2, 0)));
	EXPECT_TRUE(near(r.faces[2].vertex[0], Vector3(-2, -2, 0)));
	EXPECT_TRUE(near(r.faces[2].vertex[1], Vector3(-1, 0, 0)));
	EXPECT_TRUE(near(r.faces[2].vertex[2], Vector3(1, 0, 0)));
}

TEST(Face3, SplitByPlaneRefusesDegenerate) {
	ErrorCapture capture;
	Face3 out[3];
	bool over[3] = { false, false, false };
	EXPECT_EQ(Face3(Vector3(0, -1, 0), Vector3(0, 0, 0), Vector3(0, 1, 0)).split_by_plane(Plane(0, 1, 0, 0), out, over), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"is_degenerate()\" is true. Returning: 0");
	EXPECT_EQ(capture.reports()[0].function, "split_by_plane");
	EXPECT_NE(capture.reports()[0].file.find("core/math/face3"), std::string::npos);
}

TEST(Face3, SplitByPlaneRandom) {
	// Every random cut must give non-degenerate pieces on the right sides
	// whose areas add up to the triangle's, and every point of the triangle
	// must lie in one of them.
	Rng rng(42);
	int crossings = 0;
	for (int iter = 0; iter < 2000; iter++) {
		const Face3 f = rng.face(10);
		if (f.get_area() < 1.0f) {
			continue;
		}
		Plane plane(rng.point(1).normalized(), rng.range(-3, 3));
		if (plane.normal == Vector3()) {
			continue;
		}
		// Now and then put a corner exactly on the plane.
		if (iter % 4 == 0) {
			plane.d = plane.normal.dot(f.vertex[iter % 3]);
		}
		ErrorCapture capture;
		const SplitResult r = split(f, plane);
		ASSERT_TRUE(capture.empty()) << capture.last_error();
		ASSERT_GE(r.count, 1);
		real_t area = 0;
		for (int i = 0; i < r.count; i++) {
			for (const Vector3 &v : r.faces[i].vertex) {
				const real_t dist = plane.distance_to(v);
				EXPECT_TRUE(r.over[i] ? dist >= -1e-4f : dist <= 1e-4f);
			}
			area += r.faces[i].get_area();
		}
		crossings += count_side(r, true) && count_side(r, false);
		EXPECT_NEAR(area, f.get_area(), 1e-4f * f.get_area()) << iter;
		for (int k = 0; k < 5; k++) {
			const Vector3 p = f.get_random_point_inside();
			real_t best = 1e30f;
			for (int i = 0; i < r.count; i++) {
				best = std::min(best, real_t((reference_closest(r.faces[i], p) - D3(p)).length()));
			}
			EXPECT_LT(best, 1e-4f);
		}
	}
	EXPECT_GT(crossings, 200);
}

TEST(Face3, IntersectsAabbCases) {
	const AABB box(Vector3(0, 0, 0), Vector3(2, 2, 2));
	struct Case {
		const char *name;
		Face3 face;
		bool hit;
	};
	const Case cases[] = {
		{ "inside", Face3(Vector3(0.5f, 0.5f, 0.5f), Vector3(1.5f, 0.5f, 0.5f), Vector3(0.5f, 1.5f, 1.5f)), true },
		{ "enclosing the box's middle", Face3(Vector3(-10, 1, -10), Vector3(10, 1, -10), Vector3(0, 1, 10)), true },
		{ "plane misses the box", Face3(Vector3(-10, 3, -10), Vector3(10, 3, -10), Vector3(0, 3, 10)), false },
		{ "beside on +x", Face3(Vector3(3, -1, 0), Vector3(3, 3, 0), Vector3(4, 1, 3)), false },
		{ "beside on -x", Face3(Vector3(-1, -1, 0), Vector3(-1, 3, 0), Vector3(-2, 1, 3)), false },
		{ "beside on +y", Face3(Vector3(-1, 3, 0), Vector3(3, 3, 0), Vector3(1, 4, 3)), false },
		{ "beside on -y", Face3(Vector3(-1, -1, 0), Vector3(3, -1, 0), Vector3(1, -2, 3)), false },
		{ "beside on +z", Face3(Vector3(-1, 0, 3), Vector3(3, 0, 3), Vector3(1, 3, 4)), false },
		{ "beside on -z", Face3(Vector3(-1, 0, -1), Vector3(3, 0, -1), Vector3(1, 3, -2)), false },
		// The plane cuts the box and the bounds overlap, but the axis from a
		// box edge and the triangle's long edge separates them.
		{ "separated by an edge axis", Face3(Vector3(3.5f, 1, 1), Vector3(1, 3.5f, 1), Vector3(3, 3, 1)), false },
		{ "over the corner", Face3(Vector3(2.5f, 1, 1), Vector3(1, 2.5f, 1), Vector3(3, 3, 1)), true },
		{ "piercing a face", Face3(Vector3(1, 1, -5), Vector3(1.1f, 1, 5), Vector3(0.9f, 1.1f, 5)), true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.face.intersects_aabb(box), c.hit) << c.name;
		EXPECT_EQ(reference_overlap(c.face, box, 0.0), c.hit) << c.name << " (reference)";
	}
}

TEST(Face3, IntersectsAabbRandom) {
	Rng rng(7);
	int compared = 0, hits = 0;
	for (int iter = 0; iter < 20000; iter++) {
		const Face3 f = rng.face(4);
		if (f.get_area() < 0.5f) {
			continue;
		}
		const Vector3 pos = rng.point(3);
		const AABB box(pos, Vector3(rng.range(0.2f, 3), rng.range(0.2f, 3), rng.range(0.2f, 3)));
		// Skip the cases too close to touching to judge.
		const bool grown = reference_overlap(f, box, 1e-3);
		const bool shrunk = reference_overlap(f, box, -1e-3);
		if (grown != shrunk) {
			continue;
		}
		compared++;
		hits += grown;
		EXPECT_EQ(f.intersects_aabb(box), grown) << iter;
	}
	EXPECT_GT(compared, 15000);
	EXPECT_GT(hits, 2000);
	EXPECT_LT(hits, compared - 2000);
}

TEST(Face3, ProjectRange) {
	const Face3 f(Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, -3));
	real_t lo = 99, hi = -99;
	f.project_range(Vector3(1, 1, 1), Transform3D(), lo, hi);
	EXPECT_EQ(lo, -3.0f);
	EXPECT_EQ(hi, 2.0f);
	// Under a transform the corners move first: scale x by 10, shift y by 5.
	const Transform3D t(Basis(10, 0, 0, 0, 1, 0, 0, 0, 1), Vector3(0, 5, 0));
	f.project_range(Vector3(1, 0, 0), t, lo, hi);
	EXPECT_EQ(lo, 0.0f);
	EXPECT_EQ(hi, 10.0f);
	f.project_range(Vector3(0, 1, 0), t, lo, hi);
	EXPECT_EQ(lo, 5.0f);
	EXPECT_EQ(hi, 7.0f);
}

TEST(Face3, GetSupport) {
	const Face3 f(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0)); // clockwise normal +z
	ASSERT_TRUE(f.get_plane().normal.is_equal_approx(Vector3(0, 0, 1)));
	const Transform3D shift(Basis(), Vector3(0, 0, 5));

	Vector3 out[3];
	int count = -1;

	// Almost along the face normal: the whole face, or as much as fits.
	f.get_support(Vector3(0.1f, 0, 1).normalized(), shift, out, &count, 3);
	ASSERT_EQ(count, 3);
	EXPECT_EQ(out[0], Vector3(0, 0, 5));
	EXPECT_EQ(out[1], Vector3(0, 1, 5));
	EXPECT_EQ(out[2], Vector3(1, 0, 5));
	f.get_support(Vector3(0, 0, 1), shift, out, &count, 2);
	EXPECT_EQ(count, 2);

	// Nothing at all for a zero maximum, not even the count.
	count = -7;
	out[0] = Vector3(9, 9, 9);
	f.get_support(Vector3(0, 0, 1), shift, out, &count, 0);
	EXPECT_EQ(count, -7);
	EXPECT_EQ(out[0], Vector3(9, 9, 9));

	// Along -x the edge from V0 to V1 lies square to the direction.
	f.get_support(Vector3(-1, 0, 0), shift, out, &count, 3);
	ASSERT_EQ(count, 2);
	EXPECT_EQ(out[0], Vector3(0, 0, 5));
	EXPECT_EQ(out[1], Vector3(0, 1, 5));

	// Along (1, 1, 0) the edge V1-V2 is square to the direction, but the
	// support corner is V1 (tied with V2, the earlier wins) and only edges
	// 0 and 1 touch it: edge 1 runs from V1 to V2.
	f.get_support(Vector3(1, 1, 0).normalized(), shift, out, &count, 3);
	ASSERT_EQ(count, 2);
	EXPECT_EQ(out[0], Vector3(0, 1, 5));
	EXPECT_EQ(out[1], Vector3(1, 0, 5));

	// A single corner otherwise.
	f.get_support(Vector3(1, 0.3f, 0).normalized(), shift, out, &count, 3);
	ASSERT_EQ(count, 1);
	EXPECT_EQ(out[0], Vector3(1, 0, 5));

	// The direction is taken into the triangle's frame: rotating the frame a
	// quarter turn about y turns the face normal to +x.
	const Transform3D turn(Basis(0, 0, 1, 0, 1, 0, -1, 0, 0), Vector3());
	f.get_support(Vector3(1, 0, 0), turn, out, &count, 3);
	ASSERT_EQ(count, 3);
	EXPECT_TRUE(near(out[2], turn.xform(f.vertex[2])));
}

TEST(Face3, ClosestPointCases) {
	const Face3 f(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0));
	struct Case {
		Vector3 point;
		Vector3 expected;
	};
	const Case cases[] = {
		{ Vector3(1, 1, 0), Vector3(1, 1, 0) }, // on the triangle
		{ Vector3(1, 1, 3), Vector3(1, 1, 0) }, // above its inside
		{ Vector3(-1, -2, 1), Vector3(0, 0, 0) }, // corner regions
		{ Vector3(6, -1, 0), Vector3(4, 0, 0) },
		{ Vector3(-1, 7, 0), Vector3(0, 4, 0) },
		{ Vector3(2, -3, 2), Vector3(2, 0, 0) }, // beside each edge
		{ Vector3(-3, 1, -1), Vector3(0, 1, 0) },
		{ Vector3(3, 3, 0), Vector3(2, 2, 0) },
		{ Vector3(5, 1, 0), Vector3(4, 0, 0) }, // past V1 beyond the hypotenuse
		{ Vector3(1, 5, 0), Vector3(0, 4, 0) },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(near(f.get_closest_point_to(c.point), c.expected)) << text(c.point);
	}
}

TEST(Face3, ClosestPointRandom) {
	Rng rng(99);
	for (int iter = 0; iter < 5000; iter++) {
		const Face3 f = rng.face(5);
		if (f.get_area() < 0.5f) {
			continue;
		}
		const Vector3 p = rng.point(8);
		const D3 expected = reference_closest(f, p);
		const D3 got(f.get_closest_point_to(p));
		const double expected_dist = (expected - D3(p)).length();
		const double got_dist = (got - D3(p)).length();
		// The result is a point of the triangle (its own closest point) as
		// near as the reference.
		EXPECT_LT((D3(f.get_closest_point_to(f.get_closest_point_to(p))) - got).length(), 1e-3) << iter;
		EXPECT_NEAR(got_dist, expected_dist, 1e-3) << iter;
		EXPECT_LT((got - expected).length(), 1e-2) << iter;
	}
}

TEST(Face3, RayAndSegment) {
	const Face3 f(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
	Vector3 hit;
	EXPECT_TRUE(f.intersects_ray(Vector3(0.5f, 0.5f, 3), Vector3(0, 0, -1), &hit));
	EXPECT_TRUE(near(hit, Vector3(0.5f, 0.5f, 0)));
	EXPECT_TRUE(f.intersects_ray(Vector3(0.5f, 0.5f, -3), Vector3(0, 0, 1))); // from behind
	EXPECT_FALSE(f.intersects_ray(Vector3(0.5f, 0.5f, 3), Vector3(0, 0, 1))); // away
	EXPECT_FALSE(f.intersects_ray(Vector3(1.5f, 1.5f, 3), Vector3(0, 0, -1))); // past the hypotenuse

	EXPECT_TRUE(f.intersects_segment(Vector3(0.5f, 0.25f, 1), Vector3(0.5f, 0.25f, -1), &hit));
	EXPECT_TRUE(near(hit, Vector3(0.5f, 0.25f, 0)));
	EXPECT_FALSE(f.intersects_segment(Vector3(0.5f, 0.25f, 3), Vector3(0.5f, 0.25f, 1))); // stops short
	EXPECT_FALSE(f.intersects_segment(Vector3(0, 0, 1), Vector3(2, 2, 1)));
}

TEST(Face3, RandomPointInside) {
	const Face3 f(Vector3(1, 0, 0), Vector3(0, 3, 0), Vector3(0, 0, 5));

	// The draws: a first, then b, ordered, as weights of V0, V1 and V2.
	Math::seed(12345);
	real_t a = real_t(Math::random(0.0, 1.0));
	real_t b = real_t(Math::random(0.0, 1.0));
	const real_t lo = std::min(a, b), hi = std::max(a, b);
	Math::seed(12345);
	EXPECT_EQ(f.get_random_point_inside(), f.vertex[0] * lo + f.vertex[1] * (hi - lo) + f.vertex[2] * (1.0f - hi));

	// Every point lies in the triangle, and they spread over all of it.
	Vector3 mean;
	for (int i = 0; i < 2000; i++) {
		const Vector3 p = f.get_random_point_inside();
		EXPECT_LT((f.get_closest_point_to(p) - p).length(), 1e-5f);
		mean += p;
	}
	mean /= 2000;
	const Vector3 centroid = (f.vertex[0] + f.vertex[1] + f.vertex[2]) / 3;
	EXPECT_LT((mean - centroid).length(), 0.1f);
}

} // namespace test_face3
