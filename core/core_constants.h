#pragma once

// The global constants: the engine's named integer values that scripts use
// without a class prefix (sides and corners, alignments, key codes and
// modifier masks, mouse and joypad buttons and axes, MIDI messages, error
// codes, property hints and usage flags, method flags, the integer limits,
// the value types and the operators), in one table built at start-up and
// emptied at shutdown. A constant's index is its place in the table.
//
// Each constant belongs to an enumeration, named as the binding descriptions
// name the enumeration type ("Side", "Key", "Variant.Type"), except the
// eleven integer limits, which carry an empty enumeration name.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"

class CoreConstants {
public:
	static void register_global_constants();
	static void unregister_global_constants();

	static int get_global_constant_count();
	// The index must be below the count.
	static StringName get_global_constant_enum(int p_idx);
	static const char *get_global_constant_name(int p_idx);
	static int64_t get_global_constant_value(int p_idx);

	static bool is_global_constant(const StringName &p_name);
	static bool is_global_enum(const StringName &p_enum);
	// -1, with a report, for a name that is not a global constant.
	static int get_global_constant_index(const StringName &p_name);
	// Stores every constant of the enumeration in p_values under its name;
	// other keys stay.
	static void get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values);
};
