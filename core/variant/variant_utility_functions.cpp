// The bodies of the global utility functions: maths, random numbers, text
// and printing, serialisation and object identity.

#include "core/variant/variant_utility.h"

#include "core/io/marshalls.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/random_pcg.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/string/node_path.h"
#include "core/string/print_string.h"
#include "core/templates/rid.h"
#include "core/templates/rid_owner.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_parser.h"

#include <cmath>

namespace variant_utility_local {

constexpr double PI_VALUE = 3.141592653589793;
constexpr double TAU_VALUE = 6.283185307179586;
constexpr double LARGEST_DOUBLE = 1.7976931348623157e308;

double lerp_value(double p_a, double p_b, double p_weight) {
	return p_a + (p_b - p_a) * p_weight;
}

double sign_of(double p_x) {
	return p_x > 0 ? 1.0 : (p_x < 0 ? -1.0 : 0.0);
}

// An integer from a double that never traps: NaN and values beyond the
// 64-bit range give the nearest end (NaN gives 0).
int64_t to_int64(double p_x) {
	if (std::isnan(p_x)) {
		return 0;
	}
	if (p_x >= 9223372036854775807.0) {
		return INT64_MAX;
	}
	if (p_x <= -9223372036854775808.0) {
		return INT64_MIN;
	}
	return int64_t(p_x);
}

// The shortest-path forms of four angles (from, to, pre, post).
void shortest_angles(double p_from, double p_to, double p_pre, double p_post, double &r_from, double &r_to, double &r_pre, double &r_post) {
	r_from = std::fmod(p_from, TAU_VALUE);
	const double pre_diff = std::fmod(p_pre - r_from, TAU_VALUE);
	r_pre = r_from + std::fmod(2.0 * pre_diff, TAU_VALUE) - pre_diff;
	const double to_diff = std::fmod(p_to - r_from, TAU_VALUE);
	r_to = r_from + std::fmod(2.0 * to_diff, TAU_VALUE) - to_diff;
	const double post_diff = std::fmod(p_post - r_to, TAU_VALUE);
	r_post = r_to + std::fmod(2.0 * post_diff, TAU_VALUE) - post_diff;
}

const char *const X_TYPE_MESSAGE = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";

Variant invalid_argument(Callable::CallError &r_error, int p_argument, Variant::Type p_expected, const Variant &p_ret = Variant()) {
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
	return p_ret;
}

// floor, ceil and round by the type of p_x: integers unchanged, floats by
// p_float, float vectors by their own operation.
Variant rounded(Callable::CallError &r_error, const Variant &p_x, double (*p_float)(double), Vector2 (Vector2::*p_vector2)() const, Vector3 (Vector3::*p_vector3)() const, Vector4 (Vector4::*p_vector4)() const) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (p_x.get_type()) {
		case Variant::INT:
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
			return p_x;
		case Variant::FLOAT:
			return p_float(double(p_x));
		case Variant::VECTOR2:
			return (Vector2(p_x).*p_vector2)();
		case Variant::VECTOR3:
			return (Vector3(p_x).*p_vector3)();
		case Variant::VECTOR4:
			return (Vector4(p_x).*p_vector4)();
		default:
			return invalid_argument(r_error, 0, Variant::NIL, X_TYPE_MESSAGE);
	}
}

bool is_number(const Variant &p_v) {
	return p_v.get_type() == Variant::INT || p_v.get_type() == Variant::FLOAT;
}

// The texts of the arguments joined with p_separator.
String join_arguments(const Variant **p_args, int p_argcount, const String &p_separator = String()) {
	String text;
	for (int i = 0; i < p_argcount; i++) {
		if (i > 0) {
			text += p_separator;
		}
		text += p_args[i]->operator String();
	}
	return text;
}

