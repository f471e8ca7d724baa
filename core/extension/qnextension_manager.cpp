#include "core/extension/qnextension_manager.h"

#include "core/extension/qnextension_function_loader.h"
#include "core/extension/qnextension_legacy_hashes.h"
#include "core/extension/qnextension_library_loader.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/os/os.h"

QUARN_VARIANT_ENUM(QNExtensionManager::LoadStatus)
QUARN_NATIVE_PTR_TYPE(QNExtensionInitializationFunction)

QNExtensionManager *QNExtensionManager::singleton = nullptr;

QNExtensionManager::QNExtensionManager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	LegacyMethodHashes::initialize();
}

QNExtensionManager::~QNExtensionManager() {
	if (singleton == this) {
		singleton = nullptr;
	}
	LegacyMethodHashes::finalize();
	qnextension_class_icon_paths.clear();
	qnextension_map.clear();
}

/* Loading and unloading */

QNExtensionManager::LoadStatus QNExtensionManager::_load_with_loader(const String &p_path, const Ref<QNExtensionLoader> &p_loader) {
	if (qnextension_map.has(p_path)) {
		return LOAD_STATUS_ALREADY_LOADED;
	}
	Ref<QNExtension> extension;
	extension.instantiate();
	if (extension->open_library(p_path, p_loader) != OK) {
		// The library side has reported why.
		return LOAD_STATUS_FAILED;
	}

	const LoadStatus status = _load_extension_internal(extension, true);
	if (status != LOAD_STATUS_OK) {
		return status;
	}
	if (startup_callback_called && extension->startup_callback) {
		// Loaded after the engine started: its start is now.
		extension->startup_callback();
	}
	extension->set_path(p_path);
	qnextension_map[p_path] = extension;
	return LOAD_STATUS_OK;
}

QNExtensionManager::LoadStatus QNExtensionManager::load_extension(const String &p_path) {
	Ref<QNExtensionLibraryLoader> loader;
	loader.instantiate();
	return _load_with_loader(p_path, loader);
}

QNExtensionManager::LoadStatus QNExtensionManager::load_extension_from_function(const String &p_path, QNExtensionInitializationFunction p_init_func) {
	Ref<QNExtensionFunctionLoader> loader;
	loader.instantiate();
	loader->set_initialization_function(p_init_func);
	return _load_with_loader(p_path, loader);
}

QNExtensionManager::LoadStatus QNExtensionManager::_load_extension_from_function_bind(const String &p_path, QNExtensionConstPtr<const QNExtensionInitializationFunction> p_init_func) {
	// A null address holds no function; the loader refuses the load then.
	const QNExtensionInitializationFunction *function = p_init_func.data;
	return load_extension_from_function(p_path, function ? *function : nullptr);
}

QNExtensionManager::LoadStatus QNExtensionManager::_load_extension_internal(const Ref<QNExtension> &p_extension, bool p_first_load) {
	if (level >= 0) {
		// Catch up with the engine: every level up to the current one.
		for (int32_t i = 0; i <= level; i++) {
			p_extension->initialize_library(QNExtension::InitializationLevel(i));
		}
	}
	for (const KeyValue<String, String> &kv : p_extension->class_icon_paths) {
		qnextension_class_icon_paths[kv.key] = kv.value;
	}
	return LOAD_STATUS_OK;
}

QNExtensionManager::LoadStatus QNExtensionManager::_unload_extension_internal(const Ref<QNExtension> &p_extension) {
	if (level >= 0) {
		for (int32_t i = level; i >= 0; i--) {
			p_extension->deinitialize_library(QNExtension::InitializationLevel(i));
		}
	}
	for (const KeyValue<String, String> &kv : p_extension->class_icon_paths) {
		qnextension_class_icon_paths.erase(kv.key);
	}
	return LOAD_STATUS_OK;
}

QNExtensionManager::LoadStatus QNExtensionManager::reload_extension(const String &p_path) {
	ERR_FAIL_V_MSG(LOAD_STATUS_FAILED, "QNExtensions can only be reloaded in an editor build.");
}

QNExtensionManager::LoadStatus QNExtensionManager::unload_extension(const String &p_path) {
	Ref<QNExtension> *found = qnextension_map.getptr(p_path);
	if (!found) {
		return LOAD_STATUS_NOT_LOADED;
	}
	Ref<QNExtension> extension = *found;
	if (!shutdown_callback_called && extension->shutdown_callback) {
		extension->shutdown_callback();
	}
	const LoadStatus status = _unload_extension_internal(extension);
	if (status != LOAD_STATUS_OK) {
		return status;
	}
	extension->startup_callback = nullptr;
	extension->shutdown_callback = nullptr;
	extension->frame_callback = nullptr;
	qnextension_map.erase(p_path);
	return LOAD_STATUS_OK;
}

bool QNExtensionManager::is_extension_loaded(const String &p_path) const {
	return qnextension_map.has(p_path);
}

PackedStringArray QNExtensionManager::get_loaded_extensions() const {
	PackedStringArray paths;
	for (const KeyValue<String, Ref<QNExtension>> &kv : qnextension_map) {
		paths.push_back(kv.key);
	}
	return paths;
}

Ref<QNExtension> QNExtensionManager::get_extension(const String &p_path) {
	Ref<QNExtension> *E = qnextension_map.getptr(p_path);
	ERR_FAIL_COND_V(!E, Ref<QNExtension>());
	return *E;
}

bool QNExtensionManager::has_class_icon_path(const String &p_class) const {
	return qnextension_class_icon_paths.has(p_class);
}

