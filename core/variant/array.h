#pragma once

// Array: the engine's general list of Variant values, a handle to a shared
// block. Copying or assigning an Array shares the block, so every handle sees
// every change; the elements sit in a copy-on-write Vector<Variant> inside
// the block. A block can be made read-only: it then refuses changes and hands
// out copies in place of writable references.
//
// Only the block's reference count is atomic: threads that share an array
// serialise their changes themselves.

#include "core/error/error_list.h"
#include "core/variant/variant.h"

#include <initializer_list>

class ArrayPrivate;

class Array {
	mutable ArrayPrivate *_p;

	// Shares p_from's block, dropping this one's.
	void _ref(const Array &p_from) const;
	// Drops this handle's reference; the last one frees the block.
	void _unref() const;

public:
	// Iterates the elements in order without unsharing them.
	struct ConstIterator {
		const Variant *element_ptr = nullptr;

		QUARN_FORCE_INLINE const Variant &operator*() const { return *element_ptr; }
		QUARN_FORCE_INLINE const Variant *operator->() const { return element_ptr; }
		QUARN_FORCE_INLINE ConstIterator &operator++() {
			element_ptr++;
			return *this;
		}
		QUARN_FORCE_INLINE bool operator==(const ConstIterator &p_other) const { return element_ptr == p_other.element_ptr; }
		QUARN_FORCE_INLINE bool operator!=(const ConstIterator &p_other) const { return element_ptr != p_other.element_ptr; }
	};

	ConstIterator begin() const;
	ConstIterator end() const;

	// The element; an index outside the array is fatal. On a read-only array
	// the writable form gives a copy held by the block.
	Variant &operator[](int p_idx);
	const Variant &operator[](int p_idx) const;
	const Variant &get(int p_idx) const;
	// Stores a copy at the index (refused on a read-only array).
	void set(int p_idx, const Variant &p_value);

	int size() const;
	bool is_empty() const;
	void clear();
	// New elements are NIL.
	Error resize(int p_new_size);
	void push_back(const Variant &p_value);
	void append(const Variant &p_value) { push_back(p_value); }

	bool is_read_only() const;
	void make_read_only();

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	bool operator==(const Array &p_array) const;
	bool operator!=(const Array &p_array) const;
	// Element by element with semantic comparison off (a NaN never matches).
	bool recursive_equal(const Array &p_array, int p_recursion_count) const;

	// The block's address: equal for handles that share it.
	const void *identity() const;
	bool is_same_instance(const Array &p_other) const;

	void operator=(const Array &p_array);
	Array(const Array &p_from);
	Array(std::initializer_list<Variant> p_init);
	Array();
	~Array();
};
