#include "core/variant/callable.h"

#include "core/base/atomic_count.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant.h"
#include "core/variant/variant_callable.h"

#include <alloca.h>
#include <cstdint>

/* Callable */

bool Callable::_take_custom_reference(CallableCustom *p_custom) {
	return atomic_increment_unless_zero(p_custom->ref_count) != 0;
}

void Callable::_release_custom(CallableCustom *p_custom) {
	if (p_custom->ref_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		memdelete(p_custom);
	}
}

void Callable::callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const {
	if (is_null()) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		r_return_value = Variant();
	} else if (is_custom()) {
		if (!is_valid()) {
			r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			r_return_value = Variant();
			return;
		}
		custom->call(p_arguments, p_argcount, r_return_value, r_call_error);
	} else {
		Object *obj = ObjectDB::get_instance(ObjectID(object));
		if (!obj) {
			r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			r_return_value = Variant();
			return;
		}
		r_return_value = obj->callp(method, p_arguments, p_argcount, r_call_error);
	}
}

Variant Callable::callv(const Array &p_arguments) const {
	const int argcount = p_arguments.size();
	const Variant **argptrs = nullptr;
	if (argcount) {
		argptrs = static_cast<const Variant **>(alloca(sizeof(Variant *) * argcount));
		const Variant *data = p_arguments.as_span().ptr();
		for (int i = 0; i < argcount; i++) {
			argptrs[i] = &data[i];
		}
	}
	Variant ret;
	CallError ce;
	callp(argptrs, argcount, ret, ce);
	return ret;
}

void Callable::call_deferredp(const Variant **p_arguments, int p_argcount) const {
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_MSG(queue, "There is no message queue to defer the call of '" + operator String() + "' to.");
	queue->push_callablep(*this, p_arguments, p_argcount, true);
}

Error Callable::rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const {
	if (is_null()) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return ERR_UNCONFIGURED;
	}
	if (is_custom()) {
		return custom->rpc(p_id, p_arguments, p_argcount, r_call_error);
	}
	Object *obj = ObjectDB::get_instance(ObjectID(object));
	if (!obj) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return ERR_UNCONFIGURED;
	}
	// The peer id and the method name go in front of the arguments.
	const Variant **argptrs = static_cast<const Variant **>(alloca(sizeof(Variant *) * (p_argcount + 2)));
	const Variant peer_id = p_id;
	const Variant method_name = method;
	argptrs[0] = &peer_id;
	argptrs[1] = &method_name;
	for (int i = 0; i < p_argcount; i++) {
		argptrs[i + 2] = p_arguments[i];
	}
	static const StringName rpc_id_name("rpc_id");
	const Variant ret = obj->callp(rpc_id_name, argptrs, p_argcount + 2, r_call_error);
	if (r_call_error.error != CallError::CALL_OK) {
		return ERR_UNCONFIGURED; // The call itself failed; r_call_error says how.
	}
	return Error(int64_t(ret));
}

Callable Callable::bindp(const Variant **p_arguments, int p_argcount) const {
	Vector<Variant> args;
	args.resize(p_argcount);
	Variant *write = args.ptrw();
	for (int i = 0; i < p_argcount; i++) {
		write[i] = *p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, args)));
}

Callable Callable::bindv(const Array &p_arguments) const {
	if (p_arguments.is_empty()) {
		return *this;
	}
	Vector<Variant> args;
	args.resize(p_arguments.size());
	Variant *write = args.ptrw();
	for (int i = 0; i < p_arguments.size(); i++) {
		write[i] = p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, args)));
}

Callable Callable::unbind(int p_argcount) const {
	ERR_FAIL_COND_V_MSG(p_argcount <= 0, Callable(*this), "Amount of unbind() arguments must be 1 or greater.");
	return Callable(memnew(CallableCustomUnbind(*this, p_argcount)));
}

bool Callable::is_valid() const {
	if (is_custom()) {
		return get_custom()->is_valid();
	}
	Object *obj = get_object();
	return obj && obj->has_method(get_method());
}

Object *Callable::get_object() const {
	if (is_null()) {
		return nullptr;
	}
	if (is_custom()) {
		return ObjectDB::get_instance(custom->get_object());
	}
	return ObjectDB::get_instance(ObjectID(object));
}

ObjectID Callable::get_object_id() const {
	if (is_null()) {
		return ObjectID();
	}
	if (is_custom()) {
		return custom->get_object();
	}
	return ObjectID(object);
}

StringName Callable::get_method() const {
	if (is_custom()) {
		return get_custom()->get_method();
	}
	return method;
}

