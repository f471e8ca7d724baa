// Object: calls by name, deferred calls and sets, method queries, the text
// form and message translation.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/object/object_extension.h"
#include "core/object/script_language.h"
#include "core/string/translation_hooks.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <alloca.h>

String (*TranslationHooks::translate)(const StringName &p_domain, const StringName &p_message, const StringName &p_context) = nullptr;
String (*TranslationHooks::translate_plural)(const StringName &p_domain, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) = nullptr;
String (*TranslationHooks::get_domain_locale)(const StringName &p_domain) = nullptr;

namespace object_calls_local {

// Names are compared by text here: a name table may be replaced (tests
// start a new one each time), so no interned name is kept across calls.
bool is_free(const StringName &p_method) {
	return p_method == "free";
}

// The call queue that deferred work of the calling thread goes to.
CallQueue *deferred_queue() {
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_V_MSG(queue, nullptr, "There is no message queue to defer to.");
	return queue;
}

// Checks the method name that the script-bound call forms take first.
bool check_method_argument(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.argument = 0;
		r_error.expected = 1;
		return false;
	}
	if (p_args[0]->get_type() != Variant::STRING_NAME && p_args[0]->get_type() != Variant::STRING) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return false;
	}
	return true;
}

} // namespace object_calls_local

/* Calls */

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (object_calls_local::is_free(p_method)) {
		// A reference-counted object belongs to its references.
		if (has_ancestry(ANCESTRY_REF_COUNTED)) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			ERR_FAIL_V_MSG(Variant(), "Can't free a RefCounted object.");
		}
		memdelete(this);
		return Variant();
	}

	if (script_instance) {
		const Variant ret = script_instance->callp(p_method, p_args, p_argcount, r_error);
		switch (r_error.error) {
			case Callable::CallError::CALL_OK:
			case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
				return ret;
			case Callable::CallError::CALL_ERROR_INVALID_METHOD:
			case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
				break; // The class may have it.
		}
		r_error.error = Callable::CallError::CALL_OK;
	}

	MethodBind *method = ClassDB::get_method(get_qntype_name(), p_method);
	if (method) {
		return method->call(this, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

Variant Object::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (object_calls_local::is_free(p_method)) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}

	if (script_instance) {
		const Variant ret = script_instance->call_const(p_method, p_args, p_argcount, r_error);
		switch (r_error.error) {
			case Callable::CallError::CALL_OK:
			case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
				return ret;
			default:
				break;
		}
		r_error.error = Callable::CallError::CALL_OK;
	}

	MethodBind *method = ClassDB::get_method(get_qntype_name(), p_method);
	if (!method) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	if (!method->is_const()) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}
	return method->call(this, p_args, p_argcount, r_error);
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
	const int argcount = p_args.size();
	const Variant **argptrs = nullptr;
	if (argcount) {
		argptrs = static_cast<const Variant **>(alloca(sizeof(Variant *) * argcount));
		for (int i = 0; i < argcount; i++) {
			argptrs[i] = &p_args[i];
		}
	}
	Callable::CallError ce;
	const Variant ret = callp(p_method, argptrs, argcount, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_V_MSG(Variant(), "Error calling method from 'callv': " + Variant::get_call_error_text(this, p_method, argptrs, argcount, ce) + ".");
	}
	return ret;
}

Variant Object::_call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!object_calls_local::check_method_argument(p_args, p_argcount, r_error)) {
		return Variant();
	}
	const StringName method = *p_args[0];
	return callp(method, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1, r_error);
}

Variant Object::_call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!object_calls_local::check_method_argument(p_args, p_argcount, r_error)) {
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName method = *p_args[0];
	CallQueue *queue = object_calls_local::deferred_queue();
	if (queue) {
		queue->push_callp(get_instance_id(), method, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1, true);
	}
	return Variant();
}

void Object::_push_deferred_call(const StringName &p_method, const Variant **p_args, int p_argcount) {
	CallQueue *queue = object_calls_local::deferred_queue();
	if (queue) {
		queue->push_callp(this, p_method, p_args, p_argcount);
	}
}

void Object::set_deferred(const StringName &p_property, const Variant &p_value) {
	CallQueue *queue = object_calls_local::deferred_queue();
	if (queue) {
		queue->push_set(get_instance_id(), p_property, p_value);
	}
}

/* Method queries */

bool Object::has_method(const StringName &p_method) const {
	if (object_calls_local::is_free(p_method)) {
		return true;
	}
	if (script_instance && script_instance->has_method(p_method)) {
		return true;
	}
	if (ClassDB::get_method(get_qntype_name(), p_method)) {
		return true;
	}
	const Script *script = Object::cast_to<Script>(this);
	return script && script->has_static_method(p_method);
}

int Object::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (object_calls_local::is_free(p_method)) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return 0;
	}

	bool valid = false;
	if (script_instance) {
		const int count = script_instance->get_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
	}

	{
		const int count = ClassDB::get_method_argument_count(get_qntype_name(), p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
	}

	// A script answers for its own methods, then its bases do.
	const Script *script = Object::cast_to<Script>(this);
	Ref<Script> base; // Keeps the base being asked alive.
	while (script) {
		const int count = script->get_script_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
		base = script->get_base_script();
		script = base.ptr();
	}

	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

int Object::_get_method_argument_count_bind(const StringName &p_name) const {
	return get_method_argument_count(p_name);
}

void Object::get_method_list(List<MethodInfo> *p_list) const {
	ClassDB::get_method_list(get_qntype_name(), p_list);
	if (script_instance) {
		script_instance->get_method_list(p_list);
	}
}

/* Text and translation */

String Object::_to_string() {
	return "<" + get_class() + "#" + itos(int64_t(uint64_t(_instance_id))) + ">";
}

String Object::to_string() {
	if (script_instance) {
		bool valid = false;
		const String ret = script_instance->to_string(&valid);
		if (valid) {
			return ret;
		}
	}
	if (_extension && _extension->to_string_callback) {
		QNExtensionBool is_valid = false;
		String ret;
		_extension->to_string_callback(_extension_instance, &is_valid, &ret);
		if (is_valid) {
			return ret;
		}
	}
	return _to_string();
}

String Object::tr(const StringName &p_message, const StringName &p_context) const {
	if (!_can_translate || !TranslationHooks::translate) {
		return p_message;
	}
	return TranslationHooks::translate(get_translation_domain(), p_message, p_context);
}

String Object::tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	if (!_can_translate || !TranslationHooks::translate_plural) {
		return p_n == 1 ? String(p_message) : String(p_message_plural);
	}
	return TranslationHooks::translate_plural(get_translation_domain(), p_message, p_message_plural, p_n, p_context);
}

String Object::_get_domain_locale() const {
	if (!TranslationHooks::get_domain_locale) {
		return String();
	}
	return TranslationHooks::get_domain_locale(get_translation_domain());
}

StringName Object::_get_translation_domain_bind() const {
	return get_translation_domain();
}

void Object::_set_translation_domain_bind(const StringName &p_domain) {
	set_translation_domain(p_domain);
}
