#pragma once

// ObjectID: the identity under which a live object is found again through the
// object database (core/object/object.h). One 64-bit value: the slot index in
// bits 0-23, the slot's validator in bits 24-62, and bit 63 set exactly when
// the object is reference-counted. 0 is the null id.

#include "core/typedefs.h"

class ObjectID {
	uint64_t id = 0;

public:
	QUARN_ALWAYS_INLINE bool is_ref_counted() const { return (id & (uint64_t(1) << 63)) != 0; }
	QUARN_ALWAYS_INLINE bool is_valid() const { return id != 0; }
	QUARN_ALWAYS_INLINE bool is_null() const { return id == 0; }
	QUARN_ALWAYS_INLINE operator uint64_t() const { return id; }
	QUARN_ALWAYS_INLINE operator int64_t() const { return int64_t(id); }

	QUARN_ALWAYS_INLINE bool operator==(const ObjectID &p_id) const { return id == p_id.id; }
	QUARN_ALWAYS_INLINE bool operator!=(const ObjectID &p_id) const { return id != p_id.id; }
	QUARN_ALWAYS_INLINE bool operator<(const ObjectID &p_id) const { return id < p_id.id; }

	QUARN_ALWAYS_INLINE void operator=(int64_t p_int64) { id = uint64_t(p_int64); }
	QUARN_ALWAYS_INLINE void operator=(uint64_t p_uint64) { id = p_uint64; }

	QUARN_ALWAYS_INLINE ObjectID() {}
	QUARN_ALWAYS_INLINE explicit ObjectID(const uint64_t p_id) { id = p_id; }
	QUARN_ALWAYS_INLINE explicit ObjectID(const int64_t p_id) { id = uint64_t(p_id); }
};
