#pragma once

// The bodies of the global utility functions, called by bare name from
// scripts and extensions. The registry in variant_utility.cpp makes their
// entry points and signatures from these declarations: plain functions of
// native values, functions of any values that take a call error first, and
// functions that take the argument list themselves.

#include "core/error/error_list.h"
#include "core/variant/variant.h"

struct VariantUtilityFunctions {
	// Maths on doubles and 64-bit integers.
	static double sin(double p_x);
	static double cos(double p_x);
	static double tan(double p_x);
	static double sinh(double p_x);
	static double cosh(double p_x);
	static double tanh(double p_x);
	static double asin(double p_x);
	static double acos(double p_x);
	static double atan(double p_x);
	static double atan2(double p_y, double p_x);
	static double asinh(double p_x);
	static double acosh(double p_x);
	static double atanh(double p_x);
	static double sqrt(double p_x);
	static double fmod(double p_b, double p_r);
	static double fposmod(double p_b, double p_r);
	static int64_t posmod(int64_t p_x, int64_t p_y);
	static double floorf(double p_x);
	static int64_t floori(double p_x);
	static double ceilf(double p_x);
	static int64_t ceili(double p_x);
	static double roundf(double p_x);
	static int64_t roundi(double p_x);
	static double absf(double p_x);
	static int64_t absi(int64_t p_x);
	static double signf(double p_x);
	static int64_t signi(int64_t p_x);
	static double snappedf(double p_x, double p_step);
	static int64_t snappedi(double p_x, int64_t p_step);
	static double pow(double p_x, double p_y);
	static double log(double p_x);
	static double exp(double p_x);
	static bool is_nan(double p_x);
	static bool is_inf(double p_x);
	static bool is_equal_approx(double p_a, double p_b);
	static bool is_zero_approx(double p_x);
	static bool is_finite(double p_x);
	static double ease(double p_x, double p_curve);
	static int64_t step_decimals(double p_step);
	static double lerpf(double p_from, double p_to, double p_weight);
	static double cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight);
	static double cubic_interpolate_angle(double p_from, double p_to, double p_pre, double p_post, double p_weight);
	static double cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t);
	static double cubic_interpolate_angle_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t);
	static double bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t);
	static double bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t);
	static double angle_difference(double p_from, double p_to);
	static double lerp_angle(double p_from, double p_to, double p_weight);
	static double inverse_lerp(double p_from, double p_to, double p_weight);
	static double remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop);
	static double smoothstep(double p_from, double p_to, double p_x);
	static double move_toward(double p_from, double p_to, double p_delta);
	static double rotate_toward(double p_from, double p_to, double p_delta);
	static double deg_to_rad(double p_deg);
	static double rad_to_deg(double p_rad);
	static double linear_to_db(double p_linear);
	static double db_to_linear(double p_db);
	static int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max);
	static double wrapf(double p_value, double p_min, double p_max);
	static int64_t maxi(int64_t p_a, int64_t p_b);
	static double maxf(double p_a, double p_b);
	static int64_t mini(int64_t p_a, int64_t p_b);
	static double minf(double p_a, double p_b);
	static int64_t clampi(int64_t p_value, int64_t p_min, int64_t p_max);
	static double clampf(double p_value, double p_min, double p_max);
	static int64_t nearest_po2(int64_t p_value);
	static double pingpong(double p_value, double p_length);

	// Maths that picks its computation from the argument types.
	static Variant floor(Callable::CallError &r_error, const Variant &p_x);
	static Variant ceil(Callable::CallError &r_error, const Variant &p_x);
	static Variant round(Callable::CallError &r_error, const Variant &p_x);
	static Variant abs(Callable::CallError &r_error, const Variant &p_x);
	static Variant sign(Callable::CallError &r_error, const Variant &p_x);
	static Variant snapped(Callable::CallError &r_error, const Variant &p_x, const Variant &p_step);
	static Variant lerp(Callable::CallError &r_error, const Variant &p_from, const Variant &p_to, double p_weight);
	static Variant wrap(Callable::CallError &r_error, const Variant &p_value, const Variant &p_min, const Variant &p_max);
	static Variant clamp(Callable::CallError &r_error, const Variant &p_value, const Variant &p_min, const Variant &p_max);
	static void max(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void min(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	// Random numbers, all but rand_from_seed on the global generator.
	static void randomize();
	static int64_t randi();
	static double randf();
	static int64_t randi_range(int64_t p_from, int64_t p_to);
	static double randf_range(double p_from, double p_to);
	static double randfn(double p_mean, double p_deviation);
	static void seed(int64_t p_seed);
	static PackedInt64Array rand_from_seed(int64_t p_seed);

	// General.
	static Variant weakref(Callable::CallError &r_error, const Variant &p_obj);
	static int64_t _typeof(const Variant &p_obj);
	static Variant type_convert(const Variant &p_variant, Variant::Type p_type);
	static void str(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// Takes the code as a 32-bit integer: any value may arrive, not only the
	// codes of Error.
	static String error_string(int32_t p_error);
	static String type_string(Variant::Type p_type);
	static void print(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void print_rich(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printerr(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printt(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void prints(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printraw(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// Registered as print_verbose (a macro of the print layer has that name).
	static void print_verbose_text(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void push_error(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void push_warning(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static String var_to_str(const Variant &p_var);
	static Variant str_to_var(const String &p_var);
	static PackedByteArray var_to_bytes(const Variant &p_var);
	static Variant bytes_to_var(const PackedByteArray &p_arr);
	static PackedByteArray var_to_bytes_with_objects(const Variant &p_var);
	static Variant bytes_to_var_with_objects(const PackedByteArray &p_arr);
	static int64_t hash(const Variant &p_arr);
	static Object *instance_from_id(int64_t p_id);
	static bool is_instance_id_valid(int64_t p_id);
	static bool is_instance_valid(const Variant &p_instance);
	static int64_t rid_allocate_id();
	static ::RID rid_from_int64(uint64_t p_base);
	static bool is_same(const Variant &p_a, const Variant &p_b);
};
