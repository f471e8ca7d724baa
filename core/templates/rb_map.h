#pragma once

// An ordered map: a red-black tree whose elements are also threaded in key
// order (`next` / `prev`), so the smallest key and in-order steps need no
// search.
//
// Each map owns a sentinel root element, created on the first insertion,
// whose `left` is the real top of the tree; leaves are the shared nil record.
// Elements never move: removal relinks the successor element into the removed
// element's place instead of copying payloads, so element handles stay valid
// until their own removal.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/pair.h"
#include "core/templates/rb_tree_links.h"
#include "core/templates/sort_array.h"

// K is the key type and C tells whether one key is less than another.
template <typename K, typename V, typename C = _DefaultComparator<K>, typename A = DefaultAllocator>
class RBMap {
	friend struct RBTreeInspector;

	typedef RBTreeLinks Links;
	typedef C Comparator;

	enum Color : int32_t {
		RED = RBTreeLinks::RED,
		BLACK = RBTreeLinks::BLACK,
	};

public:
	class Element : private RBTreeLinks {
		friend class RBMap<K, V, C, A>;
		friend struct RBTreeInspector;

		Element *_next = nullptr;
		Element *_prev = nullptr;
		KeyValue<K, V> _data;

	public:
		KeyValue<K, V> &key_value() { return _data; }
		const KeyValue<K, V> &key_value() const { return _data; }

		// The element with the next larger key, or null.
		const Element *next() const { return _next; }
		Element *next() { return _next; }
		// The element with the next smaller key, or null.
		const Element *prev() const { return _prev; }
		Element *prev() { return _prev; }

		const K &key() const { return _data.key; }
		V &value() { return _data.value; }
		const V &value() const { return _data.value; }
		V &get() { return _data.value; }
		const V &get() const { return _data.value; }

		Element(const KeyValue<K, V> &p_data) :
				RBTreeLinks{ RBTreeLinks::RED, &rb_tree_nil, &rb_tree_nil, &rb_tree_nil },
				_data(p_data) {}
	};

	typedef KeyValue<K, V> ValueType;

	struct Iterator {
		_FORCE_INLINE_ KeyValue<K, V> &operator*() const { return E->key_value(); }
		_FORCE_INLINE_ KeyValue<K, V> *operator->() const { return &E->key_value(); }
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
		_FORCE_INLINE_ const KeyValue<K, V> &operator*() const { return E->key_value(); }
		_FORCE_INLINE_ const KeyValue<K, V> *operator->() const { return &E->key_value(); }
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

	static _FORCE_INLINE_ bool _less(const K &p_a, const K &p_b) {
		return C()(p_a, p_b);
	}

	void _create_root() {
		_data._root = memnew_allocator(Element(KeyValue<K, V>(K(), V())), A);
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

	Element *_find(const K &p_key) const {
		if (!_data._root) {
			return nullptr;
		}
		Links *node = _data._root->left;
		while (node != _data._nil) {
			const K &node_key = _elem(node)->_data.key;
			if (_less(p_key, node_key)) {
				node = node->left;
			} else if (_less(node_key, p_key)) {
				node = node->right;
			} else {
				return _elem(node);
			}
		}
		return nullptr;
	}

	Element *_find_closest(const K &p_key) const {
		if (!_data._root) {
			return nullptr;
		}
		Links *node = _data._root->left;
		Links *prev = nullptr;
		while (node != _data._nil) {
			prev = node;
			const K &node_key = _elem(node)->_data.key;
			if (_less(p_key, node_key)) {
				node = node->left;
			} else if (_less(node_key, p_key)) {
				node = node->right;
			} else {
				return _elem(node);
			}
		}
		if (prev == nullptr) {
			return nullptr;
		}
		if (_less(_elem(prev)->_data.key, p_key)) {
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

	Element *_insert(const K &p_key, const V &p_value) {
		Links *new_parent = _data._root;
		Links *node = _data._root->left;

		while (node != _data._nil) {
			new_parent = node;
			const K &node_key = _elem(node)->_data.key;
			if (_less(p_key, node_key)) {
				node = node->left;
			} else if (_less(node_key, p_key)) {
				node = node->right;
			} else {
				_elem(node)->_data.value = p_value;
				return _elem(node);
			}
		}

		Element *new_node = memnew_allocator(Element(KeyValue<K, V>(p_key, p_value)), A);
		new_node->parent = new_parent;
		new_node->right = _data._nil;
		new_node->left = _data._nil;

		if (new_parent == _links(_data._root) || _less(p_key, _elem(new_parent)->_data.key)) {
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

	void _copy_from(const RBMap &p_map) {
		clear();
		for (const Element *I = p_map.front(); I; I = I->next()) {
			insert(I->_data.key, I->_data.value);
		}
	}

public:
	const Element *find(const K &p_key) const { return _find(p_key); }
	Element *find(const K &p_key) { return _find(p_key); }

	// The element with the smallest key not less than p_key, or null.
	const Element *find_closest(const K &p_key) const { return _find_closest(p_key); }
	Element *find_closest(const K &p_key) { return _find_closest(p_key); }

	bool has(const K &p_key) const { return _find(p_key) != nullptr; }

	// Inserts, or gives the element with an equal key the new value.
	Element *insert(const K &p_key, const V &p_value) {
		if (!_data._root) {
			_create_root();
		}
		return _insert(p_key, p_value);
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

	bool erase(const K &p_key) {
		Element *e = find(p_key);
		if (!e) {
			return false;
		}
		erase(e);
		return true;
	}

	const V &operator[](const K &p_key) const {
		CRASH_COND(!_data._root);
		const Element *e = find(p_key);
		CRASH_COND(!e);
		return e->_data.value;
	}

	// Creates the element with a default value when the key is absent.
	V &operator[](const K &p_key) {
		if (!_data._root) {
			_create_root();
		}
		Element *e = find(p_key);
		if (!e) {
			e = _insert(p_key, V());
		}
		return e->_data.value;
	}

	// The element with the smallest key, or null.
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

	// The element with the largest key, or null.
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

	RBMap &operator=(const RBMap &p_map) {
		if (this != &p_map) {
			_copy_from(p_map);
		}
		return *this;
	}

	RBMap(const RBMap &p_map) {
		_copy_from(p_map);
	}

	RBMap() {}

	~RBMap() {
		clear();
	}
};
