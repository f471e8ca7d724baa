#include "core/debugger/remote_debugger.h"

#include "core/config/engine.h"
#include "core/config/settings_front.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/script_debugger.h"
#include "core/io/resource_loader.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/ustring_error.h"
#include "core/variant/vformat.h"

#include <algorithm>

// Sends the engine's performance monitors once a second while enabled; the
// names of the custom monitors only when they changed.
class RemoteDebugger::PerformanceProfiler : public EngineProfiler {
	Object *performance = nullptr;
	uint64_t last_perf_time = 0;
	uint64_t last_monitor_modification_time = 0;

public:
	void toggle(bool p_enable, const Array &p_opts) override {}
	void add_frame(const Array &p_data) override {}
	void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;

	explicit PerformanceProfiler(Object *p_performance) :
			performance(p_performance) {}
};

void RemoteDebugger::PerformanceProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	if (!performance) {
		return;
	}
	const uint64_t now = OS::get_singleton()->get_ticks_msec();
	if (now - last_perf_time < 1000) {
		return;
	}
	last_perf_time = now;

	const Array names = performance->call("get_custom_monitor_names");
	const Array kinds = performance->call("get_custom_monitor_types");
	const uint64_t modification_time = performance->call("get_monitor_modification_time");
	if (modification_time > last_monitor_modification_time) {
		last_monitor_modification_time = modification_time;
		Array arr;
		arr.push_back(names);
		arr.push_back(kinds);
		EngineDebugger::get_singleton()->send_message("performance:profile_names", arr);
	}

	const int count = performance->get("MONITOR_MAX");
	Array values;
	values.resize(count + names.size());
	for (int i = 0; i < count; i++) {
		values[i] = performance->call("get_monitor", i);
	}
	for (int i = 0; i < names.size(); i++) {
		const Variant value = performance->call("get_custom_monitor", names[i]);
		if (value.get_type() == Variant::INT || value.get_type() == Variant::FLOAT) {
			values[count + i] = value;
		} else {
			ERR_PRINT(vformat("Value of custom monitor '%s' is not a number.", names[i]));
			values[count + i] = Variant();
		}
	}
	EngineDebugger::get_singleton()->send_message("performance:profile_frame", values);
}

/* Construction */

RemoteDebugger::RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer) {
	peer = p_peer;
	max_chars_per_second = settings_front::read_setting_with_override("network/limits/debugger/max_chars_per_second", 32768);
	max_errors_per_second = settings_front::read_setting_with_override("network/limits/debugger/max_errors_per_second", 400);
	max_warnings_per_second = settings_front::read_setting_with_override("network/limits/debugger/max_warnings_per_second", 400);

	Object *performance = Engine::get_singleton() ? Engine::get_singleton()->get_singleton_object("Performance") : nullptr;
	if (performance) {
		performance_profiler = Ref<PerformanceProfiler>(memnew(PerformanceProfiler(performance)));
		performance_profiler->bind("performance");
		profiler_enable("performance", true);
	}

	register_message_capture("core", Capture(this, &RemoteDebugger::_core_capture));
	register_message_capture("profiler", Capture(this, &RemoteDebugger::_profiler_capture));

	phl.callback = &RemoteDebugger::_print_handler;
	phl.user_data = this;
	add_print_handler(&phl);
	eh.callback = &RemoteDebugger::_err_handler;
	eh.user_data = this;
	register_error_handler(&eh);

	messages.insert(Thread::get_main_id(), List<Message>());
}

RemoteDebugger::~RemoteDebugger() {
	remove_print_handler(&phl);
	unregister_error_handler(&eh);
}

/* Output and errors */

bool RemoteDebugger::_is_flushing_thread() const {
	return flushing.load(std::memory_order_acquire) && flush_thread.load(std::memory_order_acquire) == Thread::get_caller_id();
}

