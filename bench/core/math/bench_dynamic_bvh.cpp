// The dynamic box tree against Bullet's dynamic AABB tree (btDbvt), on the
// same random scenes: building by insertion, moving every item a little,
// box queries and segment queries. Both trees start from the root when they
// re-insert a moved item and neither optimises unless asked.

#include "core/math/dynamic_bvh.h"

#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace bench_dynamic_bvh_local {

struct Scene {
	std::vector<AABB> boxes;
	std::vector<AABB> moved;
	std::vector<AABB> queries;
	std::vector<Vector3> ray_from;
	std::vector<Vector3> ray_to;
};

// Boxes of size 0 to 4 in a cube whose side grows with the count, so that the
// density stays the same; the moved boxes are shifted by up to half a unit.
Scene make_scene(int64_t p_count) {
	std::mt19937 rng(7);
	const float side = 10.0f * std::cbrt(float(p_count));
	std::uniform_real_distribution<float> pos(0.0f, side);
	std::uniform_real_distribution<float> size(0.0f, 4.0f);
	std::uniform_real_distribution<float> shift(-0.5f, 0.5f);
	std::uniform_real_distribution<float> query_size(0.0f, 20.0f);

	Scene scene;
	for (int64_t i = 0; i < p_count; i++) {
		const AABB b(Vector3(pos(rng), pos(rng), pos(rng)), Vector3(size(rng), size(rng), size(rng)));
		scene.boxes.push_back(b);
		scene.moved.push_back(AABB(b.position + Vector3(shift(rng), shift(rng), shift(rng)), b.size));
	}
	for (int i = 0; i < 256; i++) {
		scene.queries.push_back(AABB(Vector3(pos(rng), pos(rng), pos(rng)), Vector3(query_size(rng), query_size(rng), query_size(rng))));
		scene.ray_from.push_back(Vector3(pos(rng), pos(rng), pos(rng)));
		scene.ray_to.push_back(Vector3(pos(rng), pos(rng), pos(rng)));
	}
	return scene;
}

btDbvtVolume to_bullet(const AABB &p_box) {
	const Vector3 end = p_box.position + p_box.size;
	return btDbvtVolume::FromMM(btVector3(p_box.position.x, p_box.position.y, p_box.position.z), btVector3(end.x, end.y, end.z));
}

btVector3 to_bullet(const Vector3 &p_v) {
	return btVector3(p_v.x, p_v.y, p_v.z);
}

struct Counter {
	int64_t count = 0;
	void operator()(void *) { count++; }
};

struct BulletCounter : btDbvt::ICollide {
	int64_t count = 0;
	void Process(const btDbvtNode *) override { count++; }
};

void *tag(int64_t p_i) {
	return reinterpret_cast<void *>(uintptr_t(p_i + 1));
}

// Building.

