#pragma once

// The core's registration with the engine, in the steps start-up calls in
// order: the core classes, constants, names, resource formats and singleton
// objects first (register_core_types, right after the Engine object exists);
// the core project settings once the settings object exists; the first five
// script-visible singletons late in the first stage; the core level of the
// native extensions right after; the remaining core singletons once the
// servers are up. Shutdown undoes this with unregister_core_extensions and,
// after the Engine object is gone, unregister_core_types. All run on the main
// thread, one after the other.

#include "core/string/string_name.h"

void register_core_types();
void register_core_settings();
void register_early_core_singletons();
void register_core_extensions();
void register_core_singletons();
void unregister_core_extensions();
void unregister_core_types();

// Names the engine reads often, interned once by register_core_types and
// released by unregister_core_types; read them as
// `CoreStringName(changed)` rather than interning the text again.
struct CoreStringNameTable {
	// Declared in the table's order; released in reverse.
	const StringName free_ = "free"; // A C library name; hence the underscore.
	const StringName changed = "changed";
	const StringName script = "script";
	const StringName script_changed = "script_changed";
	const StringName _iter_init = "_iter_init";
	const StringName _iter_next = "_iter_next";
	const StringName _iter_get = "_iter_get";
	const StringName get_rid = "get_rid";
	const StringName _to_string = "_to_string";
	const StringName _custom_features = "_custom_features";
	const StringName x = "x";
	const StringName y = "y";
	const StringName z = "z";
	const StringName w = "w";
	const StringName r = "r";
	const StringName g = "g";
	const StringName b = "b";
	const StringName a = "a";
	const StringName position = "position";
	const StringName size = "size";
	const StringName end = "end";
	const StringName basis = "basis";
	const StringName origin = "origin";
	const StringName normal = "normal";
	const StringName d = "d";
	const StringName h = "h";
	const StringName s = "s";
	const StringName v = "v";
	const StringName r8 = "r8";
	const StringName g8 = "g8";
	const StringName b8 = "b8";
	const StringName a8 = "a8";
	const StringName call = "call";
	const StringName call_deferred = "call_deferred";
	const StringName bind = "bind";
	const StringName notification = "notification";
	const StringName property_list_changed = "property_list_changed";
};

// Null outside register_core_types .. unregister_core_types.
extern CoreStringNameTable *core_string_name_table;

#define CoreStringName(m_name) core_string_name_table->m_name
