#pragma once

// Variant: the one value type that can hold any engine value. It is 24 bytes:
// a 32-bit type tag and a 16-byte payload. Small values (numbers, vectors,
// rectangles, planes, quaternions, colours, RIDs, objects, callables and
// signals) sit in the payload; Transform2D and AABB, Basis and Transform3D,
// and Projection take a block from the pools of core/variant/variant_pools.h;
// strings, names, paths, arrays and dictionaries are handles stored in the
// payload; packed arrays are shared, reference-counted holders of one Vector.
//
// Copies of arrays, dictionaries and packed arrays share them; pooled blocks
// are copied; an OBJECT value of a reference-counted object holds one
// reference on it, while an OBJECT value of a plain object holds nothing and
// may outlive it (get_validated_object tells whether it still lives).
//
// Reading a value as a native type never fails loudly: an unsupported source
// gives the target's neutral value (0, zero vector, identity transform, empty
// string or container). can_convert and can_convert_strict say beforehand
// which sources a target admits.
//
// The payload itself is reached by the operator and constructor tables
// through `VariantPayloadAccess` (core/variant/variant_payload_access.h).

#include "core/base/atomic_count.h"
#include "core/object/object_id.h"
#include "core/string/print_string.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"

#include <atomic>
#include <initializer_list>

class Object;
class RefCounted;
class Array;
class Dictionary;
class NodePath;
class RID;
struct Vector2;
struct Vector2i;
struct Rect2;
struct Rect2i;
struct Vector3;
struct Vector3i;
struct Transform2D;
struct Vector4;
struct Vector4i;
struct Plane;
struct Quaternion;
struct AABB;
struct Basis;
struct Transform3D;
struct Projection;
struct Color;
struct Face3;
struct MethodInfo;
struct PropertyInfo;
template <typename T, typename A>
class List;
class IPAddress;

class Variant {
public:
	// The deepest nesting that the recursive encoders and decoders follow
	// below the top value before they give up.
	static constexpr int MAX_RECURSION_DEPTH = 1024;

	// The value types. The numbers are stored in files, sent over the wire and
	// shown to scripts; never reorder them. The packed types are 29 to 38.
	enum Type : int32_t {
		NIL,

		// Atomic types.
		BOOL,
		INT,
		FLOAT,
		STRING,

		// Math types.
		VECTOR2,
		VECTOR2I,
		RECT2,
		RECT2I,
		VECTOR3,
		VECTOR3I,
		TRANSFORM2D,
		VECTOR4,
		VECTOR4I,
		PLANE,
		QUATERNION,
		AABB,
		BASIS,
		TRANSFORM3D,
		PROJECTION,

		// Miscellaneous types.
		COLOR,
		STRING_NAME,
		NODE_PATH,
		RID,
		OBJECT,
		CALLABLE,
		SIGNAL,
		DICTIONARY,
		ARRAY,

		// Typed arrays.
		PACKED_BYTE_ARRAY,
		PACKED_INT32_ARRAY,
		PACKED_INT64_ARRAY,
		PACKED_FLOAT32_ARRAY,
		PACKED_FLOAT64_ARRAY,
		PACKED_STRING_ARRAY,
		PACKED_VECTOR2_ARRAY,
		PACKED_VECTOR3_ARRAY,
		PACKED_COLOR_ARRAY,
		PACKED_VECTOR4_ARRAY,

		VARIANT_MAX
	};

	// The operators that the operator tables evaluate. The unary ones
	// (NEGATE, POSITIVE, BIT_NEGATE, NOT) take a NIL right operand.
	enum Operator : int32_t {
		// Comparison.
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		// Mathematic.
		OP_ADD,
		OP_SUBTRACT,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_NEGATE,
		OP_POSITIVE,
		OP_MODULE,
		OP_POWER,
		// Bitwise.
		OP_SHIFT_LEFT,
		OP_SHIFT_RIGHT,
		OP_BIT_AND,
		OP_BIT_OR,
		OP_BIT_XOR,
		OP_BIT_NEGATE,
		// Logic.
		OP_AND,
		OP_OR,
		OP_XOR,
		OP_NOT,
		// Containment.
		OP_IN,
		OP_MAX
	};

