#pragma once

// A typed pool owned by one container, for its elements.
//
// Elements are handed out from chunks that grow with the container (2, 2, 4,
// 8, ... elements, at most MAX_CHUNK per chunk), or from one chunk of the
// size a caller announces with `reserve`. A freed element's block is reused
// first. The chunks go back to the engine allocator when the last element is
// freed, so an emptied container holds no element memory.
//
// Not thread-safe: the pool belongs to its container. A pool can be moved
// (its elements keep their addresses); it cannot be copied.

#include "core/base/memory.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
class ChunkedPool {
	static constexpr uint32_t FIRST_CHUNK = 2;
	static constexpr uint32_t MAX_CHUNK = 1024;

	union Block {
		Block *next_free;
		alignas(T) unsigned char storage[sizeof(T)];
	};

	struct Chunk {
		Chunk *next;
	};
	// The blocks follow the chunk record, aligned for both.
	static constexpr size_t BLOCKS_OFFSET = (sizeof(Chunk) + alignof(Block) - 1) / alignof(Block) * alignof(Block);

	Chunk *chunks = nullptr;
	Block *free_blocks = nullptr;
	// Never handed out yet: [bump, bump_end) in the newest chunk.
	Block *bump = nullptr;
	Block *bump_end = nullptr;
	uint32_t live = 0;
	uint32_t capacity = 0;

	static Block *_blocks_of(Chunk *p_chunk) {
		return reinterpret_cast<Block *>(reinterpret_cast<unsigned char *>(p_chunk) + BLOCKS_OFFSET);
	}

	// The untouched rest of the newest chunk joins the free blocks, so a new
	// chunk can take over the bump range.
	void _retire_bump() {
		while (bump != bump_end) {
			bump->next_free = free_blocks;
			free_blocks = bump;
			bump++;
		}
	}

	// False when memory runs out (the allocator has reported it).
	bool _add_chunk(uint32_t p_blocks) {
		void *mem = Memory::alloc_static(BLOCKS_OFFSET + sizeof(Block) * size_t(p_blocks));
		if (QUARN_UNLIKELY(mem == nullptr)) {
			return false;
		}
		_retire_bump();
		Chunk *chunk = static_cast<Chunk *>(mem);
		chunk->next = chunks;
		chunks = chunk;
		bump = _blocks_of(chunk);
		bump_end = bump + p_blocks;
		capacity += p_blocks;
		return true;
	}

	void _release_chunks() {
		while (chunks) {
			Chunk *next = chunks->next;
			Memory::free_static(chunks);
			chunks = next;
		}
		free_blocks = nullptr;
		bump = nullptr;
		bump_end = nullptr;
		capacity = 0;
	}

	void _take(ChunkedPool &p_other) {
		chunks = std::exchange(p_other.chunks, nullptr);
		free_blocks = std::exchange(p_other.free_blocks, nullptr);
		bump = std::exchange(p_other.bump, nullptr);
		bump_end = std::exchange(p_other.bump_end, nullptr);
		live = std::exchange(p_other.live, 0);
		capacity = std::exchange(p_other.capacity, 0);
	}

public:
	// The blocks belong to the pool, so a map may hand them over with it.
	static constexpr bool MOVES_WITH_MAP = true;

	// Constructs an element from the arguments; null when memory runs out.
	template <typename... Args>
	T *alloc(Args &&...p_args) {
		Block *block;
		if (free_blocks) {
			block = free_blocks;
			free_blocks = block->next_free;
		} else {
			if (bump == bump_end) {
				const uint32_t grow = capacity == 0 ? FIRST_CHUNK : (capacity < MAX_CHUNK ? capacity : MAX_CHUNK);
				if (QUARN_UNLIKELY(!_add_chunk(grow))) {
					return nullptr;
				}
			}
			block = bump++;
		}
		live++;
		return new (block->storage) T(std::forward<Args>(p_args)...);
	}

	// Destroys the element; its block is the next one handed out. The last
	// element freed gives every chunk back.
	void free(T *p_element) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			p_element->~T();
		}
		if (--live == 0) {
			_release_chunks();
			return;
		}
		Block *block = reinterpret_cast<Block *>(p_element);
		block->next_free = free_blocks;
		free_blocks = block;
	}

	// Makes room for p_count more elements in at most one new chunk.
	void reserve(uint32_t p_count) {
		const uint32_t available = capacity - live;
		if (p_count > available) {
			_add_chunk(p_count - available);
		}
	}

	uint32_t get_live_count() const { return live; }

	ChunkedPool() = default;
	ChunkedPool(const ChunkedPool &) = delete;
	ChunkedPool &operator=(const ChunkedPool &) = delete;
	ChunkedPool(ChunkedPool &&p_other) { _take(p_other); }
	// Only an empty pool takes another's chunks: live elements of its own
	// would lose their memory.
	ChunkedPool &operator=(ChunkedPool &&p_other) {
		if (this != &p_other) {
			_release_chunks();
			live = 0;
			_take(p_other);
		}
		return *this;
	}
	~ChunkedPool() {
		_release_chunks();
	}
};
