#include "core/object/undo_redo.h"

#include "core/object/class_db_bind.h"
#include "core/os/os.h"
#include "core/string/ustring_error.h"
#include "core/variant/callable_bind.h"

#include <alloca.h>
#include <chrono>

QUARN_VARIANT_ENUM(UndoRedo::MergeMode)

// The checks of every operation that adds to the action being built.
#define QUARN_UNDO_REDO_CHECK_BUILDING() \
	ERR_FAIL_COND(action_level <= 0);    \
	ERR_FAIL_COND((current_action + 1) >= actions.size())

void UndoRedo::Operation::delete_reference() {
	if (type != TYPE_REFERENCE) {
		return;
	}
	if (ref.is_valid()) {
		ref.unref();
	} else {
		Object *obj = ObjectDB::get_instance(object);
		if (obj) {
			memdelete(obj);
		}
	}
}

uint64_t UndoRedo::_get_ticks() {
	const OS *os = OS::get_singleton();
	if (os) {
		return os->get_ticks_usec() / 1000;
	}
	return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void UndoRedo::_discard_redo() {
	if (current_action == actions.size() - 1) {
		return;
	}
	for (int i = current_action + 1; i < actions.size(); i++) {
		for (Operation &op : actions.ptrw()[i].do_ops) {
			op.delete_reference();
		}
	}
	actions.resize(current_action + 1);
}

void UndoRedo::_pop_history_tail() {
	_discard_redo();
	if (actions.is_empty()) {
		return;
	}
	for (Operation &op : actions.ptrw()[0].undo_ops) {
		op.delete_reference();
	}
	actions.remove_at(0);
	if (current_action >= 0) {
		current_action--;
	}
}

void UndoRedo::create_action(const String &p_name, MergeMode p_mode, bool p_backward_undo_ops) {
	const uint64_t ticks = _get_ticks();

	if (action_level == 0) {
		_discard_redo();

		// Merging only happens with the same name, the same order of undo
		// operations and within 800 milliseconds of the last action.
		if (p_mode != MERGE_DISABLE && actions.size() && actions[actions.size() - 1].name == p_name && actions[actions.size() - 1].backward_undo_ops == p_backward_undo_ops && actions[actions.size() - 1].last_tick + 800 > ticks) {
			Action &last = actions.ptrw()[actions.size() - 1];
			current_action = actions.size() - 2;

			if (p_mode == MERGE_ENDS) {
				// Drop the first commit's do-operations that were not kept.
				List<Operation>::Element *E = last.do_ops.front();
				while (E) {
					List<Operation>::Element *next = E->next();
					if (!E->get().force_keep_in_merge_ends) {
						E->get().delete_reference();
						last.do_ops.erase(E);
					}
					E = next;
				}
			}

			merge_total = p_mode == MERGE_ALL ? last.do_ops.size() : 0;

			last.last_tick = ticks;
			if (last.backward_undo_ops) {
				last.undo_ops.reverse();
			}
			merge_mode = p_mode;
			merging = true;
		} else {
			Action new_action;
			new_action.name = p_name;
			new_action.last_tick = ticks;
			new_action.backward_undo_ops = p_backward_undo_ops;
			actions.push_back(new_action);

			merge_mode = MERGE_DISABLE;
			merge_total = 0;
		}
	}

	action_level++;
	force_keep_in_merge_ends = false;
}

void UndoRedo::_reference_object(Operation &r_op, Object *p_object) {
	r_op.object = p_object->get_instance_id();
	RefCounted *ref_counted = Object::cast_to<RefCounted>(p_object);
	if (ref_counted) {
		r_op.ref = Ref<RefCounted>(ref_counted);
	}
}

void UndoRedo::_add_undo(Operation &p_op) {
	p_op.force_keep_in_merge_ends = force_keep_in_merge_ends;
	actions.ptrw()[current_action + 1].undo_ops.push_back(p_op);
}

UndoRedo::Operation UndoRedo::_method_operation(const Callable &p_callable, Object *p_object) {
	Operation op;
	op.type = Operation::TYPE_METHOD;
	op.callable = p_callable;
	op.object = p_callable.get_object_id();
	RefCounted *ref_counted = Object::cast_to<RefCounted>(p_object);
	if (ref_counted) {
		op.ref = Ref<RefCounted>(ref_counted);
	}
	op.name = p_callable.get_method();
	if (op.name == StringName()) {
		// A custom callable: named by its text.
		op.name = StringName(p_callable.operator String());
	}
	return op;
}

void UndoRedo::add_do_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	QUARN_UNDO_REDO_CHECK_BUILDING();
	const ObjectID object_id = p_callable.get_object_id();
	Object *object = ObjectDB::get_instance(object_id);
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);
	actions.ptrw()[current_action + 1].do_ops.push_back(_method_operation(p_callable, object));
}

