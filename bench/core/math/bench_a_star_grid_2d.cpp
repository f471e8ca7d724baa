// AStarGrid2D on a 512 x 512 grid with random obstacles, corner to corner,
// with and without jumping, against a plain Dijkstra over the same cells and
// moves (a binary-heap priority queue of the standard library).

#include "core/math/a_star_grid_2d.h"

#include "bench/bench_pairs.h"
#include "core/base/thread.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <queue>
#include <random>
#include <vector>

namespace bench_a_star_grid_2d_local {

constexpr int SIZE = 512;

// Solid cells, about a fifth of the grid.
const std::vector<bool> &obstacles() {
	static const std::vector<bool> solid = [] {
		std::vector<bool> cells(SIZE * SIZE);
		std::mt19937 rng(512);
		for (size_t i = 0; i < cells.size(); i++) {
			cells[i] = rng() % 100 < 20;
		}
		// The corners and their neighbours stay free.
		for (int y = 0; y < 2; y++) {
			for (int x = 0; x < 2; x++) {
				cells[y * SIZE + x] = false;
				cells[(SIZE - 1 - y) * SIZE + (SIZE - 1 - x)] = false;
			}
		}
		return cells;
	}();
	return solid;
}

double dijkstra(const std::vector<bool> &p_solid) {
	std::vector<double> dist(SIZE * SIZE, INFINITY);
	typedef std::pair<double, int> Entry;
	std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
	dist[0] = 0;
	queue.push({ 0, 0 });
	const int target = SIZE * SIZE - 1;
	while (!queue.empty()) {
		const Entry top = queue.top();
		queue.pop();
		if (top.first > dist[top.second]) {
			continue;
		}
		if (top.second == target) {
			return top.first;
		}
		const int x = top.second % SIZE, y = top.second / SIZE;
		for (int dy = -1; dy <= 1; dy++) {
			for (int dx = -1; dx <= 1; dx++) {
				const int nx = x + dx, ny = y + dy;
				if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= SIZE || ny >= SIZE || p_solid[ny * SIZE + nx]) {
					continue;
				}
				const double d = top.first + (dx != 0 && dy != 0 ? M_SQRT2 : 1.0);
				if (d < dist[ny * SIZE + nx]) {
					dist[ny * SIZE + nx] = d;
					queue.push({ d, ny * SIZE + nx });
				}
			}
		}
	}
	return -1;
}

void BM_GridAStar(benchmark::State &state) {
	static const bool ready = (Thread::make_main_thread(), StringName::setup(), bench_pairs::release_at_end(&StringName::cleanup), true);
	(void)ready;
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	grid->set_region(Rect2i(0, 0, SIZE, SIZE));
	grid->update();
	const std::vector<bool> &solid = obstacles();
	for (int y = 0; y < SIZE; y++) {
		for (int x = 0; x < SIZE; x++) {
			if (solid[y * SIZE + x]) {
				grid->set_point_solid(Vector2i(x, y));
			}
		}
	}
	grid->set_jumping_enabled(state.range(0) != 0);
	int64_t length = 0;
	for (auto _ : state) {
		const Vector<Vector2> path = grid->get_point_path(Vector2i(0, 0), Vector2i(SIZE - 1, SIZE - 1));
		length = path.size();
		benchmark::DoNotOptimize(length);
	}
	if (length == 0) {
		state.SkipWithError("no path");
	}
	state.SetLabel(state.range(0) ? "jumping" : "plain");
}

void BM_GridDijkstra(benchmark::State &state) {
	const std::vector<bool> &solid = obstacles();
	for (auto _ : state) {
		benchmark::DoNotOptimize(dijkstra(solid));
	}
}

BENCHMARK(BM_GridAStar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridDijkstra)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
QUARN_BENCH_PAIR(BM_GridAStar, BM_GridDijkstra, 1.0);

} // namespace bench_a_star_grid_2d_local

QUARN_BENCH_PAIRS_MAIN();
