#include "core/math/delaunay_3d.h"

#include "core/math/aabb.h"
#include "core/math/math_funcs.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_set.h"

#include <cmath>
#include <utility>

namespace delaunay_3d_local {

const int GRID_SIZE = 16;
const real_t QUANTIZATION = 65536;
const real_t ROOT_DISTANCE = 141.42136f; // 100 * sqrt(2)
const double INSPHERE_TOLERANCE = 0.0000000001;
const double GRID_MARGIN = 0.0001;
const double FLAT_TOLERANCE = 0.001;

// Truncation to a 32-bit integer; NaN, infinities and values outside the range
// give the most negative integer.
inline int32_t truncate(real_t p_value) {
	if (!(p_value >= -2147483648.0f && p_value < 2147483648.0f)) {
		return INT32_MIN;
	}
	return int32_t(p_value);
}

inline int32_t clamp_cell(int32_t p_value) {
	return p_value < 0 ? 0 : (p_value > GRID_SIZE - 1 ? GRID_SIZE - 1 : p_value);
}

inline Vector3i grid_cell(const Vector3 &p_pos, const Vector3 &p_proportions) {
	Vector3 scaled = Vector3(p_pos.x * p_proportions.x, p_pos.y * p_proportions.y, p_pos.z * p_proportions.z) * real_t(GRID_SIZE);
	return Vector3i(
			clamp_cell(truncate(scaled.x)),
			clamp_cell(truncate(scaled.y)),
			clamp_cell(truncate(scaled.z)));
}

// The lists of the grid are kept in five levels: level k has cells of 2^k x
// 2^k x 2^k grid cells. A simplex is listed at the finest level where its
// cell box spans at most two cells along each axis (at most 8 lists), and a
// point is looked up in the one list of each level that holds its cell; the
// box of each entry then tells whether the grid would list the simplex in the
// point's cell. So the search meets exactly the simplices the grid lists
// there, without listing a simplex in every cell of a large box.
const int LEVELS = 5;
const int LEVEL_OFFSET[LEVELS] = { 0, 4096, 4096 + 512, 4096 + 512 + 64, 4096 + 512 + 64 + 8 };
const int LEVEL_CELLS = 4096 + 512 + 64 + 8 + 1;

inline int level_cell(int p_level, int p_x, int p_y, int p_z) {
	const int size = GRID_SIZE >> p_level;
	return LEVEL_OFFSET[p_level] + ((p_x >> p_level) * size + (p_y >> p_level)) * size + (p_z >> p_level);
}

// The level for a box; -1 for an empty box, which no cell lists.
inline int level_of(const int8_t *p_from, const int8_t *p_to) {
	for (int a = 0; a < 3; a++) {
		if (p_from[a] > p_to[a]) {
			return -1;
		}
	}
	int level = 0;
	while (level < LEVELS - 1 && ((p_to[0] >> level) - (p_from[0] >> level) > 1 || (p_to[1] >> level) - (p_from[1] >> level) > 1 || (p_to[2] >> level) - (p_from[2] >> level) > 1)) {
		level++;
	}
	return level;
}

// What the search keeps of a simplex. Simplices are numbered in creation
// order, which is also the order of every cell's list and of the result.
struct SimplexRecord {
	uint32_t points[4];
	// The grid cells the simplex is listed in: from..to on each axis (empty
	// on an axis where from > to).
	int8_t from[3];
	int8_t to[3];
	bool alive;
};

// A cell's entry for one simplex: the circumsphere rounded to floats, with
// the bounds between which rounding may decide the in-sphere test. A squared
// distance below `inside_below` passes the exact test, one above
// `outside_above` fails it; in between (and for spheres too large for the
// bounds) the exact test decides.
struct CellEntry {
	float x;
	float y;
	float z;
	float inside_below;
	float outside_above;
	uint32_t simplex;
	int8_t from[3];
	int8_t to[3];
};

// A cell's list. Entries of removed simplices stay until they make up half of
// it; then the list is compacted, keeping its order.
struct Cell {
	LocalVector<CellEntry> entries;
	uint32_t dead = 0;
};

inline float float_below(double p_value) {
	float f = float(p_value);
	return double(f) > p_value ? std::nextafter(f, -INFINITY) : f;
}

inline float float_above(double p_value) {
	float f = float(p_value);
	return double(f) < p_value ? std::nextafter(f, INFINITY) : f;
}

// The entry of a simplex whose circumsphere has been computed. The squared
// distance from a float centre, computed in floats, lies within
// 2^-20.9 * (|centre|^2 + distance^2) of the exact one for centres below 2^20;
// the bounds leave 2^-16 of both, and 1e-18 for the fixed-point rounding.
inline CellEntry make_entry(const Delaunay3D::Simplex &p_simplex, const SimplexRecord &p_record, uint32_t p_id) {
	CellEntry e;
	e.simplex = p_id;
	for (int a = 0; a < 3; a++) {
		e.from[a] = p_record.from[a];
		e.to[a] = p_record.to[a];
	}
	const double cx = Fixed128::to_double(p_simplex.circumcenter_x);
	const double cy = Fixed128::to_double(p_simplex.circumcenter_y);
	const double cz = Fixed128::to_double(p_simplex.circumcenter_z);
	const Fixed128 limit = p_simplex.circumradius_squared - Fixed128(INSPHERE_TOLERANCE);
	const double r = Fixed128::to_double(limit);
	const double far = 0x1p20;
	if (!(std::fabs(cx) < far && std::fabs(cy) < far && std::fabs(cz) < far && std::fabs(r) < far * far)) {
		e.x = e.y = e.z = 0;
		e.inside_below = -INFINITY;
		e.outside_above = INFINITY;
		return e;
	}
	e.x = float(cx);
	e.y = float(cy);
	e.z = float(cz);
	const double slack = (std::fabs(r) + cx * cx + cy * cy + cz * cz) * 0x1p-16 + 1e-18;
	e.inside_below = float_below(r - slack);
	e.outside_above = float_above(r + slack);
	return e;
}

} // namespace delaunay_3d_local

