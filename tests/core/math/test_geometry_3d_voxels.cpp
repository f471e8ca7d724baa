#include "core/math/geometry_3d.h"

#include "core/math/face3.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace test_geometry_3d_voxels {

int64_t cell_index(const Vector3i &p_size, int p_x, int p_y, int p_z) {
	return p_x + int64_t(p_y) * p_size.x + int64_t(p_z) * p_size.x * p_size.y;
}

Vector<bool> grid_with(const Vector3i &p_size, std::initializer_list<Vector3i> p_set, bool p_fill = false) {
	Vector<bool> grid;
	grid.resize(int64_t(p_size.x) * p_size.y * p_size.z);
	for (int64_t i = 0; i < grid.size(); i++) {
		grid.ptrw()[i] = p_fill;
	}
	for (const Vector3i &c : p_set) {
		grid.ptrw()[cell_index(p_size, c.x, c.y, c.z)] = !p_fill;
	}
	return grid;
}

// Brute force: floor of the distance to the nearest cell whose voxel differs
// from p_negative.
std::vector<uint32_t> brute_edf(const Vector<bool> &p_voxels, const Vector3i &p_size, bool p_negative) {
	std::vector<uint32_t> out;
	for (int z = 0; z < p_size.z; z++) {
		for (int y = 0; y < p_size.y; y++) {
			for (int x = 0; x < p_size.x; x++) {
				int64_t best = -1;
				for (int sz = 0; sz < p_size.z; sz++) {
					for (int sy = 0; sy < p_size.y; sy++) {
						for (int sx = 0; sx < p_size.x; sx++) {
							if (p_voxels[cell_index(p_size, sx, sy, sz)] == p_negative) {
								continue;
							}
							const int64_t d2 = int64_t(sx - x) * (sx - x) + int64_t(sy - y) * (sy - y) + int64_t(sz - z) * (sz - z);
							if (best < 0 || d2 < best) {
								best = d2;
							}
						}
					}
				}
				out.push_back(best < 0 ? 1410065408u : uint32_t(std::floor(std::sqrt(double(best)))));
			}
		}
	}
	return out;
}

struct EdfCase {
	const char *name;
	Vector3i size;
	std::vector<Vector3i> marked; // Set voxels (or clear ones when fill is true).
	bool fill;
	bool negative;
	Vector3i probe;
	uint32_t expected;
};

TEST(Geometry3DVoxels, DistanceFieldValues) {
	const EdfCase cases[] = {
		{ "3-4-5 from a single source", Vector3i(4, 5, 1), { Vector3i(0, 0, 0) }, false, false, Vector3i(3, 4, 0), 5 },
		{ "3-4-5 along y and z", Vector3i(1, 5, 6), { Vector3i(0, 3, 4) }, false, false, Vector3i(0, 0, 0), 5 },
		{ "the source itself", Vector3i(3, 3, 3), { Vector3i(1, 1, 1) }, false, false, Vector3i(1, 1, 1), 0 },
		{ "space diagonal sqrt(12) truncates to 3", Vector3i(3, 3, 3), { Vector3i(0, 0, 0) }, false, false, Vector3i(2, 2, 2), 3 },
		{ "nearest of two sources", Vector3i(10, 1, 1), { Vector3i(0, 0, 0), Vector3i(9, 0, 0) }, false, false, Vector3i(6, 0, 0), 3 },
		{ "negative measures to the nearest clear voxel", Vector3i(6, 6, 1), { Vector3i(5, 5, 0) }, true, true, Vector3i(2, 1, 0), 5 },
		{ "negative: a clear voxel is its own nearest", Vector3i(6, 6, 1), { Vector3i(5, 5, 0) }, true, true, Vector3i(5, 5, 0), 0 },
		{ "negative: set voxels are not sources", Vector3i(6, 1, 1), { Vector3i(0, 0, 0) }, false, true, Vector3i(0, 0, 0), 1 },
		{ "no source anywhere keeps the low bits of 1e10", Vector3i(2, 2, 2), {}, false, false, Vector3i(1, 0, 1), 1410065408u },
		{ "negative with every voxel set", Vector3i(2, 3, 1), {}, true, true, Vector3i(0, 2, 0), 1410065408u },
		{ "single cell source", Vector3i(1, 1, 1), { Vector3i(0, 0, 0) }, false, false, Vector3i(0, 0, 0), 0 },
	};
	for (const EdfCase &c : cases) {
		SCOPED_TRACE(c.name);
		Vector<bool> grid = grid_with(c.size, {}, c.fill);
		for (const Vector3i &m : c.marked) {
			grid.ptrw()[cell_index(c.size, m.x, m.y, m.z)] = !c.fill;
		}
		ErrorCapture capture;
		const Vector<uint32_t> edf = Geometry3D::generate_edf(grid, c.size, c.negative);
		EXPECT_TRUE(capture.empty());
		ASSERT_EQ(edf.size(), grid.size());
		EXPECT_EQ(edf[cell_index(c.size, c.probe.x, c.probe.y, c.probe.z)], c.expected);
		// The whole field agrees with the brute-force distances.
		const std::vector<uint32_t> expected = brute_edf(grid, c.size, c.negative);
		for (int64_t i = 0; i < edf.size(); i++) {
			ASSERT_EQ(edf[i], expected[i]) << "cell " << i;
		}
	}
}

