#include "core/math/geometry_2d.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace test_geometry_2d_clip {

typedef Vector<Vector<Point2>> Paths;

Vector<Vector2> poly(std::initializer_list<Vector2> p_points) {
	Vector<Vector2> v;
	for (const Vector2 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

Vector<Vector2> rect(real_t p_x, real_t p_y, real_t p_w, real_t p_h) {
	return poly({ Vector2(p_x, p_y), Vector2(p_x + p_w, p_y), Vector2(p_x + p_w, p_y + p_h), Vector2(p_x, p_y + p_h) });
}

// Positive for counter-clockwise paths with y up.
double signed_area(const Vector<Vector2> &p_path) {
	double a = 0;
	int n = p_path.size();
	for (int i = 0, j = n - 1; i < n; j = i++) {
		a += (double(p_path[j].x) - p_path[i].x) * (double(p_path[j].y) + p_path[i].y);
	}
	return a * 0.5;
}

// Net area of an even-odd result: outlines come back positive, holes
// negative.
double net_area(const Paths &p_paths) {
	double a = 0;
	for (const Vector<Vector2> &p : p_paths) {
		a += signed_area(p);
	}
	return a;
}

double total_length(const Paths &p_paths) {
	double l = 0;
	for (const Vector<Vector2> &p : p_paths) {
		for (int i = 1; i < p.size(); i++) {
			l += (p[i] - p[i - 1]).length();
		}
	}
	return l;
}

std::set<std::pair<float, float>> point_set(const Vector<Vector2> &p_path) {
	std::set<std::pair<float, float>> s;
	for (const Vector2 &p : p_path) {
		s.insert({ p.x, p.y });
	}
	return s;
}

std::vector<Vector2> to_std(const Vector<Vector2> &p_v) {
	return std::vector<Vector2>(p_v.begin(), p_v.end());
}

// Shapely, when the system Python has it, as the judge of areas and lengths.
class Shapely {
public:
	static const char *python() {
		static const char *found = []() -> const char * {
			for (const char *candidate : { "/usr/bin/python3", "python3" }) {
				std::string cmd = std::string(candidate) + " -c \"import shapely.geometry\" >/dev/null 2>&1";
				if (std::system(cmd.c_str()) == 0) {
					return candidate;
				}
			}
			return nullptr;
		}();
		return found;
	}

	static std::string coords(const Vector<Vector2> &p_points) {
		std::string s = "[";
		char buf[64];
		for (int i = 0; i < p_points.size(); i++) {
			snprintf(buf, sizeof(buf), "%s(%.9g, %.9g)", i ? ", " : "", p_points[i].x, p_points[i].y);
			s += buf;
		}
		return s + "]";
	}
	static std::string polygon(const Vector<Vector2> &p_points) { return "Polygon(" + coords(p_points) + ")"; }
	static std::string line(const Vector<Vector2> &p_points) { return "LineString(" + coords(p_points) + ")"; }

	// Evaluates each Python expression; one number per expression.
	static std::vector<double> eval(const std::vector<std::string> &p_exprs) {
		char path[] = "/tmp/quarn_shapely_XXXXXX";
		int fd = mkstemp(path);
		EXPECT_GE(fd, 0);
		if (fd < 0) {
			return {};
		}
		std::string script = "from shapely.geometry import Polygon, LineString\n";
		for (const std::string &e : p_exprs) {
			script += "print(repr(float(" + e + ")))\n";
		}
		EXPECT_EQ(write(fd, script.data(), script.size()), ssize_t(script.size()));
		close(fd);

		std::vector<double> values;
		std::string cmd = std::string(python()) + " " + path;
		FILE *pipe = popen(cmd.c_str(), "r");
		EXPECT_NE(pipe, nullptr);
		if (pipe) {
			char line[256];
			while (fgets(line, sizeof(line), pipe)) {
				values.push_back(std::strtod(line, nullptr));
			}
			EXPECT_EQ(pclose(pipe), 0);
		}
		unlink(path);
		EXPECT_EQ(values.size(), p_exprs.size());
		values.resize(p_exprs.size(), std::numeric_limits<double>::quiet_NaN());
		return values;
	}
};

#define SKIP_WITHOUT_SHAPELY()                                   \
	if (Shapely::python() == nullptr) {                          \
		GTEST_SKIP() << "python3 with shapely is not installed"; \
	} else                                                       \
		((void)0)

TEST(Geometry2DClip, OverlappingSquares) {
	ErrorCapture capture;
	const Vector<Vector2> a = rect(0, 0, 2, 2);
	const Vector<Vector2> b = rect(1, 1, 2, 2);

	Paths merged = Geometry2D::merge_polygons(a, b);
	ASSERT_EQ(merged.size(), 1); // One outline.
	EXPECT_EQ(merged[0].size(), 8);
	EXPECT_NEAR(net_area(merged), 7, 1e-6);
	EXPECT_NEAR(net_area(Geometry2D::clip_polygons(a, b)), 3, 1e-6);
	Paths common = Geometry2D::intersect_polygons(a, b);
	ASSERT_EQ(common.size(), 1);
	EXPECT_EQ(point_set(common[0]), point_set(rect(1, 1, 1, 1)));
	Paths exclusive = Geometry2D::exclude_polygons(a, b);
	EXPECT_EQ(exclusive.size(), 2);
	EXPECT_NEAR(net_area(exclusive), 6, 1e-6);
	EXPECT_TRUE(capture.empty());
}

TEST(Geometry2DClip, BooleanShapes) {
	// Two disjoint squares stay two.
	Paths merged = Geometry2D::merge_polygons(rect(0, 0, 1, 1), rect(3, 0, 1, 1));
	ASSERT_EQ(merged.size(), 2);
	EXPECT_NEAR(signed_area(merged[0]), 1, 1e-6);
	EXPECT_NEAR(signed_area(merged[1]), 1, 1e-6);

	// A square minus a smaller one inside: the outline and the hole, which
	// winds the other way.
	Paths holed = Geometry2D::clip_polygons(rect(0, 0, 4, 4), rect(1, 1, 2, 2));
	ASSERT_EQ(holed.size(), 2);
	std::multiset<double> areas = { signed_area(holed[0]), signed_area(holed[1]) };
	EXPECT_EQ(areas, (std::multiset<double> { -4, 16 }));

	EXPECT_TRUE(Geometry2D::intersect_polygons(rect(0, 0, 1, 1), rect(2, 2, 1, 1)).is_empty());
	EXPECT_TRUE(Geometry2D::exclude_polygons(rect(0, 0, 1, 1), rect(0, 0, 1, 1)).is_empty());
	EXPECT_TRUE(Geometry2D::clip_polygons(rect(1, 1, 1, 1), rect(0, 0, 4, 4)).is_empty());

	// The redundant middle vertex of a side does not come back.
	const Vector<Vector2> with_collinear = poly({ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) });
	merged = Geometry2D::merge_polygons(with_collinear, rect(1, 1, 2, 2));
	ASSERT_EQ(merged.size(), 1);
	EXPECT_EQ(merged[0].size(), 8);
	EXPECT_EQ(point_set(merged[0]).count({ 1.0f, 0.0f }), 0u);

	// Degenerate input yields nothing, without a report.
	ErrorCapture capture;
	EXPECT_TRUE(Geometry2D::intersect_polygons(poly({ Vector2(0, 0), Vector2(1, 1) }), rect(0, 0, 2, 2)).is_empty());
	EXPECT_TRUE(Geometry2D::merge_polygons(Vector<Vector2>(), Vector<Vector2>()).is_empty());
	EXPECT_TRUE(Geometry2D::merge_polygons(poly({ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) }), Vector<Vector2>()).is_empty());
	EXPECT_TRUE(capture.empty());
}