void UndoRedo::add_undo_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	QUARN_UNDO_REDO_CHECK_BUILDING();
	// With MERGE_ENDS only the first commit's undo-operations count.
	if (!force_keep_in_merge_ends && merge_mode == MERGE_ENDS) {
		return;
	}
	const ObjectID object_id = p_callable.get_object_id();
	Object *object = ObjectDB::get_instance(object_id);
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);
	Operation undo_op = _method_operation(p_callable, object);
	_add_undo(undo_op);
}

void UndoRedo::add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	QUARN_UNDO_REDO_CHECK_BUILDING();
	Operation do_op;
	_reference_object(do_op, p_object);
	do_op.type = Operation::TYPE_PROPERTY;
	do_op.name = p_property;
	do_op.value = p_value;
	actions.ptrw()[current_action + 1].do_ops.push_back(do_op);
}

void UndoRedo::add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	QUARN_UNDO_REDO_CHECK_BUILDING();
	if (!force_keep_in_merge_ends && merge_mode == MERGE_ENDS) {
		return;
	}
	Operation undo_op;
	_reference_object(undo_op, p_object);
	undo_op.type = Operation::TYPE_PROPERTY;
	undo_op.name = p_property;
	undo_op.value = p_value;
	_add_undo(undo_op);
}

void UndoRedo::add_do_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	QUARN_UNDO_REDO_CHECK_BUILDING();
	Operation do_op;
	_reference_object(do_op, p_object);
	do_op.type = Operation::TYPE_REFERENCE;
	actions.ptrw()[current_action + 1].do_ops.push_back(do_op);
}

void UndoRedo::add_undo_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	QUARN_UNDO_REDO_CHECK_BUILDING();
	if (!force_keep_in_merge_ends && merge_mode == MERGE_ENDS) {
		return;
	}
	Operation undo_op;
	_reference_object(undo_op, p_object);
	undo_op.type = Operation::TYPE_REFERENCE;
	_add_undo(undo_op);
}

void UndoRedo::start_force_keep_in_merge_ends() {
	QUARN_UNDO_REDO_CHECK_BUILDING();
	force_keep_in_merge_ends = true;
}

void UndoRedo::end_force_keep_in_merge_ends() {
	QUARN_UNDO_REDO_CHECK_BUILDING();
	force_keep_in_merge_ends = false;
}

bool UndoRedo::is_committing_action() const {
	return committing > 0;
}

void UndoRedo::commit_action(bool p_execute) {
	ERR_FAIL_COND(action_level <= 0);
	action_level--;
	if (action_level > 0) {
		return; // A nested action only joins the outer one.
	}

	const bool add_message = !merging;
	if (merging) {
		version--;
		merging = false;
	}

	if (actions.size() && actions[actions.size() - 1].backward_undo_ops) {
		actions.ptrw()[actions.size() - 1].undo_ops.reverse();
	}

	committing++;
	_redo(p_execute);
	committing--;

	if (max_steps > 0) {
		while (actions.size() > max_steps) {
			_pop_history_tail();
		}
	}

	if (add_message && callback && actions.size() > 0) {
		callback(callback_ud, actions[actions.size() - 1].name);
	}
}

void UndoRedo::_process_operation_list(List<Operation>::Element *E, bool p_execute) {
	for (; E; E = E->next()) {
		Operation &op = E->get();
		Object *obj = ObjectDB::get_instance(op.object);
		if (!obj) {
			// The target is gone (or there never was one): skipped quietly.
			continue;
		}

		switch (op.type) {
			case Operation::TYPE_METHOD: {
				if (p_execute) {
					Callable::CallError ce;
					Variant ret;
					op.callable.callp(nullptr, 0, ret, ce);
					if (ce.error != Callable::CallError::CALL_OK) {
						ERR_PRINT("Error calling UndoRedo method operation '" + String(op.name) + "': " + Variant::get_call_error_text(obj, op.name, nullptr, 0, ce) + ".");
					}
				}
				if (method_callback) {
					Vector<Variant> binds;
					const CallableCustomBind *bind = dynamic_cast<const CallableCustomBind *>(op.callable.get_custom());
					if (bind) {
						binds = bind->get_binds();
					}
					if (binds.is_empty()) {
						method_callback(method_callback_ud, obj, op.name, nullptr, 0);
					} else {
						const Variant **args = (const Variant **)alloca(sizeof(const Variant *) * binds.size());
						for (int i = 0; i < binds.size(); i++) {
							args[i] = &binds[i];
						}
						method_callback(method_callback_ud, obj, op.name, args, binds.size());
					}
				}
			} break;
			case Operation::TYPE_PROPERTY: {
				if (p_execute) {
					obj->set(op.name, op.value);
				}
				if (property_callback) {
					property_callback(prop_callback_ud, obj, op.name, op.value);
				}
			} break;
			case Operation::TYPE_REFERENCE: {
			} break;
		}
	}
}

