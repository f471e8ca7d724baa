#include "core/math/delaunay_3d.h"

#include "core/math/aabb.h"

#include "core/math/math_test_support.h"
#include "core/math/qhull_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace test_delaunay_3d {

using math_test_support::points_of;

typedef std::array<uint32_t, 4> Tet;

// Tetrahedra as sorted index quadruples, for comparison without order.
std::set<Tet> as_set(const Vector<Delaunay3D::OutputSimplex> &p_simplices) {
	std::set<Tet> s;
	for (const Delaunay3D::OutputSimplex &o : p_simplices) {
		Tet t = { o.points[0], o.points[1], o.points[2], o.points[3] };
		std::sort(t.begin(), t.end());
		s.insert(t);
	}
	return s;
}

const Vector3 UNIT_CORNERS[4] = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };

TEST(Delaunay3D, DesignCases) {
	struct Case {
		const char *name;
		Vector<Vector3> points;
		std::set<Tet> expected;
		size_t count; // Number of simplices, duplicates included.
	};
	const Vector3 *u = UNIT_CORNERS;
	const Case cases[] = {
		{ "one tetrahedron", points_of({ u[0], u[1], u[2], u[3] }), { { 0, 1, 2, 3 } }, 1 },
		{ "centre point", points_of({ u[0], u[1], u[2], u[3], Vector3(0.25, 0.25, 0.25) }), { { 0, 1, 2, 4 }, { 0, 1, 3, 4 }, { 0, 2, 3, 4 }, { 1, 2, 3, 4 } }, 4 },
		{ "flat within 0.001", points_of({ u[0], u[1], u[2], Vector3(0.3, 0.3, 0.0005) }), {}, 0 },
		{ "tiny tetrahedron counts as flat", points_of({ Vector3(0, 0, 0), Vector3(0.0005, 0, 0), Vector3(0, 0.0005, 0), Vector3(0, 0, 0.0005) }), {}, 0 },
		{ "repeated point keeps the last index", points_of({ u[0], u[1], u[0], u[2], u[3], u[1] }), { { 2, 3, 4, 5 } }, 1 },
		{ "coplanar", points_of({ u[0], u[1], u[2], Vector3(1, 1, 0) }), {}, 0 },
		{ "planar grid", points_of({ Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(2, 0, 2), Vector3(0, 1, 2), Vector3(1, 1, 2), Vector3(2, 1, 2), Vector3(0, 3, 2) }), {}, 0 },
		{ "collinear", points_of({ Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(3, 3, 3) }), {}, 0 },
		{ "all equal", points_of({ Vector3(5, 5, 5), Vector3(5, 5, 5), Vector3(5, 5, 5), Vector3(5, 5, 5), Vector3(5, 5, 5) }), {}, 0 },
		{ "three points", points_of({ u[0], u[1], u[2] }), {}, 0 },
		{ "one point", points_of({ u[3] }), {}, 0 },
		{ "empty", Vector<Vector3>(), {}, 0 },
	};
	for (const Case &c : cases) {
		Vector<Delaunay3D::OutputSimplex> got = Delaunay3D::tetrahedralize(c.points);
		EXPECT_EQ(size_t(got.size()), c.count) << c.name;
		EXPECT_EQ(as_set(got), c.expected) << c.name;
	}
}

TEST(Delaunay3D, CircumsphereAndPredicates) {
	Vector3 points[5] = { UNIT_CORNERS[0], UNIT_CORNERS[1], UNIT_CORNERS[2], UNIT_CORNERS[3], Vector3(1, 1, 1) };
	Delaunay3D::Simplex s(0, 1, 2, 3);
	Delaunay3D::compute_circumsphere(points, s);
	EXPECT_DOUBLE_EQ(Fixed128::to_double(s.circumcenter_x), 0.5);
	EXPECT_DOUBLE_EQ(Fixed128::to_double(s.circumcenter_y), 0.5);
	EXPECT_DOUBLE_EQ(Fixed128::to_double(s.circumcenter_z), 0.5);
	EXPECT_DOUBLE_EQ(Fixed128::to_double(s.circumradius_squared), 0.75);

	// The corners and the opposite corner of the cube lie on the sphere: not
	// inside. The first corner moved inwards by one grid step is inside.
	for (uint32_t i = 0; i < 5; i++) {
		EXPECT_FALSE(Delaunay3D::simplex_contains(points, s, i)) << i;
	}
	points[4] = Vector3(1 - 1.0f / 65536, 1, 1);
	EXPECT_TRUE(Delaunay3D::simplex_contains(points, s, 4));

	// The corner order does not change the sphere.
	Delaunay3D::Simplex r(3, 1, 0, 2);
	Delaunay3D::compute_circumsphere(points, r);
	EXPECT_DOUBLE_EQ(Fixed128::to_double(r.circumcenter_x), 0.5);
	EXPECT_DOUBLE_EQ(Fixed128::to_double(r.circumcenter_z), 0.5);
	EXPECT_DOUBLE_EQ(Fixed128::to_double(r.circumradius_squared), 0.75);

	// Flatness is an absolute distance, whichever corner is the odd one out.
	for (int odd = 0; odd < 4; odd++) {
		Vector3 corners[4] = { Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0), Vector3(2, 2, 0) };
		corners[odd].z = 0.0009f;
		Delaunay3D::Simplex f(0, 1, 2, 3);
		EXPECT_TRUE(Delaunay3D::simplex_is_flat(corners, f)) << odd;
		corners[odd].z = 0.01f;
		EXPECT_FALSE(Delaunay3D::simplex_is_flat(corners, f)) << odd;
	}
}

