// Object: signals, their connections and emission.
//
// A connection lives twice: as a slot in the emitter's signal_map and, when
// the callable has a target object, as an entry of the target's incoming
// connections. Changes that touch both take the signal locks of the two
// objects, lower address first. Emission copies the connections under the
// emitter's lock and calls them without it, so handlers may connect,
// disconnect and emit again.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/qntype.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/vformat.h"

#include <alloca.h>

class Object::SignalLock {
	const Mutex *first = nullptr;
	const Mutex *second = nullptr;

public:
	explicit SignalLock(const Object *p_object) {
		first = p_object ? p_object->signal_lock : nullptr;
		if (first) {
			first->lock();
		}
	}
	SignalLock(const Object *p_a, const Object *p_b) {
		const Mutex *a = p_a ? p_a->signal_lock : nullptr;
		const Mutex *b = p_b ? p_b->signal_lock : nullptr;
		if (a == b) {
			b = nullptr; // One object, or two that share nothing to lock.
		}
		if (a && b && b < a) {
			const Mutex *swap = a;
			a = b;
			b = swap;
		}
		first = a ? a : b;
		second = a ? b : nullptr;
		if (first) {
			first->lock();
		}
		if (second) {
			second->lock();
		}
	}
	~SignalLock() {
		if (second) {
			second->unlock();
		}
		if (first) {
			first->unlock();
		}
	}
	SignalLock(const SignalLock &) = delete;
	SignalLock &operator=(const SignalLock &) = delete;
};

namespace object_signals_local {

// Calls a callable when it is valid, looking its target up once; false,
// with nothing called, when it is not valid.
bool call_if_valid(const Callable &p_callable, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (p_callable.is_custom()) {
		const CallableCustom *custom = p_callable.get_custom();
		if (!custom->is_valid()) {
			return false;
		}
		custom->call(p_args, p_argcount, r_ret, r_error);
		return true;
	}
	Object *target = p_callable.get_object();
	if (!target || !target->has_method(p_callable.get_method())) {
		return false;
	}
	r_ret = target->callp(p_callable.get_method(), p_args, p_argcount, r_error);
	return true;
}

} // namespace object_signals_local

/* Connection */

bool Object::Connection::operator<(const Connection &p_connection) const {
	if (signal == p_connection.signal) {
		return callable < p_connection.callable;
	}
	return signal < p_connection.signal;
}

Object::Connection::operator Variant() const {
	Dictionary d;
	d["signal"] = signal;
	d["callable"] = callable;
	d["flags"] = flags;
	return d;
}

Object::Connection::Connection(const Variant &p_variant) {
	const Dictionary d = p_variant;
	if (d.has("signal")) {
		signal = d["signal"];
	}
	if (d.has("callable")) {
		callable = d["callable"];
	}
	if (d.has("flags")) {
		flags = d["flags"];
	}
}

/* Connecting */

bool Object::_has_class_or_script_signal(const StringName &p_name) const {
	if (get_qntype().get_signal_map(false).has(p_name)) {
		return true;
	}
	if (script_instance) {
		const Ref<Script> script = script_instance->get_script();
		return script.is_valid() && script->has_script_signal(p_name);
	}
	return false;
}

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s': the provided callable is null.", p_signal));

	Object *target_object = p_callable.get_object();
	SignalLock lock(this, target_object);

	if (p_callable.is_standard()) {
		// The target must exist; whether it has the method is found out
		// when the signal is emitted.
		ERR_FAIL_NULL_V_MSG(target_object, ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s' to callable '%s': the callable object is null.", p_signal, p_callable));
	} else {
		ERR_FAIL_COND_V_MSG(!p_callable.is_valid(), ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s': the provided callable is not valid: '%s'.", p_signal, p_callable));
	}

	SignalData *s = signal_map.getptr(p_signal);
	if (!s) {
		const bool signal_is_valid = _has_class_or_script_signal(p_signal);
		ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER, vformat("In Object of type '%s': Attempt to connect nonexistent signal '%s' to callable '%s'.", get_class(), p_signal, p_callable));
		s = &signal_map.insert(p_signal, SignalData())->value;
	}

	const Callable &base = *p_callable.get_base_comparator();
	SignalData::Slot *existing = s->slot_map.getptr(base);
	if (existing) {
		if (p_flags & CONNECT_REFERENCE_COUNTED) {
			existing->reference_count++;
			return OK;
		}
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, vformat("Signal '%s' is already connected to given callable '%s' in that object.", p_signal, p_callable));
	}

	SignalData::Slot slot;
	slot.conn.signal = ::Signal(this, p_signal);
	slot.conn.callable = p_callable;
	slot.conn.flags = p_flags;
	if (target_object) {
		slot.cE = target_object->connections.push_back(slot.conn);
	}
	slot.reference_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
	s->slot_map.insert(base, slot);
	return OK;
}

