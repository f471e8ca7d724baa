#pragma once

// HashMap: the engine's general hash map.
//
// Open addressing with Robin Hood placement over a table whose capacity is one
// of the primes of hash_table_primes.h. Every occupied slot stores the full
// 32-bit hash of its key (a hash of 0 is stored as 1, since 0 marks an empty
// slot), so probes compare hashes before keys and growth never calls the
// hasher. Removal shifts the following run back, so there are no tombstones.
//
// Each key/value pair lives in its own element, allocated once and linked into
// a doubly linked list that fixes the iteration order: insertion order, or the
// front when asked. Element addresses (and so pointers to values) stay valid
// across growth and across removal of other elements.
//
// The element allocator is either DefaultAllocator (the engine allocator) or a
// typed pool such as PagedAllocator<HashMapElement<K, V>>, which offers
// alloc(args...) and free(element). A pool that also offers reserve(count) is
// told how many elements a reserve or a copy is about to add; one that owns
// its blocks per map (ChunkedPool) declares MOVES_WITH_MAP and moves along
// with the map.

#include "core/base/memory.h"
#include "core/base/verbose.h"
#include "core/error/error_macros.h"
#include "core/templates/hash_table_slots.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/pair.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <typename TKey, typename TValue>
struct HashMapElement {
	HashMapElement *next = nullptr;
	HashMapElement *prev = nullptr;
	KeyValue<TKey, TValue> data;

	HashMapElement(const TKey &p_key, const TValue &p_value) :
			data(p_key, p_value) {}
};

template <typename TKey, typename TValue,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>,
		typename Allocator = DefaultAllocator>
class HashMap {
public:
	static constexpr uint32_t MIN_CAPACITY_IDX = 2; // 23 slots.
	static constexpr float MAX_OCCUPANCY = 0.75f;
	static constexpr uint32_t EMPTY_HASH = 0;

	typedef HashMapElement<TKey, TValue> Element;
	typedef KeyValue<TKey, TValue> KV;

private:
	Element **_elements = nullptr;
	uint32_t *_hashes = nullptr;
	Element *_head_element = nullptr;
	Element *_tail_element = nullptr;
	uint32_t _capacity_idx = MIN_CAPACITY_IDX;
	uint32_t _size = 0;

	// Only a typed pool carries state; the engine allocator takes no room.
	[[no_unique_address]] Allocator element_alloc;

	static constexpr bool _uses_engine_allocator = std::is_same_v<Allocator, DefaultAllocator>;

	template <typename A, typename = void>
	struct _PoolReserves : std::false_type {};
	template <typename A>
	struct _PoolReserves<A, std::void_t<decltype(std::declval<A &>().reserve(uint32_t()))>> : std::true_type {};
	template <typename A, typename = void>
	struct _PoolMoves : std::false_type {};
	template <typename A>
	struct _PoolMoves<A, std::void_t<decltype(A::MOVES_WITH_MAP)>> : std::bool_constant<A::MOVES_WITH_MAP> {};
	static constexpr bool _elements_move = _uses_engine_allocator || _PoolMoves<Allocator>::value;

	// Tells a pool that can make room that p_count more elements are coming.
	void _reserve_elements(uint32_t p_count) {
		if constexpr (!_uses_engine_allocator && _PoolReserves<Allocator>::value) {
			element_alloc.reserve(p_count);
		}
	}

	friend struct HashTableTestAccess;

	QUARN_FORCE_INLINE static uint32_t _hash(const TKey &p_key) { return HashTableSlots::hash<Hasher>(p_key); }

	Element *_create_element(const TKey &p_key, const TValue &p_value) {
		if constexpr (_uses_engine_allocator) {
			return memnew_allocator(Element(p_key, p_value), DefaultAllocator);
		} else {
			return element_alloc.alloc(p_key, p_value);
		}
	}

	void _destroy_element(Element *p_element) {
		if constexpr (_uses_engine_allocator) {
			memdelete_allocator(p_element, DefaultAllocator);
		} else {
			element_alloc.free(p_element);
		}
	}

