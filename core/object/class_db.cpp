#include "core/object/class_db.h"

#include "core/base/rw_lock.h"
#include "core/base/thread.h"
#include "core/object/method_bind.h"
#include "core/object/object_extension.h"
#include "core/object/qntype.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"

HashMap<StringName, ClassDB::ClassRecord> ClassDB::classes;
HashMap<StringName, StringName> ClassDB::compatibility_classes;
HashMap<StringName, StringName> ClassDB::resource_extensions;
HashMap<StringName, ClassDB::NativeStruct> ClassDB::native_structs;
HashMap<StringName, HashMap<StringName, Variant>> ClassDB::default_values;
HashSet<StringName> ClassDB::defaults_cached;
ClassDB::APIType ClassDB::current_api = ClassDB::API_CORE;
LocalVector<std::atomic<QNType *> *> ClassDB::autorelease_pool;
LocalVector<std::atomic<bool> *> ClassDB::initialized_flags;

namespace class_db_local {

RWLock &registry_lock() {
	static RWLock lock;
	return lock;
}

// The registry lock as this thread holds it.
thread_local ClassDB::Lock::Mode lock_state = ClassDB::Lock::NONE;

// Guards the two pools, which classes created on different threads fill.
BinaryMutex &pool_lock() {
	static BinaryMutex lock;
	return lock;
}

// Calls p_visit on the record and, unless p_no_inheritance, on each of its
// ancestors in turn, until it answers true; whether one did.
template <typename Visit>
bool walk_chain(const ClassDB::ClassRecord *p_type, bool p_no_inheritance, Visit p_visit) {
	while (p_type) {
		if (p_visit(p_type)) {
			return true;
		}
		if (p_no_inheritance) {
			return false;
		}
		p_type = p_type->parent_record;
	}
	return false;
}

// Orders class names by their text.
struct NameTextLess {
	bool operator()(const StringName &p_a, const StringName &p_b) const { return String(p_a) < String(p_b); }
};

} // namespace class_db_local

/* The registry lock */

ClassDB::Lock::Lock(Mode p_mode) {
	Mode &state = class_db_local::lock_state;
	if (p_mode == READ) {
		if (state != NONE) {
			return; // Either hold is enough to read.
		}
		taken = READ;
		state = READ;
		class_db_local::registry_lock().read_lock();
		return;
	}
	if (state == WRITE) {
		return;
	}
	if (state == READ) {
		CRASH_NOW_MSG("Lock can't be upgraded from read to write.");
	}
	taken = WRITE;
	state = WRITE;
	class_db_local::registry_lock().write_lock();
}

ClassDB::Lock::~Lock() {
	if (taken == READ) {
		class_db_local::registry_lock().read_unlock();
	} else if (taken == WRITE) {
		class_db_local::registry_lock().write_unlock();
	} else {
		return;
	}
	class_db_local::lock_state = NONE;
}

/* Registration */

void ClassDB::_add_class(const QNType &p_type, const QNType *p_super_type) {
	Lock lock(Lock::WRITE);
	const StringName &name = p_type.get_name();
	ERR_FAIL_COND_MSG(classes.has(name), "Class '" + String(name) + "' already exists.");

	ClassRecord &ti = classes[name];
	ti.qntype = &p_type;
	ti.api = current_api;
	if (p_super_type) {
		ERR_FAIL_COND(!classes.has(ti.qntype->get_super_type_name()));
		ti.parent_record = classes.getptr(ti.qntype->get_super_type_name());
	}
}

ClassDB::ClassRecord *ClassDB::get_class_record(const StringName &p_class) {
	return classes.getptr(p_class);
}

void ClassDB::_add_type_to_autorelease_pool(std::atomic<QNType *> *p_slot) {
	MutexLock lock(class_db_local::pool_lock());
	autorelease_pool.push_back(p_slot);
}

void ClassDB::register_extension_class(ObjectQNExtension *p_extension) {
	// The registry lock too, so that queries on other threads never see the
	// table change under them.
	Lock lock(Lock::WRITE);
	lock_global_mutex();
	struct GlobalUnlock {
		~GlobalUnlock() { unlock_global_mutex(); }
	} global_unlock;

	ERR_FAIL_COND_MSG(classes.has(p_extension->class_name), "Class already registered: '" + String(p_extension->class_name) + "'.");
	ERR_FAIL_COND_MSG(!classes.has(p_extension->parent_class_name), "Parent class name for extension class not found: '" + String(p_extension->parent_class_name) + "'.");

	ClassRecord *parent = classes.getptr(p_extension->parent_class_name);

	ClassRecord c;
	c.api = p_extension->editor_class ? API_EDITOR_EXTENSION : API_EXTENSION;
	c.qnextension = p_extension;
	c.is_virtual = p_extension->is_virtual;
	if (!p_extension->is_abstract) {
		// The nearest ancestor that can create objects, through extension
		// classes only.
		ClassRecord *concrete_ancestor = parent;
		while (concrete_ancestor->creation_func == nullptr && concrete_ancestor->parent_record != nullptr && concrete_ancestor->qnextension != nullptr) {
			concrete_ancestor = concrete_ancestor->parent_record;
		}
		ERR_FAIL_NULL_MSG(concrete_ancestor->creation_func, "Extension class '" + String(p_extension->class_name) + "' cannot extend native abstract class '" + String(concrete_ancestor->qntype->get_name()) + "'.");
		c.creation_func = concrete_ancestor->creation_func;
	}
	c.parent_record = parent;
	c.class_tag = parent->class_tag;
	c.exposed = p_extension->is_exposed;
	if (c.exposed) {
		// An exposed class makes its ancestors visible too.
		ClassRecord *ancestor = parent;
		while (ancestor && !ancestor->exposed) {
			ancestor->exposed = true;
			ancestor = classes.getptr(ancestor->qntype->get_super_type_name());
		}
	}
	c.reloadable = p_extension->reloadable;
	c.qntype = p_extension->qntype;

	classes[p_extension->class_name] = c;
}