	// Whether a value of each type owns its payload and must release it before
	// its type changes or the value dies.
	static constexpr bool needs_deinit[VARIANT_MAX] = {
		false, // NIL
		false, // BOOL
		false, // INT
		false, // FLOAT
		true, // STRING
		false, // VECTOR2
		false, // VECTOR2I
		false, // RECT2
		false, // RECT2I
		false, // VECTOR3
		false, // VECTOR3I
		true, // TRANSFORM2D
		false, // VECTOR4
		false, // VECTOR4I
		false, // PLANE
		false, // QUATERNION
		true, // AABB
		true, // BASIS
		true, // TRANSFORM3D
		true, // PROJECTION
		false, // COLOR
		true, // STRING_NAME
		true, // NODE_PATH
		false, // RID
		true, // OBJECT
		true, // CALLABLE
		true, // SIGNAL
		true, // DICTIONARY
		true, // ARRAY
		true, // PACKED_BYTE_ARRAY
		true, // PACKED_INT32_ARRAY
		true, // PACKED_INT64_ARRAY
		true, // PACKED_FLOAT32_ARRAY
		true, // PACKED_FLOAT64_ARRAY
		true, // PACKED_STRING_ARRAY
		true, // PACKED_VECTOR2_ARRAY
		true, // PACKED_VECTOR3_ARRAY
		true, // PACKED_COLOR_ARRAY
		true, // PACKED_VECTOR4_ARRAY
	};

	// The payload of an OBJECT value: the object's id (bit 63 set for a
	// reference-counted object) and the raw pointer. The pointer alone is
	// never trusted for liveness; the id is looked up instead.
	struct ObjectPayload {
		ObjectID id;
		Object *obj = nullptr;

		// Points the payload at p_object (null allowed). A reference-counted
		// object receives its first counted reference (init_ref); one that
		// refuses it (it is being destroyed) leaves the null object. The
		// payload held before is released last.
		void assign_pointer(const Object *p_object);
		// Copies another payload, taking a reference for a reference-counted
		// object. Equal ids change nothing.
		void assign(const ObjectPayload &p_other);
		// Drops the reference of a reference-counted object (deleting it when
		// it was the last) and becomes the null object.
		void release();
	};

	// The shared holder of a packed array: a reference count and, in the
	// derived holder, the Vector itself (16 bytes into the holder).
	struct PackedArrayRefBase {
		std::atomic<uint32_t> refcount { 0 };

		// Takes a reference unless the count has already fallen to 0 (the
		// holder is being destroyed on another thread).
		bool try_reference() { return atomic_increment_unless_zero(refcount) != 0; }
		// Drops a reference; destroys the holder with the last one.
		static void release(PackedArrayRefBase *p_holder);

		virtual ~PackedArrayRefBase() {}
	};

	template <typename T>
	struct PackedArrayRef : public PackedArrayRefBase {
		Vector<T> array;

		// A new holder with a count of 1, sharing p_array's data. A value
		// cannot be left without one: running out of memory is fatal.
		static PackedArrayRefBase *create(const Vector<T> &p_array = Vector<T>()) {
			PackedArrayRef<T> *holder = memnew(PackedArrayRef<T>);
			CRASH_COND_MSG(holder == nullptr, "Out of memory");
			holder->array = p_array;
			holder->refcount.store(1, std::memory_order_relaxed);
			return holder;
		}
		QUARN_FORCE_INLINE static Vector<T> &get_array(PackedArrayRefBase *p_holder) {
			return static_cast<PackedArrayRef<T> *>(p_holder)->array;
		}
		QUARN_FORCE_INLINE static const Vector<T> &get_array(const PackedArrayRefBase *p_holder) {
			return static_cast<const PackedArrayRef<T> *>(p_holder)->array;
		}
	};

private:
	friend class VariantPayloadAccess;

	Type type = NIL;

	union Payload {
		bool _bool;
		int64_t _int;
		double _float;
		Transform2D *_transform2d;
		::AABB *_aabb;
		Basis *_basis;
		Transform3D *_transform3d;
		Projection *_projection;
		PackedArrayRefBase *packed_array;
		void *_ptr;
		alignas(8) uint8_t _mem[16];
	} _data;

	QUARN_FORCE_INLINE void _zero_payload() {
		uint64_t *words = reinterpret_cast<uint64_t *>(_data._mem);
		words[0] = 0;
		words[1] = 0;
	}
	QUARN_FORCE_INLINE ObjectPayload &_get_obj() { return *reinterpret_cast<ObjectPayload *>(_data._mem); }
	QUARN_FORCE_INLINE const ObjectPayload &_get_obj() const { return *reinterpret_cast<const ObjectPayload *>(_data._mem); }

	// Releases the payload of a type whose needs_deinit flag is set; the tag
	// is left as it is.
	void _clear_internal();
	// Copy assignment when a fast path does not apply.
	void _assign(const Variant &p_variant);
	// The constructors' step for a value stored in the payload itself.
	template <typename T>
	void _init_inline(Type p_type, const T &p_value);

	// The text of a value at a recursion depth (containers cut off past 100).
	String _stringify_internal(int p_recursion_count) const;

public:
	QUARN_FORCE_INLINE Type get_type() const { return type; }