	// Both slot arrays for a capacity index, in one block (the element
	// pointers first, then the hashes), or neither (false) when memory runs
	// out; the allocator has reported the failure.
	static bool _allocate_arrays(uint32_t p_capacity_idx, uint32_t *&r_hashes, Element **&r_elements) {
		const uint32_t capacity = HASH_TABLE_SIZE_PRIMES[p_capacity_idx];
		void *block = Memory::alloc_static((sizeof(Element *) + sizeof(uint32_t)) * capacity);
		if (QUARN_UNLIKELY(block == nullptr)) {
			return false;
		}
		r_elements = static_cast<Element **>(block);
		r_hashes = reinterpret_cast<uint32_t *>(r_elements + capacity);
		memset(r_hashes, 0, sizeof(uint32_t) * capacity);
		return true;
	}

	// The block of both slot arrays starts with the element pointers.
	static void _free_arrays(Element **p_elements) {
		Memory::free_static(p_elements);
	}

	void _free_arrays() {
		if (_elements != nullptr) {
			_free_arrays(_elements);
			_elements = nullptr;
			_hashes = nullptr;
		}
	}

	// Looks a key up, given its (remapped) hash, on an allocated table.
	bool _lookup_idx_unchecked(const TKey &p_key, const uint32_t p_hash, uint32_t &r_pos) const {
		const auto is_key = [&](uint32_t p_pos) { return Comparator::compare(_elements[p_pos]->data.key, p_key); };
		return HashTableSlots::lookup(_hashes, _capacity_idx, p_hash, is_key, r_pos);
	}

	bool _lookup_idx(const TKey &p_key, uint32_t &r_pos) const {
		if (_elements == nullptr || _size == 0) {
			return false; // Nothing to find, and no memory to touch.
		}
		return _lookup_idx_unchecked(p_key, _hash(p_key), r_pos);
	}

	void _insert_element(uint32_t p_hash, Element *p_element) {
		Element *element = p_element;
		const auto swap = [&](uint32_t p_pos) { std::swap(element, _elements[p_pos]); };
		const auto settle = [&](uint32_t p_pos) { _elements[p_pos] = element; };
		HashTableSlots::place(_hashes, _capacity_idx, p_hash, swap, settle);
		_size++;
	}

