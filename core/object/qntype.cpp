#include "core/object/qntype.h"

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/object/class_db.h"
#include "core/object/property_info.h"

QNType::QNType(const QNType *p_super_type, StringName p_name) :
		super_type(p_super_type),
		name(std::move(p_name)) {
	name_chain.push_back(name);
	if (super_type) {
		for (const StringName &ancestor : super_type->name_chain) {
			name_chain.push_back(ancestor);
		}
	}
}

QNType::~QNType() {
	for (KeyValue<StringName, EnumInfo *> &kv : self_enum_map) {
		memdelete(kv.value);
	}
	for (KeyValue<StringName, MethodInfo *> &kv : self_signal_map) {
		memdelete(kv.value);
	}
}

void QNType::initialize() {
	ERR_FAIL_COND(init_state != InitState::UNINITIALIZED);
	if (super_type) {
		// The parent's maps are final from now on.
		const_cast<QNType *>(super_type)->init_state = InitState::SEALED;
		constant_map = super_type->constant_map;
		enum_map = super_type->enum_map;
		signal_map = super_type->signal_map;
	}
	init_state = InitState::MUTABLE;
}

StringName QNType::get_super_type_name() const {
	return super_type ? super_type->name : StringName();
}

void QNType::bind_integer_constant(const StringName &p_enum_name, const StringName &p_name, int64_t p_value, bool p_is_bitfield) {
	ERR_FAIL_COND(!Thread::is_main_thread());
	ERR_FAIL_COND(init_state != InitState::MUTABLE);
	ERR_FAIL_COND_MSG(self_constant_map.has(p_name), "Class '" + String(name) + "' already has constant '" + String(p_name) + "'.");

	constant_map.insert(p_name, p_value);
	self_constant_map.insert(p_name, p_value);

	if (p_enum_name.is_empty()) {
		return;
	}
	StringName enum_name = p_enum_name;
	const String enum_text = p_enum_name;
	if (enum_text.contains(".")) {
		// A name qualified by its class files under the bare enumeration.
		enum_name = enum_text.get_slicec('.', 1);
	}
	EnumInfo **existing = self_enum_map.getptr(enum_name);
	if (existing) {
		(*existing)->constants.insert(p_name, p_value);
		(*existing)->is_bitfield = p_is_bitfield;
		return;
	}
	EnumInfo *info = memnew(EnumInfo);
	info->name = enum_name;
	info->constants.insert(p_name, p_value);
	info->is_bitfield = p_is_bitfield;
	self_enum_map.insert(enum_name, info);
	enum_map.insert(enum_name, info);
}

void QNType::add_signal(MethodInfo &&p_signal) {
	ERR_FAIL_COND(!Thread::is_main_thread());
	ERR_FAIL_COND(init_state != InitState::MUTABLE);
	const StringName signal_name = p_signal.name;
	ERR_FAIL_COND_MSG(signal_map.has(signal_name), "Class '" + String(name) + "' already has signal '" + String(signal_name) + "'.");

	MethodInfo *info = memnew(MethodInfo(std::move(p_signal)));
	signal_map.insert(signal_name, info);
	self_signal_map.insert(signal_name, info);
}

QNType *_qntype_create_static(std::atomic<QNType *> &r_slot, BinaryMutex &p_lock, const QNType *p_super, const char *p_name) {
	MutexLock lock(p_lock);
	QNType *type = r_slot.load(std::memory_order_acquire);
	if (type) {
		return type;
	}
	type = memnew(QNType(p_super, StringName(p_name)));
	ClassDB::_add_type_to_autorelease_pool(&r_slot);
	r_slot.store(type, std::memory_order_release);
	return type;
}
