#include "core/math/transform_2d.h"

#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <utility>

namespace transform_2d_local {

// Makes the two axes a pure rotation by p_rot, each of unit length.
void set_rotation_axes(Vector2 (&r_columns)[3], real_t p_rot) {
	const real_t cr = Math::cos(p_rot);
	const real_t sr = Math::sin(p_rot);
	r_columns[0][0] = cr;
	r_columns[0][1] = sr;
	r_columns[1][0] = -sr;
	r_columns[1][1] = cr;
}

// p_map applied to every point of p_array. A failed allocation leaves the
// result empty rather than short.
template <typename Map>
PackedVector2Array map_points(const PackedVector2Array &p_array, Map p_map) {
	PackedVector2Array array;
	array.resize(p_array.size());
	const Vector2 *r = p_array.ptr();
	Vector2 *w = array.ptrw();
	for (int64_t i = 0; i < array.size(); i++) {
		w[i] = p_map(r[i]);
	}
	return array;
}

} // namespace transform_2d_local

PackedVector2Array Transform2D::xform(const PackedVector2Array &p_array) const {
	return transform_2d_local::map_points(p_array, [this](const Vector2 &p_point) { return xform(p_point); });
}

PackedVector2Array Transform2D::xform_inv(const PackedVector2Array &p_array) const {
	return transform_2d_local::map_points(p_array, [this](const Vector2 &p_point) { return xform_inv(p_point); });
}

