#include "core/math/geometry_2d.h"
#include "core/math/skyline_packer.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace test_rect_packing {

const int UNPLACED = 2147483647;

Vector<Vector2i> sizes_of(std::initializer_list<Vector2i> p_sizes) {
	Vector<Vector2i> v;
	for (const Vector2i &s : p_sizes) {
		v.push_back(s);
	}
	return v;
}

template <typename T>
std::vector<T> to_std(const Vector<T> &p_v) {
	return std::vector<T>(p_v.begin(), p_v.end());
}

bool overlap(const Vector2i &p_pa, const Vector2i &p_sa, const Vector2i &p_pb, const Vector2i &p_sb) {
	return p_pa.x < p_pb.x + p_sb.x && p_pb.x < p_pa.x + p_sa.x && p_pa.y < p_pb.y + p_sb.y && p_pb.y < p_pa.y + p_sa.y;
}

// Placed rectangles lie inside the bounds and do not overlap.
void expect_valid_layout(const Vector<Vector2i> &p_sizes, const std::vector<Vector2i> &p_positions, const std::vector<bool> &p_placed, const Vector2i &p_bounds) {
	for (int i = 0; i < p_sizes.size(); i++) {
		if (!p_placed[i] || p_sizes[i].x == 0 || p_sizes[i].y == 0) {
			continue;
		}
		EXPECT_GE(p_positions[i].x, 0);
		EXPECT_GE(p_positions[i].y, 0);
		EXPECT_LE(p_positions[i].x + p_sizes[i].x, p_bounds.x) << i;
		EXPECT_LE(p_positions[i].y + p_sizes[i].y, p_bounds.y) << i;
		for (int j = 0; j < i; j++) {
			if (p_placed[j]) {
				EXPECT_FALSE(overlap(p_positions[i], p_sizes[i], p_positions[j], p_sizes[j])) << i << " and " << j;
			}
		}
	}
}

TEST(MakeAtlas, DesignCases) {
	Vector<Vector2i> result;
	Vector2i size;
	Geometry2D::make_atlas(sizes_of({ Vector2i(10, 10) }), result, size);
	EXPECT_EQ(to_std(result), std::vector<Vector2i> { Vector2i(0, 0) });
	EXPECT_EQ(size, Vector2i(10, 10));

	// Width 64 stacks them (aspect 4); width 128 makes a 2 x 2 block.
	Geometry2D::make_atlas(sizes_of({ Vector2i(64, 64), Vector2i(64, 64), Vector2i(64, 64), Vector2i(64, 64) }), result, size);
	EXPECT_EQ(size, Vector2i(128, 128));
	EXPECT_EQ(to_std(result), (std::vector<Vector2i> { Vector2i(0, 0), Vector2i(64, 0), Vector2i(64, 64), Vector2i(0, 64) }));
}

TEST(MakeAtlas, ShelvesAndStacks) {
	// Wider first; a lower rectangle leaves room above it in its columns.
	Vector<Vector2i> sizes = sizes_of({ Vector2i(4, 2), Vector2i(8, 8), Vector2i(4, 4), Vector2i(4, 2) });
	Vector<Vector2i> result;
	Vector2i size;
	Geometry2D::make_atlas(sizes, result, size);
	ASSERT_EQ(result.size(), 4);
	// Width 8 puts the 8 x 8 first, a shelf of 4 x 2 and 4 x 4 on top and the
	// last 4 x 2 above the first: extents (8, 12), rounded (8, 16). Wider
	// atlases stack the three narrow ones beside the 8 x 8: (12, 8), rounded
	// (16, 8). Both have aspect 2; the first candidate wins.
	EXPECT_EQ(to_std(result), (std::vector<Vector2i> { Vector2i(0, 8), Vector2i(0, 0), Vector2i(4, 8), Vector2i(0, 10) }));
	EXPECT_EQ(size, Vector2i(8, 12));

	TestRandom rng(99);
	Vector<Vector2i> many;
	for (int i = 0; i < 40; i++) {
		many.push_back(Vector2i(int(rng.bits() % 60) + 1, int(rng.bits() % 60) + 1));
	}
	Geometry2D::make_atlas(many, result, size);
	ASSERT_EQ(result.size(), many.size());
	expect_valid_layout(many, to_std(result), std::vector<bool>(many.size(), true), size);
}

