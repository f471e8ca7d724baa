#pragma once

// Base64 for scripts: values (through the binary variant encoding), raw
// bytes and UTF-8 text, to standard Base64 text and back.

#include "core/object/object.h"
#include "core/templates/vector.h"

namespace core_bind {

class Marshalls : public Object {
	QNCLASS(Marshalls, Object);

	static Marshalls *singleton;

protected:
	static void _bind_methods();

public:
	static Marshalls *get_singleton() { return singleton; }

	// With p_full_objects false an object inside the value is written as its
	// instance id only.
	String variant_to_base64(const Variant &p_var, bool p_full_objects = false);
	// With p_allow_objects false, whole objects in the data are refused.
	Variant base64_to_variant(const String &p_str, bool p_allow_objects = false);

	String raw_to_base64(const PackedByteArray &p_arr);
	PackedByteArray base64_to_raw(const String &p_str);

	String utf8_to_base64(const String &p_str);
	// The decoded text up to the first zero byte.
	String base64_to_utf8(const String &p_str);

	Marshalls();
	~Marshalls();
};

} // namespace core_bind