TEST(Geometry2DClip, PolylineWithPolygon) {
	const Vector<Vector2> square = rect(0, 0, 2, 2);
	const Vector<Vector2> line = poly({ Vector2(-1, 1), Vector2(3, 1) });

	Paths outside = Geometry2D::clip_polyline_with_polygon(line, square);
	ASSERT_EQ(outside.size(), 2);
	std::set<std::set<std::pair<float, float>>> pieces = { point_set(outside[0]), point_set(outside[1]) };
	std::set<std::set<std::pair<float, float>>> expected = {
		{ { -1.0f, 1.0f }, { 0.0f, 1.0f } },
		{ { 2.0f, 1.0f }, { 3.0f, 1.0f } },
	};
	EXPECT_EQ(pieces, expected);

	Paths inside = Geometry2D::intersect_polyline_with_polygon(line, square);
	ASSERT_EQ(inside.size(), 1);
	EXPECT_EQ(point_set(inside[0]), (std::set<std::pair<float, float>> { { 0.0f, 1.0f }, { 2.0f, 1.0f } }));

	EXPECT_TRUE(Geometry2D::intersect_polyline_with_polygon(poly({ Vector2(5, 5), Vector2(6, 6) }), square).is_empty());
	Paths whole = Geometry2D::clip_polyline_with_polygon(poly({ Vector2(5, 5), Vector2(6, 6) }), square);
	ASSERT_EQ(whole.size(), 1);
	EXPECT_EQ(point_set(whole[0]), (std::set<std::pair<float, float>> { { 5.0f, 5.0f }, { 6.0f, 6.0f } }));
}

