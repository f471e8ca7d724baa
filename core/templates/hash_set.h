#pragma once

// HashSet: the engine's general hash set.
//
// The table works as HashMap's does (Robin Hood placement over the prime
// capacities, stored 32-bit hashes with 0 marking an empty slot, backward-shift
// removal), but the keys themselves sit densely in one array in insertion
// order, so iteration is a plain array walk. Two index arrays tie a table slot
// to its key and a key to its slot. Erasing a key moves the last key into the
// hole, which is the one way the order changes.

#include "core/base/memory.h"
#include "core/error/error_macros.h"
#include "core/templates/hash_table_slots.h"
#include "core/templates/hashfuncs.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <typename TKey,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class HashSet {
public:
	static constexpr uint32_t MIN_CAPACITY_IDX = 2; // 23 slots.
	static constexpr float MAX_OCCUPANCY = 0.75f;
	static constexpr uint32_t EMPTY_HASH = 0;

private:
	TKey *_keys = nullptr;
	uint32_t *_hash_to_key = nullptr;
	uint32_t *_key_to_hash = nullptr;
	uint32_t *_hashes = nullptr;
	uint32_t _capacity_idx = MIN_CAPACITY_IDX;
	uint32_t _size = 0;

	friend struct HashTableTestAccess;

	QUARN_FORCE_INLINE static uint32_t _hash(const TKey &p_key) { return HashTableSlots::hash<Hasher>(p_key); }

	// Finds the key's index in _keys.
	bool _lookup_pos(const TKey &p_key, uint32_t &r_key_pos) const {
		if (_keys == nullptr || _size == 0) {
			return false; // Nothing to find, and no memory to touch.
		}

		const auto is_key = [&](uint32_t p_pos) { return Comparator::compare(_keys[_hash_to_key[p_pos]], p_key); };
		uint32_t pos = 0;
		if (!HashTableSlots::lookup(_hashes, _capacity_idx, _hash(p_key), is_key, pos)) {
			return false;
		}
		r_key_pos = _hash_to_key[pos];
		return true;
	}

	// Places the key at p_key_pos; every index placed in a slot has both
	// index arrays updated.
	void _insert_with_hash(uint32_t p_hash, uint32_t p_key_pos) {
		uint32_t key_pos = p_key_pos;
		const auto swap = [&](uint32_t p_pos) {
			_key_to_hash[key_pos] = p_pos;
			std::swap(key_pos, _hash_to_key[p_pos]);
		};
		const auto settle = [&](uint32_t p_pos) {
			_key_to_hash[key_pos] = p_pos;
			_hash_to_key[p_pos] = key_pos;
		};
		HashTableSlots::place(_hashes, _capacity_idx, p_hash, swap, settle);
	}

	// Resizes the key array to p_capacity, moving the keys. Keys that are
	// plain bytes are moved by reallocation; others are moved one by one,
	// since a key may point into itself. False, with the keys where they
	// were, when memory runs out.
	bool _resize_keys(uint32_t p_capacity) {
		if constexpr (std::is_trivially_copyable_v<TKey>) {
			TKey *resized = static_cast<TKey *>(Memory::realloc_static(_keys, sizeof(TKey) * p_capacity));
			if (QUARN_UNLIKELY(resized == nullptr)) {
				return false;
			}
			_keys = resized;
		} else {
			TKey *new_keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * p_capacity));
			if (QUARN_UNLIKELY(new_keys == nullptr)) {
				return false;
			}
			for (uint32_t i = 0; i < _size; i++) {
				new (&new_keys[i]) TKey(std::move(_keys[i]));
				_keys[i].~TKey();
			}
			Memory::free_static(_keys);
			_keys = new_keys;
		}
		return true;
	}

	// The four arrays at the current capacity, or none (false) when memory
	// runs out; the allocator has reported the failure.
	bool _allocate_arrays() {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		_keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * capacity));
		_hash_to_key = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		_key_to_hash = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		_hashes = static_cast<uint32_t *>(Memory::alloc_static_zero_filled(sizeof(uint32_t) * capacity));
		if (QUARN_LIKELY(_keys && _hash_to_key && _key_to_hash && _hashes)) {
			return true;
		}
		_free_arrays();
		return false;
	}

	static void _free_array(void *p_array) {
		if (p_array != nullptr) {
			Memory::free_static(p_array);
		}
	}

	// Each array on its own: a failed allocation leaves some of them null.
	void _free_arrays() {
		_free_array(_keys);
		_free_array(_key_to_hash);
		_free_array(_hash_to_key);
		_free_array(_hashes);
		_keys = nullptr;
		_key_to_hash = nullptr;
		_hash_to_key = nullptr;
		_hashes = nullptr;
	}

	// Moves the keys into a larger table; false, with the set unchanged, when
	// memory runs out.
	bool _resize_and_rehash(uint32_t p_new_capacity_idx) {
		const uint32_t new_capacity_idx = p_new_capacity_idx > MIN_CAPACITY_IDX ? p_new_capacity_idx : MIN_CAPACITY_IDX;
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[new_capacity_idx];

		// The new arrays come first; the two that are resized in place keep
		// their contents when they are grown, so a failure there undoes nothing
		// but the new arrays.
		uint32_t *new_hashes = static_cast<uint32_t *>(Memory::alloc_static_zero_filled(sizeof(uint32_t) * capacity));
		if (QUARN_UNLIKELY(new_hashes == nullptr)) {
			return false;
		}
		uint32_t *new_key_to_hash = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		uint32_t *grown_hash_to_key = new_key_to_hash ? static_cast<uint32_t *>(Memory::realloc_static(_hash_to_key, sizeof(uint32_t) * capacity)) : nullptr;
		if (QUARN_UNLIKELY(grown_hash_to_key == nullptr)) {
			Memory::free_static(new_hashes);
			_free_array(new_key_to_hash);
			return false;
		}
		_hash_to_key = grown_hash_to_key;
		if (QUARN_UNLIKELY(!_resize_keys(capacity))) {
			Memory::free_static(new_hashes);
			Memory::free_static(new_key_to_hash);
			return false;
		}

		uint32_t *old_hashes = _hashes;
		uint32_t *old_key_to_hash = _key_to_hash;
		_hashes = new_hashes;
		_key_to_hash = new_key_to_hash;
		_capacity_idx = new_capacity_idx;

		for (uint32_t i = 0; i < _size; i++) {
			_insert_with_hash(old_hashes[old_key_to_hash[i]], i);
		}

		Memory::free_static(old_hashes);
		Memory::free_static(old_key_to_hash);
		return true;
	}

	// Returns the key's index, or -1, with the set unchanged, when the table
	// cannot grow any further or memory runs out.
	int32_t _insert(const TKey &p_key) {
		if (_keys == nullptr) {
			ERR_FAIL_COND_V_MSG(!_allocate_arrays(), -1, "Out of memory, aborting insertion.");
		}

		uint32_t key_pos = 0;
		if (_lookup_pos(p_key, key_pos)) {
			return key_pos;
		}

		if (float(_size + 1) > HASH_TABLE_SIZE_PRIMES[_capacity_idx] * MAX_OCCUPANCY) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, -1, "Hash table maximum capacity reached, aborting insertion.");
			ERR_FAIL_COND_V_MSG(!_resize_and_rehash(_capacity_idx + 1), -1, "Out of memory, aborting insertion.");
		}

		const uint32_t hash = _hash(p_key);
		new (&_keys[_size]) TKey(p_key);
		_insert_with_hash(hash, _size);
		_size++;
		return _size - 1;
	}

	void _copy_from(const HashSet &p_other) {
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;

		if (p_other._size == 0) {
			return;
		}

		// A copy has no way to return a failure: running out of memory is fatal.
		CRASH_COND_MSG(!_allocate_arrays(), "Out of memory while copying a hash set.");
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];

		for (uint32_t i = 0; i < _size; i++) {
			new (&_keys[i]) TKey(p_other._keys[i]);
			_key_to_hash[i] = p_other._key_to_hash[i];
		}
		memcpy(_hashes, p_other._hashes, sizeof(uint32_t) * capacity);
		memcpy(_hash_to_key, p_other._hash_to_key, sizeof(uint32_t) * capacity);
	}

	void _steal(HashSet &p_other) {
		_keys = p_other._keys;
		_hash_to_key = p_other._hash_to_key;
		_key_to_hash = p_other._key_to_hash;
		_hashes = p_other._hashes;
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;
		p_other._keys = nullptr;
		p_other._hash_to_key = nullptr;
		p_other._key_to_hash = nullptr;
		p_other._hashes = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_IDX;
		p_other._size = 0;
	}

