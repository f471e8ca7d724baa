#pragma once

// What the polygon benchmarks share: star-shaped test polygons, their paths
// in the polygon clipper's fixed-point form, and the clipper's boolean and
// offset operations called directly, the peers of the engine's operations.

#include "core/math/math_defs.h"
#include "core/math/vector2.h"
#include "core/templates/vector.h"

#include <polyclipping/clipper.hpp>

#include <cmath>

namespace clipper_bench_support {

const double SCALE = 100000.0; // Five decimals, as the engine's operations use.

// A star-shaped polygon of n vertices around a centre.
inline Vector<Point2> make_star(int p_count, real_t p_cx, real_t p_cy) {
	Vector<Point2> v;
	for (int i = 0; i < p_count; i++) {
		const double angle = 2.0 * Math::PI * i / p_count;
		const double radius = (i % 2) ? 10.0 : 7.5;
		v.push_back(Point2(real_t(p_cx + radius * std::cos(angle)), real_t(p_cy + radius * std::sin(angle))));
	}
	return v;
}

inline ClipperLib::Path to_path(const Vector<Point2> &p_points) {
	ClipperLib::Path path;
	for (const Point2 &p : p_points) {
		path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::round(p.x * SCALE)), ClipperLib::cInt(std::round(p.y * SCALE))));
	}
	return path;
}

// A boolean operation of two closed paths, even-odd.
inline ClipperLib::Paths clip_closed(ClipperLib::ClipType p_type, const ClipperLib::Path &p_subject, const ClipperLib::Path &p_clip) {
	ClipperLib::Clipper clipper;
	clipper.AddPath(p_subject, ClipperLib::ptSubject, true);
	clipper.AddPath(p_clip, ClipperLib::ptClip, true);
	ClipperLib::Paths solution;
	clipper.Execute(p_type, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
	return solution;
}

// A closed path grown by p_delta engine units with mitred joins.
inline ClipperLib::Paths offset_mitered(const ClipperLib::Path &p_path, double p_delta) {
	ClipperLib::ClipperOffset offset(2.0, 0.25);
	offset.AddPath(p_path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
	ClipperLib::Paths solution;
	offset.Execute(solution, p_delta * SCALE);
	return solution;
}

} // namespace clipper_bench_support
