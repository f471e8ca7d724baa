#pragma once

// Basis: a 3x3 matrix of 32-bit floats stored as three rows; its columns are
// the X, Y and Z axes of the frame it describes. The rotation, scale and
// shear of 3-D space.

#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "core/typedefs.h"

class String;

enum EulerOrder {
	EULER_ORDER_XYZ,
	EULER_ORDER_XZY,
	EULER_ORDER_YXZ,
	EULER_ORDER_YZX,
	EULER_ORDER_ZXY,
	EULER_ORDER_ZYX,
};

struct [[nodiscard]] Basis {
	Vector3 rows[3] = {
		Vector3(1, 0, 0),
		Vector3(0, 1, 0),
		Vector3(0, 0, 1),
	};

	QUARN_FORCE_INLINE const Vector3 &operator[](int p_row) const { return rows[p_row]; }
	QUARN_FORCE_INLINE Vector3 &operator[](int p_row) { return rows[p_row]; }

	void invert();
	void transpose();
	Basis inverse() const;
	Basis transposed() const;

	QUARN_FORCE_INLINE real_t determinant() const {
		return rows[0][0] * (rows[1][1] * rows[2][2] - rows[2][1] * rows[1][2]) -
			   rows[1][0] * (rows[0][1] * rows[2][2] - rows[2][1] * rows[0][2]) +
			   rows[2][0] * (rows[0][1] * rows[1][2] - rows[1][1] * rows[0][2]);
	}

