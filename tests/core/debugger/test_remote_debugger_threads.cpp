#include "core/debugger/remote_debugger.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/remote_debugger_test_support.h"
#include "core/debugger/script_debugger.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/object/script_test_support.h"
#include "core/string/print_string.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace test_remote_debugger_threads {

// Installs a back end and a script debugger as start-up would.
struct DebuggerInstall : public EngineDebugger {
	static void install(EngineDebugger *p_backend, ScriptDebugger *p_script_debugger) {
		singleton = p_backend;
		script_debugger = p_script_debugger;
	}
};

Array array_of(std::initializer_list<Variant> p_items) {
	Array arr;
	for (const Variant &item : p_items) {
		arr.push_back(item);
	}
	return arr;
}

// A message as the tool sends it.
Array command(const char *p_name, Thread::ID p_thread, const Array &p_data = Array()) {
	return array_of({ String(p_name), int64_t(p_thread), p_data });
}

// A language whose stack has two levels; level 0 runs in an instance of
// `owner` when one is given.
class BreakLanguage : public TestLanguage {
	QNCLASS(BreakLanguage, TestLanguage);

public:
	Object *owner = nullptr;
	String error_text = "Breakpoint";
	std::atomic<int> full_reloads { 0 };
	std::atomic<int> partial_reloads { 0 };

	ScriptInstance *debug_get_stack_level_instance(int p_level) override {
		return (p_level == 0 && owner) ? owner->get_script_instance() : nullptr;
	}
	String debug_get_error() const override { return error_text; }
	void reload_all_scripts() override { full_reloads++; }
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override { partial_reloads++; }

	BreakLanguage() {
		push_frame("inner", "res://a.qn", 12);
		push_frame("outer", "res://b.qn", 3);
		locals[0].push_back({ "x", 5 });
		members[0].push_back({ "speed", 2.5 });
		globals.push_back({ "g", String("global") });
	}
};

struct RemoteDebuggerTest : public ::testing::Test {
	DebuggerEnvironment env { true };
	ErrorCapture capture;
	FakeFrontEnd front;
	RemoteDebugger *rd = nullptr;
	ScriptDebugger *sd = nullptr;

	void start() {
		// Object values reach the tool as ids, which it reads on its thread.
		ClassDB::register_class<EncodedObjectAsID>();
		ASSERT_TRUE(front.listen_tcp());
		Ref<RemoteDebuggerPeer> peer = RemoteDebuggerPeerTCP::create_tcp("tcp://127.0.0.1:" + itos(front.port));
		ASSERT_TRUE(peer.is_valid());
		ASSERT_TRUE(front.accept_one());
		rd = memnew(RemoteDebugger(peer));
		sd = memnew(ScriptDebugger);
		DebuggerInstall::install(rd, sd);
		// Whatever setting up reported (an engine without the performance
		// monitors says so) is not what the tests look at.
		lock_global_mutex();
		capture.clear();
		unlock_global_mutex();
	}

	void TearDown() override {
		if (rd) {
			EngineDebugger::deinitialize();
		}
	}

	// The next message named p_name; the ones before it are dropped.
	Array next(const char *p_name) {
		for (int i = 0; i < 10000; i++) {
			Variant got;
			if (!front.read_message(got)) {
				ADD_FAILURE() << "no message " << p_name;
				return Array();
			}
			const Array msg = got;
			if (msg.size() == 3 && String(msg[0]) == p_name) {
				return msg;
			}
		}
		return Array();
	}

	// Runs p_tool on a thread of its own while p_body runs here.
	void with_tool(const std::function<void()> &p_tool, const std::function<void()> &p_body) {
		std::thread tool(p_tool);
		p_body();
		tool.join();
	}
};

TEST_F(RemoteDebuggerTest, OutputOverTheCharacterLimit) {
	env.settings->set_setting("network/limits/debugger/max_chars_per_second", 256);
	start();
	String long_text;
	for (int i = 0; i < 300; i++) {
		long_text += "x";
	}
	print_line(long_text);
	print_line("dropped");
	print_line("");
	rd->flush_output();
	const Array output = next("output");
	EXPECT_EQ(int64_t(output[1]), int64_t(Thread::MAIN_ID));
	const Array data = output[2];
	const PackedStringArray texts = data[0];
	const PackedInt32Array kinds = data[1];
	ASSERT_EQ(texts.size(), 4);
	EXPECT_EQ(texts[0], long_text.substr(0, 256) + "[...]");
	EXPECT_EQ(texts[1], "[output overflow, print less text!]");
	EXPECT_EQ(texts[2], "[...]");
	EXPECT_EQ(texts[3], "[output overflow, print less text!]");
	EXPECT_EQ(kinds, PackedInt32Array({ 0, 1, 0, 1 }));
}