// The tetrahedra of a point set fill its hull when no hull simplex is dropped:
// a 3 x 3 x 3 lattice (full of cospherical groups) gives a valid tiling of
// the cube.
TEST(Delaunay3D, LatticeTilesTheCube) {
	Vector<Vector3> points;
	for (int x = 0; x < 3; x++) {
		for (int y = 0; y < 3; y++) {
			for (int z = 0; z < 3; z++) {
				points.push_back(Vector3(real_t(x), real_t(y), real_t(z)));
			}
		}
	}
	Vector<Delaunay3D::OutputSimplex> got = Delaunay3D::tetrahedralize(points);
	double volume = 0;
	for (const Delaunay3D::OutputSimplex &o : got) {
		for (int k = 0; k < 4; k++) {
			ASSERT_LT(o.points[k], uint32_t(points.size()));
		}
		Vector3 a = points[o.points[0]];
		volume += std::fabs(double((points[o.points[1]] - a).dot((points[o.points[2]] - a).cross(points[o.points[3]] - a)))) / 6;
	}
	EXPECT_NEAR(volume, 8.0, 1e-9);
}

// Runs qdelaunay on the points and returns its tetrahedra ("Qt" triangulates
// any cospherical group; "i" prints one line of corner indices per facet).
bool reference_tetrahedralization(const Vector<Vector3> &p_points, std::set<Tet> &r_tets, std::string &r_error) {
	std::string output;
	if (!qhull_support::run("qdelaunay i Qt", qhull_support::points_input(3, p_points), output, r_error)) {
		return false;
	}
	return qhull_support::read_facets(output, r_tets, r_error);
}

// Whether the circumsphere of a, b, c, d (in long double) strictly holds q.
bool sphere_holds(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_d, const Vector3 &p_q) {
	typedef long double ld;
	struct V {
		ld x, y, z;
		V operator-(const V &o) const { return { x - o.x, y - o.y, z - o.z }; }
		V operator+(const V &o) const { return { x + o.x, y + o.y, z + o.z }; }
		V operator*(ld s) const { return { x * s, y * s, z * s }; }
		ld dot(const V &o) const { return x * o.x + y * o.y + z * o.z; }
		V cross(const V &o) const { return { y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x }; }
	};
	auto v = [](const Vector3 &p) { return V { ld(p.x), ld(p.y), ld(p.z) }; };
	V a = v(p_a), r1 = v(p_b) - a, r2 = v(p_c) - a, r3 = v(p_d) - a;
	ld det = r1.dot(r2.cross(r3));
	V c = a + (r2.cross(r3) * r1.dot(r1) + r3.cross(r1) * r2.dot(r2) + r1.cross(r2) * r3.dot(r3)) * (1 / (2 * det));
	V dq = v(p_q) - c, da = a - c;
	return dq.dot(dq) < da.dot(da);
}