CallableCustom *Callable::get_custom() const {
	ERR_FAIL_COND_V_MSG(!is_custom(), nullptr, "Can't get custom on non-CallableCustom \"" + operator String() + "\".");
	return custom;
}

int Callable::get_argument_count(bool *r_is_valid) const {
	if (is_custom()) {
		bool valid = false;
		const int count = custom->get_argument_count(valid);
		if (r_is_valid) {
			*r_is_valid = valid;
		}
		return count;
	}
	// A method's argument count is known to the class registry only.
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

int Callable::get_bound_arguments_count() const {
	return is_custom() ? custom->get_bound_arguments_count() : 0;
}

int Callable::get_unbound_arguments_count() const {
	return is_custom() ? custom->get_unbound_arguments_count() : 0;
}

void Callable::collect_bound_arguments(Vector<Variant> &r_arguments) const {
	if (is_custom()) {
		custom->get_bound_arguments(r_arguments);
	} else {
		r_arguments.resize(0);
	}
}

Array Callable::get_bound_arguments() const {
	Vector<Variant> arguments;
	collect_bound_arguments(arguments);
	Array result;
	result.resize(int(arguments.size()));
	for (int64_t i = 0; i < arguments.size(); i++) {
		result[int(i)] = arguments[i];
	}
	return result;
}

const Callable *Callable::get_base_comparator() const {
	const Callable *comparator = is_custom() ? custom->get_base_comparator() : nullptr;
	return comparator ? comparator : this;
}

uint32_t Callable::hash() const {
	if (is_custom()) {
		return custom->hash();
	}
	uint32_t hash = method.hash();
	hash = hash_murmur3_one_64(object, hash);
	return hash_fmix32(hash);
}

bool Callable::operator==(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return false;
	}
	if (custom_a) {
		if (custom == p_callable.custom) {
			return true;
		}
		CallableCustom::CompareEqualFunc eq_a = custom->get_compare_equal_func();
		CallableCustom::CompareEqualFunc eq_b = p_callable.custom->get_compare_equal_func();
		return eq_a == eq_b && eq_a(custom, p_callable.custom);
	}
	return object == p_callable.object && method == p_callable.method;
}

bool Callable::operator!=(const Callable &p_callable) const {
	return !(*this == p_callable);
}

bool Callable::operator<(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return custom_b; // The one that is not custom is less.
	}
	if (custom_a) {
		if (custom == p_callable.custom) {
			return false;
		}
		CallableCustom::CompareLessFunc less_a = custom->get_compare_less_func();
		CallableCustom::CompareLessFunc less_b = p_callable.custom->get_compare_less_func();
		if (less_a == less_b) {
			return less_a(custom, p_callable.custom);
		}
		// Kinds order by their functions: fixed for the run, arbitrary.
		return reinterpret_cast<uintptr_t>(less_a) < reinterpret_cast<uintptr_t>(less_b);
	}
	if (object == p_callable.object) {
		return method < p_callable.method;
	}
	return object < p_callable.object;
}

void Callable::operator=(const Callable &p_callable) {
	CallableCustom *cleanup_ref = nullptr;
	if (is_custom()) {
		if (p_callable.is_custom() && custom == p_callable.custom) {
			return;
		}
		cleanup_ref = custom;
		custom = nullptr;
	}

	if (p_callable.is_custom()) {
		method = StringName();
		object = 0;
		if (_take_custom_reference(p_callable.custom)) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}

	if (cleanup_ref) {
		_release_custom(cleanup_ref);
	}
}

Callable::operator String() const {
	if (is_custom()) {
		return custom->get_as_text();
	}
	if (is_null()) {
		return "null::null";
	}
	Object *base = get_object();
	if (base) {
		return base->get_class() + "::" + String(get_method());
	}
	return "null::" + String(get_method());
}

Callable Callable::create(const Variant &p_variant, const StringName &p_method) {
	ERR_FAIL_COND_V_MSG(p_method == StringName(), Callable(), "Method argument to Callable::create method must be a non-empty string.");
	switch (p_variant.get_type()) {
		case Variant::NIL:
			return Callable(ObjectID(), p_method);
		case Variant::OBJECT:
			return Callable(p_variant.operator ObjectID(), p_method);
		default:
			return Callable(memnew(VariantCallable(p_variant, p_method)));
	}
}