// max and min: p_op is OP_LESS for max, OP_GREATER for min.
void extreme(Variant::Operator p_op, Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		r_ret = Variant();
		return;
	}
	Variant base = *p_args[0];
	for (int i = 0; i < p_argcount; i++) {
		if (!is_number(*p_args[i])) {
			r_ret = invalid_argument(r_error, i, Variant::FLOAT);
			return;
		}
		if (i == 0) {
			continue;
		}
		bool valid;
		Variant outcome;
		Variant::evaluate(p_op, base, *p_args[i], outcome, valid);
		if (!valid) {
			r_ret = invalid_argument(r_error, i, base.get_type());
			return;
		}
		if (outcome.booleanize()) {
			base = *p_args[i];
		}
	}
	r_error.error = Callable::CallError::CALL_OK;
	r_ret = base;
}

void push_report(ErrorReportKind p_kind, const char *p_function, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	report_error(p_function, __FILE__, __LINE__, join_arguments(p_args, p_argcount).utf8().get_data(), false, p_kind);
}

PackedByteArray encode(const Variant &p_var, bool p_full_objects) {
	int len = 0;
	if (encode_variant(p_var, nullptr, len, p_full_objects) != OK) {
		return PackedByteArray();
	}
	PackedByteArray bytes;
	bytes.resize(len);
	if (encode_variant(p_var, bytes.ptrw(), len, p_full_objects) != OK) {
		return PackedByteArray();
	}
	return bytes;
}

Variant decode(const PackedByteArray &p_bytes, bool p_allow_objects) {
	Variant ret;
	if (decode_variant(ret, p_bytes.ptr(), p_bytes.size(), nullptr, p_allow_objects) != OK) {
		return Variant();
	}
	return ret;
}

} // namespace variant_utility_local

namespace vul = variant_utility_local;
typedef VariantUtilityFunctions VUF;

/* Maths on doubles and integers */

double VUF::sin(double p_x) { return std::sin(p_x); }
double VUF::cos(double p_x) { return std::cos(p_x); }
double VUF::tan(double p_x) { return std::tan(p_x); }
double VUF::sinh(double p_x) { return std::sinh(p_x); }
double VUF::cosh(double p_x) { return std::cosh(p_x); }
double VUF::tanh(double p_x) { return std::tanh(p_x); }

double VUF::asin(double p_x) {
	return p_x < -1 ? -vul::PI_VALUE / 2 : (p_x > 1 ? vul::PI_VALUE / 2 : std::asin(p_x));
}

double VUF::acos(double p_x) {
	return p_x < -1 ? vul::PI_VALUE : (p_x > 1 ? 0.0 : std::acos(p_x));
}

double VUF::atan(double p_x) { return std::atan(p_x); }
double VUF::atan2(double p_y, double p_x) { return std::atan2(p_y, p_x); }
double VUF::asinh(double p_x) { return std::asinh(p_x); }

double VUF::acosh(double p_x) {
	return p_x < 1 ? 0.0 : std::acosh(p_x);
}

double VUF::atanh(double p_x) {
	if (p_x <= -1) {
		return -INFINITY;
	}
	if (p_x >= 1) {
		return INFINITY;
	}
	return std::atanh(p_x);
}

double VUF::sqrt(double p_x) { return std::sqrt(p_x); }
double VUF::fmod(double p_b, double p_r) { return std::fmod(p_b, p_r); }

double VUF::fposmod(double p_b, double p_r) {
	double r = std::fmod(p_b, p_r);
	if ((r < 0 && p_r > 0) || (r > 0 && p_r < 0)) {
		r += p_r;
	}
	return r + 0.0;
}

int64_t VUF::posmod(int64_t p_x, int64_t p_y) {
	ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	int64_t r = Math::wrapping_rem64(p_x, p_y);
	if ((r < 0 && p_y > 0) || (r > 0 && p_y < 0)) {
		r += p_y;
	}
	return r;
}

