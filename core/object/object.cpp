#include "core/object/object.h"

#include "core/base/spin_lock.h"
#include "core/base/verbose.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object_extension.h"
#include "core/object/qntype.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

/* Object: life cycle */

void Object::_construct_object(bool p_reference) {
	_ancestry = p_reference ? (1u << ANCESTRY_REF_COUNTED) : 0;
	_block_signals = false;
	_can_translate = true;
	_emitting.store(false, std::memory_order_relaxed);
	_predelete_ok = false;
	_queued_for_deletion = false;
	_instance_id = ObjectDB::add_instance(this);
}

Object::Object() {
	_construct_object(false);
}

Object::Object(bool p_reference) {
	_construct_object(p_reference);
}

void Object::_init_type() {
	_type_cache = &_class_qntype();
	_initialize_class_chain();
}

void Object::_after_construct() {
	if (_uses_signal_mutex()) {
		signal_lock = memnew(Mutex);
	}
	notification(NOTIFICATION_POSTINITIALIZE);
}

bool Object::_before_delete() {
	_predelete_ok = true;
	notification(NOTIFICATION_PREDELETE, true);
	if (!_predelete_ok) {
		return false; // A handler kept the object alive.
	}

	// From here on the type query follows the class part being destroyed.
	_type_cache = nullptr;
	notification(NOTIFICATION_PREDELETE_FINAL, true);

	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
	if (_extension) {
		if (_extension->free_instance_callback) {
			_extension->free_instance_callback(_extension->class_userdata, _extension_instance);
		}
		_extension = nullptr;
		_extension_instance = nullptr;
	}
	return true;
}

void post_initialize_object(Object *p_object) {
	p_object->_init_type();
	p_object->_after_construct();
}

bool predelete_object(Object *p_object) {
	return p_object->_before_delete();
}

Object::~Object() {
	if (_emitting.load(std::memory_order_relaxed)) {
		ERR_PRINT("Object '" + to_string() + "' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.");
	}

	_clear_connections();

	if (_instance_id.is_valid()) {
		ObjectDB::remove_instance(_instance_id);
		_instance_id = ObjectID();
	}
	_predelete_ok = true;

	if (_instance_bindings) {
		for (uint32_t i = 0; i < _instance_binding_count; i++) {
			if (_instance_bindings[i].free_binding) {
				_instance_bindings[i].free_binding(_instance_bindings[i].token, this, _instance_bindings[i].binding);
			}
		}
		Memory::free_static(_instance_bindings, false);
		_instance_bindings = nullptr;
	}

	if (signal_lock) {
		memdelete(signal_lock);
		signal_lock = nullptr;
	}
}

void Object::detach_from_database() {
	if (_instance_id.is_valid()) {
		ObjectDB::remove_instance(_instance_id);
		_instance_id = ObjectID();
	}
}

void Object::cancel_free() {
	_predelete_ok = false;
}

/* Object: type */

std::atomic<QNType *> &Object::_qntype_static_slot() {
	static std::atomic<QNType *> slot { nullptr };
	return slot;
}

BinaryMutex &Object::_qntype_static_lock() {
	static BinaryMutex lock;
	return lock;
}

const QNType &Object::get_qntype_static() {
	QNType *type = _qntype_static_slot().load(std::memory_order_acquire);
	if (QUARN_LIKELY(type)) {
		return *type;
	}
	return *_qntype_create_static(_qntype_static_slot(), _qntype_static_lock(), nullptr, "Object");
}

namespace object_local {

std::atomic<bool> &object_class_initialized() {
	static std::atomic<bool> initialized { false };
	return initialized;
}

Mutex &object_class_initialize_lock() {
	static Mutex lock;
	return lock;
}

} // namespace object_local

void Object::initialize_class() {
	if (QUARN_LIKELY(object_local::object_class_initialized().load(std::memory_order_acquire))) {
		return;
	}
	_initialize_class_static(object_local::object_class_initialized(), object_local::object_class_initialize_lock(), nullptr, get_qntype_static(), nullptr, &Object::_bind_methods, nullptr);
}

