#pragma once

// RID: the handle by which a server names an object that it owns. It is one
// 64-bit value: the slot index within the owning allocator in the low 32 bits
// and the slot's validator (1 to 0x7FFFFFFF) in the high 32 bits. The value 0
// is the null handle, which no allocator ever issues.

#include "core/typedefs.h"

class RID {
	uint64_t _id = 0;

public:
	QUARN_ALWAYS_INLINE bool operator==(const RID &p_rid) const { return _id == p_rid._id; }
	QUARN_ALWAYS_INLINE bool operator!=(const RID &p_rid) const { return _id != p_rid._id; }
	// Handles order by their 64-bit values, unsigned.
	QUARN_ALWAYS_INLINE bool operator<(const RID &p_rid) const { return _id < p_rid._id; }
	QUARN_ALWAYS_INLINE bool operator<=(const RID &p_rid) const { return _id <= p_rid._id; }
	QUARN_ALWAYS_INLINE bool operator>(const RID &p_rid) const { return _id > p_rid._id; }
	QUARN_ALWAYS_INLINE bool operator>=(const RID &p_rid) const { return _id >= p_rid._id; }

	QUARN_ALWAYS_INLINE bool is_valid() const { return _id != 0; }
	QUARN_ALWAYS_INLINE bool is_null() const { return _id == 0; }

	QUARN_ALWAYS_INLINE uint64_t get_id() const { return _id; }
	// The slot index within the owning allocator.
	QUARN_ALWAYS_INLINE uint32_t get_local_index() const { return uint32_t(_id & 0xFFFFFFFF); }

	// A handle with exactly this 64-bit value.
	static QUARN_ALWAYS_INLINE RID from_uint64(uint64_t p_id) {
		RID rid;
		rid._id = p_id;
		return rid;
	}

	QUARN_ALWAYS_INLINE RID() {}
};
