#include "core/math/vector4i.h"

Vector4i::Axis Vector4i::min_axis_index() const {
	uint32_t min_index = 0;
	int32_t min_value = x;
	for (uint32_t i = 1; i < 4; i++) {
		if (operator[](i) <= min_value) {
			min_index = i;
			min_value = operator[](i);
		}
	}
	return Vector4i::Axis(min_index);
}

Vector4i::Axis Vector4i::max_axis_index() const {
	uint32_t max_index = 0;
	int32_t max_value = x;
	for (uint32_t i = 1; i < 4; i++) {
		if (operator[](i) > max_value) {
			max_index = i;
			max_value = operator[](i);
		}
	}
	return Vector4i::Axis(max_index);
}

Vector4i Vector4i::clamp(const Vector4i &p_min, const Vector4i &p_max) const {
	return Vector4i(
			x < p_min.x ? p_min.x : (x < p_max.x ? x : p_max.x),
			y < p_min.y ? p_min.y : (y < p_max.y ? y : p_max.y),
			z < p_min.z ? p_min.z : (z < p_max.z ? z : p_max.z),
			w < p_min.w ? p_min.w : (w < p_max.w ? w : p_max.w));
}

Vector4i Vector4i::clampi(int32_t p_min, int32_t p_max) const {
	return Vector4i(
			x < p_min ? p_min : (x < p_max ? x : p_max),
			y < p_min ? p_min : (y < p_max ? y : p_max),
			z < p_min ? p_min : (z < p_max ? z : p_max),
			w < p_min ? p_min : (w < p_max ? w : p_max));
}

Vector4i Vector4i::snapped(const Vector4i &p_step) const {
	return Vector4i(
			Math::float_to_int32(Math::snapped(x, p_step.x)),
			Math::float_to_int32(Math::snapped(y, p_step.y)),
			Math::float_to_int32(Math::snapped(z, p_step.z)),
			Math::float_to_int32(Math::snapped(w, p_step.w)));
}

Vector4i Vector4i::snappedi(int32_t p_step) const {
	return Vector4i(
			Math::float_to_int32(Math::snapped(x, p_step)),
			Math::float_to_int32(Math::snapped(y, p_step)),
			Math::float_to_int32(Math::snapped(z, p_step)),
			Math::float_to_int32(Math::snapped(w, p_step)));
}

Vector4i::Vector4i(const Vector4 &p_vec4) :
		x(Math::float_to_int32(p_vec4.x)),
		y(Math::float_to_int32(p_vec4.y)),
		z(Math::float_to_int32(p_vec4.z)),
		w(Math::float_to_int32(p_vec4.w)) {}
