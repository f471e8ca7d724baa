// The script-facing Geometry2D's clipping and offsetting against the polygon
// clipper called directly on paths already in its fixed-point form. The
// wrapper is called by name with Variant arguments, as scripts call it, so
// the difference is the method call, the conversion of engine polygons and
// the packing of the results into a typed array.

#include "core/core_bind_geometry.h"

#include "bench/bench_pairs.h"
#include "bench/core/math/clipper_bench_support.h"
#include "bench/core/object/object_bench_support.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

namespace bench_core_bind_geometry {

using clipper_bench_support::make_star;
using clipper_bench_support::to_path;

// The singleton with its methods bound, for one benchmark run.
struct GeometryBench {
	ObjectBenchEnvironment environment;
	core_bind::Geometry2D *geometry = nullptr;

	GeometryBench() {
		Variant::register_variant_methods();
		ClassDB::register_class<core_bind::Geometry2D>();
		geometry = memnew(core_bind::Geometry2D);
	}
	~GeometryBench() {
		memdelete(geometry);
		Variant::unregister_variant_methods();
	}
};

void BM_ClipPolygonsScript(benchmark::State &state) {
	GeometryBench bench;
	const Variant a = make_star(int(state.range(0)), 0, 0);
	const Variant b = make_star(int(state.range(0)), 5, 3);
	const StringName method = "clip_polygons";
	const Variant *args[2] = { &a, &b };
	for (auto _ : state) {
		Callable::CallError ce;
		benchmark::DoNotOptimize(bench.geometry->callp(method, args, 2, ce));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_ClipPolygonsDirect(benchmark::State &state) {
	const ClipperLib::Path a = to_path(make_star(int(state.range(0)), 0, 0));
	const ClipperLib::Path b = to_path(make_star(int(state.range(0)), 5, 3));
	for (auto _ : state) {
		benchmark::DoNotOptimize(clipper_bench_support::clip_closed(ClipperLib::ctDifference, a, b));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_OffsetPolygonScript(benchmark::State &state) {
	GeometryBench bench;
	const Variant polygon = make_star(int(state.range(0)), 0, 0);
	const Variant delta = 0.5;
	const Variant join = int(core_bind::Geometry2D::JOIN_MITER);
	const StringName method = "offset_polygon";
	const Variant *args[3] = { &polygon, &delta, &join };
	for (auto _ : state) {
		Callable::CallError ce;
		benchmark::DoNotOptimize(bench.geometry->callp(method, args, 3, ce));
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

BENCHMARK(BM_ClipPolygonsScript)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_ClipPolygonsDirect)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_OffsetPolygonScript)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_OffsetPolygonDirect)->RangeMultiplier(8)->Range(8, 4096);

QUARN_BENCH_PAIR(BM_ClipPolygonsScript, BM_ClipPolygonsDirect, 0);
QUARN_BENCH_PAIR(BM_OffsetPolygonScript, BM_OffsetPolygonDirect, 0);

} // namespace bench_core_bind_geometry

QUARN_BENCH_PAIRS_MAIN();