	static String get_type_name(Variant::Type p_type);
	static Variant::Type get_type_by_name(const String &p_type_name);
	// The loose rule: any sensible conversion.
	static bool can_convert(Type p_type_from, Type p_type_to);
	// The strict rule: where a value must fit a declared type.
	static bool can_convert_strict(Type p_type_from, Type p_type_to);

	// True for every value except an OBJECT value whose pointer is set.
	bool is_null() const;
	QUARN_FORCE_INLINE bool is_ref_counted() const { return type == OBJECT && _get_obj().id.is_ref_counted(); }
	// OBJECT, DICTIONARY, ARRAY and the packed types: copies share state.
	static bool is_shared_type(Type p_type);
	QUARN_FORCE_INLINE bool is_shared() const { return is_shared_type(type); }
	// The read-only flag of an ARRAY or DICTIONARY value; false otherwise.
	bool is_read_only() const;

	/* Reading the value as a native type (variant_convert.cpp) */

	operator bool() const;
	operator int64_t() const;
	operator int32_t() const;
	operator int16_t() const;
	operator int8_t() const;
	operator uint64_t() const;
	operator uint32_t() const;
	operator uint16_t() const;
	operator uint8_t() const;
	operator long long() const;
	operator unsigned long long() const;
	operator char32_t() const;
	operator ObjectID() const;
	operator float() const;
	operator double() const;

	operator String() const;
	operator StringName() const;
	operator NodePath() const;
	operator Vector2() const;
	operator Vector2i() const;
	operator Rect2() const;
	operator Rect2i() const;
	operator Vector3() const;
	operator Vector3i() const;
	operator Vector4() const;
	operator Vector4i() const;
	operator Plane() const;
	operator ::AABB() const;
	operator Quaternion() const;
	operator Basis() const;
	operator Transform2D() const;
	operator Transform3D() const;
	operator Projection() const;
	operator Color() const;
	operator ::RID() const;
	// A packed byte, integer or float array of exactly four numbers gives
	// those IPv4 octets; any other value is read as an address text.
	operator IPAddress() const;

	// The raw pointer of an OBJECT value, not validated; null otherwise.
	operator Object *() const;

	operator Callable() const;
	operator Signal() const;
	operator Dictionary() const;
	operator Array() const;

	operator PackedByteArray() const;
	operator PackedInt32Array() const;
	operator PackedInt64Array() const;
	operator PackedFloat32Array() const;
	operator PackedFloat64Array() const;
	operator PackedStringArray() const;
	operator PackedVector2Array() const;
	operator PackedVector3Array() const;
	operator PackedColorArray() const;
	operator PackedVector4Array() const;

	operator Vector<::RID>() const;
	operator Vector<Plane>() const;
	operator Vector<Variant>() const;
	operator Vector<StringName>() const;
	operator Vector<Face3>() const;

	// The object of an OBJECT value when its id still names a live object;
	// null otherwise.
	Object *get_validated_object() const;
	// As get_validated_object; r_was_freed tells an OBJECT value whose
	// object is gone (its id was set) from a null object.
	Object *get_validated_object_with_check(bool &r_was_freed) const;

	/* Hashing and comparison (variant_compare.cpp) */

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	// Deep equality. With semantic comparison a FLOAT NaN equals a FLOAT NaN;
	// inside containers it never does.
	bool hash_compare(const Variant &p_variant, int p_recursion_count = 0, bool p_semantic_comparison = true) const;
	bool operator==(const Variant &p_variant) const;
	bool operator!=(const Variant &p_variant) const;
	// Same object, same shared container or same packed holder; equality for
	// the other types.
	bool identity_compare(const Variant &p_variant) const;
	// By type number first, then by value.
	bool operator<(const Variant &p_variant) const;
	// A String and a StringName of the same text are one key.
	static bool string_like_equal(const Variant &p_a, const Variant &p_b);
	static bool string_like_less(const Variant &p_a, const Variant &p_b);

	/* Duplication */

	/* Members and built-in methods */

	// The named member of the value: a component of a math value, an
	// object's property, a dictionary's key, or a callable on a built-in
	// method of the value's type. r_valid false when there is none.
	Variant get_named(const StringName &p_member, bool &r_valid) const;
	// Sets the named member of the value in place.
	void set_named(const StringName &p_member, const Variant &p_value, bool &r_valid);

	// The named members of the math types and Color (variant_setget.cpp).
	// The validated forms take values already of the member's type (and, for
	// the getter, a result already of it); the pointer forms take the raw
	// value and the member in its script representation (64-bit floats and
	// integers for scalar members).
	typedef void (*ValidatedSetter)(Variant *p_base, const Variant *p_value);
	typedef void (*ValidatedGetter)(const Variant *p_base, Variant *r_ret);
	typedef void (*PtrSetter)(void *p_base, const void *p_value);
	typedef void (*PtrGetter)(const void *p_base, void *r_value);