double VUF::floorf(double p_x) { return std::floor(p_x); }
int64_t VUF::floori(double p_x) { return vul::to_int64(std::floor(p_x)); }
double VUF::ceilf(double p_x) { return std::ceil(p_x); }
int64_t VUF::ceili(double p_x) { return vul::to_int64(std::ceil(p_x)); }
double VUF::roundf(double p_x) { return std::round(p_x); }
int64_t VUF::roundi(double p_x) { return vul::to_int64(std::round(p_x)); }
double VUF::absf(double p_x) { return std::fabs(p_x); }
int64_t VUF::absi(int64_t p_x) { return p_x < 0 ? Math::wrapping_neg64(p_x) : p_x; }
double VUF::signf(double p_x) { return vul::sign_of(p_x); }
int64_t VUF::signi(int64_t p_x) { return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0); }
double VUF::snappedf(double p_x, double p_step) { return Math::snapped(p_x, p_step); }
int64_t VUF::snappedi(double p_x, int64_t p_step) { return vul::to_int64(Math::snapped(p_x, double(p_step))); }
double VUF::pow(double p_x, double p_y) { return std::pow(p_x, p_y); }
double VUF::log(double p_x) { return std::log(p_x); }
double VUF::exp(double p_x) { return std::exp(p_x); }
bool VUF::is_nan(double p_x) { return std::isnan(p_x); }
bool VUF::is_inf(double p_x) { return std::fabs(p_x) > vul::LARGEST_DOUBLE; }
bool VUF::is_equal_approx(double p_a, double p_b) { return Math::is_equal_approx(p_a, p_b); }
bool VUF::is_zero_approx(double p_x) { return std::fabs(p_x) < 0.00001; }
bool VUF::is_finite(double p_x) { return std::fabs(p_x) <= vul::LARGEST_DOUBLE; }
double VUF::ease(double p_x, double p_curve) { return Math::ease(p_x, p_curve); }
int64_t VUF::step_decimals(double p_step) { return Math::step_decimals(p_step); }
double VUF::lerpf(double p_from, double p_to, double p_weight) { return vul::lerp_value(p_from, p_to, p_weight); }

double VUF::cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
	const double w = p_weight;
	return 0.5 * ((p_from * 2.0) + (-p_pre + p_to) * w + (2.0 * p_pre - 5.0 * p_from + 4.0 * p_to - p_post) * (w * w) + (-p_pre + 3.0 * p_from - 3.0 * p_to + p_post) * (w * w * w));
}

double VUF::cubic_interpolate_angle(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
	double from, to, pre, post;
	vul::shortest_angles(p_from, p_to, p_pre, p_post, from, to, pre, post);
	return cubic_interpolate(from, to, pre, post, p_weight);
}

double VUF::cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
	const double t = 0 + p_to_t * p_weight;
	const double a1 = vul::lerp_value(p_pre, p_from, p_pre_t == 0 ? 0.0 : (t - p_pre_t) / -p_pre_t);
	const double a2 = vul::lerp_value(p_from, p_to, p_to_t == 0 ? 0.5 : t / p_to_t);
	const double a3 = vul::lerp_value(p_to, p_post, p_post_t - p_to_t == 0 ? 1.0 : (t - p_to_t) / (p_post_t - p_to_t));
	const double b1 = vul::lerp_value(a1, a2, p_to_t - p_pre_t == 0 ? 0.0 : (t - p_pre_t) / (p_to_t - p_pre_t));
	const double b2 = vul::lerp_value(a2, a3, p_post_t == 0 ? 1.0 : t / p_post_t);
	return vul::lerp_value(b1, b2, p_to_t == 0 ? 0.5 : t / p_to_t);
}

double VUF::cubic_interpolate_angle_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
	double from, to, pre, post;
	vul::shortest_angles(p_from, p_to, p_pre, p_post, from, to, pre, post);
	return cubic_interpolate_in_time(from, to, pre, post, p_weight, p_to_t, p_pre_t, p_post_t);
}

double VUF::bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	const double u = 1.0 - p_t;
	return p_start * u * u * u + p_control_1 * 3.0 * u * u * p_t + p_control_2 * 3.0 * u * p_t * p_t + p_end * p_t * p_t * p_t;
}

double VUF::bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	const double u = 1.0 - p_t;
	return (p_control_1 - p_start) * 3.0 * u * u + (p_control_2 - p_control_1) * 6.0 * u * p_t + (p_end - p_control_2) * 3.0 * p_t * p_t;
}

