// The built-in methods of Dictionary: each runs the Dictionary operation of
// the same name.

#include "core/variant/variant_builtin_bind.h"

#define QUARN_BIND_DICTIONARY_METHOD(m_name, ...) bind_builtin_method<BuiltinMember<&Dictionary::m_name>>(Variant::DICTIONARY, #m_name, ##__VA_ARGS__)

void register_dictionary_builtin_methods() {
	QUARN_BIND_DICTIONARY_METHOD(size);
	QUARN_BIND_DICTIONARY_METHOD(is_empty);
	QUARN_BIND_DICTIONARY_METHOD(clear);
	QUARN_BIND_DICTIONARY_METHOD(assign);
	QUARN_BIND_DICTIONARY_METHOD(sort);
	QUARN_BIND_DICTIONARY_METHOD(merge, { Variant(false) });
	QUARN_BIND_DICTIONARY_METHOD(merged, { Variant(false) });
	QUARN_BIND_DICTIONARY_METHOD(has);
	QUARN_BIND_DICTIONARY_METHOD(has_all);
	QUARN_BIND_DICTIONARY_METHOD(find_key);
	QUARN_BIND_DICTIONARY_METHOD(erase);
	QUARN_BIND_DICTIONARY_METHOD(hash);
	QUARN_BIND_DICTIONARY_METHOD(keys);
	QUARN_BIND_DICTIONARY_METHOD(values);
	QUARN_BIND_DICTIONARY_METHOD(duplicate, { Variant(false) });
	QUARN_BIND_DICTIONARY_METHOD(duplicate_deep, { Variant(int64_t(1)) });
	QUARN_BIND_DICTIONARY_METHOD(get, { Variant() });
	QUARN_BIND_DICTIONARY_METHOD(get_or_add, { Variant() });
	QUARN_BIND_DICTIONARY_METHOD(set);
	QUARN_BIND_DICTIONARY_METHOD(is_typed);
	QUARN_BIND_DICTIONARY_METHOD(is_typed_key);
	QUARN_BIND_DICTIONARY_METHOD(is_typed_value);
	QUARN_BIND_DICTIONARY_METHOD(is_same_typed);
	QUARN_BIND_DICTIONARY_METHOD(is_same_typed_key);
	QUARN_BIND_DICTIONARY_METHOD(is_same_typed_value);
	QUARN_BIND_DICTIONARY_METHOD(get_typed_key_builtin);
	QUARN_BIND_DICTIONARY_METHOD(get_typed_value_builtin);
	QUARN_BIND_DICTIONARY_METHOD(get_typed_key_class_name);
	QUARN_BIND_DICTIONARY_METHOD(get_typed_value_class_name);
	QUARN_BIND_DICTIONARY_METHOD(get_typed_key_script);
	QUARN_BIND_DICTIONARY_METHOD(get_typed_value_script);
	QUARN_BIND_DICTIONARY_METHOD(make_read_only);
	QUARN_BIND_DICTIONARY_METHOD(is_read_only);
	QUARN_BIND_DICTIONARY_METHOD(recursive_equal);
}

#undef QUARN_BIND_DICTIONARY_METHOD