bool Object::_disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, vformat("Cannot disconnect from '%s': the provided callable is null.", p_signal));

	Object *target_object = p_callable.get_object();
	SignalLock lock(this, target_object);

	SignalData *s = signal_map.getptr(p_signal);
	if (!s) {
		const bool signal_is_valid = _has_class_or_script_signal(p_signal);
		ERR_FAIL_COND_V_MSG(signal_is_valid, false, vformat("Attempt to disconnect a nonexistent connection from '%s'. Signal: '%s', callable: '%s'.", to_string(), p_signal, p_callable));
	}
	ERR_FAIL_NULL_V_MSG(s, false, vformat("Disconnecting nonexistent signal '%s' in '%s'.", p_signal, to_string()));

	const Callable &base = *p_callable.get_base_comparator();
	ERR_FAIL_COND_V_MSG(!s->slot_map.has(*p_callable.get_base_comparator()), false, vformat("Attempt to disconnect a nonexistent connection from '%s'. Signal: '%s', callable: '%s'.", to_string(), p_signal, p_callable));

	SignalData::Slot *slot = s->slot_map.getptr(base);
	if (!p_force) {
		slot->reference_count--;
		if (slot->reference_count > 0) {
			return false; // A reference-counted connection still holds.
		}
	}

	if (slot->cE) {
		Object *slot_target = slot->conn.callable.get_object();
		if (slot_target) {
			slot_target->connections.erase(slot->cE);
		}
	}
	s->slot_map.erase(base);

	// A class signal without connections needs no entry; user and script
	// signals keep theirs.
	if (s->slot_map.is_empty() && get_qntype().get_signal_map(false).has(p_signal)) {
		signal_map.erase(p_signal);
	}
	return true;
}

void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
	_disconnect(p_signal, p_callable);
}

void Object::_disconnect_bind(const StringName &p_signal, const Callable &p_callable) {
	_disconnect(p_signal, p_callable);
}

void Object::_clear_connections() {
	// Outgoing: remove each connection's entry on its target's side.
	while (!signal_map.is_empty()) {
		HashMap<StringName, SignalData>::Iterator first = signal_map.begin();
		for (const KeyValue<Callable, SignalData::Slot> &slot : first->value.slot_map) {
			Object *target = slot.value.conn.callable.get_object();
			if (target && slot.value.cE) {
				SignalLock lock(this, target);
				target->connections.erase(slot.value.cE);
			}
		}
		const StringName name = first->key;
		signal_map.erase(name);
	}

	// Incoming: each emitter drops its connection to this object.
	while (connections.size() > 0) {
		const Connection connection = connections.front()->get();
		Object *emitter = connection.signal.get_object();
		bool disconnected = false;
		if (emitter) {
			disconnected = emitter->_disconnect(connection.signal.get_name(), connection.callable, true);
		}
		if (!disconnected) {
			connections.pop_front(); // Always progress.
		}
	}
}

/* Emission */