double VUF::angle_difference(double p_from, double p_to) {
	const double d = std::fmod(p_to - p_from, vul::TAU_VALUE);
	return std::fmod(2.0 * d, vul::TAU_VALUE) - d;
}

double VUF::lerp_angle(double p_from, double p_to, double p_weight) {
	return p_from + angle_difference(p_from, p_to) * p_weight;
}

double VUF::inverse_lerp(double p_from, double p_to, double p_weight) {
	return (p_weight - p_from) / (p_to - p_from);
}

double VUF::remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop) {
	return (p_value - p_istart) / (p_istop - p_istart) * (p_ostop - p_ostart) + p_ostart;
}

double VUF::smoothstep(double p_from, double p_to, double p_x) {
	if (Math::is_equal_approx(p_from, p_to)) {
		if (p_from <= p_to) {
			return p_x <= p_from ? 0.0 : 1.0;
		}
		return p_x <= p_to ? 1.0 : 0.0;
	}
	double s = (p_x - p_from) / (p_to - p_from);
	if (s < 0) {
		s = 0;
	} else if (s > 1) {
		s = 1;
	}
	return s * s * (3.0 - 2.0 * s);
}

double VUF::move_toward(double p_from, double p_to, double p_delta) {
	return std::fabs(p_to - p_from) <= p_delta ? p_to : p_from + vul::sign_of(p_to - p_from) * p_delta;
}

double VUF::rotate_toward(double p_from, double p_to, double p_delta) {
	const double d = angle_difference(p_from, p_to);
	const double a = std::fabs(d);
	double step = p_delta;
	if (step < a - vul::PI_VALUE) {
		step = a - vul::PI_VALUE;
	} else if (step > a) {
		step = a;
	}
	return p_from + step * (d >= 0 ? 1.0 : -1.0);
}

double VUF::deg_to_rad(double p_deg) { return p_deg * 0.017453292519943295; }
double VUF::rad_to_deg(double p_rad) { return p_rad * 57.29577951308232; }
double VUF::linear_to_db(double p_linear) { return std::log(p_linear) * 8.685889638065037; }
double VUF::db_to_linear(double p_db) { return std::exp(p_db * 0.11512925464970228); }

int64_t VUF::wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
	const int64_t range = Math::wrapping_sub64(p_max, p_min);
	if (range == 0) {
		return p_min;
	}
	const int64_t offset = Math::wrapping_rem64(Math::wrapping_sub64(p_value, p_min), range);
	return Math::wrapping_add64(p_min, Math::wrapping_rem64(Math::wrapping_add64(offset, range), range));
}

double VUF::wrapf(double p_value, double p_min, double p_max) {
	const double range = p_max - p_min;
	if (std::fabs(range) < 0.00001) {
		return p_min;
	}
	const double result = p_value - range * std::floor((p_value - p_min) / range);
	if (Math::is_equal_approx(result, p_max)) {
		return p_min;
	}
	return result;
}

int64_t VUF::maxi(int64_t p_a, int64_t p_b) { return p_b < p_a ? p_a : p_b; }
double VUF::maxf(double p_a, double p_b) { return p_a > p_b ? p_a : p_b; }
int64_t VUF::mini(int64_t p_a, int64_t p_b) { return p_a > p_b ? p_b : p_a; }
double VUF::minf(double p_a, double p_b) { return p_a < p_b ? p_a : p_b; }

int64_t VUF::clampi(int64_t p_value, int64_t p_min, int64_t p_max) {
	return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value);
}

double VUF::clampf(double p_value, double p_min, double p_max) {
	return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value);
}

int64_t VUF::nearest_po2(int64_t p_value) {
	uint64_t v = uint64_t(p_value) - 1;
	v |= v >> 1;
	v |= v >> 2;
	v |= v >> 4;
	v |= v >> 8;
	v |= v >> 16;
	v |= v >> 32;
	return int64_t(v + 1);
}

