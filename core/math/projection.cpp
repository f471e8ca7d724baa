#include "core/math/projection.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <climits>
#include <utility>

real_t Projection::determinant() const {
	return columns[0][3] * columns[1][2] * columns[2][1] * columns[3][0] - columns[0][2] * columns[1][3] * columns[2][1] * columns[3][0] -
		   columns[0][3] * columns[1][1] * columns[2][2] * columns[3][0] + columns[0][1] * columns[1][3] * columns[2][2] * columns[3][0] +
		   columns[0][2] * columns[1][1] * columns[2][3] * columns[3][0] - columns[0][1] * columns[1][2] * columns[2][3] * columns[3][0] -
		   columns[0][3] * columns[1][2] * columns[2][0] * columns[3][1] + columns[0][2] * columns[1][3] * columns[2][0] * columns[3][1] +
		   columns[0][3] * columns[1][0] * columns[2][2] * columns[3][1] - columns[0][0] * columns[1][3] * columns[2][2] * columns[3][1] -
		   columns[0][2] * columns[1][0] * columns[2][3] * columns[3][1] + columns[0][0] * columns[1][2] * columns[2][3] * columns[3][1] +
		   columns[0][3] * columns[1][1] * columns[2][0] * columns[3][2] - columns[0][1] * columns[1][3] * columns[2][0] * columns[3][2] -
		   columns[0][3] * columns[1][0] * columns[2][1] * columns[3][2] + columns[0][0] * columns[1][3] * columns[2][1] * columns[3][2] +
		   columns[0][1] * columns[1][0] * columns[2][3] * columns[3][2] - columns[0][0] * columns[1][1] * columns[2][3] * columns[3][2] -
		   columns[0][2] * columns[1][1] * columns[2][0] * columns[3][3] + columns[0][1] * columns[1][2] * columns[2][0] * columns[3][3] +
		   columns[0][2] * columns[1][0] * columns[2][1] * columns[3][3] - columns[0][0] * columns[1][2] * columns[2][1] * columns[3][3] -
		   columns[0][1] * columns[1][0] * columns[2][2] * columns[3][3] + columns[0][0] * columns[1][1] * columns[2][2] * columns[3][3];
}

void Projection::set_identity() {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[i][j] = (i == j) ? 1 : 0;
		}
	}
}

void Projection::set_zero() {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[i][j] = 0;
		}
	}
}

Plane Projection::get_projection_plane(int p_plane) const {
	// Each plane is a sum or difference of row 3 with another row; the
	// normal is negated so that it points out of the frustum.
	Plane new_plane;

	switch (p_plane) {
		case PLANE_NEAR: {
			new_plane = Plane(columns[0][3] + columns[0][2],
					columns[1][3] + columns[1][2],
					columns[2][3] + columns[2][2],
					columns[3][3] + columns[3][2]);
		} break;
		case PLANE_FAR: {
			new_plane = Plane(columns[0][3] - columns[0][2],
					columns[1][3] - columns[1][2],
					columns[2][3] - columns[2][2],
					columns[3][3] - columns[3][2]);
		} break;
		case PLANE_LEFT: {
			new_plane = Plane(columns[0][3] + columns[0][0],
					columns[1][3] + columns[1][0],
					columns[2][3] + columns[2][0],
					columns[3][3] + columns[3][0]);
		} break;
		case PLANE_TOP: {
			new_plane = Plane(columns[0][3] - columns[0][1],
					columns[1][3] - columns[1][1],
					columns[2][3] - columns[2][1],
					columns[3][3] - columns[3][1]);
		} break;
		case PLANE_RIGHT: {
			new_plane = Plane(columns[0][3] - columns[0][0],
					columns[1][3] - columns[1][0],
					columns[2][3] - columns[2][0],
					columns[3][3] - columns[3][0]);
		} break;
		case PLANE_BOTTOM: {
			new_plane = Plane(columns[0][3] + columns[0][1],
					columns[1][3] + columns[1][1],
					columns[2][3] + columns[2][1],
					columns[3][3] + columns[3][1]);
		} break;
		default: {
			return Plane();
		}
	}

	new_plane.normal = -new_plane.normal;
	new_plane.normalize();
	return new_plane;
}

Projection Projection::create_depth_correction(bool p_flip_y) {
	Projection proj;
	proj.set_depth_correction(p_flip_y);
	return proj;
}

Projection Projection::create_light_atlas_rect(const Rect2 &p_rect) {
	Projection proj;
	proj.set_light_atlas_rect(p_rect);
	return proj;
}

