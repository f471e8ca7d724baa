// The triangle mesh against Bullet's triangle mesh shape with its quantised
// static hierarchy (btBvhTriangleMeshShape), on the same random triangle
// soups: building (Bullet without its quadratic duplicate-vertex search), and
// closest-hit segment queries through the soup.

#include "core/math/triangle_mesh.h"

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace bench_triangle_mesh_local {

struct Scene {
	Vector<Vector3> corners;
	std::vector<Vector3> from;
	std::vector<Vector3> to;
};

// Triangles up to two units across in a cube whose side grows with the
// count, so that the density stays the same; segments cross the whole cube.
Scene make_scene(int64_t p_count) {
	std::mt19937 rng(11);
	const float side = 10.0f * std::cbrt(float(p_count));
	std::uniform_real_distribution<float> pos(0.0f, side);
	std::uniform_real_distribution<float> corner(-1.0f, 1.0f);

	Scene scene;
	for (int64_t i = 0; i < p_count; i++) {
		const Vector3 c(pos(rng), pos(rng), pos(rng));
		for (int j = 0; j < 3; j++) {
			scene.corners.push_back(c + Vector3(corner(rng), corner(rng), corner(rng)));
		}
	}
	for (int i = 0; i < 256; i++) {
		scene.from.push_back(Vector3(pos(rng), pos(rng), pos(rng)));
		scene.to.push_back(Vector3(pos(rng), pos(rng), pos(rng)));
	}
	return scene;
}

btVector3 to_bullet(const Vector3 &p_v) {
	return btVector3(p_v.x, p_v.y, p_v.z);
}

struct BulletMesh {
	std::unique_ptr<btTriangleMesh> triangles;
	std::unique_ptr<btBvhTriangleMeshShape> shape;
};

BulletMesh build_bullet(const Scene &p_scene) {
	BulletMesh mesh;
	mesh.triangles = std::make_unique<btTriangleMesh>();
	const Vector3 *c = p_scene.corners.ptr();
	for (int64_t i = 0; i < p_scene.corners.size(); i += 3) {
		mesh.triangles->addTriangle(to_bullet(c[i]), to_bullet(c[i + 1]), to_bullet(c[i + 2]), false);
	}
	mesh.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.triangles.get(), true);
	return mesh;
}

// Keeps the nearest hit: returning the fraction narrows the later tests.
struct ClosestHit : public btTriangleRaycastCallback {
	bool hit = false;
	ClosestHit(const btVector3 &p_from, const btVector3 &p_to) :
			btTriangleRaycastCallback(p_from, p_to) {}
	btScalar reportHit(const btVector3 &, btScalar p_fraction, int, int) override {
		hit = true;
		return p_fraction;
	}
};

void BM_Create(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	for (auto _ : state) {
		TriangleMesh mesh;
		mesh.create(scene.corners);
		benchmark::DoNotOptimize(mesh.is_valid());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BulletCreate(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	for (auto _ : state) {
		BulletMesh mesh = build_bullet(scene);
		benchmark::DoNotOptimize(mesh.shape.get());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Segment(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	TriangleMesh mesh;
	mesh.create(scene.corners);
	int64_t hits = 0;
	for (auto _ : state) {
		for (size_t i = 0; i < scene.from.size(); i++) {
			Vector3 point, normal;
			hits += mesh.intersect_segment(scene.from[i], scene.to[i], point, normal);
		}
	}
	state.SetItemsProcessed(state.iterations() * int64_t(scene.from.size()));
	state.counters["hit ratio"] = double(hits) / double(state.iterations() * scene.from.size());
}

void BM_BulletSegment(benchmark::State &state) {
	const Scene scene = make_scene(state.range(0));
	const BulletMesh mesh = build_bullet(scene);
	int64_t hits = 0;
	for (auto _ : state) {
		for (size_t i = 0; i < scene.from.size(); i++) {
			const btVector3 from = to_bullet(scene.from[i]);
			const btVector3 to = to_bullet(scene.to[i]);
			ClosestHit callback(from, to);
			mesh.shape->performRaycast(&callback, from, to);
			hits += callback.hit;
		}
	}
	state.SetItemsProcessed(state.iterations() * int64_t(scene.from.size()));
	state.counters["hit ratio"] = double(hits) / double(state.iterations() * scene.from.size());
}

BENCHMARK(BM_Create)->RangeMultiplier(8)->Range(64, 32768);
BENCHMARK(BM_BulletCreate)->RangeMultiplier(8)->Range(64, 32768);
BENCHMARK(BM_Segment)->RangeMultiplier(8)->Range(64, 32768);
BENCHMARK(BM_BulletSegment)->RangeMultiplier(8)->Range(64, 32768);

} // namespace bench_triangle_mesh_local
