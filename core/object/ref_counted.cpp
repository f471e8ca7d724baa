#include "core/object/ref_counted.h"

#include "core/base/atomic_count.h"
#include "core/object/object_extension.h"
#include "core/object/script_language.h"

#include <thread>

RefCounted::RefCounted() :
		Object(true) {
	_ancestry |= 1u << ANCESTRY_REF_COUNTED;
}

bool RefCounted::init_ref() {
	if (!reference()) {
		return false;
	}
	// The first counted reference takes over the creation reference.
	uint32_t expected = 1;
	if (refcount_init.load(std::memory_order_acquire) == 1 && refcount_init.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
		unreference(); // The count stays at least 1.
	}
	return true;
}

bool RefCounted::reference() {
	const uint32_t rc_val = atomic_increment_unless_zero(refcount);
	if (rc_val == 1 || rc_val == 2) {
		if (script_instance) {
			script_instance->refcount_incremented();
		}
		if (_extension && _extension->ref_callback) {
			_extension->ref_callback(_extension_instance);
		}
		MutexLock lock(_instance_binding_mutex);
		for (uint32_t i = 0; i < _instance_binding_count; i++) {
			if (_instance_bindings[i].reference_binding) {
				_instance_bindings[i].reference_binding(_instance_bindings[i].token, _instance_bindings[i].binding, 1);
			}
		}
	}
	return rc_val != 0;
}

bool RefCounted::unreference() {
	unreferences_in_progress.fetch_add(1, std::memory_order_acq_rel);
	const uint32_t rc_val = refcount.fetch_sub(1, std::memory_order_acq_rel) - 1;
	bool die = rc_val == 0;
	if (rc_val <= 1) {
		if (script_instance) {
			const bool script_ret = script_instance->refcount_decremented();
			die = die && script_ret;
		}
		if (_extension && _extension->unref_callback) {
			_extension->unref_callback(_extension_instance);
		}
		MutexLock lock(_instance_binding_mutex);
		for (uint32_t i = 0; i < _instance_binding_count; i++) {
			if (_instance_bindings[i].reference_binding) {
				const bool binding_ret = _instance_bindings[i].reference_binding(_instance_bindings[i].token, _instance_bindings[i].binding, 0) != 0;
				die = die && binding_ret;
			}
		}
	}
	unreferences_in_progress.fetch_sub(1, std::memory_order_acq_rel);
	if (die) {
		// Another thread may still be inside unreference on this object.
		while (unreferences_in_progress.load(std::memory_order_acquire) != 0) {
			std::this_thread::yield();
		}
		return true;
	}
	return false;
}

int RefCounted::get_reference_count() const {
	return int(refcount.load(std::memory_order_acquire));
}

void RefCounted::rearm_initial_reference() {
	uint32_t count = refcount_init.load(std::memory_order_relaxed);
	while (true) {
		uint32_t next = count + 1;
		if (next == 0) {
			next = 1;
		}
		if (refcount_init.compare_exchange_weak(count, next, std::memory_order_acq_rel, std::memory_order_relaxed)) {
			return;
		}
	}
}

/* WeakRef */

Variant WeakRef::get_ref() const {
	if (ref.is_null()) {
		return Variant();
	}
	Object *obj = ObjectDB::get_instance(ref);
	if (!obj) {
		return Variant();
	}
	RefCounted *r = cast_to<RefCounted>(obj);
	if (r) {
		return Ref<RefCounted>(r);
	}
	return Variant(obj);
}

void WeakRef::set_obj(Object *p_object) {
	ref = p_object ? p_object->get_instance_id() : ObjectID();
}

void WeakRef::set_ref(const Ref<RefCounted> &p_ref) {
	ref = p_ref.is_valid() ? p_ref->get_instance_id() : ObjectID();
}
