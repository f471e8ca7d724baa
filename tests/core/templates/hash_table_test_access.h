#pragma once

// Read access to the slot arrays of HashMap and HashSet, and a check of the
// table invariants, for the tests of both.

#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"

#include <string>

struct HashTableTestAccess {
	template <typename T>
	static bool allocated(const T &p_table) { return p_table._hashes != nullptr; }
	template <typename T>
	static const uint32_t *hashes(const T &p_table) { return p_table._hashes; }
	template <typename T>
	static uint32_t capacity_idx(const T &p_table) { return p_table._capacity_idx; }

	template <typename K, typename V, typename H, typename C, typename A>
	static const HashMapElement<K, V> *element_at(const HashMap<K, V, H, C, A> &p_map, uint32_t p_slot) {
		return p_map._elements[p_slot];
	}
	// The slot holding the key, or -1.
	template <typename K, typename V, typename H, typename C, typename A>
	static int64_t slot_of(const HashMap<K, V, H, C, A> &p_map, const K &p_key) {
		uint32_t pos = 0;
		return p_map._lookup_idx(p_key, pos) ? int64_t(pos) : -1;
	}

	template <typename K, typename H, typename C>
	static const uint32_t *hash_to_key(const HashSet<K, H, C> &p_set) { return p_set._hash_to_key; }
	template <typename K, typename H, typename C>
	static const uint32_t *key_to_hash(const HashSet<K, H, C> &p_set) { return p_set._key_to_hash; }
	template <typename K, typename H, typename C>
	static const K *keys(const HashSet<K, H, C> &p_set) { return p_set._keys; }

	// Checks the slot array: stored hashes are the remapped hashes of their
	// keys, the occupied slots number the size, and every run obeys the Robin
	// Hood order (a slot after an empty one is at home; along a run the probe
	// length grows by at most one). Returns "" when all hold.
	template <typename T, typename KeyAtSlot>
	static std::string check_slots(const T &p_table, KeyAtSlot p_key_at_slot) {
		if (p_table._hashes == nullptr) {
			return p_table._size == 0 ? "" : "no table but a size";
		}
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[p_table._capacity_idx];
		const uint64_t inv = HASH_TABLE_SIZE_PRIMES_INV[p_table._capacity_idx];
		uint32_t occupied = 0;
		for (uint32_t i = 0; i < capacity; i++) {
			const uint32_t h = p_table._hashes[i];
			if (h == 0) {
				continue;
			}
			occupied++;
			if (h != T::_hash(p_key_at_slot(i))) {
				return "slot " + std::to_string(i) + " holds a hash that is not its key's";
			}
			const uint32_t prev = i == 0 ? capacity - 1 : i - 1;
			const uint32_t pl = HashTableSlots::probe_length(i, h, capacity, inv);
			if (p_table._hashes[prev] == 0) {
				if (pl != 0) {
					return "slot " + std::to_string(i) + " follows an empty slot but is not at home";
				}
			} else if (pl > HashTableSlots::probe_length(prev, p_table._hashes[prev], capacity, inv) + 1) {
				return "slot " + std::to_string(i) + " breaks the Robin Hood order";
			}
		}
		if (occupied != p_table._size) {
			return "occupied slots " + std::to_string(occupied) + " != size " + std::to_string(p_table._size);
		}
		return "";
	}

	template <typename K, typename V, typename H, typename C, typename A>
	static std::string check(const HashMap<K, V, H, C, A> &p_map) {
		std::string err = check_slots(p_map, [&](uint32_t i) -> const K & { return p_map._elements[i]->data.key; });
		if (!err.empty()) {
			return err;
		}
		// The list holds exactly the elements of the table, linked both ways.
		uint32_t count = 0;
		const HashMapElement<K, V> *prev = nullptr;
		for (const HashMapElement<K, V> *e = p_map._head_element; e; e = e->next) {
			if (e->prev != prev) {
				return "broken prev link";
			}
			uint32_t pos = 0;
			if (!p_map._lookup_idx(e->data.key, pos) || p_map._elements[pos] != e) {
				return "a listed element is not in the table";
			}
			prev = e;
			count++;
		}
		if (prev != p_map._tail_element) {
			return "tail is not the last element";
		}
		return count == p_map._size ? "" : "list length != size";
	}

	template <typename K, typename H, typename C>
	static std::string check(const HashSet<K, H, C> &p_set) {
		std::string err = check_slots(p_set, [&](uint32_t i) -> const K & { return p_set._keys[p_set._hash_to_key[i]]; });
		if (!err.empty()) {
			return err;
		}
		for (uint32_t i = 0; i < p_set._size; i++) {
			const uint32_t slot = p_set._key_to_hash[i];
			if (p_set._hashes[slot] == 0 || p_set._hash_to_key[slot] != i) {
				return "key " + std::to_string(i) + " and its slot do not point at each other";
			}
		}
		return "";
	}
};
