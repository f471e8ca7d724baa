#include "core/debugger/local_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"

namespace local_debugger_local {

constexpr int PROFILER_RECORDS = 32768;
constexpr int STDIN_BUFFER = 1024;

// The percentage of p_time in p_total, truncated; 0 for a zero total.
int64_t percent(double p_time, double p_total) {
	return p_total == 0.0 ? 0 : int64_t(p_time * 100.0 / p_total);
}

struct TotalTimeGreater {
	bool operator()(const ScriptLanguage::ProfilingInfo &p_a, const ScriptLanguage::ProfilingInfo &p_b) const { return p_a.total_time > p_b.total_time; }
};

} // namespace local_debugger_local

using namespace local_debugger_local;

class LocalDebugger::ScriptsProfiler {
	double frame_time = 0.0;
	uint64_t idle_accum = 0;
	Vector<ScriptLanguage::ProfilingInfo> pinfo;

public:
	void toggle(bool p_enable, const Array &p_opts) {
		if (p_enable) {
			for (int i = 0; i < ScriptRegistry::get_language_count(); i++) {
				ScriptRegistry::get_language(i)->profiling_start();
			}
			print_line("BEGIN PROFILING");
			pinfo.resize(PROFILER_RECORDS);
		} else {
			_print_frame_data(true);
			for (int i = 0; i < ScriptRegistry::get_language_count(); i++) {
				ScriptRegistry::get_language(i)->profiling_stop();
			}
		}
	}

	void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
		frame_time = p_frame_time;
		_print_frame_data(false);
	}

	void _print_frame_data(bool p_accumulated) {
		const uint64_t now = OS::get_singleton()->get_ticks_usec();
		if (!p_accumulated && now - idle_accum < 1000000) {
			return;
		}
		idle_accum = now;

		// The languages fill the buffer one after the other; once it is
		// full the others are not asked.
		int ofs = 0;
		ScriptLanguage::ProfilingInfo *records = pinfo.ptrw();
		for (int i = 0; i < ScriptRegistry::get_language_count() && ofs < pinfo.size(); i++) {
			ScriptLanguage *language = ScriptRegistry::get_language(i);
			const int room = pinfo.size() - ofs;
			const int count = p_accumulated ? language->profiling_get_accumulated_data(&records[ofs], room) : language->profiling_get_frame_data(&records[ofs], room);
			ofs += count < 0 ? 0 : (count > room ? room : count);
		}

		SortArray<ScriptLanguage::ProfilingInfo, TotalTimeGreater> sorter;
		sorter.sort(records, ofs);

		uint64_t script_time_us = 0;
		for (int i = 0; i < ofs; i++) {
			script_time_us += records[i].self_time;
		}
		const double script_time = double(script_time_us) / 1000000.0;
		const double total_time = p_accumulated ? script_time : frame_time;

		if (p_accumulated) {
			print_line("ACCUMULATED: total: " + String::num(total_time));
		} else {
			print_line("FRAME: total: " + String::num(total_time) + " script: " + String::num(script_time) + "/" + itos(percent(script_time, total_time)) + " %");
		}

		for (int i = 0; i < ofs; i++) {
			const ScriptLanguage::ProfilingInfo &record = records[i];
			print_line(itos(i) + ":" + String(record.signature));
			const double total = double(record.total_time) / 1000000.0;
			const double self = double(record.self_time) / 1000000.0;
			print_line("\ttotal: " + String::num(total) + "/" + itos(percent(total, total_time)) + " % \tself: " + String::num(self) + "/" + itos(percent(self, total_time)) + " % tcalls: " + itos(int64_t(record.call_count)));
		}
	}

	ScriptsProfiler() {
		idle_accum = OS::get_singleton()->get_ticks_usec();
	}
};

namespace local_debugger_local {

void scripts_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<LocalDebugger::ScriptsProfiler *>(p_user)->toggle(p_enable, p_opts);
}

void scripts_tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<LocalDebugger::ScriptsProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

const char *const HELP[] = {
	"Built-In Debugger command list:\n",
	"\tc,continue\t\t Continue execution.",
	"\tbt,backtrace\t\t Show stack trace (frames).",
	"\tfr,frame <frame>:\t Change current frame.",
	"\tlv,locals\t\t Show local variables for current frame.",
	"\tmv,members\t\t Show member variables for \"this\" in frame.",
	"\tgv,globals\t\t Show global variables.",
	"\tp,print <expr>\t\t Execute and print variable in expression.",
	"\ts,step\t\t\t Step to next line.",
	"\tn,next\t\t\t Next line.",
	"\tfin,finish\t\t Step out of current frame.",
	"\tbr,break [source:line]\t List all breakpoints or place a breakpoint.",
	"\tdelete [source:line]:\t Delete one/all breakpoints.",
	"\tset [key=value]:\t List all options, or set one.",
	"\tq,quit\t\t\t Quit application.",
};

} // namespace local_debugger_local

