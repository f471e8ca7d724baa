#pragma once

// The red-black tree under RBMap and RBSet, and their iterator.
//
// The tree owns a sentinel root element, created on the first insertion,
// whose `left` is the real top of the tree; leaves are the shared nil record.
// Elements are also threaded in key order (`_next` / `_prev`). Elements never
// move: removal relinks the successor element into the removed element's place
// instead of copying payloads, so element handles stay valid until their own
// removal.
//
// Tree is the map or set built on this (a private base). It supplies its
// `Element` (deriving privately from RBTreeLinks, holding `_next`, `_prev` and
// `_data`), `_key_of(element)` and `_set_color(links, color)`, and lets this
// class in as a friend. The types of the tree's own elements are only complete
// once Tree is, hence the deduced return types below.

#include "core/base/memory.h"
#include "core/error/error_macros.h"
#include "core/templates/rb_tree_links.h"

// Steps through the elements of an ordered map or set in key order; V is
// what an element holds, as the iterator hands it out.
template <typename E, typename V>
struct RBTreeIterator {
	QUARN_FORCE_INLINE V &operator*() const { return E_ptr->_data; }
	QUARN_FORCE_INLINE V *operator->() const { return &E_ptr->_data; }
	QUARN_FORCE_INLINE RBTreeIterator &operator++() {
		E_ptr = E_ptr->next();
		return *this;
	}
	QUARN_FORCE_INLINE RBTreeIterator &operator--() {
		E_ptr = E_ptr->prev();
		return *this;
	}
	QUARN_FORCE_INLINE bool operator==(const RBTreeIterator &p_it) const { return E_ptr == p_it.E_ptr; }
	QUARN_FORCE_INLINE bool operator!=(const RBTreeIterator &p_it) const { return E_ptr != p_it.E_ptr; }

	explicit RBTreeIterator(E *p_E) :
			E_ptr(p_E) {}
	RBTreeIterator() {}

private:
	E *E_ptr = nullptr;
};

// K is the key type and C tells whether one key is less than another.
template <typename Tree, typename K, typename C, typename A>
class RBTree {
	friend struct RBTreeInspector;

protected:
	typedef RBTreeLinks Links;
	typedef C Comparator;

	enum Color : int32_t {
		RED = RBTreeLinks::RED,
		BLACK = RBTreeLinks::BLACK,
	};

	struct Data {
		Links *_root = nullptr;
		Links *_nil = &rb_tree_nil;
		int size_cache = 0;
	};

	Data _data;

	static QUARN_FORCE_INLINE auto *_elem(Links *p_links) { return static_cast<typename Tree::Element *>(p_links); }
	static QUARN_FORCE_INLINE const auto *_elem(const Links *p_links) { return static_cast<const typename Tree::Element *>(p_links); }

	static QUARN_FORCE_INLINE bool _less(const K &p_a, const K &p_b) {
		return C()(p_a, p_b);
	}

	QUARN_FORCE_INLINE void _set_color(Links *p_node, int32_t p_color) {
		static_cast<Tree *>(this)->_set_color(p_node, p_color);
	}

	// Takes p_root, a new element, as the sentinel root of an empty tree.
	void _set_root(Links *p_root) {
		_data._root = p_root;
		p_root->color = BLACK;
		p_root->parent = _data._nil;
		p_root->right = _data._nil;
		p_root->left = _data._nil;
	}

	void _free_root() {
		memdelete_allocator(_elem(_data._root), A);
		_data._root = nullptr;
	}

	void _rotate_left(Links *p_node) {
		Links *r = p_node->right;
		p_node->right = r->left;
		if (r->left != _data._nil) {
			r->left->parent = p_node;
		}
		r->parent = p_node->parent;
		if (p_node == p_node->parent->left) {
			p_node->parent->left = r;
		} else {
			p_node->parent->right = r;
		}
		r->left = p_node;
		p_node->parent = r;
	}

	void _rotate_right(Links *p_node) {
		Links *l = p_node->left;
		p_node->left = l->right;
		if (l->right != _data._nil) {
			l->right->parent = p_node;
		}
		l->parent = p_node->parent;
		if (p_node == p_node->parent->right) {
			p_node->parent->right = l;
		} else {
			p_node->parent->left = l;
		}
		l->right = p_node;
		p_node->parent = l;
	}

	// Neighbours of a newly attached leaf, found by climbing.
	auto *_leaf_successor(Links *p_node) const {
		Links *node = p_node;
		while (node == node->parent->right) {
			node = node->parent;
		}
		return node->parent == _data._root ? nullptr : _elem(node->parent);
	}