const QNType &Object::get_qntype() const {
	if (_type_cache) {
		return *_type_cache;
	}
	return _class_qntype();
}

const StringName &Object::get_qntype_name() const {
	return get_qntype().get_name();
}

String Object::get_class() const {
	return get_qntype_name();
}

bool Object::is_class(const StringName &p_class) const {
	for (const StringName &name : get_qntype().get_name_chain()) {
		if (name == p_class) {
			return true;
		}
	}
	return false;
}

bool Object::_is_class_bind_compat(const String &p_class) const {
	for (const StringName &name : get_qntype().get_name_chain()) {
		if (name == p_class) {
			return true;
		}
	}
	return false;
}

void Object::refresh_type_cache() {
	if (_extension) {
		_type_cache = _extension->qntype;
	} else {
		_type_cache = &_class_qntype();
	}
}

String Object::get_class_name_for_saving() const {
	return get_class();
}

StringName Object::get_class_name_for_extension(const QNExtension *p_library) const {
	if (_extension && p_library && _extension->library == p_library) {
		return _extension->class_name;
	}
	StringName class_name = get_qntype_name();
	while (!class_name.is_empty()) {
		if (ClassDB::is_class_exposed(class_name)) {
			return class_name;
		}
		class_name = ClassDB::get_parent_class(class_name);
	}
	return StringName("Object");
}

void Object::_qnvirtual_resolve(uint32_t p_hash, void *&r_function, const StringName &p_name, bool p_skip_compat_check) const {
	void *result = nullptr;
	const ObjectQNExtension *ext = _extension;
	if (ext->get_virtual_data_callback && ext->call_virtual_callback) {
		result = ext->get_virtual_data_callback(ext->class_userdata, &p_name, p_hash);
	} else if (ext->get_virtual_callback) {
		result = reinterpret_cast<void *>(ext->get_virtual_callback(ext->class_userdata, &p_name, p_hash));
	} else if (p_skip_compat_check || ClassDB::get_virtual_method_compatibility_hashes(get_qntype_name(), p_name).is_empty()) {
		if (ext->get_virtual_data_legacy && ext->call_virtual_callback) {
			result = ext->get_virtual_data_legacy(ext->class_userdata, &p_name);
		} else if (ext->get_virtual_legacy) {
			result = reinterpret_cast<void *>(ext->get_virtual_legacy(ext->class_userdata, &p_name));
		}
	}
	// Null stays the mark of "not resolved yet"; all ones means "none".
	r_function = result ? result : reinterpret_cast<void *>(~uintptr_t(0));
}

void Object::_append_class_property_list(const QNType &p_type, List<PropertyInfo> *p_list) const {
	const StringName &class_name = p_type.get_name();
	p_list->push_back(PropertyInfo(Variant::NIL, class_name, PROPERTY_HINT_NONE, class_name, PROPERTY_USAGE_CATEGORY));
	ClassDB::get_property_list(class_name, p_list, true, this);
}

StringName Object::get_translation_domain() const {
	return _translation_domain;
}

void Object::set_translation_domain(const StringName &p_domain) {
	_translation_domain = p_domain;
}

/* Object: instance bindings */

void *Object::get_instance_binding(void *p_token, const BindingCallbacks *p_callbacks) {
	MutexLock lock(_instance_binding_mutex);
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			if (_instance_bindings[i].binding) {
				return _instance_bindings[i].binding;
			}
			break;
		}
	}
	if (!p_callbacks) {
		return nullptr;
	}

	// The capacity is always the next power of two of the count.
	const uint32_t count = _instance_binding_count;
	if (count == 0 || next_power_of_2(count + 1) > next_power_of_2(count)) {
		const uint32_t capacity = count == 0 ? 1 : next_power_of_2(count + 1);
		InstanceBinding *bindings = static_cast<InstanceBinding *>(Memory::realloc_static(_instance_bindings, sizeof(InstanceBinding) * capacity, false));
		ERR_FAIL_NULL_V(bindings, nullptr);
		_instance_bindings = bindings;
	}
	InstanceBinding &record = _instance_bindings[count];
	record.token = p_token;
	record.free_binding = p_callbacks->free_binding;
	record.reference_binding = p_callbacks->reference_binding;
	record.binding = p_callbacks->create_binding ? p_callbacks->create_binding(p_token, this) : nullptr;
	_instance_binding_count++;
	return record.binding;
}

