#pragma once

#include "core/math/math_defs.h"

// Slab clipping of the segment p_from..p_to against the box p_begin..p_end
// in p_dims dimensions: narrows the segment's fraction [r_min, r_max] axis by
// axis. The points and the box corners may be any type indexed by axis.
// Returns false as soon as the segment is known to miss the box. Whenever an
// axis raises r_min, r_axis becomes that axis and r_sign the sign of the face
// normal the segment enters through; otherwise both keep their values.
template <typename TPoint, typename TBox>
inline bool segment_slab_clip(int p_dims, const TPoint &p_from, const TPoint &p_to, const TBox &p_begin, const TBox &p_end, real_t &r_min, real_t &r_max, int &r_axis, real_t &r_sign) {
	for (int i = 0; i < p_dims; i++) {
		const real_t seg_from = p_from[i];
		const real_t seg_to = p_to[i];
		const real_t box_begin = p_begin[i];
		const real_t box_end = p_end[i];
		real_t cmin, cmax;
		real_t csign;

		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1;
			csign = -1.0;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1;
			csign = 1.0;
		}

		if (cmin > r_min) {
			r_min = cmin;
			r_axis = i;
			r_sign = csign;
		}
		if (cmax < r_max) {
			r_max = cmax;
		}
		if (r_max < r_min) {
			return false;
		}
	}
	return true;
}
