#pragma once

// TransformInterpolator: blends a previous and a current transform by a
// fraction, as needed between two physics ticks. The pair of bases is first
// classified, then blended by the cheapest method that keeps it sound: an
// element-wise blend, a quaternion slerp of two rotations, or a slerp of the
// rotations with the axis lengths blended separately.
//
// All functions are static and pure; they may run on any thread. The result
// may be the same object as either input.

#include "core/math/basis.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/typedefs.h"

class TransformInterpolator {
public:
	enum Method {
		METHOD_LERP, // Element-wise blend of the bases.
		METHOD_SLERP, // Quaternion slerp; both bases are rotations.
		METHOD_SCALED_SLERP, // Slerp of the normalised bases, axis lengths blended separately.
	};

	// The origin is blended linearly, the basis by the method find_method
	// picks for the pair.
	static void interpolate_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction);
	static void interpolate_transform_3d_via_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, Method p_method);

	static void interpolate_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction);
	// Any value other than METHOD_SLERP and METHOD_SCALED_SLERP blends
	// linearly.
	static void interpolate_basis_via_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, Method p_method);

	// Classifies the pair. Nearly equal rotations, and any basis that is not
	// a (possibly scaled) rotation, give METHOD_LERP; otherwise the second
	// basis alone decides between METHOD_SLERP and METHOD_SCALED_SLERP.
	static Method find_method(const Basis &p_a, const Basis &p_b);

	// Element-wise blend; a row that collapses to (nearly) zero length gets
	// 0.0001 on the diagonal so that the basis stays invertible.
	static void interpolate_basis_linear(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction);
	// Both bases are orthonormalised in place (pass copies).
	static void interpolate_basis_scaled_slerp(Basis p_prev, Basis p_curr, Basis &r_result, real_t p_fraction);

	// The bases must be rotations; nothing is checked.
	static Basis basis_slerp_unchecked(const Basis &p_from, const Basis &p_to, real_t p_fraction);
	static Quaternion basis_to_quat_unchecked(const Basis &p_basis);
	// Shorter-arc slerp; the result is not normalised.
	static Quaternion quat_slerp_unchecked(const Quaternion &p_from, const Quaternion &p_to, real_t p_fraction);

	// Normalises in place and returns the length it had; a zero vector stays
	// zero and gives 0. Non-finite values are not tested.
	static real_t vec3_normalize(Vector3 &p_vec);
	// Gram-Schmidt on the columns, X first; returns the lengths removed from
	// each column.
	static Vector3 basis_orthonormalize(Basis &r_basis);

	// METHOD_SLERP for a rotation, METHOD_SCALED_SLERP for a rotation with
	// scaled axes (then normalised in p_basis), METHOD_LERP for anything
	// else. r_quat receives the rotation when one is found.
	static Method test_basis(Basis p_basis, bool p_needed_normalize, Quaternion &r_quat);
	// b times its transpose is the identity within p_epsilon.
	static bool basis_is_orthogonal(const Basis &p_basis, real_t p_epsilon = 0.01f);
	// The axes are mutually perpendicular and right-handed, whatever their
	// lengths.
	static bool basis_is_orthogonal_any_scale(const Basis &p_basis);

	// A cheap checksum of the twelve floats of a transform.
	static real_t checksum_transform_3d(const Transform3D &p_transform);

	// interpolate_with of Transform2D; when exactly one of the two is
	// mirrored the axes jump to the current ones and only the origin moves.
	static void interpolate_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction);
};
