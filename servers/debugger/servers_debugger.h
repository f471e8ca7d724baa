#pragma once

// What the servers tell a debugging tool: per-frame timings of server and
// script functions, the rendering server's per-area frame profile with the
// processor and video adapter names, and a listing of textures and meshes
// with their video memory. It also obeys three commands of the tool under
// "servers:": "memory", "draw" and "foreground".
//
// One instance exists while the engine debugger is active: server
// registration calls initialize, unregistration deinitialize. It binds the
// profilers "servers" and "visual" and the message capture "servers".
//
// The message records below are written as flat arrays (the layouts are in
// the source); each also has a reader that checks every count, which the
// tool at the other end uses.

#include "core/debugger/engine_profiler.h"
#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "servers/rendering/rendering_server.h"

class ServersDebugger {
public:
	struct ResourceUsageEntry {
		String path;
		String format;
		String type;
		RID id;
		int vram = 0;

		// Largest first; equal sizes by handle, smallest first.
		bool operator<(const ResourceUsageEntry &p_other) const {
			return vram == p_other.vram ? id < p_other.id : vram > p_other.vram;
		}
	};

	struct ResourceUsage {
		List<ResourceUsageEntry> infos;

		// Sorts the entries before writing them.
		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	struct ScriptFunctionSignature {
		StringName name;
		int id = -1;

		ScriptFunctionSignature() {}
		ScriptFunctionSignature(const StringName &p_name, int p_id) :
				name(p_name), id(p_id) {}

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	struct ServerFunctionTime {
		StringName name;
		double time = 0.0;
	};

	struct ServerTimes {
		StringName name;
		List<ServerFunctionTime> functions;
	};

	struct ScriptFunctionTimes {
		StringName name;
		int sig_id = -1;
		int call_count = 0;
		// Seconds.
		double self_time = 0.0;
		double total_time = 0.0;
		double internal_time = 0.0;
	};

	struct ServersProfilerFrame {
		int frame_number = 0;
		// Seconds.
		double frame_time = 0.0;
		double process_time = 0.0;
		double physics_time = 0.0;
		double physics_frame_time = 0.0;
		double script_time = 0.0;
		List<ServerTimes> servers;
		Vector<ScriptFunctionTimes> script_functions;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	struct VisualProfilerFrame {
		uint64_t frame_number = 0;
		Vector<RenderingServer::ProfileArea> areas;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	// Script function times for the servers profiler; never bound itself.
	class ScriptsProfiler : public EngineProfiler {
		QNCLASS(ScriptsProfiler, EngineProfiler);

		struct ProfileInfoSort {
			bool operator()(const ScriptLanguage::ProfilingInfo *p_a, const ScriptLanguage::ProfilingInfo *p_b) const { return p_a->total_time > p_b->total_time; }
		};

		Vector<ScriptLanguage::ProfilingInfo> info;
		Vector<ScriptLanguage::ProfilingInfo *> ptrs;
		HashMap<StringName, int> sig_map;
		int max_frame_functions = 16;

	protected:
		static void _bind_methods() {}

	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		// Fills r_funcs with the most expensive functions (at most
		// max_frame_functions) and r_total with their self time in
		// microseconds, sending a signature for each function new to it.
		void write_frame_data(Vector<ScriptFunctionTimes> &r_funcs, uint64_t &r_total, bool p_accumulated);

		ScriptsProfiler();
	};

	class ServersProfiler : public EngineProfiler {
		QNCLASS(ServersProfiler, EngineProfiler);

		bool skip_frame = false;
		// Per server, the functions reported since the last tick.
		HashMap<StringName, ServerTimes> server_data;
		Ref<ScriptsProfiler> scripts_profiler;

		double frame_time = 0.0;
		double process_time = 0.0;
		double physics_time = 0.0;
		double physics_frame_time = 0.0;

		void _send_frame_data(bool p_final);

	protected:
		static void _bind_methods() {}

	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		// [server name, function name, time, function name, time, ...]
		void add_frame(const Array &p_data) override;
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;
		// The next frame report is built but not sent.
		void skip_next_frame() { skip_frame = true; }

		ServersProfiler();
		// Unbinds here, so switching off still sends the final report.
		~ServersProfiler() override;
	};

	class VisualProfiler : public EngineProfiler {
		QNCLASS(VisualProfiler, EngineProfiler);

	protected:
		static void _bind_methods() {}

	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		void add_frame(const Array &p_data) override {}
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;

		~VisualProfiler() override;
	};

private:
	static ServersDebugger *singleton;

	// OS ticks of the last forced draw; 0 for none since start or since the
	// last "foreground".
	double last_draw_time = 0.0;
	Ref<ServersProfiler> servers_profiler;
	Ref<VisualProfiler> visual_profiler;

	static Error _capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);
	void _send_resource_usage();

	ServersDebugger();

public:
	static ServersDebugger *get_singleton() { return singleton; }
	// Creates the instance when the engine debugger is active.
	static void initialize();
	static void deinitialize();

	~ServersDebugger();
};
