#pragma once

// QNExtension: the resource that stands for one loaded native extension
// library. Its address is the library token the library receives and hands
// back to every class-registration entry. It owns the loader that opened the
// library, the record the library's entry function filled, how far the
// library has been raised through the initialization levels, the records of
// the classes the library registered, its three main-loop callbacks and the
// icon paths of its classes.
//
// Also here: the process-wide registry of interface functions (the table that
// libraries reach through get_proc_address, qnextension_interface.cpp) and
// the class-registration entries of that table.

#include "core/extension/qnextension_interface.h"
#include "core/extension/qnextension_loader.h"
#include "core/io/resource.h"
#include "core/object/object_extension.h"
#include "core/templates/hash_map.h"

class QNExtension : public Resource {
	QNCLASS(QNExtension, Resource);

public:
	enum InitializationLevel : int32_t {
		INITIALIZATION_LEVEL_CORE = QNEXTENSION_INITIALIZATION_CORE,
		INITIALIZATION_LEVEL_SERVERS = QNEXTENSION_INITIALIZATION_SERVERS,
		INITIALIZATION_LEVEL_SCENE = QNEXTENSION_INITIALIZATION_SCENE,
		INITIALIZATION_LEVEL_EDITOR = QNEXTENSION_INITIALIZATION_EDITOR,
	};

	// One class the library registered.
	struct Extension {
		ObjectQNExtension qnextension;
	};

private:
	friend struct QNExtensionRegistration;
	friend class QNExtensionManager;

	Ref<QNExtensionLoader> loader;
	HashMap<StringName, Extension *> extension_classes;
	QNExtensionInitialization initialization = {};
	int32_t level_initialized = -1;
	QNExtensionMainLoopStartupCallback startup_callback = nullptr;
	QNExtensionMainLoopShutdownCallback shutdown_callback = nullptr;
	QNExtensionMainLoopFrameCallback frame_callback = nullptr;
	HashMap<String, String> class_icon_paths;

	Error _open_library_bind(const String &p_path, const String &p_entry_symbol);
	void _close_library_bind() {}
	void _initialize_library_bind(InitializationLevel p_level) {}

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	Error open_library(const String &p_path, const Ref<QNExtensionLoader> &p_loader);
	void close_library();
	bool is_library_open() const;
	InitializationLevel get_minimum_library_initialization_level() const;
	void initialize_library(InitializationLevel p_level);
	void deinitialize_library(InitializationLevel p_level);

	bool editor_can_reload_from_file() override { return false; }

	const Ref<QNExtensionLoader> &get_loader() const { return loader; }
	// What "register_main_loop_callbacks" stores.
	void set_main_loop_callbacks(const QNExtensionMainLoopCallbacks &p_callbacks);
	int32_t get_level_initialized() const { return level_initialized; }
	const HashMap<String, String> &get_class_icon_paths() const { return class_icon_paths; }
	HashMap<String, String> &get_class_icon_paths_for_loader() { return class_icon_paths; }
	// The record of a class this library registered, or null.
	const ObjectQNExtension *get_extension_class(const StringName &p_class) const;
	// The address the library receives as its token.
	QNExtensionClassLibraryPtr get_library_token() { return this; }
	static QNExtension *from_library_token(QNExtensionClassLibraryPtr p_library) { return static_cast<QNExtension *>(p_library); }

	/* The interface function registry */

	static void register_interface_function(const StringName &p_function_name, QNExtensionInterfaceFunctionPtr p_function_pointer);
	static QNExtensionInterfaceFunctionPtr get_interface_function(const StringName &p_function_name);
	static void clear_interface_functions();
	// How many entries the registry holds.
	static uint32_t get_interface_function_count();
	// Fills the registry with every entry of the table, in table order.
	static void register_interface_entries();

	// The project's extension list: "extension_list.cfg" in the project data
	// directory.
	static String get_extension_list_path();

	QNExtension();
	~QNExtension() override;
};

// The lookup function every library receives: the table entry of that name,
// or null with a report.
QNExtensionInterfaceFunctionPtr qnextension_get_proc_address(const char *p_name);