Projection Projection::create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov);
	return proj;
}

Projection Projection::create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov, p_eye, p_intraocular_dist, p_convergence_dist);
	return proj;
}

Projection Projection::create_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	Projection proj;
	proj.set_for_hmd(p_eye, p_aspect, p_intraocular_dist, p_display_width, p_display_to_lens, p_oversample, p_z_near, p_z_far);
	return proj;
}

Projection Projection::create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	Projection proj;
	proj.set_orthogonal(p_left, p_right, p_bottom, p_top, p_znear, p_zfar);
	return proj;
}

Projection Projection::create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	Projection proj;
	proj.set_orthogonal(p_size, p_aspect, p_znear, p_zfar, p_flip_fov);
	return proj;
}

Projection Projection::create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	Projection proj;
	proj.set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far);
	return proj;
}

Projection Projection::create_frustum_aspect(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	Projection proj;
	proj.set_frustum(p_size, p_aspect, p_offset, p_near, p_far, p_flip_fov);
	return proj;
}

Projection Projection::create_fit_aabb(const AABB &p_aabb) {
	Projection proj;
	proj.scale_translate_to_fit(p_aabb);
	return proj;
}

Projection Projection::perspective_znear_adjusted(real_t p_new_znear) const {
	Projection proj = *this;
	proj.adjust_perspective_znear(p_new_znear);
	return proj;
}

Projection Projection::flipped_y() const {
	Projection proj = *this;
	proj.flip_y();
	return proj;
}

Projection Projection::jitter_offseted(const Vector2 &p_offset) const {
	Projection proj = *this;
	proj.add_jitter_offset(p_offset);
	return proj;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}

	const real_t radians = real_t((double(p_fovy_degrees) / 2.0) * 0.017453292519943295);
	const real_t delta_z = p_z_far - p_z_near;
	const real_t sine = Math::sin(radians);

	if ((delta_z == 0) || (sine == 0) || (p_aspect == 0)) {
		return;
	}
	const real_t cotangent = Math::cos(radians) / sine;

	set_identity();

	columns[0][0] = cotangent / p_aspect;
	columns[1][1] = cotangent;
	columns[2][2] = -(p_z_far + p_z_near) / delta_z;
	columns[2][3] = -1;
	columns[3][2] = -2 * p_z_near * p_z_far / delta_z;
	columns[3][3] = 0;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}

	const real_t ymax = real_t(double(p_z_near) * Math::tan((double(p_fovy_degrees) / 2.0) * 0.017453292519943295));
	const real_t xmax = ymax * p_aspect;
	const real_t frustum_shift = real_t((double(p_intraocular_dist) / 2.0) * double(p_z_near) / double(p_convergence_dist));

	real_t left;
	real_t right;
	real_t model_translation;
	switch (p_eye) {
		case 1: { // Left eye.
			left = -xmax + frustum_shift;
			right = xmax + frustum_shift;
			model_translation = p_intraocular_dist / 2.0f;
		} break;
		case 2: { // Right eye.
			left = -xmax - frustum_shift;
			right = xmax - frustum_shift;
			model_translation = -p_intraocular_dist / 2.0f;
		} break;
		default: { // Mono.
			left = -xmax;
			right = xmax;
			model_translation = 0.0f;
		} break;
	}

	set_frustum(left, right, -ymax, ymax, p_z_near, p_z_far);

	// Move the eye sideways by half the eye distance.
	Projection cm;
	cm.columns[3][0] = model_translation;
	*this = *this * cm;
}

void Projection::set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	// The lens sits in front of each eye; f1 is the tangent of the angle
	// toward the nose, f2 toward the outer edge and f3 up and down.
	real_t f1 = real_t((double(p_intraocular_dist) * 0.5) / double(p_display_to_lens));
	real_t f2 = real_t(((double(p_display_width) - double(p_intraocular_dist)) * 0.5) / double(p_display_to_lens));
	real_t f3 = real_t((double(p_display_width) / 4.0) / double(p_display_to_lens));

	// Oversampling widens both sides equally.
	const real_t add = real_t((double(f1 + f2) * (double(p_oversample) - 1.0)) / 2.0);
	f1 += add;
	f2 += add;
	f3 *= p_oversample;

	// The width is kept; the height follows the aspect.
	f3 /= p_aspect;

	switch (p_eye) {
		case 1: { // Left eye.
			set_frustum(-f2 * p_z_near, f1 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
		} break;
		case 2: { // Right eye.
			set_frustum(-f1 * p_z_near, f2 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
		} break;
		default: {
		} break;
	}
}

void Projection::set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	set_identity();

	columns[0][0] = 2.0f / (p_right - p_left);
	columns[3][0] = -((p_right + p_left) / (p_right - p_left));
	columns[1][1] = 2.0f / (p_top - p_bottom);
	columns[3][1] = -((p_top + p_bottom) / (p_top - p_bottom));
	columns[2][2] = -2.0f / (p_zfar - p_znear);
	columns[3][2] = -((p_zfar + p_znear) / (p_zfar - p_znear));
	columns[3][3] = 1.0f;
}