TEST_F(RemoteDebuggerTest, OutputBatching) {
	start();
	print_line("a");
	print_line("b");
	_print_error("c");
	print_line("d");
	rd->flush_output();
	Array data = next("output")[2];
	EXPECT_EQ(PackedStringArray(data[0]), PackedStringArray({ "a\nb", "c", "d" }));
	EXPECT_EQ(PackedInt32Array(data[1]), PackedInt32Array({ 0, 1, 0 }));

	// The plain text waiting before a rich one travels as rich.
	print_line("a");
	_print_rich("r");
	print_line("d");
	rd->flush_output();
	data = next("output")[2];
	EXPECT_EQ(PackedStringArray(data[0]), PackedStringArray({ "a", "r", "d" }));
	EXPECT_EQ(PackedInt32Array(data[1]), PackedInt32Array({ 2, 2, 0 }));
}

TEST_F(RemoteDebuggerTest, ErrorAndWarningLimits) {
	start();
	for (int i = 0; i < 402; i++) {
		rd->send_error("f", "a.cpp", i, "cond", "text", false, REPORT_ERROR);
	}
	for (int i = 0; i < 401; i++) {
		rd->send_error("f", "a.cpp", i, "cond", "text", false, REPORT_WARNING);
	}
	rd->flush_output();
	rd->send_message("sentinel", Array());

	std::vector<OutputError> received;
	for (;;) {
		Variant got;
		ASSERT_TRUE(front.read_message(got));
		const Array msg = got;
		if (String(msg[0]) == "sentinel") {
			break;
		}
		ASSERT_EQ(String(msg[0]), "error");
		OutputError oe;
		ASSERT_TRUE(oe.deserialize(msg[2]));
		received.push_back(oe);
	}
	// 400 of each, and one notice for each of the 401st; the 402nd error
	// makes nothing.
	ASSERT_EQ(received.size(), 802u);
	EXPECT_EQ(received[399].source_line, 399);
	EXPECT_FALSE(received[399].warning);
	EXPECT_EQ(received[400].error, "TOO_MANY_ERRORS");
	EXPECT_EQ(received[400].error_description, "Too many errors! Ignoring errors for up to 1 second.");
	EXPECT_EQ(received[400].source_line, -1);
	EXPECT_TRUE(received[401].warning);
	EXPECT_EQ(received[801].error, "TOO_MANY_WARNINGS");
}

// Outside a break: messages for a thread without a queue, for a capture
// that does not exist or for no "core" command go nowhere without a report;
// reload requests wait for an idle poll.
TEST_F(RemoteDebuggerTest, MessagesOutsideABreak) {
	start();
	BreakLanguage *lang = memnew(BreakLanguage);
	ASSERT_EQ(ScriptRegistry::register_language(lang), OK);
	ASSERT_TRUE(front.send_message(command("breakpoint", 5, array_of({ "res://a.qn", 7, true }))));
	ASSERT_TRUE(front.send_message(command("foo:bar", 1)));
	ASSERT_TRUE(front.send_message(command("bar", 1)));
	ASSERT_TRUE(front.send_message(command("reload_scripts", 1, array_of({ "res://missing.qn" }))));
	ASSERT_TRUE(front.send_message(command("reload_all_scripts", 1)));
	ASSERT_TRUE(front.send_message(command("breakpoint", 1, array_of({ "res://a.qn", 8, true }))));
	// Until the last message has been handled.
	ASSERT_TRUE(wait_for_real([&]() {
		rd->poll_events(false);
		return sd->is_breakpoint(8, "res://a.qn");
	}));
	EXPECT_FALSE(sd->is_breakpoint(7, "res://a.qn"));
	EXPECT_EQ(reports_of(capture).size(), 0u);
	EXPECT_EQ(lang->full_reloads.load(), 0);

	rd->poll_events(true);
	EXPECT_EQ(lang->full_reloads.load(), 1);
	EXPECT_EQ(lang->partial_reloads.load(), 0);
	rd->poll_events(true);
	EXPECT_EQ(lang->full_reloads.load(), 1);
	EXPECT_EQ(lang->partial_reloads.load(), 0);

	// A "breakpoint" short of its three elements is refused.
	ASSERT_TRUE(front.send_message(command("breakpoint", 1, array_of({ "res://a.qn", 9 }))));
	ASSERT_TRUE(wait_for_real([&]() {
		rd->poll_events(false);
		return has_report(capture, "Condition \"p_data.size() < 3\" is true. Returning: ERR_INVALID_DATA");
	}));
	ScriptRegistry::unregister_language(lang);
	memdelete(lang);
}

