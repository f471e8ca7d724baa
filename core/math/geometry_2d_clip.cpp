// Polygon booleans, offsetting and merging for Geometry2D, on top of the
// system's polygon clipper. The clipper works on 64-bit integer coordinates:
// the adapter below turns engine polygons into fixed-point paths with a given
// number of decimals, maps the engine's enumerations onto the clipper's, and
// turns the result paths back, in the clipper's order and point order.

#include "core/math/geometry_2d.h"

#include "core/templates/local_vector.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>
#include <exception>
#include <queue>

namespace geometry_2d_clip_local {

// Decimals kept by the boolean operations and offsets, and by the merge of
// many polygons.
const int CLIP_PRECISION = 5;
const int MERGE_PRECISION = 2;
// Offsetting settings: how far a mitred corner may reach (in deltas) and the
// largest deviation of a round join from the true arc, in fixed-point units.
const double OFFSET_MITER_LIMIT = 2.0;
const double OFFSET_ARC_TOLERANCE = 0.25;
// Vertex deviation under which merged outlines drop a vertex.
const double MERGE_SIMPLIFY_EPSILON = 0.01;
// Largest fixed-point coordinate magnitude handed to the clipper: a quarter
// of the 64-bit range, leaving it headroom for its own sums.
const double MAX_FIXED_COORD = double(INT64_MAX >> 2);

struct PointD {
	double x = 0;
	double y = 0;
};

// Fixed-point conversion with 10^precision steps per unit.
class FixedPointPaths {
	double scale;
	double inv_scale;

public:
	explicit FixedPointPaths(int p_precision) :
			scale(std::pow(10.0, p_precision)), inv_scale(1.0 / std::pow(10.0, p_precision)) {}

	double get_scale() const { return scale; }

	// False when a coordinate is not finite or too large for the clipper.
	// r_max_abs receives the largest fixed-point magnitude seen.
	bool to_path(const PackedVector2Array &p_points, ClipperLib::Path &r_path, double &r_max_abs) const {
		r_path.clear();
		r_path.reserve(size_t(p_points.size()));
		const Point2 *p = p_points.ptr();
		for (int64_t i = 0; i < p_points.size(); i++) {
			double x = double(p[i].x) * scale;
			double y = double(p[i].y) * scale;
			// Written so that NaN fails too.
			if (!(std::fabs(x) <= MAX_FIXED_COORD && std::fabs(y) <= MAX_FIXED_COORD)) {
				return false;
			}
			r_max_abs = std::fmax(r_max_abs, std::fmax(std::fabs(x), std::fabs(y)));
			r_path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::round(x)), ClipperLib::cInt(std::round(y))));
		}
		return true;
	}

	bool to_path(const PackedVector2Array &p_points, ClipperLib::Path &r_path) const {
		double max_abs = 0;
		return to_path(p_points, r_path, max_abs);
	}

	PointD to_point(const ClipperLib::IntPoint &p_point) const {
		return PointD { double(p_point.X) * inv_scale, double(p_point.Y) * inv_scale };
	}

	PackedVector2Array to_polygon(const ClipperLib::Path &p_path) const {
		PackedVector2Array polygon;
		polygon.resize(int64_t(p_path.size()));
		Point2 *w = polygon.ptrw();
		for (size_t i = 0; i < p_path.size(); i++) {
			PointD p = to_point(p_path[i]);
			w[i] = Point2(real_t(p.x), real_t(p.y));
		}
		return polygon;
	}

	Vector<PackedVector2Array> to_polygons(const ClipperLib::Paths &p_paths) const {
		Vector<PackedVector2Array> polygons;
		polygons.resize(int64_t(p_paths.size()));
		PackedVector2Array *w = polygons.ptrw();
		for (size_t i = 0; i < p_paths.size(); i++) {
			w[i] = to_polygon(p_paths[i]);
		}
		return polygons;
	}
};

ClipperLib::ClipType to_clip_type(Geometry2D::PolyBooleanOperation p_op) {
	switch (p_op) {
		case Geometry2D::OPERATION_UNION:
			return ClipperLib::ctUnion;
		case Geometry2D::OPERATION_DIFFERENCE:
			return ClipperLib::ctDifference;
		case Geometry2D::OPERATION_INTERSECTION:
			return ClipperLib::ctIntersection;
		case Geometry2D::OPERATION_XOR:
			return ClipperLib::ctXor;
	}
	return ClipperLib::ctUnion;
}

