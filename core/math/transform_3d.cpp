#include "core/math/transform_3d.h"

#include "core/string/ustring.h"

void Transform3D::invert() {
	basis.transpose();
	origin = basis.xform(-origin);
}

Transform3D Transform3D::inverse() const {
	// Copy, then invert in place: the basis is transposed before the origin
	// is carried through it.
	Transform3D ret = *this;
	ret.invert();
	return ret;
}

void Transform3D::affine_invert() {
	basis.invert();
	origin = basis.xform(-origin);
}

Transform3D Transform3D::affine_inverse() const {
	Transform3D ret = *this;
	ret.affine_invert();
	return ret;
}

void Transform3D::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated(p_axis, p_angle);
}

Transform3D Transform3D::rotated(const Vector3 &p_axis, real_t p_angle) const {
	const Basis r(p_axis, p_angle);
	return Transform3D(r * basis, r.xform(origin));
}

void Transform3D::rotate_basis(const Vector3 &p_axis, real_t p_angle) {
	basis.rotate(p_axis, p_angle);
}

Transform3D Transform3D::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	const Basis r(p_axis, p_angle);
	return Transform3D(basis * r, origin);
}

void Transform3D::scale(const Vector3 &p_scale) {
	basis.scale(p_scale);
	origin *= p_scale;
}

Transform3D Transform3D::scaled(const Vector3 &p_scale) const {
	return Transform3D(basis.scaled(p_scale), origin * p_scale);
}

void Transform3D::scale_basis(const Vector3 &p_scale) {
	basis.scale(p_scale);
}

Transform3D Transform3D::scaled_local(const Vector3 &p_scale) const {
	return Transform3D(basis.scaled_local(p_scale), origin);
}

void Transform3D::translate_local(real_t p_tx, real_t p_ty, real_t p_tz) {
	translate_local(Vector3(p_tx, p_ty, p_tz));
}

void Transform3D::translate_local(const Vector3 &p_translation) {
	for (int i = 0; i < 3; i++) {
		origin[i] += basis[i].dot(p_translation);
	}
}

Transform3D Transform3D::translated(const Vector3 &p_translation) const {
	return Transform3D(basis, origin + p_translation);
}

Transform3D Transform3D::translated_local(const Vector3 &p_translation) const {
	return Transform3D(basis, origin + basis.xform(p_translation));
}

Transform3D Transform3D::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) const {
	Transform3D t = *this;
	t.basis = Basis::looking_at(p_target - origin, p_up, p_use_model_front);
	return t;
}

void Transform3D::set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	basis = Basis::looking_at(p_target - p_eye, p_up, p_use_model_front);
	origin = p_eye;
}

Transform3D Transform3D::interpolate_with(const Transform3D &p_transform, real_t p_c) const {
	Transform3D interp;

	const Vector3 src_scale = basis.get_scale();
	const Quaternion src_rot = basis.get_rotation_quaternion();
	const Vector3 src_loc = origin;

	const Vector3 dst_scale = p_transform.basis.get_scale();
	const Quaternion dst_rot = p_transform.basis.get_rotation_quaternion();
	const Vector3 dst_loc = p_transform.origin;

	interp.basis.set_quaternion_scale(src_rot.slerp(dst_rot, p_c).normalized(), src_scale.lerp(dst_scale, p_c));
	interp.origin = src_loc.lerp(dst_loc, p_c);

	return interp;
}

void Transform3D::orthonormalize() {
	basis.orthonormalize();
}

Transform3D Transform3D::orthonormalized() const {
	Transform3D t = *this;
	t.orthonormalize();
	return t;
}

void Transform3D::orthogonalize() {
	basis.orthogonalize();
}

Transform3D Transform3D::orthogonalized() const {
	Transform3D t = *this;
	t.orthogonalize();
	return t;
}

bool Transform3D::is_equal_approx(const Transform3D &p_transform) const {
	return basis.is_equal_approx(p_transform.basis) && origin.is_equal_approx(p_transform.origin);
}

bool Transform3D::is_same(const Transform3D &p_transform) const {
	return basis.is_same(p_transform.basis) && origin.is_same(p_transform.origin);
}

bool Transform3D::is_finite() const {
	return basis.is_finite() && origin.is_finite();
}

bool Transform3D::operator==(const Transform3D &p_transform) const {
	return basis == p_transform.basis && origin == p_transform.origin;
}

bool Transform3D::operator!=(const Transform3D &p_transform) const {
	return basis != p_transform.basis || origin != p_transform.origin;
}

namespace transform_3d_local {

// p_map applied to every point of p_array. A failed allocation leaves the
// result empty rather than short.
template <typename Map>
PackedVector3Array map_points(const PackedVector3Array &p_array, Map p_map) {
	PackedVector3Array array;
	array.resize(p_array.size());

	const PackedVector3Array::Size n = array.size();
	const Vector3 *r = p_array.ptr();
	Vector3 *w = array.ptrw();
	for (PackedVector3Array::Size i = 0; i < n; i++) {
		w[i] = p_map(r[i]);
	}
	return array;
}

} // namespace transform_3d_local

PackedVector3Array Transform3D::xform(const PackedVector3Array &p_array) const {
	return transform_3d_local::map_points(p_array, [this](const Vector3 &p_point) { return xform(p_point); });
}

PackedVector3Array Transform3D::xform_inv(const PackedVector3Array &p_array) const {
	return transform_3d_local::map_points(p_array, [this](const Vector3 &p_point) { return xform_inv(p_point); });
}

void Transform3D::operator*=(const Transform3D &p_transform) {
	origin = xform(p_transform.origin);
	basis *= p_transform.basis;
}

Transform3D Transform3D::operator*(const Transform3D &p_transform) const {
	Transform3D t = *this;
	t *= p_transform;
	return t;
}

void Transform3D::operator*=(real_t p_val) {
	origin *= p_val;
	basis *= p_val;
}

Transform3D Transform3D::operator*(real_t p_val) const {
	Transform3D ret(*this);
	ret *= p_val;
	return ret;
}

void Transform3D::operator/=(real_t p_val) {
	basis /= p_val;
	origin /= p_val;
}

Transform3D Transform3D::operator/(real_t p_val) const {
	Transform3D ret(*this);
	ret /= p_val;
	return ret;
}

Transform3D::operator String() const {
	return "[X: " + String(basis.get_column(0)) +
		   ", Y: " + String(basis.get_column(1)) +
		   ", Z: " + String(basis.get_column(2)) +
		   ", O: " + String(origin) + "]";
}