void ClassDB::unregister_extension_class(const StringName &p_class, bool p_free_method_binds) {
	Lock lock(Lock::WRITE);
	ClassRecord *c = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(c, "Class '" + String(p_class) + "' does not exist.");
	if (p_free_method_binds) {
		for (KeyValue<StringName, MethodBind *> &kv : c->method_map) {
			memdelete(kv.value);
		}
	}
	classes.erase(p_class);
	defaults_cached.erase(p_class);
	default_values.erase(p_class);
}

/* Instantiation */

bool ClassDB::_can_instantiate(const ClassRecord *p_record, bool p_exposed_only) {
	if (!p_record) {
		return false;
	}
	if (p_exposed_only && !p_record->exposed && !(p_record->qnextension && p_record->qnextension->is_exempt_from_exposure)) {
		return false;
	}
	if (p_record->disabled || !p_record->creation_func) {
		return false;
	}
	if (!p_record->qnextension) {
		return true;
	}
	const ObjectQNExtension *ext = p_record->qnextension;
	return ext->create_instance || ext->create_instance2 || ext->create_instance3;
}

ClassDB::ClassRecord *ClassDB::_get_instantiable_record(const StringName &p_class, bool p_exposed_only) {
	ClassRecord *ti = classes.getptr(p_class);
	if (!_can_instantiate(ti, p_exposed_only)) {
		const StringName *replacement = compatibility_classes.getptr(p_class);
		if (replacement) {
			ti = classes.getptr(*replacement);
		}
	}
	return ti;
}

namespace class_db_local {

Object *instantiate_from_extension(const ObjectQNExtension *p_extension, bool p_notify_postinitialize, bool p_initialize_ref) {
	Object *object = nullptr;
	if (p_initialize_ref) {
		if (p_extension->create_instance3) {
			return static_cast<Object *>(p_extension->create_instance3(p_extension->class_userdata, p_notify_postinitialize));
		}
		object = static_cast<Object *>(p_extension->create_instance2(p_extension->class_userdata, p_notify_postinitialize));
		RefCounted *rc = Object::cast_to<RefCounted>(object);
		if (rc) {
			rc->init_ref();
		}
		return object;
	}
	if (p_extension->create_instance2) {
		return static_cast<Object *>(p_extension->create_instance2(p_extension->class_userdata, p_notify_postinitialize));
	}
	object = static_cast<Object *>(p_extension->create_instance3(p_extension->class_userdata, p_notify_postinitialize));
	RefCounted *rc = Object::cast_to<RefCounted>(object);
	if (rc) {
		// The first reference taken later initialises it.
		rc->rearm_initial_reference();
	}
	return object;
}

} // namespace class_db_local

Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_require_real_class, bool p_notify_postinitialize, bool p_exposed_only, bool p_initialize_ref) {
	Object *(*creation_func)(bool) = nullptr;
	const ObjectQNExtension *extension = nullptr;
	{
		Lock lock(Lock::READ);
		ClassRecord *ti = _get_instantiable_record(p_class, p_exposed_only);
		ERR_FAIL_NULL_V_MSG(ti, nullptr, "Cannot get class '" + String(p_class) + "'.");
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, "Class '" + String(p_class) + "' is disabled.");
		if (p_exposed_only && !(ti->qnextension && ti->qnextension->is_exempt_from_exposure)) {
			ERR_FAIL_COND_V_MSG(!ti->exposed, nullptr, "Class '" + String(p_class) + "' isn't exposed.");
		}
		ERR_FAIL_NULL_V_MSG(ti->creation_func, nullptr, "Class '" + String(p_class) + "' or its base class cannot be instantiated.");
		creation_func = ti->creation_func;
		extension = ti->qnextension;
	}
	(void)p_require_real_class;

	if (extension && (extension->create_instance2 || extension->create_instance3)) {
		return class_db_local::instantiate_from_extension(extension, p_notify_postinitialize, p_initialize_ref);
	}
	if (extension && extension->create_instance) {
		return static_cast<Object *>(extension->create_instance(extension->class_userdata));
	}
	if (extension) {
		ERR_FAIL_V_MSG(nullptr, "Internal error; ObjectQNExtension of " + String(p_class) + " has neither create_instance2 nor create_instance3.");
	}
	Object *object = creation_func(p_notify_postinitialize);
	if (p_initialize_ref) {
		RefCounted *rc = Object::cast_to<RefCounted>(object);
		if (rc) {
			rc->init_ref();
		}
	}
	return object;
}

