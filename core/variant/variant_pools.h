#pragma once

// VariantPools: the three process-wide pools of fixed-size blocks that hold
// the Variant payloads too large for its 16 bytes: 24-byte blocks for
// Transform2D and AABB, 48-byte blocks for Basis and Transform3D, 64-byte
// blocks for Projection. Each is a thread-safe paged pool (4096 blocks a
// page, one spin lock each); blocks are reused last-in, first-out and carry
// no header. A block goes back to the pool it came from.
//
// At exit each pool reports when some of its blocks were never given back
// ("Pages in use exist at exit in PagedAllocator: " and the bucket's type)
// and then keeps its pages.

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"

class VariantPools {
public:
	union BucketSmall {
		BucketSmall() {}
		~BucketSmall() {}
		Transform2D _transform2d;
		::AABB _aabb;
	};
	union BucketMedium {
		BucketMedium() {}
		~BucketMedium() {}
		Basis _basis;
		Transform3D _transform3d;
	};
	union BucketLarge {
		BucketLarge() {}
		~BucketLarge() {}
		Projection _projection;
	};

	static_assert(sizeof(BucketSmall) == 24, "The small bucket holds a Transform2D or an AABB.");
	static_assert(sizeof(BucketMedium) == 48, "The medium bucket holds a Basis or a Transform3D.");
	static_assert(sizeof(BucketLarge) == 64, "The large bucket holds a Projection.");

	// Blocks are handed out uninitialised; never null.
	static void *alloc_small();
	static void *alloc_medium();
	static void *alloc_large();
	static void free_small(void *p_block);
	static void free_medium(void *p_block);
	static void free_large(void *p_block);

	// Bookkeeping of each pool (0 small, 1 medium, 2 large), for tests.
	static uint32_t get_pages_allocated(int p_pool);
	static uint32_t get_allocs_available(int p_pool);
};