ClipperLib::JoinType to_join_type(Geometry2D::PolyJoinType p_join) {
	switch (p_join) {
		case Geometry2D::JOIN_SQUARE:
			return ClipperLib::jtSquare;
		case Geometry2D::JOIN_ROUND:
			return ClipperLib::jtRound;
		case Geometry2D::JOIN_MITER:
			return ClipperLib::jtMiter;
	}
	return ClipperLib::jtSquare;
}

ClipperLib::EndType to_end_type(Geometry2D::PolyEndType p_end) {
	switch (p_end) {
		case Geometry2D::END_POLYGON:
			return ClipperLib::etClosedPolygon;
		case Geometry2D::END_JOINED:
			return ClipperLib::etClosedLine;
		case Geometry2D::END_BUTT:
			return ClipperLib::etOpenButt;
		case Geometry2D::END_SQUARE:
			return ClipperLib::etOpenSquare;
		case Geometry2D::END_ROUND:
			return ClipperLib::etOpenRound;
	}
	return ClipperLib::etClosedPolygon;
}

// Squared distance of p from the line through a and b (from a when a and b
// coincide).
double line_distance_squared(const PointD &p_point, const PointD &p_a, const PointD &p_b) {
	double dx = p_b.x - p_a.x;
	double dy = p_b.y - p_a.y;
	double px = p_point.x - p_a.x;
	double py = p_point.y - p_a.y;
	double len2 = dx * dx + dy * dy;
	if (len2 == 0) {
		return px * px + py * py;
	}
	double cross = px * dy - py * dx;
	return cross * cross / len2;
}

// Simplifies a closed path: repeatedly drops the vertex that deviates least
// from the line through its two neighbours, as long as that deviation is
// at most p_epsilon (ties: the lower index first). Paths of fewer than four
// points are kept as they are, and at least three points remain.
LocalVector<PointD> simplify_closed_path(const LocalVector<PointD> &p_path, double p_epsilon) {
	const uint32_t n = p_path.size();
	if (n < 4) {
		return p_path;
	}
	const double eps2 = p_epsilon * p_epsilon;

	LocalVector<uint32_t> prev;
	LocalVector<uint32_t> next;
	LocalVector<double> dist2;
	LocalVector<bool> removed;
	prev.resize(n);
	next.resize(n);
	dist2.resize(n);
	removed.resize(n);
	for (uint32_t i = 0; i < n; i++) {
		prev[i] = i == 0 ? n - 1 : i - 1;
		next[i] = i == n - 1 ? 0 : i + 1;
		removed[i] = false;
	}
	for (uint32_t i = 0; i < n; i++) {
		dist2[i] = line_distance_squared(p_path[i], p_path[prev[i]], p_path[next[i]]);
	}

	// Candidates ordered by deviation, then index; an entry whose deviation
	// no longer matches the vertex's current one is stale.
	struct Candidate {
		double dist2;
		uint32_t index;
		bool operator<(const Candidate &p_other) const {
			// Reversed: the queue pops its largest element.
			return dist2 != p_other.dist2 ? dist2 > p_other.dist2 : index > p_other.index;
		}
	};
	std::priority_queue<Candidate> queue;
	for (uint32_t i = 0; i < n; i++) {
		if (dist2[i] <= eps2) {
			queue.push(Candidate { dist2[i], i });
		}
	}

	uint32_t remaining = n;
	while (remaining > 3 && !queue.empty()) {
		Candidate c = queue.top();
		queue.pop();
		if (removed[c.index] || c.dist2 != dist2[c.index]) {
			continue;
		}
		removed[c.index] = true;
		remaining--;
		uint32_t a = prev[c.index];
		uint32_t b = next[c.index];
		next[a] = b;
		prev[b] = a;
		const uint32_t neighbours[2] = { a, b };
		for (uint32_t v : neighbours) {
			dist2[v] = line_distance_squared(p_path[v], p_path[prev[v]], p_path[next[v]]);
			if (dist2[v] <= eps2) {
				queue.push(Candidate { dist2[v], v });
			}
		}
	}

	LocalVector<PointD> result;
	result.reserve(remaining);
	for (uint32_t i = 0; i < n; i++) {
		if (!removed[i]) {
			result.push_back(p_path[i]);
		}
	}
	return result;
}

// Signed area, positive for counter-clockwise paths with y up.
double signed_area(const LocalVector<PointD> &p_path) {
	const uint32_t n = p_path.size();
	if (n < 3) {
		return 0;
	}
	double a = 0;
	for (uint32_t i = 0, j = n - 1; i < n; j = i++) {
		a += (p_path[j].y + p_path[i].y) * (p_path[j].x - p_path[i].x);
	}
	return a * 0.5;
}

} // namespace geometry_2d_clip_local