Object *ClassDB::instantiate(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true, true, false);
}

Object *ClassDB::instantiate_strict(const StringName &p_class) {
	return _instantiate_internal(p_class, true, true, true, false);
}

Object *ClassDB::instantiate_without_notification(const StringName &p_class) {
	return _instantiate_internal(p_class, false, false, true, false);
}

Object *ClassDB::instantiate_initialized_reference(const StringName &p_class) {
	return _instantiate_internal(p_class, false, false, true, true);
}

Object *ClassDB::instantiate_any(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true, false, false);
}

bool ClassDB::can_instantiate(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	if (!ti) {
		ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
	}
	return _can_instantiate(ti, true);
}

bool ClassDB::is_abstract(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	if (!ti) {
		ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
	}
	if (ti->creation_func) {
		return false;
	}
	if (!ti->qnextension) {
		return true;
	}
	const ObjectQNExtension *ext = ti->qnextension;
	return !ext->create_instance && !ext->create_instance2 && !ext->create_instance3;
}

bool ClassDB::is_virtual(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	if (!ti) {
		ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
	}
	return _can_instantiate(ti, true) && ti->is_virtual;
}

void ClassDB::set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance) {
	ERR_FAIL_NULL(p_object);
	ObjectQNExtension *extension = nullptr;
	{
		Lock lock(Lock::READ);
		ClassRecord *ti = _get_instantiable_record(p_class, true);
		ERR_FAIL_NULL_MSG(ti, "Cannot get class '" + String(p_class) + "'.");
		ERR_FAIL_COND_MSG(ti->disabled, "Class '" + String(p_class) + "' is disabled.");
		ERR_FAIL_NULL_MSG(ti->qnextension, "Class '" + String(p_class) + "' has no native extension.");
		extension = ti->qnextension;
	}
	p_object->_extension = extension;
	p_object->_extension_instance = p_instance;
	p_object->refresh_type_cache();
}

/* Class queries */

bool ClassDB::class_exists(const StringName &p_class) {
	Lock lock(Lock::READ);
	return classes.has(p_class);
}

void ClassDB::get_class_list(LocalVector<StringName> &p_classes) {
	Lock lock(Lock::READ);
	LocalVector<StringName> names;
	names.reserve(classes.size());
	for (const KeyValue<StringName, ClassRecord> &kv : classes) {
		names.push_back(kv.key);
	}
	names.sort_custom<class_db_local::NameTextLess>();
	for (const StringName &name : names) {
		p_classes.push_back(name);
	}
}

void ClassDB::get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes) {
	Lock lock(Lock::READ);
	for (const KeyValue<StringName, ClassRecord> &kv : classes) {
		if (kv.key != p_class && is_parent_class(kv.key, p_class)) {
			p_classes.push_back(kv.key);
		}
	}
}

void ClassDB::get_direct_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes) {
	Lock lock(Lock::READ);
	for (const KeyValue<StringName, ClassRecord> &kv : classes) {
		if (kv.value.qntype->get_super_type_name() == p_class) {
			p_classes->push_back(kv.key);
		}
	}
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, StringName(), "Cannot get class '" + String(p_class) + "'.");
	return ti->qntype->get_super_type_name();
}

StringName ClassDB::get_parent_class_or_empty(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	if (!ti) {
		return StringName();
	}
	return ti->qntype->get_super_type_name();
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	Lock lock(Lock::READ);
	const ClassRecord *record = classes.getptr(p_class);
	if (!record) {
		return false;
	}
	for (const StringName &name : record->qntype->get_name_chain()) {
		if (name == p_inherits) {
			return true;
		}
	}
	return false;
}

bool ClassDB::get_inheritance_chain(const StringName &p_class, Vector<StringName> &r_result) {
	Lock lock(Lock::READ);
	const ClassRecord *record = classes.getptr(p_class);
	if (!record) {
		return false;
	}
	for (const StringName &name : record->qntype->get_name_chain()) {
		r_result.push_back(name);
	}
	return true;
}

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, API_NONE, "Cannot get class '" + String(p_class) + "'.");
	return ti->api;
}

const QNType *ClassDB::get_qntype(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, nullptr);
	return type->qntype;
}

bool ClassDB::is_extension_class(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	return ti && ti->qnextension;
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return ti->exposed;
}

bool ClassDB::is_class_reloadable(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return ti->reloadable;
}

bool ClassDB::is_class_runtime(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return ti->is_runtime;
}