bool Object::has_instance_binding(void *p_token) {
	MutexLock lock(_instance_binding_mutex);
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			return true;
		}
	}
	return false;
}

void Object::free_instance_binding(void *p_token) {
	MutexLock lock(_instance_binding_mutex);
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		if (_instance_bindings[i].token != p_token) {
			continue;
		}
		if (_instance_bindings[i].free_binding) {
			_instance_bindings[i].free_binding(p_token, this, _instance_bindings[i].binding);
		}
		for (uint32_t j = i; j + 1 < _instance_binding_count; j++) {
			_instance_bindings[j] = _instance_bindings[j + 1];
		}
		_instance_bindings[_instance_binding_count - 1] = InstanceBinding();
		_instance_binding_count--;
		return;
	}
}

void Object::set_instance_binding(void *p_token, void *p_binding, const BindingCallbacks *p_callbacks) {
	if (!_instance_bindings) {
		_instance_bindings = static_cast<InstanceBinding *>(Memory::alloc_static(sizeof(InstanceBinding), false));
		ERR_FAIL_NULL(_instance_bindings);
		_instance_bindings[0] = InstanceBinding();
		_instance_binding_count = 1;
	} else {
		ERR_FAIL_COND(_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr);
	}
	_instance_bindings[0].binding = p_binding;
	_instance_bindings[0].token = p_token;
	_instance_bindings[0].free_binding = p_callbacks ? p_callbacks->free_binding : nullptr;
	_instance_bindings[0].reference_binding = p_callbacks ? p_callbacks->reference_binding : nullptr;
}

/* ObjectQNExtension */

void ObjectQNExtension::create_qntype() {
	ERR_FAIL_COND(qntype);
	qntype = memnew(QNType(ClassDB::get_qntype(parent_class_name), class_name));
	qntype->initialize();
}

void ObjectQNExtension::destroy_qntype() {
	ERR_FAIL_COND(!qntype);
	memdelete(qntype);
	qntype = nullptr;
}

ObjectQNExtension::~ObjectQNExtension() {
	if (qntype) {
		memdelete(qntype);
		qntype = nullptr;
	}
}

/* ObjectDB */

SpinLock ObjectDB::spin_lock;
ObjectDB::ObjectSlot *ObjectDB::object_slots = nullptr;
uint32_t ObjectDB::slot_count = 0;
std::atomic<uint32_t> ObjectDB::slot_max { 0 };
uint64_t ObjectDB::validator_counter = 0;

ObjectID ObjectDB::add_instance(Object *p_object) {
	spin_lock.lock();
	uint32_t max = slot_max.load(std::memory_order_relaxed);
	if (QUARN_UNLIKELY(slot_count == max)) {
		CRASH_COND(slot_count == (1 << 24));
		const uint32_t new_slot_max = max > 0 ? max * 2 : 1;
		ObjectSlot *slots = static_cast<ObjectSlot *>(Memory::realloc_static(object_slots, sizeof(ObjectSlot) * new_slot_max, false));
		CRASH_COND_MSG(slots == nullptr, "Out of memory");
		object_slots = slots;
		for (uint32_t i = max; i < new_slot_max; i++) {
			object_slots[i].object = nullptr;
			object_slots[i].is_ref_counted = 0;
			object_slots[i].next_free = i;
			object_slots[i].validator = 0;
		}
		slot_max.store(new_slot_max, std::memory_order_release);
	}

	const uint32_t slot = uint32_t(object_slots[slot_count].next_free);
	if (object_slots[slot].object != nullptr) {
		spin_lock.unlock();
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"object_slots[slot].object != nullptr\" is true. Returning: ObjectID()");
		return ObjectID();
	}
	object_slots[slot].object = p_object;
	object_slots[slot].is_ref_counted = (p_object->_ancestry & (1u << Object::ANCESTRY_REF_COUNTED)) ? 1 : 0;
	validator_counter = (validator_counter + 1) & VALIDATOR_MASK;
	if (QUARN_UNLIKELY(validator_counter == 0)) {
		validator_counter = 1;
	}
	object_slots[slot].validator = validator_counter;

	uint64_t id = validator_counter;
	id <<= SLOT_BITS;
	id |= uint64_t(slot);
	if (object_slots[slot].is_ref_counted) {
		id |= REF_COUNTED_BIT;
	}
	slot_count++;
	spin_lock.unlock();
	return ObjectID(id);
}