double VUF::pingpong(double p_value, double p_length) {
	if (p_length == 0.0) {
		return 0.0;
	}
	const double q = (p_value - p_length) / (p_length * 2.0);
	const double f = q - std::floor(q);
	return std::fabs(f * p_length * 2.0 - p_length);
}

/* Maths by argument type */

Variant VUF::floor(Callable::CallError &r_error, const Variant &p_x) {
	return vul::rounded(
			r_error, p_x, [](double p_v) { return std::floor(p_v); }, &Vector2::floor, &Vector3::floor, &Vector4::floor);
}

Variant VUF::ceil(Callable::CallError &r_error, const Variant &p_x) {
	return vul::rounded(
			r_error, p_x, [](double p_v) { return std::ceil(p_v); }, &Vector2::ceil, &Vector3::ceil, &Vector4::ceil);
}

Variant VUF::round(Callable::CallError &r_error, const Variant &p_x) {
	return vul::rounded(
			r_error, p_x, [](double p_v) { return std::round(p_v); }, &Vector2::round, &Vector3::round, &Vector4::round);
}

Variant VUF::abs(Callable::CallError &r_error, const Variant &p_x) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (p_x.get_type()) {
		case Variant::INT:
			return absi(int64_t(p_x));
		case Variant::FLOAT:
			return absf(double(p_x));
		case Variant::VECTOR2:
			return Vector2(p_x).abs();
		case Variant::VECTOR2I:
			return Vector2i(p_x).abs();
		case Variant::VECTOR3:
			return Vector3(p_x).abs();
		case Variant::VECTOR3I:
			return Vector3i(p_x).abs();
		case Variant::VECTOR4:
			return Vector4(p_x).abs();
		case Variant::VECTOR4I:
			return Vector4i(p_x).abs();
		default:
			return vul::invalid_argument(r_error, 0, Variant::NIL, vul::X_TYPE_MESSAGE);
	}
}

Variant VUF::sign(Callable::CallError &r_error, const Variant &p_x) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (p_x.get_type()) {
		case Variant::INT:
			return signi(int64_t(p_x));
		case Variant::FLOAT:
			return signf(double(p_x));
		case Variant::VECTOR2:
			return Vector2(p_x).sign();
		case Variant::VECTOR2I:
			return Vector2i(p_x).sign();
		case Variant::VECTOR3:
			return Vector3(p_x).sign();
		case Variant::VECTOR3I:
			return Vector3i(p_x).sign();
		case Variant::VECTOR4:
			return Vector4(p_x).sign();
		case Variant::VECTOR4I:
			return Vector4i(p_x).sign();
		default:
			return vul::invalid_argument(r_error, 0, Variant::NIL, vul::X_TYPE_MESSAGE);
	}
}

Variant VUF::snapped(Callable::CallError &r_error, const Variant &p_x, const Variant &p_step) {
	switch (p_x.get_type()) {
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			break;
		default:
			return vul::invalid_argument(r_error, 0, Variant::NIL, vul::X_TYPE_MESSAGE);
	}
	if (p_x.get_type() != p_step.get_type()) {
		if (vul::is_number(p_x)) {
			if (!vul::is_number(p_step)) {
				return vul::invalid_argument(r_error, 1, Variant::NIL, "Argument \"step\" must be \"int\" or \"float\".");
			}
		} else {
			return vul::invalid_argument(r_error, 1, p_x.get_type());
		}
	}
	r_error.error = Callable::CallError::CALL_OK;
	switch (p_step.get_type()) {
		case Variant::INT:
			return snappedi(double(p_x), int64_t(p_step));
		case Variant::FLOAT:
			return snappedf(double(p_x), double(p_step));
		case Variant::VECTOR2:
			return Vector2(p_x).snapped(Vector2(p_step));
		case Variant::VECTOR2I:
			return Vector2i(p_x).snapped(Vector2i(p_step));
		case Variant::VECTOR3:
			return Vector3(p_x).snapped(Vector3(p_step));
		case Variant::VECTOR3I:
			return Vector3i(p_x).snapped(Vector3i(p_step));
		case Variant::VECTOR4:
			return Vector4(p_x).snapped(Vector4(p_step));
		default:
			return Vector4i(p_x).snapped(Vector4i(p_step));
	}
}

