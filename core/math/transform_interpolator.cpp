#include "core/math/transform_interpolator.h"

#include "core/math/math_funcs.h"

void TransformInterpolator::interpolate_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction) {
	// A blend between a mirrored and an unmirrored basis would pass through
	// a collapsed one; jump to the current axes instead.
	if ((p_prev.determinant() >= 0) == (p_curr.determinant() >= 0)) {
		r_result = p_prev.interpolate_with(p_curr, p_fraction);
		return;
	}
	const Vector2 origin = p_prev.columns[2] + (p_curr.columns[2] - p_prev.columns[2]) * p_fraction;
	r_result.columns[0] = p_curr.columns[0];
	r_result.columns[1] = p_curr.columns[1];
	r_result.columns[2] = origin;
}

void TransformInterpolator::interpolate_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction) {
	const Vector3 origin = p_prev.origin + (p_curr.origin - p_prev.origin) * p_fraction;
	interpolate_basis(p_prev.basis, p_curr.basis, r_result.basis, p_fraction);
	r_result.origin = origin;
}

void TransformInterpolator::interpolate_transform_3d_via_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, Method p_method) {
	const Vector3 origin = p_prev.origin + (p_curr.origin - p_prev.origin) * p_fraction;
	interpolate_basis_via_method(p_prev.basis, p_curr.basis, r_result.basis, p_fraction, p_method);
	r_result.origin = origin;
}

void TransformInterpolator::interpolate_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction) {
	interpolate_basis_via_method(p_prev, p_curr, r_result, p_fraction, find_method(p_prev, p_curr));
}

void TransformInterpolator::interpolate_basis_via_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, Method p_method) {
	switch (p_method) {
		case METHOD_SLERP: {
			r_result = basis_slerp_unchecked(p_prev, p_curr, p_fraction);
		} break;
		case METHOD_SCALED_SLERP: {
			interpolate_basis_scaled_slerp(p_prev, p_curr, r_result, p_fraction);
		} break;
		default: {
			interpolate_basis_linear(p_prev, p_curr, r_result, p_fraction);
		} break;
	}
}

TransformInterpolator::Method TransformInterpolator::find_method(const Basis &p_a, const Basis &p_b) {
	Quaternion q1;
	const Method m1 = test_basis(p_a, false, q1);
	if (m1 == METHOD_LERP) {
		return m1;
	}
	Quaternion q2;
	const Method m2 = test_basis(p_b, false, q2);
	if (m2 == METHOD_LERP) {
		return m2;
	}
	// Nearly equal rotations blend linearly: cheaper, and a slerp would
	// divide by a vanishing sine.
	if ((1 - Math::abs(q1.dot(q2))) <= 0.00001f) {
		return METHOD_LERP;
	}
	return m2;
}

void TransformInterpolator::interpolate_basis_linear(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction) {
	r_result = p_prev.lerp(p_curr, p_fraction);

	// Keep every row from collapsing, which would make the basis singular.
	const real_t smallest = 0.0001f;
	const real_t smallest_squared = 9.999999e-09f;
	for (int n = 0; n < 3; n++) {
		if (r_result.rows[n].length_squared() < smallest_squared) {
			r_result.rows[n][n] = smallest;
		}
	}
}

void TransformInterpolator::interpolate_basis_scaled_slerp(Basis p_prev, Basis p_curr, Basis &r_result, real_t p_fraction) {
	const Vector3 lengths_prev = basis_orthonormalize(p_prev);
	const Vector3 lengths_curr = basis_orthonormalize(p_curr);

	r_result = basis_slerp_unchecked(p_prev, p_curr, p_fraction);

	const Vector3 lengths = lengths_prev + (lengths_curr - lengths_prev) * p_fraction;
	for (int j = 0; j < 3; j++) {
		r_result.set_column(j, r_result.get_column(j) * lengths[j]);
	}
}

Basis TransformInterpolator::basis_slerp_unchecked(const Basis &p_from, const Basis &p_to, real_t p_fraction) {
	const Quaternion from = basis_to_quat_unchecked(p_from);
	const Quaternion to = basis_to_quat_unchecked(p_to);
	Basis b;
	b.set_quaternion(quat_slerp_unchecked(from, to, p_fraction));
	return b;
}

Quaternion TransformInterpolator::basis_to_quat_unchecked(const Basis &p_basis) {
	return p_basis.get_quaternion();
}

