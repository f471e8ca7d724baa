#pragma once

// Transform2D: a 2-D affine transform of 32-bit floats, a 2x2 basis plus an
// origin, stored as three columns: the x axis, the y axis and the origin.
// A point p maps to columns[0] * p.x + columns[1] * p.y + columns[2].
// Every operation is total and reports nothing; a singular basis yields
// infinities or NaN where the determinant divides.

#include "core/math/math_funcs.h"
#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/typedefs.h"

class String;
template <typename T>
class Vector;

struct [[nodiscard]] Transform2D {
	// 0: the x axis, 1: the y axis, 2: the origin.
	Vector2 columns[3] = {
		Vector2(1, 0),
		Vector2(0, 1),
		Vector2(),
	};

	QUARN_FORCE_INLINE const Vector2 &operator[](int p_idx) const { return columns[p_idx]; }
	QUARN_FORCE_INLINE Vector2 &operator[](int p_idx) { return columns[p_idx]; }

	// Transposes the basis and carries the origin back: the inverse of a pure
	// rotation only. Use affine_invert for scaled or skewed transforms.
	void invert();
	Transform2D inverse() const;

	// The true inverse of any non-singular transform. A zero determinant is
	// not tested and gives infinities or NaN.
	void affine_invert();
	Transform2D affine_inverse() const;

	void set_rotation(real_t p_rot);
	real_t get_rotation() const;
	real_t get_skew() const;
	void set_skew(real_t p_angle);

	// In the parent frame: global rotation about the parent's origin.
	void rotate(real_t p_angle);
	// Scales the basis rows, so the parent frame's axes; the origin stays.
	void scale_basis(const Vector2 &p_scale);
	// scale_basis, then the origin scaled too.
	void scale(const Vector2 &p_scale);
	void translate_local(real_t p_tx, real_t p_ty);
	void translate_local(const Vector2 &p_translation);

	real_t determinant() const;

	// The x component has the length of the x axis; the y component the
	// length of the y axis, negative when the basis is mirrored.
	Vector2 get_scale() const;
	void set_scale(const Vector2 &p_scale);

	QUARN_FORCE_INLINE const Vector2 &get_origin() const { return columns[2]; }
	QUARN_FORCE_INLINE void set_origin(const Vector2 &p_origin) { columns[2] = p_origin; }

	Transform2D scaled(const Vector2 &p_scale) const;
	Transform2D scaled_local(const Vector2 &p_scale) const;
	Transform2D translated(const Vector2 &p_offset) const;
	Transform2D translated_local(const Vector2 &p_offset) const;
	Transform2D rotated(real_t p_angle) const;
	Transform2D rotated_local(real_t p_angle) const;

	Transform2D untranslated() const;

	void orthonormalize();
	Transform2D orthonormalized() const;
	// A rotation with a uniform scale, mirrored or not.
	bool is_conformal() const;

	bool is_equal_approx(const Transform2D &p_transform) const;
	bool is_finite() const;
	// Each component equal or both NaN: identity, for hashing.
	bool is_same(const Transform2D &p_transform) const;

	// The rotation kept, scale and skew dropped, turned so that the x axis
	// points at p_target (given in the parent frame).
	Transform2D looking_at(const Vector2 &p_target) const;

	// Exact: NaN is never equal.
	bool operator==(const Transform2D &p_transform) const;
	bool operator!=(const Transform2D &p_transform) const;

	// Composition: (a * b).xform(p) == a.xform(b.xform(p)).
	void operator*=(const Transform2D &p_transform);
	Transform2D operator*(const Transform2D &p_transform) const;
	// Every component, the origin included; a zero divisor is not tested.
	void operator*=(real_t p_val);
	Transform2D operator*(real_t p_val) const;
	void operator/=(real_t p_val);
	Transform2D operator/(real_t p_val) const;

	// Decomposes both into rotation, scale, skew and origin and blends each;
	// the angles take the shorter way round.
	Transform2D interpolate_with(const Transform2D &p_transform, real_t p_weight) const;

	// The basis without the origin.
	QUARN_FORCE_INLINE Vector2 basis_xform(const Vector2 &p_vec) const;
	// The transposed basis: the inverse of basis_xform for an orthonormal basis.
	QUARN_FORCE_INLINE Vector2 basis_xform_inv(const Vector2 &p_vec) const;
	QUARN_FORCE_INLINE Vector2 xform(const Vector2 &p_vec) const;
	// The origin removed, then the transposed basis: the inverse of xform for
	// an orthonormal basis.
	QUARN_FORCE_INLINE Vector2 xform_inv(const Vector2 &p_vec) const;
	// The bounding rectangle of the four transformed corners.
	QUARN_FORCE_INLINE Rect2 xform(const Rect2 &p_rect) const;
	QUARN_FORCE_INLINE Rect2 xform_inv(const Rect2 &p_rect) const;
	// Every point of a packed array, into a new array of the same size.
	Vector<Vector2> xform(const Vector<Vector2> &p_array) const;
	Vector<Vector2> xform_inv(const Vector<Vector2> &p_array) const;

	// "[X: (x), Y: (y), O: (origin)]" with the vector texts.
	operator String() const;

	// The identity.
	constexpr Transform2D() = default;

	// The six components column by column: x axis, y axis, origin.
	constexpr Transform2D(real_t p_xx, real_t p_xy, real_t p_yx, real_t p_yy, real_t p_ox, real_t p_oy) :
			columns { Vector2(p_xx, p_xy), Vector2(p_yx, p_yy), Vector2(p_ox, p_oy) } {}

	constexpr Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) :
			columns { p_x, p_y, p_origin } {}

	// A rotation by p_rot radians placed at p_pos.
	Transform2D(real_t p_rot, const Vector2 &p_pos);
	// Rotation, scale of the x and y axes, skew of the y axis, then p_pos.
	Transform2D(real_t p_rot, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_pos);
};

Vector2 Transform2D::basis_xform(const Vector2 &p_vec) const {
	return Vector2(
			columns[0].x * p_vec.x + columns[1].x * p_vec.y,
			columns[0].y * p_vec.x + columns[1].y * p_vec.y);
}

Vector2 Transform2D::basis_xform_inv(const Vector2 &p_vec) const {
	return Vector2(
			columns[0].dot(p_vec),
			columns[1].dot(p_vec));
}

Vector2 Transform2D::xform(const Vector2 &p_vec) const {
	return basis_xform(p_vec) + columns[2];
}

Vector2 Transform2D::xform_inv(const Vector2 &p_vec) const {
	return basis_xform_inv(p_vec - columns[2]);
}

Rect2 Transform2D::xform(const Rect2 &p_rect) const {
	const Vector2 x = columns[0] * p_rect.size.x;
	const Vector2 y = columns[1] * p_rect.size.y;
	const Vector2 pos = xform(p_rect.position);

	Rect2 new_rect(pos, Vector2());
	new_rect = new_rect.expand(pos + x);
	new_rect = new_rect.expand(pos + y);
	new_rect = new_rect.expand(pos + x + y);
	return new_rect;
}

Rect2 Transform2D::xform_inv(const Rect2 &p_rect) const {
	const Vector2 ends[4] = {
		xform_inv(p_rect.position),
		xform_inv(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
		xform_inv(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
		xform_inv(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
	};

	Rect2 new_rect(ends[0], Vector2());
	new_rect = new_rect.expand(ends[1]);
	new_rect = new_rect.expand(ends[2]);
	new_rect = new_rect.expand(ends[3]);
	return new_rect;
}
