#pragma once

// LRUCache: a bounded key-to-value cache that forgets the least recently used
// entry when it is full.
//
// The entries live in a list, most recently used first; a hash map indexes the
// list by key. Marking an entry recent is a list relink, and eviction takes
// the list's last element, so no entry is ever copied after insertion.

#include "core/error/error_macros.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"

template <typename TKey, typename TData,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class LRUCache {
public:
	typedef Pair<TKey, TData> Entry;
	typedef typename List<Entry>::Element Element;

private:
	List<Entry> _list;
	HashMap<TKey, Element *, Hasher, Comparator> _map;
	uint64_t capacity = 64;

	void _evict_to_capacity() {
		while (capacity < _map.size()) {
			Element *e = _list.back();
			_map.erase(e->get().first);
			_list.pop_back();
		}
	}

public:
	// Stores the pair as the most recently used entry, replacing the key's old
	// entry, and evicts from the least recently used end while over capacity.
	// Returns the element holding the pair, or null when a cache of capacity 0
	// let it go at once.
	Element *insert(const TKey &p_key, const TData &p_value) {
		Element **old = _map.getptr(p_key);
		Element *old_element = old ? *old : nullptr;

		Element *e = _list.push_front(Entry(p_key, p_value));
		if (old_element) {
			_list.erase(old_element);
			_map.erase(p_key);
		}
		_map[p_key] = _list.front();

		_evict_to_capacity();
		return capacity > 0 ? e : nullptr;
	}

	bool has(const TKey &p_key) const {
		return _map.has(p_key);
	}

	// The key must be present (test with has() first); the entry becomes the
	// most recently used.
	const TData &get(const TKey &p_key) {
		Element **e = _map.getptr(p_key);
		CRASH_COND(!e);
		_list.move_to_front(*e);
		return (*e)->get().second;
	}

	// A cache whose capacity is 0 stays that way.
	void set_capacity(uint64_t p_capacity) {
		if (capacity > 0) {
			capacity = p_capacity;
			_evict_to_capacity();
		}
	}

	uint64_t get_capacity() const { return capacity; }
	uint32_t get_size() const { return _map.size(); }
};