Callable::Callable(const Object *p_object, const StringName &p_method) {
	if (p_method == StringName()) {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	if (p_object == nullptr) {
		object = 0;
		ERR_FAIL_MSG("Object argument to Callable constructor must be non-null.");
	}
	object = p_object->get_instance_id();
	method = p_method;
}

Callable::Callable(ObjectID p_object, const StringName &p_method) {
	if (p_method == StringName()) {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	object = p_object;
	method = p_method;
}

Callable::Callable(CallableCustom *p_custom) {
	if (p_custom->referenced) {
		object = 0;
		ERR_FAIL_MSG("Callable custom is already referenced.");
	}
	p_custom->referenced = true;
	object = 0; // Clears the whole word before the pointer is stored.
	custom = p_custom;
}

Callable::Callable(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		if (!_take_custom_reference(p_callable.custom)) {
			object = 0;
		} else {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
}

Callable::~Callable() {
	if (is_custom()) {
		_release_custom(custom);
	}
}

/* CallableComparator */

bool CallableComparator::operator()(const Variant &p_l, const Variant &p_r) const {
	const Variant *args[2] = { &p_l, &p_r };
	Callable::CallError err;
	Variant res;
	func.callp(args, 2, res, err);
	ERR_FAIL_COND_V_MSG(err.error != Callable::CallError::CALL_OK, false, "Error calling compare method: " + Variant::get_callable_error_text(func, args, 2, err));
	return res.booleanize();
}

/* CallableCustom */

bool CallableCustom::is_valid() const {
	return ObjectDB::get_instance(get_object()) != nullptr;
}

StringName CallableCustom::get_method() const {
	ERR_FAIL_V_MSG(StringName(), "Can't get method on CallableCustom \"" + get_as_text() + "\".");
}

Error CallableCustom::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
	return ERR_UNCONFIGURED;
}

const Callable *CallableCustom::get_base_comparator() const {
	return nullptr;
}

int CallableCustom::get_argument_count(bool &r_is_valid) const {
	r_is_valid = false;
	return 0;
}

int CallableCustom::get_bound_arguments_count() const {
	return 0;
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
	r_arguments.resize(0);
}

int CallableCustom::get_unbound_arguments_count() const {
	return 0;
}

/* Signal */

Object *Signal::get_object() const {
	return ObjectDB::get_instance(object);
}

bool Signal::operator==(const Signal &p_signal) const {
	return object == p_signal.object && name == p_signal.name;
}

bool Signal::operator!=(const Signal &p_signal) const {
	return !(*this == p_signal);
}

bool Signal::operator<(const Signal &p_signal) const {
	if (object == p_signal.object) {
		return name < p_signal.name;
	}
	return uint64_t(object) < uint64_t(p_signal.object);
}

Error Signal::connect(const Callable &p_callable, uint32_t p_flags) {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, ERR_UNCONFIGURED);
	return obj->connect(name, p_callable, p_flags);
}

void Signal::disconnect(const Callable &p_callable) {
	Object *obj = get_object();
	ERR_FAIL_NULL(obj);
	obj->disconnect(name, p_callable);
}

bool Signal::is_connected(const Callable &p_callable) const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->is_connected(name, p_callable);
}

bool Signal::has_connections() const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->has_connections(name);
}

Array Signal::get_connections() const {
	Array result;
	Object *obj = get_object();
	if (!obj) {
		return result;
	}
	List<Object::Connection> connections;
	obj->get_signal_connection_list(name, &connections);
	for (const Object::Connection &connection : connections) {
		result.push_back(connection);
	}
	return result;
}

Error Signal::emit(const Variant **p_arguments, int p_argcount) const {
	Object *obj = get_object();
	if (!obj) {
		return ERR_INVALID_DATA;
	}
	return obj->emit_signalp(name, p_arguments, p_argcount);
}

Signal::operator String() const {
	Object *base = get_object();
	if (!base) {
		return "null::[signal]" + String(name);
	}
	String text = base->get_class();
	const ScriptInstance *script_instance = base->get_script_instance();
	if (script_instance) {
		const Ref<Script> script = script_instance->get_script();
		if (script.is_valid() && script->get_path().is_resource_file_path()) {
			text += "(" + script->get_path().get_file() + ")";
		}
	}
	return text + "::[signal]" + String(name);
}

Signal::Signal(const Object *p_object, const StringName &p_name) {
	ERR_FAIL_NULL_MSG(p_object, "Object argument to Signal constructor must be non-null.");
	object = p_object->get_instance_id();
	name = p_name;
}

Signal::Signal(ObjectID p_object, const StringName &p_name) {
	object = p_object;
	name = p_name;
}