String QNExtensionManager::get_class_icon_path(const String &p_class) const {
	const String *path = qnextension_class_icon_paths.getptr(p_class);
	return path ? *path : String();
}

/* Levels */

void QNExtensionManager::initialize_extensions(QNExtension::InitializationLevel p_level) {
	ERR_FAIL_COND(int32_t(p_level) - 1 != level);
	for (KeyValue<String, Ref<QNExtension>> &kv : qnextension_map) {
		kv.value->initialize_library(p_level);
		if (p_level == QNExtension::INITIALIZATION_LEVEL_EDITOR) {
			for (const KeyValue<String, String> &icon : kv.value->class_icon_paths) {
				qnextension_class_icon_paths[icon.key] = icon.value;
			}
		}
	}
	level = int32_t(p_level);
}

void QNExtensionManager::deinitialize_extensions(QNExtension::InitializationLevel p_level) {
	ERR_FAIL_COND(int32_t(p_level) != level);
	for (KeyValue<String, Ref<QNExtension>> &kv : qnextension_map) {
		kv.value->deinitialize_library(p_level);
	}
	level = int32_t(p_level) - 1;
}

/* Start-up and the main loop */

void QNExtensionManager::load_extensions() {
	// No list is no error: the project has no extensions.
	Ref<FileAccess> f = FileAccess::open(QNExtension::get_extension_list_path(), FileAccess::READ);
	while (f.is_valid() && !f->eof_reached()) {
		const String s = f->get_line().strip_edges();
		if (s.is_empty()) {
			continue;
		}
		const LoadStatus err = load_extension(s);
		ERR_CONTINUE_MSG(err == LOAD_STATUS_FAILED, "Error loading extension: '" + s + "'.");
	}
	OS::get_singleton()->load_platform_extensions();
}

void QNExtensionManager::run_startup_callbacks() {
	startup_callback_called = true;
	for (const KeyValue<String, Ref<QNExtension>> &kv : qnextension_map) {
		if (kv.value->startup_callback) {
			kv.value->startup_callback();
		}
	}
}

void QNExtensionManager::run_shutdown_callbacks() {
	shutdown_callback_called = true;
	for (const KeyValue<String, Ref<QNExtension>> &kv : qnextension_map) {
		if (kv.value->shutdown_callback) {
			kv.value->shutdown_callback();
		}
	}
}

void QNExtensionManager::run_frame_callbacks() {
	for (const KeyValue<String, Ref<QNExtension>> &kv : qnextension_map) {
		if (kv.value->frame_callback) {
			kv.value->frame_callback();
		}
	}
}

bool QNExtensionManager::sync_extension_list(const HashSet<String> &p_extensions) {
	Vector<String> extensions_added;
	Vector<String> extensions_removed;
	for (const String &path : p_extensions) {
		if (!is_extension_loaded(path)) {
			extensions_added.push_back(path);
		}
	}
	for (const KeyValue<String, Ref<QNExtension>> &kv : qnextension_map) {
		if (!p_extensions.has(kv.key) && !kv.value->get_loader()->library_exists()) {
			extensions_removed.push_back(kv.key);
		}
	}

	const String list_path = QNExtension::get_extension_list_path();
	if (!p_extensions.is_empty()) {
		if (extensions_added.size() || extensions_removed.size()) {
			Ref<FileAccess> f = FileAccess::open(list_path, FileAccess::WRITE);
			if (f.is_valid()) {
				for (const String &path : p_extensions) {
					f->store_line(path);
				}
			}
		}
	} else if (qnextension_map.size() || FileAccess::exists(list_path)) {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
		da->remove(list_path);
	}

	bool needs_restart = false;
	for (const String &path : extensions_added) {
		needs_restart |= load_extension(path) == LOAD_STATUS_NEEDS_RESTART;
	}
	for (const String &path : extensions_removed) {
		needs_restart |= unload_extension(path) == LOAD_STATUS_NEEDS_RESTART;
	}
	return needs_restart;
}

void QNExtensionManager::_bind_methods() {
	ClassDB::bind_method("load_extension", &QNExtensionManager::load_extension);
	ClassDB::bind_method("load_extension_from_function", &QNExtensionManager::_load_extension_from_function_bind);
	ClassDB::bind_method("reload_extension", &QNExtensionManager::reload_extension);
	ClassDB::bind_method("unload_extension", &QNExtensionManager::unload_extension);
	ClassDB::bind_method("is_extension_loaded", &QNExtensionManager::is_extension_loaded);
	ClassDB::bind_method("get_loaded_extensions", &QNExtensionManager::get_loaded_extensions);
	ClassDB::bind_method("get_extension", &QNExtensionManager::get_extension);

	QUARN_BIND_ENUM_CONSTANT(LOAD_STATUS_OK);
	QUARN_BIND_ENUM_CONSTANT(LOAD_STATUS_FAILED);
	QUARN_BIND_ENUM_CONSTANT(LOAD_STATUS_ALREADY_LOADED);
	QUARN_BIND_ENUM_CONSTANT(LOAD_STATUS_NOT_LOADED);
	QUARN_BIND_ENUM_CONSTANT(LOAD_STATUS_NEEDS_RESTART);

	ClassDB::add_signal(get_class_static(), MethodInfo("extensions_reloaded"));
	MethodInfo loaded("extension_loaded");
	loaded.arguments.push_back(PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "QNExtension"));
	ClassDB::add_signal(get_class_static(), loaded);
	MethodInfo unloading("extension_unloading");
	unloading.arguments.push_back(PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "QNExtension"));
	ClassDB::add_signal(get_class_static(), unloading);
}