public:
	QUARN_FORCE_INLINE uint32_t get_capacity() const { return HASH_TABLE_SIZE_PRIMES[_capacity_idx]; }
	QUARN_FORCE_INLINE uint32_t size() const { return _size; }
	QUARN_FORCE_INLINE bool is_empty() const { return _size == 0; }

	// Removes every key; the table keeps its capacity and its arrays.
	void clear() {
		if (_keys == nullptr || _size == 0) {
			return;
		}
		memset(_hashes, 0, sizeof(uint32_t) * HASH_TABLE_SIZE_PRIMES[_capacity_idx]);
		if constexpr (!std::is_trivially_destructible_v<TKey>) {
			for (uint32_t i = 0; i < _size; i++) {
				_keys[i].~TKey();
			}
		}
		_size = 0;
	}

	QUARN_FORCE_INLINE bool has(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos);
	}

	bool erase(const TKey &p_key) {
		uint32_t key_pos = 0;
		if (!_lookup_pos(p_key, key_pos)) {
			return false;
		}

		const auto swap = [&](uint32_t p_a, uint32_t p_b) {
			std::swap(_key_to_hash[_hash_to_key[p_a]], _key_to_hash[_hash_to_key[p_b]]);
			std::swap(_hash_to_key[p_a], _hash_to_key[p_b]);
		};
		HashTableSlots::remove(_hashes, _capacity_idx, _key_to_hash[key_pos], swap);
		_size--;

		_keys[key_pos].~TKey();
		if (key_pos < _size) {
			// The last key fills the hole.
			new (&_keys[key_pos]) TKey(std::move(_keys[_size]));
			_keys[_size].~TKey();
			_key_to_hash[key_pos] = _key_to_hash[_size];
			_hash_to_key[_key_to_hash[_size]] = key_pos;
		}

		return true;
	}

	// Grows the table until its capacity is at least p_new_capacity. A set
	// that has no arrays yet gets them at that size on its first insertion.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_capacity_idx = _capacity_idx;

		while (HASH_TABLE_SIZE_PRIMES[new_capacity_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_capacity_idx++;
		}

		if (new_capacity_idx == _capacity_idx) {
			return;
		}

		if (_keys == nullptr) {
			_capacity_idx = new_capacity_idx;
			return;
		}
		ERR_FAIL_COND_MSG(!_resize_and_rehash(new_capacity_idx), "Out of memory, the capacity is unchanged.");
	}

	/* Iteration */

	// Walks the key array; index -1 marks the end (and a failed insertion).
	struct Iterator {
		QUARN_FORCE_INLINE const TKey &operator*() const { return keys[index]; }
		QUARN_FORCE_INLINE const TKey *operator->() const { return &keys[index]; }
		QUARN_FORCE_INLINE Iterator &operator++() {
			if (index >= 0) {
				index++;
				if (index >= num_keys) {
					index = -1;
				}
			}
			return *this;
		}
		QUARN_FORCE_INLINE Iterator &operator--() {
			if (index >= 0) {
				index--;
			}
			return *this;
		}
		QUARN_FORCE_INLINE bool operator==(const Iterator &p_it) const { return keys == p_it.keys && index == p_it.index; }
		QUARN_FORCE_INLINE bool operator!=(const Iterator &p_it) const { return !(*this == p_it); }
		QUARN_FORCE_INLINE explicit operator bool() const { return index >= 0 && index < num_keys; }

		Iterator() {}
		Iterator(const TKey *p_keys, uint32_t p_num_keys, int32_t p_index) :
				keys(p_keys),
				num_keys(int32_t(p_num_keys)),
				index(p_index) {}

	private:
		const TKey *keys = nullptr;
		int32_t num_keys = 0;
		int32_t index = -1;
	};

	QUARN_FORCE_INLINE Iterator begin() const { return Iterator(_keys, _size, _size > 0 ? 0 : -1); }
	QUARN_FORCE_INLINE Iterator end() const { return Iterator(_keys, _size, -1); }
	QUARN_FORCE_INLINE Iterator last() const { return Iterator(_keys, _size, int32_t(_size) - 1); }

	// The key's place in the iteration; an existing key keeps its place.
	// Returns end(), with the set unchanged, when the table cannot grow any
	// further or memory runs out.
	Iterator insert(const TKey &p_key) {
		const int32_t pos = _insert(p_key);
		return Iterator(_keys, _size, pos);
	}

	/* Construction */

	HashSet() {}

	// The copy has the identical layout: same capacity, slots and key order.
	HashSet(const HashSet &p_other) {
		_copy_from(p_other);
	}

	HashSet(HashSet &&p_other) {
		_steal(p_other);
	}

	HashSet &operator=(const HashSet &p_other) {
		if (this == &p_other) {
			return *this;
		}
		clear();
		_free_arrays();
		_copy_from(p_other);
		return *this;
	}

	HashSet &operator=(HashSet &&p_other) {
		if (this == &p_other) {
			return *this;
		}
		clear();
		_free_arrays();
		_steal(p_other);
		return *this;
	}

	~HashSet() {
		clear();
		_free_arrays();
	}
};
