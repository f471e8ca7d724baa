#pragma once

// Bottom-left skyline packing of rectangles into a target of fixed size. The
// skyline is a list of nodes ordered by x; from a node's x up to the next
// node's x the used height is the node's y. The caller supplies the node
// storage: one node per unit of target width is always enough.

#include "core/typedefs.h"

struct SkylineNode {
	int x = 0;
	int y = 0;
	SkylineNode *next = nullptr;
};

struct PackRect {
	int id = 0;
	int w = 0;
	int h = 0;
	int x = 0;
	int y = 0;
	int was_packed = 0;
};

struct SkylinePacker {
	enum {
		INIT_SKYLINE = 1,
	};
	enum Heuristic {
		HEURISTIC_BOTTOM_LEFT,
	};

	// x and y of a rectangle that found no place.
	static constexpr int NOT_PACKED = 0x7fffffff;

	int width = 0;
	int height = 0;
	int align = 0;
	int init_mode = 0;
	int heuristic = HEURISTIC_BOTTOM_LEFT;
	int num_nodes = 0;
	SkylineNode *active_head = nullptr;
	SkylineNode *free_head = nullptr;
	SkylineNode extra[2];

	// p_nodes must hold p_num_nodes nodes and outlive the packing. Widths are
	// rounded up to a multiple of ceil(p_width / p_num_nodes). Without nodes
	// nothing of non-zero size can be placed.
	void init_target(int p_width, int p_height, SkylineNode *p_nodes, int p_num_nodes);

	// Places the rectangles, tallest first (then widest, then in array order),
	// and sets x, y and was_packed of each; the array keeps its order. A
	// rectangle of zero width or height is placed at (0, 0); one that does not
	// fit, or has a negative size, gets x = y = NOT_PACKED and was_packed = 0.
	// Returns 1 when every rectangle was placed, else 0.
	int pack_rects(PackRect *p_rects, int p_count);

private:
	struct Position {
		int x = 0;
		int y = 0;
		SkylineNode **prev_link = nullptr;
	};

	int find_min_y(const SkylineNode *p_first, int64_t p_x0, int64_t p_width) const;
	Position find_best_position(int p_width, int p_height) const;
	bool pack_rectangle(int p_width, int p_height, int &r_x, int &r_y);
};
