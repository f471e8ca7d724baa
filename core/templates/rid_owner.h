#pragma once

// RID_Alloc: the typed slot allocator behind `RID` handles.
//
// Elements live in chunks of `elements_per_chunk` slots that never move, so a
// pointer returned by `get_or_null` stays valid until its handle is freed.
// Each slot holds the element followed by a 32-bit slot validator:
//
//   0xFFFFFFFF             free (never allocated, or freed)
//   bit 31 set             allocated, element not constructed yet
//   1 .. 0x7FFFFFFF        constructed; equals the high half of its handle
//
// The free slot indices form one logical stack over per-chunk arrays:
// positions `used` .. `capacity` - 1 hold the free indices and the entry at
// `used` is the next one handed out, so a freed index is reused first.
//
// The thread-safe form preallocates its chunk tables (they never move) and
// guards allocation, freeing, `owns` and listing with its recursive mutex.
// Lookups and initialisation take no lock: a chunk pointer is stored before
// `capacity` grows, and `capacity` and the slot validators are read and
// written atomically. A slot must not be looked up while another thread frees
// it; owners order that themselves.

#include "core/base/memory.h"
#include "core/base/mutex.h"
#include "core/error/error_macros.h"
#include "core/error/leak_report.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"

#include <atomic>
#include <new>
#include <type_traits>
#include <typeinfo>

class RID_AllocBase {
	static std::atomic<uint64_t> base_id;

protected:
	// Reports at the given site, as ERR_FAIL_V_MSG(RID(), ...) would, that no
	// element of p_description's kind fits any more: "Element limit for RID
	// of type '<description>' reached."
	static void _report_element_limit(const char *p_function, const char *p_file, int p_line, const char *p_description);
	// Prints the at-exit leak line for p_count handles, naming the element
	// kind by p_description or, without one, by p_type.
	static void _report_leaks(uint32_t p_count, const char *p_description, const std::type_info &p_type);

public:
	// Advances the process-wide id counter (shared by every allocator) and
	// returns its new value. The counter starts at 1, so the first id is 2.
	static QUARN_ALWAYS_INLINE uint64_t next_id() {
		return base_id.fetch_add(1, std::memory_order_relaxed) + 1;
	}

	virtual ~RID_AllocBase() {}
};

template <typename T, bool THREAD_SAFE = false>
class RID_Alloc : public RID_AllocBase {
	static constexpr uint32_t SLOT_FREE = 0xFFFFFFFF;
	static constexpr uint32_t NOT_CONSTRUCTED_BIT = 0x80000000;
	static constexpr uint32_t VALIDATOR_MASK = 0x7FFFFFFF;

	// Raw storage for the element; the allocator constructs and destroys it.
	struct Slot {
		alignas(T) unsigned char data[sizeof(T)];
		uint32_t validator;
	};
	static constexpr bool OVER_ALIGNED = alignof(Slot) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;

	Slot **chunks = nullptr;
	uint32_t **free_indices = nullptr;

	uint32_t elements_per_chunk = 1;
	std::atomic<uint32_t> capacity { 0 };
	uint32_t used = 0;
	uint32_t max_chunks = 0; // Thread-safe form only.

	const char *description = nullptr;

	mutable Mutex lock;

	static QUARN_ALWAYS_INLINE T *_element(Slot &p_slot) { return std::launder(reinterpret_cast<T *>(p_slot.data)); }
	static QUARN_ALWAYS_INLINE uint32_t _get_validator(const Slot &p_slot) { return __atomic_load_n(&p_slot.validator, __ATOMIC_ACQUIRE); }
	static QUARN_ALWAYS_INLINE void _set_validator(Slot &p_slot, uint32_t p_validator) { __atomic_store_n(&p_slot.validator, p_validator, __ATOMIC_RELEASE); }

	QUARN_ALWAYS_INLINE Slot &_slot(uint32_t p_index) const { return chunks[p_index / elements_per_chunk][p_index % elements_per_chunk]; }
	QUARN_ALWAYS_INLINE uint32_t &_free_index(uint32_t p_position) const { return free_indices[p_position / elements_per_chunk][p_position % elements_per_chunk]; }