TEST(Geometry2DClip, OffsetPolygon) {
	const Vector<Vector2> unit = rect(0, 0, 1, 1);

	Paths mitred = Geometry2D::offset_polygon(unit, 1, Geometry2D::JOIN_MITER);
	ASSERT_EQ(mitred.size(), 1);
	EXPECT_EQ(mitred[0].size(), 4);
	EXPECT_EQ(point_set(mitred[0]), point_set(rect(-1, -1, 3, 3)));
	// The winding does not matter.
	Vector<Vector2> reversed = unit;
	reversed.reverse();
	mitred = Geometry2D::offset_polygon(reversed, 1, Geometry2D::JOIN_MITER);
	ASSERT_EQ(mitred.size(), 1);
	EXPECT_EQ(point_set(mitred[0]), point_set(rect(-1, -1, 3, 3)));

	// Round corners: arcs of radius 1 around the corners.
	Paths round = Geometry2D::offset_polygon(unit, 1, Geometry2D::JOIN_ROUND);
	ASSERT_EQ(round.size(), 1);
	EXPECT_GT(round[0].size(), 40);
	EXPECT_NEAR(net_area(round), 5 + Math::PI, 1e-3);
	for (const Vector2 &p : round[0]) {
		Vector2 nearest = Vector2(std::fmin(std::fmax(p.x, 0.0f), 1.0f), std::fmin(std::fmax(p.y, 0.0f), 1.0f));
		EXPECT_NEAR(p.distance_to(nearest), 1, 1e-4) << p.x << "," << p.y;
	}

	// Square joins cut the corners.
	Paths squared = Geometry2D::offset_polygon(unit, 1, Geometry2D::JOIN_SQUARE);
	ASSERT_EQ(squared.size(), 1);
	EXPECT_EQ(squared[0].size(), 8);

	// Shrinking.
	Paths shrunk = Geometry2D::offset_polygon(rect(0, 0, 4, 2), -0.5, Geometry2D::JOIN_MITER);
	ASSERT_EQ(shrunk.size(), 1);
	EXPECT_EQ(point_set(shrunk[0]), point_set(rect(0.5, 0.5, 3, 1)));
	EXPECT_TRUE(Geometry2D::offset_polygon(unit, -0.6, Geometry2D::JOIN_MITER).is_empty());

	// No offset: the polygon as it is.
	Paths same = Geometry2D::offset_polygon(unit, 0, Geometry2D::JOIN_MITER);
	ASSERT_EQ(same.size(), 1);
	EXPECT_EQ(to_std(same[0]), to_std(unit));

	// An unknown join type joins squarely.
	Paths unknown = Geometry2D::offset_polygon(unit, 1, Geometry2D::PolyJoinType(9));
	ASSERT_EQ(unknown.size(), 1);
	EXPECT_EQ(to_std(unknown[0]), to_std(squared[0]));
}

