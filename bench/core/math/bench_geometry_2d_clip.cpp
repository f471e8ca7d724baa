// The cost of the Geometry2D polygon operations against calling the polygon
// clipper directly on paths already in its fixed-point form: the difference
// is the adapter's conversion of engine polygons and results.

#include "core/math/geometry_2d.h"

#include "bench/core/math/clipper_bench_support.h"

#include <benchmark/benchmark.h>

namespace bench_geometry_2d_clip {

using clipper_bench_support::make_star;
using clipper_bench_support::to_path;

void BM_MergePolygonsAdapter(benchmark::State &state) {
	const Vector<Point2> a = make_star(int(state.range(0)), 0, 0);
	const Vector<Point2> b = make_star(int(state.range(0)), 5, 3);
	for (auto _ : state) {
		benchmark::DoNotOptimize(Geometry2D::merge_polygons(a, b));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_MergePolygonsDirect(benchmark::State &state) {
	const ClipperLib::Path a = to_path(make_star(int(state.range(0)), 0, 0));
	const ClipperLib::Path b = to_path(make_star(int(state.range(0)), 5, 3));
	for (auto _ : state) {
		benchmark::DoNotOptimize(clipper_bench_support::clip_closed(ClipperLib::ctUnion, a, b));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_ClipPolylineAdapter(benchmark::State &state) {
	const Vector<Point2> line = make_star(int(state.range(0)), 0, 0);
	const Vector<Point2> polygon = make_star(64, 5, 3);
	for (auto _ : state) {
		benchmark::DoNotOptimize(Geometry2D::intersect_polyline_with_polygon(line, polygon));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ClipPolylineDirect(benchmark::State &state) {
	const ClipperLib::Path line = to_path(make_star(int(state.range(0)), 0, 0));
	const ClipperLib::Path polygon = to_path(make_star(64, 5, 3));
	for (auto _ : state) {
		ClipperLib::Clipper clipper;
		clipper.AddPath(line, ClipperLib::ptSubject, false);
		clipper.AddPath(polygon, ClipperLib::ptClip, true);
		ClipperLib::PolyTree tree;
		clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
		ClipperLib::Paths solution;
		ClipperLib::OpenPathsFromPolyTree(tree, solution);
		benchmark::DoNotOptimize(solution);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OffsetPolygonAdapter(benchmark::State &state) {
	const Vector<Point2> polygon = make_star(int(state.range(0)), 0, 0);
	for (auto _ : state) {
		benchmark::DoNotOptimize(Geometry2D::offset_polygon(polygon, 0.5, Geometry2D::JOIN_MITER));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OffsetPolygonDirect(benchmark::State &state) {
	const ClipperLib::Path polygon = to_path(make_star(int(state.range(0)), 0, 0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(clipper_bench_support::offset_mitered(polygon, 0.5));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_MergePolygonsAdapter)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_MergePolygonsDirect)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_ClipPolylineAdapter)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_ClipPolylineDirect)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_OffsetPolygonAdapter)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_OffsetPolygonDirect)->RangeMultiplier(8)->Range(8, 4096);

} // namespace bench_geometry_2d_clip