void Projection::set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}

	set_orthogonal(-p_size / 2, +p_size / 2, -p_size / p_aspect / 2, +p_size / p_aspect / 2, p_znear, p_zfar);
}

void Projection::set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	ERR_FAIL_COND(p_right <= p_left);
	ERR_FAIL_COND(p_top <= p_bottom);
	ERR_FAIL_COND(p_far <= p_near);

	const real_t x = 2 * p_near / (p_right - p_left);
	const real_t y = 2 * p_near / (p_top - p_bottom);

	const real_t a = (p_right + p_left) / (p_right - p_left);
	const real_t b = (p_top + p_bottom) / (p_top - p_bottom);
	const real_t c = -(p_far + p_near) / (p_far - p_near);
	const real_t d = -2 * p_far * p_near / (p_far - p_near);

	columns[0][0] = x;
	columns[0][1] = 0;
	columns[0][2] = 0;
	columns[0][3] = 0;
	columns[1][0] = 0;
	columns[1][1] = y;
	columns[1][2] = 0;
	columns[1][3] = 0;
	columns[2][0] = a;
	columns[2][1] = b;
	columns[2][2] = c;
	columns[2][3] = -1;
	columns[3][0] = 0;
	columns[3][1] = 0;
	columns[3][2] = d;
	columns[3][3] = 0;
}

void Projection::set_frustum(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}

	set_frustum(-p_size / 2 + p_offset.x, +p_size / 2 + p_offset.x, -p_size / p_aspect / 2 + p_offset.y, +p_size / p_aspect / 2 + p_offset.y, p_near, p_far);
}

void Projection::set_depth_correction(bool p_flip_y, bool p_reverse_z, bool p_remap_z) {
	columns[0][0] = 1;
	columns[0][1] = 0.0;
	columns[0][2] = 0.0;
	columns[0][3] = 0.0;
	columns[1][0] = 0.0;
	columns[1][1] = p_flip_y ? -1 : 1;
	columns[1][2] = 0.0;
	columns[1][3] = 0.0;
	columns[2][0] = 0.0;
	columns[2][1] = 0.0;
	columns[2][2] = p_remap_z ? (p_reverse_z ? -0.5 : 0.5) : (p_reverse_z ? -1.0 : 1.0);
	columns[2][3] = 0.0;
	columns[3][0] = 0.0;
	columns[3][1] = 0.0;
	columns[3][2] = p_remap_z ? 0.5 : 0.0;
	columns[3][3] = 1.0;
}

void Projection::set_light_bias() {
	columns[0][0] = 0.5;
	columns[0][1] = 0.0;
	columns[0][2] = 0.0;
	columns[0][3] = 0.0;
	columns[1][0] = 0.0;
	columns[1][1] = 0.5;
	columns[1][2] = 0.0;
	columns[1][3] = 0.0;
	columns[2][0] = 0.0;
	columns[2][1] = 0.0;
	columns[2][2] = 0.5;
	columns[2][3] = 0.0;
	columns[3][0] = 0.5;
	columns[3][1] = 0.5;
	columns[3][2] = 0.5;
	columns[3][3] = 1.0;
}

void Projection::set_light_atlas_rect(const Rect2 &p_rect) {
	columns[0][0] = p_rect.size.x;
	columns[0][1] = 0.0;
	columns[0][2] = 0.0;
	columns[0][3] = 0.0;
	columns[1][0] = 0.0;
	columns[1][1] = p_rect.size.y;
	columns[1][2] = 0.0;
	columns[1][3] = 0.0;
	columns[2][0] = 0.0;
	columns[2][1] = 0.0;
	columns[2][2] = 1.0;
	columns[2][3] = 0.0;
	columns[3][0] = p_rect.position.x;
	columns[3][1] = p_rect.position.y;
	columns[3][2] = 0.0;
	columns[3][3] = 1.0;
}

