// Delaunay triangulation (2-D) and tetrahedralization (3-D) of random point
// sets, against the qdelaunay program (Debian package qhull-bin) run on the
// same points. The qhull side is timed end to end through popen: process
// start, parsing the text input and printing the result are included, so it
// is an upper bound on qhull's own work. It is skipped when qdelaunay is
// missing.

#include "core/math/delaunay_2d.h"
#include "core/math/delaunay_3d.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace bench_delaunay {

Vector<Vector2> random_points_2d(int64_t p_count) {
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> dist(-100.0f, 100.0f);
	Vector<Vector2> points;
	for (int64_t i = 0; i < p_count; i++) {
		points.push_back(Vector2(dist(rng), dist(rng)));
	}
	return points;
}

Vector<Vector3> random_points_3d(int64_t p_count) {
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> dist(-100.0f, 100.0f);
	Vector<Vector3> points;
	for (int64_t i = 0; i < p_count; i++) {
		points.push_back(Vector3(dist(rng), dist(rng), dist(rng)));
	}
	return points;
}

// Writes the points in qhull's input format to a temporary file; returns its
// path, or "" on failure.
std::string write_qhull_input(int p_dimension, const float *p_coords, int64_t p_count) {
	char path[] = "/tmp/quarn_bench_delaunay_XXXXXX";
	int fd = mkstemp(path);
	if (fd < 0) {
		return std::string();
	}
	std::string text = std::to_string(p_dimension) + "\n" + std::to_string(p_count) + "\n";
	char buffer[64];
	for (int64_t i = 0; i < p_count; i++) {
		for (int k = 0; k < p_dimension; k++) {
			snprintf(buffer, sizeof(buffer), k + 1 < p_dimension ? "%.9g " : "%.9g\n", double(p_coords[i * p_dimension + k]));
			text += buffer;
		}
	}
	bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
	close(fd);
	if (!ok) {
		unlink(path);
		return std::string();
	}
	return path;
}

// Runs qdelaunay on the file and reads its whole output; the number of bytes
// read, or -1 when it failed.
int64_t run_qdelaunay(const std::string &p_path) {
	std::string command = "qdelaunay i Qt < " + p_path;
	FILE *pipe = popen(command.c_str(), "r");
	if (!pipe) {
		return -1;
	}
	char buffer[65536];
	int64_t total = 0;
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		total += int64_t(got);
	}
	return pclose(pipe) == 0 ? total : -1;
}

bool qdelaunay_available() {
	return std::system("command -v qdelaunay >/dev/null 2>&1") == 0;
}

void BM_Delaunay2D(benchmark::State &state) {
	const Vector<Vector2> points = random_points_2d(state.range(0));
	for (auto _ : state) {
		Vector<Delaunay2D::Triangle> triangles = Delaunay2D::triangulate(points);
		benchmark::DoNotOptimize(triangles.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Delaunay3D(benchmark::State &state) {
	const Vector<Vector3> points = random_points_3d(state.range(0));
	for (auto _ : state) {
		Vector<Delaunay3D::OutputSimplex> simplices = Delaunay3D::tetrahedralize(points);
		benchmark::DoNotOptimize(simplices.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <int Dimension>
void qhull_delaunay(benchmark::State &state) {
	if (!qdelaunay_available()) {
		state.SkipWithError("qdelaunay not found (Debian package qhull-bin)");
		return;
	}
	std::string path;
	if constexpr (Dimension == 2) {
		const Vector<Vector2> points = random_points_2d(state.range(0));
		path = write_qhull_input(2, &points.ptr()->x, state.range(0));
	} else {
		const Vector<Vector3> points = random_points_3d(state.range(0));
		path = write_qhull_input(3, &points.ptr()->x, state.range(0));
	}
	if (path.empty()) {
		state.SkipWithError("cannot write the qhull input");
		return;
	}
	for (auto _ : state) {
		int64_t bytes = run_qdelaunay(path);
		if (bytes < 0) {
			state.SkipWithError("qdelaunay failed");
			break;
		}
		benchmark::DoNotOptimize(bytes);
	}
	unlink(path.c_str());
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Qdelaunay2D(benchmark::State &state) { qhull_delaunay<2>(state); }
void BM_Qdelaunay3D(benchmark::State &state) { qhull_delaunay<3>(state); }

BENCHMARK(BM_Delaunay2D)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qdelaunay2D)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Delaunay3D)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qdelaunay3D)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bench_delaunay