void Transform2D::invert() {
	// Transposing is the inverse of a rotation basis only.
	std::swap(columns[0][1], columns[1][0]);
	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::inverse() const {
	Transform2D inv = *this;
	inv.invert();
	return inv;
}

void Transform2D::affine_invert() {
	const real_t det = determinant();
	const real_t idet = 1.0f / det;

	std::swap(columns[0][0], columns[1][1]);
	columns[0] *= Vector2(idet, -idet);
	columns[1] *= Vector2(-idet, idet);

	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::affine_inverse() const {
	Transform2D inv = *this;
	inv.affine_invert();
	return inv;
}

void Transform2D::rotate(real_t p_angle) {
	*this = Transform2D(p_angle, Vector2()) * (*this);
}

real_t Transform2D::get_skew() const {
	const real_t det = determinant();
	const real_t d = columns[0].normalized().dot(Math::sign(det) * columns[1].normalized());
	// Rounding can push the cosine of parallel axes just past +-1.
	const real_t half_pi = real_t(Math::PI * 0.5);
	if (d < -1.0f) {
		return half_pi;
	}
	if (d > 1.0f) {
		return -half_pi;
	}
	return Math::acos(d) - half_pi;
}

void Transform2D::set_skew(real_t p_angle) {
	const real_t det = determinant();
	columns[1] = Math::sign(det) * columns[0].rotated(real_t(Math::PI * 0.5) + p_angle).normalized() * columns[1].length();
}

real_t Transform2D::get_rotation() const {
	return Math::atan2(columns[0].y, columns[0].x);
}

void Transform2D::set_rotation(real_t p_rot) {
	const Vector2 scale = get_scale();
	transform_2d_local::set_rotation_axes(columns, p_rot);
	set_scale(scale);
}

Transform2D::Transform2D(real_t p_rot, const Vector2 &p_pos) {
	transform_2d_local::set_rotation_axes(columns, p_rot);
	columns[2] = p_pos;
}

Transform2D::Transform2D(real_t p_rot, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_pos) {
	columns[0][0] = Math::cos(p_rot) * p_scale.x;
	columns[1][1] = Math::cos(p_rot + p_skew) * p_scale.y;
	columns[1][0] = -Math::sin(p_rot + p_skew) * p_scale.y;
	columns[0][1] = Math::sin(p_rot) * p_scale.x;
	columns[2] = p_pos;
}

Vector2 Transform2D::get_scale() const {
	const real_t det_sign = Math::sign(determinant());
	return Vector2(columns[0].length(), det_sign * columns[1].length());
}

void Transform2D::set_scale(const Vector2 &p_scale) {
	columns[0].normalize();
	columns[1].normalize();
	columns[0] *= p_scale.x;
	columns[1] *= p_scale.y;
}

void Transform2D::scale(const Vector2 &p_scale) {
	scale_basis(p_scale);
	columns[2] *= p_scale;
}

void Transform2D::scale_basis(const Vector2 &p_scale) {
	columns[0][0] *= p_scale.x;
	columns[0][1] *= p_scale.y;
	columns[1][0] *= p_scale.x;
	columns[1][1] *= p_scale.y;
}

void Transform2D::translate_local(real_t p_tx, real_t p_ty) {
	translate_local(Vector2(p_tx, p_ty));
}

void Transform2D::translate_local(const Vector2 &p_translation) {
	columns[2] += basis_xform(p_translation);
}

void Transform2D::orthonormalize() {
	// Gram-Schmidt: keep the x direction, make y perpendicular to it.
	Vector2 x = columns[0];
	Vector2 y = columns[1];

	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();

	columns[0] = x;
	columns[1] = y;
}

Transform2D Transform2D::orthonormalized() const {
	Transform2D ortho = *this;
	ortho.orthonormalize();
	return ortho;
}

bool Transform2D::is_conformal() const {
	// Not flipped.
	if (Math::is_equal_approx(columns[0][0], columns[1][1]) && Math::is_equal_approx(columns[0][1], -columns[1][0])) {
		return true;
	}
	// Flipped.
	if (Math::is_equal_approx(columns[0][0], -columns[1][1]) && Math::is_equal_approx(columns[0][1], columns[1][0])) {
		return true;
	}
	return false;
}

bool Transform2D::is_equal_approx(const Transform2D &p_transform) const {
	return columns[0].is_equal_approx(p_transform.columns[0]) && columns[1].is_equal_approx(p_transform.columns[1]) && columns[2].is_equal_approx(p_transform.columns[2]);
}

bool Transform2D::is_finite() const {
	return columns[0].is_finite() && columns[1].is_finite() && columns[2].is_finite();
}

bool Transform2D::is_same(const Transform2D &p_transform) const {
	return columns[0].is_same(p_transform.columns[0]) && columns[1].is_same(p_transform.columns[1]) && columns[2].is_same(p_transform.columns[2]);
}

Transform2D Transform2D::looking_at(const Vector2 &p_target) const {
	// Keep the rotation and the origin, drop scale and skew.
	Transform2D return_trans = Transform2D(get_rotation(), get_origin());
	// The target's angle seen from that pure rotation. Going through this
	// transform's own basis instead would misread the angle under skew.
	const Vector2 target_position = return_trans.xform_inv(p_target);
	return_trans.set_rotation(return_trans.get_rotation() + target_position.angle());
	return return_trans;
}

bool Transform2D::operator==(const Transform2D &p_transform) const {
	for (int i = 0; i < 3; i++) {
		if (columns[i] != p_transform.columns[i]) {
			return false;
		}
	}
	return true;
}

bool Transform2D::operator!=(const Transform2D &p_transform) const {
	return !(*this == p_transform);
}

void Transform2D::operator*=(const Transform2D &p_transform) {
	// Everything below reads the old basis; only the origin changes first.
	columns[2] = xform(p_transform.columns[2]);
	const Vector2 x = basis_xform(p_transform.columns[0]);
	const Vector2 y = basis_xform(p_transform.columns[1]);
	columns[0] = x;
	columns[1] = y;
}

Transform2D Transform2D::operator*(const Transform2D &p_transform) const {
	Transform2D t = *this;
	t *= p_transform;
	return t;
}

Transform2D Transform2D::scaled(const Vector2 &p_scale) const {
	// Parent frame: the origin is scaled too.
	Transform2D copy = *this;
	copy.scale(p_scale);
	return copy;
}

Transform2D Transform2D::scaled_local(const Vector2 &p_scale) const {
	return Transform2D(columns[0] * p_scale.x, columns[1] * p_scale.y, columns[2]);
}

Transform2D Transform2D::untranslated() const {
	Transform2D copy = *this;
	copy.columns[2] = Vector2();
	return copy;
}

Transform2D Transform2D::translated(const Vector2 &p_offset) const {
	return Transform2D(columns[0], columns[1], columns[2] + p_offset);
}

Transform2D Transform2D::translated_local(const Vector2 &p_offset) const {
	return Transform2D(columns[0], columns[1], columns[2] + basis_xform(p_offset));
}

Transform2D Transform2D::rotated(real_t p_angle) const {
	// Parent frame: the origin turns about the parent's origin.
	return Transform2D(p_angle, Vector2()) * (*this);
}

Transform2D Transform2D::rotated_local(real_t p_angle) const {
	// Local frame: the origin stays.
	return (*this) * Transform2D(p_angle, Vector2());
}

real_t Transform2D::determinant() const {
	return columns[0].x * columns[1].y - columns[0].y * columns[1].x;
}

Transform2D Transform2D::interpolate_with(const Transform2D &p_transform, real_t p_weight) const {
	return Transform2D(
			Math::lerp_angle(get_rotation(), p_transform.get_rotation(), p_weight),
			get_scale().lerp(p_transform.get_scale(), p_weight),
			Math::lerp_angle(get_skew(), p_transform.get_skew(), p_weight),
			get_origin().lerp(p_transform.get_origin(), p_weight));
}

void Transform2D::operator*=(real_t p_val) {
	columns[0] *= p_val;
	columns[1] *= p_val;
	columns[2] *= p_val;
}

Transform2D Transform2D::operator*(real_t p_val) const {
	Transform2D ret(*this);
	ret *= p_val;
	return ret;
}

void Transform2D::operator/=(real_t p_val) {
	columns[0] /= p_val;
	columns[1] /= p_val;
	columns[2] /= p_val;
}

Transform2D Transform2D::operator/(real_t p_val) const {
	Transform2D ret(*this);
	ret /= p_val;
	return ret;
}

Transform2D::operator String() const {
	return "[X: " + String(columns[0]) +
		   ", Y: " + String(columns[1]) +
		   ", O: " + String(columns[2]) + "]";
}