TEST(Geometry2DClip, OffsetPolyline) {
	const Vector<Vector2> segment = poly({ Vector2(0, 0), Vector2(2, 0) });
	{
		ErrorCapture capture;
		EXPECT_TRUE(Geometry2D::offset_polyline(segment, 1, Geometry2D::JOIN_MITER, Geometry2D::END_POLYGON).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		const ErrorCapture::Report &r = capture.reports()[0];
		EXPECT_EQ(r.error, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()");
		EXPECT_EQ(r.message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
		EXPECT_EQ(r.function, "offset_polyline");
		EXPECT_NE(r.file.find("core/math/geometry_2d"), std::string::npos) << r.file;
	}

	ErrorCapture capture;
	struct Case {
		const char *name;
		Geometry2D::PolyEndType end;
		real_t delta;
		Vector<Vector2> outline;
	};
	const Case cases[] = {
		{ "butt", Geometry2D::END_BUTT, 1, rect(0, -1, 2, 2) },
		{ "butt, negative delta", Geometry2D::END_BUTT, -1, rect(0, -1, 2, 2) },
		{ "square", Geometry2D::END_SQUARE, 1, rect(-1, -1, 4, 2) },
	};
	for (const Case &c : cases) {
		Paths r = Geometry2D::offset_polyline(segment, c.delta, Geometry2D::JOIN_MITER, c.end);
		ASSERT_EQ(r.size(), 1) << c.name;
		EXPECT_EQ(point_set(r[0]), point_set(c.outline)) << c.name;
	}

	Paths round = Geometry2D::offset_polyline(segment, 1, Geometry2D::JOIN_MITER, Geometry2D::END_ROUND);
	ASSERT_EQ(round.size(), 1);
	EXPECT_NEAR(net_area(round), 4 + Math::PI, 1e-3);

	// Joined: the closed ring around the outline of the square.
	Paths ring = Geometry2D::offset_polyline(rect(0, 0, 1, 1), 0.25, Geometry2D::JOIN_MITER, Geometry2D::END_JOINED);
	ASSERT_EQ(ring.size(), 2);
	EXPECT_NEAR(net_area(ring), 1.5 * 1.5 - 0.5 * 0.5, 1e-6);

	// An unknown end type offsets as a polygon.
	Paths unknown = Geometry2D::offset_polyline(rect(0, 0, 1, 1), 1, Geometry2D::JOIN_MITER, Geometry2D::PolyEndType(9));
	ASSERT_EQ(unknown.size(), 1);
	EXPECT_EQ(point_set(unknown[0]), point_set(rect(-1, -1, 3, 3)));
	EXPECT_TRUE(capture.empty());
}

TEST(Geometry2DClip, MergeManyPolygons) {
	// Four overlapping bars make a ring.
	Paths bars;
	bars.push_back(rect(0, 0, 4, 1));
	bars.push_back(rect(0, 3, 4, 1));
	bars.push_back(rect(0, 0, 1, 4));
	bars.push_back(rect(3, 0, 1, 4));
	Paths outlines, holes;
	outlines.push_back(rect(9, 9, 1, 1)); // Both outputs are cleared first.
	holes.push_back(rect(9, 9, 1, 1));
	Geometry2D::merge_many_polygons(bars, outlines, holes);
	ASSERT_EQ(outlines.size(), 1);
	ASSERT_EQ(holes.size(), 1);
	EXPECT_EQ(point_set(outlines[0]), point_set(rect(0, 0, 4, 4)));
	EXPECT_EQ(point_set(holes[0]), point_set(rect(1, 1, 2, 2)));
	EXPECT_GT(signed_area(outlines[0]), 0);
	EXPECT_LT(signed_area(holes[0]), 0);

	// Vertices within 0.01 of the line through their neighbours go, others
	// stay. The union keeps them: they are not collinear at its precision.
	Paths one;
	one.push_back(poly({ Vector2(0, 0), Vector2(2, 0), Vector2(4, 0.01), Vector2(4, 4), Vector2(0, 4) }));
	Geometry2D::merge_many_polygons(one, outlines, holes);
	ASSERT_EQ(outlines.size(), 1);
	EXPECT_TRUE(holes.is_empty());
	EXPECT_EQ(point_set(outlines[0]), point_set(poly({ Vector2(0, 0), Vector2(4, 0.01), Vector2(4, 4), Vector2(0, 4) })));
	one.ptrw()[0] = poly({ Vector2(0, 0), Vector2(2, -0.03), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4) });
	Geometry2D::merge_many_polygons(one, outlines, holes);
	ASSERT_EQ(outlines.size(), 1);
	EXPECT_EQ(outlines[0].size(), 5);

	// Disjoint pieces stay apart; nothing gives nothing.
	Paths apart;
	apart.push_back(rect(0, 0, 1, 1));
	apart.push_back(rect(5, 5, 1, 1));
	Geometry2D::merge_many_polygons(apart, outlines, holes);
	EXPECT_EQ(outlines.size(), 2);
	EXPECT_TRUE(holes.is_empty());
	Geometry2D::merge_many_polygons(Paths(), outlines, holes);
	EXPECT_TRUE(outlines.is_empty());
	EXPECT_TRUE(holes.is_empty());

	// Non-zero rule: a polygon inside another, wound the same way, adds no
	// hole.
	Paths nested;
	nested.push_back(rect(0, 0, 4, 4));
	nested.push_back(rect(1, 1, 2, 2));
	Geometry2D::merge_many_polygons(nested, outlines, holes);
	ASSERT_EQ(outlines.size(), 1);
	EXPECT_TRUE(holes.is_empty());
}

TEST(Geometry2DClip, CoordinatesOutOfRange) {
	// Too large for the clipper's fixed point, or not numbers: no result and
	// no crash.
	ErrorCapture capture;
	const real_t nan = std::numeric_limits<real_t>::quiet_NaN();
	const Vector<Vector2> huge = poly({ Vector2(0, 0), Vector2(1e30, 0), Vector2(1e30, 1e30) });
	const Vector<Vector2> not_a_number = poly({ Vector2(0, 0), Vector2(nan, 0), Vector2(1, 1) });
	for (const Vector<Vector2> &bad : { huge, not_a_number }) {
		EXPECT_TRUE(Geometry2D::merge_polygons(bad, rect(0, 0, 1, 1)).is_empty());
		EXPECT_TRUE(Geometry2D::clip_polygons(rect(0, 0, 1, 1), bad).is_empty());
		EXPECT_TRUE(Geometry2D::intersect_polyline_with_polygon(bad, rect(0, 0, 1, 1)).is_empty());
		EXPECT_TRUE(Geometry2D::offset_polygon(bad, 1, Geometry2D::JOIN_ROUND).is_empty());
		Paths outlines, holes;
		Paths many;
		many.push_back(rect(0, 0, 1, 1));
		many.push_back(bad);
		Geometry2D::merge_many_polygons(many, outlines, holes);
		EXPECT_TRUE(outlines.is_empty());
		EXPECT_TRUE(holes.is_empty());
	}
	EXPECT_TRUE(Geometry2D::offset_polygon(rect(0, 0, 1, 1), 1e30, Geometry2D::JOIN_MITER).is_empty());
	EXPECT_TRUE(Geometry2D::offset_polyline(poly({ Vector2(0, 0), Vector2(1, 0) }), nan, Geometry2D::JOIN_MITER, Geometry2D::END_ROUND).is_empty());
	// Large but in range still works.
	Paths far = Geometry2D::merge_polygons(rect(1e9, 1e9, 1e6, 1e6), rect(1e9, 1e9, 1e6, 1e6));
	ASSERT_EQ(far.size(), 1);
	EXPECT_EQ(point_set(far[0]), point_set(rect(1e9, 1e9, 1e6, 1e6)));
	EXPECT_TRUE(capture.empty());
}

TEST(Geometry2DClip, AreasMatchShapely) {
	SKIP_WITHOUT_SHAPELY();
	struct Case {
		const char *name;
		Vector<Vector2> a;
		Vector<Vector2> b;
	};
	Vector<Vector2> clockwise = rect(1, 1, 2, 2);
	clockwise.reverse();
	const Case cases[] = {
		{ "overlapping squares", rect(0, 0, 2, 2), rect(1, 1, 2, 2) },
		{ "clockwise clip", rect(0, 0, 2, 2), clockwise },
		{ "disjoint squares", rect(0, 0, 1, 1), rect(3, 0, 1, 1) },
		{ "nested squares", rect(0, 0, 4, 4), rect(1, 1, 2, 2) },
		{ "square and diamond", rect(0, 0, 2, 2), poly({ Vector2(1, -0.5), Vector2(2.5, 1), Vector2(1, 2.5), Vector2(-0.5, 1) }) },
		{ "L and triangle", poly({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 2), Vector2(2, 2), Vector2(2, 4), Vector2(0, 4) }), poly({ Vector2(1, 1), Vector2(5, 3), Vector2(1, 5) }) },
		{ "fractional", poly({ Vector2(0.1, 0.2), Vector2(3.7, 0.4), Vector2(2.9, 3.3), Vector2(0.3, 2.2) }), poly({ Vector2(1.25, -1), Vector2(2.5, 4.75), Vector2(0.75, 4.5) }) },
	};
	const char *ops[] = { "union", "difference", "intersection", "symmetric_difference" };

	std::vector<std::string> exprs;
	std::vector<double> ours;
	std::vector<std::string> labels;
	for (const Case &c : cases) {
		const double results[] = {
			net_area(Geometry2D::merge_polygons(c.a, c.b)),
			net_area(Geometry2D::clip_polygons(c.a, c.b)),
			net_area(Geometry2D::intersect_polygons(c.a, c.b)),
			net_area(Geometry2D::exclude_polygons(c.a, c.b)),
		};
		for (int op = 0; op < 4; op++) {
			exprs.push_back(Shapely::polygon(c.a) + "." + ops[op] + "(" + Shapely::polygon(c.b) + ").area");
			ours.push_back(results[op]);
			labels.push_back(std::string(c.name) + " " + ops[op]);
		}
	}
	std::vector<double> expected = Shapely::eval(exprs);
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_NEAR(ours[i], expected[i], 1e-4) << labels[i];
	}
}