	QUARN_ALWAYS_INLINE void _lock() const {
		if constexpr (THREAD_SAFE) {
			lock.lock();
		}
	}
	QUARN_ALWAYS_INLINE void _unlock() const {
		if constexpr (THREAD_SAFE) {
			lock.unlock();
		}
	}

	Slot *_alloc_chunk() {
		const size_t bytes = sizeof(Slot) * elements_per_chunk;
		if constexpr (OVER_ALIGNED) {
			return static_cast<Slot *>(Memory::aligned_alloc_static(bytes, alignof(Slot)));
		} else {
			return static_cast<Slot *>(Memory::alloc_static(bytes, false));
		}
	}
	void _free_chunk(Slot *p_chunk) {
		if constexpr (OVER_ALIGNED) {
			Memory::aligned_free_static(p_chunk);
		} else {
			Memory::free_static(p_chunk, false);
		}
	}

	// The lookup behind `get_or_null` and `initialize_rid`. The initialising
	// form yields the slot that `_allocate_rid` reserved for this handle, and
	// reports a slot that is already constructed or belongs to another handle.
	T *get_or_null(const RID &p_rid, bool p_initialize) {
		if (p_rid == RID()) {
			return nullptr;
		}
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		if (QUARN_UNLIKELY(idx >= capacity.load(std::memory_order_acquire))) {
			return nullptr;
		}
		const uint32_t validator = uint32_t(id >> 32);
		Slot &slot = _slot(idx);
		const uint32_t v = _get_validator(slot);
		if (p_initialize) {
			if (QUARN_UNLIKELY(!(v & NOT_CONSTRUCTED_BIT))) {
				ERR_FAIL_V_MSG(nullptr, "Initializing already initialized RID");
			}
			// A free slot is never a reserved one, whatever the handle says.
			if (QUARN_UNLIKELY(v == SLOT_FREE || (v & VALIDATOR_MASK) != validator)) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to initialize the wrong RID");
			}
			return _element(slot);
		}
		if (QUARN_UNLIKELY(v != validator)) {
			if ((v & NOT_CONSTRUCTED_BIT) && v != SLOT_FREE) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to use an uninitialized RID");
			}
			return nullptr;
		}
		return _element(slot);
	}

	// Marks the reserved slot of a handle constructed. Done after the element
	// is built, so that a lookup on another thread never sees it half-built.
	QUARN_ALWAYS_INLINE void _mark_constructed(const RID &p_rid) {
		const uint64_t id = p_rid.get_id();
		_set_validator(_slot(uint32_t(id & 0xFFFFFFFF)), uint32_t(id >> 32));
	}

