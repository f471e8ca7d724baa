// The script-facing Geometry2D's clipping and offsetting against the polygon
// clipper called directly on paths already in its fixed-point form. The
// wrapper is called by name with Variant arguments, as scripts call it, so
// the difference is the method call, the conversion of engine polygons and
// the packing of the results into a typed array.

#include "core/core_bind_geometry.h"

#include "bench/bench_pairs.h"
#include "bench/core/object/object_bench_support.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>

namespace bench_core_bind_geometry {

const double SCALE = 100000.0; // Five decimals, as the engine's operations use.

// A star-shaped polygon of n vertices around a centre.
PackedVector2Array make_star(int p_count, real_t p_cx, real_t p_cy) {
	PackedVector2Array v;
	for (int i = 0; i < p_count; i++) {
		const double angle = 2.0 * Math::PI * i / p_count;
		const double radius = (i % 2) ? 10.0 : 7.5;
		v.push_back(Point2(real_t(p_cx + radius * std::cos(angle)), real_t(p_cy + radius * std::sin(angle))));
	}
	return v;
}

ClipperLib::Path to_path(const PackedVector2Array &p_points) {
	ClipperLib::Path path;
	for (const Point2 &p : p_points) {
		path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::round(p.x * SCALE)), ClipperLib::cInt(std::round(p.y * SCALE))));
	}
	return path;
}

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
		ClipperLib::Clipper clipper;
		clipper.AddPath(a, ClipperLib::ptSubject, true);
		clipper.AddPath(b, ClipperLib::ptClip, true);
		ClipperLib::Paths solution;
		clipper.Execute(ClipperLib::ctDifference, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
		benchmark::DoNotOptimize(solution);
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
		ClipperLib::ClipperOffset offset(2.0, 0.25);
		offset.AddPath(polygon, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
		ClipperLib::Paths solution;
		offset.Execute(solution, 0.5 * SCALE);
		benchmark::DoNotOptimize(solution);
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