	static bool has_member(Type p_type, const StringName &p_member);
	// NIL for a member the type lacks.
	static Type get_member_type(Type p_type, const StringName &p_member);
	static int get_member_count(Type p_type);
	static void get_member_list(Type p_type, List<StringName, DefaultAllocator> *r_list);
	static ValidatedSetter get_member_validated_setter(Type p_type, const StringName &p_member);
	static ValidatedGetter get_member_validated_getter(Type p_type, const StringName &p_member);
	static PtrSetter get_member_ptr_setter(Type p_type, const StringName &p_member);
	static PtrGetter get_member_ptr_getter(Type p_type, const StringName &p_member);
	// The properties of the value: a dictionary's text keys, an object's
	// properties, or the members of the type.
	void get_property_list(List<PropertyInfo, DefaultAllocator> *r_list) const;
	static void register_value_accessors();
	static void unregister_value_accessors();

	// Element access by integer index (strings, vectors, colours,
	// quaternions, the column-based transforms, Array, Dictionary by INT key,
	// the packed arrays) and by key (Dictionary, Object), in checked,
	// validated and pointer forms (variant_setget.cpp). r_oob tells a refused
	// index from an unsuitable value or base. Pointer forms take the raw value
	// and the element in its script representation (64-bit floats and
	// integers for scalar elements, Variant for Array and Dictionary).
	typedef void (*ValidatedIndexedSetter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob);
	typedef void (*ValidatedIndexedGetter)(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob);
	typedef void (*PtrIndexedSetter)(void *p_base, int64_t p_index, const void *p_member);
	typedef void (*PtrIndexedGetter)(const void *p_base, int64_t p_index, void *r_member);
	typedef void (*ValidatedKeyedSetter)(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid);
	typedef void (*ValidatedKeyedGetter)(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid);
	typedef bool (*ValidatedKeyedChecker)(const Variant *p_base, const Variant *p_key, bool *r_valid);
	typedef void (*PtrKeyedSetter)(void *p_base, const void *p_key, const void *p_value);
	typedef void (*PtrKeyedGetter)(const void *p_base, const void *p_key, void *r_value);
	typedef uint32_t (*PtrKeyedChecker)(const void *p_base, const void *p_key);

	static bool has_indexing(Type p_type);
	static Type get_indexed_element_type(Type p_type);
	static uint32_t get_indexed_element_usage(Type p_type);
	static ValidatedIndexedSetter get_member_validated_indexed_setter(Type p_type);
	static ValidatedIndexedGetter get_member_validated_indexed_getter(Type p_type);
	static PtrIndexedSetter get_member_ptr_indexed_setter(Type p_type);
	static PtrIndexedGetter get_member_ptr_indexed_getter(Type p_type);
	static bool is_keyed(Type p_type);
	static ValidatedKeyedSetter get_member_validated_keyed_setter(Type p_type);
	static ValidatedKeyedGetter get_member_validated_keyed_getter(Type p_type);
	static ValidatedKeyedChecker get_member_validated_keyed_checker(Type p_type);
	static PtrKeyedSetter get_member_ptr_keyed_setter(Type p_type);
	static PtrKeyedGetter get_member_ptr_keyed_getter(Type p_type);
	static PtrKeyedChecker get_member_ptr_keyed_checker(Type p_type);

