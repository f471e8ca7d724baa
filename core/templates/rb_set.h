#pragma once

// An ordered set: a red-black tree whose elements are also threaded in value
// order (`next` / `prev`), so the smallest value and in-order steps need no
// search.
//
// Each set owns a sentinel root element, created on the first insertion,
// whose `left` is the real top of the tree; leaves are the shared nil record.
// Elements never move: removal relinks the successor element into the removed
// element's place instead of copying values, so element handles stay valid
// until their own removal.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/rb_tree_links.h"
#include "core/templates/sort_array.h"

// C tells whether one value is less than another.
template <typename T, typename C = _DefaultComparator<T>, typename A = DefaultAllocator>
class RBSet {
	friend struct RBTreeInspector;

	typedef RBTreeLinks Links;
	typedef C Comparator;

	enum Color : int32_t {
		RED = RBTreeLinks::RED,
		BLACK = RBTreeLinks::BLACK,
	};

public:
	class Element : private RBTreeLinks {
		friend class RBSet<T, C, A>;
		friend struct RBTreeInspector;

		Element *_next = nullptr;
		Element *_prev = nullptr;
		T _data;

	public:
		// The element with the next larger value, or null.
		const Element *next() const { return _next; }
		Element *next() { return _next; }
		// The element with the next smaller value, or null.
		const Element *prev() const { return _prev; }
		Element *prev() { return _prev; }

		// The value orders the element, so it cannot be changed in place.
		const T &get() const { return _data; }

		Element(const T &p_data) :
				RBTreeLinks{ RBTreeLinks::RED, &rb_tree_nil, &rb_tree_nil, &rb_tree_nil },
				_data(p_data) {}
	};

	typedef T ValueType;

	struct Iterator {
		_FORCE_INLINE_ const T &operator*() const { return E->get(); }
		_FORCE_INLINE_ const T *operator->() const { return &E->get(); }
		_FORCE_INLINE_ Iterator &operator++() {
			E = E->next();
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			E = E->prev();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return E != p_it.E; }

		explicit Iterator(Element *p_E) :
				E(p_E) {}
		Iterator() {}

	private:
		Element *E = nullptr;
	};

	struct ConstIterator {
		_FORCE_INLINE_ const T &operator*() const { return E->get(); }
		_FORCE_INLINE_ const T *operator->() const { return &E->get(); }
		_FORCE_INLINE_ ConstIterator &operator++() {
			E = E->next();
			return *this;
		}
		_FORCE_INLINE_ ConstIterator &operator--() {
			E = E->prev();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_it) const { return E != p_it.E; }

		explicit ConstIterator(const Element *p_E) :
				E(p_E) {}
		ConstIterator() {}

	private:
		const Element *E = nullptr;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

private:
	struct _Data {
		Element *_root = nullptr;
		Links *_nil = &rb_tree_nil;
		int size_cache = 0;
	};

	_Data _data;

	static _FORCE_INLINE_ Element *_elem(Links *p_links) { return static_cast<Element *>(p_links); }
	static _FORCE_INLINE_ const Element *_elem(const Links *p_links) { return static_cast<const Element *>(p_links); }
	static _FORCE_INLINE_ Links *_links(Element *p_element) { return p_element; }
	static _FORCE_INLINE_ const Links *_links(const Element *p_element) { return p_element; }

	static _FORCE_INLINE_ bool _less(const T &p_a, const T &p_b) {
		return C()(p_a, p_b);
	}

	void _create_root() {
		_data._root = memnew_allocator(Element(T()), A);
		_data._root->color = BLACK;
		_data._root->parent = _data._nil;
		_data._root->right = _data._nil;
		_data._root->left = _data._nil;
	}

	void _free_root() {
		memdelete_allocator(_data._root, A);
		_data._root = nullptr;
	}

