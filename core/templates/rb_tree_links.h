#pragma once

// The link record shared by the nodes of every ordered map and set, and the
// one nil record that stands for every leaf and empty child of every tree.
//
// The nil record is set up before the program starts (constant
// initialisation): `BLACK`, with all three links pointing to itself. The tree
// algorithms only read it, so trees owned by different threads can be used
// at the same time.

#include "core/typedefs.h"

struct RBTreeLinks {
	enum Color : int32_t {
		RED = 0,
		BLACK = 1,
	};

	int32_t color;
	RBTreeLinks *right;
	RBTreeLinks *left;
	RBTreeLinks *parent;
};

inline RBTreeLinks rb_tree_nil = { RBTreeLinks::BLACK, &rb_tree_nil, &rb_tree_nil, &rb_tree_nil };

// Lets the tests look at a tree's shape; never defined by the engine itself.
struct RBTreeInspector;