	void set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob);
	// r_valid is the negation of r_oob, except for a type without indexing
	// (Nil with both false).
	Variant get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const;
	uint64_t get_indexed_size() const;
	void set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid);
	Variant get_keyed(const Variant &p_key, bool &r_valid) const;
	bool has_key(const Variant &p_key, bool &r_valid) const;

	// Which route of set and get failed.
	enum AccessError {
		ACCESS_OK,
		ACCESS_KEYED_FAILED,
		ACCESS_NAMED_FAILED,
		ACCESS_INDEX_OUT_OF_RANGE,
	};
	// The generic element access of scripts: keyed for a Dictionary or an
	// Object base, otherwise named for a String or StringName key and
	// indexed for an INT or FLOAT key (truncated toward zero).
	void set(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr, AccessError *r_error = nullptr);
	Variant get(const Variant &p_key, bool *r_valid = nullptr, AccessError *r_error = nullptr) const;

	// Iteration over the value with an iterator the caller keeps: an INT
	// position for strings, arrays and packed arrays, the current number for
	// numeric ranges (int n, float f, Vector2/Vector2i from x below y,
	// Vector3/Vector3i from x toward y by z), the current key for a
	// Dictionary, or what an object's "_iter_init", "_iter_next" and
	// "_iter_get" make of it. r_valid false: the value cannot be iterated
	// (or the object's script failed); a plain end is false with r_valid true.
	bool iter_init(Variant &r_iter, bool &r_valid) const;
	bool iter_next(Variant &r_iter, bool &r_valid) const;
	Variant iter_get(const Variant &r_iter, bool &r_valid) const;

	// The entry points of a built-in method (see
	// core/variant/variant_builtin_registry.h): the checked call on any
	// arguments, the validated call on arguments of the declared types, the
	// pointer call on raw values, and the declared type of each parameter.
	typedef void (*BuiltinCallFunc)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error);
	typedef void (*BuiltinValidatedCallFunc)(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret);
	typedef void (*BuiltinPtrCallFunc)(void *p_base, const void **p_args, void *r_ret, int p_argcount);
	typedef Type (*BuiltinArgTypeFunc)(int p_arg);

	// Calls a method on the value: an object's method, or a built-in method
	// of the value's type. A name the type lacks gives
	// CALL_ERROR_INVALID_METHOD and leaves r_ret as it was; a freed object
	// gives CALL_ERROR_INSTANCE_IS_NULL.
	void callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	// As callp, for methods that leave the value as it is: a built-in method
	// that is not const (static ones included) gives
	// CALL_ERROR_METHOD_NOT_CONST and runs nothing.
	void call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	// A static built-in method of a type (p_type must be a valid type); a
	// method that is not static gives CALL_ERROR_INSTANCE_IS_NULL.
	static void call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	bool has_method(const StringName &p_method) const;
	// Appends the value's methods (an object's, or the built-in ones of the
	// value's type in registration order).
	void get_method_list(List<MethodInfo, DefaultAllocator> *p_list) const;

	// The built-in methods of a type, by name. Every query reports a type
	// outside 0 .. VARIANT_MAX - 1, and all but has_builtin_method report a
	// name the type lacks; both then give the neutral value (null, 0, NIL,
	// false, empty).
	static bool has_builtin_method(Variant::Type p_type, const StringName &p_method);
	static BuiltinValidatedCallFunc get_validated_builtin_method(Variant::Type p_type, const StringName &p_method);
	static BuiltinPtrCallFunc get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method);
	static MethodInfo get_builtin_method_info(Variant::Type p_type, const StringName &p_method);
	static int get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method);
	// NIL for a parameter that takes any value; a position outside the
	// parameters is reported.
	static Variant::Type get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument);
	// Parameters are known by position: "arg1", "arg2"... for any position.
	static String get_builtin_method_argument_name(Variant::Type p_type, const StringName &p_method, int p_argument);
	static Vector<Variant> get_builtin_method_default_arguments(Variant::Type p_type, const StringName &p_method);
	static bool has_builtin_method_return_value(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_const(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_static(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method);
	// The type's method names in registration order.
	static void get_builtin_method_list(Variant::Type p_type, List<StringName, DefaultAllocator> *p_list);
	// -1 for a bad type.
	static int get_builtin_method_count(Variant::Type p_type);
	// The signature hash by which native extensions find a method.
	static uint32_t get_builtin_method_hash(Variant::Type p_type, const StringName &p_method);
	// The hashes of the method's older signatures, in registration order.
	static Vector<uint32_t> get_builtin_method_compatibility_hashes(Variant::Type p_type, const StringName &p_method);
	// The pointer call of the current or an older signature with that hash;
	// null (unreported) when none has it.
	static BuiltinPtrCallFunc get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash);

	// The named constants and integer enumerations of a type. Only a bad
	// type is reported; names the type lacks give false, -1, empty or
	// nothing.
	static bool has_constant(Variant::Type p_type, const StringName &p_value);
	// INT 0 for a bad type, INT -1 for a name the type lacks; r_valid tells.
	static Variant get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid = nullptr);
	static void get_constants_for_type(Variant::Type p_type, List<StringName, DefaultAllocator> *p_constants);
	static int get_constants_count_for_type(Variant::Type p_type);
	static bool has_enum(Variant::Type p_type, const StringName &p_enum_name);
	static void get_enums_for_type(Variant::Type p_type, List<StringName, DefaultAllocator> *p_enums);
	static void get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName, DefaultAllocator> *p_enumerations);
	static StringName get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration);
	static int get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid = nullptr);

	/* Global utility functions (variant_utility.cpp) */

	enum UtilityCategory : int32_t {
		UTILITY_CATEGORY_MATH,
		UTILITY_CATEGORY_RANDOM,
		UTILITY_CATEGORY_GENERAL,
	};

	// The entry points of a utility function: the checked call (which
	// converts every argument and never refuses one by its type), the
	// validated call (the same conversions, no call error) and the pointer
	// call on raw values. Fixed-argument entries read exactly their own
	// argument count, whatever p_argcount says.
	typedef void (*UtilityCallFunc)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	typedef void (*ValidatedUtilityFunction)(Variant *r_ret, const Variant **p_args, int p_argcount);
	typedef void (*PTRUtilityFunction)(void *r_ret, const void **p_args, int p_argcount);

	// A name that is not registered gives CALL_ERROR_INVALID_METHOD; a fixed
	// signature given the wrong count gives too many or too few arguments.
	static void call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static bool has_utility_function(const StringName &p_name);
	static ValidatedUtilityFunction get_validated_utility_function(const StringName &p_name);
	static PTRUtilityFunction get_ptr_utility_function(const StringName &p_name);
	static UtilityCategory get_utility_function_category(const StringName &p_name);
	static MethodInfo get_utility_function_info(const StringName &p_name);
	static int get_utility_function_argument_count(const StringName &p_name);
	static Type get_utility_function_argument_type(const StringName &p_name, int p_arg);
	static String get_utility_function_argument_name(const StringName &p_name, int p_arg);
	static bool has_utility_function_return_value(const StringName &p_name);
	static Type get_utility_function_return_type(const StringName &p_name);
	static bool is_utility_function_vararg(const StringName &p_name);
	// The hash of the signature (not of the name).
	static uint32_t get_utility_function_hash(const StringName &p_name);
	static void get_utility_function_list(List<StringName, DefaultAllocator> *r_functions);
	static int get_utility_function_count();
	static void register_utility_functions();
	static void unregister_utility_functions();

	// A copy that shares nothing a plain copy would share: arrays,
	// dictionaries and packed arrays are new, their elements copied deeply
	// when p_deep is set.
	Variant duplicate(bool p_deep = false) const;
	// A deep copy; p_deep_subresources_mode (0 to 2) tells what happens to
	// the resources met inside.
	Variant duplicate_deep(int p_deep_subresources_mode) const;
	// The worker of both; containers call it for their elements one level
	// deeper.
	Variant recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;

	bool is_zero() const;
	bool is_one() const;
	// The value's truth: not is_zero().
	QUARN_FORCE_INLINE bool booleanize() const { return !is_zero(); }
	// Resets the value to its type's zero, in place.
	void zero();

	/* Text (variant_text.cpp) */

	String stringify(int p_recursion_count = 0) const;
	// The text of a failed call of p_method on p_base (which may be null).
	static String get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);
	static String get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);
	static String get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);

	/* Operators (variant_op*.cpp) */

	// The three calling forms of an operator cell: on any values (setting the
	// result's type and a validity flag); on values known to hold the cell's
	// types, into a result already of the cell's result type; on raw values
	// (see VariantPayloadAccess).
	typedef void (*OperatorEvaluator)(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid);
	typedef void (*ValidatedOperatorEvaluator)(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	typedef void (*PtrOperatorEvaluator)(const void *p_left, const void *p_right, void *r_ret);

	// p_a op p_b (p_b a NIL value for the unary operators). An unsupported
	// pair gives r_valid false and a NIL result; a failing operation (a zero
	// divisor, a formatting error) r_valid false and its error text.
	static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid);
	// The cell's result type; NIL for an unsupported pair.
	static Type get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b);
	// The cell's forms; null for an unsupported pair.
	static ValidatedOperatorEvaluator get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	static PtrOperatorEvaluator get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	// "==", "unary-", "and", "in" and so on.
	static String get_operator_name(Operator p_op);
	// Whether p_index is in this value (the "in" operator).
	bool in(const Variant &p_index, bool *r_valid = nullptr) const;

	/* Constructors and destructors (variant_construct*.cpp, variant_destruct.cpp) */

	// The forms of a constructor beside the checked one that construct()
	// picks: on arguments known to hold the declared types, and on raw values
	// constructed in place at p_base (uninitialised storage).
	typedef void (*ValidatedConstructor)(Variant *r_base, const Variant **p_args);
	typedef void (*PtrConstructor)(void *p_base, const void **p_args);
	// Ends a raw value in place.
	typedef void (*PtrDestructor)(void *p_base);

	// Makes r_base a value of p_type from the arguments, through the first
	// constructor of that argument count whose declared types admit them
	// (strict conversion); r_error.error is CALL_ERROR_INVALID_METHOD when
	// none does. Callers pass r_error holding CALL_OK.
	static void construct(Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static int get_constructor_count(Type p_type);
	static ValidatedConstructor get_validated_constructor(Type p_type, int p_constructor);
	static PtrConstructor get_ptr_constructor(Type p_type, int p_constructor);
	static int get_constructor_argument_count(Type p_type, int p_constructor);
	static Type get_constructor_argument_type(Type p_type, int p_constructor, int p_argument);
	static String get_constructor_argument_name(Type p_type, int p_constructor, int p_argument);
	// Appends one description per constructor, named after the type.
	static void get_constructor_list(Type p_type, List<MethodInfo, DefaultAllocator> *r_list);
	// Null for the types whose raw values own nothing.
	static PtrDestructor get_ptr_destructor(Type p_type);
	static bool has_destructor(Type p_type);

	// The steps of register_types and unregister_types for these tables.
	static void setup_operator_tables();
	static void clear_operator_tables();
	static void register_constructors();
	static void register_destructors();
	static void unregister_destructors();
	// Fills the built-in method, constant and enumeration tables once, in
	// registration order; the second frees them.
	static void register_variant_methods();
	static void unregister_variant_methods();

	/* Construction, copy and release (variant.cpp) */

	// Makes this value a copy of another, whatever the two types.
	void reference(const Variant &p_variant);
	// Releases the payload; the value becomes NIL.
	QUARN_FORCE_INLINE void clear() {
		if (needs_deinit[type]) {
			_clear_internal();
		}
		type = NIL;
	}

	// The value-type tables (operators, built-in methods, members,
	// constructors, destructors, utility functions), built once at start-up
	// on the main thread and released at shutdown.
	static void register_types();
	static void unregister_types();

	QUARN_FORCE_INLINE Variant() { _zero_payload(); }

	Variant(bool p_bool) {
		_zero_payload();
		type = BOOL;
		_data._bool = p_bool;
	}
	Variant(int8_t p_int) { _init_int(int64_t(p_int)); }
	Variant(int16_t p_int) { _init_int(int64_t(p_int)); }
	Variant(int32_t p_int) { _init_int(int64_t(p_int)); }
	Variant(int64_t p_int) { _init_int(p_int); }
	Variant(long long p_int) { _init_int(int64_t(p_int)); }
	Variant(uint8_t p_int) { _init_int(int64_t(p_int)); }
	Variant(uint16_t p_int) { _init_int(int64_t(p_int)); }
	Variant(uint32_t p_int) { _init_int(int64_t(p_int)); }
	Variant(uint64_t p_int) { _init_int(int64_t(p_int)); }
	Variant(unsigned long long p_int) { _init_int(int64_t(p_int)); }
	Variant(char32_t p_char) { _init_int(int64_t(uint32_t(p_char))); }
	Variant(const ObjectID &p_id) { _init_int(int64_t(uint64_t(p_id))); }
	Variant(float p_float) {
		_zero_payload();
		type = FLOAT;
		_data._float = double(p_float);
	}
	Variant(double p_float) {
		_zero_payload();
		type = FLOAT;
		_data._float = p_float;
	}

	Variant(const String &p_string);
	Variant(const char *p_string);
	Variant(const char32_t *p_string);
	Variant(const StringName &p_string);
	Variant(const NodePath &p_node_path);
	Variant(const Vector2 &p_vector2);
	Variant(const Vector2i &p_vector2i);
	Variant(const Rect2 &p_rect2);
	Variant(const Rect2i &p_rect2i);
	Variant(const Vector3 &p_vector3);
	Variant(const Vector3i &p_vector3i);
	Variant(const Vector4 &p_vector4);
	Variant(const Vector4i &p_vector4i);
	Variant(const Plane &p_plane);
	Variant(const Quaternion &p_quaternion);
	Variant(const Color &p_color);
	Variant(const Transform2D &p_transform);
	Variant(const ::AABB &p_aabb);
	Variant(const Basis &p_basis);
	Variant(const Transform3D &p_transform);
	Variant(const Projection &p_projection);
	Variant(const ::RID &p_rid);
	// The address's text form, a STRING value.
	Variant(const IPAddress &p_address);
	Variant(const Object *p_object);
	Variant(const Callable &p_callable);
	Variant(const Signal &p_signal);
	Variant(const Dictionary &p_dictionary);
	Variant(const Array &p_array);
	Variant(std::initializer_list<Variant> p_init);
	Variant(const Vector<Variant> &p_array);
	Variant(const Vector<::RID> &p_array);
	Variant(const Vector<Plane> &p_array);
	Variant(const Vector<StringName> &p_array);
	Variant(const Vector<Face3> &p_face_array);

	Variant(const PackedByteArray &p_byte_array);
	Variant(const PackedInt32Array &p_int32_array);
	Variant(const PackedInt64Array &p_int64_array);
	Variant(const PackedFloat32Array &p_float32_array);
	Variant(const PackedFloat64Array &p_float64_array);
	Variant(const PackedStringArray &p_string_array);
	Variant(const PackedVector2Array &p_vector2_array);
	Variant(const PackedVector3Array &p_vector3_array);
	Variant(const PackedColorArray &p_color_array);
	Variant(const PackedVector4Array &p_vector4_array);

	Variant(const Variant &p_variant) {
		if (!needs_deinit[p_variant.type]) {
			type = p_variant.type;
			_data = p_variant._data;
		} else {
			_zero_payload();
			reference(p_variant);
		}
	}
	Variant(Variant &&p_variant) {
		type = p_variant.type;
		_data = p_variant._data;
		p_variant.type = NIL;
	}

	Variant &operator=(const Variant &p_variant) {
		if (this == &p_variant) {
			return *this;
		}
		if (!needs_deinit[type] && !needs_deinit[p_variant.type]) {
			type = p_variant.type;
			_data = p_variant._data;
		} else {
			_assign(p_variant);
		}
		return *this;
	}
	Variant &operator=(Variant &&p_variant) {
		if (this == &p_variant) {
			return *this;
		}
		if (needs_deinit[type]) {
			_clear_internal();
		}
		type = p_variant.type;
		_data = p_variant._data;
		p_variant.type = NIL;
		return *this;
	}

	QUARN_FORCE_INLINE ~Variant() {
		if (needs_deinit[type]) {
			_clear_internal();
		}
	}

private:
	QUARN_FORCE_INLINE void _init_int(int64_t p_int) {
		_zero_payload();
		type = INT;
		_data._int = p_int;
	}
};