Vector<PackedVector2Array> Geometry2D::_polygon_boolean_operation(PolyBooleanOperation p_op, const PackedVector2Array &p_polypath_a, const PackedVector2Array &p_polypath_b, bool p_is_a_open) {
	using namespace geometry_2d_clip_local;

	const FixedPointPaths fixed(CLIP_PRECISION);
	ClipperLib::Path path_a;
	ClipperLib::Path path_b;
	if (!fixed.to_path(p_polypath_a, path_a) || !fixed.to_path(p_polypath_b, path_b)) {
		return Vector<PackedVector2Array>();
	}

	ClipperLib::Paths paths;
	try {
		ClipperLib::Clipper clipper;
		clipper.PreserveCollinear(false); // Drop redundant collinear vertices.
		clipper.AddPath(path_a, ClipperLib::ptSubject, !p_is_a_open);
		clipper.AddPath(path_b, ClipperLib::ptClip, true);

		const ClipperLib::ClipType clip_type = to_clip_type(p_op);
		if (!p_is_a_open) {
			clipper.Execute(clip_type, paths, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
		} else {
			// Open paths only come out of the tree form.
			ClipperLib::PolyTree tree;
			clipper.Execute(clip_type, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
			ClipperLib::OpenPathsFromPolyTree(tree, paths);
		}
	} catch (const std::exception &) {
		return Vector<PackedVector2Array>();
	}
	return fixed.to_polygons(paths);
}

Vector<PackedVector2Array> Geometry2D::_offset_polypath(const PackedVector2Array &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	using namespace geometry_2d_clip_local;

	const FixedPointPaths fixed(CLIP_PRECISION);
	ClipperLib::Path path;
	double max_abs = 0;
	if (!fixed.to_path(p_polypath, path, max_abs)) {
		return Vector<PackedVector2Array>();
	}
	// No offset gives the path back as it is.
	if (p_delta == 0) {
		Vector<PackedVector2Array> same;
		same.push_back(p_polypath);
		return same;
	}
	// A polyline's outline is as wide on both sides whatever the sign.
	double delta = double(p_delta) * fixed.get_scale();
	const ClipperLib::EndType end_type = to_end_type(p_end_type);
	if (end_type != ClipperLib::etClosedPolygon) {
		delta = std::fabs(delta);
	}
	// A corner may reach out to the miter limit times the delta: keep the
	// result inside the clipper's range too.
	if (!(max_abs + OFFSET_MITER_LIMIT * std::fabs(delta) + 1.0 <= MAX_FIXED_COORD)) {
		return Vector<PackedVector2Array>();
	}

	ClipperLib::Paths paths;
	try {
		ClipperLib::ClipperOffset offset(OFFSET_MITER_LIMIT, OFFSET_ARC_TOLERANCE);
		offset.AddPath(path, to_join_type(p_join_type), end_type);
		offset.Execute(paths, delta);
	} catch (const std::exception &) {
		return Vector<PackedVector2Array>();
	}
	return fixed.to_polygons(paths);
}

void Geometry2D::merge_many_polygons(const Vector<PackedVector2Array> &p_polygons, Vector<PackedVector2Array> &r_out_polygons, Vector<PackedVector2Array> &r_out_holes) {
	using namespace geometry_2d_clip_local;

	r_out_polygons.resize(0);
	r_out_holes.resize(0);

	const FixedPointPaths fixed(MERGE_PRECISION);
	ClipperLib::Paths subjects;
	subjects.resize(size_t(p_polygons.size()));
	for (int64_t i = 0; i < p_polygons.size(); i++) {
		if (!fixed.to_path(p_polygons[i], subjects[size_t(i)])) {
			return;
		}
	}

	ClipperLib::Paths paths;
	try {
		ClipperLib::Clipper clipper;
		clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
		clipper.Execute(ClipperLib::ctUnion, paths, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
	} catch (const std::exception &) {
		return;
	}

	LocalVector<PointD> path_d;
	for (const ClipperLib::Path &path : paths) {
		path_d.clear();
		for (const ClipperLib::IntPoint &p : path) {
			path_d.push_back(fixed.to_point(p));
		}
		LocalVector<PointD> simplified = simplify_closed_path(path_d, MERGE_SIMPLIFY_EPSILON);

		PackedVector2Array polygon;
		polygon.resize(simplified.size());
		Point2 *w = polygon.ptrw();
		for (uint32_t i = 0; i < simplified.size(); i++) {
			w[i] = Point2(real_t(simplified[i].x), real_t(simplified[i].y));
		}
		if (signed_area(simplified) >= 0) {
			r_out_polygons.push_back(polygon);
		} else {
			r_out_holes.push_back(polygon);
		}
	}
}