// The performance monitors once a second, the custom monitors' names when
// they changed; the tool switches profilers through "profiler:" messages.
TEST_F(RemoteDebuggerTest, PerformanceMonitors) {
	Engine engine;
	Ref<TestScript> script;
	script.instantiate();
	script->defaults["MONITOR_MAX"] = 2;
	script->methods["get_custom_monitor_names"] = [](Object *, const Variant **, int, Callable::CallError &) -> Variant { return array_of({ "fps2", "bad" }); };
	script->methods["get_custom_monitor_types"] = [](Object *, const Variant **, int, Callable::CallError &) -> Variant { return array_of({ 0, 0 }); };
	script->methods["get_monitor_modification_time"] = [](Object *, const Variant **, int, Callable::CallError &) -> Variant { return 5; };
	script->methods["get_monitor"] = [](Object *, const Variant **p_args, int, Callable::CallError &) -> Variant { return int(*p_args[0]) * 10; };
	script->methods["get_custom_monitor"] = [](Object *, const Variant **p_args, int, Callable::CallError &) -> Variant {
		return String(*p_args[0]) == "bad" ? Variant("text") : Variant(60.5);
	};
	Object *performance = memnew(Object);
	performance->set_script(script);
	engine.add_singleton(Engine::Singleton("Performance", performance));
	start();
	ASSERT_TRUE(EngineDebugger::is_profiling("performance"));

	// The first sample comes once a second has passed on the engine's clock.
	Array names;
	with_tool([&]() { names = next("performance:profile_names"); },
			[&]() {
				ASSERT_TRUE(wait_for_real([&]() {
					rd->iteration(0, 0, 0, 0.0);
					return has_report(capture, "Value of custom monitor 'bad' is not a number.");
				}));
			});
	EXPECT_EQ(names[2], Variant(array_of({ array_of({ "fps2", "bad" }), array_of({ 0, 0 }) })));
	EXPECT_EQ(next("performance:profile_frame")[2], Variant(array_of({ 0, 10, 60.5, Variant() })));

	// Switched off by the tool; refusals of malformed switches.
	ASSERT_TRUE(front.send_message(command("profiler:nope", 1, array_of({ true }))));
	ASSERT_TRUE(front.send_message(command("profiler:performance", 1, array_of({ true, 5 }))));
	ASSERT_TRUE(front.send_message(command("profiler:performance", 1, array_of({ false }))));
	ASSERT_TRUE(wait_for_real([&]() {
		rd->poll_events(false);
		return !EngineDebugger::is_profiling("performance");
	}));
	EXPECT_TRUE(has_report(capture, "Condition \"!has_profiler(p_cmd)\" is true. Returning: ERR_UNAVAILABLE"));
	EXPECT_TRUE(has_report(capture, "Condition \"p_data[1].get_type() != Variant::ARRAY\" is true. Returning: ERR_INVALID_DATA"));

	EngineDebugger::deinitialize();
	rd = nullptr;
	performance->set_script(Variant());
	memdelete(performance);
}