static_assert(sizeof(Variant) == 24, "A Variant is a 32-bit tag and a 16-byte payload.");

// Reports a failed call of a built-in method of a value (invalid argument,
// invalid method or too many arguments; other errors report nothing).
void _variant_call_error(const Variant &p_value, const String &p_method, Callable::CallError &p_error);

// The hasher and comparators of hash containers keyed by Variant.
struct VariantHasher {
	static QUARN_FORCE_INLINE uint32_t hash(const Variant &p_variant) { return p_variant.hash(); }
};

struct VariantComparator {
	static QUARN_FORCE_INLINE bool compare(const Variant &p_lhs, const Variant &p_rhs) { return p_lhs.hash_compare(p_rhs); }
};

struct StringLikeVariantComparator {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs) { return Variant::string_like_equal(p_lhs, p_rhs); }
};

struct StringLikeVariantOrder {
	bool operator()(const Variant &p_lhs, const Variant &p_rhs) const { return Variant::string_like_less(p_lhs, p_rhs); }
};

// Native values converted to Variants for a call, with the array of
// pointers to them that the array forms of calls take (null for none). Both
// live on the caller's stack.
template <typename... VarArgs>
class VariantArgs {
	// One extra value keeps the arrays from being empty.
	const Variant values[sizeof...(VarArgs) + 1];
	const Variant *pointers[sizeof...(VarArgs) + 1];

public:
	static constexpr int COUNT = int(sizeof...(VarArgs));