bool ClassDB::is_class_enabled(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	if (!ti || !ti->creation_func) {
		const StringName *replacement = compatibility_classes.getptr(p_class);
		if (replacement) {
			ti = classes.getptr(*replacement);
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return !ti->disabled;
}

void ClassDB::set_class_enabled(const StringName &p_class, bool p_enable) {
	Lock lock(Lock::WRITE);
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	classes[p_class].disabled = !p_enable;
}

/* Side tables */

void ClassDB::add_compatibility_class(const StringName &p_class, const StringName &p_fallback) {
	Lock lock(Lock::WRITE);
	compatibility_classes[p_class] = p_fallback;
}

StringName ClassDB::get_compatibility_class(const StringName &p_class) {
	const StringName *replacement = compatibility_classes.getptr(p_class);
	return replacement ? *replacement : StringName();
}

StringName ClassDB::get_compatibility_remapped_class(const StringName &p_class) {
	if (classes.has(p_class)) {
		return p_class;
	}
	const StringName *replacement = compatibility_classes.getptr(p_class);
	return replacement ? *replacement : p_class;
}

void ClassDB::add_resource_base_extension(const StringName &p_extension, const StringName &p_class) {
	if (resource_extensions.has(p_extension)) {
		return;
	}
	resource_extensions[p_extension] = p_class;
}

void ClassDB::get_resource_base_extensions(List<String> *p_extensions) {
	for (const KeyValue<StringName, StringName> &kv : resource_extensions) {
		p_extensions->push_back(kv.key);
	}
}

bool ClassDB::is_resource_extension(const StringName &p_extension) {
	return resource_extensions.has(p_extension);
}

void ClassDB::get_extensions_for_type(const StringName &p_class, List<String> *p_extensions) {
	for (const KeyValue<StringName, StringName> &kv : resource_extensions) {
		if (is_parent_class(p_class, kv.value) || is_parent_class(kv.value, p_class)) {
			p_extensions->push_back(kv.key);
		}
	}
}

void ClassDB::register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size) {
	NativeStruct ns;
	ns.ccode = p_code;
	ns.struct_size = p_current_size;
	native_structs[p_name] = ns;
}

void ClassDB::get_native_struct_list(List<StringName> *r_names) {
	for (const KeyValue<StringName, NativeStruct> &kv : native_structs) {
		r_names->push_back(kv.key);
	}
}

String ClassDB::get_native_struct_code(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), String());
	return native_structs[p_name].ccode;
}

uint64_t ClassDB::get_native_struct_size(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), 0);
	return native_structs[p_name].struct_size;
}

void ClassDB::set_property_default(const StringName &p_class, const StringName &p_name, const Variant &p_value) {
	default_values[p_class][p_name] = p_value;
}

void ClassDB::_gather_property_defaults(const StringName &p_class) {
	HashMap<StringName, Variant> &table = default_values[p_class];
	defaults_cached.insert(p_class);

	// A sample of the class. Engine singletons stand for their classes once
	// the engine keeps them.
	Object *sample = nullptr;
	if (can_instantiate(p_class) && !is_virtual(p_class)) {
		sample = instantiate(p_class);
	}
	if (!sample) {
		return;
	}
	List<PropertyInfo> properties;
	sample->get_property_list(&properties);
	for (const PropertyInfo &pi : properties) {
		if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR))) {
			continue;
		}
		const StringName name = pi.name;
		if (table.has(name)) {
			continue; // Values set beforehand win.
		}
		Variant value;
		if (!get_property(sample, name, value)) {
			sample->_get_chain(name, value);
		}
		table[name] = value;
	}
	memdelete(sample);
}

Variant ClassDB::get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid) {
	if (!defaults_cached.has(p_class)) {
		_gather_property_defaults(p_class);
	}
	const HashMap<StringName, Variant> *table = default_values.getptr(p_class);
	const Variant *value = table ? table->getptr(p_property) : nullptr;
	if (r_valid) {
		*r_valid = value != nullptr;
	}
	return value ? *value : Variant();
}

void ClassDB::cleanup_defaults() {
	default_values.clear();
	defaults_cached.clear();
}

const Array &ClassDB::get_default_array_argument() {
	static const Array default_array = []() {
		Array array;
		array.make_read_only();
		return array;
	}();
	return default_array;
}

bool ClassDB::is_default_array_argument(const Array &p_array) {
	return p_array.is_same_instance(get_default_array_argument());
}

/* Methods */