TEST(Geometry3DVoxels, DistanceFieldMatchesBruteForceOnRandomGrids) {
	TestRandom rng(1234);
	const Vector3i sizes[] = { Vector3i(7, 5, 3), Vector3i(1, 9, 4), Vector3i(12, 1, 1), Vector3i(6, 6, 6), Vector3i(9, 4, 1) };
	for (const Vector3i &size : sizes) {
		for (int density : { 2, 10, 50 }) {
			Vector<bool> grid = grid_with(size, {});
			for (int64_t i = 0; i < grid.size(); i++) {
				grid.ptrw()[i] = int(rng.bits() % 100) < density;
			}
			for (bool negative : { false, true }) {
				SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << "x" << size.z << " density " << density << " negative " << negative);
				const Vector<uint32_t> edf = Geometry3D::generate_edf(grid, size, negative);
				const std::vector<uint32_t> expected = brute_edf(grid, size, negative);
				ASSERT_EQ(size_t(edf.size()), expected.size());
				for (int64_t i = 0; i < edf.size(); i++) {
					ASSERT_EQ(edf[i], expected[i]) << "cell " << i;
				}
			}
		}
	}
}

TEST(Geometry3DVoxels, DistanceFieldRejectsBadSizes) {
	{
		ErrorCapture capture;
		const Vector<uint32_t> edf = Geometry3D::generate_edf(grid_with(Vector3i(2, 2, 2), {}), Vector3i(2, 2, 3), false);
		EXPECT_TRUE(edf.is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"(uint32_t)p_voxels.size() != float_count\" is true. Returning: Vector<uint32_t>()");
		EXPECT_EQ(capture.reports()[0].function, "generate_edf");
		EXPECT_NE(capture.reports()[0].file.find("core/math/geometry_3d"), std::string::npos);
	}
	{
		// Negative components, even when their product matches the count.
		ErrorCapture capture;
		const Vector<uint32_t> edf = Geometry3D::generate_edf(grid_with(Vector3i(1, 1, 1), {}), Vector3i(-1, -1, 1), false);
		EXPECT_TRUE(edf.is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), "The grid size must not be negative.");
	}
	{
		// 65536 * 65536 * 2 wraps to 0 in 32 bits and would pass the count
		// check with no voxels at all.
		ErrorCapture capture;
		const Vector<uint32_t> edf = Geometry3D::generate_edf(Vector<bool>(), Vector3i(65536, 65536, 2), false);
		EXPECT_TRUE(edf.is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), "The grid holds more cells than a 32-bit count allows.");
	}
	{
		// An empty grid is valid and gives an empty field.
		ErrorCapture capture;
		EXPECT_TRUE(Geometry3D::generate_edf(Vector<bool>(), Vector3i(0, 5, 7), true).is_empty());
		EXPECT_TRUE(capture.empty());
	}
}

