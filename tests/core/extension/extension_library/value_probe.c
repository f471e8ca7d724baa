/*
 * The value probe (see value_probe.h). Each static method of "ValueProbe"
 * runs one family of entries in a fixed order and reports each finding as a
 * warning; the tests compare the list of findings and the engine's own
 * reports. Engine values are held in storage of their size (a value is 24
 * bytes; strings, names, arrays, dictionaries and packed arrays 8) and only
 * made, read and released through the interface. Integers, floats and the
 * null object are written in the value layout directly, which a library
 * may rely on.
 */

#include "value_probe.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define ENTRIES(X)                                                                                               \
	X(print_warning, QNExtensionInterfacePrintWarning)                                                           \
	X(string_name_new_with_latin1_chars, QNExtensionInterfaceStringNameNewWithLatin1Chars)                       \
	X(classdb_register_extension_class6, QNExtensionInterfaceClassdbRegisterExtensionClass6)                     \
	X(classdb_register_extension_class_method, QNExtensionInterfaceClassdbRegisterExtensionClassMethod)          \
	X(classdb_unregister_extension_class, QNExtensionInterfaceClassdbUnregisterExtensionClass)                   \
	X(variant_new_copy, QNExtensionInterfaceVariantNewCopy)                                                      \
	X(variant_new_nil, QNExtensionInterfaceVariantNewNil)                                                        \
	X(variant_destroy, QNExtensionInterfaceVariantDestroy)                                                       \
	X(variant_call, QNExtensionInterfaceVariantCall)                                                             \
	X(variant_call_static, QNExtensionInterfaceVariantCallStatic)                                                \
	X(variant_evaluate, QNExtensionInterfaceVariantEvaluate)                                                     \
	X(variant_set, QNExtensionInterfaceVariantSet)                                                               \
	X(variant_set_named, QNExtensionInterfaceVariantSetNamed)                                                    \
	X(variant_set_keyed, QNExtensionInterfaceVariantSetKeyed)                                                    \
	X(variant_set_indexed, QNExtensionInterfaceVariantSetIndexed)                                                \
	X(variant_get, QNExtensionInterfaceVariantGet)                                                               \
	X(variant_get_named, QNExtensionInterfaceVariantGetNamed)                                                    \
	X(variant_get_keyed, QNExtensionInterfaceVariantGetKeyed)                                                    \
	X(variant_get_indexed, QNExtensionInterfaceVariantGetIndexed)                                                \
	X(variant_iter_init, QNExtensionInterfaceVariantIterInit)                                                    \
	X(variant_iter_next, QNExtensionInterfaceVariantIterNext)                                                    \
	X(variant_iter_get, QNExtensionInterfaceVariantIterGet)                                                      \
	X(variant_hash, QNExtensionInterfaceVariantHash)                                                             \
	X(variant_recursive_hash, QNExtensionInterfaceVariantRecursiveHash)                                          \
	X(variant_hash_compare, QNExtensionInterfaceVariantHashCompare)                                              \
	X(variant_booleanize, QNExtensionInterfaceVariantBooleanize)                                                 \
	X(variant_duplicate, QNExtensionInterfaceVariantDuplicate)                                                   \
	X(variant_stringify, QNExtensionInterfaceVariantStringify)                                                   \
	X(variant_get_type, QNExtensionInterfaceVariantGetType)                                                      \
	X(variant_has_method, QNExtensionInterfaceVariantHasMethod)                                                  \
	X(variant_has_member, QNExtensionInterfaceVariantHasMember)                                                  \
	X(variant_has_key, QNExtensionInterfaceVariantHasKey)                                                        \
	X(variant_get_object_instance_id, QNExtensionInterfaceVariantGetObjectInstanceId)                            \
	X(variant_get_type_name, QNExtensionInterfaceVariantGetTypeName)                                             \
	X(variant_get_type_by_name, QNExtensionInterfaceVariantGetTypeByName)                                        \
	X(variant_can_convert, QNExtensionInterfaceVariantCanConvert)                                                \
	X(variant_can_convert_strict, QNExtensionInterfaceVariantCanConvertStrict)                                   \
	X(variant_construct, QNExtensionInterfaceVariantConstruct)                                                   \
	X(get_variant_from_type_constructor, QNExtensionInterfaceGetVariantFromTypeConstructor)                      \
	X(get_variant_to_type_constructor, QNExtensionInterfaceGetVariantToTypeConstructor)                          \
	X(variant_get_ptr_internal_getter, QNExtensionInterfaceVariantGetPtrInternalGetter)                          \
	X(variant_get_ptr_operator_evaluator, QNExtensionInterfaceVariantGetPtrOperatorEvaluator)                    \
	X(variant_get_ptr_builtin_method, QNExtensionInterfaceVariantGetPtrBuiltinMethod)                            \
	X(variant_get_ptr_constructor, QNExtensionInterfaceVariantGetPtrConstructor)                                 \
	X(variant_get_ptr_destructor, QNExtensionInterfaceVariantGetPtrDestructor)                                   \
	X(variant_get_ptr_setter, QNExtensionInterfaceVariantGetPtrSetter)                                           \
	X(variant_get_ptr_getter, QNExtensionInterfaceVariantGetPtrGetter)                                           \
	X(variant_get_ptr_indexed_setter, QNExtensionInterfaceVariantGetPtrIndexedSetter)                            \
	X(variant_get_ptr_indexed_getter, QNExtensionInterfaceVariantGetPtrIndexedGetter)                            \
	X(variant_get_ptr_keyed_setter, QNExtensionInterfaceVariantGetPtrKeyedSetter)                                \
	X(variant_get_ptr_keyed_getter, QNExtensionInterfaceVariantGetPtrKeyedGetter)                                \
	X(variant_get_ptr_keyed_checker, QNExtensionInterfaceVariantGetPtrKeyedChecker)                              \
	X(variant_get_constant_value, QNExtensionInterfaceVariantGetConstantValue)                                   \
	X(variant_get_ptr_utility_function, QNExtensionInterfaceVariantGetPtrUtilityFunction)                        \
	X(string_new_with_latin1_chars, QNExtensionInterfaceStringNewWithLatin1Chars)                                \
	X(string_new_with_utf8_chars, QNExtensionInterfaceStringNewWithUtf8Chars)                                    \
	X(string_new_with_utf16_chars, QNExtensionInterfaceStringNewWithUtf16Chars)                                  \
	X(string_new_with_utf32_chars, QNExtensionInterfaceStringNewWithUtf32Chars)                                  \
	X(string_new_with_wide_chars, QNExtensionInterfaceStringNewWithWideChars)                                    \
	X(string_new_with_latin1_chars_and_len, QNExtensionInterfaceStringNewWithLatin1CharsAndLen)                  \
	X(string_new_with_utf8_chars_and_len, QNExtensionInterfaceStringNewWithUtf8CharsAndLen)                      \
	X(string_new_with_utf8_chars_and_len2, QNExtensionInterfaceStringNewWithUtf8CharsAndLen2)                    \
	X(string_new_with_utf16_chars_and_len, QNExtensionInterfaceStringNewWithUtf16CharsAndLen)                    \
	X(string_new_with_utf16_chars_and_len2, QNExtensionInterfaceStringNewWithUtf16CharsAndLen2)                  \
	X(string_new_with_utf32_chars_and_len, QNExtensionInterfaceStringNewWithUtf32CharsAndLen)                    \
	X(string_new_with_wide_chars_and_len, QNExtensionInterfaceStringNewWithWideCharsAndLen)                      \
	X(string_to_latin1_chars, QNExtensionInterfaceStringToLatin1Chars)                                           \
	X(string_to_utf8_chars, QNExtensionInterfaceStringToUtf8Chars)                                               \
	X(string_to_utf16_chars, QNExtensionInterfaceStringToUtf16Chars)                                             \
	X(string_to_utf32_chars, QNExtensionInterfaceStringToUtf32Chars)                                             \
	X(string_to_wide_chars, QNExtensionInterfaceStringToWideChars)                                               \
	X(string_operator_index, QNExtensionInterfaceStringOperatorIndex)                                            \
	X(string_operator_index_const, QNExtensionInterfaceStringOperatorIndexConst)                                 \
	X(string_operator_plus_eq_string, QNExtensionInterfaceStringOperatorPlusEqString)                            \
	X(string_operator_plus_eq_char, QNExtensionInterfaceStringOperatorPlusEqChar)                                \
	X(string_operator_plus_eq_cstr, QNExtensionInterfaceStringOperatorPlusEqCstr)                                \
	X(string_operator_plus_eq_wcstr, QNExtensionInterfaceStringOperatorPlusEqWcstr)                              \
	X(string_operator_plus_eq_c32str, QNExtensionInterfaceStringOperatorPlusEqC32str)                            \
	X(string_resize, QNExtensionInterfaceStringResize)                                                           \
	X(string_name_new_with_utf8_chars, QNExtensionInterfaceStringNameNewWithUtf8Chars)                           \
	X(string_name_new_with_utf8_chars_and_len, QNExtensionInterfaceStringNameNewWithUtf8CharsAndLen)             \
	X(packed_byte_array_operator_index, QNExtensionInterfacePackedByteArrayOperatorIndex)                        \
	X(packed_byte_array_operator_index_const, QNExtensionInterfacePackedByteArrayOperatorIndexConst)             \
	X(packed_color_array_operator_index, QNExtensionInterfacePackedColorArrayOperatorIndex)                      \
	X(packed_color_array_operator_index_const, QNExtensionInterfacePackedColorArrayOperatorIndexConst)           \
	X(packed_float32_array_operator_index, QNExtensionInterfacePackedFloat32ArrayOperatorIndex)                  \
	X(packed_float32_array_operator_index_const, QNExtensionInterfacePackedFloat32ArrayOperatorIndexConst)       \
	X(packed_float64_array_operator_index, QNExtensionInterfacePackedFloat64ArrayOperatorIndex)                  \
	X(packed_float64_array_operator_index_const, QNExtensionInterfacePackedFloat64ArrayOperatorIndexConst)       \
	X(packed_int32_array_operator_index, QNExtensionInterfacePackedInt32ArrayOperatorIndex)                      \
	X(packed_int32_array_operator_index_const, QNExtensionInterfacePackedInt32ArrayOperatorIndexConst)           \
	X(packed_int64_array_operator_index, QNExtensionInterfacePackedInt64ArrayOperatorIndex)                      \
	X(packed_int64_array_operator_index_const, QNExtensionInterfacePackedInt64ArrayOperatorIndexConst)           \
	X(packed_string_array_operator_index, QNExtensionInterfacePackedStringArrayOperatorIndex)                    \
	X(packed_string_array_operator_index_const, QNExtensionInterfacePackedStringArrayOperatorIndexConst)         \
	X(packed_vector2_array_operator_index, QNExtensionInterfacePackedVector2ArrayOperatorIndex)                  \
	X(packed_vector2_array_operator_index_const, QNExtensionInterfacePackedVector2ArrayOperatorIndexConst)       \
	X(packed_vector3_array_operator_index, QNExtensionInterfacePackedVector3ArrayOperatorIndex)                  \
	X(packed_vector3_array_operator_index_const, QNExtensionInterfacePackedVector3ArrayOperatorIndexConst)       \
	X(packed_vector4_array_operator_index, QNExtensionInterfacePackedVector4ArrayOperatorIndex)                  \
	X(packed_vector4_array_operator_index_const, QNExtensionInterfacePackedVector4ArrayOperatorIndexConst)       \
	X(array_operator_index, QNExtensionInterfaceArrayOperatorIndex)                                              \
	X(array_operator_index_const, QNExtensionInterfaceArrayOperatorIndexConst)                                   \
	X(array_ref, QNExtensionInterfaceArrayRef)                                                                   \
	X(array_set_typed, QNExtensionInterfaceArraySetTyped)                                                        \
	X(dictionary_operator_index, QNExtensionInterfaceDictionaryOperatorIndex)                                    \
	X(dictionary_operator_index_const, QNExtensionInterfaceDictionaryOperatorIndexConst)                         \
	X(dictionary_set_typed, QNExtensionInterfaceDictionarySetTyped)