void ClassDB::_bind_compatibility(ClassRecord *p_type, MethodBind *p_method) {
	p_type->compat_method_map[p_method->get_name()].push_back(p_method);
}

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name, const Variant **p_defs, int p_defcount) {
	const StringName mdname = StringName(p_name);
	Lock lock(Lock::WRITE);
	ERR_FAIL_NULL_V(p_bind, nullptr);
	p_bind->set_name(mdname);

	const String instance_type = p_bind->get_instance_class();
	ClassRecord *type = classes.getptr(p_bind->get_instance_class());
	if (!type) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, "Couldn't bind method '" + String(mdname) + "' for instance '" + instance_type + "'.");
	}

	if (p_compatibility) {
		_bind_compatibility(type, p_bind);
	} else {
		if (type->method_map.has(mdname)) {
			memdelete(p_bind);
			ERR_FAIL_V_MSG(nullptr, "Method already bound '" + instance_type + "::" + String(mdname) + "'.");
		}
		type->method_map[mdname] = p_bind;
	}

	Vector<Variant> defvals;
	defvals.resize(p_defcount);
	for (int i = 0; i < p_defcount; i++) {
		defvals.set(i, *p_defs[i]);
	}
	p_bind->set_default_arguments(defvals);
	p_bind->set_hint_flags(p_flags);
	return p_bind;
}

MethodBind *ClassDB::_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility) {
	MethodBind *bind = p_bind;
	bind->set_name(p_name);
	bind->set_default_arguments(p_default_args);

	const String instance_type = bind->get_instance_class();
	ClassRecord *type = classes.getptr(bind->get_instance_class());
	if (!type) {
		memdelete(bind);
		ERR_FAIL_NULL_V(type, nullptr);
	}

	if (p_compatibility) {
		_bind_compatibility(type, bind);
	} else {
		if (type->method_map.has(p_name)) {
			memdelete(bind);
			ERR_FAIL_V_MSG(nullptr, "Method already bound: '" + instance_type + "::" + String(p_name) + "'.");
		}
		type->method_map[p_name] = bind;
	}
	return bind;
}

void ClassDB::_bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility) {
	Lock lock(Lock::WRITE);
	const StringName method_name = p_method->get_name();
	ClassRecord *type = classes.getptr(p_class);
	if (!type) {
		memdelete(p_method);
		ERR_FAIL_MSG("Couldn't bind custom method '" + String(method_name) + "' for instance '" + String(p_class) + "'.");
	}
	if (p_compatibility) {
		_bind_compatibility(type, p_method);
		return;
	}
	if (type->method_map.has(method_name)) {
		memdelete(p_method);
		ERR_FAIL_MSG("Method already bound '" + String(p_class) + "::" + String(method_name) + "'.");
	}
	type->method_map[method_name] = p_method;
}

void ClassDB::bind_method_custom(const StringName &p_class, MethodBind *p_method) {
	_bind_method_custom(p_class, p_method, false);
}

void ClassDB::bind_compatibility_method_custom(const StringName &p_class, MethodBind *p_method) {
	_bind_method_custom(p_class, p_method, true);
}

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	return class_db_local::walk_chain(classes.getptr(p_class), p_no_inheritance, [&](const ClassRecord *p_type) { return p_type->method_map.has(p_method); });
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	while (type) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method) {
			return *method;
		}
		type = type->parent_record;
	}
	return nullptr;
}

MethodBind *ClassDB::get_method_by_hash(const StringName &p_class, const StringName &p_name, uint32_t p_hash, bool *r_method_exists, bool *r_is_deprecated) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	while (type) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			if ((*method)->get_hash() == p_hash) {
				return *method;
			}
		}
		const LocalVector<MethodBind *> *compat = type->compat_method_map.getptr(p_name);
		if (compat) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			for (MethodBind *bind : *compat) {
				if (bind->get_hash() == p_hash) {
					if (r_is_deprecated) {
						*r_is_deprecated = true;
					}
					return bind;
				}
			}
		}
		type = type->parent_record;
	}
	return nullptr;
}

int ClassDB::get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	int count = 0;
	const bool found = class_db_local::walk_chain(classes.getptr(p_class), p_no_inheritance, [&](const ClassRecord *p_type) {
		MethodBind *const *method = p_type->method_map.getptr(p_method);
		if (method && *method) {
			count = (*method)->get_argument_count();
			return true;
		}
		return false;
	});
	if (r_is_valid) {
		*r_is_valid = found;
	}
	return count;
}

MethodInfo ClassDB::_method_info_from_bind(const MethodBind *p_method) {
	MethodInfo info;
	info.name = p_method->get_name();
	info.id = p_method->get_method_id();
	for (int i = 0; i < p_method->get_argument_count(); i++) {
		info.arguments.push_back(p_method->get_argument_info(i));
	}
	info.return_value = p_method->get_return_info();
	info.flags = p_method->get_hint_flags();
	for (int i = 0; i < p_method->get_argument_count(); i++) {
		if (p_method->has_default_argument(i)) {
			info.default_arguments.push_back(p_method->get_default_argument(i));
		}
	}
	return info;
}

void ClassDB::get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	class_db_local::walk_chain(classes.getptr(p_class), p_no_inheritance, [&](const ClassRecord *p_type) {
		if (!p_type->disabled) {
			for (const KeyValue<StringName, MethodBind *> &kv : p_type->method_map) {
				p_methods->push_back(_method_info_from_bind(kv.value));
			}
		}
		return false;
	});
}

