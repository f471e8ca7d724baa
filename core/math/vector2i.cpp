#include "core/math/vector2i.h"

Vector2i Vector2i::clamp(const Vector2i &p_min, const Vector2i &p_max) const {
	return Vector2i(
			x < p_min.x ? p_min.x : (x < p_max.x ? x : p_max.x),
			y < p_min.y ? p_min.y : (y < p_max.y ? y : p_max.y));
}

Vector2i Vector2i::clampi(int32_t p_min, int32_t p_max) const {
	return Vector2i(
			x < p_min ? p_min : (x < p_max ? x : p_max),
			y < p_min ? p_min : (y < p_max ? y : p_max));
}

Vector2i Vector2i::snapped(const Vector2i &p_step) const {
	return Vector2i(
			Math::float_to_int32(Math::snapped(x, p_step.x)),
			Math::float_to_int32(Math::snapped(y, p_step.y)));
}

Vector2i Vector2i::snappedi(int32_t p_step) const {
	return Vector2i(
			Math::float_to_int32(Math::snapped(x, p_step)),
			Math::float_to_int32(Math::snapped(y, p_step)));
}