Error Object::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
	if (_block_signals) {
		return ERR_CANT_ACQUIRE_RESOURCE;
	}

	// Copies of the connections, so that handlers may change them. Up to
	// five fit here without allocating.
	constexpr uint32_t FIXED_SLOTS = 5;
	Callable fixed_callables[FIXED_SLOTS];
	uint32_t fixed_flags[FIXED_SLOTS];
	Callable *slot_callables = fixed_callables;
	uint32_t *slot_flags = fixed_flags;
	uint32_t slot_count = 0;
	{
		SignalLock lock(this);
		SignalData *s = signal_map.getptr(p_name);
		if (!s) {
			return ERR_UNAVAILABLE; // No connections.
		}
		slot_count = s->slot_map.size();
		if (slot_count > FIXED_SLOTS) {
			slot_callables = memnew_arr(Callable, slot_count);
			slot_flags = slot_callables ? memnew_arr(uint32_t, slot_count) : nullptr;
			if (!slot_flags) {
				if (slot_callables) {
					memdelete_arr(slot_callables);
				}
				ERR_FAIL_V_MSG(ERR_OUT_OF_MEMORY, vformat("Out of memory copying the connections of signal '%s'.", p_name));
			}
		}
		uint32_t i = 0;
		for (const KeyValue<Callable, SignalData::Slot> &slot : s->slot_map) {
			slot_callables[i] = slot.value.conn.callable;
			slot_flags[i] = slot.value.conn.flags;
			i++;
		}
	}

	// One-shot connections go before anything is called.
	for (uint32_t i = 0; i < slot_count; i++) {
		if (slot_flags[i] & CONNECT_ONE_SHOT) {
			_disconnect(p_name, slot_callables[i]);
		}
	}

	// A reference-counted emitter lives until the emission is over.
	RefCounted *ref_counted = has_ancestry(ANCESTRY_REF_COUNTED) ? static_cast<RefCounted *>(this) : nullptr;
	const bool referenced = ref_counted && ref_counted->reference();

	const ObjectID self_id = get_instance_id();
	const Variant **appended_args = static_cast<const Variant **>(alloca(sizeof(Variant *) * (p_argcount + 1)));
	Variant self_variant;
	bool self_variant_made = false;

	Error err = OK;
	for (uint32_t i = 0; i < slot_count; i++) {
		const Callable &callable = slot_callables[i];
		const uint32_t flags = slot_flags[i];
		// Callables that are no longer valid (their target went away during
		// the emission) are skipped.
		const bool deferred = flags & CONNECT_DEFERRED;
		if (deferred && !callable.is_valid()) {
			continue;
		}

		const Variant **args = p_args;
		int argc = p_argcount;
		if (flags & CONNECT_APPEND_SOURCE_OBJECT) {
			// The emitter goes after the arguments the callable keeps.
			const int kept = p_argcount - callable.get_unbound_arguments_count();
			if (kept >= 0) {
				if (!self_variant_made) {
					self_variant = this;
					self_variant_made = true;
				}
				for (int j = 0; j < kept; j++) {
					appended_args[j] = p_args[j];
				}
				appended_args[kept] = &self_variant;
				for (int j = kept; j < p_argcount; j++) {
					appended_args[j + 1] = p_args[j];
				}
				args = appended_args;
				argc = p_argcount + 1;
			}
		}

		if (deferred) {
			CallQueue *queue = MessageQueue::get_singleton();
			ERR_CONTINUE_MSG(!queue, vformat("Cannot defer the call of signal '%s' to callable '%s': there is no message queue.", p_name, callable));
			queue->push_callablep(callable, args, argc, true);
			continue;
		}

		_emitting.store(true, std::memory_order_relaxed);
		Callable::CallError ce;
		Variant ret;
		if (!object_signals_local::call_if_valid(callable, args, argc, ret, ce)) {
			_emitting.store(false, std::memory_order_relaxed);
			continue;
		}

		// A handler may have freed a plain emitter: nothing of it may be
		// touched any more, and nothing else is called.
		if (ObjectDB::get_instance(self_id) != this) {
			if (ce.error != Callable::CallError::CALL_OK) {
				err = ERR_METHOD_NOT_FOUND;
			}
			break;
		}
		_emitting.store(false, std::memory_order_relaxed);

		if (ce.error != Callable::CallError::CALL_OK) {
			Object *target = callable.get_object();
			// Methods of classes the registry does not know (script classes)
			// are not reported when they are missing.
			if (ce.error != Callable::CallError::CALL_ERROR_INVALID_METHOD || !target || ClassDB::class_exists(target->get_qntype_name())) {
				ERR_PRINT(vformat("Error calling from signal '%s' to callable: %s.", p_name, Variant::get_callable_error_text(callable, args, argc, ce)));
			}
			err = ERR_METHOD_NOT_FOUND;
		}
	}

	self_variant = Variant();
	if (slot_callables != fixed_callables) {
		memdelete_arr(slot_callables);
		memdelete_arr(slot_flags);
	}
	if (referenced && ref_counted->unreference()) {
		memdelete(ref_counted);
	}
	return err;
}