Vector<uint32_t> field_of(std::initializer_list<uint32_t> p_values) {
	Vector<uint32_t> v;
	for (uint32_t x : p_values) {
		v.push_back(x);
	}
	return v;
}

TEST(Geometry3DVoxels, SignedFieldClampsTheDifference) {
	const Vector<uint32_t> positive = field_of({ 300, 0, 5, 0, 127, 0, 0x80000000u, 0x7FFFFFFFu, 1410065408u });
	const Vector<uint32_t> negative = field_of({ 0, 300, 2, 0, 0, 128, 0, 0x80000000u, 0 });
	const int8_t expected[] = { 127, -128, 3, 0, 127, -128, -128, 127, 127 };
	ErrorCapture capture;
	const Vector<int8_t> sdf = Geometry3D::generate_sdf8(positive, negative);
	EXPECT_TRUE(capture.empty());
	ASSERT_EQ(sdf.size(), 9);
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(sdf[i], expected[i]) << "element " << i;
	}
	EXPECT_TRUE(Geometry3D::generate_sdf8(Vector<uint32_t>(), Vector<uint32_t>()).is_empty());
}

TEST(Geometry3DVoxels, SignedFieldOfAVoxelBall) {
	// Outside cells count up, inside cells count down.
	const Vector3i size(9, 1, 1);
	const Vector<bool> grid = grid_with(size, { Vector3i(3, 0, 0), Vector3i(4, 0, 0), Vector3i(5, 0, 0) });
	const Vector<int8_t> sdf = Geometry3D::generate_sdf8(Geometry3D::generate_edf(grid, size, false), Geometry3D::generate_edf(grid, size, true));
	const int8_t expected[] = { 3, 2, 1, -1, -2, -1, 1, 2, 3 };
	ASSERT_EQ(sdf.size(), 9);
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(sdf[i], expected[i]) << "cell " << i;
	}
}

TEST(Geometry3DVoxels, SignedFieldRejectsMismatchedSizes) {
	ErrorCapture capture;
	EXPECT_TRUE(Geometry3D::generate_sdf8(field_of({ 1, 2 }), field_of({ 1 })).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_positive.size() != p_negative.size()\" is true. Returning: Vector<int8_t>()");
	EXPECT_EQ(capture.reports()[0].function, "generate_sdf8");
	EXPECT_NE(capture.reports()[0].file.find("core/math/geometry_3d"), std::string::npos);
}

// The twelve triangles of the box from p_min to p_max, wound consistently;
// p_skip_side (0 to 5: -x, +x, -y, +y, -z, +z) leaves one side open.
Vector<Face3> box_faces(const Vector3 &p_min, const Vector3 &p_max, int p_skip_side = -1) {
	auto corner = [&](int p_code) {
		return Vector3((p_code & 1) ? p_max.x : p_min.x, (p_code & 2) ? p_max.y : p_min.y, (p_code & 4) ? p_max.z : p_min.z);
	};
	// Each side as four corner codes, counterclockwise seen from outside.
	const int sides[6][4] = { { 0, 4, 6, 2 }, { 1, 3, 7, 5 }, { 0, 1, 5, 4 }, { 2, 6, 7, 3 }, { 0, 2, 3, 1 }, { 4, 5, 7, 6 } };
	Vector<Face3> faces;
	for (int s = 0; s < 6; s++) {
		if (s == p_skip_side) {
			continue;
		}
		const Vector3 a = corner(sides[s][0]), b = corner(sides[s][1]), c = corner(sides[s][2]), d = corner(sides[s][3]);
		faces.push_back(Face3(a, b, c));
		faces.push_back(Face3(c, d, a));
	}
	return faces;
}

// Signed volume enclosed by the faces (divergence theorem).
double enclosed_volume(const Vector<Face3> &p_faces) {
	double v = 0;
	for (const Face3 &f : p_faces) {
		const Vector3 &a = f.vertex[0], &b = f.vertex[1], &c = f.vertex[2];
		v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) + double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) / 6.0;
	}
	return v;
}