TEST(MakeAtlas, RefusesBadInput) {
	struct Case {
		const char *name;
		Vector<Vector2i> sizes;
		const char *error;
	};
	const Case cases[] = {
		{ "empty", Vector<Vector2i>(), "Condition \"p_rects.is_empty()\" is true." },
		{ "zero width", sizes_of({ Vector2i(4, 4), Vector2i(0, 4) }), "Condition \"p_rects[i].width <= 0\" is true." },
		{ "negative height", sizes_of({ Vector2i(4, -1) }), "Condition \"p_rects[i].height <= 0\" is true." },
		{ "width before height", sizes_of({ Vector2i(0, 0) }), "Condition \"p_rects[i].width <= 0\" is true." },
	};
	for (const Case &c : cases) {
		Vector<Vector2i> result = sizes_of({ Vector2i(7, 7) });
		Vector2i size(3, 3);
		ErrorCapture capture;
		Geometry2D::make_atlas(c.sizes, result, size);
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.last_error(), c.error) << c.name;
		EXPECT_EQ(capture.reports()[0].function, "make_atlas");
		EXPECT_NE(capture.reports()[0].file.find("core/math/geometry_2d"), std::string::npos);
		EXPECT_EQ(to_std(result), std::vector<Vector2i> { Vector2i(7, 7) }) << c.name << ": untouched";
		EXPECT_EQ(size, Vector2i(3, 3)) << c.name << ": untouched";
	}
}

TEST(MakeAtlas, RefusesRectangleWiderThanAnyCandidate) {
	// 4096 still fits the last candidate width.
	Vector<Vector2i> result;
	Vector2i size;
	Geometry2D::make_atlas(sizes_of({ Vector2i(4096, 1), Vector2i(2, 2) }), result, size);
	EXPECT_EQ(size, Vector2i(4096, 3));

	// Wider than 4096: no layout exists, so both outputs are emptied.
	result = sizes_of({ Vector2i(7, 7) });
	size = Vector2i(3, 3);
	ErrorCapture capture;
	Geometry2D::make_atlas(sizes_of({ Vector2i(10, 10), Vector2i(4097, 1) }), result, size);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"widest > 4096\" is true.");
	EXPECT_TRUE(result.is_empty());
	EXPECT_EQ(size, Vector2i(0, 0));
}

TEST(PackRectsSkyline, DesignCases) {
	// All fit: z = 1, input order; taller first, then wider.
	Vector<Vector3i> r = Geometry2D::pack_rects_skyline(sizes_of({ Vector2i(2, 2), Vector2i(3, 5), Vector2i(4, 5) }), Vector2i(10, 10));
	EXPECT_EQ(to_std(r), (std::vector<Vector3i> { Vector3i(7, 0, 1), Vector3i(4, 0, 1), Vector3i(0, 0, 1) }));

	// Too large for the atlas: not placed, the others still are.
	r = Geometry2D::pack_rects_skyline(sizes_of({ Vector2i(4, 4), Vector2i(11, 1), Vector2i(2, 12), Vector2i(3, 3) }), Vector2i(10, 10));
	EXPECT_EQ(to_std(r), (std::vector<Vector3i> { Vector3i(0, 0, 1), Vector3i(UNPLACED, UNPLACED, 0), Vector3i(UNPLACED, UNPLACED, 0), Vector3i(4, 0, 1) }));

	// Zero-sized rectangles are reported as placed at (0, 0).
	r = Geometry2D::pack_rects_skyline(sizes_of({ Vector2i(5, 5), Vector2i(0, 3), Vector2i(3, 0) }), Vector2i(5, 5));
	EXPECT_EQ(to_std(r), (std::vector<Vector3i> { Vector3i(0, 0, 1), Vector3i(0, 0, 1), Vector3i(0, 0, 1) }));

	EXPECT_TRUE(Geometry2D::pack_rects_skyline(Vector<Vector2i>(), Vector2i(4, 4)).is_empty());
}

TEST(PackRectsSkyline, SkylineRestsOnHighestLevel) {
	// 6 x 4 at (0, 0), 4 x 3 beside it, 3 x 2 on top of the lower one, then
	// a 10 x 1 spanning both needs the highest level under it.
	Vector<Vector3i> r = Geometry2D::pack_rects_skyline(sizes_of({ Vector2i(6, 4), Vector2i(4, 3), Vector2i(3, 2), Vector2i(10, 1) }), Vector2i(10, 10));
	EXPECT_EQ(to_std(r), (std::vector<Vector3i> { Vector3i(0, 0, 1), Vector3i(6, 0, 1), Vector3i(6, 3, 1), Vector3i(0, 5, 1) }));

	// Full height used: the next one fails on the height.
	r = Geometry2D::pack_rects_skyline(sizes_of({ Vector2i(4, 4), Vector2i(4, 4), Vector2i(4, 1) }), Vector2i(4, 8));
	EXPECT_EQ(to_std(r), (std::vector<Vector3i> { Vector3i(0, 0, 1), Vector3i(0, 4, 1), Vector3i(UNPLACED, UNPLACED, 0) }));
}

