#pragma once

// Dictionary: the engine's associative container of values, a map from
// Variant keys to Variant values that keeps its entries in insertion order.
// A Dictionary is a handle to a shared block: copying the handle shares the
// block, so a change through one handle is seen through every other; only
// duplicate (and merged, which duplicates first) makes an independent copy.
//
// Keys hash with Variant::hash and match with Variant::string_like_equal: a
// String and a StringName of one text are one key (a StringName hashes as its
// text), 1 and 1.0 are two, and a NaN key is found again. Storing under an
// existing key keeps its place; a new key goes to the end.
//
// Two states sit on the block; neither can be undone:
// - typed: one constraint for the keys and one for the values
//   (ContainerTypeValidate), set once while the dictionary is empty and has
//   one handle; every key and value passed in is checked (and converted);
// - read-only: the block refuses every change; its writable accessors hand
//   out a scratch copy held by the block.
//
// Only the block's reference count is atomic: threads that share a
// dictionary serialise their changes themselves.

#include "core/templates/chunked_pool.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <initializer_list>

class Array;
class DictionaryPrivate;
struct ContainerElementType;
struct ContainerTypeValidate;

class Dictionary {
public:
	// The entries of one dictionary share a few chunks of memory: a record
	// of a few entries costs one or two allocations instead of one each.
	typedef HashMap<Variant, Variant, VariantHasher, StringLikeVariantComparator, ChunkedPool<HashMapElement<Variant, Variant>>> VariantMap;

private:
	mutable DictionaryPrivate *_p;

	void _ref(const Dictionary &p_from) const;
	void _unref() const;

public:
	// The entries in insertion order, each a key and its value.
	VariantMap::ConstIterator begin() const;
	VariantMap::ConstIterator end() const;

	/* Queries (keys and values passed in are checked against the types) */

	int size() const;
	bool is_empty() const;
	bool has(const Variant &p_key) const;
	// True when every element of p_keys is a key (so for an empty array).
	bool has_all(const Array &p_keys) const;
	// The key of the first entry whose value equals p_value; NIL when none.
	Variant find_key(const Variant &p_value) const;
	// A copy of the stored value, NIL when absent.
	Variant get_valid(const Variant &p_key) const;
	// The stored value, or p_default when the key is absent.
	Variant get(const Variant &p_key, const Variant &p_default) const;
	// The stored value's address, or null. On a read-only dictionary the
	// writable form gives a copy held by the block.
	const Variant *getptr(const Variant &p_key) const;
	Variant *getptr(const Variant &p_key);
	// The address of the key after p_key in insertion order (the first key
	// for null); null at the end or for an absent key.
	const Variant *next(const Variant *p_key = nullptr) const;
	// New arrays of the keys or values in order, typed like them.
	Array keys() const;
	Array values() const;
	LocalVector<Variant> get_key_list() const;
	// The key or value at a position of the insertion order; NIL outside.
	Variant get_key_at_index(int p_index) const;
	Variant get_value_at_index(int p_index) const;

	/* Changes (refused on a read-only dictionary) */

	// Stores the value, appending the key when it is new; false when refused.
	bool set(const Variant &p_key, const Variant &p_value);
	// The value under the key, added with the value type's default when
	// absent. A read-only dictionary adds nothing and gives a scratch copy;
	// a key the key type refuses gives a scratch default.
	Variant &operator[](const Variant &p_key);
	// The stored value; a missing key is reported and gives NIL.
	const Variant &operator[](const Variant &p_key) const;
	// The stored value, or p_default stored under the key and returned.
	Variant get_or_add(const Variant &p_key, const Variant &p_default);
	// False when the key was absent.
	bool erase(const Variant &p_key);
	void clear();
	void reserve(int p_new_capacity);

	/* Whole-dictionary operations */

	// Stores every entry of p_dictionary in order (keeping this one's value
	// for keys it has unless p_overwrite); stops at the first refused entry.
	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	// A shallow duplicate of this dictionary merged with p_dictionary.
	Dictionary merged(const Dictionary &p_dictionary, bool p_overwrite = false) const;
	// Orders the entries by key with the < operator, stably.
	void sort();
	// Replaces the contents with p_dictionary's entries converted to this
	// dictionary's key and value types; a refusal keeps the old entries.
	// Applies to read-only dictionaries too.
	void assign(const Dictionary &p_dictionary);
	Dictionary duplicate(bool p_deep = false) const;
	Dictionary duplicate_deep(int p_deep_subresources_mode) const;
	Dictionary recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;

	// Depends on the insertion order.
	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	// Every key found in the other, values equal with semantic comparison
	// off; the order does not matter.
	bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;
	bool operator==(const Dictionary &p_dictionary) const;
	bool operator!=(const Dictionary &p_dictionary) const;

	/* Typing and state */

	// Types an empty, writable, untyped dictionary held by one handle. A key
	// or value script (a Script object, or anything else for none) needs a
	// class name beside it.
	void set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	void set_typed(const ContainerElementType &p_key_type, const ContainerElementType &p_value_type);
	bool is_typed() const;
	bool is_typed_key() const;
	bool is_typed_value() const;
	bool is_same_typed(const Dictionary &p_other) const;
	bool is_same_typed_key(const Dictionary &p_other) const;
	bool is_same_typed_value(const Dictionary &p_other) const;
	uint32_t get_typed_key_builtin() const;
	uint32_t get_typed_value_builtin() const;
	StringName get_typed_key_class_name() const;
	StringName get_typed_value_class_name() const;
	Variant get_typed_key_script() const;
	Variant get_typed_value_script() const;
	ContainerElementType get_key_type() const;
	ContainerElementType get_value_type() const;
	const ContainerTypeValidate &get_key_validator() const;
	const ContainerTypeValidate &get_value_validator() const;

	bool is_read_only() const;
	void make_read_only();

	// The block's address: equal for handles that share it.
	const void *identity() const;
	bool shares_block_with(const Dictionary &p_other) const;

	void operator=(const Dictionary &p_dictionary);
	Dictionary(const Dictionary &p_from);
	// A new dictionary typed with the six values, then assigned p_base.
	Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	// The pairs stored in order.
	Dictionary(std::initializer_list<KeyValue<Variant, Variant>> p_init);
	Dictionary();
	~Dictionary();
};