void Projection::adjust_perspective_znear(real_t p_new_znear) {
	const real_t zfar = get_z_far();
	const real_t znear = p_new_znear;

	const real_t delta_z = zfar - znear;
	columns[2][2] = -(zfar + znear) / delta_z;
	columns[3][2] = -2 * znear * zfar / delta_z;
}

real_t Projection::get_fovy(real_t p_fovx, real_t p_aspect) {
	const real_t fovx_radians = p_fovx * 0.017453292f;
	return real_t(Math::atan(double(p_aspect) * Math::tan(double(fovx_radians) * 0.5)) * 2.0 * 57.29577951308232);
}

real_t Projection::get_z_far() const {
	return (columns[3][3] - columns[3][2]) / (columns[2][3] - columns[2][2]);
}

real_t Projection::get_z_near() const {
	return (columns[3][3] + columns[3][2]) / (columns[2][3] + columns[2][2]);
}

real_t Projection::get_aspect() const {
	return columns[1][1] / columns[0][0];
}

real_t Projection::get_fov() const {
	constexpr real_t rad_to_deg = 57.295776f;
	if (columns[2][0] == 0) {
		return Math::atan2(real_t(1), columns[0][0]) * 2 * rad_to_deg;
	}
	// Off-centre: the two halves of the angle differ.
	return (Math::atan2(columns[2][0] + 1, columns[0][0]) - Math::atan2(columns[2][0] - 1, columns[0][0])) * rad_to_deg;
}

bool Projection::is_orthogonal() const {
	return columns[2][3] == 0.0f;
}

Vector<Plane> Projection::get_projection_planes(const Transform3D &p_transform) const {
	Vector<Plane> planes;
	planes.resize(6);
	if (planes.size() != 6) {
		return Vector<Plane>();
	}
	Plane *w = planes.ptrw();
	for (int i = 0; i < 6; i++) {
		w[i] = p_transform.xform(get_projection_plane(i));
	}
	return planes;
}

bool Projection::get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const {
	const Transform3D identity;
	Plane planes[6];
	for (int i = 0; i < 6; i++) {
		planes[i] = identity.xform(get_projection_plane(i));
	}
	const Planes intersections[8][3] = {
		{ PLANE_FAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_FAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_BOTTOM },
	};

	for (int i = 0; i < 8; i++) {
		Vector3 point;
		const Plane a = planes[intersections[i][0]];
		const Plane b = planes[intersections[i][1]];
		const Plane c = planes[intersections[i][2]];
		const bool res = a.intersect_3(b, c, &point);
		ERR_FAIL_COND_V(!res, false);
		p_8points[i] = p_transform.xform(point);
	}

	return true;
}

Vector2 Projection::get_viewport_half_extents() const {
	// The w of a point on the near plane scales the clip-space unit square.
	const real_t w = -get_z_near() * columns[2][3] + columns[3][3];
	return Vector2(w / columns[0][0], w / columns[1][1]);
}

Vector2 Projection::get_far_plane_half_extents() const {
	const real_t w = -get_z_far() * columns[2][3] + columns[3][3];
	return Vector2(w / columns[0][0], w / columns[1][1]);
}