TEST(PackRectsSkyline, EqualSizesKeepInputOrder) {
	Vector<Vector3i> r = Geometry2D::pack_rects_skyline(sizes_of({ Vector2i(2, 2), Vector2i(2, 2), Vector2i(2, 2), Vector2i(2, 2) }), Vector2i(4, 4));
	EXPECT_EQ(to_std(r), (std::vector<Vector3i> { Vector3i(0, 0, 1), Vector3i(2, 0, 1), Vector3i(0, 2, 1), Vector3i(2, 2, 1) }));
}

TEST(PackRectsSkyline, RandomLayoutsAreValid) {
	TestRandom rng(5);
	for (int round = 0; round < 5; round++) {
		Vector<Vector2i> sizes;
		for (int i = 0; i < 60; i++) {
			sizes.push_back(Vector2i(int(rng.bits() % 20), int(rng.bits() % 20)));
		}
		Vector2i atlas(64, 64);
		Vector<Vector3i> r = Geometry2D::pack_rects_skyline(sizes, atlas);
		ASSERT_EQ(r.size(), sizes.size());
		std::vector<Vector2i> positions;
		std::vector<bool> placed;
		int placed_count = 0;
		for (const Vector3i &v : r) {
			positions.push_back(Vector2i(v.x, v.y));
			placed.push_back(v.z == 1);
			placed_count += v.z;
			if (v.z == 0) {
				EXPECT_EQ(v, Vector3i(UNPLACED, UNPLACED, 0));
			}
		}
		EXPECT_GT(placed_count, 0);
		expect_valid_layout(sizes, positions, placed, atlas);
	}
}

TEST(PackRectsSkyline, RefusesBadInput) {
	// No atlas width: no node storage for the packer.
	const Vector2i bad_sizes[] = { Vector2i(0, 10), Vector2i(-5, 10) };
	for (const Vector2i &atlas : bad_sizes) {
		ErrorCapture capture;
		Vector<Vector3i> r = Geometry2D::pack_rects_skyline(sizes_of({ Vector2i(1, 1) }), atlas);
		EXPECT_TRUE(r.is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"p_size.x <= 0\" is true. Returning: Vector<Vector3i>()");
		EXPECT_EQ(capture.reports()[0].function, "pack_rects_skyline");
	}

	// A negative size cannot be placed; it leaves the skyline as it was.
	Vector<Vector3i> r = Geometry2D::pack_rects_skyline(sizes_of({ Vector2i(4, -3), Vector2i(-1, 2), Vector2i(4, 4), Vector2i(4, 4) }), Vector2i(4, 8));
	EXPECT_EQ(to_std(r), (std::vector<Vector3i> { Vector3i(UNPLACED, UNPLACED, 0), Vector3i(UNPLACED, UNPLACED, 0), Vector3i(0, 0, 1), Vector3i(0, 4, 1) }));

	// A height of 0 or less places only zero-sized rectangles.
	r = Geometry2D::pack_rects_skyline(sizes_of({ Vector2i(1, 1), Vector2i(0, 1) }), Vector2i(4, 0));
	EXPECT_EQ(to_std(r), (std::vector<Vector3i> { Vector3i(UNPLACED, UNPLACED, 0), Vector3i(0, 0, 1) }));
}

TEST(SkylinePacker, AlignmentAndStorage) {
	// Three nodes for a width of 10: widths round up to multiples of 4 when
	// they are fitted, so 9 no longer fits while 8 does.
	SkylineNode nodes[3];
	SkylinePacker packer;
	packer.init_target(10, 10, nodes, 3);
	EXPECT_EQ(packer.align, 4);
	PackRect rects[2];
	rects[0].w = 9;
	rects[0].h = 1;
	rects[1].w = 8;
	rects[1].h = 1;
	EXPECT_EQ(packer.pack_rects(rects, 2), 0);
	EXPECT_EQ(rects[0].was_packed, 0);
	EXPECT_EQ(rects[1].was_packed, 1);
	EXPECT_EQ(rects[1].x, 0);
	EXPECT_EQ(rects[1].y, 0);

	// Without node storage nothing of non-zero size is placed.
	SkylinePacker empty;
	empty.init_target(10, 10, nullptr, 0);
	PackRect one[2];
	one[0].w = 1;
	one[0].h = 1;
	EXPECT_EQ(empty.pack_rects(one, 2), 0);
	EXPECT_EQ(one[0].was_packed, 0);
	EXPECT_EQ(one[0].x, SkylinePacker::NOT_PACKED);
	EXPECT_EQ(one[1].was_packed, 1);
}

} // namespace test_rect_packing
