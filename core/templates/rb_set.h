#pragma once

// An ordered set: a red-black tree whose elements are also threaded in value
// order (`next` / `prev`), so the smallest value and in-order steps need no
// search.
//
// Elements never move, so element handles stay valid until their own removal
// (see rb_tree.h).

#include "core/base/memory.h"
#include "core/error/error_macros.h"
#include "core/templates/rb_tree.h"
#include "core/templates/sort_array.h"

// C tells whether one value is less than another.
template <typename T, typename C = DefaultComparator<T>, typename A = DefaultAllocator>
class RBSet : RBTree<RBSet<T, C, A>, T, C, A> {
	typedef RBTree<RBSet<T, C, A>, T, C, A> Tree;
	friend Tree;
	friend struct RBTreeInspector;

	using Tree::_data;
	using Tree::RED;
	using typename Tree::Links;

public:
	class Element : private RBTreeLinks {
		friend class RBSet<T, C, A>;
		friend Tree;
		friend struct RBTreeIterator<Element, const T>;
		friend struct RBTreeIterator<const Element, const T>;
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
				RBTreeLinks { RBTreeLinks::RED, &rb_tree_nil, &rb_tree_nil, &rb_tree_nil },
				_data(p_data) {}
	};

	typedef T ValueType;

	typedef RBTreeIterator<Element, const T> Iterator;
	typedef RBTreeIterator<const Element, const T> ConstIterator;

	QUARN_FORCE_INLINE Iterator begin() { return Iterator(front()); }
	QUARN_FORCE_INLINE Iterator end() { return Iterator(nullptr); }
	QUARN_FORCE_INLINE ConstIterator begin() const { return ConstIterator(front()); }
	QUARN_FORCE_INLINE ConstIterator end() const { return ConstIterator(nullptr); }

private:
	static QUARN_FORCE_INLINE const T &_key_of(const Element *p_element) { return p_element->_data; }

	void _create_root() { Tree::_set_root(memnew_allocator(Element(T()), A)); }

	// The shared nil record is never written: colouring it BLACK is a no-op
	// and colouring it RED is refused.
	void _set_color(Links *p_node, int32_t p_color) {
		ERR_FAIL_COND(p_node == _data._nil && p_color == RED);
		if (p_node == _data._nil) {
			return;
		}
		p_node->color = p_color;
	}

	Element *_insert(const T &p_value) {
		Links *parent = nullptr;
		Element *e = Tree::_find_slot(p_value, parent);
		if (e) {
			return e; // Already present.
		}
		Element *new_node = memnew_allocator(Element(p_value), A);
		Tree::_attach(new_node, parent, p_value);
		return new_node;
	}

	void _copy_from(const RBSet &p_set) {
		clear();
		for (const Element *I = p_set.front(); I; I = I->next()) {
			insert(I->_data);
		}
	}

public:
	// The smallest and the largest element, or null.
	using Tree::back;
	using Tree::front;

	using Tree::clear;
	using Tree::is_empty;
	using Tree::size;

	const Element *find(const T &p_value) const { return Tree::_find(p_value); }
	Element *find(const T &p_value) { return Tree::_find(p_value); }

	// The element with the smallest value not less than p_value, or null.
	const Element *lower_bound(const T &p_value) const { return Tree::_find_closest(p_value); }
	Element *lower_bound(const T &p_value) { return Tree::_find_closest(p_value); }

	bool has(const T &p_value) const { return Tree::_find(p_value) != nullptr; }

	// Inserts the value, or returns the element already holding an equal one.
	Element *insert(const T &p_value) {
		if (!_data._root) {
			_create_root();
		}
		return _insert(p_value);
	}

	void erase(Element *p_element) { Tree::_remove(p_element); }
	bool erase(const T &p_value) { return Tree::_remove_key(p_value); }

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
