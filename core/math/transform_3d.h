#pragma once

// Transform3D: a 3-D affine transform, a Basis (rotation, scale, shear)
// followed by a translation. A point p maps to basis.xform(p) + origin; the
// basis columns are the transformed X, Y and Z axes.
//
// Global operations multiply from the left and move the origin with them;
// the _local forms multiply the basis from the right (or move along the
// transform's own axes) and leave the origin where it is. A plain value:
// nothing here reports errors of its own.

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class String;

struct [[nodiscard]] Transform3D {
	Basis basis;
	Vector3 origin;

	// Inverse for an orthonormal basis only (the basis is transposed); a
	// scaled or sheared transform gives a wrong result. No check is made.
	void invert();
	Transform3D inverse() const;

	// Inverse for any invertible basis; a singular one gives non-finite
	// values.
	void affine_invert();
	Transform3D affine_inverse() const;

	// Global: the rotation is applied after this transform (origin included).
	// The axis is used as given, not normalised.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Transform3D rotated(const Vector3 &p_axis, real_t p_angle) const;
	// Rotates the basis only; the origin stays.
	void rotate_basis(const Vector3 &p_axis, real_t p_angle);
	// Local: the rotation is applied before this transform; the origin stays.
	Transform3D rotated_local(const Vector3 &p_axis, real_t p_angle) const;

	// Global: scales the basis rows and the origin.
	void scale(const Vector3 &p_scale);
	Transform3D scaled(const Vector3 &p_scale) const;
	void scale_basis(const Vector3 &p_scale);
	// Local: scales the basis columns; the origin stays.
	Transform3D scaled_local(const Vector3 &p_scale) const;

	// Moves the origin along the transform's own axes.
	void translate_local(real_t p_tx, real_t p_ty, real_t p_tz);
	void translate_local(const Vector3 &p_translation);
	// Moves the origin in the parent frame.
	Transform3D translated(const Vector3 &p_translation) const;
	Transform3D translated_local(const Vector3 &p_translation) const;

	// The basis turned to look at p_target from the current origin. Reports
	// what Basis::looking_at reports for colinear or zero up vectors.
	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false) const;
	void set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	// Interpolates scale, rotation (spherically) and origin separately. A
	// mirrored transform keeps its mirroring; shear is lost.
	Transform3D interpolate_with(const Transform3D &p_transform, real_t p_c) const;

	void orthonormalize();
	Transform3D orthonormalized() const;
	// Keeps the signed scale of each axis.
	void orthogonalize();
	Transform3D orthogonalized() const;

	bool is_equal_approx(const Transform3D &p_transform) const;
	// Each float equal or both NaN.
	bool is_same(const Transform3D &p_transform) const;
	bool is_finite() const;

	// Exact: a NaN makes them unequal.
	bool operator==(const Transform3D &p_transform) const;
	bool operator!=(const Transform3D &p_transform) const;

	QUARN_FORCE_INLINE Vector3 xform(const Vector3 &p_vector) const;
	// Applies the transposed basis: exact only for an orthonormal basis.
	QUARN_FORCE_INLINE Vector3 xform_inv(const Vector3 &p_vector) const;

	// The plane's normal goes through the inverse-transpose of the basis and
	// is normalised.
	QUARN_FORCE_INLINE Plane xform(const Plane &p_plane) const;
	QUARN_FORCE_INLINE Plane xform_inv(const Plane &p_plane) const;

	// The exact bounds of the transformed box.
	QUARN_FORCE_INLINE AABB xform(const AABB &p_aabb) const;
	// The bounds of the eight corners carried back.
	QUARN_FORCE_INLINE AABB xform_inv(const AABB &p_aabb) const;

	// A new array, element by element.
	PackedVector3Array xform(const PackedVector3Array &p_array) const;
	PackedVector3Array xform_inv(const PackedVector3Array &p_array) const;

	// Composition: (a * b) applies b first.
	void operator*=(const Transform3D &p_transform);
	Transform3D operator*(const Transform3D &p_transform) const;
	// All twelve floats.
	void operator*=(real_t p_val);
	Transform3D operator*(real_t p_val) const;
	void operator/=(real_t p_val);
	Transform3D operator/(real_t p_val) const;

	// "[X: (..), Y: (..), Z: (..), O: (..)]": the basis columns and origin.
	operator String() const;

	void set(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz, real_t p_tx, real_t p_ty, real_t p_tz) {
		basis.set(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz);
		origin.x = p_tx;
		origin.y = p_ty;
		origin.z = p_tz;
	}

	Transform3D() = default;
	Transform3D(const Basis &p_basis, const Vector3 &p_origin = Vector3()) :
			basis(p_basis),
			origin(p_origin) {}
	// The three axes become the basis columns.
	Transform3D(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z, const Vector3 &p_origin) :
			origin(p_origin) {
		basis.set_columns(p_x, p_y, p_z);
	}
	// Basis rows, then the origin.
	Transform3D(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz, real_t p_ox, real_t p_oy, real_t p_oz) {
		set(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz, p_ox, p_oy, p_oz);
	}
};

