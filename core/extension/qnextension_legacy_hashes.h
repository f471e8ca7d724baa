#pragma once

// The legacy method-hash table: for methods whose signature changed, the
// hash an older library asks with mapped to the hash of the current method,
// so a library built against the older interface still finds the method.
// Built by the extension manager's constructor and cleared by its
// destructor; read-only in between.

#include "core/string/string_name.h"

class Array;

class LegacyMethodHashes {
public:
	static void initialize();
	static void finalize();
	// The current hash of p_class::p_method asked with p_legacy_hash; the
	// class's own rows only, not its ancestors'.
	static bool lookup_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash);
	// Appends the legacy hashes of one method; with p_check, only those whose
	// current hash names a method of the class or its ancestors.
	static bool get_legacy_hashes(const StringName &p_class, const StringName &p_method, Array &r_hashes, bool p_check = true);
	// How many classes have rows (0 while the table is not built).
	static uint32_t get_class_count();
};