bool UndoRedo::_redo(bool p_execute) {
	ERR_FAIL_COND_V(action_level > 0, false);
	if ((current_action + 1) >= actions.size()) {
		return false; // Nothing to redo.
	}

	current_action++;

	List<Operation>::Element *start_doops = actions.ptrw()[current_action].do_ops.front();
	while (merge_total) {
		if (!start_doops) {
			break;
		}
		start_doops = start_doops->next();
		merge_total--;
	}

	_process_operation_list(start_doops, p_execute);
	version++;
	emit_signal("version_changed");

	return true;
}

bool UndoRedo::redo() {
	return _redo(true);
}

bool UndoRedo::undo() {
	ERR_FAIL_COND_V(action_level > 0, false);
	if (current_action < 0) {
		return false; // Nothing to undo.
	}
	_process_operation_list(actions.ptrw()[current_action].undo_ops.front(), true);
	current_action--;
	version--;
	emit_signal("version_changed");

	return true;
}

int UndoRedo::get_history_count() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return actions.size();
}

int UndoRedo::get_current_action() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return current_action;
}

String UndoRedo::get_action_name(int p_id) {
	ERR_FAIL_INDEX_V(p_id, actions.size(), "");
	return actions[p_id].name;
}

void UndoRedo::clear_history(bool p_increase_version) {
	ERR_FAIL_COND(action_level > 0);
	_discard_redo();

	while (actions.size()) {
		_pop_history_tail();
	}

	if (p_increase_version) {
		version++;
		emit_signal("version_changed");
	}
}

String UndoRedo::get_current_action_name() const {
	ERR_FAIL_COND_V(action_level > 0, "");
	if (current_action < 0) {
		return "";
	}
	return actions[current_action].name;
}

bool UndoRedo::has_undo() const {
	return current_action >= 0;
}

bool UndoRedo::has_redo() const {
	return (current_action + 1) < actions.size();
}

uint64_t UndoRedo::get_version() const {
	return version;
}

void UndoRedo::set_max_steps(int p_max_steps) {
	max_steps = p_max_steps;
}

int UndoRedo::get_max_steps() const {
	return max_steps;
}

void UndoRedo::set_commit_notify_callback(CommitNotifyCallback p_callback, void *p_ud) {
	callback = p_callback;
	callback_ud = p_ud;
}

void UndoRedo::set_method_notify_callback(MethodNotifyCallback p_method_callback, void *p_ud) {
	method_callback = p_method_callback;
	method_callback_ud = p_ud;
}

void UndoRedo::set_property_notify_callback(PropertyNotifyCallback p_property_callback, void *p_ud) {
	property_callback = p_property_callback;
	prop_callback_ud = p_ud;
}

UndoRedo::~UndoRedo() {
	clear_history();
}

void UndoRedo::_bind_methods() {
	ClassDB::bind_method("create_action", &UndoRedo::create_action, MERGE_DISABLE, false);
	ClassDB::bind_method("commit_action", &UndoRedo::commit_action, true);
	ClassDB::bind_method("is_committing_action", &UndoRedo::is_committing_action);

	ClassDB::bind_method("add_do_method", &UndoRedo::add_do_method);
	ClassDB::bind_method("add_undo_method", &UndoRedo::add_undo_method);
	ClassDB::bind_method("add_do_property", &UndoRedo::add_do_property);
	ClassDB::bind_method("add_undo_property", &UndoRedo::add_undo_property);
	ClassDB::bind_method("add_do_reference", &UndoRedo::add_do_reference);
	ClassDB::bind_method("add_undo_reference", &UndoRedo::add_undo_reference);
	ClassDB::bind_method("start_force_keep_in_merge_ends", &UndoRedo::start_force_keep_in_merge_ends);
	ClassDB::bind_method("end_force_keep_in_merge_ends", &UndoRedo::end_force_keep_in_merge_ends);
	ClassDB::bind_method("get_history_count", &UndoRedo::get_history_count);
	ClassDB::bind_method("get_current_action", &UndoRedo::get_current_action);
	ClassDB::bind_method("get_action_name", &UndoRedo::get_action_name);
	ClassDB::bind_method("clear_history", &UndoRedo::clear_history, true);
	ClassDB::bind_method("get_current_action_name", &UndoRedo::get_current_action_name);
	ClassDB::bind_method("has_undo", &UndoRedo::has_undo);
	ClassDB::bind_method("has_redo", &UndoRedo::has_redo);
	ClassDB::bind_method("get_version", &UndoRedo::get_version);
	ClassDB::bind_method("set_max_steps", &UndoRedo::set_max_steps);
	ClassDB::bind_method("get_max_steps", &UndoRedo::get_max_steps);
	ClassDB::bind_method("redo", &UndoRedo::redo);
	ClassDB::bind_method("undo", &UndoRedo::undo);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "max_steps", PROPERTY_HINT_RANGE, "0,50,1,or_greater"), "set_max_steps", "get_max_steps");

	ClassDB::add_signal(get_class_static(), MethodInfo("version_changed"));

	QUARN_BIND_ENUM_CONSTANT(MERGE_DISABLE);
	QUARN_BIND_ENUM_CONSTANT(MERGE_ENDS);
	QUARN_BIND_ENUM_CONSTANT(MERGE_ALL);
}