Error Object::_emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	if (p_args[0]->get_type() != Variant::STRING_NAME && p_args[0]->get_type() != Variant::STRING) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName signal = *p_args[0];
	return emit_signalp(signal, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1);
}

/* User signals */

void Object::add_user_signal(const MethodInfo &p_signal) {
	ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
	ERR_FAIL_COND_MSG(get_qntype().get_signal_map(false).has(p_signal.name), vformat("User signal's name conflicts with a built-in signal of '%s'.", get_class()));

	SignalLock lock(this);
	ERR_FAIL_COND_MSG(signal_map.has(p_signal.name), vformat("Trying to add already existing signal '%s'.", p_signal.name));
	SignalData s;
	s.user = p_signal;
	signal_map.insert(p_signal.name, s);
}

void Object::_add_user_signal(const String &p_name, const Array &p_args) {
	// The lock covers marking the signal removable as well.
	SignalLock lock(this);

	MethodInfo mi;
	mi.name = p_name;
	for (int i = 0; i < p_args.size(); i++) {
		const Dictionary d = p_args[i];
		PropertyInfo param;
		if (d.has("name")) {
			param.name = d["name"];
		}
		if (d.has("type")) {
			param.type = Variant::Type(int(d["type"]));
		}
		mi.arguments.push_back(param);
	}

	add_user_signal(mi);

	SignalData *s = signal_map.getptr(p_name);
	if (s) {
		s->removable = true;
	}
}

bool Object::has_user_signal(const StringName &p_name) const {
	SignalLock lock(this);
	const SignalData *s = signal_map.getptr(p_name);
	return s && !s->user.name.is_empty();
}

void Object::remove_user_signal(const StringName &p_name) {
	HashMap<Callable, SignalData::Slot> removed;
	{
		SignalLock lock(this);
		SignalData *s = signal_map.getptr(p_name);
		ERR_FAIL_NULL_MSG(s, "Provided signal does not exist.");
		ERR_FAIL_COND_MSG(!s->removable, "Signal is not removable (not added with add_user_signal).");
		removed = s->slot_map;
		signal_map.erase(p_name);
	}
	for (const KeyValue<Callable, SignalData::Slot> &slot : removed) {
		Object *target = slot.value.conn.callable.get_object();
		if (target && slot.value.cE) {
			SignalLock lock(target);
			target->connections.erase(slot.value.cE);
		}
	}
}

/* Queries */

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, vformat("Cannot determine if connected to '%s': the provided callable is null.", p_signal));
	SignalLock lock(this);
	const SignalData *s = signal_map.getptr(p_signal);
	if (s) {
		return s->slot_map.has(*p_callable.get_base_comparator());
	}
	ERR_FAIL_COND_V_MSG(!_has_class_or_script_signal(p_signal), false, vformat("Nonexistent signal: '%s'.", p_signal));
	return false;
}