void ClassDB::get_method_list_with_compatibility(const StringName &p_class, List<Pair<MethodInfo, uint32_t>> *p_methods, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	class_db_local::walk_chain(classes.getptr(p_class), p_no_inheritance, [&](const ClassRecord *p_type) {
		if (p_type->disabled) {
			return false;
		}
		for (const KeyValue<StringName, MethodBind *> &kv : p_type->method_map) {
			p_methods->push_back(Pair<MethodInfo, uint32_t>(_method_info_from_bind(kv.value), kv.value->get_hash()));
		}
		for (const KeyValue<StringName, LocalVector<MethodBind *>> &kv : p_type->compat_method_map) {
			for (const MethodBind *bind : kv.value) {
				p_methods->push_back(Pair<MethodInfo, uint32_t>(_method_info_from_bind(bind), bind->get_hash()));
			}
		}
		return false;
	});
}

bool ClassDB::get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	return class_db_local::walk_chain(classes.getptr(p_class), p_no_inheritance, [&](const ClassRecord *p_type) {
		MethodBind *const *method = p_type->disabled ? nullptr : p_type->method_map.getptr(p_method);
		if (method && r_info) {
			*r_info = _method_info_from_bind(*method);
		}
		return method != nullptr;
	});
}

Vector<uint32_t> ClassDB::get_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Lock lock(Lock::READ);
	Vector<uint32_t> hashes;
	const ClassRecord *type = classes.getptr(p_class);
	while (type) {
		const LocalVector<MethodBind *> *compat = type->compat_method_map.getptr(p_name);
		if (compat) {
			for (const MethodBind *bind : *compat) {
				hashes.push_back(bind->get_hash());
			}
			break;
		}
		type = type->parent_record;
	}
	return hashes;
}

void ClassDB::set_method_flags(const StringName &p_class, const StringName &p_method, int p_flags) {
	Lock lock(Lock::WRITE);
	ClassRecord *check = classes.getptr(p_class);
	ERR_FAIL_NULL(check);
	ERR_FAIL_COND(!check->method_map.has(p_method));
	check->method_map[p_method]->set_hint_flags(p_flags);
}

/* Overridable virtual methods */

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	Lock lock(Lock::WRITE);
	// Overridable virtuals are reached by name; their descriptions are not
	// kept.
}

void ClassDB::get_virtual_methods(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
}

void ClassDB::add_extension_class_virtual_method(const StringName &p_class, const MethodInfo &p_method) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
}

void ClassDB::add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	Lock lock(Lock::WRITE);
	classes[p_class].virtual_compat_hashes[p_method.name].push_back(p_method.signature_hash());
}

Vector<uint32_t> ClassDB::get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	while (type) {
		const Vector<uint32_t> *hashes = type->virtual_compat_hashes.getptr(p_name);
		if (hashes) {
			return *hashes;
		}
		type = type->parent_record;
	}
	return Vector<uint32_t>();
}

/* Properties */

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index) {
	Lock lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, "Cannot get class \"" + String(p_class) + "\".");

	MethodBind *mb_set = p_setter.is_empty() ? nullptr : get_method(p_class, p_setter);
	MethodBind *mb_get = p_getter.is_empty() ? nullptr : get_method(p_class, p_getter);

	const StringName name = p_pinfo.name;
	type->property_list.push_back(p_pinfo);
	type->property_map[name] = p_pinfo;

	PropertyAccessors accessors;
	accessors.index = p_index;
	accessors.setter = p_setter;
	accessors.getter = p_getter;
	accessors.setter_bind = mb_set;
	accessors.getter_bind = mb_get;
	accessors.type = p_pinfo.type;
	type->property_accessors[name] = accessors;
}

namespace class_db_local {

String group_hint(const String &p_prefix, int p_indent_depth) {
	return p_indent_depth > 0 ? p_prefix + "," + itos(p_indent_depth) : p_prefix;
}

} // namespace class_db_local

void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, "Cannot get class \"" + String(p_class) + "\".");
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, class_db_local::group_hint(p_prefix, p_indent_depth), PROPERTY_USAGE_GROUP));
}

void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, "Cannot get class \"" + String(p_class) + "\".");
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, class_db_local::group_hint(p_prefix, p_indent_depth), PROPERTY_USAGE_SUBGROUP));
}

void ClassDB::add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix) {
	Lock lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, "Cannot get class \"" + String(p_class) + "\".");
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_path, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY, p_array_element_prefix));
}

void ClassDB::add_array_count_property(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage) {
	add_property(p_class, PropertyInfo(Variant::INT, p_count_property, PROPERTY_HINT_NONE, String(), p_count_usage | PROPERTY_USAGE_ARRAY, p_label + "," + p_array_element_prefix), p_count_setter, p_count_getter);
}

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	Lock lock(Lock::READ);
	class_db_local::walk_chain(classes.getptr(p_class), p_no_inheritance, [&](const ClassRecord *p_type) {
		for (const PropertyInfo &pi : p_type->property_list) {
			p_list->push_back(pi);
			if (p_validator) {
				p_validator->validate_property(p_list->back()->get());
			}
		}
		return false;
	});
}