	const Variant **get() { return COUNT == 0 ? nullptr : pointers; }

	explicit VariantArgs(VarArgs... p_args) :
			values { Variant(p_args)..., Variant() } {
		for (int i = 0; i < COUNT; i++) {
			pointers[i] = &values[i];
		}
	}
	VariantArgs(const VariantArgs &) = delete;
	VariantArgs &operator=(const VariantArgs &) = delete;
};

template <typename... VarArgs>
Variant Callable::call(VarArgs... p_args) const {
	VariantArgs<VarArgs...> args(p_args...);
	Variant ret;
	CallError ce;
	callp(args.get(), args.COUNT, ret, ce);
	return ret;
}

template <typename... VarArgs>
void Callable::call_deferred(VarArgs... p_args) const {
	VariantArgs<VarArgs...> args(p_args...);
	call_deferredp(args.get(), args.COUNT);
}

template <typename... VarArgs>
Callable Callable::bind(VarArgs... p_args) const {
	VariantArgs<VarArgs...> args(p_args...);
	return bindp(args.get(), args.COUNT);
}

// The text forms of the values joined by single spaces; "" for none.
String _stringify_variants(Span<Variant> p_values);

// Prints any values that convert to `Variant` as one line: their text forms
// joined by single spaces. Arguments that are all text take the plain form in
// print_string.h, which gives the same line without building values.
template <typename... Args, std::enable_if_t<!(std::is_constructible_v<String, const Args &> && ...), int> = 0>
void print_line(const Args &...p_args) {
	const Variant values[] = { Variant(p_args)... };
	_print_line(_stringify_variants(Span<Variant>(values, sizeof...(Args))));
}