	// Moves the elements into new arrays; false, with the table unchanged,
	// when memory runs out.
	bool _resize_and_rehash(uint32_t p_new_capacity_idx) {
		const uint32_t old_capacity = HASH_TABLE_SIZE_PRIMES[_capacity_idx];
		const uint32_t new_capacity_idx = p_new_capacity_idx > MIN_CAPACITY_IDX ? p_new_capacity_idx : MIN_CAPACITY_IDX;

		uint32_t *old_hashes = _hashes;
		Element **old_elements = _elements;
		if (!_allocate_arrays(new_capacity_idx, _hashes, _elements)) {
			_hashes = old_hashes;
			_elements = old_elements;
			return false;
		}
		_capacity_idx = new_capacity_idx;
		_size = 0;

		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == EMPTY_HASH) {
				continue;
			}
			_insert_element(old_hashes[i], old_elements[i]);
		}

		_free_arrays(old_elements);
		return true;
	}

	// Empties slot p_pos by shifting the run that follows it back by one.
	void _remove_slot(uint32_t p_pos) {
		const auto swap = [&](uint32_t p_a, uint32_t p_b) { std::swap(_elements[p_a], _elements[p_b]); };
		HashTableSlots::remove(_hashes, _capacity_idx, p_pos, swap);
	}

	Element *_insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		return _insert(p_key, p_value, _hash(p_key), true, p_front_insert);
	}

	// p_hash is the key's hash; without p_lookup the caller has just looked
	// the key up and not found it.
	Element *_insert(const TKey &p_key, const TValue &p_value, uint32_t p_hash, bool p_lookup, bool p_front_insert) {
		if (p_lookup && _elements != nullptr && _size != 0) {
			uint32_t pos = 0;
			if (_lookup_idx_unchecked(p_key, p_hash, pos)) {
				_elements[pos]->data.value = p_value;
				return _elements[pos];
			}
		}

		// When memory runs out the map stays as it was and no element is made.
		if (_elements == nullptr) {
			ERR_FAIL_COND_V_MSG(!_allocate_arrays(_capacity_idx, _hashes, _elements), nullptr, "Out of memory, aborting insertion.");
		}

		if (float(_size + 1) > HASH_TABLE_SIZE_PRIMES[_capacity_idx] * MAX_OCCUPANCY) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			ERR_FAIL_COND_V_MSG(!_resize_and_rehash(_capacity_idx + 1), nullptr, "Out of memory, aborting insertion.");
		}

		Element *elem = _create_element(p_key, p_value);
		ERR_FAIL_NULL_V_MSG(elem, nullptr, "Out of memory, aborting insertion.");

		if (_tail_element == nullptr) {
			_head_element = elem;
			_tail_element = elem;
		} else if (p_front_insert) {
			_head_element->prev = elem;
			elem->next = _head_element;
			_head_element = elem;
		} else {
			_tail_element->next = elem;
			elem->prev = _tail_element;
			_tail_element = elem;
		}

		_insert_element(p_hash, elem);
		return elem;
	}

	void _destroy_all_elements() {
		Element *e = _tail_element;
		while (e) {
			Element *prev = e->prev;
			_destroy_element(e);
			e = prev;
		}
		_head_element = nullptr;
		_tail_element = nullptr;
	}

	// A copy has no way to return a failure: running out of memory is fatal.
	void _copy_from(const HashMap &p_other) {
		// The other's capacity; the element pool makes room for its size only.
		if (p_other._capacity_idx > _capacity_idx) {
			if (_elements == nullptr) {
				_capacity_idx = p_other._capacity_idx;
			} else if (!_resize_and_rehash(p_other._capacity_idx)) {
				ERR_PRINT("Out of memory, the capacity is unchanged.");
			}
		}
		_reserve_elements(p_other._size);
		for (const Element *e = p_other._head_element; e; e = e->next) {
			Element *copied = _insert(e->data.key, e->data.value);
			CRASH_COND_MSG(copied == nullptr, "Out of memory while copying a hash map.");
		}
	}

	// Takes the other's table and elements, leaving it empty.
	void _take_from(HashMap &p_other) {
		_elements = p_other._elements;
		_hashes = p_other._hashes;
		_head_element = p_other._head_element;
		_tail_element = p_other._tail_element;
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;
		p_other._elements = nullptr;
		p_other._hashes = nullptr;
		p_other._head_element = nullptr;
		p_other._tail_element = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_IDX;
		p_other._size = 0;
		if constexpr (!_uses_engine_allocator) {
			element_alloc = std::move(p_other.element_alloc);
		}
	}

	static void _set_key(KV &p_data, const TKey &p_key) {
		if constexpr (std::is_const_v<decltype(p_data.key)>) {
			// The stored key is read-only to users of the map, not to the map.
			TKey *key = const_cast<TKey *>(&p_data.key);
			key->~TKey();
			new (key) TKey(p_key);
		} else {
			p_data.key = p_key;
		}
	}