using PointKey = std::tuple<float, float, float>;

// Closed and consistently wound: every directed edge is matched by its
// reverse exactly as often.
::testing::AssertionResult is_closed(const Vector<Face3> &p_faces) {
	std::map<std::pair<PointKey, PointKey>, int> edges;
	for (const Face3 &f : p_faces) {
		for (int i = 0; i < 3; i++) {
			const Vector3 &a = f.vertex[i], &b = f.vertex[(i + 1) % 3];
			edges[{ PointKey(a.x, a.y, a.z), PointKey(b.x, b.y, b.z) }]++;
		}
	}
	for (const auto &e : edges) {
		const auto reverse = edges.find({ e.first.second, e.first.first });
		const int back = reverse == edges.end() ? 0 : reverse->second;
		if (back != e.second) {
			return ::testing::AssertionFailure() << "edge used " << e.second << " times, its reverse " << back << " times";
		}
	}
	return ::testing::AssertionSuccess();
}

// Distinct values of one coordinate among the hull's corners.
size_t distinct_coordinates(const Vector<Face3> &p_faces, int p_axis) {
	std::set<float> values;
	for (const Face3 &f : p_faces) {
		for (int i = 0; i < 3; i++) {
			values.insert(f.vertex[i][p_axis]);
		}
	}
	return values.size();
}

AABB bounds_of(const Vector<Face3> &p_faces) {
	AABB box = p_faces[0].get_aabb();
	for (const Face3 &f : p_faces) {
		box.merge_with(f.get_aabb());
	}
	return box;
}

TEST(Geometry3DVoxels, WrapEmptyInput) {
	real_t error = -1;
	ErrorCapture capture;
	EXPECT_TRUE(Geometry3D::wrap_geometry(Vector<Face3>(), &error).is_empty());
	EXPECT_FLOAT_EQ(error, Vector3(0.02f, 0.02f, 0.02f).length());
	EXPECT_TRUE(capture.empty());
}

TEST(Geometry3DVoxels, WrapSingleTriangle) {
	// Bounds 2.52 x 1.52 x 0.02 give 3 x 2 x 1 cells of 0.84 x 0.76 x 0.02.
	// The triangle touches five of them and misses the cell at (2, 1).
	Vector<Face3> input;
	input.push_back(Face3(Vector3(0, 0, 0), Vector3(2.5f, 0, 0), Vector3(0, 1.5f, 0)));
	real_t error = 0;
	const Vector<Face3> hull = Geometry3D::wrap_geometry(input, &error);

	const Vector3 cell(0.84f, 0.76f, 0.02f);
	EXPECT_NEAR(error, cell.length(), 1e-5);
	// Ten exposed cell sides around the L shape, plus five on each z side.
	EXPECT_EQ(hull.size(), 2 * 20);
	EXPECT_TRUE(is_closed(hull));
	EXPECT_NEAR(std::abs(enclosed_volume(hull)), 5 * cell.x * cell.y * cell.z, 1e-6);

	const AABB box = bounds_of(hull);
	EXPECT_NEAR(box.position.x, -0.01f, 1e-5);
	EXPECT_NEAR(box.position.y, -0.01f, 1e-5);
	EXPECT_NEAR(box.position.z, -0.01f, 1e-5);
	EXPECT_NEAR(box.size.x, 2.52f, 1e-5);
	EXPECT_NEAR(box.size.y, 1.52f, 1e-5);
	EXPECT_NEAR(box.size.z, 0.02f, 1e-5);
}

TEST(Geometry3DVoxels, WrapHollowCubeIsSolid) {
	// A closed cube of 6 units: 7 cells per axis, the 5 x 5 x 5 inner cells are
	// empty but enclosed, so the hull is just the outer box.
	const Vector<Face3> hull = Geometry3D::wrap_geometry(box_faces(Vector3(1, 2, 3), Vector3(7, 8, 9)));
	EXPECT_EQ(hull.size(), 6 * 7 * 7 * 2);
	EXPECT_TRUE(is_closed(hull));
	EXPECT_NEAR(std::abs(enclosed_volume(hull)), 6.02 * 6.02 * 6.02, 1e-3);
	for (int axis = 0; axis < 3; axis++) {
		EXPECT_EQ(distinct_coordinates(hull, axis), 8u);
	}
	const AABB box = bounds_of(hull);
	EXPECT_NEAR(box.position.x, 0.99f, 1e-5);
	EXPECT_NEAR(box.position.y, 1.99f, 1e-5);
	EXPECT_NEAR(box.position.z, 2.99f, 1e-5);
}

