#include "core/math/geometry_2d.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace test_geometry_2d_clip_threads {

Vector<Vector2> square(real_t p_x, real_t p_y, real_t p_size) {
	Vector<Vector2> v;
	v.push_back(Vector2(p_x, p_y));
	v.push_back(Vector2(p_x + p_size, p_y));
	v.push_back(Vector2(p_x + p_size, p_y + p_size));
	v.push_back(Vector2(p_x, p_y + p_size));
	return v;
}

TEST(Geometry2DClipThreads, OperationsFromSeveralThreadsAtOnce) {
	// Each call works on its own clipper: results do not depend on what other
	// threads do meanwhile. The threads share the input polygons.
	const Vector<Vector2> a = square(0, 0, 2);
	const Vector<Vector2> b = square(1, 1, 2);
	const int thread_count = 6;
	std::vector<int> wrong(thread_count, 0);
	std::vector<std::thread> threads;
	for (int t = 0; t < thread_count; t++) {
		threads.emplace_back([&, t]() {
			for (int i = 0; i < 50; i++) {
				Vector<Vector<Point2>> merged = Geometry2D::merge_polygons(a, b);
				Vector<Vector<Point2>> common = Geometry2D::intersect_polygons(a, b);
				Vector<Vector<Point2>> grown = Geometry2D::offset_polygon(a, 1, Geometry2D::JOIN_MITER);
				Vector<Vector<Point2>> outlines, holes;
				Vector<Vector<Point2>> pieces;
				pieces.push_back(a);
				pieces.push_back(b);
				Geometry2D::merge_many_polygons(pieces, outlines, holes);
				if (merged.size() != 1 || merged[0].size() != 8 || common.size() != 1 || common[0].size() != 4 ||
						grown.size() != 1 || grown[0].size() != 4 || outlines.size() != 1 || !holes.is_empty()) {
					wrong[t]++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	for (int t = 0; t < thread_count; t++) {
		EXPECT_EQ(wrong[t], 0) << "thread " << t;
	}
}

} // namespace test_geometry_2d_clip_threads