void Projection::invert() {
	// Gaussian elimination on the matrix augmented with the identity; the
	// pivot of each column is the row with the largest magnitude. The
	// matrix is written only once every pivot proved non-zero.
	real_t wtmp[4][8];
	real_t m0, m1, m2, m3, s;
	real_t *r0, *r1, *r2, *r3;

	r0 = wtmp[0];
	r1 = wtmp[1];
	r2 = wtmp[2];
	r3 = wtmp[3];

	for (int j = 0; j < 4; j++) {
		for (int i = 0; i < 4; i++) {
			wtmp[j][i] = columns[i][j];
			wtmp[j][i + 4] = (i == j) ? 1 : 0;
		}
	}

	// Column 0.
	if (Math::abs(r3[0]) > Math::abs(r2[0])) {
		std::swap(r3, r2);
	}
	if (Math::abs(r2[0]) > Math::abs(r1[0])) {
		std::swap(r2, r1);
	}
	if (Math::abs(r1[0]) > Math::abs(r0[0])) {
		std::swap(r1, r0);
	}
	ERR_FAIL_COND(0.0 == r0[0]);

	m1 = r1[0] / r0[0];
	m2 = r2[0] / r0[0];
	m3 = r3[0] / r0[0];
	for (int k = 1; k < 4; k++) {
		s = r0[k];
		r1[k] -= m1 * s;
		r2[k] -= m2 * s;
		r3[k] -= m3 * s;
	}
	for (int k = 4; k < 8; k++) {
		s = r0[k];
		if (s != 0.0f) {
			r1[k] -= m1 * s;
			r2[k] -= m2 * s;
			r3[k] -= m3 * s;
		}
	}

	// Column 1.
	if (Math::abs(r3[1]) > Math::abs(r2[1])) {
		std::swap(r3, r2);
	}
	if (Math::abs(r2[1]) > Math::abs(r1[1])) {
		std::swap(r2, r1);
	}
	ERR_FAIL_COND(0.0 == r1[1]);

	m2 = r2[1] / r1[1];
	m3 = r3[1] / r1[1];
	for (int k = 2; k < 4; k++) {
		r2[k] -= m2 * r1[k];
		r3[k] -= m3 * r1[k];
	}
	for (int k = 4; k < 8; k++) {
		s = r1[k];
		if (s != 0.0f) {
			r2[k] -= m2 * s;
			r3[k] -= m3 * s;
		}
	}

	// Column 2.
	if (Math::abs(r3[2]) > Math::abs(r2[2])) {
		std::swap(r3, r2);
	}
	ERR_FAIL_COND(0.0 == r2[2]);

	m3 = r3[2] / r2[2];
	for (int k = 3; k < 8; k++) {
		r3[k] -= m3 * r2[k];
	}

	// Column 3.
	ERR_FAIL_COND(0.0 == r3[3]);

	// Back-substitution.
	s = 1.0f / r3[3];
	for (int k = 4; k < 8; k++) {
		r3[k] *= s;
	}

	m2 = r2[3];
	s = 1.0f / r2[2];
	for (int k = 4; k < 8; k++) {
		r2[k] = s * (r2[k] - r3[k] * m2);
	}
	m1 = r1[3];
	for (int k = 4; k < 8; k++) {
		r1[k] -= r3[k] * m1;
	}
	m0 = r0[3];
	for (int k = 4; k < 8; k++) {
		r0[k] -= r3[k] * m0;
	}

	m1 = r1[2];
	s = 1.0f / r1[1];
	for (int k = 4; k < 8; k++) {
		r1[k] = s * (r1[k] - r2[k] * m1);
	}
	m0 = r0[2];
	for (int k = 4; k < 8; k++) {
		r0[k] -= r2[k] * m0;
	}

	m0 = r0[1];
	s = 1.0f / r0[0];
	for (int k = 4; k < 8; k++) {
		r0[k] = s * (r0[k] - r1[k] * m0);
	}

	const real_t *rows[4] = { r0, r1, r2, r3 };
	for (int j = 0; j < 4; j++) {
		for (int i = 0; i < 4; i++) {
			columns[i][j] = rows[j][i + 4];
		}
	}
}

Projection Projection::inverse() const {
	Projection proj = *this;
	proj.invert();
	return proj;
}

void Projection::flip_y() {
	for (int i = 0; i < 4; i++) {
		columns[1][i] = -columns[1][i];
	}
}

Projection Projection::operator*(const Projection &p_matrix) const {
	Projection new_matrix;

	for (int j = 0; j < 4; j++) {
		for (int i = 0; i < 4; i++) {
			real_t ab = 0;
			for (int k = 0; k < 4; k++) {
				ab += columns[k][i] * p_matrix.columns[j][k];
			}
			new_matrix.columns[j][i] = ab;
		}
	}

	return new_matrix;
}

Vector4 Projection::xform(const Vector4 &p_vec4) const {
	return Vector4(
			columns[0][0] * p_vec4.x + columns[1][0] * p_vec4.y + columns[2][0] * p_vec4.z + columns[3][0] * p_vec4.w,
			columns[0][1] * p_vec4.x + columns[1][1] * p_vec4.y + columns[2][1] * p_vec4.z + columns[3][1] * p_vec4.w,
			columns[0][2] * p_vec4.x + columns[1][2] * p_vec4.y + columns[2][2] * p_vec4.z + columns[3][2] * p_vec4.w,
			columns[0][3] * p_vec4.x + columns[1][3] * p_vec4.y + columns[2][3] * p_vec4.z + columns[3][3] * p_vec4.w);
}

Vector4 Projection::xform_inv(const Vector4 &p_vec4) const {
	return Vector4(
			columns[0].dot(p_vec4),
			columns[1].dot(p_vec4),
			columns[2].dot(p_vec4),
			columns[3].dot(p_vec4));
}