TEST(Geometry3DVoxels, WrapOpenBoxIsFilledThroughItsOpening) {
	// The same cube without its +y side: the fill enters through the opening
	// and the hull follows the walls inside as well.
	ErrorCapture capture;
	const Vector<Face3> hull = Geometry3D::wrap_geometry(box_faces(Vector3(0, 0, 0), Vector3(6, 6, 6), 3));
	EXPECT_TRUE(is_closed(hull));
	const double cell = 6.02 / 7;
	// 7^3 cells less the 5 x 6 x 5 reached inside the walls.
	EXPECT_NEAR(std::abs(enclosed_volume(hull)), (343 - 150) * cell * cell * cell, 1e-3);
	EXPECT_TRUE(capture.empty());
	// The closed cube winds the same way.
	EXPECT_EQ(enclosed_volume(hull) > 0, enclosed_volume(Geometry3D::wrap_geometry(box_faces(Vector3(0, 0, 0), Vector3(6, 6, 6)))) > 0);
}

TEST(Geometry3DVoxels, WrapCapsTheGridAtTwentyCells) {
	real_t error = 0;
	const Vector<Face3> hull = Geometry3D::wrap_geometry(box_faces(Vector3(-25, 0, 0), Vector3(25, 2, 2)), &error);
	const Vector3 cell(50.02f / 20, 2.02f / 3, 2.02f / 3);
	EXPECT_NEAR(error, cell.length(), 1e-4);
	// 20 cells along x (21 distinct corner planes), 3 along y and z.
	EXPECT_EQ(distinct_coordinates(hull, 0), 21u);
	EXPECT_EQ(distinct_coordinates(hull, 1), 4u);
	EXPECT_EQ(distinct_coordinates(hull, 2), 4u);
	EXPECT_EQ(hull.size(), 2 * (2 * 3 * 3 + 4 * 20 * 3));
	EXPECT_TRUE(is_closed(hull));
	EXPECT_NEAR(std::abs(enclosed_volume(hull)), 50.02 * 2.02 * 2.02, 1e-2);
}

TEST(Geometry3DVoxels, WrapOneUnitCellsBelowTwentyUnits) {
	// 19.5 units across: trunc(19.52) + 1 = 20 cells; 4 units: 5 cells.
	real_t error = 0;
	const Vector<Face3> hull = Geometry3D::wrap_geometry(box_faces(Vector3(0, 0, 0), Vector3(19.5f, 4, 0.5f)), &error);
	EXPECT_EQ(distinct_coordinates(hull, 0), 21u);
	EXPECT_EQ(distinct_coordinates(hull, 1), 6u);
	EXPECT_EQ(distinct_coordinates(hull, 2), 2u);
	EXPECT_NEAR(error, Vector3(19.52f / 20, 4.02f / 5, 0.52f).length(), 1e-5);
}

TEST(Geometry3DVoxels, WrapRejectsNonFiniteVertices) {
	const float bad[] = { NAN, INFINITY, -INFINITY };
	for (float value : bad) {
		Vector<Face3> input = box_faces(Vector3(0, 0, 0), Vector3(2, 2, 2));
		input.ptrw()[5].vertex[1].y = value;
		real_t error = -1;
		ErrorCapture capture;
		EXPECT_TRUE(Geometry3D::wrap_geometry(input, &error).is_empty());
		EXPECT_EQ(error, -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "wrap_geometry");
		EXPECT_EQ(capture.last_message(), "Faces to wrap must have finite vertices.");
	}
}

} // namespace test_geometry_3d_voxels
