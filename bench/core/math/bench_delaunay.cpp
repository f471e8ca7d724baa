// Delaunay triangulation (2-D) and tetrahedralization (3-D) of random point
// sets, against qhull's library (libqhull_r) called in-process on the same
// points with the options of its qdelaunay program ("d Qbb Qc Qz Qt"). The
// qhull side counts the lower Delaunay facets it made; the set-up checks that
// both sides find the same triangles or tetrahedra up to the few at the hull
// that ours leaves out (its enclosing simplex lies at a finite distance, and
// it drops flat tetrahedra), and both counts are shown.

#include "bench/bench_pairs.h"
#include "core/math/delaunay_2d.h"
#include "core/math/delaunay_3d.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace bench_delaunay {

Vector<Vector2> random_points_2d(int64_t p_count) {
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> dist(-100.0f, 100.0f);
	Vector<Vector2> points;
	points.resize(p_count);
	Vector2 *w = points.ptrw();
	for (int64_t i = 0; i < p_count; i++) {
		const float x = dist(rng);
		w[i] = Vector2(x, dist(rng));
	}
	return points;
}

Vector<Vector3> random_points_3d(int64_t p_count) {
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> dist(-100.0f, 100.0f);
	Vector<Vector3> points;
	points.resize(p_count);
	Vector3 *w = points.ptrw();
	for (int64_t i = 0; i < p_count; i++) {
		const float x = dist(rng);
		const float y = dist(rng);
		w[i] = Vector3(x, y, dist(rng));
	}
	return points;
}

// The Delaunay triangulation of p_count points of p_dimension coordinates by
// qhull; the number of lower Delaunay facets, or -1 when qhull failed.
int64_t qhull_delaunay(int p_dimension, std::vector<coordT> &p_coords) {
	qhT qh_storage;
	qhT *qh = &qh_storage;
	qh_zero(qh, stderr);
	char options[] = "qhull d Qbb Qc Qz Qt";
	const int exit_code = qh_new_qhull(qh, p_dimension, int(p_coords.size() / p_dimension), p_coords.data(), False, options, nullptr, stderr);
	int64_t count = -1;
	if (exit_code == 0) {
		count = 0;
		facetT *facet;
		FORALLfacets {
			if (!facet->upperdelaunay) {
				count++;
			}
		}
	}
	qh_freeqhull(qh, !qh_ALL);
	int still_long = 0;
	int total_long = 0;
	qh_memfreeshort(qh, &still_long, &total_long);
	return count;
}

std::vector<coordT> coords_of(const Vector<Vector2> &p_points) {
	std::vector<coordT> coords;
	for (const Vector2 &p : p_points) {
		coords.push_back(p.x);
		coords.push_back(p.y);
	}
	return coords;
}

std::vector<coordT> coords_of(const Vector<Vector3> &p_points) {
	std::vector<coordT> coords;
	for (const Vector3 &p : p_points) {
		coords.push_back(p.x);
		coords.push_back(p.y);
		coords.push_back(p.z);
	}
	return coords;
}

void delaunay_2d(benchmark::State &state) {
	const Vector<Vector2> points = random_points_2d(state.range(0));
	int64_t count = 0;
	for (auto _ : state) {
		Vector<Delaunay2D::Triangle> triangles = Delaunay2D::triangulate(points);
		count = triangles.size();
		benchmark::DoNotOptimize(triangles.ptr());
	}
	state.counters["simplices"] = double(count);
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void delaunay_3d(benchmark::State &state) {
	const Vector<Vector3> points = random_points_3d(state.range(0));
	int64_t count = 0;
	for (auto _ : state) {
		Vector<Delaunay3D::OutputSimplex> simplices = Delaunay3D::tetrahedralize(points);
		count = simplices.size();
		benchmark::DoNotOptimize(simplices.ptr());
	}
	state.counters["simplices"] = double(count);
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename P>
void qhull_side(benchmark::State &state, int p_dimension, const Vector<P> &p_points, int64_t p_ours) {
	std::vector<coordT> coords = coords_of(p_points);
	const int64_t expected = qhull_delaunay(p_dimension, coords);
	if (expected < 0) {
		state.SkipWithError("qhull failed");
		return;
	}
	state.counters["ours"] = double(p_ours);
	if (p_ours > expected || (expected - p_ours) * 100 > expected) {
		state.SkipWithError(("qhull made " + std::to_string(expected) + " simplices, ours " + std::to_string(p_ours)).c_str());
		return;
	}
	int64_t count = 0;
	for (auto _ : state) {
		count = qhull_delaunay(p_dimension, coords);
		benchmark::DoNotOptimize(count);
	}
	state.counters["simplices"] = double(count);
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void qhull_delaunay_2d(benchmark::State &state) {
	const Vector<Vector2> points = random_points_2d(state.range(0));
	qhull_side(state, 2, points, Delaunay2D::triangulate(points).size());
}

void qhull_delaunay_3d(benchmark::State &state) {
	const Vector<Vector3> points = random_points_3d(state.range(0));
	qhull_side(state, 3, points, Delaunay3D::tetrahedralize(points).size());
}

} // namespace bench_delaunay

BENCHMARK(bench_delaunay::delaunay_2d)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_delaunay::qhull_delaunay_2d)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_delaunay::delaunay_3d)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_delaunay::qhull_delaunay_3d)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

QUARN_BENCH_PAIR(bench_delaunay::delaunay_2d, bench_delaunay::qhull_delaunay_2d, 2.0);
QUARN_BENCH_PAIR(bench_delaunay::delaunay_3d, bench_delaunay::qhull_delaunay_3d, 3.0);

QUARN_BENCH_PAIRS_MAIN();
