#pragma once

// Looks inside RBMap and RBSet trees for the tests: shape, colours, links and
// threading.

#include "core/templates/rb_tree_links.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

struct RBTreeInspector {
	template <typename Tree>
	static bool has_root(const Tree &p_tree) {
		return p_tree._data._root != nullptr;
	}

	// Elements on the longest path from the top down (0 for an empty tree).
	template <typename Tree>
	static int height(const Tree &p_tree) {
		if (!p_tree._data._root) {
			return 0;
		}
		return _height(p_tree._data._root->left);
	}

	template <typename Tree>
	static typename Tree::Element *top(Tree &p_tree) {
		if (!p_tree._data._root || p_tree._data._root->left == &rb_tree_nil) {
			return nullptr;
		}
		return static_cast<typename Tree::Element *>(p_tree._data._root->left);
	}

	template <typename Element>
	static bool has_two_children(const Element *p_element) {
		return p_element->left != &rb_tree_nil && p_element->right != &rb_tree_nil;
	}

	template <typename Tree>
	static void set_color_of_nil_red(Tree &p_tree) {
		p_tree._set_color(&rb_tree_nil, Tree::RED);
	}

	static bool nil_is_intact() {
		return rb_tree_nil.color == RBTreeLinks::BLACK && rb_tree_nil.left == &rb_tree_nil && rb_tree_nil.right == &rb_tree_nil && rb_tree_nil.parent == &rb_tree_nil;
	}

	// Checks every invariant: the red-black rules, parent links, key order,
	// the threading through next/prev, the size and the sentinel records.
	template <typename Tree>
	static testing::AssertionResult verify(const Tree &p_tree) {
		if (!nil_is_intact()) {
			return testing::AssertionFailure() << "the shared nil record was changed";
		}
		const auto *root = p_tree._data._root;
		if (!root) {
			if (p_tree.size() != 0) {
				return testing::AssertionFailure() << "no sentinel root but size " << p_tree.size();
			}
			return testing::AssertionSuccess();
		}
		if (root->color != RBTreeLinks::BLACK || root->right != &rb_tree_nil || root->parent != &rb_tree_nil) {
			return testing::AssertionFailure() << "sentinel root links or colour are wrong";
		}
		const RBTreeLinks *top_links = root->left;
		if (top_links != &rb_tree_nil) {
			if (top_links->color != RBTreeLinks::BLACK) {
				return testing::AssertionFailure() << "the top element is not BLACK";
			}
			if (top_links->parent != root) {
				return testing::AssertionFailure() << "the top element's parent is not the sentinel root";
			}
		}

		std::vector<const typename Tree::Element *> in_order;
		std::ostringstream error;
		int black_height = _check(top_links, p_tree, in_order, error);
		if (black_height < 0) {
			return testing::AssertionFailure() << error.str();
		}
		if (int(in_order.size()) != p_tree.size()) {
			return testing::AssertionFailure() << "size " << p_tree.size() << " but " << in_order.size() << " elements";
		}
		for (size_t i = 1; i < in_order.size(); i++) {
			if (!_less<Tree>(_key(in_order[i - 1]), _key(in_order[i]))) {
				return testing::AssertionFailure() << "keys out of order at in-order position " << i;
			}
		}
		// Threading matches the in-order walk in both directions.
		const typename Tree::Element *E = p_tree.front();
		for (size_t i = 0; i < in_order.size(); i++, E = E->next()) {
			if (E != in_order[i]) {
				return testing::AssertionFailure() << "next chain differs at position " << i;
			}
			const typename Tree::Element *expected_prev = i ? in_order[i - 1] : nullptr;
			if (E->prev() != expected_prev) {
				return testing::AssertionFailure() << "prev link wrong at position " << i;
			}
		}
		if (E != nullptr) {
			return testing::AssertionFailure() << "next chain runs past the last element";
		}
		if (!in_order.empty() && p_tree.back() != in_order.back()) {
			return testing::AssertionFailure() << "back is not the largest element";
		}
		return testing::AssertionSuccess();
	}

private:
	static int _height(const RBTreeLinks *p_node) {
		if (p_node == &rb_tree_nil) {
			return 0;
		}
		const int l = _height(p_node->left);
		const int r = _height(p_node->right);
		return 1 + (l > r ? l : r);
	}

	template <typename Element>
	static auto _key_of(const Element *p_element, int) -> decltype(p_element->key()) {
		return p_element->key();
	}
	template <typename Element>
	static auto _key_of(const Element *p_element, long) -> decltype(p_element->get()) {
		return p_element->get();
	}
	template <typename Element>
	static decltype(auto) _key(const Element *p_element) {
		return _key_of(p_element, 0);
	}

	template <typename Tree, typename K>
	static bool _less(const K &p_a, const K &p_b) {
		return typename Tree::Comparator()(p_a, p_b);
	}

	// Returns the black height of the subtree, or -1 with a message.
	template <typename Tree>
	static int _check(const RBTreeLinks *p_node, const Tree &p_tree, std::vector<const typename Tree::Element *> &r_in_order, std::ostringstream &r_error) {
		if (p_node == &rb_tree_nil) {
			return 1;
		}
		for (const RBTreeLinks *child : { p_node->left, p_node->right }) {
			if (child != &rb_tree_nil && child->parent != p_node) {
				r_error << "a child's parent link is wrong";
				return -1;
			}
			if (p_node->color == RBTreeLinks::RED && child->color == RBTreeLinks::RED) {
				r_error << "a RED element has a RED child";
				return -1;
			}
		}
		if (p_node->color != RBTreeLinks::RED && p_node->color != RBTreeLinks::BLACK) {
			r_error << "an element has no valid colour";
			return -1;
		}
		const int left = _check(p_node->left, p_tree, r_in_order, r_error);
		if (left < 0) {
			return -1;
		}
		r_in_order.push_back(static_cast<const typename Tree::Element *>(p_node));
		const int right = _check(p_node->right, p_tree, r_in_order, r_error);
		if (right < 0) {
			return -1;
		}
		if (left != right) {
			r_error << "black heights differ (" << left << " and " << right << ")";
			return -1;
		}
		return left + (p_node->color == RBTreeLinks::BLACK ? 1 : 0);
	}
};
