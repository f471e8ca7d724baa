#include "core/math/delaunay_3d.h"

#include "core/math/aabb.h"
#include "core/math/math_funcs.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_set.h"

#include <cmath>
#include <utility>

namespace delaunay_3d_local {

const int GRID_SIZE = 16;
const int GRID_CELLS = GRID_SIZE * GRID_SIZE * GRID_SIZE;
const real_t QUANTIZATION = 65536;
const real_t ROOT_DISTANCE = 141.42136f; // 100 * sqrt(2)
const double INSPHERE_TOLERANCE = 0.0000000001;
const double GRID_MARGIN = 0.0001;
const double FLAT_TOLERANCE = 0.001;

typedef List<Delaunay3D::Simplex *> SimplexList;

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

inline SimplexList &grid_list(SimplexList *p_grid, const Vector3i &p_cell) {
	return p_grid[(p_cell.x * GRID_SIZE + p_cell.y) * GRID_SIZE + p_cell.z];
}

inline void add_to_cell(SimplexList *p_grid, const Vector3i &p_cell, Delaunay3D::Simplex *p_simplex) {
	Delaunay3D::GridPos pos;
	pos.cell = p_cell;
	pos.element = grid_list(p_grid, p_cell).push_back(p_simplex);
	p_simplex->grid_positions.push_back(pos);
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

Vector<Delaunay3D::OutputSimplex> Delaunay3D::tetrahedralize(const Vector<Vector3> &p_points) {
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

	SimplexList *grid = memnew_arr(SimplexList, GRID_CELLS);
	SimplexList simplices;

	Simplex *root = memnew(Simplex(n, n + 1, n + 2, n + 3));
	root->list_element = simplices.push_back(root);
	root->grid_positions.reserve(GRID_CELLS);
	for (int x = 0; x < GRID_SIZE; x++) {
		for (int y = 0; y < GRID_SIZE; y++) {
			for (int z = 0; z < GRID_SIZE; z++) {
				add_to_cell(grid, Vector3i(x, y, z), root);
			}
		}
	}
	compute_circumsphere(points, *root);

	LocalVector<Triangle> faces;
	AHashMap<Triangle, uint32_t, TriangleHasher> face_map;

	for (uint32_t i = 0; i < n; i++) {
		if (skip[i]) {
			continue;
		}

		// Remove every simplex whose circumsphere holds the point, collecting
		// its faces; a face met twice lies inside the hole.
		SimplexList &cell = grid_list(grid, grid_cell(points[i], proportions));
		SimplexList::Element *element = cell.front();
		while (element) {
			SimplexList::Element *next = element->next();
			Simplex *simplex = element->get();
			if (simplex_contains(points, *simplex, i)) {
				static const int face_corners[4][3] = { { 0, 1, 2 }, { 0, 1, 3 }, { 0, 2, 3 }, { 1, 2, 3 } };
				for (const int(&corners)[3] : face_corners) {
					Triangle face(simplex->points[corners[0]], simplex->points[corners[1]], simplex->points[corners[2]]);
					uint32_t *index = face_map.getptr(face);
					if (index) {
						faces[*index].bad = true;
					} else {
						face_map.insert(face, faces.size());
						faces.push_back(face);
					}
				}

				simplices.erase(simplex->list_element);
				for (const GridPos &pos : simplex->grid_positions) {
					grid_list(grid, pos.cell).erase(pos.element);
				}
				memdelete(simplex);
			}
			element = next;
		}

		// Fill the hole with simplices joining its boundary to the point.
		for (const Triangle &face : faces) {
			if (face.bad) {
				continue;
			}
			Simplex *simplex = memnew(Simplex(face.indices[0], face.indices[1], face.indices[2], i));
			compute_circumsphere(points, *simplex);
			simplex->list_element = simplices.push_back(simplex);

			const real_t radius = real_t(std::sqrt(Fixed128::to_double(simplex->circumradius_squared)) + GRID_MARGIN);
			const Vector3 sphere_center(
					real_t(Fixed128::to_double(simplex->circumcenter_x)),
					real_t(Fixed128::to_double(simplex->circumcenter_y)),
					real_t(Fixed128::to_double(simplex->circumcenter_z)));
			const Vector3i from = grid_cell(sphere_center - Vector3(radius, radius, radius), proportions);
			const Vector3i to = grid_cell(sphere_center + Vector3(radius, radius, radius), proportions);
			for (int x = from.x; x <= to.x; x++) {
				for (int y = from.y; y <= to.y; y++) {
					for (int z = from.z; z <= to.z; z++) {
						add_to_cell(grid, Vector3i(x, y, z), simplex);
					}
				}
			}
		}

		faces.clear();
		face_map.clear();
	}

	// Keep the simplices that neither touch the root nor are flat.
	result.resize(simplices.size());
	OutputSimplex *out = result.ptrw();
	int written = 0;
	for (SimplexList::Element *element = simplices.front(); element; element = element->next()) {
		Simplex *simplex = element->get();
		bool keep = true;
		for (int k = 0; k < 4; k++) {
			if (simplex->points[k] >= n) {
				keep = false;
			}
		}
		if (keep && !simplex_is_flat(input, *simplex)) {
			for (int k = 0; k < 4; k++) {
				out[written].points[k] = simplex->points[k];
			}
			written++;
		}
		memdelete(simplex);
	}
	result.resize(written);

	simplices.clear();
	memdelete_arr(grid);
	return result;
}