void Projection::scale_translate_to_fit(const AABB &p_aabb) {
	const Vector3 min = p_aabb.position;
	const Vector3 max = p_aabb.position + p_aabb.size;

	columns[0][0] = 2 / (max.x - min.x);
	columns[1][0] = 0;
	columns[2][0] = 0;
	columns[3][0] = -(max.x + min.x) / (max.x - min.x);

	columns[0][1] = 0;
	columns[1][1] = 2 / (max.y - min.y);
	columns[2][1] = 0;
	columns[3][1] = -(max.y + min.y) / (max.y - min.y);

	columns[0][2] = 0;
	columns[1][2] = 0;
	columns[2][2] = 2 / (max.z - min.z);
	columns[3][2] = -(max.z + min.z) / (max.z - min.z);

	columns[0][3] = 0;
	columns[1][3] = 0;
	columns[2][3] = 0;
	columns[3][3] = 1;
}

void Projection::add_jitter_offset(const Vector2 &p_offset) {
	columns[3][0] += p_offset.x;
	columns[3][1] += p_offset.y;
}

void Projection::make_scale(const Vector3 &p_scale) {
	set_identity();
	columns[0][0] = p_scale.x;
	columns[1][1] = p_scale.y;
	columns[2][2] = p_scale.z;
}

int Projection::get_pixels_per_meter(int p_for_pixel_width) const {
	const real_t width = (-get_z_near() * columns[2][3] + columns[3][3]) * 2 / columns[0][0];
	const real_t pixels = p_for_pixel_width / width;
	// Converting a NaN or an out-of-range value to int is undefined; a
	// degenerate matrix gives 0 or the nearest representable count.
	if (Math::is_nan(pixels)) {
		return 0;
	}
	if (pixels >= real_t(INT_MAX)) {
		return INT_MAX;
	}
	if (pixels <= real_t(INT_MIN)) {
		return INT_MIN;
	}
	return int(pixels);
}

real_t Projection::get_lod_multiplier() const {
	return 2 / columns[0][0];
}

Projection::operator Transform3D() const {
	Transform3D tr;

	tr.basis.rows[0][0] = columns[0][0];
	tr.basis.rows[1][0] = columns[0][1];
	tr.basis.rows[2][0] = columns[0][2];

	tr.basis.rows[0][1] = columns[1][0];
	tr.basis.rows[1][1] = columns[1][1];
	tr.basis.rows[2][1] = columns[1][2];

	tr.basis.rows[0][2] = columns[2][0];
	tr.basis.rows[1][2] = columns[2][1];
	tr.basis.rows[2][2] = columns[2][2];

	tr.origin.x = columns[3][0];
	tr.origin.y = columns[3][1];
	tr.origin.z = columns[3][2];

	return tr;
}

Projection::Projection(const Transform3D &p_transform) {
	const Transform3D &tr = p_transform;
	columns[0][0] = tr.basis.rows[0][0];
	columns[0][1] = tr.basis.rows[1][0];
	columns[0][2] = tr.basis.rows[2][0];
	columns[0][3] = 0.0;
	columns[1][0] = tr.basis.rows[0][1];
	columns[1][1] = tr.basis.rows[1][1];
	columns[1][2] = tr.basis.rows[2][1];
	columns[1][3] = 0.0;
	columns[2][0] = tr.basis.rows[0][2];
	columns[2][1] = tr.basis.rows[1][2];
	columns[2][2] = tr.basis.rows[2][2];
	columns[2][3] = 0.0;
	columns[3][0] = tr.origin.x;
	columns[3][1] = tr.origin.y;
	columns[3][2] = tr.origin.z;
	columns[3][3] = 1.0;
}

bool Projection::operator==(const Projection &p_cam) const {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			if (columns[i][j] != p_cam.columns[i][j]) {
				return false;
			}
		}
	}
	return true;
}

bool Projection::is_same(const Projection &p_cam) const {
	return columns[0].is_same(p_cam.columns[0]) && columns[1].is_same(p_cam.columns[1]) &&
		   columns[2].is_same(p_cam.columns[2]) && columns[3].is_same(p_cam.columns[3]);
}

Projection::operator String() const {
	return "[X: " + String(columns[0]) +
		   ", Y: " + String(columns[1]) +
		   ", Z: " + String(columns[2]) +
		   ", W: " + String(columns[3]) + "]";
}