TEST(Delaunay3D, AgreesWithQhull) {
	if (!qhull_support::available("qdelaunay")) {
		GTEST_SKIP() << "qdelaunay not found (Debian package qhull-bin)";
	}
	// Each call costs about the same whatever the size (the hull simplices
	// span the whole grid), so few sets are run.
	// Random integer points in a box whose longest side is exactly 1024, so
	// that normalising and snapping are exact. The result is the Delaunay
	// tetrahedralization less the hull simplices whose circumsphere reaches a
	// corner of the enclosing root simplex and the flat ones: qdelaunay's
	// tetrahedra, filtered by those two tests, must match exactly.
	const int sizes[] = { 12, 60, 250 };
	int dropped = 0;
	for (int n : sizes) {
		for (uint32_t seed = 1; seed <= 2; seed++) {
			TestRandom rng(seed * 104729u + uint32_t(n));
			Vector<Vector3> points;
			std::set<std::array<int, 3>> used;
			// Two points fix the extent along x.
			std::array<int, 3> ends[2] = { { 0, int(rng.bits() % 700), int(rng.bits() % 500) }, { 1024, int(rng.bits() % 700), int(rng.bits() % 500) } };
			for (const std::array<int, 3> &e : ends) {
				used.insert(e);
				points.push_back(Vector3(real_t(e[0]), real_t(e[1]), real_t(e[2])));
			}
			while (points.size() < n) {
				std::array<int, 3> p = { int(rng.bits() % 1025), int(rng.bits() % 700), int(rng.bits() % 500) };
				if (!used.insert(p).second) {
					continue;
				}
				points.push_back(Vector3(real_t(p[0]), real_t(p[1]), real_t(p[2])));
			}
			// Shift the whole set: only the box position may move the input.
			for (int i = 0; i < points.size(); i++) {
				points.ptrw()[i] += Vector3(-300, 17, 40);
			}

			std::set<Tet> reference;
			std::string error;
			ASSERT_TRUE(reference_tetrahedralization(points, reference, error)) << error;

			// The root corners in input units.
			Vector3 lo = points[0];
			for (const Vector3 &p : points) {
				lo = lo.min(p);
			}
			const Vector3 c(0.5, 0.5, 0.5);
			const real_t d = 141.42136f;
			const Vector3 root[4] = { c + Vector3(0, 1, 0) * d, c + Vector3(0, -1, 1) * d, c + Vector3(1, -1, -1) * d, c + Vector3(-1, -1, -1) * d };

			std::set<Tet> expected;
			for (const Tet &t : reference) {
				bool drop = false;
				for (const Vector3 &q : root) {
					// Compare in the normalised frame, where the corners are exact.
					const Vector3 a = (points[t[0]] - lo) / 1024, b = (points[t[1]] - lo) / 1024;
					const Vector3 e = (points[t[2]] - lo) / 1024, f = (points[t[3]] - lo) / 1024;
					drop = drop || sphere_holds(a, b, e, f, q);
				}
				Delaunay3D::Simplex s(t[0], t[1], t[2], t[3]);
				drop = drop || Delaunay3D::simplex_is_flat(points.ptr(), s);
				if (drop) {
					dropped++;
				} else {
					expected.insert(t);
				}
			}
			std::set<Tet> got = as_set(Delaunay3D::tetrahedralize(points));
			EXPECT_EQ(got, expected) << "n = " << n << ", seed = " << seed;
		}
	}
	EXPECT_GT(dropped, 0) << "some sets should have hull simplices that reach the root";
}