Variant VUF::lerp(Callable::CallError &r_error, const Variant &p_from, const Variant &p_to, double p_weight) {
	switch (p_from.get_type()) {
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR3:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::QUATERNION:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::COLOR:
			break;
		default:
			return vul::invalid_argument(r_error, 0, Variant::NIL, "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".");
	}
	if (p_from.get_type() != p_to.get_type()) {
		return vul::invalid_argument(r_error, 1, p_from.get_type());
	}
	r_error.error = Callable::CallError::CALL_OK;
	const float w = float(p_weight);
	switch (p_from.get_type()) {
		case Variant::INT:
		case Variant::FLOAT:
			return vul::lerp_value(double(p_from), double(p_to), p_weight);
		case Variant::VECTOR2: {
			const Vector2 a = p_from, b = p_to;
			return Vector2((b.x - a.x) * w + a.x, (b.y - a.y) * w + a.y);
		}
		case Variant::VECTOR3: {
			const Vector3 a = p_from, b = p_to;
			return Vector3((b.x - a.x) * w + a.x, (b.y - a.y) * w + a.y, (b.z - a.z) * w + a.z);
		}
		case Variant::COLOR: {
			const Color a = p_from, b = p_to;
			return Color((b.r - a.r) * w + a.r, (b.g - a.g) * w + a.g, (b.b - a.b) * w + a.b, (b.a - a.a) * w + a.a);
		}
		case Variant::VECTOR4:
			return Vector4(p_from).lerp(Vector4(p_to), w);
		case Variant::QUATERNION:
			return Quaternion(p_from).slerp(Quaternion(p_to), w);
		case Variant::BASIS:
			return Basis(p_from).slerp(Basis(p_to), w);
		case Variant::TRANSFORM2D:
			return Transform2D(p_from).interpolate_with(Transform2D(p_to), w);
		default:
			return Transform3D(p_from).interpolate_with(Transform3D(p_to), w);
	}
}

Variant VUF::wrap(Callable::CallError &r_error, const Variant &p_value, const Variant &p_min, const Variant &p_max) {
	if (!vul::is_number(p_value)) {
		return vul::invalid_argument(r_error, 0, Variant::FLOAT);
	}
	if (!vul::is_number(p_min)) {
		return vul::invalid_argument(r_error, 1, p_value.get_type());
	}
	if (!vul::is_number(p_max)) {
		return vul::invalid_argument(r_error, 2, p_value.get_type());
	}
	r_error.error = Callable::CallError::CALL_OK;
	if (p_value.get_type() == Variant::INT && p_min.get_type() == Variant::INT && p_max.get_type() == Variant::INT) {
		return wrapi(int64_t(p_value), int64_t(p_min), int64_t(p_max));
	}
	return wrapf(double(p_value), double(p_min), double(p_max));
}

Variant VUF::clamp(Callable::CallError &r_error, const Variant &p_value, const Variant &p_min, const Variant &p_max) {
	Variant value = p_value;
	Variant outcome;
	bool valid;
	Variant::evaluate(Variant::OP_LESS, value, p_min, outcome, valid);
	if (!valid) {
		return vul::invalid_argument(r_error, 1, value.get_type());
	}
	if (outcome.booleanize()) {
		value = p_min;
	}
	Variant::evaluate(Variant::OP_GREATER, value, p_max, outcome, valid);
	if (!valid) {
		return vul::invalid_argument(r_error, 2, value.get_type());
	}
	if (outcome.booleanize()) {
		value = p_max;
	}
	r_error.error = Callable::CallError::CALL_OK;
	return value;
}

void VUF::max(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	vul::extreme(Variant::OP_LESS, r_ret, p_args, p_argcount, r_error);
}

void VUF::min(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	vul::extreme(Variant::OP_GREATER, r_ret, p_args, p_argcount, r_error);
}

/* Random numbers */

void VUF::randomize() { Math::randomize(); }
int64_t VUF::randi() { return Math::rand(); }
double VUF::randf() { return Math::randf(); }
int64_t VUF::randi_range(int64_t p_from, int64_t p_to) { return Math::random(int32_t(p_from), int32_t(p_to)); }
double VUF::randf_range(double p_from, double p_to) { return Math::random(p_from, p_to); }
double VUF::randfn(double p_mean, double p_deviation) { return Math::randfn(p_mean, p_deviation); }
void VUF::seed(int64_t p_seed) { Math::seed(uint64_t(p_seed)); }

PackedInt64Array VUF::rand_from_seed(int64_t p_seed) {
	RandomPCG generator(uint64_t(p_seed), RandomPCG::DEFAULT_INC);
	PackedInt64Array ret;
	ret.push_back(generator.rand());
	ret.push_back(int64_t(generator.get_state()));
	return ret;
}

/* General */

Variant VUF::weakref(Callable::CallError &r_error, const Variant &p_obj) {
	if (p_obj.get_type() == Variant::OBJECT) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref;
		wref.instantiate();
		Object *object = p_obj.get_validated_object();
		if (object) {
			RefCounted *counted = Object::cast_to<RefCounted>(object);
			if (counted) {
				Ref<RefCounted> held = Ref<RefCounted>(counted);
				if (held.is_valid()) {
					wref->set_ref(held);
				}
			} else {
				wref->set_obj(object);
			}
		}
		return wref;
	}
	if (p_obj.get_type() == Variant::NIL) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref;
		wref.instantiate();
		return wref;
	}
	return vul::invalid_argument(r_error, 0, Variant::OBJECT);
}

