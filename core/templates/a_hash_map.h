#pragma once

// An array-backed hash map.
//
// All pairs live contiguously in `_elements`, in insertion order; a separate
// power-of-two table of small metadata records (stored hash, index into
// `_elements`) finds them. Slots are placed Robin Hood style and removal
// shifts the following run back, so there are no tombstones. Removing a pair
// moves the last pair into the gap to keep the array dense.
//
// Compared with HashMap, pairs do not keep their addresses: growth and the
// removal of any pair may move them. Keep keys or indices, not pointers,
// across modifications.

#include "core/base/memory.h"
#include "core/base/verbose.h"
#include "core/error/error_macros.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/pair.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

template <typename TKey, typename TValue,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class AHashMap {
public:
	// Both are powers of two.
	static constexpr uint32_t INITIAL_CAPACITY = 16;
	static constexpr uint32_t MIN_CAPACITY = 4;
	static constexpr uint32_t EMPTY_HASH = 0;
	// The pair index of an insertion that did not happen.
	static constexpr uint32_t INVALID_INDEX = UINT32_MAX;

	struct Metadata {
		uint32_t hash;
		uint32_t element_idx;
	};

	typedef KeyValue<TKey, TValue> MapKeyValue;

private:
	MapKeyValue *_elements = nullptr;
	Metadata *_metadata = nullptr;
	uint32_t _capacity_mask = INITIAL_CAPACITY - 1;
	uint32_t _size = 0;

	// Pairs are moved byte-wise when that is safe, else by move construction.
	static constexpr bool ELEMENTS_TRIVIAL = std::is_trivially_copyable_v<MapKeyValue>;

	static QUARN_FORCE_INLINE uint32_t _next_power_of_2(uint32_t p_n) {
		if (p_n == 0) {
			return 0;
		}
		--p_n;
		p_n |= p_n >> 1;
		p_n |= p_n >> 2;
		p_n |= p_n >> 4;
		p_n |= p_n >> 8;
		p_n |= p_n >> 16;
		return ++p_n;
	}

	static QUARN_FORCE_INLINE uint32_t _mask_for(uint32_t p_capacity) {
		return _next_power_of_2(p_capacity < MIN_CAPACITY ? MIN_CAPACITY : p_capacity) - 1;
	}

	// Number of pairs a table fits: 3/4 of its capacity.
	static QUARN_FORCE_INLINE uint32_t _get_resize_count(uint32_t p_capacity_mask) {
		return p_capacity_mask ^ ((p_capacity_mask + 1) >> 2);
	}

	static QUARN_FORCE_INLINE uint32_t _hash(const TKey &p_key) {
		uint32_t hash = Hasher::hash(p_key);
		if (QUARN_UNLIKELY(hash == EMPTY_HASH)) {
			hash = EMPTY_HASH + 1;
		}
		return hash;
	}

	static QUARN_FORCE_INLINE uint32_t _get_probe_length(uint32_t p_meta_idx, uint32_t p_hash, uint32_t p_capacity_mask) {
		return (p_meta_idx - (p_hash & p_capacity_mask) + p_capacity_mask + 1) & p_capacity_mask;
	}

	bool _lookup_idx(const TKey &p_key, uint32_t &r_element_idx, uint32_t &r_meta_idx) const {
		if (QUARN_UNLIKELY(_elements == nullptr)) {
			return false;
		}
		return _lookup_idx_with_hash(p_key, r_element_idx, r_meta_idx, _hash(p_key));
	}

	bool _lookup_idx_with_hash(const TKey &p_key, uint32_t &r_element_idx, uint32_t &r_meta_idx, uint32_t p_hash) const {
		if (QUARN_UNLIKELY(_elements == nullptr)) {
			return false;
		}

		uint32_t meta_idx = p_hash & _capacity_mask;
		Metadata metadata = _metadata[meta_idx];
		if (metadata.hash == p_hash && Comparator::compare(_elements[metadata.element_idx].key, p_key)) {
			r_element_idx = metadata.element_idx;
			r_meta_idx = meta_idx;
			return true;
		}
		if (metadata.hash == EMPTY_HASH) {
			return false;
		}

		meta_idx = (meta_idx + 1) & _capacity_mask;
		uint32_t distance = 1;
		while (true) {
			metadata = _metadata[meta_idx];
			if (metadata.hash == p_hash && Comparator::compare(_elements[metadata.element_idx].key, p_key)) {
				r_element_idx = metadata.element_idx;
				r_meta_idx = meta_idx;
				return true;
			}
			if (metadata.hash == EMPTY_HASH) {
				return false;
			}
			if (distance > _get_probe_length(meta_idx, metadata.hash, _capacity_mask)) {
				return false;
			}
			meta_idx = (meta_idx + 1) & _capacity_mask;
			distance++;
		}
	}

	// Robin Hood placement of a (hash, element index) record.
	void _insert_metadata(uint32_t p_hash, uint32_t p_element_idx) {
		uint32_t meta_idx = p_hash & _capacity_mask;
		if (_metadata[meta_idx].hash == EMPTY_HASH) {
			_metadata[meta_idx] = Metadata { p_hash, p_element_idx };
			return;
		}

		Metadata carried = { p_hash, p_element_idx };
		uint32_t distance = 1;
		meta_idx = (meta_idx + 1) & _capacity_mask;
		while (_metadata[meta_idx].hash != EMPTY_HASH) {
			const uint32_t existing_probe_len = _get_probe_length(meta_idx, _metadata[meta_idx].hash, _capacity_mask);
			if (existing_probe_len < distance) {
				const Metadata tmp = _metadata[meta_idx];
				_metadata[meta_idx] = carried;
				carried = tmp;
				distance = existing_probe_len;
			}
			meta_idx = (meta_idx + 1) & _capacity_mask;
			distance++;
		}
		_metadata[meta_idx] = carried;
	}

	// Empties a metadata slot, shifting the run that follows it back by one.
	void _remove_metadata(uint32_t p_meta_idx) {
		uint32_t meta_idx = p_meta_idx;
		uint32_t next_meta_idx = (meta_idx + 1) & _capacity_mask;
		while (_metadata[next_meta_idx].hash != EMPTY_HASH && _get_probe_length(next_meta_idx, _metadata[next_meta_idx].hash, _capacity_mask) != 0) {
			const Metadata tmp = _metadata[meta_idx];
			_metadata[meta_idx] = _metadata[next_meta_idx];
			_metadata[next_meta_idx] = tmp;
			meta_idx = next_meta_idx;
			next_meta_idx = (next_meta_idx + 1) & _capacity_mask;
		}
		_metadata[meta_idx].hash = EMPTY_HASH;
	}

	// Resizes the pair array to p_count records, keeping the live pairs. False,
	// with the pairs where they were, when memory runs out.
	bool _resize_elements(uint32_t p_count) {
		if constexpr (ELEMENTS_TRIVIAL) {
			MapKeyValue *resized = static_cast<MapKeyValue *>(Memory::realloc_static(_elements, sizeof(MapKeyValue) * p_count, false));
			if (QUARN_UNLIKELY(resized == nullptr)) {
				return false;
			}
			_elements = resized;
		} else {
			MapKeyValue *new_elements = static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * p_count, false));
			if (QUARN_UNLIKELY(new_elements == nullptr)) {
				return false;
			}
			if (_elements) {
				for (uint32_t i = 0; i < _size; i++) {
					memnew_placement(&new_elements[i], MapKeyValue(std::move(_elements[i])));
					_elements[i].~MapKeyValue();
				}
				Memory::free_static(_elements, false);
			}
			_elements = new_elements;
		}
		return true;
	}

	// False, with the map unchanged, when memory runs out.
	bool _resize_and_rehash(uint32_t p_new_capacity) {
		const uint32_t old_capacity = _capacity_mask + 1;
		const uint32_t new_capacity_mask = _mask_for(p_new_capacity);

		Metadata *new_metadata = static_cast<Metadata *>(Memory::alloc_static_zero_filled(sizeof(Metadata) * (new_capacity_mask + 1), false));
		if (QUARN_UNLIKELY(new_metadata == nullptr)) {
			return false;
		}
		if (QUARN_UNLIKELY(!_resize_elements(_get_resize_count(new_capacity_mask) + 1))) {
			Memory::free_static(new_metadata, false);
			return false;
		}

		Metadata *old_metadata = _metadata;
		_metadata = new_metadata;
		_capacity_mask = new_capacity_mask;
		if (_size != 0) {
			for (uint32_t i = 0; i < old_capacity; i++) {
				if (old_metadata[i].hash != EMPTY_HASH) {
					_insert_metadata(old_metadata[i].hash, old_metadata[i].element_idx);
				}
			}
		}
		Memory::free_static(old_metadata, false);
		return true;
	}

	// Both arrays of a new table at the current capacity, or neither (false)
	// when memory runs out.
	bool _allocate_arrays() {
		_metadata = static_cast<Metadata *>(Memory::alloc_static_zero_filled(sizeof(Metadata) * (_capacity_mask + 1), false));
		if (QUARN_UNLIKELY(_metadata == nullptr)) {
			return false;
		}
		_elements = static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * (_get_resize_count(_capacity_mask) + 1), false));
		if (QUARN_UNLIKELY(_elements == nullptr)) {
			Memory::free_static(_metadata, false);
			_metadata = nullptr;
			return false;
		}
		return true;
	}

	// The index of the new pair, or INVALID_INDEX, with the map unchanged,
	// when memory runs out.
	template <typename K, typename V>
	uint32_t _insert_element(K &&p_key, V &&p_value, uint32_t p_hash) {
		if (QUARN_UNLIKELY(_elements == nullptr)) {
			// Allocated on the first insertion.
			ERR_FAIL_COND_V_MSG(!_allocate_arrays(), INVALID_INDEX, "Out of memory, aborting insertion.");
		}

		if (_get_resize_count(_capacity_mask) < _size) {
			ERR_FAIL_COND_V_MSG(!_resize_and_rehash(_capacity_mask * 2), INVALID_INDEX, "Out of memory, aborting insertion.");
		}

		memnew_placement(&_elements[_size], MapKeyValue(std::forward<K>(p_key), std::forward<V>(p_value)));
		_insert_metadata(p_hash, _size);
		_size++;
		return _size - 1;
	}

	template <typename K, typename V>
	uint32_t _insert(K &&p_key, V &&p_value) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const uint32_t hash = _hash(p_key);
		if (_lookup_idx_with_hash(p_key, element_idx, meta_idx, hash)) {
			_elements[element_idx].value = std::forward<V>(p_value);
			return element_idx;
		}
		return _insert_element(std::forward<K>(p_key), std::forward<V>(p_value), hash);
	}

	void _destroy_elements() {
		if constexpr (!std::is_trivially_destructible_v<MapKeyValue>) {
			for (uint32_t i = 0; i < _size; i++) {
				_elements[i].~MapKeyValue();
			}
		}
	}

	void _copy_from(const AHashMap &p_other) {
		_capacity_mask = p_other._capacity_mask;
		_size = p_other._size;
		if (p_other._size == 0) {
			return;
		}

		const uint32_t capacity = _capacity_mask + 1;
		// A copy has no way to return a failure: running out of memory is fatal.
		CRASH_COND_MSG(!_allocate_arrays(), "Out of memory while copying a hash map.");
		for (uint32_t i = 0; i < _size; i++) {
			memnew_placement(&_elements[i], MapKeyValue(p_other._elements[i]));
		}
		memcpy(_metadata, p_other._metadata, sizeof(Metadata) * capacity);
	}

	void _take_from(AHashMap &p_other) {
		_elements = p_other._elements;
		_metadata = p_other._metadata;
		_capacity_mask = p_other._capacity_mask;
		_size = p_other._size;
		p_other._elements = nullptr;
		p_other._metadata = nullptr;
		p_other._capacity_mask = 0;
		p_other._size = 0;
	}

