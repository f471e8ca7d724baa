#pragma once

// How bound methods take and give an IPAddress: scripts see it as its text
// form (a String value), which is parsed back on the way in. Include this,
// after the binding templates, in the sources that bind methods with
// address arguments or results.

#include "core/io/ip_address.h"
#include "core/object/method_bind_args.h"
#include "core/object/type_info.h"

template <>
struct TypeInfo<IPAddress> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::STRING;
	static PropertyInfo get_class_info() { return PropertyInfo(Variant::STRING, String()); }
};

template <>
struct BindArg<IPAddress> {
	static QUARN_FORCE_INLINE IPAddress from_variant(const Variant &p_v) { return p_v.operator IPAddress(); }
	static QUARN_FORCE_INLINE IPAddress from_payload(const Variant *p_v) { return IPAddress(*VariantPayloadAccess::get_string(p_v)); }
	static QUARN_FORCE_INLINE IPAddress from_ptr(const void *p_ptr) { return IPAddress(*static_cast<const String *>(p_ptr)); }
	static QUARN_FORCE_INLINE Variant to_variant(const IPAddress &p_value) { return Variant(String(p_value)); }
	static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, const IPAddress &p_value) { *VariantPayloadAccess::get_string(r_ret) = String(p_value); }
	static QUARN_FORCE_INLINE void to_ptr(void *r_ret, const IPAddress &p_value) { *static_cast<String *>(r_ret) = String(p_value); }
};