Delaunay3D::Triangle::Triangle(uint32_t p_a, uint32_t p_b, uint32_t p_c) {
	// Sort the three indices ascending.
	if (p_a > p_b) {
		std::swap(p_a, p_b);
	}
	if (p_b > p_c) {
		std::swap(p_b, p_c);
	}
	if (p_a > p_b) {
		std::swap(p_a, p_b);
	}
	indices[0] = p_a;
	indices[1] = p_b;
	indices[2] = p_c;
}

uint32_t Delaunay3D::TriangleHasher::hash(const Triangle &p_triangle) {
	uint32_t h = 5381;
	h = (h * 33) ^ p_triangle.indices[0];
	h = (h * 33) ^ p_triangle.indices[1];
	h = (h * 33) ^ p_triangle.indices[2];
	h ^= h >> 16;
	h *= 0x85EBCA6B;
	h ^= h >> 13;
	h *= 0xC2B2AE35;
	h ^= h >> 16;
	return h == 0 ? 1 : h;
}

void Delaunay3D::compute_circumsphere(const Vector3 *p_points, Simplex &p_simplex) {
	const Vector3 &pa = p_points[p_simplex.points[0]];
	const Vector3 &pb = p_points[p_simplex.points[1]];
	const Vector3 &pc = p_points[p_simplex.points[2]];
	const Vector3 &pd = p_points[p_simplex.points[3]];

	const Fixed128 ax(pa.x), ay(pa.y), az(pa.z);

	const Fixed128 r1x = Fixed128(pb.x) - ax, r1y = Fixed128(pb.y) - ay, r1z = Fixed128(pb.z) - az;
	const Fixed128 r2x = Fixed128(pc.x) - ax, r2y = Fixed128(pc.y) - ay, r2z = Fixed128(pc.z) - az;
	const Fixed128 r3x = Fixed128(pd.x) - ax, r3y = Fixed128(pd.y) - ay, r3z = Fixed128(pd.z) - az;

	const Fixed128 l1 = r1x * r1x + r1y * r1y + r1z * r1z;
	const Fixed128 l2 = r2x * r2x + r2y * r2y + r2z * r2z;
	const Fixed128 l3 = r3x * r3x + r3y * r3y + r3z * r3z;

	const Fixed128 det = r1x * (r2y * r3z - r3y * r2z) - r2x * (r1y * r3z - r3y * r1z) + r3x * (r1y * r2z - r2y * r1z);
	const Fixed128 volume = det / Fixed128(6.0);
	const Fixed128 k = Fixed128(1.0) / (volume * Fixed128(12.0));

	p_simplex.circumcenter_x = ax + k * ((r2y * r3z - r3y * r2z) * l1 - (r1y * r3z - r3y * r1z) * l2 + (r1y * r2z - r2y * r1z) * l3);
	p_simplex.circumcenter_y = ay + k * (-(r2x * r3z - r3x * r2z) * l1 + (r1x * r3z - r3x * r1z) * l2 - (r1x * r2z - r2x * r1z) * l3);
	p_simplex.circumcenter_z = az + k * ((r2x * r3y - r3x * r2y) * l1 - (r1x * r3y - r3x * r1y) * l2 + (r1x * r2y - r2x * r1y) * l3);

	const Fixed128 dx = p_simplex.circumcenter_x - ax;
	const Fixed128 dy = p_simplex.circumcenter_y - ay;
	const Fixed128 dz = p_simplex.circumcenter_z - az;
	p_simplex.circumradius_squared = dx * dx + dy * dy + dz * dz;
}