int64_t VUF::_typeof(const Variant &p_obj) { return p_obj.get_type(); }

Variant VUF::type_convert(const Variant &p_variant, Variant::Type p_type) {
	switch (p_type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return p_variant.booleanize();
		case Variant::INT:
			return int64_t(p_variant);
		case Variant::FLOAT:
			return double(p_variant);
		case Variant::STRING:
			return String(p_variant);
		case Variant::STRING_NAME:
			return StringName(p_variant);
		case Variant::NODE_PATH:
			return NodePath(p_variant);
		case Variant::VECTOR2:
			return Vector2(p_variant);
		case Variant::VECTOR2I:
			return Vector2i(p_variant);
		case Variant::RECT2:
			return Rect2(p_variant);
		case Variant::RECT2I:
			return Rect2i(p_variant);
		case Variant::VECTOR3:
			return Vector3(p_variant);
		case Variant::VECTOR3I:
			return Vector3i(p_variant);
		case Variant::TRANSFORM2D:
			return Transform2D(p_variant);
		case Variant::VECTOR4:
			return Vector4(p_variant);
		case Variant::VECTOR4I:
			return Vector4i(p_variant);
		case Variant::PLANE:
			return Plane(p_variant);
		case Variant::QUATERNION:
			return Quaternion(p_variant);
		case Variant::AABB:
			return ::AABB(p_variant);
		case Variant::BASIS:
			return Basis(p_variant);
		case Variant::TRANSFORM3D:
			return Transform3D(p_variant);
		case Variant::PROJECTION:
			return Projection(p_variant);
		case Variant::COLOR:
			return Color(p_variant);
		case Variant::RID:
			return ::RID(p_variant);
		case Variant::OBJECT:
			// A freed object is not touched: it converts to a null object.
			return Variant(p_variant.get_type() == Variant::OBJECT ? p_variant.get_validated_object() : (Object *)nullptr);
		case Variant::CALLABLE:
			return Callable(p_variant);
		case Variant::SIGNAL:
			return Signal(p_variant);
		case Variant::DICTIONARY:
			return Dictionary(p_variant);
		case Variant::ARRAY:
			return Array(p_variant);
		case Variant::PACKED_BYTE_ARRAY:
			return PackedByteArray(p_variant);
		case Variant::PACKED_INT32_ARRAY:
			return PackedInt32Array(p_variant);
		case Variant::PACKED_INT64_ARRAY:
			return PackedInt64Array(p_variant);
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array(p_variant);
		case Variant::PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array(p_variant);
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray(p_variant);
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array(p_variant);
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array(p_variant);
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray(p_variant);
		case Variant::PACKED_VECTOR4_ARRAY:
			return PackedVector4Array(p_variant);
		default:
			ERR_FAIL_V_MSG(p_variant, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
	}
}

void VUF::str(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		r_ret = String();
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	r_ret = vul::join_arguments(p_args, p_argcount);
}

String VUF::error_string(int32_t p_error) {
	if (p_error < 0 || p_error >= ERR_MAX) {
		return "(invalid error code)";
	}
	return error_display_names[p_error];
}

String VUF::type_string(Variant::Type p_type) {
	ERR_FAIL_INDEX_V_MSG((int)p_type, (int)Variant::VARIANT_MAX, "<invalid type>", "Invalid type argument to type_string(), use the TYPE_* constants.");
	return Variant::get_type_name(p_type);
}

void VUF::print(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	print_line(vul::join_arguments(p_args, p_argcount));
}

void VUF::print_rich(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	_print_rich(vul::join_arguments(p_args, p_argcount));
}

void VUF::printerr(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	_print_error(vul::join_arguments(p_args, p_argcount));
}

void VUF::printt(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	print_line(vul::join_arguments(p_args, p_argcount, "\t"));
}

void VUF::prints(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	print_line(vul::join_arguments(p_args, p_argcount, " "));
}

void VUF::printraw(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	_print_raw(vul::join_arguments(p_args, p_argcount));
}

void VUF::print_verbose_text(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
		print_line(vul::join_arguments(p_args, p_argcount));
	}
}