bool ClassDB::get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance, const Object *p_validator) {
	Lock lock(Lock::READ);
	return class_db_local::walk_chain(classes.getptr(p_class), p_no_inheritance, [&](const ClassRecord *p_type) {
		const PropertyInfo *pi = p_type->property_map.getptr(p_property);
		if (pi && r_info) {
			*r_info = *pi;
			if (p_validator) {
				p_validator->validate_property(*r_info);
			}
		}
		return pi != nullptr;
	});
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	return class_db_local::walk_chain(classes.getptr(p_class), p_no_inheritance, [&](const ClassRecord *p_type) { return p_type->property_map.has(p_property); });
}

namespace class_db_local {

const ClassDB::PropertyAccessors *find_accessors(const ClassDB::ClassRecord *p_type, const StringName &p_property) {
	while (p_type) {
		const ClassDB::PropertyAccessors *accessors = p_type->property_accessors.getptr(p_property);
		if (accessors) {
			return accessors;
		}
		p_type = p_type->parent_record;
	}
	return nullptr;
}

} // namespace class_db_local

int ClassDB::get_property_index(const StringName &p_class, const StringName &p_property, bool *r_is_valid) {
	const PropertyAccessors *accessors = class_db_local::find_accessors(classes.getptr(p_class), p_property);
	if (r_is_valid) {
		*r_is_valid = accessors != nullptr;
	}
	return accessors ? accessors->index : -1;
}

Variant::Type ClassDB::get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid) {
	const PropertyAccessors *accessors = class_db_local::find_accessors(classes.getptr(p_class), p_property);
	if (r_is_valid) {
		*r_is_valid = accessors != nullptr;
	}
	return accessors ? accessors->type : Variant::NIL;
}

StringName ClassDB::get_property_setter(const StringName &p_class, const StringName &p_property) {
	const PropertyAccessors *accessors = class_db_local::find_accessors(classes.getptr(p_class), p_property);
	return accessors ? accessors->setter : StringName();
}

StringName ClassDB::get_property_getter(const StringName &p_class, const StringName &p_property) {
	const PropertyAccessors *accessors = class_db_local::find_accessors(classes.getptr(p_class), p_property);
	return accessors ? accessors->getter : StringName();
}

bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
	ERR_FAIL_NULL_V(p_object, false);
	const PropertyAccessors *psg = class_db_local::find_accessors(classes.getptr(p_object->get_qntype_name()), p_property);
	if (!psg) {
		return false;
	}
	if (psg->setter.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return true;
	}

	Callable::CallError ce;
	if (psg->index >= 0) {
		const Variant index = psg->index;
		const Variant *arg[2] = { &index, &p_value };
		if (psg->setter_bind) {
			psg->setter_bind->call(p_object, arg, 2, ce);
		} else {
			p_object->callp(psg->setter, arg, 2, ce);
		}
	} else {
		const Variant *arg[1] = { &p_value };
		if (psg->setter_bind) {
			psg->setter_bind->call(p_object, arg, 1, ce);
		} else {
			p_object->callp(psg->setter, arg, 1, ce);
		}
	}
	if (r_valid) {
		*r_valid = ce.error == Callable::CallError::CALL_OK;
	}
	return true;
}

bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
	ERR_FAIL_NULL_V(p_object, false);
	const ClassRecord *type = classes.getptr(p_object->get_qntype_name());
	while (type) {
		const PropertyAccessors *psg = type->property_accessors.getptr(p_property);
		if (psg) {
			if (psg->getter.is_empty()) {
				return true; // The property cannot be read.
			}
			Callable::CallError ce;
			if (psg->index >= 0) {
				const Variant index = psg->index;
				const Variant *arg[1] = { &index };
				r_value = p_object->callp(psg->getter, arg, 1, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					r_value = Variant();
				}
			} else if (psg->getter_bind) {
				r_value = psg->getter_bind->call(p_object, nullptr, 0, ce);
			} else {
				r_value = p_object->callp(psg->getter, nullptr, 0, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					r_value = Variant();
				}
			}
			return true;
		}

		const int64_t *constant = type->qntype->get_constant_map(true).getptr(p_property);
		if (constant) {
			r_value = *constant;
			return true;
		}
		if (type->method_map.has(p_property)) {
			r_value = Callable(p_object, p_property);
			return true;
		}
		if (type->qntype->get_signal_map(true).has(p_property)) {
			r_value = Signal(p_object, p_property);
			return true;
		}
		type = type->parent_record;
	}

	// Every object can be freed by name.
	if (p_property == StringName("free")) {
		r_value = Callable(p_object, p_property);
		return true;
	}
	return false;
}

/* Signals, constants and enumerations */

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	Lock lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, "Cannot get class \"" + String(p_class) + "\".");
	MethodInfo signal = p_signal;
	const_cast<QNType *>(type->qntype)->add_signal(std::move(signal));
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	return type && type->qntype->get_signal_map(p_no_inheritance).has(p_signal);
}

bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	if (!type) {
		return false;
	}
	MethodInfo *const *signal = type->qntype->get_signal_map(false).getptr(p_signal);
	if (!signal) {
		return false;
	}
	if (r_signal) {
		*r_signal = **signal;
	}
	return true;
}

void ClassDB::get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, "Cannot get class \"" + String(p_class) + "\".");
	for (const KeyValue<StringName, MethodInfo *> &kv : type->qntype->get_signal_map(p_no_inheritance)) {
		p_signals->push_back(*kv.value);
	}
}

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	Lock lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, "Cannot get class \"" + String(p_class) + "\".");
	const_cast<QNType *>(type->qntype)->bind_integer_constant(p_enum, p_name, p_constant, p_is_bitfield);
}

void ClassDB::get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, "Cannot get class \"" + String(p_class) + "\".");
	for (const KeyValue<StringName, int64_t> &kv : type->qntype->get_constant_map(p_no_inheritance)) {
		p_constants->push_back(kv.key);
	}
}

int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	const int64_t *value = type ? type->qntype->get_constant_map(false).getptr(p_name) : nullptr;
	if (p_success) {
		*p_success = value != nullptr;
	}
	return value ? *value : 0;
}

bool ClassDB::has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, false);
	return type->qntype->get_constant_map(p_no_inheritance).has(p_name);
}

StringName ClassDB::get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, StringName());
	for (const KeyValue<StringName, QNType::EnumInfo *> &kv : type->qntype->get_enum_map(p_no_inheritance)) {
		if (kv.value->constants.has(p_name)) {
			return kv.key;
		}
	}
	return StringName();
}

void ClassDB::get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	if (!type) {
		return;
	}
	for (const KeyValue<StringName, QNType::EnumInfo *> &kv : type->qntype->get_enum_map(p_no_inheritance)) {
		p_enums->push_back(kv.key);
	}
}

void ClassDB::get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, "Cannot get class \"" + String(p_class) + "\".");
	QNType::EnumInfo *const *enum_info = type->qntype->get_enum_map(p_no_inheritance).getptr(p_enum);
	ERR_FAIL_NULL(enum_info);
	for (const KeyValue<StringName, int64_t> &kv : (*enum_info)->constants) {
		p_constants->push_back(kv.key);
	}
}

bool ClassDB::has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, false);
	return type->qntype->get_enum_map(p_no_inheritance).has(p_name);
}

bool ClassDB::is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, false);
	QNType::EnumInfo *const *enum_info = type->qntype->get_enum_map(p_no_inheritance).getptr(p_name);
	return enum_info && (*enum_info)->is_bitfield;
}

/* Clean-up */

void ClassDB::cleanup() {
	for (KeyValue<StringName, ClassRecord> &kv : classes) {
		for (KeyValue<StringName, MethodBind *> &method : kv.value.method_map) {
			memdelete(method.value);
		}
		for (KeyValue<StringName, LocalVector<MethodBind *>> &compat : kv.value.compat_method_map) {
			for (MethodBind *bind : compat.value) {
				memdelete(bind);
			}
		}
	}
	classes.clear();
	resource_extensions.clear();
	compatibility_classes.clear();
	native_structs.clear();

	MutexLock lock(class_db_local::pool_lock());
	for (std::atomic<QNType *> *slot : autorelease_pool) {
		QNType *type = slot->exchange(nullptr, std::memory_order_acq_rel);
		if (!type) {
			WARN_PRINT("QNType in autorelease pool was cleaned up before being auto-released. Ignoring.");
			continue;
		}
		memdelete(type);
	}
	autorelease_pool.clear();
	// The classes register again on their next use.
	for (std::atomic<bool> *flag : initialized_flags) {
		flag->store(false, std::memory_order_release);
	}
	initialized_flags.clear();
}

void _initialize_class_static(std::atomic<bool> &r_initialized, Mutex &p_lock, void (*p_parent_initialize)(), const QNType &p_type, const QNType *p_super, void (*p_bind)(), void (*p_bind_compat)()) {
	MutexLock lock(p_lock);
	if (r_initialized.load(std::memory_order_acquire)) {
		return;
	}
#ifndef NDEBUG
	// Constants and signals are refused off the main thread, so a class first
	// registered on a worker would lose them: every engine class registers at
	// start-up, on the main thread.
	CRASH_COND_MSG(!Thread::is_main_thread(), "Class '" + String(p_type.get_name()) + "' was first registered outside the main thread.");
#endif
	if (p_parent_initialize) {
		p_parent_initialize();
	}
	ClassDB::_add_class(p_type, p_super);
	const_cast<QNType &>(p_type).initialize();
	if (p_bind) {
		p_bind();
	}
	if (p_bind_compat) {
		p_bind_compat();
	}
	{
		MutexLock pool_lock(class_db_local::pool_lock());
		ClassDB::initialized_flags.push_back(&r_initialized);
	}
	r_initialized.store(true, std::memory_order_release);
}