void RemoteDebugger::_print_handler(void *p_this, const String &p_string, bool p_error, bool p_rich) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	if (rd->_is_flushing_thread()) {
		// The flush itself printed it.
		return;
	}

	String s = p_string;
	MutexLock lock(rd->mutex);
	const int allowed = std::min(s.length(), std::max(rd->max_chars_per_second - rd->char_count, 0));
	if (allowed == 0 && !s.is_empty()) {
		return;
	}
	if (allowed < s.length()) {
		s = s.substr(0, allowed);
	}
	rd->char_count += allowed;
	const bool overflowed = rd->char_count >= rd->max_chars_per_second;
	if (!rd->is_peer_connected()) {
		return;
	}
	if (overflowed) {
		s += "[...]";
	}
	OutputString output;
	output.message = s;
	output.type = p_error ? MESSAGE_TYPE_ERROR : (p_rich ? MESSAGE_TYPE_LOG_RICH : MESSAGE_TYPE_LOG);
	rd->output_strings.push_back(output);
	if (overflowed) {
		output.message = "[output overflow, print less text!]";
		output.type = MESSAGE_TYPE_ERROR;
		rd->output_strings.push_back(output);
	}
}

void RemoteDebugger::_err_handler(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorReportKind p_type) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	if (rd->_is_flushing_thread()) {
		return;
	}

	// The first script language with a stack names where the error was met.
	Vector<ScriptLanguage::StackInfo> stack;
	for (int i = 0; i < ScriptRegistry::get_language_count(); i++) {
		stack = ScriptRegistry::get_language(i)->debug_get_current_stack_info();
		if (stack.size()) {
			break;
		}
	}

	const String func = String::from_utf8(p_func ? p_func : "");
	const String file = String::from_utf8(p_file ? p_file : "");
	const String err = String::from_utf8(p_err ? p_err : "");
	const String descr = String::from_utf8(p_descr ? p_descr : "");
	ScriptDebugger *script_debugger = get_script_debugger();
	if (script_debugger) {
		script_debugger->send_error(func, file, p_line, err, descr, p_editor_notify, p_type, stack);
	} else {
		rd->send_error(func, file, p_line, err, descr, p_editor_notify, p_type);
	}
}

OutputError RemoteDebugger::_create_overflow_error(const String &p_code, const String &p_message) {
	OutputError oe;
	oe.error = p_code;
	oe.error_description = p_message;
	oe.warning = false;
	oe.set_time_from_ticks(OS::get_singleton()->get_ticks_msec());
	return oe;
}

void RemoteDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorReportKind p_type) {
	OutputError oe;
	oe.error = p_err;
	oe.error_description = p_descr;
	oe.source_file = p_file;
	oe.source_func = p_func;
	oe.source_line = p_line;
	oe.warning = p_type == REPORT_WARNING;
	oe.set_time_from_ticks(OS::get_singleton()->get_ticks_msec());
	if (get_script_debugger()) {
		oe.callstack = get_script_debugger()->get_error_stack_info();
	}
	if (_is_flushing_thread()) {
		return;
	}

	MutexLock lock(mutex);
	if (oe.warning) {
		warn_count++;
	} else {
		err_count++;
	}
	if (!is_peer_connected()) {
		return;
	}
	// Over the limit, the first report says so and the rest go silently.
	const bool over = oe.warning ? warn_count > max_warnings_per_second : err_count > max_errors_per_second;
	if (!over) {
		errors.push_back(oe);
		return;
	}
	int &dropped = oe.warning ? n_warnings_dropped : n_errors_dropped;
	dropped++;
	if (dropped == 1) {
		errors.push_back(oe.warning ? _create_overflow_error("TOO_MANY_WARNINGS", "Too many warnings! Ignoring warnings for up to 1 second.") : _create_overflow_error("TOO_MANY_ERRORS", "Too many errors! Ignoring errors for up to 1 second."));
	}
}

Error RemoteDebugger::_put_msg(const String &p_message, const Array &p_data) {
	Array msg;
	msg.push_back(p_message);
	msg.push_back(Thread::get_caller_id());
	msg.push_back(p_data);
	const Error err = peer->put_message(msg);
	if (err != OK) {
		n_messages_dropped++;
	}
	return err;
}

