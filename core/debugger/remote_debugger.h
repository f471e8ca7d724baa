#pragma once

// The back end that serves a debugging tool at the other end of a
// connection. It forwards what the engine prints and every error and warning
// it reports, each kind within a per-second limit, as "output" and "error"
// messages; hands what the tool sends to the message captures, each message
// to the thread it names; runs the break loop of a stopped thread; owns the
// performance profiler; and reloads scripts on request.
//
// Every message is an Array [name, thread id, data]. On sending, the id is
// the calling thread's; on receiving, it names the thread that handles the
// message. The main thread always has an incoming queue; another thread has
// one only while it is in a break, so several threads can be in a break at
// once, each answering only what is addressed to it.
//
// Threads: `mutex` guards the output and error lists, the counters, the
// per-thread queues, the set of threads in a break and the reload requests,
// and is held while sending. Nothing reports an error while holding it: the
// error hook runs under the global mutex and takes `mutex`, so the other
// order would deadlock. `flushing` and `flush_thread` keep what the flushing
// thread itself prints or reports during a flush out of the lists the flush
// walks.

#include "core/base/mutex.h"
#include "core/base/thread.h"
#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

#include <atomic>

class RemoteDebugger : public EngineDebugger {
public:
	enum MessageType {
		MESSAGE_TYPE_LOG,
		MESSAGE_TYPE_ERROR,
		MESSAGE_TYPE_LOG_RICH,
	};

	// The largest encoded value a stack variable is sent with.
	static constexpr int MAX_VARIABLE_SIZE = 1 << 20;

private:
	class PerformanceProfiler;

	struct OutputString {
		String message;
		MessageType type = MESSAGE_TYPE_LOG;
	};

	struct Message {
		String name;
		Array data;
	};

	Ref<PerformanceProfiler> performance_profiler;
	Ref<RemoteDebuggerPeer> peer;

	List<OutputString> output_strings;
	List<OutputError> errors;

	int n_messages_dropped = 0;
	int max_errors_per_second = 0;
	int max_chars_per_second = 0;
	int max_warnings_per_second = 0;
	int n_errors_dropped = 0;
	int n_warnings_dropped = 0;
	int char_count = 0;
	int err_count = 0;
	int warn_count = 0;
	uint64_t last_reset = 0;

	bool reload_all_scripts = false;
	Array script_paths_to_reload;

	Mutex mutex;
	// Serialises the moves from the peer into the per-thread queues, so that
	// two polling threads keep the messages in their order.
	BinaryMutex poll_mutex;
	std::atomic<bool> flushing { false };
	std::atomic<Thread::ID> flush_thread { Thread::UNASSIGNED_ID };
	HashMap<Thread::ID, List<Message>> messages;
	HashSet<Thread::ID> debugged_threads;

	PrintHandlerNode phl;
	ErrorHandlerNode eh;

	static void _print_handler(void *p_this, const String &p_string, bool p_error, bool p_rich);
	static void _err_handler(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorReportKind p_type);

	bool _is_flushing_thread() const;
	OutputError _create_overflow_error(const String &p_code, const String &p_message);
	// Called with `mutex` held.
	Error _put_msg(const String &p_message, const Array &p_data);
	void _poll_messages();
	bool _has_messages();
	Array _get_message();
	// The reload requests made since the last idle poll, carried out.
	void _reload_scripts();

	static Error _core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);
	static Error _profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);

	// The break loop's helpers.
	Error _try_capture(const String &p_msg, const Array &p_data, bool &r_captured);
	void _send_stack_vars(List<String> &p_names, List<Variant> &p_vals, int p_type);
	// Replies to "get_stack_frame_vars"; false when the message or the
	// language's answer is malformed.
	bool _send_stack_frame_vars(ScriptLanguage *p_lang, const Array &p_data);
	// Replies to "evaluate"; false when the break ends (no instance at the
	// frame), with r_malformed set when the message or the language's answer
	// is malformed instead.
	bool _evaluate(ScriptLanguage *p_lang, const Array &p_data, bool &r_malformed);

public:
	bool is_peer_connected() { return peer->is_peer_connected(); }
	void flush_output();

	void poll_events(bool p_is_idle) override;
	void send_message(const String &p_message, const Array &p_args) override;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorReportKind p_type) override;
	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) override;

	explicit RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer);
	~RemoteDebugger() override;
};
