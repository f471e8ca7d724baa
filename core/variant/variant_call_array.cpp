// The built-in methods of Array: each runs the Array operation of the same
// name, except "get" and "set", which guard the index first.

#include "core/variant/variant_builtin_bind.h"

#include "core/error/error_macros.h"

#include <climits>

// The element at p_index, reported and NIL outside the array (negative
// indices are not counted from the end).
Variant func_Array_get(Array *p_instance, int64_t p_index) {
	ERR_FAIL_INDEX_V(p_index, p_instance->size(), Variant());
	return p_instance->get(int(p_index));
}

// Stores the value at p_index; reported and nothing stored outside the
// array.
void func_Array_set(Array *p_instance, int64_t p_index, const Variant &p_value) {
	ERR_FAIL_INDEX(p_index, p_instance->size());
	p_instance->set(int(p_index), p_value);
}

#define QUARN_BIND_ARRAY_METHOD(m_name, ...) bind_builtin_method<BuiltinMember<&Array::m_name>>(Variant::ARRAY, #m_name, ##__VA_ARGS__)

void register_array_builtin_methods() {
	QUARN_BIND_ARRAY_METHOD(size);
	QUARN_BIND_ARRAY_METHOD(is_empty);
	QUARN_BIND_ARRAY_METHOD(clear);
	QUARN_BIND_ARRAY_METHOD(hash);
	QUARN_BIND_ARRAY_METHOD(assign);
	bind_builtin_method<BuiltinSelf<&func_Array_get, true>>(Variant::ARRAY, "get");
	bind_builtin_method<BuiltinSelf<&func_Array_set, false>>(Variant::ARRAY, "set");
	QUARN_BIND_ARRAY_METHOD(push_back);
	QUARN_BIND_ARRAY_METHOD(push_front);
	QUARN_BIND_ARRAY_METHOD(append);
	QUARN_BIND_ARRAY_METHOD(append_array);
	QUARN_BIND_ARRAY_METHOD(resize);
	QUARN_BIND_ARRAY_METHOD(insert);
	QUARN_BIND_ARRAY_METHOD(remove_at);
	QUARN_BIND_ARRAY_METHOD(fill);
	QUARN_BIND_ARRAY_METHOD(erase);
	QUARN_BIND_ARRAY_METHOD(front);
	QUARN_BIND_ARRAY_METHOD(back);
	QUARN_BIND_ARRAY_METHOD(pick_random);
	QUARN_BIND_ARRAY_METHOD(find, { Variant(0) });
	QUARN_BIND_ARRAY_METHOD(find_custom, { Variant(0) });
	QUARN_BIND_ARRAY_METHOD(rfind, { Variant(-1) });
	QUARN_BIND_ARRAY_METHOD(rfind_custom, { Variant(-1) });
	QUARN_BIND_ARRAY_METHOD(count);
	QUARN_BIND_ARRAY_METHOD(has);
	QUARN_BIND_ARRAY_METHOD(pop_back);
	QUARN_BIND_ARRAY_METHOD(pop_front);
	QUARN_BIND_ARRAY_METHOD(pop_at);
	QUARN_BIND_ARRAY_METHOD(sort);
	QUARN_BIND_ARRAY_METHOD(sort_custom);
	QUARN_BIND_ARRAY_METHOD(shuffle);
	QUARN_BIND_ARRAY_METHOD(bsearch, { Variant(true) });
	QUARN_BIND_ARRAY_METHOD(bsearch_custom, { Variant(true) });
	QUARN_BIND_ARRAY_METHOD(reverse);
	QUARN_BIND_ARRAY_METHOD(duplicate, { Variant(false) });
	QUARN_BIND_ARRAY_METHOD(duplicate_deep, { Variant(int64_t(1)) });
	QUARN_BIND_ARRAY_METHOD(slice, { Variant(INT_MAX), Variant(1), Variant(false) });
	QUARN_BIND_ARRAY_METHOD(filter);
	QUARN_BIND_ARRAY_METHOD(map);
	QUARN_BIND_ARRAY_METHOD(reduce, { Variant() });
	QUARN_BIND_ARRAY_METHOD(any);
	QUARN_BIND_ARRAY_METHOD(all);
	QUARN_BIND_ARRAY_METHOD(max);
	QUARN_BIND_ARRAY_METHOD(min);
	QUARN_BIND_ARRAY_METHOD(is_typed);
	QUARN_BIND_ARRAY_METHOD(is_same_typed);
	QUARN_BIND_ARRAY_METHOD(get_typed_builtin);
	QUARN_BIND_ARRAY_METHOD(get_typed_class_name);
	QUARN_BIND_ARRAY_METHOD(get_typed_script);
	QUARN_BIND_ARRAY_METHOD(make_read_only);
	QUARN_BIND_ARRAY_METHOD(is_read_only);
}

#undef QUARN_BIND_ARRAY_METHOD