void RemoteDebugger::flush_output() {
	MutexLock lock(mutex);
	flush_thread.store(Thread::get_caller_id(), std::memory_order_release);
	flushing.store(true, std::memory_order_release);
	if (!is_peer_connected()) {
		flushing.store(false, std::memory_order_release);
		return;
	}

	if (n_messages_dropped > 0) {
		const OutputError dropped = _create_overflow_error("TOO_MANY_MESSAGES", "Too many messages! " + String::num_int64(n_messages_dropped) + " messages were dropped. Profiling might misbheave, try raising 'network/limits/debugger/max_queued_messages' in project setting.");
		if (_put_msg("error", dropped.serialize()) == OK) {
			n_messages_dropped = 0;
		}
	}

	if (!output_strings.is_empty()) {
		// Plain lines in a row travel as one text; a plain text waiting before
		// a rich one travels as rich.
		PackedStringArray texts;
		PackedInt32Array kinds;
		Vector<String> pending;
		const auto join_pending = [&](MessageType p_type) {
			if (pending.is_empty()) {
				return;
			}
			texts.push_back(String("\n").join(pending));
			kinds.push_back(p_type);
			pending = Vector<String>();
		};
		for (const OutputString &output : output_strings) {
			if (output.type == MESSAGE_TYPE_LOG) {
				pending.push_back(output.message);
				continue;
			}
			join_pending(output.type == MESSAGE_TYPE_ERROR ? MESSAGE_TYPE_LOG : MESSAGE_TYPE_LOG_RICH);
			texts.push_back(output.message);
			kinds.push_back(output.type);
		}
		join_pending(MESSAGE_TYPE_LOG);
		Array arr;
		arr.push_back(texts);
		arr.push_back(kinds);
		_put_msg("output", arr);
		output_strings.clear();
	}

	while (!errors.is_empty()) {
		_put_msg("error", errors.front()->get().serialize());
		errors.pop_front();
	}

	const uint64_t now = OS::get_singleton()->get_ticks_msec();
	if (now - last_reset > 1000) {
		last_reset = now;
		n_errors_dropped = 0;
		n_warnings_dropped = 0;
		char_count = 0;
		err_count = 0;
		warn_count = 0;
	}
	flushing.store(false, std::memory_order_release);
}

void RemoteDebugger::send_message(const String &p_message, const Array &p_args) {
	MutexLock lock(mutex);
	if (is_peer_connected()) {
		_put_msg(p_message, p_args);
	}
}

/* Receiving */

void RemoteDebugger::_poll_messages() {
	MutexLock poll_lock(poll_mutex);
	peer->poll();
	while (peer->has_message()) {
		const Array cmd = peer->get_message();
		ERR_CONTINUE(cmd.size() != 3);
		ERR_CONTINUE(cmd[0].get_type() != Variant::STRING);
		ERR_CONTINUE(cmd[1].get_type() != Variant::INT);
		ERR_CONTINUE(cmd[2].get_type() != Variant::ARRAY);

		const Thread::ID thread = Thread::ID(int64_t(cmd[1]));
		MutexLock lock(mutex);
		List<Message> *queue = messages.getptr(thread);
		if (!queue) {
			// No thread of that id listens.
			continue;
		}
		Message msg;
		msg.name = cmd[0];
		msg.data = cmd[2];
		queue->push_back(msg);
	}
}

bool RemoteDebugger::_has_messages() {
	MutexLock lock(mutex);
	const List<Message> *queue = messages.getptr(Thread::get_caller_id());
	return queue && !queue->is_empty();
}

Array RemoteDebugger::_get_message() {
	Message msg;
	bool found = false;
	{
		MutexLock lock(mutex);
		List<Message> *queue = messages.getptr(Thread::get_caller_id());
		if (queue && !queue->is_empty()) {
			msg = queue->front()->get();
			queue->pop_front();
			found = true;
		}
	}
	ERR_FAIL_COND_V(!found, Array());
	Array arr;
	arr.push_back(msg.name);
	arr.push_back(msg.data);
	return arr;
}