#define DECLARE_ENTRY(m_name, m_type) m_type m_name;
#define LOOK_UP_ENTRY(m_name, m_type)                         \
	api.m_name = (m_type)p_get_proc_address(#m_name);         \
	if (!api.m_name) {                                        \
		found = 0;                                            \
	}

static struct {
	ENTRIES(DECLARE_ENTRY)
} api;

static QNExtensionClassLibraryPtr library;

/* Storage of engine values. */

typedef struct {
	int32_t type;
	int32_t padding;
	int64_t payload[2];
} Value;

/* A string, name, array, dictionary or packed array (8 bytes each), with room
 * to spare. */
typedef struct {
	uint64_t words[2];
} Object8;

/* Static names for the class and its methods, kept for the process. */
static Object8 name_object;
static Object8 name_probe;
static Object8 name_empty;
static Object8 method_names[4];

/* Findings. */

static void report(const char *p_format, ...) {
	char text[512];
	va_list args;
	va_start(args, p_format);
	vsnprintf(text, sizeof(text), p_format, args);
	va_end(args);
	api.print_warning(text, "value_probe", "value_probe.c", __LINE__, 0);
}

/* Values written in the layout. */

static void make_int(Value *r_value, int64_t p_int) {
	memset(r_value, 0, sizeof(*r_value));
	r_value->type = QNEXTENSION_VARIANT_TYPE_INT;
	r_value->payload[0] = p_int;
}

static void make_float(Value *r_value, double p_float) {
	memset(r_value, 0, sizeof(*r_value));
	r_value->type = QNEXTENSION_VARIANT_TYPE_FLOAT;
	memcpy(&r_value->payload[0], &p_float, sizeof(p_float));
}

static int64_t int_of(const Value *p_value) {
	return p_value->type == QNEXTENSION_VARIANT_TYPE_INT ? p_value->payload[0] : -999;
}

/* Through the interface. */

static void destroy_string(Object8 *p_string) {
	api.variant_get_ptr_destructor(QNEXTENSION_VARIANT_TYPE_STRING)(p_string);
}

static void destroy_name(Object8 *p_name) {
	api.variant_get_ptr_destructor(QNEXTENSION_VARIANT_TYPE_STRING_NAME)(p_name);
}

static void make_text(Value *r_value, const char *p_utf8) {
	Object8 text;
	api.string_new_with_utf8_chars(&text, p_utf8);
	api.get_variant_from_type_constructor(QNEXTENSION_VARIANT_TYPE_STRING)(r_value, &text);
	destroy_string(&text);
}

static void make_empty(Value *r_value, QNExtensionVariantType p_type) {
	api.variant_construct(p_type, r_value, NULL, 0, NULL);
}

/* The UTF-8 form of a string, cut to the buffer. */
static const char *utf8_of_string(const Object8 *p_string, char *r_buffer, size_t p_size) {
	int64_t length = api.string_to_utf8_chars(p_string, r_buffer, (QNExtensionInt)p_size - 1);
	r_buffer[length < (int64_t)p_size - 1 ? length : (int64_t)p_size - 1] = '\0';
	return r_buffer;
}

/* The text of a value. */
static const char *text_of(const Value *p_value, char *r_buffer, size_t p_size) {
	Object8 text;
	api.variant_stringify(p_value, &text);
	utf8_of_string(&text, r_buffer, p_size);
	destroy_string(&text);
	return r_buffer;
}

static void call(Value *p_self, const char *p_method, const Value **p_args, int p_count, Value *r_return, QNExtensionCallError *r_error) {
	Object8 method;
	api.string_name_new_with_utf8_chars(&method, p_method);
	api.variant_call(p_self, &method, (const QNExtensionConstVariantPtr *)p_args, p_count, r_return, r_error);
	destroy_name(&method);
}

/* Calls a method for its integer result and releases the result. */
static int64_t call_int(Value *p_self, const char *p_method, const Value **p_args, int p_count) {
	Value result;
	call(p_self, p_method, p_args, p_count, &result, NULL);
	int64_t number = int_of(&result);
	if (result.type == QNEXTENSION_VARIANT_TYPE_BOOL) {
		number = (uint8_t)result.payload[0];
	}
	api.variant_destroy(&result);
	return number;
}

/* Values: arguments an object, a dictionary and an array of integers. */

static void probe_values(const QNExtensionConstVariantPtr *p_args) {
	char text[128];
	QNExtensionBool valid = 7;
	QNExtensionBool oob = 7;

	Value nil;
	api.variant_new_nil(&nil);
	report("nil type %d truth %d", (int)api.variant_get_type(&nil), api.variant_booleanize(&nil));

	Value dictionary;
	api.variant_new_copy(&dictionary, p_args[1]);
	report("copy type %d", (int)api.variant_get_type(&dictionary));

	/* Calls. */
	Value word;
	make_text(&word, "abc");
	Value result;
	QNExtensionCallError error = { 9, 9, 9 };
	call(&word, "length", NULL, 0, &result, &error);
	report("length %lld error %d", (long long)int_of(&result), error.error);
	api.variant_destroy(&result);
	call(&word, "no_such_method", NULL, 0, &result, &error);
	report("unknown method error %d result type %d", error.error, result.type);
	api.variant_destroy(&result);
	call(&word, "no_such_method", NULL, 0, &result, NULL);
	report("without a record result type %d", result.type);
	api.variant_destroy(&result);
	Value null_object;
	memset(&null_object, 0, sizeof(null_object));
	null_object.type = QNEXTENSION_VARIANT_TYPE_OBJECT;
	call(&null_object, "get_class", NULL, 0, &result, &error);
	report("null object error %d", error.error);
	api.variant_destroy(&result);

	Value number;
	Value base;
	make_int(&number, 255);
	make_int(&base, 16);
	const Value *static_args[2] = { &number, &base };
	Object8 method;
	api.string_name_new_with_utf8_chars(&method, "num_int64");
	api.variant_call_static(QNEXTENSION_VARIANT_TYPE_STRING, &method, (const QNExtensionConstVariantPtr *)static_args, 2, &result, &error);
	report("static %s error %d", text_of(&result, text, sizeof(text)), error.error);
	api.variant_destroy(&result);
	api.variant_call_static((QNExtensionVariantType)99, &method, (const QNExtensionConstVariantPtr *)static_args, 2, &result, &error);
	report("static on no type error %d result type %d", error.error, result.type);
	api.variant_destroy(&result);
	destroy_name(&method);

	/* Operators. */
	Value two;
	Value three;
	make_int(&two, 2);
	make_int(&three, 3);
	api.variant_evaluate(QNEXTENSION_VARIANT_OP_ADD, &two, &three, &result, &valid);
	report("add %lld valid %d", (long long)int_of(&result), valid);
	api.variant_destroy(&result);
	api.variant_evaluate(QNEXTENSION_VARIANT_OP_ADD, &two, &dictionary, &result, &valid);
	report("add to dictionary type %d valid %d", result.type, valid);
	api.variant_destroy(&result);

	/* Keys, names and indexes. */
	Value key;
	Value five;
	make_text(&key, "k");
	make_int(&five, 5);
	api.variant_set(&dictionary, &key, &five, &valid);
	report("set valid %d", valid);
	api.variant_get(&dictionary, &key, &result, &valid);
	report("get %lld valid %d", (long long)int_of(&result), valid);
	api.variant_destroy(&result);
	Value nine;
	Value four;
	make_int(&nine, 9);
	make_int(&four, 4);
	api.variant_set_keyed(&dictionary, &nine, &four, &valid);
	report("set keyed valid %d", valid);
	api.variant_get_keyed(&dictionary, &nine, &result, &valid);
	report("get keyed %lld valid %d", (long long)int_of(&result), valid);
	api.variant_destroy(&result);
	QNExtensionBool has = api.variant_has_key(&dictionary, &nine, &valid);
	report("has key %d valid %d", has, valid);
	has = api.variant_has_key(&two, &nine, &valid);
	report("integer has key %d valid %d", has, valid);

	const Value *vector_args[2] = { &two, &three };
	Value vector;
	api.variant_construct(QNEXTENSION_VARIANT_TYPE_VECTOR2I, &vector, (const QNExtensionConstVariantPtr *)vector_args, 2, &error);
	report("construct error %d type %d", error.error, (int)api.variant_get_type(&vector));
	Object8 x;
	Object8 y;
	api.string_name_new_with_utf8_chars(&x, "x");
	api.string_name_new_with_utf8_chars(&y, "y");
	api.variant_set_named(&vector, &x, &nine, &valid);
	report("set named valid %d", valid);
	api.variant_get_named(&vector, &x, &result, &valid);
	report("named x %lld valid %d", (long long)int_of(&result), valid);
	api.variant_destroy(&result);
	api.variant_get_named(&vector, &y, &result, &valid);
	report("named y %lld", (long long)int_of(&result));
	api.variant_destroy(&result);
	report("vector has x %d integer has x %d", api.variant_has_member(QNEXTENSION_VARIANT_TYPE_VECTOR2I, &x), api.variant_has_member(QNEXTENSION_VARIANT_TYPE_INT, &x));
	const Value *word_args[1] = { &word };
	api.variant_construct(QNEXTENSION_VARIANT_TYPE_VECTOR2I, &result, (const QNExtensionConstVariantPtr *)word_args, 1, &error);
	report("construct from text error %d", error.error);
	api.variant_destroy(&result);

	Value array;
	api.variant_new_copy(&array, p_args[2]);
	Value twenty;
	make_int(&twenty, 20);
	api.variant_set_indexed(&array, 1, &twenty, &valid, &oob);
	report("set indexed valid %d oob %d", valid, oob);
	api.variant_get_indexed(&array, 5, &result, &valid, &oob);
	report("get past the end valid %d oob %d", valid, oob);
	api.variant_destroy(&result);
	api.variant_set_indexed(&two, 0, &five, &valid, &oob);
	report("integer set indexed valid %d oob %d", valid, oob);

	/* Iteration. */
	Value iterator;
	int64_t sum = 0;
	QNExtensionBool more = api.variant_iter_init(&array, &iterator, &valid);
	while (more) {
		api.variant_iter_get(&array, &iterator, &result, &valid);
		sum += int_of(&result);
		api.variant_destroy(&result);
		more = api.variant_iter_next(&array, &iterator, &valid);
	}
	api.variant_destroy(&iterator);
	report("iterated sum %lld", (long long)sum);
	Value empty;
	make_empty(&empty, QNEXTENSION_VARIANT_TYPE_ARRAY);
	report("empty array iterates %d", api.variant_iter_init(&empty, &iterator, &valid));
	api.variant_destroy(&iterator);
	api.variant_destroy(&empty);

	/* Hashing and comparison. */
	const int64_t hash = api.variant_hash(&word);
	report("hash upper bits %llu", (unsigned long long)((uint64_t)hash >> 32));
	report("recursive hash same %d", api.variant_recursive_hash(&word, 0) == hash);
	Value nan_a;
	Value nan_b;
	make_float(&nan_a, NAN);
	make_float(&nan_b, NAN);
	report("nan compare %d two and three compare %d", api.variant_hash_compare(&nan_a, &nan_b), api.variant_hash_compare(&two, &three));

	Value copy;
	api.variant_duplicate(&array, &copy, 1);
	report("duplicate compares %d", api.variant_hash_compare(&copy, &array));
	api.variant_set_indexed(&copy, 0, &twenty, &valid, &oob);
	api.variant_get_indexed(&array, 0, &result, &valid, &oob);
	report("duplicate left the original at %lld", (long long)int_of(&result));
	api.variant_destroy(&result);
	api.variant_destroy(&copy);

	/* Text and inspection. */
	Value forty_two;
	make_int(&forty_two, 42);
	report("stringify %s", text_of(&forty_two, text, sizeof(text)));
	Object8 length;
	api.string_name_new_with_utf8_chars(&length, "length");
	report("text has length %d null object has length %d", api.variant_has_method(&word, &length), api.variant_has_method(&null_object, &length));
	report("object id %llu integer id %llu", (unsigned long long)api.variant_get_object_instance_id(p_args[0]), (unsigned long long)api.variant_get_object_instance_id(&two));
	Object8 type_name;
	api.variant_get_type_name(QNEXTENSION_VARIANT_TYPE_VECTOR2, &type_name);
	report("type name %s back %d", utf8_of_string(&type_name, text, sizeof(text)), (int)api.variant_get_type_by_name(&type_name));
	destroy_string(&type_name);
	report("convert int to float %d strict int to string %d", api.variant_can_convert(QNEXTENSION_VARIANT_TYPE_INT, QNEXTENSION_VARIANT_TYPE_FLOAT), api.variant_can_convert_strict(QNEXTENSION_VARIANT_TYPE_INT, QNEXTENSION_VARIANT_TYPE_STRING));

	destroy_name(&length);
	destroy_name(&x);
	destroy_name(&y);
	api.variant_destroy(&vector);
	api.variant_destroy(&array);
	api.variant_destroy(&key);
	api.variant_destroy(&word);
	api.variant_destroy(&dictionary);
	api.variant_destroy(&nil);
}

/* Converters and pointer functions: arguments an object, the hash of
 * String.length, an older hash of PackedByteArray.duplicate and the hash of
 * maxi. */

static void probe_converters(const QNExtensionConstVariantPtr *p_args) {
	report("nil converter %d", api.get_variant_from_type_constructor(QNEXTENSION_VARIANT_TYPE_NIL) == NULL);
	report("converter past the last type %d", api.get_variant_to_type_constructor(QNEXTENSION_VARIANT_TYPE_VARIANT_MAX) == NULL);
	report("getter past the last type %d", api.variant_get_ptr_internal_getter(QNEXTENSION_VARIANT_TYPE_VARIANT_MAX) == NULL);
	int complete = 0;
	for (int type = QNEXTENSION_VARIANT_TYPE_BOOL; type < QNEXTENSION_VARIANT_TYPE_VARIANT_MAX; type++) {
		complete += api.get_variant_from_type_constructor((QNExtensionVariantType)type) && api.get_variant_to_type_constructor((QNExtensionVariantType)type) && api.variant_get_ptr_internal_getter((QNExtensionVariantType)type);
	}
	report("types with converters %d", complete);

	/* An integer there and back, and where it lives in the value. */
	int64_t native = 77;
	Value value;
	api.get_variant_from_type_constructor(QNEXTENSION_VARIANT_TYPE_INT)(&value, &native);
	int64_t back = 0;
	api.get_variant_to_type_constructor(QNEXTENSION_VARIANT_TYPE_INT)(&back, &value);
	char *inside = (char *)api.variant_get_ptr_internal_getter(QNEXTENSION_VARIANT_TYPE_INT)(&value);
	report("integer type %d back %lld at byte %d", value.type, (long long)back, (int)(inside - (char *)&value));

	/* An object: its pointer, and the value made from it. */
	void *object = NULL;
	api.get_variant_to_type_constructor(QNEXTENSION_VARIANT_TYPE_OBJECT)(&object, (QNExtensionVariantPtr)p_args[0]);
	Value object_value;
	api.get_variant_from_type_constructor(QNEXTENSION_VARIANT_TYPE_OBJECT)(&object_value, &object);
	inside = (char *)api.variant_get_ptr_internal_getter(QNEXTENSION_VARIANT_TYPE_OBJECT)(&object_value);
	report("object same id %d pointer at byte %d", api.variant_get_object_instance_id(&object_value) == api.variant_get_object_instance_id(p_args[0]), (int)(inside - (char *)&object_value));
	api.variant_destroy(&object_value);

	/* A packed array lives 16 bytes into its holder; a transform in its block. */
	Value packed;
	make_empty(&packed, QNEXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY);
	char *holder = (char *)(intptr_t)packed.payload[0];
	report("packed array at holder byte %d", (int)((char *)api.variant_get_ptr_internal_getter(QNEXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY)(&packed) - holder));
	api.variant_destroy(&packed);
	Value transform;
	make_empty(&transform, QNEXTENSION_VARIANT_TYPE_TRANSFORM2D);
	report("transform in its block %d", api.variant_get_ptr_internal_getter(QNEXTENSION_VARIANT_TYPE_TRANSFORM2D)(&transform) == (void *)(intptr_t)transform.payload[0]);
	api.variant_destroy(&transform);

	/* Operators. */
	int64_t two = 2;
	int64_t three = 3;
	int64_t sum = 0;
	api.variant_get_ptr_operator_evaluator(QNEXTENSION_VARIANT_OP_ADD, QNEXTENSION_VARIANT_TYPE_INT, QNEXTENSION_VARIANT_TYPE_INT)(&two, &three, &sum);
	report("pointer add %lld undefined pair %d", (long long)sum, api.variant_get_ptr_operator_evaluator(QNEXTENSION_VARIANT_OP_ADD, QNEXTENSION_VARIANT_TYPE_INT, QNEXTENSION_VARIANT_TYPE_DICTIONARY) == NULL);

	/* Built-in methods by hash. */
	const Value *length_hash = (const Value *)p_args[1];
	const Value *older_hash = (const Value *)p_args[2];
	Object8 length;
	Object8 duplicate;
	api.string_name_new_with_utf8_chars(&length, "length");
	api.string_name_new_with_utf8_chars(&duplicate, "duplicate");
	Object8 word;
	api.string_new_with_utf8_chars(&word, "four");
	int64_t count = 0;
	QNExtensionPtrBuiltInMethod length_method = api.variant_get_ptr_builtin_method(QNEXTENSION_VARIANT_TYPE_STRING, &length, int_of(length_hash));
	length_method(&word, NULL, &count, 0);
	report("pointer length %lld", (long long)count);
	report("older signature found %d", api.variant_get_ptr_builtin_method(QNEXTENSION_VARIANT_TYPE_PACKED_BYTE_ARRAY, &duplicate, int_of(older_hash)) != NULL);
	report("wrong hash %d", api.variant_get_ptr_builtin_method(QNEXTENSION_VARIANT_TYPE_STRING, &length, int_of(length_hash) + 1) == NULL);
	report("wrong hash again %d", api.variant_get_ptr_builtin_method(QNEXTENSION_VARIANT_TYPE_STRING, &length, int_of(length_hash) + 1) == NULL);
	destroy_string(&word);
	destroy_name(&length);
	destroy_name(&duplicate);

	/* Constructors and destructors. */
	Object8 made;
	api.variant_get_ptr_constructor(QNEXTENSION_VARIANT_TYPE_STRING, 0)(&made, NULL);
	report("constructed length %lld", (long long)api.string_to_utf32_chars(&made, NULL, 0));
	destroy_string(&made);
	report("integer destructor %d bad constructor %d", api.variant_get_ptr_destructor(QNEXTENSION_VARIANT_TYPE_INT) == NULL, api.variant_get_ptr_constructor(QNEXTENSION_VARIANT_TYPE_STRING, 99) == NULL);

	/* Members, indexes and keys on native values. */
	Object8 x;
	Object8 w;
	api.string_name_new_with_utf8_chars(&x, "x");
	api.string_name_new_with_utf8_chars(&w, "w");
	int32_t vector[3] = { 1, 2, 3 };
	int64_t nine = 9;
	int64_t out = 0;
	api.variant_get_ptr_setter(QNEXTENSION_VARIANT_TYPE_VECTOR2I, &x)(vector, &nine);
	api.variant_get_ptr_getter(QNEXTENSION_VARIANT_TYPE_VECTOR2I, &x)(vector, &out);
	report("member x %lld stored %d no member w %d", (long long)out, vector[0], api.variant_get_ptr_getter(QNEXTENSION_VARIANT_TYPE_VECTOR2I, &w) == NULL && api.variant_get_ptr_setter(QNEXTENSION_VARIANT_TYPE_VECTOR2I, &w) == NULL);
	destroy_name(&w);
	api.variant_get_ptr_indexed_setter(QNEXTENSION_VARIANT_TYPE_VECTOR3I)(vector, 2, &nine);
	api.variant_get_ptr_indexed_getter(QNEXTENSION_VARIANT_TYPE_VECTOR3I)(vector, 2, &out);
	report("index 2 %lld stored %d", (long long)out, vector[2]);

	Value dictionary_value;
	make_empty(&dictionary_value, QNEXTENSION_VARIANT_TYPE_DICTIONARY);
	void *dictionary = api.variant_get_ptr_internal_getter(QNEXTENSION_VARIANT_TYPE_DICTIONARY)(&dictionary_value);
	Value key;
	Value missing;
	Value four;
	Value got;
	make_text(&key, "a");
	make_text(&missing, "zz");
	make_int(&four, 4);
	api.variant_get_ptr_keyed_setter(QNEXTENSION_VARIANT_TYPE_DICTIONARY)(dictionary, &key, &four);
	api.variant_new_nil(&got);
	api.variant_get_ptr_keyed_getter(QNEXTENSION_VARIANT_TYPE_DICTIONARY)(dictionary, &key, &got);
	QNExtensionPtrKeyedChecker checker = api.variant_get_ptr_keyed_checker(QNEXTENSION_VARIANT_TYPE_DICTIONARY);
	report("keyed %lld present %u missing %u", (long long)int_of(&got), checker(dictionary, &key), checker(dictionary, &missing));
	void *no_object = NULL;
	report("null object has key %u", api.variant_get_ptr_keyed_checker(QNEXTENSION_VARIANT_TYPE_OBJECT)(&no_object, &key));
	api.variant_destroy(&got);
	api.variant_destroy(&key);
	api.variant_destroy(&missing);
	api.variant_destroy(&dictionary_value);

	/* Constants. */
	Object8 axis;
	Object8 nothing;
	api.string_name_new_with_utf8_chars(&axis, "ONE");
	api.string_name_new_with_utf8_chars(&nothing, "NO_SUCH_CONSTANT");
	Value constant;
	api.variant_get_constant_value(QNEXTENSION_VARIANT_TYPE_VECTOR3I, &axis, &constant);
	report("constant type %d", constant.type);
	api.variant_get_ptr_getter(QNEXTENSION_VARIANT_TYPE_VECTOR3I, &x)(api.variant_get_ptr_internal_getter(QNEXTENSION_VARIANT_TYPE_VECTOR3I)(&constant), &out);
	report("constant x %lld", (long long)out);
	api.variant_destroy(&constant);
	api.variant_get_constant_value(QNEXTENSION_VARIANT_TYPE_VECTOR3, &nothing, &constant);
	report("missing constant %lld", (long long)int_of(&constant));
	api.variant_destroy(&constant);
	api.variant_get_constant_value(QNEXTENSION_VARIANT_TYPE_VARIANT_MAX, &axis, &constant);
	report("constant of no type %lld", (long long)int_of(&constant));
	api.variant_destroy(&constant);
	destroy_name(&axis);
	destroy_name(&nothing);
	destroy_name(&x);

	/* Utility functions by hash; a wrong hash is reported once. */
	Object8 maxi;
	api.string_name_new_with_utf8_chars(&maxi, "maxi");
	const int64_t seven = 7;
	const void *utility_args[2] = { &three, &seven };
	int64_t largest = 0;
	api.variant_get_ptr_utility_function(&maxi, int_of((const Value *)p_args[3]))(&largest, utility_args, 2);
	report("maxi %lld", (long long)largest);
	report("utility wrong hash %d", api.variant_get_ptr_utility_function(&maxi, int_of((const Value *)p_args[3]) + 1) == NULL);
	report("utility wrong hash again %d", api.variant_get_ptr_utility_function(&maxi, int_of((const Value *)p_args[3]) + 2) == NULL);
	destroy_name(&maxi);
}

/* Strings. */

static int scalar_values(char32_t *r_text) {
	int count = 0;
	for (uint32_t c = 1; c <= 0x10FFFF; c++) {
		if (c < 0xD800 || c > 0xDFFF) {
			r_text[count++] = c;
		}
	}
	r_text[count] = 0;
	return count;
}

static void probe_strings(void) {
	char text[128];
	Object8 s;

	/* Every scalar value through the wide and UTF-32 forms, and through UTF-8. */
	char32_t *all = (char32_t *)malloc(0x110001 * sizeof(char32_t));
	char32_t *back = (char32_t *)malloc(0x110001 * sizeof(char32_t));
	const int count = scalar_values(all);
	api.string_new_with_wide_chars(&s, (const wchar_t *)all);
	int64_t wide_length = api.string_to_wide_chars(&s, NULL, 0);
	memset(back, 0, 0x110001 * sizeof(char32_t));
	api.string_to_wide_chars(&s, (wchar_t *)back, wide_length);
	report("wide round trip %lld same %d", (long long)wide_length, wide_length == count && memcmp(all, back, count * sizeof(char32_t)) == 0);
	const int64_t utf8_length = api.string_to_utf8_chars(&s, NULL, 0);
	char *utf8 = (char *)malloc((size_t)utf8_length);
	api.string_to_utf8_chars(&s, utf8, utf8_length);
	destroy_string(&s);
	const int32_t decoded = api.string_new_with_utf8_chars_and_len2(&s, utf8, utf8_length);
	memset(back, 0, 0x110001 * sizeof(char32_t));
	report("utf-8 round trip result %d same %d", decoded, api.string_to_utf32_chars(&s, back, count) == count && memcmp(all, back, count * sizeof(char32_t)) == 0);
	destroy_string(&s);
	free(utf8);
	api.string_new_with_utf32_chars_and_len(&s, all, count);
	memset(back, 0, 0x110001 * sizeof(char32_t));
	report("utf-32 round trip same %d", api.string_to_utf32_chars(&s, back, count) == count && memcmp(all, back, count * sizeof(char32_t)) == 0);
	destroy_string(&s);
	api.string_new_with_wide_chars_and_len(&s, (const wchar_t *)all, 3);
	report("wide with a length %lld", (long long)api.string_to_utf32_chars(&s, NULL, 0));
	destroy_string(&s);
	free(all);
	free(back);

	/* Lengths of one text in each encoding. */
	api.string_new_with_utf8_chars(&s, "a\xe2\x82\xac");
	report("utf-8 %lld utf-16 %lld utf-32 %lld", (long long)api.string_to_utf8_chars(&s, NULL, 0), (long long)api.string_to_utf16_chars(&s, NULL, 0), (long long)api.string_to_utf32_chars(&s, NULL, 0));
	char partial[4] = { '#', '#', '#', '#' };
	api.string_to_utf8_chars(&s, partial, 2);
	report("two bytes written %d %d", partial[0] == 'a' && partial[1] == (char)0xe2, partial[2] == '#');
	destroy_string(&s);

	api.string_new_with_latin1_chars(&s, "caf\xe9");
	char latin1[8] = { 0 };
	api.string_to_latin1_chars(&s, latin1, sizeof(latin1));
	report("latin-1 %s last byte %d", utf8_of_string(&s, text, sizeof(text)), (unsigned char)latin1[3]);
	destroy_string(&s);
	api.string_new_with_latin1_chars(&s, NULL);
	report("latin-1 of null %lld", (long long)api.string_to_utf32_chars(&s, NULL, 0));
	destroy_string(&s);
	api.string_new_with_latin1_chars_and_len(&s, "abc\0def", 10);
	report("latin-1 stops at 0: %s", utf8_of_string(&s, text, sizeof(text)));
	destroy_string(&s);
	report("utf-8 of null %d", api.string_new_with_utf8_chars_and_len2(&s, NULL, 3));
	report("left empty %lld", (long long)api.string_to_utf32_chars(&s, NULL, 0));
	destroy_string(&s);
	api.string_new_with_utf8_chars_and_len(&s, "ab", 1);
	report("utf-8 with a length %s", utf8_of_string(&s, text, sizeof(text)));
	destroy_string(&s);

	const char16_t hi[] = { 'h', 'i', 0 };
	api.string_new_with_utf16_chars(&s, hi);
	report("utf-16 %s", utf8_of_string(&s, text, sizeof(text)));
	destroy_string(&s);
	api.string_new_with_utf16_chars_and_len(&s, hi, 1);
	report("utf-16 with a length %s", utf8_of_string(&s, text, sizeof(text)));
	destroy_string(&s);
	const char16_t big_endian[] = { 0x6800, 0x6900 };
	report("big-endian result %d", api.string_new_with_utf16_chars_and_len2(&s, big_endian, 2, 0));
	report("big-endian %s", utf8_of_string(&s, text, sizeof(text)));
	char16_t units[4] = { 0 };
	api.string_to_utf16_chars(&s, units, 4);
	report("utf-16 out %d %d", units[0], units[1]);
	destroy_string(&s);
	const char32_t xyz[] = { 'x', 'y', 'z', 0 };
	api.string_new_with_utf32_chars(&s, xyz);
	report("utf-32 %s", utf8_of_string(&s, text, sizeof(text)));
	destroy_string(&s);
	api.string_new_with_utf32_chars_and_len(&s, xyz, 2);
	report("utf-32 with a length %s", utf8_of_string(&s, text, sizeof(text)));
	destroy_string(&s);

	/* Code points in place. */
	api.string_new_with_utf8_chars(&s, "abc");
	const char32_t *end = api.string_operator_index_const(&s, 3);
	report("index at the end %d past it %d before it %d", end != NULL && *end == 0, api.string_operator_index_const(&s, 4) == NULL, api.string_operator_index(&s, -1) == NULL);
	Object8 empty;
	api.string_new_with_utf8_chars(&empty, "");
	report("empty index %d", api.string_operator_index(&empty, 0) == NULL && api.string_operator_index_const(&empty, 0) == NULL);
	destroy_string(&empty);
	/* A second string sharing the buffer, through a value. */
	Value shared;
	api.get_variant_from_type_constructor(QNEXTENSION_VARIANT_TYPE_STRING)(&shared, &s);
	Object8 twin;
	api.get_variant_to_type_constructor(QNEXTENSION_VARIANT_TYPE_STRING)(&twin, &shared);
	api.variant_destroy(&shared);
	report("shared buffer %d", api.string_operator_index_const(&s, 0) == api.string_operator_index_const(&twin, 0));
	*api.string_operator_index(&twin, 0) = 'z';
	report("written %s", utf8_of_string(&twin, text, sizeof(text)));
	report("other kept %s", utf8_of_string(&s, text, sizeof(text)));
	destroy_string(&twin);
	destroy_string(&s);

	api.string_new_with_utf8_chars(&s, "a");
	Object8 b;
	api.string_new_with_utf8_chars(&b, "b");
	api.string_operator_plus_eq_string(&s, &b);
	destroy_string(&b);
	api.string_operator_plus_eq_char(&s, 'c');
	api.string_operator_plus_eq_cstr(&s, "d\xe9");
	const wchar_t wide[] = { 'e', 0x1F600, 0 };
	api.string_operator_plus_eq_wcstr(&s, wide);
	const char32_t last[] = { 'f', 0 };
	api.string_operator_plus_eq_c32str(&s, last);
	report("appended %s", utf8_of_string(&s, text, sizeof(text)));
	destroy_string(&s);

	api.string_new_with_utf8_chars(&s, "");
	report("resize %d", api.string_resize(&s, 4));
	char32_t *letters = api.string_operator_index(&s, 0);
	letters[0] = 'x';
	letters[1] = 'y';
	letters[2] = 'z';
	letters[3] = 0;
	report("resized %s length %lld", utf8_of_string(&s, text, sizeof(text)), (long long)api.string_to_utf32_chars(&s, NULL, 0));
	report("negative resize %d", api.string_resize(&s, -1));
	destroy_string(&s);

	/* Names made three ways are one name. */
	Object8 static_name;
	Object8 utf8_name;
	Object8 sized_name;
	api.string_name_new_with_latin1_chars(&static_name, "probe", 0);
	api.string_name_new_with_utf8_chars(&utf8_name, "probe");
	api.string_name_new_with_utf8_chars_and_len(&sized_name, "probe!", 5);
	report("one name %d", memcmp(&static_name, &utf8_name, 8) == 0 && memcmp(&static_name, &sized_name, 8) == 0);
	destroy_name(&static_name);
	destroy_name(&utf8_name);
	destroy_name(&sized_name);
}

/* Containers: arguments a packed byte array, an array of integers and a
 * dictionary. */

typedef void *(*IndexEntry)(void *p_self, QNExtensionInt p_index);
typedef const void *(*IndexConstEntry)(const void *p_self, QNExtensionInt p_index);

static void probe_containers(const QNExtensionConstVariantPtr *p_args) {
	QNExtensionVariantGetInternalPtrFunc (*getter)(QNExtensionVariantType) = api.variant_get_ptr_internal_getter;

	/* A copy that shares the bytes keeps them when the other is written. */
	void *bytes = getter(QNEXTENSION_VARIANT_TYPE_PACKED_BYTE_ARRAY)((QNExtensionVariantPtr)p_args[0]);
	Object8 copy;
	api.get_variant_to_type_constructor(QNEXTENSION_VARIANT_TYPE_PACKED_BYTE_ARRAY)(&copy, (QNExtensionVariantPtr)p_args[0]);
	report("shared bytes read alike %d", api.packed_byte_array_operator_index_const(bytes, 0) == api.packed_byte_array_operator_index_const(&copy, 0));
	*api.packed_byte_array_operator_index(&copy, 0) = 99;
	report("copy written %d original %d", *api.packed_byte_array_operator_index_const(&copy, 0), *api.packed_byte_array_operator_index_const(bytes, 0));
	report("byte past the end %d", api.packed_byte_array_operator_index(&copy, 3) == NULL && api.packed_byte_array_operator_index_const(&copy, -1) == NULL);
	api.variant_get_ptr_destructor(QNEXTENSION_VARIANT_TYPE_PACKED_BYTE_ARRAY)(&copy);

	/* Every packed type: nothing in an empty array, two elements after a
	 * resize. */
	struct {
		QNExtensionVariantType type;
		IndexEntry index;
		IndexConstEntry index_const;
	} packed[] = {
		{ QNEXTENSION_VARIANT_TYPE_PACKED_BYTE_ARRAY, (IndexEntry)api.packed_byte_array_operator_index, (IndexConstEntry)api.packed_byte_array_operator_index_const },
		{ QNEXTENSION_VARIANT_TYPE_PACKED_COLOR_ARRAY, (IndexEntry)api.packed_color_array_operator_index, (IndexConstEntry)api.packed_color_array_operator_index_const },
		{ QNEXTENSION_VARIANT_TYPE_PACKED_FLOAT32_ARRAY, (IndexEntry)api.packed_float32_array_operator_index, (IndexConstEntry)api.packed_float32_array_operator_index_const },
		{ QNEXTENSION_VARIANT_TYPE_PACKED_FLOAT64_ARRAY, (IndexEntry)api.packed_float64_array_operator_index, (IndexConstEntry)api.packed_float64_array_operator_index_const },
		{ QNEXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY, (IndexEntry)api.packed_int32_array_operator_index, (IndexConstEntry)api.packed_int32_array_operator_index_const },
		{ QNEXTENSION_VARIANT_TYPE_PACKED_INT64_ARRAY, (IndexEntry)api.packed_int64_array_operator_index, (IndexConstEntry)api.packed_int64_array_operator_index_const },
		{ QNEXTENSION_VARIANT_TYPE_PACKED_STRING_ARRAY, (IndexEntry)api.packed_string_array_operator_index, (IndexConstEntry)api.packed_string_array_operator_index_const },
		{ QNEXTENSION_VARIANT_TYPE_PACKED_VECTOR2_ARRAY, (IndexEntry)api.packed_vector2_array_operator_index, (IndexConstEntry)api.packed_vector2_array_operator_index_const },
		{ QNEXTENSION_VARIANT_TYPE_PACKED_VECTOR3_ARRAY, (IndexEntry)api.packed_vector3_array_operator_index, (IndexConstEntry)api.packed_vector3_array_operator_index_const },
		{ QNEXTENSION_VARIANT_TYPE_PACKED_VECTOR4_ARRAY, (IndexEntry)api.packed_vector4_array_operator_index, (IndexConstEntry)api.packed_vector4_array_operator_index_const },
	};
	int fine = 0;
	for (size_t i = 0; i < sizeof(packed) / sizeof(packed[0]); i++) {
		Value array;
		make_empty(&array, packed[i].type);
		void *vector = getter(packed[i].type)(&array);
		const int empty = packed[i].index(vector, 0) == NULL && packed[i].index_const(vector, 0) == NULL;
		Value two;
		make_int(&two, 2);
		const Value *args[1] = { &two };
		call_int(&array, "resize", args, 1);
		vector = getter(packed[i].type)(&array);
		const char *first = (const char *)packed[i].index(vector, 0);
		const char *second = (const char *)packed[i].index_const(vector, 1);
		fine += empty && first != NULL && second > first && packed[i].index(vector, 2) == NULL && packed[i].index_const(vector, 2) == NULL;
		api.variant_destroy(&array);
	}
	report("packed types indexed %d", fine);

	/* Arrays. */
	void *numbers = getter(QNEXTENSION_VARIANT_TYPE_ARRAY)((QNExtensionVariantPtr)p_args[1]);
	Value *first = (Value *)api.array_operator_index(numbers, 0);
	report("array element %lld end %d before %d", (long long)int_of(first), api.array_operator_index_const(numbers, 2) == NULL, api.array_operator_index(numbers, -1) == NULL);
	first->payload[0] = 10;
	Value other_value;
	make_empty(&other_value, QNEXTENSION_VARIANT_TYPE_ARRAY);
	void *other = getter(QNEXTENSION_VARIANT_TYPE_ARRAY)(&other_value);
	api.array_ref(other, numbers);
	api.array_ref(numbers, numbers);
	report("shared array reads %lld", (long long)int_of((const Value *)api.array_operator_index_const(other, 0)));
	Object8 no_class;
	api.string_name_new_with_utf8_chars(&no_class, "");
	Value no_script;
	api.variant_new_nil(&no_script);
	api.array_set_typed(other, QNEXTENSION_VARIANT_TYPE_INT, &no_class, &no_script);
	report("non-empty array typed %lld", (long long)call_int(&other_value, "is_typed", NULL, 0));
	api.variant_destroy(&other_value);
	Value typed;
	make_empty(&typed, QNEXTENSION_VARIANT_TYPE_ARRAY);
	api.array_set_typed(getter(QNEXTENSION_VARIANT_TYPE_ARRAY)(&typed), QNEXTENSION_VARIANT_TYPE_INT, &no_class, &no_script);
	report("empty array typed %lld as %lld", (long long)call_int(&typed, "is_typed", NULL, 0), (long long)call_int(&typed, "get_typed_builtin", NULL, 0));
	api.variant_destroy(&typed);

	/* Dictionaries. */
	void *dictionary = getter(QNEXTENSION_VARIANT_TYPE_DICTIONARY)((QNExtensionVariantPtr)p_args[2]);
	Value key;
	make_text(&key, "b");
	Value *added = (Value *)api.dictionary_operator_index(dictionary, &key);
	report("added type %d size %lld", added->type, (long long)call_int((Value *)p_args[2], "size", NULL, 0));
	make_int(added, 2);
	Value missing;
	make_text(&missing, "zz");
	const Value *nothing = (const Value *)api.dictionary_operator_index_const(dictionary, &missing);
	report("missing key type %d size %lld", nothing->type, (long long)call_int((Value *)p_args[2], "size", NULL, 0));
	api.dictionary_set_typed(dictionary, QNEXTENSION_VARIANT_TYPE_STRING, &no_class, &no_script, QNEXTENSION_VARIANT_TYPE_INT, &no_class, &no_script);
	Value typed_dictionary;
	make_empty(&typed_dictionary, QNEXTENSION_VARIANT_TYPE_DICTIONARY);
	api.dictionary_set_typed(getter(QNEXTENSION_VARIANT_TYPE_DICTIONARY)(&typed_dictionary), QNEXTENSION_VARIANT_TYPE_STRING, &no_class, &no_script, QNEXTENSION_VARIANT_TYPE_INT, &no_class, &no_script);
	report("dictionaries typed %lld %lld", (long long)call_int((Value *)p_args[2], "is_typed", NULL, 0), (long long)call_int(&typed_dictionary, "is_typed", NULL, 0));
	api.variant_destroy(&typed_dictionary);
	api.variant_destroy(&key);
	api.variant_destroy(&missing);
	destroy_name(&no_class);
}

/* The class. */

static void run(int p_which, const QNExtensionConstVariantPtr *p_args) {
	switch (p_which) {
		case 0:
			probe_values(p_args);
			break;
		case 1:
			probe_converters(p_args);
			break;
		case 2:
			probe_strings();
			break;
		default:
			probe_containers(p_args);
			break;
	}
}

static void probe_call(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error) {
	run((int)(intptr_t)p_method_userdata, p_args);
}

static void probe_ptrcall(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret) {
}

int value_probe_init(QNExtensionInterfaceGetProcAddress p_get_proc_address, QNExtensionClassLibraryPtr p_library) {
	int found = 1;
	ENTRIES(LOOK_UP_ENTRY)
	library = p_library;
	return found;
}

void value_probe_register(void) {
	static const char *const methods[4] = { "values", "converters", "strings", "containers" };
	api.string_name_new_with_latin1_chars(&name_object, "Object", 1);
	api.string_name_new_with_latin1_chars(&name_probe, "ValueProbe", 1);
	api.string_name_new_with_latin1_chars(&name_empty, "", 1);

	QNExtensionClassCreationInfo6 info;
	memset(&info, 0, sizeof(info));
	info.is_abstract = 1;
	info.is_exposed = 1;
	api.classdb_register_extension_class6(library, &name_probe, &name_object, &info);

	for (int i = 0; i < 4; i++) {
		api.string_name_new_with_latin1_chars(&method_names[i], methods[i], 1);
		QNExtensionPropertyInfo return_info;
		memset(&return_info, 0, sizeof(return_info));
		return_info.name = &name_empty;
		return_info.class_name = &name_empty;
		QNExtensionClassMethodInfo method;
		memset(&method, 0, sizeof(method));
		method.name = &method_names[i];
		method.method_userdata = (void *)(intptr_t)i;
		method.call_func = probe_call;
		method.ptrcall_func = probe_ptrcall;
		method.method_flags = QNEXTENSION_METHOD_FLAGS_DEFAULT | QNEXTENSION_METHOD_FLAG_STATIC | QNEXTENSION_METHOD_FLAG_VARARG;
		method.return_value_info = &return_info;
		api.classdb_register_extension_class_method(library, &name_probe, &method);
	}
}

void value_probe_unregister(void) {
	api.classdb_unregister_extension_class(library, &name_probe);
}
