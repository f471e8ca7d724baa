// The remote debugger's break loop: runs on the thread that stopped and holds
// it, serving the commands addressed to that thread until a step or continue
// command, a second "break", a lost connection or an evaluation without an
// instance ends the break.
//
// A malformed command (a "breakpoint" without its three elements, a frame
// query without its level, an evaluation without its text and frame, a
// language answering a different number of names and values) is reported and
// skipped like any malformed message: the break goes on, so it always ends
// with "debug_exit" and the thread always leaves the set of threads in a
// break.

#include "core/debugger/remote_debugger.h"

#include "core/config/engine.h"
#include "core/debugger/script_debugger.h"
#include "core/io/resource_loader.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

Error RemoteDebugger::_try_capture(const String &p_msg, const Array &p_data, bool &r_captured) {
	const int sep = p_msg.find_char(':');
	if (sep < 0) {
		r_captured = false;
		return OK;
	}
	const String cap = p_msg.substr(0, sep);
	if (!has_capture(cap)) {
		return ERR_UNAVAILABLE;
	}
	return capture_parse(cap, p_msg.substr(sep + 1), p_data, r_captured);
}

void RemoteDebugger::_send_stack_vars(List<String> &p_names, List<Variant> &p_vals, int p_type) {
	const List<Variant>::Element *value = p_vals.front();
	for (const String &name : p_names) {
		ScriptStackVariable stvar;
		stvar.name = name;
		stvar.value = value->get();
		stvar.scope = p_type;
		stvar.class_name = DebuggerMarshalls::get_variant_class_name(stvar.value);
		send_message("stack_frame_var", stvar.serialize(MAX_VARIABLE_SIZE));
		value = value->next();
	}
}

bool RemoteDebugger::_send_stack_frame_vars(ScriptLanguage *p_lang, const Array &p_data) {
	ERR_FAIL_COND_V(p_data.size() != 1, false);
	if (!p_lang) {
		Array count;
		count.push_back(0);
		send_message("stack_frame_vars", count);
		return true;
	}
	const int lv = p_data[0];

	List<String> members;
	List<Variant> member_vals;
	if (ScriptInstance *inst = p_lang->debug_get_stack_level_instance(lv)) {
		members.push_back("self");
		member_vals.push_back(inst->get_owner());
	}
	p_lang->debug_get_stack_level_members(lv, &members, &member_vals);
	ERR_FAIL_COND_V(members.size() != member_vals.size(), false);

	List<String> locals;
	List<Variant> local_vals;
	p_lang->debug_get_stack_level_locals(lv, &locals, &local_vals);
	ERR_FAIL_COND_V(locals.size() != local_vals.size(), false);

	List<String> globals;
	List<Variant> globals_vals;
	p_lang->debug_get_globals(&globals, &globals_vals);
	ERR_FAIL_COND_V(globals.size() != globals_vals.size(), false);

	Array count;
	count.push_back(locals.size() + members.size() + globals.size());
	send_message("stack_frame_vars", count);
	_send_stack_vars(locals, local_vals, 0);
	_send_stack_vars(members, member_vals, 1);
	_send_stack_vars(globals, globals_vals, 2);
	return true;
}

bool RemoteDebugger::_evaluate(ScriptLanguage *p_lang, const Array &p_data, bool &r_malformed) {
	r_malformed = true;
	ERR_FAIL_COND_V(p_data.size() < 2, false);
	const String expression_str = p_data[0];
	const int frame = p_data[1];

	ScriptInstance *breaked_instance = p_lang ? p_lang->debug_get_stack_level_instance(frame) : nullptr;
	if (!breaked_instance) {
		r_malformed = false;
		return false;
	}

	List<String> locals;
	List<Variant> local_vals;
	p_lang->debug_get_stack_level_locals(frame, &locals, &local_vals);
	ERR_FAIL_COND_V(locals.size() != local_vals.size(), false);
	List<String> globals;
	List<Variant> globals_vals;
	p_lang->debug_get_globals(&globals, &globals_vals);
	ERR_FAIL_COND_V(globals.size() != globals_vals.size(), false);

	Vector<String> input_names;
	Array input_vals;
	for (const String &name : locals) {
		input_names.push_back(name);
	}
	for (const Variant &value : local_vals) {
		input_vals.push_back(value);
	}
	for (const String &name : globals) {
		input_names.push_back(name);
	}
	for (const Variant &value : globals_vals) {
		input_vals.push_back(value);
	}

	// The engine's singletons by their class names.
	LocalVector<StringName> classes;
	ClassDB::get_class_list(classes);
	Engine *engine = Engine::get_singleton();
	for (const StringName &class_name : classes) {
		if (!engine || !ClassDB::is_class_exposed(class_name) || !engine->has_singleton(class_name) || engine->is_singleton_editor_only(class_name)) {
			continue;
		}
		input_names.push_back(class_name);
		input_vals.push_back(engine->get_singleton_object(class_name));
	}

	// The global script classes by their names.
	LocalVector<StringName> global_classes;
	ScriptRegistry::get_global_class_list(global_classes);
	for (const StringName &class_name : global_classes) {
		const String path = ScriptRegistry::get_global_class_path(class_name);
		const Ref<Script> script = ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
		ERR_CONTINUE_MSG(script.is_null(), vformat("Could not load the global class %s from resource path: \"%s\".", class_name, path));
		input_names.push_back(class_name);
		input_vals.push_back(script);
	}

	// A parse error shows when the expression runs.
	Expression expression;
	expression.parse(expression_str, input_names);
	const Variant return_val = expression.execute(input_vals, breaked_instance->get_owner());

	ScriptStackVariable stvar;
	stvar.name = expression_str;
	stvar.value = return_val;
	stvar.scope = 3;
	send_message("evaluation_return", stvar.serialize(MAX_VARIABLE_SIZE));
	r_malformed = false;
	return true;
}

void RemoteDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptDebugger *script_debugger = get_script_debugger();
	const Thread::ID thread = Thread::get_caller_id();
	bool connected = false;
	{
		MutexLock lock(mutex);
		if (script_debugger->is_skipping_breakpoints() && !p_is_error_breakpoint) {
			return;
		}
		if (p_is_error_breakpoint && script_debugger->is_ignoring_error_breaks()) {
			return;
		}
		connected = is_peer_connected();
		if (connected) {
			if (!peer->can_block()) {
				return;
			}
			debugged_threads.insert(thread);
		}
	}
	ERR_FAIL_COND_MSG(!connected, "Script Debugger failed to connect, but being used anyway.");

	// A thread other than the main one listens from now on: before it says
	// it stopped, so that a quick reply from the tool finds its queue.
	const bool is_main_thread = Thread::is_main_thread();
	if (!is_main_thread) {
		MutexLock lock(mutex);
		messages.insert(thread, List<Message>());
	}

	ScriptLanguage *script_lang = script_debugger->get_break_language();
	Array msg;
	msg.push_back(p_can_continue);
	msg.push_back(script_lang ? script_lang->debug_get_error() : String());
	msg.push_back(script_lang ? script_lang->debug_get_stack_level_count() > 0 : false);
	msg.push_back(thread);
	if (get_allow_focus_steal_fn()) {
		get_allow_focus_steal_fn()();
	}
	send_message("debug_enter", msg);

	while (is_peer_connected()) {
		flush_output();
		_poll_messages();
		if (!_has_messages()) {
			OS::get_singleton()->delay_usec(10000);
			continue;
		}

		const Array message = _get_message();
		ERR_CONTINUE(message.size() != 2);
		ERR_CONTINUE(message[0].get_type() != Variant::STRING);
		ERR_CONTINUE(message[1].get_type() != Variant::ARRAY);
		const String command = message[0];
		const Array data = message[1];

		if (command == "step") {
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(1);
			break;
		} else if (command == "next") {
			script_debugger->set_depth(0);
			script_debugger->set_lines_left(1);
			break;
		} else if (command == "out") {
			script_debugger->set_depth(1);
			script_debugger->set_lines_left(1);
			break;
		} else if (command == "continue") {
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(-1);
			break;
		} else if (command == "break") {
			ERR_PRINT("Got break when already broke!");
			break;
		} else if (command == "get_stack_dump") {
			ScriptStackDump dump;
			const int count = script_lang ? script_lang->debug_get_stack_level_count() : 0;
			for (int i = 0; i < count; i++) {
				ScriptStackFrame frame;
				frame.file = script_lang->debug_get_stack_level_source(i);
				frame.line = script_lang->debug_get_stack_level_line(i);
				frame.func = script_lang->debug_get_stack_level_function(i);
				dump.frames.push_back(frame);
			}
			send_message("stack_dump", dump.serialize());
		} else if (command == "get_stack_frame_vars") {
			_send_stack_frame_vars(script_lang, data);
		} else if (command == "reload_scripts" || command == "reload_all_scripts" || command == "breakpoint" || command == "set_skip_breakpoints" || command == "set_ignore_error_breaks") {
			bool captured = false;
			_core_capture(this, command, data, captured);
		} else if (command == "evaluate") {
			bool malformed = false;
			if (!_evaluate(script_lang, data, malformed) && !malformed) {
				// No instance at that frame: the break ends.
				break;
			}
		} else {
			bool captured = false;
			ERR_CONTINUE(_try_capture(command, data, captured) != OK);
			if (!captured) {
				WARN_PRINT(vformat("Unknown message received from debugger: %s.", command));
			}
		}
	}

	send_message("debug_exit", Array());
	{
		MutexLock lock(mutex);
		if (!is_main_thread) {
			messages.erase(thread);
		}
		debugged_threads.erase(thread);
	}
}
