#include "core/base/memory.h"

#include <cstdlib>
#include <cstring>

namespace memory_local {

#ifdef QUARN_TEST_HOOKS
thread_local uint32_t allocation_countdown = 0;

// Counts one allocation down; true when it is the one that must fail.
bool fail_this_allocation() {
	if (QUARN_LIKELY(allocation_countdown == 0)) {
		return false;
	}
	return --allocation_countdown == 0;
}
#else
constexpr bool fail_this_allocation() {
	return false;
}
#endif

void *heap_alloc(size_t p_bytes) {
	return fail_this_allocation() ? nullptr : malloc(p_bytes);
}

void *heap_calloc(size_t p_bytes) {
	return fail_this_allocation() ? nullptr : calloc(1, p_bytes);
}

// On failure the block stays allocated and unchanged, as with realloc.
void *heap_realloc(void *p_block, size_t p_bytes) {
	return fail_this_allocation() ? nullptr : realloc(p_block, p_bytes);
}

} // namespace memory_local

#ifdef QUARN_TEST_HOOKS
void Memory::fail_allocation_in(uint32_t p_count) {
	memory_local::allocation_countdown = p_count;
}

uint32_t Memory::get_allocation_countdown() {
	return memory_local::allocation_countdown;
}
#endif

void *operator new(size_t p_size, const char *p_description) noexcept {
	return Memory::alloc_static(p_size, false);
}

void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size)) noexcept {
	return p_allocfunc(p_size);
}

void operator delete(void *p_mem, const char *p_description) noexcept {
	Memory::free_static(p_mem, false);
}

void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size)) noexcept {
	Memory::free_static(p_mem, false);
}

void *Memory::alloc_static(size_t p_bytes, bool p_with_header) {
	void *mem = memory_local::heap_alloc(p_bytes + (p_with_header ? DATA_OFFSET : 0));
	ERR_FAIL_NULL_V(mem, nullptr);

	if (p_with_header) {
		uint8_t *s8 = static_cast<uint8_t *>(mem);
		*reinterpret_cast<uint64_t *>(s8 + SIZE_OFFSET) = p_bytes;
		return s8 + DATA_OFFSET;
	}
	return mem;
}

void *Memory::alloc_static_zero_filled(size_t p_bytes, bool p_with_header) {
	void *mem = memory_local::heap_calloc(p_bytes + (p_with_header ? DATA_OFFSET : 0));
	// Reported under the name of the plain allocation.
	if (QUARN_UNLIKELY(mem == nullptr)) {
		report_error("alloc_static", __FILE__, __LINE__, "Parameter \"mem\" is null.");
		return nullptr;
	}

	if (p_with_header) {
		uint8_t *s8 = static_cast<uint8_t *>(mem);
		*reinterpret_cast<uint64_t *>(s8 + SIZE_OFFSET) = p_bytes;
		return s8 + DATA_OFFSET;
	}
	return mem;
}

void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool p_with_header) {
	if (p_memory == nullptr) {
		return alloc_static(p_bytes, p_with_header);
	}

	uint8_t *mem = static_cast<uint8_t *>(p_memory);

	if (p_with_header) {
		mem -= DATA_OFFSET;
		if (p_bytes == 0) {
			free(mem);
			return nullptr;
		}
		// On failure the old block stays allocated and unchanged (the caller
		// still holds it).
		mem = static_cast<uint8_t *>(memory_local::heap_realloc(mem, p_bytes + DATA_OFFSET));
		ERR_FAIL_NULL_V(mem, nullptr);
		*reinterpret_cast<uint64_t *>(mem + SIZE_OFFSET) = p_bytes;
		return mem + DATA_OFFSET;
	}

	if (p_bytes == 0) {
		// A resize to nothing releases the block.
		free(mem);
		return nullptr;
	}
	mem = static_cast<uint8_t *>(memory_local::heap_realloc(mem, p_bytes));
	ERR_FAIL_COND_V(mem == nullptr && p_bytes > 0, nullptr);
	return mem;
}

void Memory::free_static(void *p_ptr, bool p_with_header) {
	ERR_FAIL_NULL(p_ptr);

	uint8_t *mem = static_cast<uint8_t *>(p_ptr);
	if (p_with_header) {
		mem -= DATA_OFFSET;
	}
	free(mem);
}

void *Memory::aligned_alloc_static(size_t p_bytes, size_t p_alignment) {
	// The heap block leaves room for the alignment and the 4-byte distance.
	void *p1 = memory_local::heap_alloc(p_bytes + p_alignment - 1 + sizeof(uint32_t));
	if (p1 == nullptr) {
		return nullptr;
	}
	void *p2 = reinterpret_cast<void *>((reinterpret_cast<uintptr_t>(p1) + sizeof(uint32_t) + p_alignment - 1) & ~(p_alignment - 1));
	*(static_cast<uint32_t *>(p2) - 1) = static_cast<uint32_t>(static_cast<uint8_t *>(p2) - static_cast<uint8_t *>(p1));
	return p2;
}

void *Memory::aligned_realloc_static(void *p_memory, size_t p_bytes, size_t p_prev_bytes, size_t p_alignment) {
	if (p_memory == nullptr) {
		return aligned_alloc_static(p_bytes, p_alignment);
	}
	void *ret = aligned_alloc_static(p_bytes, p_alignment);
	if (ret) {
		memcpy(ret, p_memory, p_prev_bytes);
	}
	aligned_free_static(p_memory);
	return ret;
}

void Memory::aligned_free_static(void *p_memory) {
	uint32_t offset = *(static_cast<uint32_t *>(p_memory) - 1);
	free(static_cast<uint8_t *>(p_memory) - offset);
}

uint64_t Memory::get_available_bytes() {
	return UINT64_MAX;
}

uint64_t Memory::get_used_bytes() {
	return 0;
}

uint64_t Memory::get_peak_used_bytes() {
	return 0;
}