bool Object::has_connections(const StringName &p_signal) const {
	SignalLock lock(this);
	const SignalData *s = signal_map.getptr(p_signal);
	if (s) {
		return !s->slot_map.is_empty();
	}
	ERR_FAIL_COND_V_MSG(!_has_class_or_script_signal(p_signal), false, vformat("Nonexistent signal: '%s'.", p_signal));
	return false;
}

bool Object::has_signal(const StringName &p_name) const {
	if (script_instance) {
		const Ref<Script> script = script_instance->get_script();
		if (script.is_valid() && script->has_script_signal(p_name)) {
			return true;
		}
	}
	if (get_qntype().get_signal_map(false).has(p_name)) {
		return true;
	}
	return has_user_signal(p_name);
}

void Object::get_signal_list(List<MethodInfo> *p_signals) const {
	SignalLock lock(this);
	if (script_instance) {
		const Ref<Script> script = script_instance->get_script();
		if (script.is_valid()) {
			script->get_script_signal_list(p_signals);
		}
	}
	ClassDB::get_signal_list(get_qntype_name(), p_signals);
	for (const KeyValue<StringName, SignalData> &entry : signal_map) {
		if (!entry.value.user.name.is_empty()) {
			p_signals->push_back(entry.value.user);
		}
	}
}

void Object::get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const {
	SignalLock lock(this);
	const SignalData *s = signal_map.getptr(p_signal);
	if (!s) {
		return;
	}
	for (const KeyValue<Callable, SignalData::Slot> &slot : s->slot_map) {
		p_connections->push_back(slot.value.conn);
	}
}

void Object::get_all_signal_connections(List<Connection> *p_connections) const {
	SignalLock lock(this);
	for (const KeyValue<StringName, SignalData> &entry : signal_map) {
		for (const KeyValue<Callable, SignalData::Slot> &slot : entry.value.slot_map) {
			p_connections->push_back(slot.value.conn);
		}
	}
}

int Object::count_persistent_connections() const {
	SignalLock lock(this);
	int count = 0;
	for (const KeyValue<StringName, SignalData> &entry : signal_map) {
		for (const KeyValue<Callable, SignalData::Slot> &slot : entry.value.slot_map) {
			if (slot.value.conn.flags & CONNECT_PERSIST) {
				count++;
			}
		}
	}
	return count;
}

void Object::list_incoming_connections(List<Connection> *p_connections) const {
	SignalLock lock(this);
	for (const Connection &connection : connections) {
		p_connections->push_back(connection);
	}
}

uint32_t Object::get_connection_flags(const StringName &p_name, const Callable &p_callable) const {
	SignalLock lock(this);
	const SignalData *s = signal_map.getptr(p_name);
	if (!s) {
		return 0;
	}
	const SignalData::Slot *slot = s->slot_map.getptr(*p_callable.get_base_comparator());
	return slot ? slot->conn.flags : 0;
}

/* Script-bound forms */

TypedArray<Dictionary> Object::_get_signal_list() const {
	List<MethodInfo> signals;
	get_signal_list(&signals);
	TypedArray<Dictionary> result;
	for (const MethodInfo &signal : signals) {
		result.push_back(Dictionary(signal));
	}
	return result;
}

TypedArray<Dictionary> Object::_get_signal_connection_list(const StringName &p_signal) const {
	List<Connection> all;
	get_all_signal_connections(&all);
	TypedArray<Dictionary> result;
	for (const Connection &connection : all) {
		if (connection.signal.get_name() == p_signal) {
			result.push_back(connection);
		}
	}
	return result;
}

TypedArray<Dictionary> Object::_get_incoming_connections() const {
	List<Connection> incoming;
	list_incoming_connections(&incoming);
	TypedArray<Dictionary> result;
	for (const Connection &connection : incoming) {
		result.push_back(connection);
	}
	return result;
}