// A break on the main thread, served from the tool: the stack, its
// variables, an evaluation, a malformed command that the break survives,
// then "continue".
TEST_F(RemoteDebuggerTest, BreakServesTheTool) {
	start();
	Ref<TestScript> script;
	script.instantiate();
	Object *owner = memnew(Object);
	owner->set_script(script);
	BreakLanguage lang;
	lang.owner = owner;

	Array enter, dump, count, evaluation, exit;
	std::vector<Array> vars;
	with_tool(
			[&]() {
				enter = next("debug_enter");
				front.send_message(command("get_stack_dump", Thread::MAIN_ID));
				dump = next("stack_dump");
				front.send_message(command("get_stack_frame_vars", Thread::MAIN_ID, array_of({ 0 })));
				count = next("stack_frame_vars");
				for (int i = 0; i < 4; i++) {
					vars.push_back(next("stack_frame_var"));
				}
				front.send_message(command("evaluate", Thread::MAIN_ID, array_of({ "x + g.length()", 0 })));
				evaluation = next("evaluation_return");
				front.send_message(command("breakpoint", Thread::MAIN_ID, array_of({ "res://a.qn", 12 })));
				front.send_message(command("evaluate", Thread::MAIN_ID, array_of({ "x" })));
				front.send_message(command("get_stack_frame_vars", Thread::MAIN_ID));
				front.send_message(command("continue", Thread::MAIN_ID));
				exit = next("debug_exit");
			},
			[&]() { sd->debug(&lang, true, false); });

	EXPECT_EQ(enter[2], Variant(array_of({ true, "Breakpoint", true, int64_t(Thread::MAIN_ID) })));
	EXPECT_EQ(dump[2], Variant(array_of({ 6, "res://a.qn", 12, "inner", "res://b.qn", 3, "outer" })));
	EXPECT_EQ(count[2], Variant(array_of({ 4 })));
	ASSERT_EQ(vars.size(), 4u);
	// Locals, then members with "self" first, then globals.
	EXPECT_EQ(vars[0][2], Variant(array_of({ "x", 0, int(Variant::INT), 5, "" })));
	const Array self = vars[1][2];
	EXPECT_EQ(String(self[0]), "self");
	EXPECT_EQ(int(self[1]), 1);
	EXPECT_EQ(int(self[2]), int(Variant::OBJECT));
	EXPECT_EQ(String(self[4]), "Object");
	EXPECT_EQ(vars[2][2], Variant(array_of({ "speed", 1, int(Variant::FLOAT), 2.5, "" })));
	EXPECT_EQ(vars[3][2], Variant(array_of({ "g", 2, int(Variant::STRING), "global", "" })));
	EXPECT_EQ(evaluation[2], Variant(array_of({ "x + g.length()", 3, int(Variant::INT), 11, "" })));
	EXPECT_EQ(exit[2], Variant(Array()));
	EXPECT_EQ(sd->get_depth(), -1);
	EXPECT_EQ(sd->get_lines_left(), -1);
	EXPECT_TRUE(has_report(capture, "Condition \"p_data.size() < 3\" is true. Returning: ERR_INVALID_DATA"));
	EXPECT_TRUE(has_report(capture, "Condition \"p_data.size() < 2\" is true. Returning: false"));
	EXPECT_TRUE(has_report(capture, "Condition \"p_data.size() != 1\" is true. Returning: false"));

	// The thread left the break: its messages reach the captures again.
	ASSERT_TRUE(front.send_message(command("breakpoint", Thread::MAIN_ID, array_of({ "res://a.qn", 12, true }))));
	ASSERT_TRUE(wait_for_real([&]() {
		rd->poll_events(true);
		return sd->is_breakpoint(12, "res://a.qn");
	}));
	owner->set_script(Variant());
	memdelete(owner);
}

// Each way a break ends, with the stepping state it leaves.
TEST_F(RemoteDebuggerTest, BreakEndings) {
	start();
	BreakLanguage lang; // No instance: an evaluation ends the break.
	struct Case {
		const char *command;
		Array data;
		int depth;
		int lines_left;
	};
	const Case cases[] = {
		{ "step", Array(), -1, 1 },
		{ "next", Array(), 0, 1 },
		{ "out", Array(), 1, 1 },
		{ "continue", Array(), -1, -1 },
		{ "break", Array(), 7, 7 },
		{ "evaluate", array_of({ "1", 0 }), 7, 7 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.command);
		sd->set_depth(7);
		sd->set_lines_left(7);
		Array exit;
		with_tool(
				[&]() {
					next("debug_enter");
					front.send_message(command(c.command, Thread::MAIN_ID, c.data));
					exit = next("debug_exit");
				},
				[&]() { sd->debug(&lang, true, false); });
		EXPECT_EQ(exit.size(), 3);
		EXPECT_EQ(sd->get_depth(), c.depth);
		EXPECT_EQ(sd->get_lines_left(), c.lines_left);
	}
	EXPECT_TRUE(has_report(capture, "Got break when already broke!"));
}

