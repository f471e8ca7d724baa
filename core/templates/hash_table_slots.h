#pragma once

// Robin Hood probing over the slot arrays of HashMap and HashSet.
//
// A table's capacity is one of HASH_TABLE_SIZE_PRIMES, and every slot stores
// the full 32-bit hash of its entry, 0 marking an empty slot. What a slot
// refers to lives in the table's own arrays: these functions move the stored
// hashes and call back to move the rest along with them.

#include "core/templates/hash_table_primes.h"

#include <utility>

struct HashTableSlots {
	static constexpr uint32_t EMPTY_HASH = 0;

	// The hash stored for a key: a hash of 0 is stored as 1.
	template <typename Hasher, typename K>
	static QUARN_FORCE_INLINE uint32_t hash(const K &p_key) {
		uint32_t hash = Hasher::hash(p_key);
		if (QUARN_UNLIKELY(hash == EMPTY_HASH)) {
			hash = EMPTY_HASH + 1;
		}
		return hash;
	}

	// How far slot p_pos lies from the home slot of p_hash.
	static QUARN_FORCE_INLINE uint32_t probe_length(const uint32_t p_pos, const uint32_t p_hash, const uint32_t p_capacity, const uint64_t p_capacity_inv) {
		const uint32_t original_pos = fastmod(p_hash, p_capacity_inv, p_capacity);
		uint32_t distance = p_pos - original_pos;
		if (p_pos < original_pos) {
			distance += p_capacity; // Wrapped around the end of the table.
		}
		return distance;
	}

	static QUARN_FORCE_INLINE uint32_t next_pos(const uint32_t p_pos, const uint32_t p_capacity) {
		const uint32_t next = p_pos + 1;
		return next == p_capacity ? 0 : next;
	}

	// Finds the slot that stores p_hash and whose entry p_is_key(slot)
	// accepts, on an allocated table.
	template <typename IsKey>
	static QUARN_FORCE_INLINE bool lookup(const uint32_t *p_hashes, uint32_t p_capacity_idx, uint32_t p_hash, IsKey p_is_key, uint32_t &r_pos) {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[p_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_SIZE_PRIMES_INV[p_capacity_idx];
		uint32_t pos = fastmod(p_hash, capacity_inv, capacity);

		// The home slot: no resident there is closer to its home than the
		// key, so the distance test is left out.
		const uint32_t home = p_hashes[pos];
		if (home == EMPTY_HASH) {
			return false;
		}
		if (home == p_hash && p_is_key(pos)) {
			r_pos = pos;
			return true;
		}
		pos = next_pos(pos, capacity);
		uint32_t distance = 1;

		while (true) {
			const uint32_t stored = p_hashes[pos];
			if (stored == EMPTY_HASH) {
				return false;
			}
			if (stored == p_hash && p_is_key(pos)) {
				r_pos = pos;
				return true;
			}
			if (distance > probe_length(pos, stored, capacity, capacity_inv)) {
				return false; // A resident closer to home: the key would have displaced it.
			}
			pos = next_pos(pos, capacity);
			distance++;
		}
	}

	// Robin Hood placement of an entry with hash p_hash: an entry that is
	// further from its home slot than the resident takes the slot, and the
	// resident moves on. p_swap(slot) trades the rest of the carried entry
	// with the slot's; p_settle(slot) puts the carried entry in the empty
	// slot where the run ends.
	template <typename Swap, typename Settle>
	static QUARN_FORCE_INLINE void place(uint32_t *p_hashes, uint32_t p_capacity_idx, uint32_t p_hash, Swap p_swap, Settle p_settle) {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[p_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_SIZE_PRIMES_INV[p_capacity_idx];
		uint32_t hash = p_hash;
		uint32_t pos = fastmod(hash, capacity_inv, capacity);
		if (p_hashes[pos] == EMPTY_HASH) {
			p_hashes[pos] = hash;
			p_settle(pos);
			return;
		}
		// The resident of the home slot stays: it is no further from its home.
		pos = next_pos(pos, capacity);
		uint32_t distance = 1;

		while (p_hashes[pos] != EMPTY_HASH) {
			const uint32_t existing_distance = probe_length(pos, p_hashes[pos], capacity, capacity_inv);
			if (existing_distance < distance) {
				p_swap(pos);
				std::swap(hash, p_hashes[pos]);
				distance = existing_distance;
			}
			pos = next_pos(pos, capacity);
			distance++;
		}

		p_hashes[pos] = hash;
		p_settle(pos);
	}

	// Empties slot p_pos by shifting the run that follows it back by one;
	// p_swap(a, b) trades the rest of the entries of slots a and b.
	template <typename Swap>
	static QUARN_FORCE_INLINE void remove(uint32_t *p_hashes, uint32_t p_capacity_idx, uint32_t p_pos, Swap p_swap) {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[p_capacity_idx];
		const uint64_t capacity_inv = HASH_TABLE_SIZE_PRIMES_INV[p_capacity_idx];
		uint32_t pos = p_pos;
		uint32_t next = fastmod(pos + 1, capacity_inv, capacity);

		while (p_hashes[next] != EMPTY_HASH && probe_length(next, p_hashes[next], capacity, capacity_inv) != 0) {
			p_swap(next, pos);
			std::swap(p_hashes[next], p_hashes[pos]);
			pos = next;
			next = next_pos(next, capacity);
		}

		p_hashes[pos] = EMPTY_HASH;
	}
};