Quaternion TransformInterpolator::quat_slerp_unchecked(const Quaternion &p_from, const Quaternion &p_to, real_t p_fraction) {
	Quaternion to = p_to;
	real_t cosom = p_from.dot(to);
	if (cosom < 0) {
		cosom = -cosom;
		to = -to;
	}

	real_t scale0 = 1 - p_fraction;
	real_t scale1 = p_fraction;
	// Nearly equal rotations keep the linear weights: the sine below would
	// vanish.
	if ((1 - cosom) > 0.00001f) {
		const real_t omega = Math::acos(cosom);
		const real_t sinom = Math::sin(omega);
		scale0 = Math::sin((1 - p_fraction) * omega) / sinom;
		scale1 = Math::sin(p_fraction * omega) / sinom;
	}

	return Quaternion(
			scale0 * p_from.x + scale1 * to.x,
			scale0 * p_from.y + scale1 * to.y,
			scale0 * p_from.z + scale1 * to.z,
			scale0 * p_from.w + scale1 * to.w);
}

real_t TransformInterpolator::vec3_normalize(Vector3 &p_vec) {
	const real_t length_squared = p_vec.length_squared();
	// A NaN compares unequal to zero and is divided through like any length.
	if (length_squared != 0) {
		const real_t length = Math::sqrt(length_squared);
		p_vec /= length;
		return length;
	}
	p_vec = Vector3();
	return 0;
}

Vector3 TransformInterpolator::basis_orthonormalize(Basis &r_basis) {
	Vector3 x = r_basis.get_column(0);
	Vector3 y = r_basis.get_column(1);
	Vector3 z = r_basis.get_column(2);

	Vector3 lengths;
	lengths.x = vec3_normalize(x);
	y = y - x * x.dot(y);
	lengths.y = vec3_normalize(y);
	z = z - x * x.dot(z) - y * y.dot(z);
	lengths.z = vec3_normalize(z);

	r_basis.set_columns(x, y, z);
	return lengths;
}

TransformInterpolator::Method TransformInterpolator::test_basis(Basis p_basis, bool p_needed_normalize, Quaternion &r_quat) {
	const real_t l0 = p_basis.get_column(0).length_squared();
	const real_t l1 = p_basis.get_column(1).length_squared();
	const real_t l2 = p_basis.get_column(2).length_squared();

	const bool unit_axes = Math::is_equal_approx(l0, 1.0f, 0.001f) && Math::is_equal_approx(l1, 1.0f, 0.001f) && Math::is_equal_approx(l2, 1.0f, 0.001f);
	if (p_needed_normalize || !unit_axes) {
		// An axis too short to normalise reliably.
		const real_t smallest = 0.00001f;
		if (l0 < smallest || l1 < smallest || l2 < smallest) {
			return METHOD_LERP;
		}
		p_basis.set_column(0, p_basis.get_column(0) / Math::sqrt(l0));
		p_basis.set_column(1, p_basis.get_column(1) / Math::sqrt(l1));
		p_basis.set_column(2, p_basis.get_column(2) / Math::sqrt(l2));
		p_needed_normalize = true;
	}

	// A mirrored or sheared basis is no rotation.
	if (!Math::is_equal_approx(p_basis.determinant(), 1.0f, 0.01f)) {
		return METHOD_LERP;
	}
	if (!basis_is_orthogonal(p_basis, 0.01f)) {
		return METHOD_LERP;
	}

	r_quat = basis_to_quat_unchecked(p_basis);
	if (!r_quat.is_normalized()) {
		return METHOD_LERP;
	}
	return p_needed_normalize ? METHOD_SCALED_SLERP : METHOD_SLERP;
}

bool TransformInterpolator::basis_is_orthogonal(const Basis &p_basis, real_t p_epsilon) {
	const Basis m = p_basis * p_basis.transposed();
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (!Math::is_equal_approx(m.rows[i][j], i == j ? 1.0f : 0.0f, p_epsilon)) {
				return false;
			}
		}
	}
	return true;
}

bool TransformInterpolator::basis_is_orthogonal_any_scale(const Basis &p_basis) {
	const real_t smallest = 0.001f;
	const real_t aligned = 0.9995f;

	Vector3 cross = p_basis.get_column(0).cross(p_basis.get_column(1));
	if (vec3_normalize(cross) < smallest || cross.dot(p_basis.get_column(2)) < aligned) {
		return false;
	}
	cross = p_basis.get_column(1).cross(p_basis.get_column(2));
	if (vec3_normalize(cross) < smallest || cross.dot(p_basis.get_column(0)) < aligned) {
		return false;
	}
	return true;
}

real_t TransformInterpolator::checksum_transform_3d(const Transform3D &p_transform) {
	const Vector3 &o = p_transform.origin;
	const Basis &b = p_transform.basis;
	real_t sum = o.x + o.y + o.z;
	sum -= b.rows[0].x + b.rows[0].y + b.rows[0].z;
	sum += b.rows[1].x + b.rows[1].y + b.rows[1].z;
	sum -= b.rows[2].x + b.rows[2].y + b.rows[2].z;
	return sum;
}
