#include "core/math/triangle_mesh.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace test_triangle_mesh_threads {

TEST(TriangleMeshThreads, QueriesRunAtOnce) {
	TestRandom rng(3);
	std::uniform_real_distribution<float> pos(-10.0f, 10.0f);
	std::uniform_real_distribution<float> corner(-1.5f, 1.5f);
	Vector<Vector3> soup;
	for (int i = 0; i < 500; i++) {
		const Vector3 c(pos(rng.engine), pos(rng.engine), pos(rng.engine));
		for (int j = 0; j < 3; j++) {
			soup.push_back(c + Vector3(corner(rng.engine), corner(rng.engine), corner(rng.engine)));
		}
	}
	TriangleMesh mesh;
	mesh.create(soup);
	ASSERT_TRUE(mesh.is_valid());

	std::vector<Vector3> from, to;
	for (int i = 0; i < 400; i++) {
		from.push_back(Vector3(pos(rng.engine), pos(rng.engine), pos(rng.engine)));
		to.push_back(Vector3(pos(rng.engine), pos(rng.engine), pos(rng.engine)));
	}
	// Face hit by each segment and each ray, or -1.
	auto run = [&](std::vector<int> &r_hits) {
		for (size_t i = 0; i < from.size(); i++) {
			Vector3 point, normal;
			int32_t face = -1;
			r_hits.push_back(mesh.intersect_segment(from[i], to[i], point, normal, nullptr, &face) ? face : -1);
			face = -1;
			r_hits.push_back(mesh.intersect_ray(from[i], to[i] - from[i], point, normal, nullptr, &face) ? face : -1);
		}
	};

	std::vector<int> expected;
	run(expected);

	std::vector<std::vector<int>> results(6);
	std::vector<std::thread> threads;
	for (std::vector<int> &r : results) {
		threads.emplace_back([&run, &r]() { run(r); });
	}
	for (std::thread &t : threads) {
		t.join();
	}
	for (const std::vector<int> &r : results) {
		EXPECT_EQ(r, expected);
	}
}

} // namespace test_triangle_mesh_threads