public:
	QUARN_FORCE_INLINE uint32_t get_capacity() const { return _capacity_mask + 1; }
	QUARN_FORCE_INLINE uint32_t size() const { return _size; }
	QUARN_FORCE_INLINE bool is_empty() const { return _size == 0; }

	// Removes every pair; the arrays and the capacity stay.
	void clear() {
		if (_elements == nullptr || _size == 0) {
			return;
		}
		memset(_metadata, EMPTY_HASH, (_capacity_mask + 1) * sizeof(Metadata));
		_destroy_elements();
		_size = 0;
	}

	// Removes every pair and frees the arrays, as for a new map.
	void reset() {
		if (_elements != nullptr) {
			_destroy_elements();
			Memory::free_static(_elements, false);
			Memory::free_static(_metadata, false);
			_elements = nullptr;
			_metadata = nullptr;
		}
		_capacity_mask = INITIAL_CAPACITY - 1;
		_size = 0;
	}

	const TValue &get(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return _elements[element_idx].value;
	}
	TValue &get(const TKey &p_key) { return const_cast<TValue &>(std::as_const(*this).get(p_key)); }

	const TValue *getptr(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return &_elements[element_idx].value;
		}
		return nullptr;
	}
	TValue *getptr(const TKey &p_key) { return const_cast<TValue *>(std::as_const(*this).getptr(p_key)); }

	bool has(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		return _lookup_idx(p_key, element_idx, meta_idx);
	}

	bool erase(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return false;
		}

		_remove_metadata(meta_idx);

		const uint32_t last_idx = _size - 1;
		uint32_t last_meta_idx = 0;
		if (element_idx < last_idx) {
			// Find the last pair's slot while its record is still in place.
			uint32_t found_idx = 0;
			_lookup_idx(_elements[last_idx].key, found_idx, last_meta_idx);
		}

		_elements[element_idx].~MapKeyValue();
		_size--;

		if (element_idx < _size) {
			if constexpr (ELEMENTS_TRIVIAL) {
				memcpy(static_cast<void *>(&_elements[element_idx]), &_elements[_size], sizeof(MapKeyValue));
			} else {
				memnew_placement(&_elements[element_idx], MapKeyValue(std::move(_elements[_size])));
				_elements[_size].~MapKeyValue();
			}
			_metadata[last_meta_idx].element_idx = element_idx;
		}
		return true;
	}

	// Erases the pair at that position; false (without a report) when the
	// index is not below the size.
	bool erase_by_index(uint32_t p_index) {
		if (p_index >= _size) {
			return false;
		}
		// The key is copied: erasing destroys the record it lives in.
		const TKey key = _elements[p_index].key;
		return erase(key);
	}

	// Gives a pair a new key; the pair keeps its position in the array.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		ERR_FAIL_COND_V(_lookup_idx(p_new_key, element_idx, meta_idx), false);
		ERR_FAIL_COND_V(!_lookup_idx(p_old_key, element_idx, meta_idx), false);

		// The key of a record is fixed, so the record is rebuilt in place.
		MapKeyValue &element = _elements[element_idx];
		TValue value = std::move(element.value);
		element.~MapKeyValue();
		memnew_placement(&element, MapKeyValue(p_new_key, std::move(value)));

		_remove_metadata(meta_idx);
		_insert_metadata(_hash(p_new_key), element_idx);
		return true;
	}

	// Reserves a table capacity of at least p_new_capacity slots; 3/4 of it can
	// be filled before the table grows. Never shrinks a table in use.
	void reserve(uint32_t p_new_capacity) {
		ERR_FAIL_COND_MSG(p_new_capacity > (1u << 31), "Requested capacity exceeds the largest table size.");
		if (_elements == nullptr) {
			_capacity_mask = _mask_for(p_new_capacity);
			return;
		}
		if (_capacity_mask + 1 < p_new_capacity) {
			ERR_FAIL_COND_MSG(!_resize_and_rehash(p_new_capacity), "Out of memory, the capacity is unchanged.");
		} else if (p_new_capacity < _size && verbose_printing_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	// Iteration walks the pair array in order.

	// P is the pair type as the iterator hands it out. An Iterator converts
	// to a ConstIterator.
	template <typename P>
	struct IteratorBase {
		QUARN_FORCE_INLINE P &operator*() const { return *pair; }
		QUARN_FORCE_INLINE P *operator->() const { return pair; }
		QUARN_FORCE_INLINE IteratorBase &operator++() {
			pair++;
			return *this;
		}
		QUARN_FORCE_INLINE IteratorBase &operator--() {
			pair--;
			return *this;
		}
		QUARN_FORCE_INLINE bool operator==(const IteratorBase &p_it) const { return pair == p_it.pair; }
		QUARN_FORCE_INLINE bool operator!=(const IteratorBase &p_it) const { return pair != p_it.pair; }

		operator IteratorBase<const P>() const { return IteratorBase<const P>(pair); }

		explicit IteratorBase(P *p_pair) :
				pair(p_pair) {}
		IteratorBase() {}

	private:
		P *pair = nullptr;
	};
	using Iterator = IteratorBase<MapKeyValue>;
	using ConstIterator = IteratorBase<const MapKeyValue>;

private:
	QUARN_FORCE_INLINE MapKeyValue *_ptr(uint32_t p_idx) const { return _elements ? _elements + p_idx : nullptr; }
	QUARN_FORCE_INLINE Iterator _iter(uint32_t p_idx) { return Iterator(_ptr(p_idx)); }
	QUARN_FORCE_INLINE ConstIterator _const_iter(uint32_t p_idx) const { return ConstIterator(_ptr(p_idx)); }
	QUARN_FORCE_INLINE Iterator _inserted(uint32_t p_idx) { return p_idx == INVALID_INDEX ? end() : _iter(p_idx); }

public:
	QUARN_FORCE_INLINE Iterator begin() { return _iter(0); }
	QUARN_FORCE_INLINE Iterator end() { return _iter(_size); }
	// The final pair, or end when empty.
	QUARN_FORCE_INLINE Iterator last() {
		if (QUARN_UNLIKELY(_size == 0)) {
			return end();
		}
		return _iter(_size - 1);
	}

	Iterator find(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return end();
		}
		return _iter(element_idx);
	}

	QUARN_FORCE_INLINE ConstIterator begin() const { return _const_iter(0); }
	QUARN_FORCE_INLINE ConstIterator end() const { return _const_iter(_size); }
	QUARN_FORCE_INLINE ConstIterator last() const {
		if (QUARN_UNLIKELY(_size == 0)) {
			return end();
		}
		return _const_iter(_size - 1);
	}

	ConstIterator find(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return end();
		}
		return _const_iter(element_idx);
	}

	/* Indexing */

	const TValue &operator[](const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND(!exists);
		return _elements[element_idx].value;
	}

	TValue &operator[](const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const uint32_t hash = _hash(p_key);
		if (_lookup_idx_with_hash(p_key, element_idx, meta_idx, hash)) {
			return _elements[element_idx].value;
		}
		element_idx = _insert_element(p_key, TValue(), hash);
		// Out of memory: reported, and there is no value to hand back.
		CRASH_COND(element_idx == INVALID_INDEX);
		return _elements[element_idx].value;
	}

	/* Insert */

	// Inserts the pair, or gives an existing key the new value. Returns end(),
	// with the map unchanged, when memory runs out.
	Iterator insert(const TKey &p_key, const TValue &p_value) {
		return _inserted(_insert(p_key, p_value));
	}

	Iterator insert(TKey &&p_key, TValue &&p_value) {
		return _inserted(_insert(std::move(p_key), std::move(p_value)));
	}

	/* Array methods */

	KeyValue<TKey, TValue> &get_by_index(uint32_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, _size);
		return _elements[p_index];
	}

	const KeyValue<TKey, TValue> &get_by_index(uint32_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, _size);
		return _elements[p_index];
	}

	/* Constructors */

	AHashMap() = default;

	// p_initial_capacity is a table capacity (3/4 of it fits without growth).
	explicit AHashMap(uint32_t p_initial_capacity) {
		_capacity_mask = _mask_for(p_initial_capacity);
	}

	AHashMap(std::initializer_list<KeyValue<TKey, TValue>> p_init) {
		reserve(p_init.size());
		for (const KeyValue<TKey, TValue> &E : p_init) {
			// A constructor has no way to return a failure: running out of
			// memory is fatal.
			CRASH_COND_MSG(_insert(E.key, E.value) == INVALID_INDEX, "Out of memory while building a hash map.");
		}
	}

	AHashMap(const AHashMap &p_other) {
		_copy_from(p_other);
	}

	AHashMap(AHashMap &&p_other) {
		_take_from(p_other);
	}

	AHashMap &operator=(const AHashMap &p_other) {
		if (this == &p_other) {
			return *this;
		}
		reset();
		_copy_from(p_other);
		return *this;
	}

	AHashMap &operator=(AHashMap &&p_other) {
		if (this == &p_other) {
			return *this;
		}
		reset();
		_take_from(p_other);
		return *this;
	}

	~AHashMap() {
		reset();
	}
};