void ObjectDB::remove_instance(ObjectID p_id) {
	const uint64_t t = uint64_t(p_id);
	const uint32_t slot = uint32_t(t & SLOT_MASK);

	spin_lock.lock();
	slot_count--;
	object_slots[slot_count].next_free = slot;
	object_slots[slot].validator = 0;
	object_slots[slot].is_ref_counted = 0;
	object_slots[slot].object = nullptr;
	spin_lock.unlock();
}

Object *ObjectDB::get_instance(ObjectID p_instance_id) {
	const uint64_t id = uint64_t(p_instance_id);
	if (id == 0) {
		return nullptr; // The null id names nothing.
	}
	const uint32_t slot = uint32_t(id & SLOT_MASK);
	ERR_FAIL_COND_V(slot >= slot_max.load(std::memory_order_acquire), nullptr);

	const uint64_t validator = (id >> SLOT_BITS) & VALIDATOR_MASK;
	spin_lock.lock();
	Object *object = object_slots[slot].validator == validator ? object_slots[slot].object : nullptr;
	spin_lock.unlock();
	return object;
}

void ObjectDB::visit_live_objects(DebugFunc p_func, void *p_user_data) {
	spin_lock.lock();
	for (uint32_t i = 0, seen = 0; i < slot_max.load(std::memory_order_relaxed) && seen < slot_count; i++) {
		if (object_slots[i].validator) {
			p_func(object_slots[i].object, p_user_data);
			seen++;
		}
	}
	spin_lock.unlock();
}

int ObjectDB::get_object_count() {
	return int(slot_count);
}

void ObjectDB::setup() {
	// The table starts empty; it grows with the first object.
}

void ObjectDB::cleanup() {
	struct Leaked {
		Object *object;
		uint64_t id;
	};
	LocalVector<Leaked> leaked;

	// The leaked objects are read outside the lock: looking at them may call
	// into code that needs the table.
	spin_lock.lock();
	const uint32_t count = slot_count;
	const bool verbose = verbose_printing_enabled();
	if (count > 0 && verbose) {
		const uint32_t max = slot_max.load(std::memory_order_relaxed);
		for (uint32_t i = 0, seen = 0; i < max && seen < count; i++) {
			if (!object_slots[i].validator) {
				continue;
			}
			uint64_t id = uint64_t(i) | (uint64_t(object_slots[i].validator) << SLOT_BITS);
			if (object_slots[i].is_ref_counted) {
				id |= REF_COUNTED_BIT;
			}
			leaked.push_back({ object_slots[i].object, id });
			seen++;
		}
	}
	spin_lock.unlock();

	if (count > 0) {
		WARN_PRINT(itos(count) + " ObjectDB " + (count == 1 ? "instance was" : "instances were") + " leaked at exit (run with `--verbose` for details).");
		if (verbose) {
			for (const Leaked &entry : leaked) {
				String extra_info;
				RefCounted *ref = Object::cast_to<RefCounted>(entry.object);
				if (ref) {
					extra_info = " - Reference count: " + itos(ref->get_reference_count());
				}
				print_line("Leaked instance: " + entry.object->get_class() + ":" + String::num_uint64(entry.id) + extra_info);
			}
			print_line("Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
		}
	}

	spin_lock.lock();
	if (object_slots) {
		Memory::free_static(object_slots, false);
		object_slots = nullptr;
	}
	slot_count = 0;
	slot_max.store(0, std::memory_order_release);
	spin_lock.unlock();
}
