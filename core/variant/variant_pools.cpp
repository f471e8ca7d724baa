#include "core/variant/variant_pools.h"

#include "core/templates/paged_allocator.h"

namespace variant_pools_local {

// The three pools, built together on first use (static initialisation of
// any value that needs one), small first, and torn down at exit in the
// reverse order: large, medium, small.
struct Pools {
	PagedAllocator<VariantPools::BucketSmall, true> small { 4096 };
	PagedAllocator<VariantPools::BucketMedium, true> medium { 4096 };
	PagedAllocator<VariantPools::BucketLarge, true> large { 4096 };
};

Pools &pools() {
	static Pools pools;
	return pools;
}

} // namespace variant_pools_local

void *VariantPools::alloc_small() {
	return variant_pools_local::pools().small.alloc();
}

void *VariantPools::alloc_medium() {
	return variant_pools_local::pools().medium.alloc();
}

void *VariantPools::alloc_large() {
	return variant_pools_local::pools().large.alloc();
}

void VariantPools::free_small(void *p_block) {
	variant_pools_local::pools().small.free(static_cast<BucketSmall *>(p_block));
}

void VariantPools::free_medium(void *p_block) {
	variant_pools_local::pools().medium.free(static_cast<BucketMedium *>(p_block));
}

void VariantPools::free_large(void *p_block) {
	variant_pools_local::pools().large.free(static_cast<BucketLarge *>(p_block));
}

uint32_t VariantPools::get_pages_allocated(int p_pool) {
	variant_pools_local::Pools &p = variant_pools_local::pools();
	return p_pool == 0 ? p.small.get_pages_allocated() : (p_pool == 1 ? p.medium.get_pages_allocated() : p.large.get_pages_allocated());
}

uint32_t VariantPools::get_allocs_available(int p_pool) {
	variant_pools_local::Pools &p = variant_pools_local::pools();
	return p_pool == 0 ? p.small.get_allocs_available() : (p_pool == 1 ? p.medium.get_allocs_available() : p.large.get_allocs_available());
}
