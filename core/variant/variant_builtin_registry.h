#pragma once

// The registry of the built-in methods of the value types ("length" of a
// String, "dot" of a Vector3, ...), with their named constants and integer
// enumerations. Each type keeps a table from method name to
// BuiltinMethodInfo, its method names in registration order (the order of
// every listing) and a table of older signatures kept for native extensions.
//
// The tables are filled once at start-up on the main thread by
// Variant::register_variant_methods, which runs one registration function
// per family of types, then the constants; afterwards they are only read,
// from any thread, until Variant::unregister_variant_methods frees them.
//
// A registration source describes each method with a
// BuiltinMethodDescriptor, usually made by the templates of
// core/variant/variant_builtin_bind.h from the implementing operation.

#include "core/variant/variant.h"

// What registration needs to know of one method besides its name, its
// argument names and its defaults: the entry points, the flags, the result
// and the parameters.
struct BuiltinMethodDescriptor {
	Variant::BuiltinCallFunc call = nullptr;
	Variant::BuiltinValidatedCallFunc validated_call = nullptr;
	Variant::BuiltinPtrCallFunc ptrcall = nullptr;
	bool is_const = false;
	bool is_static = false;
	bool has_return_value = false;
	bool is_vararg = false;
	// NIL with has_return_value set: any value may come back.
	Variant::Type return_type = Variant::NIL;
	// For a vararg method, the fixed leading parameters.
	int argument_count = 0;
	Variant::BuiltinArgTypeFunc get_argument_type = nullptr;
};

// The record of one built-in method of one type.
struct BuiltinMethodInfo : public BuiltinMethodDescriptor {
	// The defaults of the last parameters, in parameter order.
	Vector<Variant> default_arguments;
	// Not read by any query: parameters are known by position.
	Vector<String> argument_names;

	// The 32-bit signature hash: the flags, the result type and the
	// parameter types (not the name, the owner or the defaults).
	uint32_t get_hash() const;
};

// Allocates the empty per-type tables (constants, enumerations, methods,
// name lists, older signatures); first in the registration sequence.
void init_builtin_method_tables();
// Releases every table; no query may run afterwards.
void free_builtin_method_tables();

// Adds a method to a type. A name the type already has is reported and
// refused: the first registration stays.
void register_builtin_method(Variant::Type p_type, const char *p_name, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments, const BuiltinMethodDescriptor &p_descriptor);
// Adds an older signature of a method the type already has (reported and
// refused otherwise); the current record and the listing stay as they are.
void register_builtin_compat_method(Variant::Type p_type, const char *p_name, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments, const BuiltinMethodDescriptor &p_descriptor);

// A named constant of a type; a repeated name replaces the value.
void register_value_constant(Variant::Type p_type, const StringName &p_name, const Variant &p_value);
// A value of a type's enumeration, created with its first value; a repeated
// value name replaces the earlier one.
void register_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_name, int p_value);

// The registration steps, one per family of types (one source file each),
// run by Variant::register_variant_methods in this order.
void register_vector_builtin_methods(); // variant_call_vector.cpp
void register_string_builtin_methods(); // variant_call_string.cpp
void register_math_builtin_methods(); // variant_call_math.cpp
void register_reference_builtin_methods(); // variant_call_callable.cpp
void register_array_builtin_methods(); // variant_call_array.cpp
void register_dictionary_builtin_methods(); // variant_call_dictionary.cpp
void register_packed_array_builtin_methods(); // variant_call_packed.cpp
void register_value_type_constants(); // variant_call_constants.cpp