public:
	// Reserves a slot and returns its handle; the element is not constructed
	// until `initialize_rid`. The thread-safe form fails with `RID()` once its
	// chunk table is full.
	RID _allocate_rid() {
		_lock();
		const uint32_t cap = capacity.load(std::memory_order_relaxed);
		if (QUARN_UNLIKELY(used == cap)) {
			const uint32_t chunk_count = cap / elements_per_chunk;
			if constexpr (THREAD_SAFE) {
				if (QUARN_UNLIKELY(chunk_count == max_chunks)) {
					_unlock();
					if (description) {
						_report_element_limit(FUNCTION_STR, __FILE__, __LINE__, description);
						return RID();
					} else {
						ERR_FAIL_V_MSG(RID(), "Element limit reached.");
					}
				}
			} else {
				chunks = static_cast<Slot **>(Memory::realloc_static(chunks, sizeof(Slot *) * (chunk_count + 1), false));
				free_indices = static_cast<uint32_t **>(Memory::realloc_static(free_indices, sizeof(uint32_t *) * (chunk_count + 1), false));
			}
			Slot *chunk = _alloc_chunk();
			uint32_t *indices = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * elements_per_chunk, false));
			for (uint32_t i = 0; i < elements_per_chunk; i++) {
				chunk[i].validator = SLOT_FREE;
				indices[i] = used + i;
			}
			chunks[chunk_count] = chunk;
			free_indices[chunk_count] = indices;
			// Published after the chunk pointer, for lock-free lookups.
			capacity.store(cap + elements_per_chunk, std::memory_order_release);
		}

		const uint32_t idx = _free_index(used);
		const uint32_t validator = uint32_t(1 + (next_id() % 2147483647));
		_set_validator(_slot(idx), validator | NOT_CONSTRUCTED_BIT);
		used++;
		_unlock();
		return RID::from_uint64(uint64_t(idx) | (uint64_t(validator) << 32));
	}

	// Default-constructs the element of a handle from `_allocate_rid`.
	void initialize_rid(const RID &p_rid) {
		T *mem = get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		memnew_placement(mem, T());
		_mark_constructed(p_rid);
	}

	// Constructs the element of a handle from `_allocate_rid` as a copy of
	// p_value.
	void initialize_rid(const RID &p_rid, const T &p_value) {
		T *mem = get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		memnew_placement(mem, T(p_value));
		_mark_constructed(p_rid);
	}

	RID create_rid() {
		const RID rid = _allocate_rid();
		initialize_rid(rid);
		return rid;
	}

	RID create_rid(const T &p_value) {
		const RID rid = _allocate_rid();
		initialize_rid(rid, p_value);
		return rid;
	}

	// The element of a live handle, or null. Only a handle whose slot is
	// reserved but not yet constructed is reported.
	QUARN_FORCE_INLINE T *get_or_null(const RID &p_rid) { return get_or_null(p_rid, false); }

	// Whether the handle names an allocated slot of this allocator,
	// constructed or not.
	bool owns(const RID &p_rid) const {
		_lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		bool owned = false;
		if (idx < capacity.load(std::memory_order_relaxed)) {
			const uint32_t v = _get_validator(_slot(idx));
			owned = v != SLOT_FREE && (v & VALIDATOR_MASK) == uint32_t(id >> 32);
		}
		_unlock();
		return owned;
	}

	// Destroys the element and returns the slot; it is the next one handed
	// out.
	void free(const RID &p_rid) {
		_lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		if (QUARN_UNLIKELY(idx >= capacity.load(std::memory_order_relaxed))) {
			_unlock();
			ERR_FAIL();
		}
		Slot &slot = _slot(idx);
		const uint32_t v = _get_validator(slot);
		if (QUARN_UNLIKELY(v & NOT_CONSTRUCTED_BIT)) {
			_unlock();
			ERR_FAIL_MSG("Attempted to free an uninitialized or invalid RID");
		}
		if (QUARN_UNLIKELY(v != uint32_t(id >> 32))) {
			_unlock();
			ERR_FAIL();
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			_element(slot)->~T();
		}
		_set_validator(slot, SLOT_FREE);
		used--;
		_free_index(used) = idx;
		_unlock();
	}

	// Appends the handle of every allocated slot, constructed or not, in slot
	// order.
	void list_owned_rids(LocalVector<RID> &r_owned) const {
		_lock();
		const uint32_t cap = capacity.load(std::memory_order_relaxed);
		for (uint32_t i = 0; i < cap; i++) {
			const uint32_t v = _get_validator(_slot(i));
			if (v != SLOT_FREE) {
				// The handle as issued, without the not-constructed mark.
				r_owned.push_back(RID::from_uint64(uint64_t(i) | (uint64_t(v & VALIDATOR_MASK) << 32)));
			}
		}
		_unlock();
	}

	// The number of handles allocated and not freed.
	uint32_t get_rid_count() const {
		_lock();
		const uint32_t count = used;
		_unlock();
		return count;
	}

	// Names the element kind in reports. The text must outlive the allocator.
	void set_description(const char *p_description) { description = p_description; }
	const char *get_description() const { return description; }

	uint32_t get_elements_per_chunk() const { return elements_per_chunk; }
	// The number of slots that exist (constructed chunks times slots per
	// chunk).
	uint32_t get_capacity() const { return capacity.load(std::memory_order_acquire); }
	// Thread-safe form: the size of the preallocated chunk table (0 in the
	// plain form, which has no limit).
	uint32_t get_max_chunks() const { return max_chunks; }

	explicit RID_Alloc(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) {
		elements_per_chunk = uint32_t(p_target_chunk_byte_size / sizeof(T));
		if (elements_per_chunk == 0) {
			elements_per_chunk = 1;
		}
		if constexpr (THREAD_SAFE) {
			max_chunks = p_maximum_number_of_elements / elements_per_chunk + 1;
			chunks = static_cast<Slot **>(Memory::alloc_static(sizeof(Slot *) * max_chunks, false));
			free_indices = static_cast<uint32_t **>(Memory::alloc_static(sizeof(uint32_t *) * max_chunks, false));
		}
	}

	RID_Alloc(const RID_Alloc &) = delete;
	RID_Alloc &operator=(const RID_Alloc &) = delete;

	~RID_Alloc() override {
		const uint32_t cap = capacity.load(std::memory_order_relaxed);
		if (used != 0) {
			_report_leaks(used, description, typeid(T));
			if constexpr (!std::is_trivially_destructible_v<T>) {
				for (uint32_t i = 0; i < cap; i++) {
					Slot &slot = _slot(i);
					if (!(_get_validator(slot) & NOT_CONSTRUCTED_BIT)) {
						_element(slot)->~T();
					}
				}
			}
		}
		const uint32_t chunk_count = cap / elements_per_chunk;
		for (uint32_t i = 0; i < chunk_count; i++) {
			_free_chunk(chunks[i]);
			Memory::free_static(free_indices[i], false);
		}
		if (chunks) {
			Memory::free_static(chunks, false);
			Memory::free_static(free_indices, false);
		}
	}
};