	auto *_leaf_predecessor(Links *p_node) const {
		const Links *top = _data._root->left;
		Links *node = p_node;
		while (node != top && node == node->parent->left) {
			node = node->parent;
		}
		return node == top ? nullptr : _elem(node->parent);
	}

	// The element holding p_key, or null with r_parent set to the element
	// below which p_key belongs (the sentinel root in an empty tree). Needs
	// the sentinel root.
	auto *_find_slot(const K &p_key, Links *&r_parent) const {
		Links *node = _data._root->left;
		r_parent = _data._root;
		while (node != _data._nil) {
			r_parent = node;
			const K &node_key = Tree::_key_of(_elem(node));
			if (_less(p_key, node_key)) {
				node = node->left;
			} else if (_less(node_key, p_key)) {
				node = node->right;
			} else {
				break;
			}
		}
		return node == _data._nil ? nullptr : _elem(node);
	}

	auto *_find(const K &p_key) const {
		Links *parent = nullptr;
		return _data._root ? _find_slot(p_key, parent) : nullptr;
	}

	// The element with the smallest key not less than p_key, or null.
	auto *_find_closest(const K &p_key) const {
		Links *parent = _data._root;
		auto *e = _data._root ? _find_slot(p_key, parent) : nullptr;
		if (e || parent == _data._root) {
			return e; // Found, or the tree is empty.
		}
		if (_less(Tree::_key_of(_elem(parent)), p_key)) {
			return _elem(parent)->_next;
		}
		return _elem(parent);
	}

	void _insert_rb_fix(Links *p_new_node) {
		Links *node = p_new_node;
		Links *nparent = node->parent;
		Links *ngrand_parent = nullptr;

		while (nparent->color == RED) {
			ngrand_parent = nparent->parent;

			if (nparent == ngrand_parent->left) {
				if (ngrand_parent->right->color == RED) {
					_set_color(nparent, BLACK);
					_set_color(ngrand_parent->right, BLACK);
					_set_color(ngrand_parent, RED);
					node = ngrand_parent;
					nparent = node->parent;
				} else {
					if (node == nparent->right) {
						_rotate_left(nparent);
						node = nparent;
						nparent = node->parent;
					}
					_set_color(nparent, BLACK);
					_set_color(ngrand_parent, RED);
					_rotate_right(ngrand_parent);
				}
			} else {
				if (ngrand_parent->left->color == RED) {
					_set_color(nparent, BLACK);
					_set_color(ngrand_parent->left, BLACK);
					_set_color(ngrand_parent, RED);
					node = ngrand_parent;
					nparent = node->parent;
				} else {
					if (node == nparent->left) {
						_rotate_right(nparent);
						node = nparent;
						nparent = node->parent;
					}
					_set_color(nparent, BLACK);
					_set_color(ngrand_parent, RED);
					_rotate_left(ngrand_parent);
				}
			}
		}

		_set_color(_data._root->left, BLACK);
	}

	// Hangs a new element, whose key is p_key, below p_parent (from
	// _find_slot), threads it between its neighbours and rebalances.
	template <typename Element>
	void _attach(Element *p_new_node, Links *p_parent, const K &p_key) {
		Links *new_node = p_new_node;
		new_node->parent = p_parent;
		new_node->right = _data._nil;
		new_node->left = _data._nil;

		if (p_parent == _data._root || _less(p_key, Tree::_key_of(_elem(p_parent)))) {
			p_parent->left = new_node;
		} else {
			p_parent->right = new_node;
		}

		Element *successor = _leaf_successor(new_node);
		Element *predecessor = _leaf_predecessor(new_node);
		p_new_node->_next = successor;
		p_new_node->_prev = predecessor;
		if (successor) {
			successor->_prev = p_new_node;
		}
		if (predecessor) {
			predecessor->_next = p_new_node;
		}

		_data.size_cache++;
		_insert_rb_fix(new_node);
	}