// A break the tool asked for while no script runs: no stack, no variables;
// unknown commands are reported and ignored.
TEST_F(RemoteDebuggerTest, BreakWithoutALanguage) {
	start();
	Array enter, dump, count;
	with_tool(
			[&]() {
				front.send_message(command("break", Thread::MAIN_ID));
				enter = next("debug_enter");
				front.send_message(command("get_stack_frame_vars", Thread::MAIN_ID, array_of({ 0 })));
				count = next("stack_frame_vars");
				front.send_message(command("get_stack_dump", Thread::MAIN_ID));
				dump = next("stack_dump");
				front.send_message(command("bar", Thread::MAIN_ID));
				front.send_message(command("foo:bar", Thread::MAIN_ID));
				front.send_message(command("continue", Thread::MAIN_ID));
				next("debug_exit");
			},
			[&]() {
				// The "break" reaches the core capture of an idle poll.
				ASSERT_TRUE(wait_for_real([&]() {
					rd->poll_events(true);
					return sd->get_lines_left() == -1 && has_report(capture, "Unknown message received from debugger: bar.");
				}));
			});
	EXPECT_EQ(enter[2], Variant(array_of({ true, "", false, int64_t(Thread::MAIN_ID) })));
	EXPECT_EQ(count[2], Variant(array_of({ 0 })));
	EXPECT_EQ(dump[2], Variant(array_of({ 0 })));
	EXPECT_TRUE(has_report(capture, "Condition \"_try_capture(command, data, captured) != OK\" is true. Continuing."));
}

// Two threads in a break at once, each answering only what is addressed to
// it, while the main thread keeps polling and the breaking threads print.
TEST_F(RemoteDebuggerTest, ConcurrentBreaks) {
	start();
	BreakLanguage lang;
	std::atomic<int> finished { 0 };
	std::vector<std::thread> workers;
	for (int i = 0; i < 2; i++) {
		workers.emplace_back([&]() {
			print_line("worker");
			sd->debug(&lang, true, false);
			finished++;
		});
	}

	std::vector<int64_t> ids;
	std::vector<int64_t> dump_senders;
	std::thread tool([&]() {
		for (int i = 0; i < 2; i++) {
			const Array enter = next("debug_enter");
			ids.push_back(int64_t(Array(enter[2])[3]));
			EXPECT_EQ(int64_t(enter[1]), ids.back());
		}
		// A message for the main thread meanwhile.
		front.send_message(command("breakpoint", Thread::MAIN_ID, array_of({ "res://c.qn", 1, true })));
		for (int64_t id : ids) {
			front.send_message(command("get_stack_dump", Thread::ID(id)));
			dump_senders.push_back(int64_t(next("stack_dump")[1]));
		}
		for (int64_t id : ids) {
			front.send_message(command("continue", Thread::ID(id)));
		}
		next("debug_exit");
		next("debug_exit");
	});
	ASSERT_TRUE(wait_for_real([&]() {
		rd->poll_events(true);
		return finished.load() == 2;
	}));
	tool.join();
	for (std::thread &worker : workers) {
		worker.join();
	}
	rd->poll_events(true);
	EXPECT_EQ(dump_senders, ids);
	EXPECT_TRUE(sd->is_breakpoint(1, "res://c.qn"));
}

// A "tcp://" address makes the remote back end, which first tells the tool
// the process id; an address nothing listens on makes none.
TEST(RemoteDebuggerStartup, TcpAddress) {
	DebuggerEnvironment env;
	ErrorCapture capture;
	FakeFrontEnd front;
	ASSERT_TRUE(front.listen_tcp());
	EngineDebugger::initialize("tcp://127.0.0.1:" + itos(front.port), false, false, Vector<String>(), nullptr);
	ASSERT_TRUE(front.accept_one());
	EXPECT_TRUE(EngineDebugger::is_active());
	EXPECT_NE(dynamic_cast<RemoteDebugger *>(EngineDebugger::get_singleton()), nullptr);
	Variant got;
	ASSERT_TRUE(front.read_message(got));
	EXPECT_EQ(got, Variant(command("set_pid", Thread::MAIN_ID, array_of({ env.os->get_process_id() }))));
	EngineDebugger::deinitialize();

	EngineDebugger::initialize("tcp://127.0.0.1:0", false, false, Vector<String>(), nullptr);
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_TRUE(has_report(capture, "Remote Debugger: Unable to connect to host '127.0.0.1:0'."));
	EngineDebugger::deinitialize();
}

} // namespace test_remote_debugger_threads