	void from_z(const Vector3 &p_z);
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Basis rotated(const Vector3 &p_axis, real_t p_angle) const;
	void rotate_local(const Vector3 &p_axis, real_t p_angle);
	Basis rotated_local(const Vector3 &p_axis, real_t p_angle) const;
	void rotate(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);
	Basis rotated(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ) const;
	void rotate(const Quaternion &p_quaternion);
	Basis rotated(const Quaternion &p_quaternion) const;
	void rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction);

	Vector3 get_euler_normalized(EulerOrder p_order = EULER_ORDER_YXZ) const;
	void get_rotation_axis_angle(Vector3 &p_axis, real_t &p_angle) const;
	void get_rotation_axis_angle_local(Vector3 &p_axis, real_t &p_angle) const;
	Quaternion get_rotation_quaternion() const;

	void rotate_sh(real_t *p_values);

	Vector3 rotref_posscale_decomposition(Basis &rotref) const;

	// An order outside EULER_ORDER_XYZ..EULER_ORDER_ZYX reports and gives (0, 0, 0).
	Vector3 get_euler(int p_order = EULER_ORDER_YXZ) const;
	// An order outside the range reports and leaves the basis unchanged.
	void set_euler(const Vector3 &p_euler, int p_order = EULER_ORDER_YXZ);
	static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ) {
		Basis b;
		b.set_euler(p_euler, p_order);
		return b;
	}

	Quaternion get_quaternion() const;
	void set_quaternion(const Quaternion &p_quaternion);

	void get_axis_angle(Vector3 &r_axis, real_t &r_angle) const;
	void set_axis_angle(const Vector3 &p_axis, real_t p_angle);

	void scale(const Vector3 &p_scale);
	Basis scaled(const Vector3 &p_scale) const;
	void scale_local(const Vector3 &p_scale);
	Basis scaled_local(const Vector3 &p_scale) const;
	void scale_orthogonal(const Vector3 &p_scale);
	Basis scaled_orthogonal(const Vector3 &p_scale) const;
	real_t get_uniform_scale() const;

	Vector3 get_scale() const;
	Vector3 get_scale_abs() const;
	Vector3 get_scale_global() const;

	void set_axis_angle_scale(const Vector3 &p_axis, real_t p_angle, const Vector3 &p_scale);
	void set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order = EULER_ORDER_YXZ);
	void set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale);

	// Dot products of a column with a vector; together they apply the
	// transposed basis.
	QUARN_FORCE_INLINE real_t tdotx(const Vector3 &p_v) const { return rows[0][0] * p_v[0] + rows[1][0] * p_v[1] + rows[2][0] * p_v[2]; }
	QUARN_FORCE_INLINE real_t tdoty(const Vector3 &p_v) const { return rows[0][1] * p_v[0] + rows[1][1] * p_v[1] + rows[2][1] * p_v[2]; }
	QUARN_FORCE_INLINE real_t tdotz(const Vector3 &p_v) const { return rows[0][2] * p_v[0] + rows[1][2] * p_v[1] + rows[2][2] * p_v[2]; }

	bool is_equal_approx(const Basis &p_basis) const;
	bool is_same(const Basis &p_basis) const;
	bool is_finite() const;

	bool operator==(const Basis &p_matrix) const;
	bool operator!=(const Basis &p_matrix) const;

	QUARN_FORCE_INLINE Vector3 xform(const Vector3 &p_vector) const {
		return Vector3(rows[0].dot(p_vector), rows[1].dot(p_vector), rows[2].dot(p_vector));
	}
	QUARN_FORCE_INLINE Vector3 xform_inv(const Vector3 &p_vector) const {
		return Vector3(
				(rows[0][0] * p_vector.x) + (rows[1][0] * p_vector.y) + (rows[2][0] * p_vector.z),
				(rows[0][1] * p_vector.x) + (rows[1][1] * p_vector.y) + (rows[2][1] * p_vector.z),
				(rows[0][2] * p_vector.x) + (rows[1][2] * p_vector.y) + (rows[2][2] * p_vector.z));
	}

	QUARN_FORCE_INLINE void operator*=(const Basis &p_matrix) {
		set(
				p_matrix.tdotx(rows[0]), p_matrix.tdoty(rows[0]), p_matrix.tdotz(rows[0]),
				p_matrix.tdotx(rows[1]), p_matrix.tdoty(rows[1]), p_matrix.tdotz(rows[1]),
				p_matrix.tdotx(rows[2]), p_matrix.tdoty(rows[2]), p_matrix.tdotz(rows[2]));
	}
	QUARN_FORCE_INLINE Basis operator*(const Basis &p_matrix) const {
		return Basis(
				p_matrix.tdotx(rows[0]), p_matrix.tdoty(rows[0]), p_matrix.tdotz(rows[0]),
				p_matrix.tdotx(rows[1]), p_matrix.tdoty(rows[1]), p_matrix.tdotz(rows[1]),
				p_matrix.tdotx(rows[2]), p_matrix.tdoty(rows[2]), p_matrix.tdotz(rows[2]));
	}
	QUARN_FORCE_INLINE void operator+=(const Basis &p_matrix) {
		rows[0] += p_matrix.rows[0];
		rows[1] += p_matrix.rows[1];
		rows[2] += p_matrix.rows[2];
	}
	QUARN_FORCE_INLINE Basis operator+(const Basis &p_matrix) const {
		Basis ret(*this);
		ret += p_matrix;
		return ret;
	}
	QUARN_FORCE_INLINE void operator-=(const Basis &p_matrix) {
		rows[0] -= p_matrix.rows[0];
		rows[1] -= p_matrix.rows[1];
		rows[2] -= p_matrix.rows[2];
	}
	QUARN_FORCE_INLINE Basis operator-(const Basis &p_matrix) const {
		Basis ret(*this);
		ret -= p_matrix;
		return ret;
	}
	QUARN_FORCE_INLINE void operator*=(real_t p_val) {
		rows[0] *= p_val;
		rows[1] *= p_val;
		rows[2] *= p_val;
	}
	QUARN_FORCE_INLINE Basis operator*(real_t p_val) const {
		Basis ret(*this);
		ret *= p_val;
		return ret;
	}
	QUARN_FORCE_INLINE void operator/=(real_t p_val) {
		rows[0] /= p_val;
		rows[1] /= p_val;
		rows[2] /= p_val;
	}
	QUARN_FORCE_INLINE Basis operator/(real_t p_val) const {
		Basis ret(*this);
		ret /= p_val;
		return ret;
	}

	bool is_orthogonal() const;
	bool is_orthonormal() const;
	bool is_conformal() const;
	bool is_diagonal() const;
	bool is_rotation() const;

	Basis lerp(const Basis &p_to, real_t p_weight) const;
	Basis slerp(const Basis &p_to, real_t p_weight) const;

	// "[X: (..), Y: (..), Z: (..)]", the columns in the vector text form.
	operator String() const;

	QUARN_FORCE_INLINE void set(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) {
		rows[0][0] = p_xx;
		rows[0][1] = p_xy;
		rows[0][2] = p_xz;
		rows[1][0] = p_yx;
		rows[1][1] = p_yy;
		rows[1][2] = p_yz;
		rows[2][0] = p_zx;
		rows[2][1] = p_zy;
		rows[2][2] = p_zz;
	}
	QUARN_FORCE_INLINE void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
		set_column(0, p_x);
		set_column(1, p_y);
		set_column(2, p_z);
	}
	QUARN_FORCE_INLINE Vector3 get_column(int p_index) const {
		return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]);
	}
	QUARN_FORCE_INLINE void set_column(int p_index, const Vector3 &p_value) {
		rows[0][p_index] = p_value.x;
		rows[1][p_index] = p_value.y;
		rows[2][p_index] = p_value.z;
	}
	QUARN_FORCE_INLINE Vector3 get_main_diagonal() const { return Vector3(rows[0][0], rows[1][1], rows[2][2]); }
	QUARN_FORCE_INLINE void set_zero() {
		rows[0] = Vector3();
		rows[1] = Vector3();
		rows[2] = Vector3();
	}
	QUARN_FORCE_INLINE Basis transpose_xform(const Basis &p_m) const {
		return Basis(
				rows[0].x * p_m[0].x + rows[1].x * p_m[1].x + rows[2].x * p_m[2].x,
				rows[0].x * p_m[0].y + rows[1].x * p_m[1].y + rows[2].x * p_m[2].y,
				rows[0].x * p_m[0].z + rows[1].x * p_m[1].z + rows[2].x * p_m[2].z,
				rows[0].y * p_m[0].x + rows[1].y * p_m[1].x + rows[2].y * p_m[2].x,
				rows[0].y * p_m[0].y + rows[1].y * p_m[1].y + rows[2].y * p_m[2].y,
				rows[0].y * p_m[0].z + rows[1].y * p_m[1].z + rows[2].y * p_m[2].z,
				rows[0].z * p_m[0].x + rows[1].z * p_m[1].x + rows[2].z * p_m[2].x,
				rows[0].z * p_m[0].y + rows[1].z * p_m[1].y + rows[2].z * p_m[2].y,
				rows[0].z * p_m[0].z + rows[1].z * p_m[1].z + rows[2].z * p_m[2].z);
	}

	void orthonormalize();
	Basis orthonormalized() const;
	void orthogonalize();
	Basis orthogonalized() const;

	// Jacobi eigen-decomposition of a symmetric basis; returns the rotation.
	Basis diagonalize();

	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);
	static Basis from_scale(const Vector3 &p_scale);

	void set_diagonal(const Vector3 &p_diag);

	Basis(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) {
		set(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz);
	}
	Basis(const Quaternion &p_quaternion) { set_quaternion(p_quaternion); }
	Basis(const Quaternion &p_quaternion, const Vector3 &p_scale) { set_quaternion_scale(p_quaternion, p_scale); }
	Basis(const Vector3 &p_axis, real_t p_angle) { set_axis_angle(p_axis, p_angle); }
	Basis(const Vector3 &p_axis, real_t p_angle, const Vector3 &p_scale) { set_axis_angle_scale(p_axis, p_angle, p_scale); }
	// The three vectors become the columns.
	Basis(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) { set_columns(p_x_axis, p_y_axis, p_z_axis); }
	Basis() {}
};
