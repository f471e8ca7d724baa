#pragma once

// An ordered map: a red-black tree whose elements are also threaded in key
// order (`next` / `prev`), so the smallest key and in-order steps need no
// search.
//
// Elements never move, so element handles stay valid until their own removal
// (see rb_tree.h).

#include "core/base/memory.h"
#include "core/error/error_macros.h"
#include "core/templates/pair.h"
#include "core/templates/rb_tree.h"
#include "core/templates/sort_array.h"

// K is the key type and C tells whether one key is less than another.
template <typename K, typename V, typename C = DefaultComparator<K>, typename A = DefaultAllocator>
class RBMap : RBTree<RBMap<K, V, C, A>, K, C, A> {
	typedef RBTree<RBMap<K, V, C, A>, K, C, A> Tree;
	friend Tree;
	friend struct RBTreeInspector;

	using Tree::_data;
	using Tree::RED;
	using typename Tree::Links;

public:
	class Element : private RBTreeLinks {
		friend class RBMap<K, V, C, A>;
		friend Tree;
		friend struct RBTreeIterator<Element, KeyValue<K, V>>;
		friend struct RBTreeIterator<const Element, const KeyValue<K, V>>;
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
				RBTreeLinks { RBTreeLinks::RED, &rb_tree_nil, &rb_tree_nil, &rb_tree_nil },
				_data(p_data) {}
	};

	typedef KeyValue<K, V> ValueType;

	typedef RBTreeIterator<Element, KeyValue<K, V>> Iterator;
	typedef RBTreeIterator<const Element, const KeyValue<K, V>> ConstIterator;

	QUARN_FORCE_INLINE Iterator begin() { return Iterator(front()); }
	QUARN_FORCE_INLINE Iterator end() { return Iterator(nullptr); }
	QUARN_FORCE_INLINE ConstIterator begin() const { return ConstIterator(front()); }
	QUARN_FORCE_INLINE ConstIterator end() const { return ConstIterator(nullptr); }

private:
	static QUARN_FORCE_INLINE const K &_key_of(const Element *p_element) { return p_element->_data.key; }

	void _create_root() { Tree::_set_root(memnew_allocator(Element(KeyValue<K, V>(K(), V())), A)); }

	// The shared nil record is never written: colouring it BLACK is a no-op
	// and colouring it RED is refused.
	void _set_color(Links *p_node, int32_t p_color) {
		ERR_FAIL_COND(p_node == _data._nil && p_color == RED);
		if (p_node == _data._nil) {
			return;
		}
		p_node->color = p_color;
	}

	Element *_insert(const K &p_key, const V &p_value) {
		Links *parent = nullptr;
		Element *e = Tree::_find_slot(p_key, parent);
		if (e) {
			e->_data.value = p_value;
			return e;
		}
		Element *new_node = memnew_allocator(Element(KeyValue<K, V>(p_key, p_value)), A);
		Tree::_attach(new_node, parent, p_key);
		return new_node;
	}

	void _copy_from(const RBMap &p_map) {
		clear();
		for (const Element *I = p_map.front(); I; I = I->next()) {
			insert(I->_data.key, I->_data.value);
		}
	}

public:
	// The smallest and the largest element, or null.
	using Tree::back;
	using Tree::front;

	using Tree::clear;
	using Tree::is_empty;
	using Tree::size;

	const Element *find(const K &p_key) const { return Tree::_find(p_key); }
	Element *find(const K &p_key) { return Tree::_find(p_key); }

	// The element with the smallest key not less than p_key, or null.
	const Element *find_closest(const K &p_key) const { return Tree::_find_closest(p_key); }
	Element *find_closest(const K &p_key) { return Tree::_find_closest(p_key); }

	bool has(const K &p_key) const { return Tree::_find(p_key) != nullptr; }

	// Inserts, or gives the element with an equal key the new value.
	Element *insert(const K &p_key, const V &p_value) {
		if (!_data._root) {
			_create_root();
		}
		return _insert(p_key, p_value);
	}

	void erase(Element *p_element) { Tree::_remove(p_element); }
	bool erase(const K &p_key) { return Tree::_remove_key(p_key); }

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