void RemoteDebugger::poll_events(bool p_is_idle) {
	{
		MutexLock lock(mutex);
		if (debugged_threads.has(Thread::get_caller_id())) {
			// Its break loop serves it.
			return;
		}
	}

	flush_output();
	_poll_messages();
	while (_has_messages()) {
		const Array arr = _get_message();
		ERR_CONTINUE(arr.size() != 2);
		ERR_CONTINUE(arr[0].get_type() != Variant::STRING);
		ERR_CONTINUE(arr[1].get_type() != Variant::ARRAY);

		const String cmd = arr[0];
		const int sep = cmd.find_char(':');
		bool parsed = false;
		if (sep < 0) {
			capture_parse("core", cmd, arr[1], parsed);
			continue;
		}
		const String cap = cmd.substr(0, sep);
		if (!has_capture(cap)) {
			continue;
		}
		capture_parse(cap, cmd.substr(sep + 1), arr[1], parsed);
	}

	if (p_is_idle) {
		_reload_scripts();
	}
}

void RemoteDebugger::_reload_scripts() {
	bool reload_all = false;
	Array paths;
	{
		MutexLock lock(mutex);
		reload_all = reload_all_scripts;
		paths = script_paths_to_reload;
		reload_all_scripts = false;
		// A full reload discards the listed paths.
		script_paths_to_reload = Array();
	}

	if (reload_all) {
		for (int i = 0; i < ScriptRegistry::get_language_count(); i++) {
			ScriptRegistry::get_language(i)->reload_all_scripts();
		}
		return;
	}
	if (paths.is_empty()) {
		return;
	}

	Array scripts;
	for (int i = 0; i < paths.size(); i++) {
		const String path = paths[i];
		Ref<Script> script = ResourcePathCache::lookup(path);
		if (script.is_null()) {
			if (!path.is_resource_file_path()) {
				continue;
			}
			Error err = OK;
			const Ref<Resource> res = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
			ERR_CONTINUE_MSG(err != OK, vformat("Could not reload script '%s': %s", path, error_display_names[err]));
			script = res;
			ERR_CONTINUE_MSG(script.is_null(), vformat("Could not reload script '%s': Not a script!", path));
		}
		scripts.push_back(script);
	}
	for (int i = 0; i < ScriptRegistry::get_language_count(); i++) {
		ScriptRegistry::get_language(i)->reload_scripts(scripts, true);
	}
}

/* Captures */

Error RemoteDebugger::_core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_user);
	ScriptDebugger *script_debugger = get_script_debugger();
	r_captured = true;
	if (p_cmd == "reload_scripts") {
		MutexLock lock(rd->mutex);
		rd->script_paths_to_reload = p_data;
	} else if (p_cmd == "reload_all_scripts") {
		MutexLock lock(rd->mutex);
		rd->reload_all_scripts = true;
	} else if (p_cmd == "breakpoint") {
		ERR_FAIL_COND_V(p_data.size() < 3, ERR_INVALID_DATA);
		const StringName source = p_data[0];
		const int line = p_data[1];
		if (bool(p_data[2])) {
			script_debugger->insert_breakpoint(line, source);
		} else {
			script_debugger->remove_breakpoint(line, source);
		}
	} else if (p_cmd == "set_skip_breakpoints") {
		ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
		script_debugger->set_skip_breakpoints(p_data[0]);
	} else if (p_cmd == "set_ignore_error_breaks") {
		ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
		script_debugger->set_ignore_error_breaks(p_data[0]);
	} else if (p_cmd == "break") {
		script_debugger->debug(script_debugger->get_break_language(), true, false);
	} else {
		r_captured = false;
	}
	return OK;
}

Error RemoteDebugger::_profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	r_captured = false;
	ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(p_data[0].get_type() != Variant::BOOL, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(!has_profiler(p_cmd), ERR_UNAVAILABLE);
	Array opts;
	if (p_data.size() > 1) {
		ERR_FAIL_COND_V(p_data[1].get_type() != Variant::ARRAY, ERR_INVALID_DATA);
		opts = p_data[1];
	}
	r_captured = true;
	get_singleton()->profiler_enable(p_cmd, p_data[0], opts);
	return OK;
}