	// The shared nil record is never written: colouring it BLACK is a no-op
	// and colouring it RED is refused.
	void _set_color(Links *p_node, int32_t p_color) {
		ERR_FAIL_COND(p_node == _data._nil && p_color == RED);
		if (p_node == _data._nil) {
			return;
		}
		p_node->color = p_color;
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
	Element *_leaf_successor(Links *p_node) const {
		Links *node = p_node;
		while (node == node->parent->right) {
			node = node->parent;
		}
		return node->parent == _links(_data._root) ? nullptr : _elem(node->parent);
	}

	Element *_leaf_predecessor(Links *p_node) const {
		const Links *top = _data._root->left;
		Links *node = p_node;
		while (node != top && node == node->parent->left) {
			node = node->parent;
		}
		return node == top ? nullptr : _elem(node->parent);
	}

	Element *_find(const T &p_value) const {
		if (!_data._root) {
			return nullptr;
		}
		Links *node = _data._root->left;
		while (node != _data._nil) {
			const T &node_value = _elem(node)->_data;
			if (_less(p_value, node_value)) {
				node = node->left;
			} else if (_less(node_value, p_value)) {
				node = node->right;
			} else {
				return _elem(node);
			}
		}
		return nullptr;
	}

	Element *_lower_bound(const T &p_value) const {
		if (!_data._root) {
			return nullptr;
		}
		Links *node = _data._root->left;
		Links *prev = nullptr;
		while (node != _data._nil) {
			prev = node;
			const T &node_value = _elem(node)->_data;
			if (_less(p_value, node_value)) {
				node = node->left;
			} else if (_less(node_value, p_value)) {
				node = node->right;
			} else {
				return _elem(node);
			}
		}
		if (prev == nullptr) {
			return nullptr;
		}
		if (_less(_elem(prev)->_data, p_value)) {
			return _elem(prev)->_next;
		}
		return _elem(prev);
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

	Element *_insert(const T &p_value) {
		Links *new_parent = _data._root;
		Links *node = _data._root->left;

		while (node != _data._nil) {
			new_parent = node;
			const T &node_value = _elem(node)->_data;
			if (_less(p_value, node_value)) {
				node = node->left;
			} else if (_less(node_value, p_value)) {
				node = node->right;
			} else {
				return _elem(node); // Already present.
			}
		}

		Element *new_node = memnew_allocator(Element(p_value), A);
		new_node->parent = new_parent;
		new_node->right = _data._nil;
		new_node->left = _data._nil;

		if (new_parent == _links(_data._root) || _less(p_value, _elem(new_parent)->_data)) {
			new_parent->left = new_node;
		} else {
			new_parent->right = new_node;
		}

		Element *successor = _leaf_successor(new_node);
		Element *predecessor = _leaf_predecessor(new_node);
		new_node->_next = successor;
		new_node->_prev = predecessor;
		if (successor) {
			successor->_prev = new_node;
		}
		if (predecessor) {
			predecessor->_next = new_node;
		}

		_data.size_cache++;
		_insert_rb_fix(new_node);
		return new_node;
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

	void _erase(Element *p_node) {
		Links *node = p_node;
		Links *rp = ((node->left == _data._nil) || (node->right == _data._nil)) ? node : _links(p_node->_next);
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
		} else if (rp->color == BLACK && rp->parent != _links(_data._root)) {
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

	void _cleanup_tree(Links *p_node) {
		if (p_node == _data._nil) {
			return;
		}
		_cleanup_tree(p_node->left);
		_cleanup_tree(p_node->right);
		memdelete_allocator(_elem(p_node), A);
	}

	void _copy_from(const RBSet &p_set) {
		clear();
		for (const Element *I = p_set.front(); I; I = I->next()) {
			insert(I->_data);
		}
	}

public:
	const Element *find(const T &p_value) const { return _find(p_value); }
	Element *find(const T &p_value) { return _find(p_value); }

	// The element with the smallest value not less than p_value, or null.
	const Element *lower_bound(const T &p_value) const { return _lower_bound(p_value); }
	Element *lower_bound(const T &p_value) { return _lower_bound(p_value); }

	bool has(const T &p_value) const { return _find(p_value) != nullptr; }

	// Inserts the value, or returns the element already holding an equal one.
	Element *insert(const T &p_value) {
		if (!_data._root) {
			_create_root();
		}
		return _insert(p_value);
	}

	void erase(Element *p_element) {
		if (!_data._root || !p_element) {
			return;
		}
		_erase(p_element);
		if (_data.size_cache == 0 && _data._root) {
			_free_root();
		}
	}

	bool erase(const T &p_value) {
		Element *e = find(p_value);
		if (!e) {
			return false;
		}
		erase(e);
		return true;
	}

	// The element with the smallest value, or null.
	Element *front() const {
		if (!_data._root) {
			return nullptr;
		}
		Links *e = _data._root->left;
		if (e == _data._nil) {
			return nullptr;
		}
		while (e->left != _data._nil) {
			e = e->left;
		}
		return _elem(e);
	}

	// The element with the largest value, or null.
	Element *back() const {
		if (!_data._root) {
			return nullptr;
		}
		Links *e = _data._root->left;
		if (e == _data._nil) {
			return nullptr;
		}
		while (e->right != _data._nil) {
			e = e->right;
		}
		return _elem(e);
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

	RBSet &operator=(const RBSet &p_set) {
		if (this != &p_set) {
			_copy_from(p_set);
		}
		return *this;
	}

	RBSet(const RBSet &p_set) {
		_copy_from(p_set);
	}

	RBSet() {}

	~RBSet() {
		clear();
	}
};
