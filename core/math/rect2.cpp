#include "core/math/rect2.h"

#include "core/math/rect2i.h"
#include "core/math/segment_slab_clip.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

bool Rect2::is_equal_approx(const Rect2 &p_rect) const {
	return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size);
}

bool Rect2::is_finite() const {
	return position.is_finite() && size.is_finite();
}

bool Rect2::is_same(const Rect2 &p_rect) const {
	return position.is_same(p_rect.position) && size.is_same(p_rect.size);
}

bool Rect2::intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_pos, Vector2 *r_normal) const {
	// Slab clipping: narrow the segment's [min, max] fraction axis by axis.
	real_t min = 0, max = 1;
	int axis = 0;
	real_t sign = 0;

	if (!segment_slab_clip(2, p_from, p_to, position, position + size, min, max, axis, sign)) {
		return false;
	}

	const Vector2 rel = p_to - p_from;

	if (r_normal) {
		Vector2 normal;
		normal[axis] = sign;
		*r_normal = normal;
	}

	if (r_pos) {
		*r_pos = p_from + rel * min;
	}

	return true;
}

namespace rect2_local {

// The extent of four points projected on p_axis.
void project_points(const Vector2 (&p_points)[4], const Vector2 &p_axis, real_t &r_min, real_t &r_max) {
	r_min = r_max = p_axis.dot(p_points[0]);
	for (int i = 1; i < 4; i++) {
		const real_t d = p_axis.dot(p_points[i]);
		if (d < r_min) {
			r_min = d;
		}
		if (d > r_max) {
			r_max = d;
		}
	}
}

} // namespace rect2_local

bool Rect2::intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const {
	const Vector2 xf_points[4] = {
		p_xform.xform(p_rect.position),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
		p_xform.xform(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
	};

	// This rectangle's own edges first: they are the cheap separating axes.
	bool all_above = true;
	bool all_below = true;
	bool all_left = true;
	bool all_right = true;
	for (const Vector2 &p : xf_points) {
		all_above = all_above && p.y <= position.y;
		all_below = all_below && p.y >= position.y + size.y;
		all_left = all_left && p.x <= position.x;
		all_right = all_right && p.x >= position.x + size.x;
	}
	if (all_above || all_below || all_left || all_right) {
		return false;
	}

	// Then the normals of the mapped rectangle's edges. Its edges run along
	// the transform's axes; under skew the axes themselves are not normals
	// and would let separated rectangles through, so each axis is turned a
	// quarter: the y axis's normal first (the x axis unless skewed), then
	// the x axis's.
	const Vector2 own_points[4] = {
		position,
		Vector2(position.x + size.x, position.y),
		Vector2(position.x, position.y + size.y),
		Vector2(position.x + size.x, position.y + size.y),
	};
	const Vector2 normals[2] = { p_xform.columns[1].orthogonal(), p_xform.columns[0].orthogonal() };
	for (const Vector2 &normal : normals) {
		real_t own_min, own_max, xf_min, xf_max;
		rect2_local::project_points(own_points, normal, own_min, own_max);
		rect2_local::project_points(xf_points, normal, xf_min, xf_max);
		if (own_min > xf_max || own_max < xf_min) {
			return false;
		}
	}

	return true;
}

Rect2::operator Rect2i() const {
	return Rect2i(Vector2i(position), Vector2i(size));
}

Rect2::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