void VUF::push_error(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	vul::push_report(REPORT_ERROR, "push_error", p_args, p_argcount, r_error);
}

void VUF::push_warning(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	vul::push_report(REPORT_WARNING, "push_warning", p_args, p_argcount, r_error);
}

String VUF::var_to_str(const Variant &p_var) {
	String text;
	VariantWriter::write_to_string(p_var, text, nullptr, nullptr, true);
	return text;
}

Variant VUF::str_to_var(const String &p_var) {
	VariantParser::StreamString stream(p_var);
	String error_text;
	int line = 0;
	Variant ret;
	// Text from scripts never builds objects.
	if (VariantParser::parse(&stream, ret, error_text, line, nullptr, false) != OK) {
		return Variant();
	}
	return ret;
}

PackedByteArray VUF::var_to_bytes(const Variant &p_var) { return vul::encode(p_var, false); }
Variant VUF::bytes_to_var(const PackedByteArray &p_arr) { return vul::decode(p_arr, false); }
PackedByteArray VUF::var_to_bytes_with_objects(const Variant &p_var) { return vul::encode(p_var, true); }
Variant VUF::bytes_to_var_with_objects(const PackedByteArray &p_arr) { return vul::decode(p_arr, true); }
int64_t VUF::hash(const Variant &p_arr) { return int64_t(p_arr.hash()); }
Object *VUF::instance_from_id(int64_t p_id) { return ObjectDB::get_instance(ObjectID(uint64_t(p_id))); }
bool VUF::is_instance_id_valid(int64_t p_id) { return ObjectDB::get_instance(ObjectID(uint64_t(p_id))) != nullptr; }

bool VUF::is_instance_valid(const Variant &p_instance) {
	return p_instance.get_type() == Variant::OBJECT && p_instance.get_validated_object() != nullptr;
}

int64_t VUF::rid_allocate_id() { return int64_t(RID_AllocBase::next_id()); }
::RID VUF::rid_from_int64(uint64_t p_base) { return ::RID::from_uint64(p_base); }
bool VUF::is_same(const Variant &p_a, const Variant &p_b) { return p_a.identity_compare(p_b); }
