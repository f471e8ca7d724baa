#include "core/math/geometry_3d.h"

#include "core/math/math_funcs.h"
#include "core/templates/local_vector.h"

#include <algorithm>
#include <cstdint>

namespace geometry_3d_voxels {

// Squared Euclidean distance transform of one line (lower envelope of
// parabolas). The line is f[0], f[p_stride], ... f[(p_len - 1) * p_stride];
// p_d, p_v and p_z are scratch of p_len, p_len and p_len + 1 entries.
void edt_line(float *p_f, int64_t p_stride, int64_t p_len, float *p_d, int64_t *p_v, float *p_z) {
	if (p_len <= 0) {
		return;
	}
#define EDT_F(m_i) p_f[(m_i) * p_stride]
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
