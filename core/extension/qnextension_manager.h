#pragma once

// QNExtensionManager: the one registry of loaded native extensions, keyed by
// the path each was loaded from, in load order. It keeps the engine's current
// initialization level and steps every loaded extension through the levels
// as the engine starts and stops, loads the project's extension list at
// start-up, and relays the engine's start, frames and shutdown to the
// main-loop callbacks the extensions registered.

#include "core/extension/qnextension.h"
#include "core/object/object_extension.h"
#include "core/templates/hash_set.h"

class QNExtensionManager : public Object {
	QNCLASS(QNExtensionManager, Object);

public:
	enum LoadStatus : int32_t {
		LOAD_STATUS_OK,
		LOAD_STATUS_FAILED,
		LOAD_STATUS_ALREADY_LOADED,
		LOAD_STATUS_NOT_LOADED,
		LOAD_STATUS_NEEDS_RESTART,
	};

private:
	static QNExtensionManager *singleton;

	int32_t level = -1;
	HashMap<String, Ref<QNExtension>> qnextension_map;
	HashMap<String, String> qnextension_class_icon_paths;
	bool startup_callback_called = false;
	bool shutdown_callback_called = false;

	LoadStatus _load_extension_internal(const Ref<QNExtension> &p_extension, bool p_first_load);
	LoadStatus _unload_extension_internal(const Ref<QNExtension> &p_extension);

	LoadStatus _load_extension_from_function_bind(const String &p_path, QNExtensionConstPtr<const QNExtensionInitializationFunction> p_init_func);

protected:
	static void _bind_methods();

public:
	static QNExtensionManager *get_singleton() { return singleton; }

	LoadStatus load_extension(const String &p_path);
	LoadStatus load_extension_from_function(const String &p_path, QNExtensionInitializationFunction p_init_func);
	LoadStatus _load_with_loader(const String &p_path, const Ref<QNExtensionLoader> &p_loader);
	LoadStatus reload_extension(const String &p_path);
	LoadStatus unload_extension(const String &p_path);
	bool is_extension_loaded(const String &p_path) const;
	PackedStringArray get_loaded_extensions() const;
	Ref<QNExtension> get_extension(const String &p_path);

	bool has_class_icon_path(const String &p_class) const;
	String get_class_icon_path(const String &p_class) const;

	void initialize_extensions(QNExtension::InitializationLevel p_level);
	void deinitialize_extensions(QNExtension::InitializationLevel p_level);
	int32_t get_level() const { return level; }

	void load_extensions();
	void run_startup_callbacks();
	void run_shutdown_callbacks();
	void run_frame_callbacks();

	// Loads and unloads so the loaded set follows p_extensions, and rewrites
	// the list file; true when a restart is needed.
	bool sync_extension_list(const HashSet<String> &p_extensions);

	QNExtensionManager();
	~QNExtensionManager() override;
};
