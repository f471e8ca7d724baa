#pragma once

// The binary variant encoding: any Variant as a compact little-endian byte
// sequence, and back. Settings files, packed data containers, file and peer
// get_var/put_var, the debugger and the byte-array methods all use it.
//
// Every value starts with a 32-bit header (type code in bits 0-7, flags
// above) and every encoding, nested ones included, is a multiple of 4 bytes
// long. Callers of encode_variant measure first (null buffer), size their
// storage, then write; callers of decode_variant step to the next value with
// the length it reports.
//
// The decoder trusts nothing: every field is checked against the bytes left
// before it is read, and it never reports a length beyond its buffer. Full
// objects (class name and stored properties) are created only when the
// caller allows it; an object sent as its id comes back as an
// EncodedObjectAsID. Both directions stop Variant::MAX_RECURSION_DEPTH levels
// below the top value.

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstring>

// Little-endian stores and loads at any byte address, whatever the host.
static inline void write_u32_le(uint8_t *p_dst, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		p_dst[i] = uint8_t(p_value >> (i * 8));
	}
}

static inline void write_u64_le(uint8_t *p_dst, uint64_t p_value) {
	for (int i = 0; i < 8; i++) {
		p_dst[i] = uint8_t(p_value >> (i * 8));
	}
}

static inline uint32_t read_u32_le(const uint8_t *p_src) {
	uint32_t value = 0;
	for (int i = 3; i >= 0; i--) {
		value = (value << 8) | p_src[i];
	}
	return value;
}

static inline uint64_t read_u64_le(const uint8_t *p_src) {
	uint64_t value = 0;
	for (int i = 7; i >= 0; i--) {
		value = (value << 8) | p_src[i];
	}
	return value;
}

// Floats travel as their bit patterns.
static inline void write_f32_le(uint8_t *p_dst, float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	write_u32_le(p_dst, bits);
}

static inline void write_f64_le(uint8_t *p_dst, double p_value) {
	uint64_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	write_u64_le(p_dst, bits);
}

static inline float read_f32_le(const uint8_t *p_src) {
	const uint32_t bits = read_u32_le(p_src);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

static inline double read_f64_le(const uint8_t *p_src) {
	const uint64_t bits = read_u64_le(p_src);
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

// Stands for an object that travelled as its ObjectID.
class EncodedObjectAsID : public RefCounted {
	QNCLASS(EncodedObjectAsID, RefCounted);

	ObjectID id;

protected:
	static void _bind_methods();

public:
	void set_object_id(ObjectID p_id) { id = p_id; }
	ObjectID get_object_id() const { return id; }

	EncodedObjectAsID() {}
};

// Writes the encoding of p_variant at the start of p_buffer, or only
// measures it when p_buffer is null; r_len receives the length either way.
// With p_full_objects an object is written with its class and stored
// properties, else as its id.
Error encode_variant(const Variant &p_variant, uint8_t *p_buffer, int &r_len, bool p_full_objects = false, int p_depth = 0);

// Reads one value from p_len bytes. On success r_variant is the value and
// r_len (when given) the bytes it took; on failure r_variant is untouched.
// Full objects are refused with ERR_UNAUTHORIZED unless p_allow_objects.
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len = nullptr, bool p_allow_objects = false, int p_depth = 0);
