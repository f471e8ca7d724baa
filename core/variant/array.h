#pragma once

// Array: the engine's general list of Variant values, a handle to a shared
// block. Copying or assigning an Array shares the block, so every handle sees
// every change; only duplicate, slice, filter and map make new blocks. The
// elements sit in a copy-on-write Vector<Variant> inside the block, so a
// shallow duplicate costs one reference until either side writes.
//
// Two states sit on the block and travel with every handle to it; neither can
// be undone:
// - typed: an element constraint (ContainerTypeValidate) that every stored or
//   searched value passes through, converted where a strict conversion
//   exists. Set once, while the array is empty and has one handle;
// - read-only: the block refuses every change and hands out copies in place
//   of writable references.
//
// Only the block's reference count is atomic: threads that share an array
// serialise their changes themselves.

#include "core/error/error_list.h"
#include "core/templates/span.h"
#include "core/variant/variant.h"

#include <climits>
#include <initializer_list>

class ArrayPrivate;
struct ContainerElementType;

class Array {
	mutable ArrayPrivate *_p;

	// Shares p_from's block, dropping this one's.
	void _ref(const Array &p_from) const;
	// Drops this handle's reference; the last one frees the block.
	void _unref() const;

public:
	// Iterates the elements in order. On a read-only array each step yields
	// a copy held by the block.
	struct Iterator {
		Variant *element_ptr = nullptr;
		Variant *read_only = nullptr;

		QUARN_FORCE_INLINE Variant &operator*() const {
			if (QUARN_UNLIKELY(read_only)) {
				*read_only = *element_ptr;
				return *read_only;
			}
			return *element_ptr;
		}
		QUARN_FORCE_INLINE Variant *operator->() const { return &operator*(); }
		QUARN_FORCE_INLINE Iterator &operator++() {
			element_ptr++;
			return *this;
		}
		QUARN_FORCE_INLINE bool operator==(const Iterator &p_other) const { return element_ptr == p_other.element_ptr; }
		QUARN_FORCE_INLINE bool operator!=(const Iterator &p_other) const { return element_ptr != p_other.element_ptr; }
	};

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

	// The writable forms unshare the element storage first.
	Iterator begin();
	Iterator end();
	ConstIterator begin() const;
	ConstIterator end() const;

	/* Elements */

	// The element; an index outside the array is fatal. On a read-only array
	// the writable form gives a copy held by the block, so writes through it
	// do not stick.
	Variant &operator[](int p_idx);
	const Variant &operator[](int p_idx) const;
	const Variant &get(int p_idx) const;
	// Stores a validated copy at the index (refused on a read-only array).
	void set(int p_idx, const Variant &p_value);

	int size() const;
	bool is_empty() const;
	// A read-only view of the elements.
	Span<Variant> as_span() const;

	// Copies of the first, last or a random element; reported and NIL on an
	// empty array.
	Variant front() const;
	Variant back() const;
	Variant pick_random() const;

	/* Changes (all refused on a read-only array except assign) */

	void clear();
	// New elements take the zero value of the element type (NIL when the
	// array is untyped or typed for objects).
	Error resize(int p_new_size);
	Error reserve(int p_size);
	void push_back(const Variant &p_value);
	void append(const Variant &p_value) { push_back(p_value); }
	void push_front(const Variant &p_value);
	// Appends every element of p_array, each validated unless this array's
	// constraint admits all of p_array's; a refusal appends nothing.
	void append_array(const Array &p_array);
	// Negative positions count from the end; p_pos may be size (the end).
	Error insert(int p_pos, const Variant &p_value);
	void remove_at(int p_pos);
	// Removes the first element equal to the value (operator==).
	void erase(const Variant &p_value);
	void fill(const Variant &p_value);
	// NIL when empty.
	Variant pop_back();
	Variant pop_front();
	Variant pop_at(int p_pos);
	void reverse();
	// Replaces the contents with p_array's elements converted to this
	// array's element type; a refusal keeps the old contents. Applies to
	// read-only arrays too.
	void assign(const Array &p_array);

	/* Searching */

	// Searches use string-like equality (a String matches a StringName of
	// the same text); the value is validated (and converted) first.
	int find(const Variant &p_value, int p_from = 0) const;
	int rfind(const Variant &p_value, int p_from = -1) const;
	int count(const Variant &p_value) const;
	bool has(const Variant &p_value) const;
	// The insertion position that keeps a sorted array sorted: before equal
	// elements with p_before, after them otherwise.
	int bsearch(const Variant &p_value, bool p_before = true) const;
	int bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before = true) const;
	// The first (last) index from p_from whose element p_callable answers
	// true for; -1 when none.
	int find_custom(const Callable &p_callable, int p_from = 0) const;
	int rfind_custom(const Callable &p_callable, int p_from = -1) const;
	// The smallest (largest) element, the earliest of equals; NIL when empty
	// or when two elements cannot be compared.
	Variant min() const;
	Variant max() const;

	/* Reordering (refused on a read-only array) */

	// Sorts by the < operator; the sort is not stable.
	void sort();
	// Sorts with p_callable as "less than"; an inconsistent one is reported
	// and leaves an unspecified order, never a lost or doubled element.
	void sort_custom(const Callable &p_callable);
	void shuffle();

	/* Derived arrays and folds (calling p_callable once per element) */

	// The elements p_callable answers true for, in an array typed like this.
	Array filter(const Callable &p_callable) const;
	// The results of p_callable per element, in an untyped array.
	Array map(const Callable &p_callable) const;
	Variant reduce(const Callable &p_callable, const Variant &p_accum) const;
	bool any(const Callable &p_callable) const;
	bool all(const Callable &p_callable) const;
	// Every p_step-th element from p_begin towards p_end (exclusive);
	// negative bounds count from the end.
	Array slice(int p_begin, int p_end = INT_MAX, int p_step = 1, bool p_deep = false) const;

	/* Copies, comparison and hashing */

	Array duplicate(bool p_deep = false) const;
	Array duplicate_deep(int p_deep_subresources_mode) const;
	Array recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;

	// Element by element with semantic comparison off (a NaN never matches).
	bool recursive_equal(const Array &p_array, int p_recursion_count) const;
	bool operator==(const Array &p_array) const;
	bool operator!=(const Array &p_array) const;
	// Element by element in Variant order, then the shorter first.
	bool operator<(const Array &p_array) const;
	bool operator<=(const Array &p_array) const;
	bool operator>(const Array &p_array) const;
	bool operator>=(const Array &p_array) const;
	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;

	/* Typing and state */

	// Types an empty, writable, untyped array held by one handle. The script
	// (a Script object, or anything else for none) needs a class name.
	void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	void set_typed(const ContainerElementType &p_element_type);
	bool is_typed() const;
	bool is_same_typed(const Array &p_other) const;
	uint32_t get_typed_builtin() const;
	StringName get_typed_class_name() const;
	Variant get_typed_script() const;
	ContainerElementType get_element_type() const;

	bool is_read_only() const;
	void make_read_only();
	static Array create_read_only_empty();

	// The block's address: equal for handles that share it.
	const void *identity() const;
	bool is_same_instance(const Array &p_other) const;

	void operator=(const Array &p_array);
	Array(const Array &p_from);
	// A new array typed with the three values, then assigned p_base.
	Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	Array(std::initializer_list<Variant> p_init);
	Array();
	~Array();
};
