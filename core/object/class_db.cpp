#include "core/object/class_db.h"

#include "core/base/rw_lock.h"
#include "core/base/thread.h"
#include "core/object/qntype.h"

HashMap<StringName, ClassDB::ClassRecord> ClassDB::classes;
ClassDB::APIType ClassDB::current_api = ClassDB::API_CORE;
LocalVector<std::atomic<QNType *> *> ClassDB::autorelease_pool;
LocalVector<std::atomic<bool> *> ClassDB::initialized_flags;

namespace class_db_local {

RWLock &registry_lock() {
	static RWLock lock;
	return lock;
}

// The registry lock as this thread holds it.
thread_local ClassDB::Locker::Mode lock_state = ClassDB::Locker::NONE;

// Guards the two pools, which classes created on different threads fill.
BinaryMutex &pool_lock() {
	static BinaryMutex lock;
	return lock;
}

} // namespace class_db_local

ClassDB::Locker::Locker(Mode p_mode) {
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

ClassDB::Locker::~Locker() {
	if (taken == READ) {
		class_db_local::registry_lock().read_unlock();
	} else if (taken == WRITE) {
		class_db_local::registry_lock().write_unlock();
	} else {
		return;
	}
	class_db_local::lock_state = NONE;
}

void ClassDB::_add_class(const QNType &p_type, const QNType *p_super_type) {
	Locker lock(Locker::WRITE);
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

bool ClassDB::class_exists(const StringName &p_class) {
	Locker lock(Locker::READ);
	return classes.has(p_class);
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	Locker lock(Locker::READ);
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

StringName ClassDB::get_parent_class(const StringName &p_class) {
	Locker lock(Locker::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, StringName(), "Cannot get class '" + String(p_class) + "'.");
	return ti->qntype->get_super_type_name();
}

StringName ClassDB::get_parent_class_or_empty(const StringName &p_class) {
	Locker lock(Locker::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	if (!ti) {
		return StringName();
	}
	return ti->qntype->get_super_type_name();
}

const QNType *ClassDB::get_qntype(const StringName &p_class) {
	Locker lock(Locker::READ);
	const ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, nullptr);
	return type->qntype;
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
	Locker lock(Locker::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return ti->exposed;
}

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
	Locker lock(Locker::READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, API_NONE, "Cannot get class '" + String(p_class) + "'.");
	return ti->api;
}

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	Locker lock(Locker::READ);
	const ClassRecord *check = classes.getptr(p_class);
	while (check) {
		for (const PropertyInfo &pi : check->property_list) {
			if (p_validator) {
				PropertyInfo validated = pi;
				p_validator->validate_property(validated);
				p_list->push_back(validated);
			} else {
				p_list->push_back(pi);
			}
		}
		if (p_no_inheritance) {
			return;
		}
		check = check->parent_record;
	}
}

Vector<uint32_t> ClassDB::get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Locker lock(Locker::READ);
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

void ClassDB::cleanup() {
	classes.clear();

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
