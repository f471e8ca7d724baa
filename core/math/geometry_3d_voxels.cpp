#include "core/math/geometry_3d.h"

#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/math/math_funcs.h"
#include "core/templates/local_vector.h"

#include <algorithm>
#include <cstdint>

namespace geometry_3d_voxels {

// Cell byte of the wrapping grid.
enum : uint8_t {
	CELL_SOLID = 0x01, // A face touches the cell.
	CELL_EXTERIOR = 0x02, // Reached from the grid border.
	CELL_STEP_MASK = 0x1C, // Fill step: 0 unvisited, 1-6 last direction tried, 7 done.
	CELL_STEP_SHIFT = 2,
	CELL_BACK_MASK = 0xE0, // Direction back to where the fill came from; 7 at its start.
	CELL_BACK_SHIFT = 5,
};

// Directions of the fill, in the order it tries them: 1 = y + 1, 2 = y - 1,
// 3 = x + 1, 4 = x - 1, 5 = z + 1, 6 = z - 1.
const int fill_dir[7][3] = { { 0, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 1, 0, 0 }, { -1, 0, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
const uint8_t fill_opposite[7] = { 0, 2, 1, 4, 3, 6, 5 };

struct CellGrid {
	LocalVector<uint8_t> cells;
	int len_x = 0;
	int len_y = 0;
	int len_z = 0;

	void init(int p_x, int p_y, int p_z) {
		len_x = p_x;
		len_y = p_y;
		len_z = p_z;
		cells.resize(uint32_t(p_x * p_y * p_z));
		for (uint32_t i = 0; i < cells.size(); i++) {
			cells[i] = 0;
		}
	}
	bool has(int p_x, int p_y, int p_z) const {
		return p_x >= 0 && p_x < len_x && p_y >= 0 && p_y < len_y && p_z >= 0 && p_z < len_z;
	}
	uint8_t &at(int p_x, int p_y, int p_z) {
		return cells[uint32_t((p_x * len_y + p_y) * len_z + p_z)];
	}
};

// Marks every cell touched by p_face inside the region of cells starting at
// (x, y, z) with lengths (len_x, len_y, len_z), halving the region until it
// is one cell.
void _plot_face(CellGrid &p_grid, int x, int y, int z, int len_x, int len_y, int len_z, const Vector3 &p_cell_size, const Face3 &p_face) {
	const AABB aabb(Vector3(x, y, z) * p_cell_size, Vector3(len_x, len_y, len_z) * p_cell_size);
	if (!p_face.intersects_aabb(aabb)) {
		return;
	}
	if (len_x == 1 && len_y == 1 && len_z == 1) {
		p_grid.at(x, y, z) = CELL_SOLID;
		return;
	}

	int div_x = len_x > 1 ? 2 : 1;
	int div_y = len_y > 1 ? 2 : 1;
	int div_z = len_z > 1 ? 2 : 1;
	for (int i = 0; i < div_x; i++) {
		const int nx = i == 0 ? x : x + len_x / 2;
		const int nlen_x = div_x == 1 ? len_x : (i == 0 ? len_x / 2 : len_x - len_x / 2);
		for (int j = 0; j < div_y; j++) {
			const int ny = j == 0 ? y : y + len_y / 2;
			const int nlen_y = div_y == 1 ? len_y : (j == 0 ? len_y / 2 : len_y - len_y / 2);
			for (int k = 0; k < div_z; k++) {
				const int nz = k == 0 ? z : z + len_z / 2;
				const int nlen_z = div_z == 1 ? len_z : (k == 0 ? len_z / 2 : len_z - len_z / 2);
				_plot_face(p_grid, nx, ny, nz, nlen_x, nlen_y, nlen_z, p_cell_size, p_face);
			}
		}
	}
}

// Depth-first flood fill of the empty cells reachable from (x, y, z), marking
// them exterior. The walk keeps its state in the cell bytes: each cell holds
// the last direction it tried and the way back to the cell it was entered
// from, so no stack is needed.
void _mark_outside(CellGrid &p_grid, int x, int y, int z) {
	const int len_x = p_grid.len_x;
	const int len_y = p_grid.len_y;
	const int len_z = p_grid.len_z;

	if (p_grid.at(x, y, z) & (CELL_SOLID | CELL_EXTERIOR)) {
		return;
	}
	p_grid.at(x, y, z) = uint8_t(7 << CELL_BACK_SHIFT);

	while (true) {
		uint8_t &c = p_grid.at(x, y, z);
		uint8_t step = (c & CELL_STEP_MASK) >> CELL_STEP_SHIFT;
		if (step == 0) {
			c |= CELL_EXTERIOR;
		}
		if (step != 7) {
			step++;
		}
		c = uint8_t((c & ~CELL_STEP_MASK) | (step << CELL_STEP_SHIFT));

		if (step == 7) {
			// Every direction tried: go back.
			switch ((c & CELL_BACK_MASK) >> CELL_BACK_SHIFT) {
				case 1: {
					y++;
					ERR_FAIL_COND(y >= len_y);
				} break;
				case 2: {
					y--;
					ERR_FAIL_COND(y < 0);
				} break;
				case 3: {
					x++;
					ERR_FAIL_COND(x >= len_x);
				} break;
				case 4: {
					x--;
					ERR_FAIL_COND(x < 0);
				} break;
				case 5: {
					z++;
					ERR_FAIL_COND(z >= len_z);
				} break;
				case 6: {
					z--;
					ERR_FAIL_COND(z < 0);
				} break;
				case 7: {
					return; // Back at the start: done.
				}
				default: {
					ERR_FAIL();
				}
			}
			continue;
		}

		const int nx = x + fill_dir[step][0];
		const int ny = y + fill_dir[step][1];
		const int nz = z + fill_dir[step][2];
		if (!p_grid.has(nx, ny, nz)) {
			continue;
		}
		uint8_t &n = p_grid.at(nx, ny, nz);
		if (n & (CELL_SOLID | CELL_EXTERIOR)) {
			continue;
		}
		n = uint8_t((n & ~CELL_BACK_MASK) | (fill_opposite[step] << CELL_BACK_SHIFT));
		x = nx;
		y = ny;
		z = nz;
	}
}

// Squared Euclidean distance transform of one line (lower envelope of
// parabolas). The line is f[0], f[p_stride], ... f[(p_len - 1) * p_stride];
// p_d, p_v and p_z are scratch of p_len, p_len and p_len + 1 entries.
void edt_line(float *p_f, int64_t p_stride, int64_t p_len, float *p_d, int64_t *p_v, float *p_z) {
	if (p_len <= 0) {
		return;
	}
#define EDT_F(m_i) p_f[(m_i)*p_stride]
	int64_t k = 0;
	p_v[0] = 0;
	p_z[0] = -1e20f;
	p_z[1] = 1e20f;

	for (int64_t q = 1; q < p_len; q++) {
		float s = ((EDT_F(q) + float(q * q)) - (EDT_F(p_v[k]) + float(p_v[k] * p_v[k]))) / float(2 * q - 2 * p_v[k]);
		while (k > 0 && s <= p_z[k]) {
			k--;
			s = ((EDT_F(q) + float(q * q)) - (EDT_F(p_v[k]) + float(p_v[k] * p_v[k]))) / float(2 * q - 2 * p_v[k]);
		}
		k++;
		p_v[k] = q;
		p_z[k] = s;
		p_z[k + 1] = 1e20f;
	}

	k = 0;
	for (int64_t q = 0; q < p_len; q++) {
		while (p_z[k + 1] < float(q)) {
			k++;
		}
		const int64_t dq = q - p_v[k];
		p_d[q] = float(dq * dq) + EDT_F(p_v[k]);
	}

	for (int64_t q = 0; q < p_len; q++) {
		EDT_F(q) = p_d[q];
	}
#undef EDT_F
}

} // namespace geometry_3d_voxels

Vector<Face3> Geometry3D::wrap_geometry(const Vector<Face3> &p_array, real_t *r_error) {
	using geometry_3d_voxels::CellGrid;

	const int64_t face_count = p_array.size();
	const Face3 *faces = p_array.ptr();

	AABB global_aabb;
	for (int64_t i = 0; i < face_count; i++) {
		ERR_FAIL_COND_V_MSG(!faces[i].vertex[0].is_finite() || !faces[i].vertex[1].is_finite() || !faces[i].vertex[2].is_finite(), Vector<Face3>(), "Faces to wrap must have finite vertices.");
		if (i == 0) {
			global_aabb = faces[i].get_aabb();
		} else {
			global_aabb.merge_with(faces[i].get_aabb());
		}
	}
	global_aabb.position -= Vector3(0.01f, 0.01f, 0.01f);
	global_aabb.size += Vector3(0.02f, 0.02f, 0.02f);

	// Cells of at least one unit, at most 20 per axis.
	int div[3];
	for (int i = 0; i < 3; i++) {
		const real_t s = global_aabb.size[i];
		div[i] = s < 20 ? int(s) + 1 : 20;
	}
	const Vector3 cell_size = global_aabb.size / Vector3(div[0], div[1], div[2]);

	CellGrid grid;
	grid.init(div[0], div[1], div[2]);

	for (int64_t i = 0; i < face_count; i++) {
		Face3 f = faces[i];
		for (int j = 0; j < 3; j++) {
			f.vertex[j] -= global_aabb.position;
		}
		geometry_3d_voxels::_plot_face(grid, 0, 0, 0, div[0], div[1], div[2], cell_size, f);
	}

	// Fill from every border cell.
	for (int x = 0; x < div[0]; x++) {
		for (int y = 0; y < div[1]; y++) {
			geometry_3d_voxels::_mark_outside(grid, x, y, 0);
			geometry_3d_voxels::_mark_outside(grid, x, y, div[2] - 1);
		}
	}
	for (int z = 0; z < div[2]; z++) {
		for (int y = 0; y < div[1]; y++) {
			geometry_3d_voxels::_mark_outside(grid, 0, y, z);
			geometry_3d_voxels::_mark_outside(grid, div[0] - 1, y, z);
		}
	}
	for (int x = 0; x < div[0]; x++) {
		for (int z = 0; z < div[2]; z++) {
			geometry_3d_voxels::_mark_outside(grid, x, 0, z);
			geometry_3d_voxels::_mark_outside(grid, x, div[1] - 1, z);
		}
	}

	// Sides +x, +y, +z, -x, -y, -z and their corners; corner code c is the
	// point ((c >> 2) & 1, (c >> 1) & 1, c & 1) of the cell.
	static const int side_offset[6][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } };
	static const int side_corners[6][4] = { { 7, 6, 4, 5 }, { 7, 3, 2, 6 }, { 7, 5, 1, 3 }, { 0, 2, 3, 1 }, { 0, 1, 5, 4 }, { 0, 4, 6, 2 } };

	Vector<Face3> wrapped;
	for (int x = 0; x < div[0]; x++) {
		for (int y = 0; y < div[1]; y++) {
			for (int z = 0; z < div[2]; z++) {
				if (grid.at(x, y, z) & geometry_3d_voxels::CELL_EXTERIOR) {
					continue;
				}
				for (int s = 0; s < 6; s++) {
					const int nx = x + side_offset[s][0];
					const int ny = y + side_offset[s][1];
					const int nz = z + side_offset[s][2];
					if (grid.has(nx, ny, nz) && !(grid.at(nx, ny, nz) & geometry_3d_voxels::CELL_EXTERIOR)) {
						continue;
					}
					Vector3 p[4];
					for (int c = 0; c < 4; c++) {
						const int code = side_corners[s][c];
						const Vector3 corner(real_t((code >> 2) & 1) + x, real_t((code >> 1) & 1) + y, real_t(code & 1) + z);
						p[c] = corner * cell_size + global_aabb.position;
					}
					wrapped.push_back(Face3(p[0], p[1], p[2]));
					wrapped.push_back(Face3(p[2], p[3], p[0]));
				}
			}
		}
	}

	if (r_error) {
		*r_error = cell_size.length();
	}
	return wrapped;
}

Vector<uint32_t> Geometry3D::generate_edf(const Vector<bool> &p_voxels, const Vector3i &p_size, bool p_negative) {
	ERR_FAIL_COND_V_MSG(p_size.x < 0 || p_size.y < 0 || p_size.z < 0, Vector<uint32_t>(), "The grid size must not be negative.");
	// The cell count must fit the 32-bit count, or the check below could pass
	// on a wrapped-around product.
	uint64_t full_count = 0;
	if (p_size.x > 0 && p_size.y > 0 && p_size.z > 0) {
		const uint64_t xy = uint64_t(p_size.x) * uint64_t(p_size.y);
		full_count = xy > UINT32_MAX ? uint64_t(UINT32_MAX) + 1 : xy * uint64_t(p_size.z);
	}
	ERR_FAIL_COND_V_MSG(full_count > UINT32_MAX, Vector<uint32_t>(), "The grid holds more cells than a 32-bit count allows.");

	const uint32_t float_count = uint32_t(full_count);
	ERR_FAIL_COND_V((uint32_t)p_voxels.size() != float_count, Vector<uint32_t>());

	Vector<uint32_t> ret;
	if (float_count == 0) {
		return ret;
	}

	LocalVector<float> work;
	work.resize(float_count);
	const bool *voxels = p_voxels.ptr();
	for (uint32_t i = 0; i < float_count; i++) {
		work[i] = voxels[i] != p_negative ? 0.0f : 1e20f;
	}

	const int64_t sx = p_size.x;
	const int64_t sy = p_size.y;
	const int64_t sz = p_size.z;
	const int64_t longest = std::max(sx, std::max(sy, sz));

	// Line scratch, shared by every line.
	LocalVector<float> d;
	LocalVector<int64_t> v;
	LocalVector<float> z;
	d.resize(uint32_t(longest));
	v.resize(uint32_t(longest));
	z.resize(uint32_t(longest + 1));

	float *w = work.ptr();
	for (int64_t y = 0; y < sy; y++) {
		for (int64_t x = 0; x < sx; x++) {
			geometry_3d_voxels::edt_line(w + x + y * sx, sx * sy, sz, d.ptr(), v.ptr(), z.ptr());
		}
	}
	for (int64_t zz = 0; zz < sz; zz++) {
		for (int64_t x = 0; x < sx; x++) {
			geometry_3d_voxels::edt_line(w + x + zz * sx * sy, sx, sy, d.ptr(), v.ptr(), z.ptr());
		}
	}
	for (int64_t zz = 0; zz < sz; zz++) {
		for (int64_t y = 0; y < sy; y++) {
			geometry_3d_voxels::edt_line(w + y * sx + zz * sx * sy, 1, sx, d.ptr(), v.ptr(), z.ptr());
		}
	}

	ret.resize(float_count);
	uint32_t *out = ret.ptrw();
	for (uint32_t i = 0; i < float_count; i++) {
		// A grid without sources gives sqrt(1e20) = 1e10, which keeps only its
		// low 32 bits.
		out[i] = uint32_t(uint64_t(Math::sqrt(w[i])));
	}
	return ret;
}

Vector<int8_t> Geometry3D::generate_sdf8(const Vector<uint32_t> &p_positive, const Vector<uint32_t> &p_negative) {
	ERR_FAIL_COND_V(p_positive.size() != p_negative.size(), Vector<int8_t>());
	Vector<int8_t> sdf8;
	const int64_t s = p_positive.size();
	sdf8.resize(s);
	const uint32_t *pos = p_positive.ptr();
	const uint32_t *neg = p_negative.ptr();
	int8_t *out = sdf8.ptrw();
	for (int64_t i = 0; i < s; i++) {
		// Both as signed 32-bit values; the difference is taken wide so it cannot overflow.
		const int64_t diff = int64_t(int32_t(pos[i])) - int64_t(int32_t(neg[i]));
		out[i] = int8_t(std::min<int64_t>(std::max<int64_t>(diff, -128), 127));
	}
	return sdf8;
}
