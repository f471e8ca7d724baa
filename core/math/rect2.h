#pragma once

// Rect2: an axis-aligned rectangle of 32-bit floats, a position and a size.
// The end corner (position + size) is computed, never stored. Negative sizes
// are representable and never rejected: the operations apply their formulas
// as they stand, and abs() gives the equivalent rectangle with a
// non-negative size. Every operation is total and reports nothing.

#include "core/math/math_defs.h"
#include "core/math/vector2.h"
#include "core/typedefs.h"

class String;
struct Rect2i;
struct Transform2D;

struct [[nodiscard]] Rect2 {
	Vector2 position;
	Vector2 size;

	// Negative when exactly one size component is negative.
	real_t get_area() const { return size.x * size.y; }

	QUARN_FORCE_INLINE Vector2 get_center() const { return position + (size * 0.5f); }

	// Rectangles that only touch intersect only when p_include_borders is set.
	inline bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const {
		if (p_include_borders) {
			if (position.x > (p_rect.position.x + p_rect.size.x)) {
				return false;
			}
			if ((position.x + size.x) < p_rect.position.x) {
				return false;
			}
			if (position.y > (p_rect.position.y + p_rect.size.y)) {
				return false;
			}
			if ((position.y + size.y) < p_rect.position.y) {
				return false;
			}
		} else {
			if (position.x >= (p_rect.position.x + p_rect.size.x)) {
				return false;
			}
			if ((position.x + size.x) <= p_rect.position.x) {
				return false;
			}
			if (position.y >= (p_rect.position.y + p_rect.size.y)) {
				return false;
			}
			if ((position.y + size.y) <= p_rect.position.y) {
				return false;
			}
		}
		return true;
	}

	// Clips the segment against the rectangle. On a hit, r_pos receives the
	// entry point and r_normal the normal of the entry side; a segment that
	// starts inside gives its start and the zero normal.
	bool intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_pos = nullptr, Vector2 *r_normal = nullptr) const;

	// Whether p_rect, mapped through p_xform, overlaps this rectangle. The
	// mapped corners are first rejected against this rectangle's edges (all
	// on or beyond one edge: no overlap), then the normals of the mapped
	// edges are tried as separating axes (projections that only touch
	// overlap).
	bool intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const;

	// All four comparisons inclusive.
	inline bool encloses(const Rect2 &p_rect) const {
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
			   ((p_rect.position.x + p_rect.size.x) <= (position.x + size.x)) &&
			   ((p_rect.position.y + p_rect.size.y) <= (position.y + size.y));
	}

	QUARN_FORCE_INLINE bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }

	// The overlap; all zeros when the rectangles do not intersect (touching
	// counts as not intersecting).
	inline Rect2 intersection(const Rect2 &p_rect) const {
		Rect2 new_rect = p_rect;
		if (!intersects(new_rect)) {
			return Rect2();
		}
		new_rect.position = p_rect.position.max(position);
		const Vector2 p_rect_end = p_rect.position + p_rect.size;
		const Vector2 end = position + size;
		new_rect.size = p_rect_end.min(end) - new_rect.position;
		return new_rect;
	}

	// The smallest rectangle holding both.
	inline Rect2 merge(const Rect2 &p_rect) const {
		Rect2 new_rect;
		new_rect.position = p_rect.position.min(position);
		new_rect.size = (p_rect.position + p_rect.size).max(position + size);
		new_rect.size = new_rect.size - new_rect.position; // Make relative again.
		return new_rect;
	}

	// Left and top edges are inside, right and bottom edges outside.
	inline bool has_point(const Vector2 &p_point) const {
		if (p_point.x < position.x) {
			return false;
		}
		if (p_point.y < position.y) {
			return false;
		}
		if (p_point.x >= (position.x + size.x)) {
			return false;
		}
		if (p_point.y >= (position.y + size.y)) {
			return false;
		}
		return true;
	}

	bool is_equal_approx(const Rect2 &p_rect) const;
	bool is_finite() const;
	// Each component equal or both NaN: identity, for hashing.
	bool is_same(const Rect2 &p_rect) const;

	// Exact: NaN is never equal.
	constexpr bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	constexpr bool operator!=(const Rect2 &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	// Grown by p_amount on every side; a negative amount shrinks, without
	// clamping the size at zero.
	inline Rect2 grow(real_t p_amount) const {
		Rect2 g = *this;
		g.position.x -= p_amount;
		g.position.y -= p_amount;
		g.size.x += p_amount + p_amount;
		g.size.y += p_amount + p_amount;
		return g;
	}

	// Grown on one side (SIDE_LEFT to SIDE_BOTTOM); any other side returns
	// the rectangle unchanged.
	inline Rect2 grow_side(int p_side, real_t p_amount) const {
		return grow_individual((SIDE_LEFT == p_side) ? p_amount : 0,
				(SIDE_TOP == p_side) ? p_amount : 0,
				(SIDE_RIGHT == p_side) ? p_amount : 0,
				(SIDE_BOTTOM == p_side) ? p_amount : 0);
	}

	inline Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
		Rect2 g = *this;
		g.position.x -= p_left;
		g.position.y -= p_top;
		g.size.x += p_left + p_right;
		g.size.y += p_top + p_bottom;

		return g;
	}

	// A copy grown to contain p_vector.
	inline Rect2 expand(const Vector2 &p_vector) const {
		Vector2 begin = position;
		Vector2 end = position + size;

		if (p_vector.x < begin.x) {
			begin.x = p_vector.x;
		}
		if (p_vector.y < begin.y) {
			begin.y = p_vector.y;
		}

		if (p_vector.x > end.x) {
			end.x = p_vector.x;
		}
		if (p_vector.y > end.y) {
			end.y = p_vector.y;
		}

		return Rect2(begin, end - begin);
	}

	// The same rectangle with a non-negative size.
	QUARN_FORCE_INLINE Rect2 abs() const {
		return Rect2(position + size.minf(0), size.abs());
	}

	// The corner furthest along p_direction; a zero component selects the
	// position side.
	QUARN_FORCE_INLINE Vector2 get_support(const Vector2 &p_direction) const {
		Vector2 support = position;
		if (p_direction.x > 0.0f) {
			support.x += size.x;
		}
		if (p_direction.y > 0.0f) {
			support.y += size.y;
		}
		return support;
	}

	// Position and size each truncated toward zero, so the end corner is
	// trunc(position) + trunc(size), not trunc(end).
	operator Rect2i() const;
	// "[P: (x, y), S: (w, h)]" with the vector texts.
	operator String() const;

	constexpr Rect2() = default;
	constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height) :
			position(Vector2(p_x, p_y)),
			size(Vector2(p_width, p_height)) {
	}
	constexpr Rect2(const Vector2 &p_pos, const Vector2 &p_size) :
			position(p_pos),
			size(p_size) {
	}
};