TEST(Geometry2DClip, OffsetsAndPolylinesMatchShapely) {
	SKIP_WITHOUT_SHAPELY();
	const Vector<Vector2> unit = rect(0, 0, 1, 1);
	const Vector<Vector2> l = poly({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 2), Vector2(2, 2), Vector2(2, 4), Vector2(0, 4) });
	const Vector<Vector2> path = poly({ Vector2(0, 0), Vector2(3, 0), Vector2(3, 2), Vector2(1, 2) });

	std::vector<std::string> exprs;
	std::vector<double> ours;
	std::vector<std::string> labels;
	auto add = [&](const char *p_label, double p_ours, const std::string &p_expr) {
		labels.push_back(p_label);
		ours.push_back(p_ours);
		exprs.push_back(p_expr);
	};
	// Mitred right angles stay within the miter limit in both.
	add("square grown, mitred", net_area(Geometry2D::offset_polygon(unit, 1, Geometry2D::JOIN_MITER)), Shapely::polygon(unit) + ".buffer(1, join_style=2, mitre_limit=2).area");
	add("L grown, mitred", net_area(Geometry2D::offset_polygon(l, 0.5, Geometry2D::JOIN_MITER)), Shapely::polygon(l) + ".buffer(0.5, join_style=2, mitre_limit=2).area");
	add("L shrunk, mitred", net_area(Geometry2D::offset_polygon(l, -0.5, Geometry2D::JOIN_MITER)), Shapely::polygon(l) + ".buffer(-0.5, join_style=2, mitre_limit=2).area");
	add("L grown, round", net_area(Geometry2D::offset_polygon(l, 0.5, Geometry2D::JOIN_ROUND)), Shapely::polygon(l) + ".buffer(0.5, resolution=256).area");
	add("polyline, butt", net_area(Geometry2D::offset_polyline(path, 0.5, Geometry2D::JOIN_MITER, Geometry2D::END_BUTT)), Shapely::line(path) + ".buffer(0.5, cap_style=2, join_style=2, mitre_limit=2).area");
	add("polyline, square", net_area(Geometry2D::offset_polyline(path, 0.5, Geometry2D::JOIN_MITER, Geometry2D::END_SQUARE)), Shapely::line(path) + ".buffer(0.5, cap_style=3, join_style=2, mitre_limit=2).area");
	add("polyline, round", net_area(Geometry2D::offset_polyline(path, 0.5, Geometry2D::JOIN_ROUND, Geometry2D::END_ROUND)), Shapely::line(path) + ".buffer(0.5, resolution=256).area");

	const Vector<Vector2> zigzag = poly({ Vector2(-1, 1), Vector2(3, 1), Vector2(3, 3), Vector2(1, 3), Vector2(1, -1), Vector2(0.5, 0.5) });
	const Vector<Vector2> square = rect(0, 0, 2, 2);
	add("polyline outside", total_length(Geometry2D::clip_polyline_with_polygon(zigzag, square)), Shapely::line(zigzag) + ".difference(" + Shapely::polygon(square) + ").length");
	add("polyline inside", total_length(Geometry2D::intersect_polyline_with_polygon(zigzag, square)), Shapely::line(zigzag) + ".intersection(" + Shapely::polygon(square) + ").length");

	std::vector<double> expected = Shapely::eval(exprs);
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_NEAR(ours[i], expected[i], 1e-3) << labels[i];
	}
}

} // namespace test_geometry_2d_clip
