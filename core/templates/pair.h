#pragma once

// Two small value records: `Pair`, a plain first/second record, and
// `KeyValue`, the record that the maps store for each entry. Both are built
// member by member in field order and destroyed in reverse order.

#include "core/typedefs.h"

#include <utility>

template <typename F, typename S>
struct Pair {
	F first;
	S second;

	Pair() :
			first(),
			second() {}

	Pair(const F &p_first, const S &p_second) :
			first(p_first),
			second(p_second) {}

	Pair(F &&p_first, S &&p_second) :
			first(std::move(p_first)),
			second(std::move(p_second)) {}
};

template <typename F, typename S>
bool operator==(const Pair<F, S> &p_left, const Pair<F, S> &p_right) {
	return (p_left.first == p_right.first) && (p_left.second == p_right.second);
}

template <typename F, typename S>
bool operator!=(const Pair<F, S> &p_left, const Pair<F, S> &p_right) {
	return !(p_left == p_right);
}

// The key is fixed for the record's life: a map places an entry by its key,
// so changing it in place would lose the entry. Containers that relocate
// records construct a new one instead of assigning.
template <typename K, typename V>
struct KeyValue {
	const K key;
	V value;

	KeyValue(const KeyValue &p_kv) :
			key(p_kv.key),
			value(p_kv.value) {}

	// The key is copied (it is const); the value is moved.
	KeyValue(KeyValue &&p_kv) :
			key(p_kv.key),
			value(std::move(p_kv.value)) {}

	KeyValue(const K &p_key, const V &p_value) :
			key(p_key),
			value(p_value) {}

	KeyValue(K &&p_key, V &&p_value) :
			key(std::move(p_key)),
			value(std::move(p_value)) {}

	KeyValue &operator=(const KeyValue &) = delete;
};

template <typename K, typename V>
bool operator==(const KeyValue<K, V> &p_left, const KeyValue<K, V> &p_right) {
	return (p_left.key == p_right.key) && (p_left.value == p_right.value);
}

template <typename K, typename V>
bool operator!=(const KeyValue<K, V> &p_left, const KeyValue<K, V> &p_right) {
	return !(p_left == p_right);
}