// The method written out plainly: each point is tested against every live
// simplex whose cell box holds the point's grid cell, in creation order, which
// is the order of every cell's list. The tetrahedralization must give exactly
// these simplices in exactly this order.
namespace plain {

int32_t truncate(float p_value) {
	if (!(p_value >= -2147483648.0f && p_value < 2147483648.0f)) {
		return INT32_MIN;
	}
	return int32_t(p_value);
}

Vector3i cell(const Vector3 &p_pos, const Vector3 &p_proportions) {
	const Vector3 scaled = Vector3(p_pos.x * p_proportions.x, p_pos.y * p_proportions.y, p_pos.z * p_proportions.z) * 16.0f;
	const auto clamp = [](int32_t v) { return v < 0 ? 0 : (v > 15 ? 15 : v); };
	return Vector3i(clamp(truncate(scaled.x)), clamp(truncate(scaled.y)), clamp(truncate(scaled.z)));
}

struct Live {
	Delaunay3D::Simplex simplex;
	Vector3i from;
	Vector3i to;
	bool alive = true;
};

std::vector<Tet> tetrahedralize(const Vector<Vector3> &p_points) {
	const uint32_t n = uint32_t(p_points.size());
	std::vector<Tet> out;
	if (n == 0) {
		return out;
	}
	AABB bounds(p_points[0], Vector3());
	for (uint32_t i = 1; i < n; i++) {
		bounds = bounds.expand(p_points[i]);
	}
	const float longest = bounds.size[bounds.get_longest_axis_index()];
	const Vector3 proportions(longest / bounds.size.x, longest / bounds.size.y, longest / bounds.size.z);
	std::vector<Vector3> points(n + 4);
	for (uint32_t i = 0; i < n; i++) {
		const Vector3 q = (p_points[i] - bounds.position) / longest;
		points[i] = Vector3(float(truncate(q.x * 65536)), float(truncate(q.y * 65536)), float(truncate(q.z * 65536))) * (1.0f / 65536);
	}
	const Vector3 c(0.5f, 0.5f, 0.5f);
	const float d = 141.42136f;
	points[n] = c + Vector3(0, 1, 0) * d;
	points[n + 1] = c + Vector3(0, -1, 1) * d;
	points[n + 2] = c + Vector3(1, -1, -1) * d;
	points[n + 3] = c + Vector3(-1, -1, -1) * d;

	std::vector<Live> simplices;
	simplices.push_back({ Delaunay3D::Simplex(n, n + 1, n + 2, n + 3), Vector3i(0, 0, 0), Vector3i(15, 15, 15) });
	Delaunay3D::compute_circumsphere(points.data(), simplices[0].simplex);

	for (uint32_t i = 0; i < n; i++) {
		bool repeated = false;
		for (uint32_t j = i + 1; j < n && !repeated; j++) {
			repeated = points[j] == points[i];
		}
		if (repeated) {
			continue;
		}
		const Vector3i pc = cell(points[i], proportions);
		std::vector<Delaunay3D::Triangle> faces;
		const size_t live = simplices.size();
		for (size_t s = 0; s < live; s++) {
			Live &l = simplices[s];
			if (!l.alive || pc.x < l.from.x || pc.x > l.to.x || pc.y < l.from.y || pc.y > l.to.y || pc.z < l.from.z || pc.z > l.to.z) {
				continue;
			}
			if (!Delaunay3D::simplex_contains(points.data(), l.simplex, i)) {
				continue;
			}
			const uint32_t *q = l.simplex.points;
			const Delaunay3D::Triangle own[4] = { { q[0], q[1], q[2] }, { q[0], q[1], q[3] }, { q[0], q[2], q[3] }, { q[1], q[2], q[3] } };
			for (const Delaunay3D::Triangle &f : own) {
				auto found = std::find(faces.begin(), faces.end(), f);
				if (found != faces.end()) {
					found->bad = true;
				} else {
					faces.push_back(f);
				}
			}
			l.alive = false;
		}
		for (const Delaunay3D::Triangle &f : faces) {
			if (f.bad) {
				continue;
			}
			Live l = { Delaunay3D::Simplex(f.indices[0], f.indices[1], f.indices[2], i), Vector3i(), Vector3i() };
			Delaunay3D::compute_circumsphere(points.data(), l.simplex);
			const float r = float(std::sqrt(Fixed128::to_double(l.simplex.circumradius_squared)) + 0.0001);
			const Vector3 centre(float(Fixed128::to_double(l.simplex.circumcenter_x)), float(Fixed128::to_double(l.simplex.circumcenter_y)),
					float(Fixed128::to_double(l.simplex.circumcenter_z)));
			l.from = cell(centre - Vector3(r, r, r), proportions);
			l.to = cell(centre + Vector3(r, r, r), proportions);
			simplices.push_back(l);
		}
	}
	for (const Live &l : simplices) {
		const uint32_t *q = l.simplex.points;
		if (l.alive && q[0] < n && q[1] < n && q[2] < n && q[3] < n && !Delaunay3D::simplex_is_flat(p_points.ptr(), l.simplex)) {
			out.push_back({ q[0], q[1], q[2], q[3] });
		}
	}
	return out;
}

} // namespace plain

// Clouds of every kind the grid meets: random, on a lattice (full of
// cospherical groups), with repeats, thin along an axis (large proportions)
// and clustered.
TEST(Delaunay3D, SameSimplicesInTheSameOrderAsThePlainMethod) {
	TestRandom rng(20240611);
	std::uniform_real_distribution<float> unit(0.0f, 1.0f);
	const auto cloud = [&](int p_kind, int p_count) {
		Vector<Vector3> points;
		for (int i = 0; i < p_count; i++) {
			Vector3 p(unit(rng.engine), unit(rng.engine), unit(rng.engine));
			switch (p_kind) {
				case 1: // Lattice.
					p = Vector3(float(int(p.x * 6)), float(int(p.y * 6)), float(int(p.z * 6)));
					break;
				case 2: // Thin slab.
					p.z *= 0.002f;
					break;
				case 3: // Two clusters far apart.
					p = p * 0.01f + (i % 2 ? Vector3(0, 0, 0) : Vector3(50, 20, 10));
					break;
				case 4: // Repeats.
					if (i > 3 && i % 3 == 0) {
						p = points[int(unit(rng.engine) * float(i - 1))];
					}
					break;
			}
			points.push_back(p * 40.0f - Vector3(7, 3, 11));
		}
		return points;
	};
	for (int kind = 0; kind < 5; kind++) {
		for (int count : { 5, 40, 160 }) {
			const Vector<Vector3> points = cloud(kind, count);
			const Vector<Delaunay3D::OutputSimplex> got = Delaunay3D::tetrahedralize(points);
			std::vector<Tet> got_list;
			for (const Delaunay3D::OutputSimplex &o : got) {
				got_list.push_back({ o.points[0], o.points[1], o.points[2], o.points[3] });
			}
			EXPECT_EQ(got_list, plain::tetrahedralize(points)) << "kind " << kind << ", " << count << " points";
		}
	}
}

} // namespace test_delaunay_3d