void dynamic_bvh_insert(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	for (auto _ : state) {
		DynamicBVH tree;
		for (size_t i = 0; i < scene.boxes.size(); i++) {
			benchmark::DoNotOptimize(tree.insert(scene.boxes[i], tag(i)));
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void bullet_dbvt_insert(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	std::vector<btDbvtVolume> volumes;
	for (const AABB &b : scene.boxes) {
		volumes.push_back(to_bullet(b));
	}
	for (auto _ : state) {
		btDbvt tree;
		for (size_t i = 0; i < volumes.size(); i++) {
			benchmark::DoNotOptimize(tree.insert(volumes[i], tag(i)));
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Moving every item back and forth between two boxes, so that each update
// changes the box.

void dynamic_bvh_update(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	DynamicBVH tree;
	std::vector<DynamicBVH::ID> ids;
	for (size_t i = 0; i < scene.boxes.size(); i++) {
		ids.push_back(tree.insert(scene.boxes[i], tag(i)));
	}
	bool flip = false;
	for (auto _ : state) {
		const std::vector<AABB> &target = flip ? scene.boxes : scene.moved;
		for (size_t i = 0; i < ids.size(); i++) {
			benchmark::DoNotOptimize(tree.update(ids[i], target[i]));
		}
		flip = !flip;
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void bullet_dbvt_update(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	std::vector<btDbvtVolume> volumes[2];
	for (size_t i = 0; i < scene.boxes.size(); i++) {
		volumes[0].push_back(to_bullet(scene.boxes[i]));
		volumes[1].push_back(to_bullet(scene.moved[i]));
	}
	btDbvt tree;
	std::vector<btDbvtNode *> leaves;
	for (size_t i = 0; i < volumes[0].size(); i++) {
		leaves.push_back(tree.insert(volumes[0][i], tag(i)));
	}
	int flip = 1;
	for (auto _ : state) {
		std::vector<btDbvtVolume> &target = volumes[flip];
		for (size_t i = 0; i < leaves.size(); i++) {
			tree.update(leaves[i], target[i]);
		}
		benchmark::ClobberMemory();
		flip = 1 - flip;
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Queries on a tree built by insertion.

void dynamic_bvh_box_query(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	DynamicBVH tree;
	for (size_t i = 0; i < scene.boxes.size(); i++) {
		tree.insert(scene.boxes[i], tag(i));
	}
	Counter counter;
	for (auto _ : state) {
		for (const AABB &q : scene.queries) {
			tree.aabb_query(q, counter);
		}
	}
	benchmark::DoNotOptimize(counter.count);
	state.SetItemsProcessed(state.iterations() * int64_t(scene.queries.size()));
	state.counters["hits/query"] = double(counter.count) / double(state.iterations() * scene.queries.size());
}

void bullet_dbvt_box_query(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	btDbvt tree;
	for (size_t i = 0; i < scene.boxes.size(); i++) {
		tree.insert(to_bullet(scene.boxes[i]), tag(i));
	}
	std::vector<btDbvtVolume> queries;
	for (const AABB &q : scene.queries) {
		queries.push_back(to_bullet(q));
	}
	BulletCounter counter;
	for (auto _ : state) {
		for (const btDbvtVolume &q : queries) {
			tree.collideTV(tree.m_root, q, counter);
		}
	}
	benchmark::DoNotOptimize(counter.count);
	state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
	state.counters["hits/query"] = double(counter.count) / double(state.iterations() * queries.size());
}

void dynamic_bvh_ray_query(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	DynamicBVH tree;
	for (size_t i = 0; i < scene.boxes.size(); i++) {
		tree.insert(scene.boxes[i], tag(i));
	}
	Counter counter;
	for (auto _ : state) {
		for (size_t i = 0; i < scene.ray_from.size(); i++) {
			tree.ray_query(scene.ray_from[i], scene.ray_to[i], counter);
		}
	}
	benchmark::DoNotOptimize(counter.count);
	state.SetItemsProcessed(state.iterations() * int64_t(scene.ray_from.size()));
	state.counters["hits/query"] = double(counter.count) / double(state.iterations() * scene.ray_from.size());
}

void bullet_dbvt_ray_query(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	btDbvt tree;
	for (size_t i = 0; i < scene.boxes.size(); i++) {
		tree.insert(to_bullet(scene.boxes[i]), tag(i));
	}
	std::vector<btVector3> from;
	std::vector<btVector3> to;
	for (size_t i = 0; i < scene.ray_from.size(); i++) {
		from.push_back(to_bullet(scene.ray_from[i]));
		to.push_back(to_bullet(scene.ray_to[i]));
	}
	BulletCounter counter;
	for (auto _ : state) {
		for (size_t i = 0; i < from.size(); i++) {
			btDbvt::rayTest(tree.m_root, from[i], to[i], counter);
		}
	}
	benchmark::DoNotOptimize(counter.count);
	state.SetItemsProcessed(state.iterations() * int64_t(from.size()));
	state.counters["hits/query"] = double(counter.count) / double(state.iterations() * from.size());
}

} // namespace bench_dynamic_bvh_local

BENCHMARK(bench_dynamic_bvh_local::dynamic_bvh_insert)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(bench_dynamic_bvh_local::bullet_dbvt_insert)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(bench_dynamic_bvh_local::dynamic_bvh_update)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(bench_dynamic_bvh_local::bullet_dbvt_update)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(bench_dynamic_bvh_local::dynamic_bvh_box_query)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(bench_dynamic_bvh_local::bullet_dbvt_box_query)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(bench_dynamic_bvh_local::dynamic_bvh_ray_query)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(bench_dynamic_bvh_local::bullet_dbvt_ray_query)->Arg(1000)->Arg(10000)->Arg(100000);
