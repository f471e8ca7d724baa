#include "core/math/vector3i.h"

Vector3i Vector3i::clamp(const Vector3i &p_min, const Vector3i &p_max) const {
	return Vector3i(
			x < p_min.x ? p_min.x : (x < p_max.x ? x : p_max.x),
			y < p_min.y ? p_min.y : (y < p_max.y ? y : p_max.y),
			z < p_min.z ? p_min.z : (z < p_max.z ? z : p_max.z));
}

Vector3i Vector3i::clampi(int32_t p_min, int32_t p_max) const {
	return Vector3i(
			x < p_min ? p_min : (x < p_max ? x : p_max),
			y < p_min ? p_min : (y < p_max ? y : p_max),
			z < p_min ? p_min : (z < p_max ? z : p_max));
}

Vector3i Vector3i::snapped(const Vector3i &p_step) const {
	return Vector3i(
			Math::float_to_int32(Math::snapped(x, p_step.x)),
			Math::float_to_int32(Math::snapped(y, p_step.y)),
			Math::float_to_int32(Math::snapped(z, p_step.z)));
}

Vector3i Vector3i::snappedi(int32_t p_step) const {
	return Vector3i(
			Math::float_to_int32(Math::snapped(x, p_step)),
			Math::float_to_int32(Math::snapped(y, p_step)),
			Math::float_to_int32(Math::snapped(z, p_step)));
}
