#include "core/math/skyline_packer.h"

#include <cstdlib>

namespace skyline_packer_local {

// Tallest first, then widest; equal sizes keep their input order.
int compare_height_then_width(const void *p_a, const void *p_b) {
	const PackRect *a = static_cast<const PackRect *>(p_a);
	const PackRect *b = static_cast<const PackRect *>(p_b);
	if (a->h != b->h) {
		return a->h > b->h ? -1 : 1;
	}
	if (a->w != b->w) {
		return a->w > b->w ? -1 : 1;
	}
	return a->was_packed < b->was_packed ? -1 : (a->was_packed > b->was_packed ? 1 : 0);
}

// Back to the input order, kept in was_packed while packing.
int compare_original_order(const void *p_a, const void *p_b) {
	const PackRect *a = static_cast<const PackRect *>(p_a);
	const PackRect *b = static_cast<const PackRect *>(p_b);
	return a->was_packed < b->was_packed ? -1 : (a->was_packed > b->was_packed ? 1 : 0);
}

const int FAR_HEIGHT = 1 << 30;

} // namespace skyline_packer_local

void SkylinePacker::init_target(int p_width, int p_height, SkylineNode *p_nodes, int p_num_nodes) {
	using namespace skyline_packer_local;
	width = p_width;
	height = p_height;
	num_nodes = p_num_nodes;
	init_mode = INIT_SKYLINE;
	heuristic = HEURISTIC_BOTTOM_LEFT;

	if (p_num_nodes >= 1) {
		for (int i = 0; i < p_num_nodes - 1; i++) {
			p_nodes[i].next = &p_nodes[i + 1];
		}
		p_nodes[p_num_nodes - 1].next = nullptr;
		free_head = p_nodes;
		align = int((int64_t(p_width) + p_num_nodes - 1) / p_num_nodes);
	} else {
		// No storage: the free list stays empty and every placement fails.
		free_head = nullptr;
		align = 1;
	}
	if (align < 1) {
		align = 1;
	}

	active_head = &extra[0];
	extra[0].x = 0;
	extra[0].y = 0;
	extra[0].next = &extra[1];
	extra[1].x = p_width;
	extra[1].y = FAR_HEIGHT;
	extra[1].next = nullptr;
}

int SkylinePacker::find_min_y(const SkylineNode *p_first, int64_t p_x0, int64_t p_width) const {
	// The level at which a span rests is the highest node level under it.
	int64_t x1 = p_x0 + p_width;
	int min_y = 0;
	for (const SkylineNode *node = p_first; node->x < x1; node = node->next) {
		if (node->y > min_y) {
			min_y = node->y;
		}
	}
	return min_y;
}

SkylinePacker::Position SkylinePacker::find_best_position(int p_width, int p_height) const {
	using namespace skyline_packer_local;
	Position result;
	result.prev_link = nullptr;

	int64_t aligned = (int64_t(p_width) + align - 1) / align * align;
	if (aligned > width || p_height > height) {
		return result;
	}

	int best_y = FAR_HEIGHT;
	SkylineNode *const *link = &active_head;
	SkylineNode *const *best = nullptr;
	for (const SkylineNode *node = active_head; node->x + aligned <= width; node = node->next) {
		int y = find_min_y(node, node->x, aligned);
		if (y < best_y) {
			best_y = y;
			best = link;
		}
		link = &node->next;
	}
	if (!best) {
		return result;
	}
	result.prev_link = const_cast<SkylineNode **>(best);
	result.x = (*best)->x;
	result.y = best_y;
	return result;
}

bool SkylinePacker::pack_rectangle(int p_width, int p_height, int &r_x, int &r_y) {
	Position pos = find_best_position(p_width, p_height);
	if (!pos.prev_link || int64_t(pos.y) + p_height > height || !free_head) {
		return false;
	}

	SkylineNode *node = free_head;
	node->x = pos.x;
	node->y = pos.y + p_height;
	free_head = node->next;

	SkylineNode *cur = *pos.prev_link;
	if (cur->x < pos.x) {
		SkylineNode *next = cur->next;
		cur->next = node;
		cur = next;
	} else {
		*pos.prev_link = node;
	}

	// Nodes now covered by the new one go back to the free list.
	int64_t right = int64_t(pos.x) + p_width;
	while (cur->next && cur->next->x <= right) {
		SkylineNode *next = cur->next;
		cur->next = free_head;
		free_head = cur;
		cur = next;
	}
	node->next = cur;
	if (cur->x < right) {
		cur->x = int(right);
	}

	r_x = pos.x;
	r_y = pos.y;
	return true;
}

int SkylinePacker::pack_rects(PackRect *p_rects, int p_count) {
	using namespace skyline_packer_local;
	for (int i = 0; i < p_count; i++) {
		p_rects[i].was_packed = i;
	}
	if (p_count > 1) {
		qsort(p_rects, size_t(p_count), sizeof(PackRect), compare_height_then_width);
	}

	for (int i = 0; i < p_count; i++) {
		PackRect &r = p_rects[i];
		if (r.w == 0 || r.h == 0) {
			r.x = 0;
			r.y = 0;
		} else if (r.w < 0 || r.h < 0 || !pack_rectangle(r.w, r.h, r.x, r.y)) {
			r.x = NOT_PACKED;
			r.y = NOT_PACKED;
		}
	}

	if (p_count > 1) {
		qsort(p_rects, size_t(p_count), sizeof(PackRect), compare_original_order);
	}

	int all_packed = 1;
	for (int i = 0; i < p_count; i++) {
		PackRect &r = p_rects[i];
		r.was_packed = !(r.x == NOT_PACKED && r.y == NOT_PACKED);
		if (!r.was_packed) {
			all_packed = 0;
		}
	}
	return all_packed;
}