public:
	QUARN_FORCE_INLINE uint32_t get_capacity() const { return HASH_TABLE_SIZE_PRIMES[_capacity_idx]; }
	QUARN_FORCE_INLINE uint32_t size() const { return _size; }
	QUARN_FORCE_INLINE bool is_empty() const { return _size == 0; }

	// Removes every element; the table keeps its capacity and its arrays.
	void clear() {
		if (_elements == nullptr || _size == 0) {
			return;
		}
		_destroy_all_elements();
		memset(_hashes, 0, sizeof(uint32_t) * HASH_TABLE_SIZE_PRIMES[_capacity_idx]);
		_size = 0;
	}

	const TValue &get(const TKey &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_idx(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return _elements[pos]->data.value;
	}
	TValue &get(const TKey &p_key) { return const_cast<TValue &>(std::as_const(*this).get(p_key)); }

	const TValue *getptr(const TKey &p_key) const {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}
	TValue *getptr(const TKey &p_key) { return const_cast<TValue *>(std::as_const(*this).getptr(p_key)); }

	QUARN_FORCE_INLINE bool has(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_idx(p_key, pos);
	}

	bool erase(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return false;
		}

		Element *elem = _elements[pos];
		_remove_slot(pos);

		if (_head_element == elem) {
			_head_element = elem->next;
		}
		if (_tail_element == elem) {
			_tail_element = elem->prev;
		}
		if (elem->prev) {
			elem->prev->next = elem->next;
		}
		if (elem->next) {
			elem->next->prev = elem->prev;
		}

		_destroy_element(elem);
		_size--;
		return true;
	}

	// Gives an element a new key; it keeps its place in the iteration order.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		ERR_FAIL_COND_V(_elements == nullptr || _size == 0, false);
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		const uint32_t new_hash = _hash(p_new_key);
		uint32_t idx = 0;
		ERR_FAIL_COND_V(_lookup_idx_unchecked(p_new_key, new_hash, idx), false);
		ERR_FAIL_COND_V(!_lookup_idx(p_old_key, idx), false);

		Element *element = _elements[idx];
		_remove_slot(idx);
		_size--;

		_set_key(element->data, p_new_key);
		_insert_element(new_hash, element);
		return true;
	}

	// Grows the table until its capacity is at least p_new_capacity. A table
	// that has no arrays yet gets them at that size on its first insertion.
	void reserve(uint32_t p_new_capacity) {
		if (p_new_capacity > _size) {
			_reserve_elements(p_new_capacity - _size);
		}
		uint32_t new_idx = _capacity_idx;

		while (HASH_TABLE_SIZE_PRIMES[new_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_idx++;
		}

		if (new_idx == _capacity_idx) {
			if (p_new_capacity < _size && verbose_printing_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}

		if (_elements == nullptr) {
			_capacity_idx = new_idx;
			return;
		}
		ERR_FAIL_COND_MSG(!_resize_and_rehash(new_idx), "Out of memory, the capacity is unchanged.");
	}

	/* Iteration */

	// Walks the elements in iteration order. An Iterator converts to a
	// ConstIterator.
	template <typename E, typename V>
	struct IteratorBase {
		QUARN_FORCE_INLINE V &operator*() const { return E_ptr->data; }
		QUARN_FORCE_INLINE V *operator->() const { return &E_ptr->data; }
		QUARN_FORCE_INLINE IteratorBase &operator++() {
			if (E_ptr) {
				E_ptr = E_ptr->next;
			}
			return *this;
		}
		QUARN_FORCE_INLINE IteratorBase &operator--() {
			if (E_ptr) {
				E_ptr = E_ptr->prev;
			}
			return *this;
		}
		QUARN_FORCE_INLINE bool operator==(const IteratorBase &p_it) const { return E_ptr == p_it.E_ptr; }
		QUARN_FORCE_INLINE bool operator!=(const IteratorBase &p_it) const { return E_ptr != p_it.E_ptr; }
		QUARN_FORCE_INLINE explicit operator bool() const { return E_ptr != nullptr; }
		operator IteratorBase<const E, const V>() const { return IteratorBase<const E, const V>(E_ptr); }

		IteratorBase() {}
		IteratorBase(E *p_E) :
				E_ptr(p_E) {}

	private:
		E *E_ptr = nullptr;
	};
	using Iterator = IteratorBase<Element, KV>;
	using ConstIterator = IteratorBase<const Element, const KV>;

	QUARN_FORCE_INLINE Iterator begin() { return Iterator(_head_element); }
	QUARN_FORCE_INLINE Iterator end() { return Iterator(nullptr); }
	QUARN_FORCE_INLINE Iterator last() { return Iterator(_tail_element); }
	QUARN_FORCE_INLINE ConstIterator begin() const { return ConstIterator(_head_element); }
	QUARN_FORCE_INLINE ConstIterator end() const { return ConstIterator(nullptr); }
	QUARN_FORCE_INLINE ConstIterator last() const { return ConstIterator(_tail_element); }

	// The element holding the key, or end().
	Iterator find(const TKey &p_key) {
		uint32_t pos = 0;
		return _lookup_idx(p_key, pos) ? Iterator(_elements[pos]) : end();
	}
	ConstIterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_idx(p_key, pos) ? ConstIterator(_elements[pos]) : end();
	}

	// Reorders the iteration list by p_less (called on two KeyValue pairs),
	// stably: a pair moves before an earlier one only when p_less says it
	// sorts before it. The leading ordered run is kept and only the rest is
	// sorted, then the two are merged, so an ordered list costs one pass. The
	// slots are untouched and nothing is allocated.
	template <typename C>
	void sort_list(const C &p_less) {
		if (_size < 2) {
			return;
		}
		Element *run_last = _head_element;
		while (run_last->next && !p_less(run_last->next->data, run_last->data)) {
			run_last = run_last->next;
		}
		if (run_last->next == nullptr) {
			return;
		}
		Element *rest = run_last->next;
		run_last->next = nullptr;
		uint32_t rest_count = 0;
		for (const Element *e = rest; e; e = e->next) {
			rest_count++;
		}
		Element *head = _merge_lists(_head_element, _merge_sort_list(rest, rest_count, p_less), p_less);
		Element *prev = nullptr;
		for (Element *e = head; e; e = e->next) {
			e->prev = prev;
			prev = e;
		}
		_head_element = head;
		_tail_element = prev;
	}

private:
	// Sorts a list of p_count elements linked by next; the first half gets
	// the larger share.
	template <typename C>
	static Element *_merge_sort_list(Element *p_list, uint32_t p_count, const C &p_less) {
		if (p_count < 2) {
			return p_list;
		}
		const uint32_t left_count = (p_count + 1) / 2;
		Element *left_last = p_list;
		for (uint32_t i = 1; i < left_count; i++) {
			left_last = left_last->next;
		}
		Element *right = left_last->next;
		left_last->next = nullptr;
		return _merge_lists(_merge_sort_list(p_list, left_count, p_less), _merge_sort_list(right, p_count - left_count, p_less), p_less);
	}

	// Merges two sorted lists linked by next, taking from the right only when
	// its element sorts before the left one.
	template <typename C>
	static Element *_merge_lists(Element *p_left, Element *p_right, const C &p_less) {
		Element *head = nullptr;
		Element **link = &head;
		while (p_left && p_right) {
			if (p_less(p_right->data, p_left->data)) {
				*link = p_right;
				p_right = p_right->next;
			} else {
				*link = p_left;
				p_left = p_left->next;
			}
			link = &(*link)->next;
		}
		*link = p_left ? p_left : p_right;
		return head;
	}

public:
	/* Insertion and indexing */

	// Inserts the pair, or gives an existing key the new value in its old place.
	// Returns end(), with the map unchanged, when the table cannot grow any
	// further or memory runs out.
	Iterator insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		return Iterator(_insert(p_key, p_value, p_front_insert));
	}

	const TValue &operator[](const TKey &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_idx(p_key, pos);
		CRASH_COND(!exists);
		return _elements[pos]->data.value;
	}

	// A missing key is added at the end with a default value. The key is
	// hashed once for the lookup and the insertion.
	TValue &operator[](const TKey &p_key) {
		const uint32_t hash = _hash(p_key);
		uint32_t pos = 0;
		if (_elements != nullptr && _size != 0 && _lookup_idx_unchecked(p_key, hash, pos)) {
			return _elements[pos]->data.value;
		}
		Element *e = _insert(p_key, TValue(), hash, false, false);
		// Only a table at its largest size or out of memory refuses the key,
		// and it has reported why; there is no value to hand back.
		CRASH_COND(e == nullptr);
		return e->data.value;
	}

	/* Construction */

	HashMap() {}

	// The copy has the other's iteration order and capacity, and its own slots.
	HashMap(const HashMap &p_other) {
		_copy_from(p_other);
	}

	HashMap(HashMap &&p_other) {
		static_assert(_elements_move, "A map with a shared element pool cannot hand its elements to another.");
		_take_from(p_other);
	}

	HashMap &operator=(const HashMap &p_other) {
		if (this == &p_other) {
			return *this;
		}
		if (_size != 0) {
			clear();
		}
		_copy_from(p_other);
		return *this;
	}

	HashMap &operator=(HashMap &&p_other) {
		static_assert(_elements_move, "A map with a shared element pool cannot hand its elements to another.");
		if (this == &p_other) {
			return *this;
		}
		_destroy_all_elements();
		_free_arrays();
		_take_from(p_other);
		return *this;
	}

	~HashMap() {
		_destroy_all_elements();
		_free_arrays();
	}
};
