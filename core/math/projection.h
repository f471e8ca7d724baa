#pragma once

// Projection: a 4x4 matrix of 32-bit floats for camera projections, stored
// as four Vector4 columns (columns[i][j] is column i, row j). Vectors are
// column vectors: xform(v) sums columns[i] * v[i], and a * b applies b first.
//
// Clip space follows the OpenGL convention unless a depth correction is
// applied: the camera looks down -Z, depth maps to [-1, 1] and the divide
// uses row 3. The default value is the identity.

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class String;

struct [[nodiscard]] Projection {
	// The six frustum planes; their normals point out of the frustum.
	enum Planes {
		PLANE_NEAR,
		PLANE_FAR,
		PLANE_LEFT,
		PLANE_TOP,
		PLANE_RIGHT,
		PLANE_BOTTOM
	};

	Vector4 columns[4] = {
		Vector4(1, 0, 0, 0),
		Vector4(0, 1, 0, 0),
		Vector4(0, 0, 1, 0),
		Vector4(0, 0, 0, 1),
	};

	QUARN_FORCE_INLINE const Vector4 &operator[](int p_axis) const { return columns[p_axis]; }
	QUARN_FORCE_INLINE Vector4 &operator[](int p_axis) { return columns[p_axis]; }

	real_t determinant() const;
	void set_identity();
	void set_zero();
	void set_light_bias();
	// Maps [0, 1] onto the rectangle of a shadow atlas.
	void set_light_atlas_rect(const Rect2 &p_rect);

	// A symmetric perspective. With p_flip_fov the angle is horizontal.
	// Returns silently, leaving the matrix unchanged, when the depth range,
	// the aspect or the angle's sine is zero.
	void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false);
	// One eye of a stereo pair: p_eye 1 is left, 2 right, anything else mono.
	void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist);
	// A lens-based stereo frustum keeping the display width; an eye other
	// than 1 or 2 leaves the matrix unchanged.
	void set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far);
	// No range is checked: empty ranges give infinities.
	void set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
	void set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov = false);
	// Reports and leaves the matrix unchanged for an empty range (right <=
	// left, top <= bottom or far <= near, checked in that order).
	void set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
	void set_frustum(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov = false);
	// Remaps clip depth to [0, 1] (remap_z), reverses it (reverse_z) and
	// flips Y.
	void set_depth_correction(bool p_flip_y = true, bool p_reverse_z = true, bool p_remap_z = true);
	void adjust_perspective_znear(real_t p_new_znear);

	static Projection create_depth_correction(bool p_flip_y);
	static Projection create_light_atlas_rect(const Rect2 &p_rect);
	static Projection create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false);
	static Projection create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist);
	static Projection create_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far);
	static Projection create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
	static Projection create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov = false);
	static Projection create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
	static Projection create_frustum_aspect(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov = false);
	static Projection create_fit_aabb(const AABB &p_aabb);
	Projection perspective_znear_adjusted(real_t p_new_znear) const;

	// The plane of the Planes table, normalised; another index gives the
	// all-zero plane.
	Plane get_projection_plane(int p_plane) const;
	Projection flipped_y() const;
	Projection jitter_offseted(const Vector2 &p_offset) const;

	// The vertical angle, in degrees, that goes with a horizontal one.
	static real_t get_fovy(real_t p_fovx, real_t p_aspect);

	// The getters read camera parameters back from matrices built by the
	// setters; they test nothing.
	real_t get_z_far() const;
	real_t get_z_near() const;
	real_t get_aspect() const;
	// Horizontal field of view in degrees.
	real_t get_fov() const;
	bool is_orthogonal() const;

	// The six planes in Planes order, carried through p_transform.
	Vector<Plane> get_projection_planes(const Transform3D &p_transform) const;

	// The eight frustum corners (far ones first) carried through
	// p_transform. Reports and returns false when three planes have no
	// single common point; corners found before then stay written.
	bool get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const;
	Vector2 get_viewport_half_extents() const;
	Vector2 get_far_plane_half_extents() const;

	// Gaussian elimination with partial pivoting. A zero pivot is reported
	// and leaves the matrix unchanged.
	void invert();
	Projection inverse() const;

	Projection operator*(const Projection &p_matrix) const;

	Vector4 xform(const Vector4 &p_vec4) const;
	// Applies the transposed matrix.
	Vector4 xform_inv(const Vector4 &p_vec4) const;

	// "[X: (..), Y: (..), Z: (..), W: (..)]": the four columns.
	operator String() const;

	void scale_translate_to_fit(const AABB &p_aabb);
	void add_jitter_offset(const Vector2 &p_offset);
	void make_scale(const Vector3 &p_scale);
	// Pixels per unit of the near plane's width, truncated toward zero.
	int get_pixels_per_meter(int p_for_pixel_width) const;
	// The basis from the first three rows of columns 0 to 2, the origin
	// from column 3; row 3 is dropped.
	operator Transform3D() const;

	void flip_y();

	// Exact: a NaN makes them unequal.
	bool operator==(const Projection &p_cam) const;
	bool operator!=(const Projection &p_cam) const { return !(*this == p_cam); }
	// Each element equal or both NaN.
	bool is_same(const Projection &p_cam) const;

	real_t get_lod_multiplier() const;

	Projection() = default;
	Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w) :
			columns { p_x, p_y, p_z, p_w } {}
	// Columns (x, 0), (y, 0), (z, 0), (origin, 1).
	Projection(const Transform3D &p_transform);
};