QUARN_FORCE_INLINE Vector3 Transform3D::xform(const Vector3 &p_vector) const {
	return Vector3(
			basis[0].dot(p_vector) + origin.x,
			basis[1].dot(p_vector) + origin.y,
			basis[2].dot(p_vector) + origin.z);
}

QUARN_FORCE_INLINE Vector3 Transform3D::xform_inv(const Vector3 &p_vector) const {
	const Vector3 v = p_vector - origin;
	return Vector3(
			(basis.rows[0][0] * v.x) + (basis.rows[1][0] * v.y) + (basis.rows[2][0] * v.z),
			(basis.rows[0][1] * v.x) + (basis.rows[1][1] * v.y) + (basis.rows[2][1] * v.z),
			(basis.rows[0][2] * v.x) + (basis.rows[1][2] * v.y) + (basis.rows[2][2] * v.z));
}

QUARN_FORCE_INLINE Plane Transform3D::xform(const Plane &p_plane) const {
	Basis b = basis.inverse();
	b.transpose();

	Vector3 normal = p_plane.normal;
	const Vector3 point = xform(normal * p_plane.d);

	normal = b.xform(normal);
	normal.normalize();
	return Plane(normal, normal.dot(point));
}

QUARN_FORCE_INLINE Plane Transform3D::xform_inv(const Plane &p_plane) const {
	const Transform3D inv = affine_inverse();
	const Basis basis_transpose = basis.transposed();

	Vector3 normal = p_plane.normal;
	const Vector3 point = inv.xform(normal * p_plane.d);

	normal = basis_transpose.xform(normal);
	normal.normalize();
	return Plane(normal, normal.dot(point));
}

QUARN_FORCE_INLINE AABB Transform3D::xform(const AABB &p_aabb) const {
	// Each output axis is the origin plus, per input axis, the smaller and
	// larger of the two ends scaled by the matrix element: the exact bounds
	// without visiting the corners.
	const Vector3 min = p_aabb.position;
	const Vector3 max = p_aabb.position + p_aabb.size;
	Vector3 tmin, tmax;
	for (int i = 0; i < 3; i++) {
		tmin[i] = tmax[i] = origin[i];
		for (int j = 0; j < 3; j++) {
			const real_t e = basis[i][j] * min[j];
			const real_t f = basis[i][j] * max[j];
			if (e < f) {
				tmin[i] += e;
				tmax[i] += f;
			} else {
				tmin[i] += f;
				tmax[i] += e;
			}
		}
	}
	return AABB(tmin, tmax - tmin);
}

QUARN_FORCE_INLINE AABB Transform3D::xform_inv(const AABB &p_aabb) const {
	const Vector3 &p = p_aabb.position;
	const Vector3 &s = p_aabb.size;
	const Vector3 vertices[8] = {
		Vector3(p.x + s.x, p.y + s.y, p.z + s.z),
		Vector3(p.x + s.x, p.y + s.y, p.z),
		Vector3(p.x + s.x, p.y, p.z + s.z),
		Vector3(p.x + s.x, p.y, p.z),
		Vector3(p.x, p.y + s.y, p.z + s.z),
		Vector3(p.x, p.y + s.y, p.z),
		Vector3(p.x, p.y, p.z + s.z),
		Vector3(p.x, p.y, p.z),
	};

	AABB ret(xform_inv(vertices[0]), Vector3());
	for (int i = 1; i < 8; i++) {
		ret = ret.expand(xform_inv(vertices[i]));
	}
	return ret;
}