bool Delaunay3D::simplex_contains(const Vector3 *p_points, const Simplex &p_simplex, uint32_t p_point) {
	const Vector3 &p = p_points[p_point];
	const Fixed128 dx = Fixed128(p.x) - p_simplex.circumcenter_x;
	const Fixed128 dy = Fixed128(p.y) - p_simplex.circumcenter_y;
	const Fixed128 dz = Fixed128(p.z) - p_simplex.circumcenter_z;
	const Fixed128 distance_squared = dx * dx + dy * dy + dz * dz;
	return distance_squared < p_simplex.circumradius_squared - Fixed128(delaunay_3d_local::INSPHERE_TOLERANCE);
}

bool Delaunay3D::simplex_is_flat(const Vector3 *p_points, const Simplex &p_simplex) {
	for (int i = 1; i <= 4; i++) {
		const Vector3 &a = p_points[p_simplex.points[i - 1]];
		const Vector3 &b = p_points[p_simplex.points[i % 4]];
		const Vector3 &c = p_points[p_simplex.points[(i + 1) % 4]];
		const Vector3 &e = p_points[p_simplex.points[(i + 2) % 4]];

		const Vector3 normal = (a - c).cross(a - b).normalized();
		const real_t d = normal.dot(a);
		const real_t distance = normal.dot(e) - d;
		if (std::fabs(double(distance)) < delaunay_3d_local::FLAT_TOLERANCE) {
			return true;
		}
	}
	return false;
}

