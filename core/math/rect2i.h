#pragma once

// Rect2i: an axis-aligned rectangle of 32-bit signed integers, for pixel,
// texture-region and tile work. As Rect2, but integer arithmetic (wrapping
// on overflow) and no border flag: rectangles that only touch never
// intersect.

#include "core/math/math_defs.h"
#include "core/math/rect2.h"
#include "core/math/vector2i.h"
#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

class String;

struct [[nodiscard]] Rect2i {
	Vector2i position;
	Vector2i size;

	// Wraps on overflow.
	int32_t get_area() const { return Math::wrapping_mul(size.x, size.y); }

	// Each half truncated toward zero.
	QUARN_FORCE_INLINE Vector2i get_center() const { return position + (size / 2); }

	// Rectangles that only touch do not intersect.
	inline bool intersects(const Rect2i &p_rect) const {
		if (position.x >= Math::wrapping_add(p_rect.position.x, p_rect.size.x)) {
			return false;
		}
		if (Math::wrapping_add(position.x, size.x) <= p_rect.position.x) {
			return false;
		}
		if (position.y >= Math::wrapping_add(p_rect.position.y, p_rect.size.y)) {
			return false;
		}
		if (Math::wrapping_add(position.y, size.y) <= p_rect.position.y) {
			return false;
		}
		return true;
	}

	// All four comparisons inclusive.
	inline bool encloses(const Rect2i &p_rect) const {
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
			   (Math::wrapping_add(p_rect.position.x, p_rect.size.x) <= Math::wrapping_add(position.x, size.x)) &&
			   (Math::wrapping_add(p_rect.position.y, p_rect.size.y) <= Math::wrapping_add(position.y, size.y));
	}

	QUARN_FORCE_INLINE bool has_area() const { return size.x > 0 && size.y > 0; }

	// The overlap; all zeros when the rectangles do not intersect.
	inline Rect2i intersection(const Rect2i &p_rect) const {
		Rect2i new_rect = p_rect;
		if (!intersects(new_rect)) {
			return Rect2i();
		}
		new_rect.position = p_rect.position.max(position);
		const Vector2i p_rect_end = p_rect.position + p_rect.size;
		const Vector2i end = position + size;
		new_rect.size = p_rect_end.min(end) - new_rect.position;
		return new_rect;
	}

	// The smallest rectangle holding both.
	inline Rect2i merge(const Rect2i &p_rect) const {
		Rect2i new_rect;
		new_rect.position = p_rect.position.min(position);
		new_rect.size = (p_rect.position + p_rect.size).max(position + size);
		new_rect.size = new_rect.size - new_rect.position; // Make relative again.
		return new_rect;
	}

	// Left and top edges are inside, right and bottom edges outside.
	bool has_point(const Vector2i &p_point) const {
		if (p_point.x < position.x) {
			return false;
		}
		if (p_point.y < position.y) {
			return false;
		}
		if (p_point.x >= Math::wrapping_add(position.x, size.x)) {
			return false;
		}
		if (p_point.y >= Math::wrapping_add(position.y, size.y)) {
			return false;
		}
		return true;
	}

	constexpr bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	constexpr bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	// Grown by p_amount on every side; a negative amount shrinks.
	Rect2i grow(int p_amount) const {
		Rect2i g = *this;
		g.position = g.position - Vector2i(p_amount, p_amount);
		g.size = g.size + Vector2i(p_amount, p_amount) * 2;
		return g;
	}

	// Grown on one side (SIDE_LEFT to SIDE_BOTTOM); any other side returns
	// the rectangle unchanged.
	inline Rect2i grow_side(int p_side, int p_amount) const {
		return grow_individual((SIDE_LEFT == p_side) ? p_amount : 0,
				(SIDE_TOP == p_side) ? p_amount : 0,
				(SIDE_RIGHT == p_side) ? p_amount : 0,
				(SIDE_BOTTOM == p_side) ? p_amount : 0);
	}

	inline Rect2i grow_individual(int p_left, int p_top, int p_right, int p_bottom) const {
		Rect2i g = *this;
		g.position = g.position - Vector2i(p_left, p_top);
		g.size = g.size + Vector2i(p_left, p_top) + Vector2i(p_right, p_bottom);
		return g;
	}

	// A copy grown to contain p_vector.
	inline Rect2i expand(const Vector2i &p_vector) const {
		Vector2i begin = position;
		Vector2i end = position + size;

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

		return Rect2i(begin, end - begin);
	}

	// The same rectangle with a non-negative size.
	QUARN_FORCE_INLINE Rect2i abs() const {
		return Rect2i(position + size.mini(0), size.abs());
	}

	// Each component converted to the nearest float.
	operator Rect2() const { return Rect2(Vector2(position), Vector2(size)); }
	// "[P: (x, y), S: (w, h)]" with the vector texts.
	operator String() const;

	// MurmurHash3 steps over position.x, position.y, size.x and size.y.
	uint32_t hash() const {
		uint32_t h = hash_murmur3_one_32(uint32_t(position.x), HASH_MURMUR3_SEED);
		h = hash_murmur3_one_32(uint32_t(position.y), h);
		h = hash_murmur3_one_32(uint32_t(size.x), h);
		h = hash_murmur3_one_32(uint32_t(size.y), h);
		return hash_fmix32(h);
	}

	constexpr Rect2i() = default;
	constexpr Rect2i(int p_x, int p_y, int p_width, int p_height) :
			position(Vector2i(p_x, p_y)),
			size(Vector2i(p_width, p_height)) {
	}
	constexpr Rect2i(const Vector2i &p_pos, const Vector2i &p_size) :
			position(p_pos),
			size(p_size) {
	}
};