	// Restores the balance after a BLACK element was removed from the side
	// opposite p_node (the removed position's sibling).
	void _erase_fix_rb(Links *p_node) {
		Links *node = _data._nil;
		Links *sibling = p_node;
		Links *parent = sibling->parent;

		while (node != _data._root->left) {
			if (sibling->color == RED) {
				_set_color(sibling, BLACK);
				_set_color(parent, RED);
				if (sibling == parent->right) {
					sibling = sibling->left;
					_rotate_left(parent);
				} else {
					sibling = sibling->right;
					_rotate_right(parent);
				}
			}
			if ((sibling->left->color == BLACK) && (sibling->right->color == BLACK)) {
				_set_color(sibling, RED);
				if (parent->color == RED) {
					_set_color(parent, BLACK);
					break;
				}
				node = parent;
				parent = node->parent;
				sibling = (node == parent->left) ? parent->right : parent->left;
			} else {
				if (sibling == parent->right) {
					if (sibling->right->color == BLACK) {
						_set_color(sibling->left, BLACK);
						_set_color(sibling, RED);
						_rotate_right(sibling);
						sibling = sibling->parent;
					}
					_set_color(sibling, parent->color);
					_set_color(parent, BLACK);
					_set_color(sibling->right, BLACK);
					_rotate_left(parent);
				} else {
					if (sibling->left->color == BLACK) {
						_set_color(sibling->right, BLACK);
						_set_color(sibling, RED);
						_rotate_left(sibling);
						sibling = sibling->parent;
					}
					_set_color(sibling, parent->color);
					_set_color(parent, BLACK);
					_set_color(sibling->left, BLACK);
					_rotate_right(parent);
				}
				break;
			}
		}

		ERR_FAIL_COND(_data._nil->color != BLACK);
	}

	template <typename Element>
	void _erase(Element *p_node) {
		Links *node = p_node;
		Links *rp = ((node->left == _data._nil) || (node->right == _data._nil)) ? node : p_node->_next;
		Links *child = (rp->left == _data._nil) ? rp->right : rp->left;

		Links *sibling = nullptr;
		if (rp == rp->parent->left) {
			rp->parent->left = child;
			sibling = rp->parent->right;
		} else {
			rp->parent->right = child;
			sibling = rp->parent->left;
		}

		if (child->color == RED) {
			child->parent = rp->parent;
			_set_color(child, BLACK);
		} else if (rp->color == BLACK && rp->parent != _data._root) {
			_erase_fix_rb(sibling);
		}

		if (rp != node) {
			ERR_FAIL_COND(rp == _data._nil);

			rp->left = node->left;
			rp->right = node->right;
			rp->parent = node->parent;
			rp->color = node->color;
			if (node->left != _data._nil) {
				node->left->parent = rp;
			}
			if (node->right != _data._nil) {
				node->right->parent = rp;
			}
			if (node == node->parent->left) {
				node->parent->left = rp;
			} else {
				node->parent->right = rp;
			}
		}

		if (p_node->_next) {
			p_node->_next->_prev = p_node->_prev;
		}
		if (p_node->_prev) {
			p_node->_prev->_next = p_node->_next;
		}

		memdelete_allocator(p_node, A);
		_data.size_cache--;
		ERR_FAIL_COND(_data._nil->color == RED);
	}

	// Removes p_element (ignoring null), and the sentinel root with the last one.
	template <typename Element>
	void _remove(Element *p_element) {
		if (!_data._root || !p_element) {
			return;
		}
		_erase(p_element);
		if (_data.size_cache == 0 && _data._root) {
			_free_root();
		}
	}

	bool _remove_key(const K &p_key) {
		auto *e = _find(p_key);
		if (!e) {
			return false;
		}
		_remove(e);
		return true;
	}

	void _cleanup_tree(Links *p_node) {
		if (p_node == _data._nil) {
			return;
		}
		_cleanup_tree(p_node->left);
		_cleanup_tree(p_node->right);
		memdelete_allocator(_elem(p_node), A);
	}

public:
	// The element with the smallest key, or null. (The nil record's links
	// lead back to itself, so an empty tree ends the walk at once.)
	auto *front() const {
		Links *e = _data._root ? _data._root->left : _data._nil;
		while (e->left != _data._nil) {
			e = e->left;
		}
		return e == _data._nil ? nullptr : _elem(e);
	}

	// The element with the largest key, or null.
	auto *back() const {
		Links *e = _data._root ? _data._root->left : _data._nil;
		while (e->right != _data._nil) {
			e = e->right;
		}
		return e == _data._nil ? nullptr : _elem(e);
	}

	inline bool is_empty() const { return _data.size_cache == 0; }
	inline int size() const { return _data.size_cache; }

	void clear() {
		if (!_data._root) {
			return;
		}
		_cleanup_tree(_data._root->left);
		_data._root->left = _data._nil;
		_data.size_cache = 0;
		_free_root();
	}
};
