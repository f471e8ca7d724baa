#include "core/math/geometry_2d.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/skyline_packer.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"

namespace geometry_2d_local {

struct AtlasWorkRect {
	Vector2i s;
	Vector2i p;
	int idx = 0;
	// Wider rectangles first.
	bool operator<(const AtlasWorkRect &p_other) const { return s.x > p_other.s.x; }
};

struct AtlasCandidate {
	Vector<AtlasWorkRect> result;
	int max_w = 0;
	int max_h = 0;
};

const int ATLAS_MAX_WIDTH_POWER = 12; // Candidate widths 1 to 4096.

} // namespace geometry_2d_local

void Geometry2D::make_atlas(const Vector<Vector2i> &p_rects, Vector<Vector2i> &r_result, Vector2i &r_size) {
	using namespace geometry_2d_local;

	ERR_FAIL_COND(p_rects.is_empty());
	for (int i = 0; i < p_rects.size(); i++) {
		if (unlikely(p_rects[i].x <= 0)) {
			report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_rects[i].width <= 0\" is true.");
			return;
		}
		if (unlikely(p_rects[i].y <= 0)) {
			report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_rects[i].height <= 0\" is true.");
			return;
		}
	}

	Vector<AtlasWorkRect> wrects;
	wrects.resize(p_rects.size());
	{
		AtlasWorkRect *w = wrects.ptrw();
		for (int i = 0; i < p_rects.size(); i++) {
			w[i].s = p_rects[i];
			w[i].idx = i;
		}
		SortArray<AtlasWorkRect> sorter;
		sorter.sort(w, wrects.size());
	}
	int widest = wrects[0].s.x;

	// No candidate width holds a rectangle this wide.
	if (widest > 4096) {
		r_result.resize(0);
		r_size = Vector2i();
	}
	ERR_FAIL_COND(widest > 4096);

	LocalVector<AtlasCandidate> candidates;
	LocalVector<int> hmax;
	for (int i = 0; i <= ATLAS_MAX_WIDTH_POWER; i++) {
		int atlas_w = 1 << i;
		if (widest > atlas_w) {
			continue;
		}

		// Column heights so far.
		hmax.resize(uint32_t(atlas_w));
		for (int x = 0; x < atlas_w; x++) {
			hmax[x] = 0;
		}

		// The previous candidate shares the records: this copies them first.
		AtlasWorkRect *w = wrects.ptrw();
		int ofs = 0;
		int limit_h = 0;
		int max_h = 0;
		int max_w = 0;
		for (int j = 0; j < wrects.size(); j++) {
			int rw = w[j].s.x;
			int rh = w[j].s.y;
			if (ofs + rw > atlas_w) {
				ofs = 0;
			}

			int from_y = 0;
			for (int x = ofs; x < ofs + rw; x++) {
				if (hmax[x] > from_y) {
					from_y = hmax[x];
				}
			}
			w[j].p = Vector2i(ofs, from_y);

			int end_h = from_y + rh;
			int end_w = ofs + rw;
			if (ofs == 0) {
				limit_h = end_h;
			}
			for (int x = ofs; x < ofs + rw; x++) {
				hmax[x] = end_h;
			}
			if (end_h > max_h) {
				max_h = end_h;
			}
			if (end_w > max_w) {
				max_w = end_w;
			}
			// A rectangle lower than the row's first one leaves room above
			// it for the next one.
			if (ofs == 0 || end_h > limit_h) {
				ofs += rw;
			}
		}

		AtlasCandidate candidate;
		candidate.result = wrects;
		candidate.max_w = max_w;
		candidate.max_h = max_h;
		candidates.push_back(candidate);
	}

	// The layout whose power-of-two extents are closest to square; the first
	// one wins ties.
	int best = 0;
	real_t best_aspect = 1e20;
	for (uint32_t i = 0; i < candidates.size(); i++) {
		real_t h = real_t(next_power_of_2(uint32_t(candidates[i].max_h)));
		real_t wd = real_t(next_power_of_2(uint32_t(candidates[i].max_w)));
		real_t aspect = h > wd ? h / wd : wd / h;
		if (aspect < best_aspect) {
			best = int(i);
			best_aspect = aspect;
		}
	}

	const AtlasCandidate &chosen = candidates[uint32_t(best)];
	r_result.resize(p_rects.size());
	Vector2i *out = r_result.ptrw();
	for (int i = 0; i < chosen.result.size(); i++) {
		out[chosen.result[i].idx] = chosen.result[i].p;
	}
	r_size = Vector2i(chosen.max_w, chosen.max_h);
}

Vector<Vector3i> Geometry2D::pack_rects_skyline(const Vector<Vector2i> &p_sizes, const Vector2i &p_size) {
	// The packer needs one node per unit of atlas width.
	ERR_FAIL_COND_V(p_size.x <= 0, Vector<Vector3i>());
	Vector<Vector3i> result;

	LocalVector<SkylineNode> nodes;
	nodes.resize(uint32_t(p_size.x));
	SkylinePacker packer;
	packer.init_target(p_size.x, p_size.y, nodes.ptr(), p_size.x);

	int count = int(p_sizes.size());
	LocalVector<PackRect> rects;
	rects.resize(uint32_t(count));
	for (int i = 0; i < count; i++) {
		rects[i].id = i;
		rects[i].w = p_sizes[i].x;
		rects[i].h = p_sizes[i].y;
		rects[i].x = 0;
		rects[i].y = 0;
		rects[i].was_packed = 0;
	}
	packer.pack_rects(rects.ptr(), count);

	result.resize(count);
	Vector3i *out = result.ptrw();
	for (int i = 0; i < count; i++) {
		const PackRect &r = rects[i];
		out[r.id] = Vector3i(r.x, r.y, r.was_packed ? 1 : 0);
	}
	return result;
}