// The owner of value elements: the allocator constructs and destroys each
// object in its slot.
template <typename T, bool THREAD_SAFE = false>
class RID_Owner {
	RID_Alloc<T, THREAD_SAFE> alloc;

public:
	QUARN_FORCE_INLINE RID make_rid() { return alloc.create_rid(); }
	QUARN_FORCE_INLINE RID make_rid(const T &p_value) { return alloc.create_rid(p_value); }
	QUARN_FORCE_INLINE RID allocate_rid() { return alloc._allocate_rid(); }
	QUARN_FORCE_INLINE void initialize_rid(const RID &p_rid) { alloc.initialize_rid(p_rid); }
	QUARN_FORCE_INLINE void initialize_rid(const RID &p_rid, const T &p_value) { alloc.initialize_rid(p_rid, p_value); }
	QUARN_FORCE_INLINE T *get_or_null(const RID &p_rid) { return alloc.get_or_null(p_rid); }
	QUARN_FORCE_INLINE bool owns(const RID &p_rid) const { return alloc.owns(p_rid); }
	QUARN_FORCE_INLINE void free(const RID &p_rid) { alloc.free(p_rid); }
	QUARN_FORCE_INLINE void list_owned_rids(LocalVector<RID> &r_owned) const { alloc.list_owned_rids(r_owned); }
	QUARN_FORCE_INLINE uint32_t get_rid_count() const { return alloc.get_rid_count(); }
	QUARN_FORCE_INLINE void set_description(const char *p_description) { alloc.set_description(p_description); }

	explicit RID_Owner(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) :
			alloc(p_target_chunk_byte_size, p_maximum_number_of_elements) {}
};

// The owner of pointer elements: each slot holds a pointer to an object that
// lives elsewhere, and a lookup yields that pointer (null for a bad handle).
template <typename T, bool THREAD_SAFE = false>
class RID_PtrOwner {
	RID_Alloc<T *, THREAD_SAFE> alloc;

public:
	QUARN_FORCE_INLINE RID make_rid(T *p_ptr) { return alloc.create_rid(p_ptr); }
	QUARN_FORCE_INLINE RID allocate_rid() { return alloc._allocate_rid(); }
	QUARN_FORCE_INLINE void initialize_rid(const RID &p_rid, T *p_ptr) { alloc.initialize_rid(p_rid, p_ptr); }
	QUARN_FORCE_INLINE T *get_or_null(const RID &p_rid) {
		T **ptr = alloc.get_or_null(p_rid);
		return ptr ? *ptr : nullptr;
	}
	QUARN_FORCE_INLINE bool owns(const RID &p_rid) const { return alloc.owns(p_rid); }
	QUARN_FORCE_INLINE void free(const RID &p_rid) { alloc.free(p_rid); }
	QUARN_FORCE_INLINE void list_owned_rids(LocalVector<RID> &r_owned) const { alloc.list_owned_rids(r_owned); }
	QUARN_FORCE_INLINE uint32_t get_rid_count() const { return alloc.get_rid_count(); }
	QUARN_FORCE_INLINE void set_description(const char *p_description) { alloc.set_description(p_description); }

	explicit RID_PtrOwner(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) :
			alloc(p_target_chunk_byte_size, p_maximum_number_of_elements) {}
};
