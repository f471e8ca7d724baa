#pragma once

// Dictionary: the engine's associative container of values, a map from
// Variant keys to Variant values that keeps its entries in insertion order.
// A Dictionary is a handle to a shared block: copying the handle shares the
// block, so a change through one handle is seen through every other. A block
// can be made read-only: it then refuses changes and hands out copies in
// place of writable references.
//
// Keys hash with Variant::hash and match with Variant::string_like_equal: a
// String and a StringName of one text are one key (a StringName hashes as its
// text), 1 and 1.0 are two, and a NaN key is found again.
//
// Only the block's reference count is atomic: threads that share a
// dictionary serialise their changes themselves.

#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class Array;
class DictionaryPrivate;

class Dictionary {
public:
	typedef HashMap<Variant, Variant, VariantHasher, StringLikeVariantComparator> VariantMap;

private:
	mutable DictionaryPrivate *_p;

	void _ref(const Dictionary &p_from) const;
	void _unref() const;

public:
	// The entries in insertion order, each a key and its value.
	VariantMap::ConstIterator begin() const;
	VariantMap::ConstIterator end() const;

	int size() const;
	bool is_empty() const;
	void clear();

	bool has(const Variant &p_key) const;
	// The stored value, or p_default when the key is absent.
	Variant get(const Variant &p_key, const Variant &p_default) const;
	// The stored value's address, or null. On a read-only dictionary the
	// writable form gives a copy held by the block.
	const Variant *getptr(const Variant &p_key) const;
	Variant *getptr(const Variant &p_key);
	// Stores the value, appending the key when it is new; false on a
	// read-only dictionary.
	bool set(const Variant &p_key, const Variant &p_value);
	// The value under the key, inserted as NIL when absent (a read-only
	// dictionary inserts nothing and gives its scratch copy).
	Variant &operator[](const Variant &p_key);
	bool erase(const Variant &p_key);

	Array keys() const;
	Array values() const;

	bool is_read_only() const;
	void make_read_only();

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	bool operator==(const Dictionary &p_dictionary) const;
	bool operator!=(const Dictionary &p_dictionary) const;
	// Every key found in the other, values equal with semantic comparison off.
	bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;

	// The block's address: equal for handles that share it.
	const void *identity() const;
	bool shares_block_with(const Dictionary &p_other) const;

	void operator=(const Dictionary &p_dictionary);
	Dictionary(const Dictionary &p_from);
	Dictionary();
	~Dictionary();
};
