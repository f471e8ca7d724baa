#pragma once

// The engine allocator. Every allocation goes through `Memory`, a thin layer
// over the C heap that adds only an optional 16-byte header in front of a
// block: the byte count asked for, then (for counted arrays) the element
// count. It keeps no statistics.

#include "core/error/error_macros.h"

#include <new>
#include <type_traits>

class Memory {
public:
	// Header words, as byte offsets from the start of a header block.
	static constexpr size_t SIZE_OFFSET = 0;
	static constexpr size_t ELEMENT_OFFSET = sizeof(uint64_t);
	static constexpr size_t DATA_OFFSET = 2 * sizeof(uint64_t);

	static void *alloc_static(size_t p_bytes, bool p_with_header = false);
	static void *alloc_static_zero_filled(size_t p_bytes, bool p_with_header = false);
	static void *realloc_static(void *p_memory, size_t p_bytes, bool p_with_header = false);
	static void free_static(void *p_ptr, bool p_with_header = false);

	// Blocks aligned to a power of two; the distance to the heap block is kept
	// in the 4 bytes before the address handed out.
	static void *aligned_alloc_static(size_t p_bytes, size_t p_alignment);
	static void *aligned_realloc_static(void *p_memory, size_t p_bytes, size_t p_prev_bytes, size_t p_alignment);
	static void aligned_free_static(void *p_memory);

	// Nothing is counted: usage reads 0 and available memory all bits set.
	static uint64_t get_available_bytes();
	static uint64_t get_used_bytes();
	static uint64_t get_peak_used_bytes();

#ifdef QUARN_TEST_HOOKS
	// Test builds only: the p_count-th allocation the calling thread makes from
	// now on fails as if the heap were exhausted (1 fails the next one); 0
	// turns the countdown off. Other threads are not affected.
	static void fail_allocation_in(uint32_t p_count);
	// Allocations left before the failure: 0 once it has happened, or when no
	// countdown runs.
	static uint32_t get_allocation_countdown();
#endif

	// The header words of a block allocated with the header.
	QUARN_FORCE_INLINE static uint64_t *get_byte_count_ptr(void *p_block) {
		return reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_block) - DATA_OFFSET + SIZE_OFFSET);
	}
	QUARN_FORCE_INLINE static uint64_t *get_element_count_ptr(void *p_block) {
		return reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_block) - DATA_OFFSET + ELEMENT_OFFSET);
	}
};

// The allocation policy that containers take as a template argument.
class DefaultAllocator {
public:
	QUARN_FORCE_INLINE static void *alloc(size_t p_memory) { return Memory::alloc_static(p_memory, false); }
	QUARN_FORCE_INLINE static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};

// Object creation allocates through this operator; the description is unused.
void *operator new(size_t p_size, const char *p_description) noexcept;
// Allocation through a given function (containers pass DefaultAllocator::alloc).
void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size)) noexcept;
// Matching deallocations, used only if a constructor throws.
void operator delete(void *p_mem, const char *p_description) noexcept;
void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size)) noexcept;

#define memalloc(m_size) Memory::alloc_static(m_size)
#define memalloc_zeroed(m_size) Memory::alloc_static_zero_filled(m_size)
#define memrealloc(m_mem, m_size) Memory::realloc_static(m_mem, m_size)
#define memfree(m_mem) Memory::free_static(m_mem)

// Object lifetime hooks. Engine objects get their own overloads (chosen by the
// pointer type); every other type needs none of this.
QUARN_FORCE_INLINE void post_initialize_object(void *) {}
QUARN_FORCE_INLINE bool predelete_object(void *) {
	return true;
}

template <typename T>
QUARN_FORCE_INLINE T *new_object(T *p_obj) {
	if (p_obj) {
		post_initialize_object(p_obj);
	}
	return p_obj;
}

// Creates an engine object: memnew(Type(arguments)). A failed allocation has
// been reported by the allocator; the result is then null and nothing is built.
#define memnew(m_class) new_object(new ("") m_class)
#define memnew_allocator(m_class, m_allocator) new_object(new (m_allocator::alloc) m_class)
// The cast keeps a char pointer from selecting the allocating operator above.
#define memnew_placement(m_placement, m_class) new (static_cast<void *>(m_placement)) m_class

template <typename T>
void delete_object(T *p_class) {
	if (!predelete_object(p_class)) {
		return; // The object cancelled its own deletion.
	}
	void *block = p_class;
	if constexpr (std::is_polymorphic_v<T>) {
		// The most-derived object starts the heap block.
		block = dynamic_cast<void *>(p_class);
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	Memory::free_static(block, false);
}

template <typename T, typename A>
void delete_with_allocator(T *p_class) {
	if (!predelete_object(p_class)) {
		return;
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	A::free(p_class);
}

#define memdelete(m_class) delete_object(m_class)
#define memdelete_allocator(m_class, m_allocator) delete_with_allocator<std::remove_pointer_t<decltype(m_class)>, m_allocator>(m_class)

// Counted arrays: the element count sits in the header's second word.
template <typename T>
T *memnew_arr_template(size_t p_elements) {
	if (p_elements == 0) {
		return nullptr;
	}
	void *mem = Memory::alloc_static(sizeof(T) * p_elements, true);
	ERR_FAIL_NULL_V(mem, nullptr);
	*Memory::get_element_count_ptr(mem) = p_elements;

	T *elems = static_cast<T *>(mem);
	if constexpr (!std::is_trivially_constructible_v<T>) {
		for (size_t i = 0; i < p_elements; i++) {
			new (&elems[i]) T;
		}
	}
	return elems;
}

// The element count of a counted array.
template <typename T>
size_t memarr_len(const T *p_class) {
	return *Memory::get_element_count_ptr(const_cast<T *>(p_class));
}

template <typename T>
void delete_array(T *p_class) {
	ERR_FAIL_NULL(p_class);
	if constexpr (!std::is_trivially_destructible_v<T>) {
		const uint64_t elem_count = *Memory::get_element_count_ptr(p_class);
		for (uint64_t i = 0; i < elem_count; i++) {
			p_class[i].~T();
		}
	}
	Memory::free_static(p_class, true);
}

#define memnew_arr(m_class, m_count) memnew_arr_template<m_class>(m_count)
#define memdelete_arr(m_class) delete_array(m_class)