bool LocalDebugger::_read_line(String &r_line) {
	while (true) {
		for (uint32_t i = 0; i < pending_input.size(); i++) {
			if (pending_input[i] == '\n') {
				r_line = String::from_utf8(reinterpret_cast<const char *>(pending_input.ptr()), int(i)).strip_edges();
				LocalVector<uint8_t> rest;
				for (uint32_t j = i + 1; j < pending_input.size(); j++) {
					rest.push_back(pending_input[j]);
				}
				pending_input = rest;
				return true;
			}
		}
		if (input_ended) {
			// A last line without a line break still counts.
			if (!pending_input.is_empty()) {
				r_line = String::from_utf8(reinterpret_cast<const char *>(pending_input.ptr()), int(pending_input.size())).strip_edges();
				pending_input.clear();
				return true;
			}
			r_line = String();
			return false;
		}
		const PackedByteArray chunk = OS::get_singleton()->read_buffer_from_stdin(STDIN_BUFFER);
		if (chunk.is_empty()) {
			input_ended = true;
			continue;
		}
		for (int i = 0; i < chunk.size(); i++) {
			pending_input.push_back(chunk[i]);
		}
	}
}

void LocalDebugger::_print_frame(ScriptLanguage *p_lang, int p_frame, bool p_current) const {
	print_line(String(p_current ? "*" : " ") + "Frame " + itos(p_frame) + " - " + p_lang->debug_get_stack_level_source(p_frame) + ":" + itos(p_lang->debug_get_stack_level_line(p_frame)) + " in function '" + p_lang->debug_get_stack_level_function(p_frame) + "'");
}

void LocalDebugger::_print_banner(ScriptLanguage *p_lang, int p_frame) const {
	print_line("\nDebugger Break, Reason: '" + (p_lang ? p_lang->debug_get_error() : String()) + "'");
	if (p_lang && p_frame < p_lang->debug_get_stack_level_count()) {
		_print_frame(p_lang, p_frame, true);
	}
	print_line("Enter \"help\" for assistance.");
}

void LocalDebugger::_print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_prefix) const {
	List<Variant>::ConstIterator value = p_values.begin();
	for (List<String>::ConstIterator name = p_names.begin(); name != p_names.end() && value != p_values.end(); ++name, ++value) {
		const String text = (*value).stringify();
		if (p_prefix.is_empty()) {
			print_line(*name + ": " + text);
		} else {
			print_line(*name + ":");
			const PackedStringArray pieces = text.split("\n");
			for (int i = 0; i < pieces.size(); i++) {
				print_line(p_prefix + pieces[i]);
			}
		}
	}
}

bool LocalDebugger::_parse_breakpoint(const String &p_line, String &r_source, int &r_line) const {
	const String argument = p_line.get_slicec(' ', 1);
	const int colon = argument.rfind(":");
	if (colon == -1) {
		print_line("Error: Invalid breakpoint format. Expected [source:line]");
		return false;
	}
	r_source = EngineDebugger::get_script_debugger()->breakpoint_find_source(argument.substr(0, colon).strip_edges());
	r_line = int(argument.substr(colon).strip_edges().to_int());
	return !r_source.is_empty();
}

void LocalDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptDebugger *script_debugger = EngineDebugger::get_script_debugger();
	if (script_debugger->is_ignoring_error_breaks() && p_is_error_breakpoint) {
		return;
	}
	// Served without a stack when no language broke on this thread.
	ScriptLanguage *script_lang = script_debugger->get_break_language();
	const int total_frames = script_lang ? script_lang->debug_get_stack_level_count() : 0;

	if (!target_function.is_empty()) {
		const String current_function = total_frames > 0 ? script_lang->debug_get_stack_level_function(0) : String();
		if (current_function != target_function) {
			script_debugger->set_depth(0);
			script_debugger->set_lines_left(1);
			return;
		}
		target_function = String();
	}

	_print_banner(script_lang, 0);
	int current_frame = 0;

	while (true) {
		OS::get_singleton()->print("debug> ");
		String line;
		const bool have_line = _read_line(line);
		const String variable_prefix = options["variable_prefix"];
		const bool has_second_field = line.get_slice_count(" ") > 1;

		if (line.is_empty() && have_line) {
			_print_banner(script_lang, current_frame);
		} else if (line == "c" || line == "continue") {
			break;
		} else if (line == "bt" || line == "breakpoint") {
			for (int i = 0; i < total_frames; i++) {
				_print_frame(script_lang, i, i == current_frame);
			}
		} else if (line.begins_with("fr")) {
			if (!has_second_field) {
				if (current_frame < total_frames) {
					_print_frame(script_lang, current_frame, true);
				}
			} else {
				const int frame = int(line.get_slicec(' ', 1).to_int());
				if (frame < 0 || frame >= total_frames) {
					print_line("Error: Invalid frame.");
				} else {
					current_frame = frame;
					_print_frame(script_lang, frame, true);
				}
			}
		} else if (line.begins_with("set")) {
			if (!has_second_field) {
				for (const KeyValue<String, String> &option : options) {
					print_line("\t" + option.key + "=" + option.value);
				}
			} else {
				const String key_value = line.get_slicec(' ', 1);
				const int equals = key_value.find("=");
				if (equals == -1) {
					print_line("Error: Invalid set format. Use: set key=value");
				} else {
					const String key = key_value.substr(0, equals);
					String *value = options.getptr(key);
					if (!value) {
						print_line("Error: Unknown option " + key);
					} else {
						*value = key_value.substr(equals + 1).replace("\\t", "\t");
					}
				}
			}
		} else if (line == "lv" || line == "locals") {
			if (current_frame < total_frames) {
				List<String> names;
				List<Variant> values;
				script_lang->debug_get_stack_level_locals(current_frame, &names, &values, -1, -1);
				_print_variables(names, values, variable_prefix);
			}
		} else if (line == "gv" || line == "globals") {
			if (script_lang) {
				List<String> names;
				List<Variant> values;
				script_lang->debug_get_globals(&names, &values, -1, -1);
				_print_variables(names, values, variable_prefix);
			}
		} else if (line == "mv" || line == "members") {
			if (current_frame < total_frames) {
				List<String> names;
				List<Variant> values;
				script_lang->debug_get_stack_level_members(current_frame, &names, &values, -1, -1);
				_print_variables(names, values, variable_prefix);
			}
		} else if (line.begins_with("p")) {
			const int space = line.find(" ");
			if (space == -1) {
				print_line("Usage: print <expression>");
			} else if (script_lang) {
				print_line(script_lang->debug_parse_stack_level_expression(current_frame, line.substr(space + 1), -1, -1));
			}
		} else if (line == "s" || line == "step") {
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(1);
			break;
		} else if (line == "n" || line == "next") {
			script_debugger->set_depth(0);
			script_debugger->set_lines_left(1);
			break;
		} else if (line == "o" || line == "out") {
			script_debugger->set_depth(1);
			script_debugger->set_lines_left(1);
			break;
		} else if (line == "fin" || line == "finish") {
			const String current_function = total_frames > 0 ? script_lang->debug_get_stack_level_function(0) : String();
			for (int i = 0; i < total_frames; i++) {
				target_function = script_lang->debug_get_stack_level_function(i);
				if (target_function != current_function) {
					script_debugger->set_depth(0);
					script_debugger->set_lines_left(1);
					return;
				}
			}
			print_line("Error: Reached last frame.");
			target_function = String();
		} else if (line.begins_with("br")) {
			if (!has_second_field) {
				const HashMap<int, HashSet<StringName>> &breakpoints = script_debugger->get_breakpoints();
				if (breakpoints.is_empty()) {
					print_line("No Breakpoints.");
					continue;
				}
				print_line("Breakpoint(s): " + itos(breakpoints.size()));
				for (const KeyValue<int, HashSet<StringName>> &entry : breakpoints) {
					print_line("\t" + String(*entry.value.begin()) + ":" + itos(entry.key));
				}
			} else {
				String source;
				int breakpoint_line = 0;
				if (_parse_breakpoint(line, source, breakpoint_line)) {
					script_debugger->insert_breakpoint(breakpoint_line, source);
					print_line("Added breakpoint at " + source + ":" + itos(breakpoint_line));
				}
			}
		} else if (line == "q" || line == "quit" || (line.is_empty() && !have_line)) {
			script_debugger->clear_breakpoints();
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(-1);
			MainLoop *main_loop = OS::get_singleton()->get_main_loop();
			if (main_loop && main_loop->get_class() == "SceneTree") {
				main_loop->call("quit");
			}
			break;
		} else if (line.begins_with("delete")) {
			if (!has_second_field) {
				script_debugger->clear_breakpoints();
			} else {
				String source;
				int breakpoint_line = 0;
				if (_parse_breakpoint(line, source, breakpoint_line)) {
					script_debugger->remove_breakpoint(breakpoint_line, source);
					print_line("Removed breakpoint at " + source + ":" + itos(breakpoint_line));
				}
			}
		} else if (line == "h" || line == "help") {
			for (const char *help_line : HELP) {
				print_line(help_line);
			}
		} else {
			print_line("Error: Invalid command, enter \"help\" for assistance.");
		}
	}
}

void LocalDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorReportKind p_type) {
	_report_error(p_func.utf8().get_data(), p_file.utf8().get_data(), p_line, p_err.utf8().get_data(), p_descr.utf8().get_data(), p_editor_notify, p_type);
}

LocalDebugger::LocalDebugger() {
	options["variable_prefix"] = "";
	scripts_profiler = memnew(ScriptsProfiler);
	register_profiler("scripts", Profiler(scripts_profiler, &scripts_toggle, nullptr, &scripts_tick));
}

LocalDebugger::~LocalDebugger() {
	unregister_profiler("scripts");
	memdelete(scripts_profiler);
}