Vector<Delaunay3D::OutputSimplex> Delaunay3D::tetrahedralize(const PackedVector3Array &p_points) {
	using namespace delaunay_3d_local;

	Vector<OutputSimplex> result;
	const uint32_t n = uint32_t(p_points.size());
	if (n == 0) {
		return result;
	}
	const Vector3 *input = p_points.ptr();

	// Scale into the unit cube and snap to the quantisation grid.
	LocalVector<Vector3> working;
	working.resize(n + 4);
	Vector3 *points = working.ptr();

	AABB bounds(input[0], Vector3());
	for (uint32_t i = 1; i < n; i++) {
		bounds = bounds.expand(input[i]);
	}
	const real_t longest = bounds.size[bounds.get_longest_axis_index()];
	const Vector3 proportions(longest / bounds.size.x, longest / bounds.size.y, longest / bounds.size.z);

	for (uint32_t i = 0; i < n; i++) {
		const Vector3 q = (input[i] - bounds.position) / longest;
		const Vector3i snapped(truncate(q.x * QUANTIZATION), truncate(q.y * QUANTIZATION), truncate(q.z * QUANTIZATION));
		points[i] = Vector3(real_t(snapped.x), real_t(snapped.y), real_t(snapped.z)) * (1.0f / QUANTIZATION);
	}

	const Vector3 center(0.5f, 0.5f, 0.5f);
	points[n] = center + Vector3(0, 1, 0) * ROOT_DISTANCE;
	points[n + 1] = center + Vector3(0, -1, 1) * ROOT_DISTANCE;
	points[n + 2] = center + Vector3(1, -1, -1) * ROOT_DISTANCE;
	points[n + 3] = center + Vector3(-1, -1, -1) * ROOT_DISTANCE;

	// Of coinciding points only the last is inserted.
	LocalVector<bool> skip;
	skip.resize(n);
	{
		HashSet<Vector3> seen;
		for (uint32_t i = n; i-- > 0;) {
			if (seen.has(points[i])) {
				skip[i] = true;
			} else {
				seen.insert(points[i]);
			}
		}
	}

	// Every simplex ever made, in creation order; the grid lists them by
	// number.
	LocalVector<SimplexRecord> simplices;
	// About 25 simplices are made per point; reserving them spares copying
	// the array as it grows.
	simplices.reserve(n * 26 + 64);
	Cell *grid = memnew_arr(Cell, LEVEL_CELLS);

	// Calls p_visit on each cell that lists the simplex.
	const auto for_each_cell = [&](const SimplexRecord &p_record, const auto &p_visit) {
		const int level = level_of(p_record.from, p_record.to);
		if (level < 0) {
			return;
		}
		for (int x = p_record.from[0] >> level; x <= p_record.to[0] >> level; x++) {
			for (int y = p_record.from[1] >> level; y <= p_record.to[1] >> level; y++) {
				for (int z = p_record.from[2] >> level; z <= p_record.to[2] >> level; z++) {
					p_visit(grid[level_cell(level, x << level, y << level, z << level)]);
				}
			}
		}
	};

	const auto add_to_grid = [&](const SimplexRecord &p_record, const CellEntry &p_entry) {
		for_each_cell(p_record, [&](Cell &p_cell) { p_cell.entries.push_back(p_entry); });
	};

	// Forgets a removed simplex in the cells that list it, compacting a list
	// once half of it is gone.
	const auto remove_from_grid = [&](const SimplexRecord &p_record) {
		for_each_cell(p_record, [&](Cell &p_cell) {
			p_cell.dead++;
			if (p_cell.dead * 2 > p_cell.entries.size() && p_cell.dead > 8) {
				const SimplexRecord *records = simplices.ptr();
				CellEntry *e = p_cell.entries.ptr();
				const uint32_t count = p_cell.entries.size();
				uint32_t kept = 0;
				for (uint32_t k = 0; k < count; k++) {
					if (records[e[k].simplex].alive) {
						e[kept++] = e[k];
					}
				}
				p_cell.entries.resize_uninitialized(kept);
				p_cell.dead = 0;
			}
		});
	};

	// The root simplex is listed in every cell.
	Simplex sphere(n, n + 1, n + 2, n + 3);
	compute_circumsphere(points, sphere);
	{
		const SimplexRecord root = { { n, n + 1, n + 2, n + 3 }, { 0, 0, 0 }, { GRID_SIZE - 1, GRID_SIZE - 1, GRID_SIZE - 1 }, true };
		simplices.push_back(root);
		add_to_grid(root, make_entry(sphere, root, 0));
	}

	LocalVector<uint32_t> holding;
	LocalVector<Triangle> faces;
	AHashMap<Triangle, uint32_t, TriangleHasher> face_map;

	for (uint32_t i = 0; i < n; i++) {
		if (skip[i]) {
			continue;
		}

		// Every simplex listed in the point's cell whose circumsphere holds
		// the point, in list (creation) order.
		const Vector3 p = points[i];
		const Vector3i pc = grid_cell(p, proportions);
		holding.clear();
		for (int level = 0; level < LEVELS; level++) {
			const Cell &cell = grid[level_cell(level, pc.x, pc.y, pc.z)];
			const SimplexRecord *records = simplices.ptr();
			const CellEntry *e = cell.entries.ptr();
			const uint32_t count = cell.entries.size();
			for (uint32_t k = 0; k < count; k++) {
				const float dx = p.x - e[k].x;
				const float dy = p.y - e[k].y;
				const float dz = p.z - e[k].z;
				const float d2 = dx * dx + dy * dy + dz * dz;
				if (d2 > e[k].outside_above) {
					continue;
				}
				if (pc.x < e[k].from[0] || pc.x > e[k].to[0] || pc.y < e[k].from[1] || pc.y > e[k].to[1] || pc.z < e[k].from[2] || pc.z > e[k].to[2]) {
					continue;
				}
				const SimplexRecord &record = records[e[k].simplex];
				if (!record.alive) {
					continue;
				}
				if (!(d2 < e[k].inside_below)) {
					Simplex exact(record.points[0], record.points[1], record.points[2], record.points[3]);
					compute_circumsphere(points, exact);
					if (!simplex_contains(points, exact, i)) {
						continue;
					}
				}
				holding.push_back(e[k].simplex);
			}
		}
		if (holding.size() > 1) {
			holding.sort();
		}

		// Remove them, collecting their faces; a face met twice lies inside
		// the hole.
		for (uint32_t id : holding) {
			SimplexRecord &record = simplices[id];
			static const int face_corners[4][3] = { { 0, 1, 2 }, { 0, 1, 3 }, { 0, 2, 3 }, { 1, 2, 3 } };
			for (const int(&corners)[3] : face_corners) {
				Triangle face(record.points[corners[0]], record.points[corners[1]], record.points[corners[2]]);
				uint32_t *index = face_map.getptr(face);
				if (index) {
					faces[*index].bad = true;
				} else {
					face_map.insert(face, faces.size());
					faces.push_back(face);
				}
			}
			record.alive = false;
			remove_from_grid(record);
		}

		// Fill the hole with simplices joining its boundary to the point, each
		// listed in the cells its circumsphere box covers.
		for (const Triangle &face : faces) {
			if (face.bad) {
				continue;
			}
			sphere = Simplex(face.indices[0], face.indices[1], face.indices[2], i);
			compute_circumsphere(points, sphere);

			const real_t radius = real_t(std::sqrt(Fixed128::to_double(sphere.circumradius_squared)) + GRID_MARGIN);
			const Vector3 sphere_center(
					real_t(Fixed128::to_double(sphere.circumcenter_x)),
					real_t(Fixed128::to_double(sphere.circumcenter_y)),
					real_t(Fixed128::to_double(sphere.circumcenter_z)));
			const Vector3i from = grid_cell(sphere_center - Vector3(radius, radius, radius), proportions);
			const Vector3i to = grid_cell(sphere_center + Vector3(radius, radius, radius), proportions);

			const uint32_t id = simplices.size();
			const SimplexRecord record = { { face.indices[0], face.indices[1], face.indices[2], i },
				{ int8_t(from.x), int8_t(from.y), int8_t(from.z) }, { int8_t(to.x), int8_t(to.y), int8_t(to.z) }, true };
			simplices.push_back(record);
			add_to_grid(record, make_entry(sphere, record, id));
		}

		faces.clear();
		face_map.clear();
	}

	// Keep the simplices that neither touch the root nor are flat, in
	// creation order.
	int64_t alive = 0;
	for (const SimplexRecord &record : simplices) {
		alive += record.alive;
	}
	result.resize(alive);
	OutputSimplex *out = result.ptrw();
	int64_t written = 0;
	for (const SimplexRecord &record : simplices) {
		if (!record.alive || record.points[0] >= n || record.points[1] >= n || record.points[2] >= n || record.points[3] >= n) {
			continue;
		}
		if (simplex_is_flat(input, Simplex(record.points[0], record.points[1], record.points[2], record.points[3]))) {
			continue;
		}
		for (int k = 0; k < 4; k++) {
			out[written].points[k] = record.points[k];
		}
		written++;
	}
	result.resize(written);

	memdelete_arr(grid);
	return result;
}
