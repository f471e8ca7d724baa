#include "servers/debugger/servers_debugger.h"

#include "core/config/engine.h"
#include "core/config/settings_front.h"
#include "core/debugger/engine_debugger.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/os/os.h"
#include "core/string/ustring_error.h"
#include "core/templates/sort_array.h"
#include "core/variant/vformat.h"
#include "servers/display/display_server.h"

// Array layouts of the records, element by element:
//   resource usage       [4n, path, format, type, vram, ...]
//   function signature   [name, id]
//   servers frame        [frame, frame time, process time, physics time,
//                         physics frame time, script time, server count,
//                         (name, 2f, (function name, time) x f) per server,
//                         5g, (signature id, calls, self, total, internal) x g]
//   visual frame         [frame, 3a, (name, cpu msec, gpu msec) x a]

namespace servers_debugger_local {

void send_message(const String &p_msg, const Array &p_data) {
	EngineDebugger *debugger = EngineDebugger::get_singleton();
	if (debugger) {
		debugger->send_message(p_msg, p_data);
	}
}

// The reader's check of an array against the size it needs at least.
bool check_min_size(const Array &p_arr, uint32_t p_expected, const char *p_record) {
	if (uint32_t(p_arr.size()) < p_expected) {
		ERR_PRINT(vformat("Malformed %s message from script debugger, message too short. Expected size: %d, actual size: %d", p_record, p_expected, p_arr.size()));
		return false;
	}
	return true;
}

// The reader's check that nothing follows what it read.
bool check_end(const Array &p_arr, uint32_t p_expected, const char *p_record) {
	if (uint32_t(p_arr.size()) > p_expected) {
		ERR_PRINT(vformat("Malformed %s message from script debugger, message too long. Expected size: %d, actual size: %d", p_record, p_expected, p_arr.size()));
		return false;
	}
	return true;
}

// The class of the resource at p_path, as far as anything knows it.
String resource_type_of(const String &p_path) {
	if (p_path.is_empty() || !ResourceLoader::exists(p_path)) {
		return String();
	}
	if (ResourcePathCache::contains(p_path)) {
		const Ref<Resource> cached = ResourcePathCache::lookup(p_path);
		if (cached.is_valid()) {
			return cached->get_class();
		}
	}
	return ResourceLoader::get_resource_type(p_path);
}

void toggle_languages(bool p_enable) {
	for (int i = 0; i < ScriptRegistry::get_language_count(); i++) {
		ScriptLanguage *language = ScriptRegistry::get_language(i);
		if (p_enable) {
			language->profiling_start();
		} else {
			language->profiling_stop();
		}
	}
}

} // namespace servers_debugger_local

using namespace servers_debugger_local;

/* Records */

Array ServersDebugger::ResourceUsage::serialize() {
	infos.sort();
	Array arr;
	arr.push_back(infos.size() * 4);
	for (const ResourceUsageEntry &entry : infos) {
		arr.push_back(entry.path);
		arr.push_back(entry.format);
		arr.push_back(entry.type);
		arr.push_back(entry.vram);
	}
	return arr;
}

bool ServersDebugger::ResourceUsage::deserialize(const Array &p_arr) {
	if (!check_min_size(p_arr, 1, "ResourceUsage")) {
		return false;
	}
	const uint32_t size = uint32_t(int64_t(p_arr[0]));
	ERR_FAIL_COND_V(size % 4, false);
	if (!check_min_size(p_arr, 1 + size, "ResourceUsage")) {
		return false;
	}
	uint32_t idx = 1;
	while (idx < 1 + size) {
		ResourceUsageEntry entry;
		entry.path = p_arr[idx];
		entry.format = p_arr[idx + 1];
		entry.type = p_arr[idx + 2];
		entry.vram = p_arr[idx + 3];
		infos.push_back(entry);
		idx += 4;
	}
	return check_end(p_arr, idx, "ResourceUsage");
}

Array ServersDebugger::ScriptFunctionSignature::serialize() {
	Array arr;
	arr.push_back(name);
	arr.push_back(id);
	return arr;
}

bool ServersDebugger::ScriptFunctionSignature::deserialize(const Array &p_arr) {
	if (!check_min_size(p_arr, 2, "ScriptFunctionSignature") || !check_end(p_arr, 2, "ScriptFunctionSignature")) {
		return false;
	}
	name = p_arr[0];
	id = p_arr[1];
	return true;
}

Array ServersDebugger::ServersProfilerFrame::serialize() {
	Array arr;
	arr.push_back(frame_number);
	arr.push_back(frame_time);
	arr.push_back(process_time);
	arr.push_back(physics_time);
	arr.push_back(physics_frame_time);
	arr.push_back(script_time);
	arr.push_back(servers.size());
	for (const ServerTimes &server : servers) {
		arr.push_back(server.name);
		arr.push_back(server.functions.size() * 2);
		for (const ServerFunctionTime &function : server.functions) {
			arr.push_back(function.name);
			arr.push_back(function.time);
		}
	}
	arr.push_back(script_functions.size() * 5);
	for (int i = 0; i < script_functions.size(); i++) {
		const ScriptFunctionTimes &function = script_functions[i];
		arr.push_back(function.sig_id);
		arr.push_back(function.call_count);
		arr.push_back(function.self_time);
		arr.push_back(function.total_time);
		arr.push_back(function.internal_time);
	}
	return arr;
}

bool ServersDebugger::ServersProfilerFrame::deserialize(const Array &p_arr) {
	const char *record = "ServersProfilerFrame";
	if (!check_min_size(p_arr, 7, record)) {
		return false;
	}
	frame_number = p_arr[0];
	frame_time = p_arr[1];
	process_time = p_arr[2];
	physics_time = p_arr[3];
	physics_frame_time = p_arr[4];
	script_time = p_arr[5];
	const uint32_t server_count = uint32_t(int64_t(p_arr[6]));
	uint32_t idx = 7;
	for (uint32_t i = 0; i < server_count; i++) {
		if (!check_min_size(p_arr, idx + 2, record)) {
			return false;
		}
		ServerTimes server;
		server.name = p_arr[idx];
		const uint32_t function_fields = uint32_t(int64_t(p_arr[idx + 1]));
		idx += 2;
		if (!check_min_size(p_arr, idx + function_fields, record)) {
			return false;
		}
		for (uint32_t j = 0; j < function_fields / 2; j++) {
			ServerFunctionTime function;
			function.name = p_arr[idx];
			function.time = p_arr[idx + 1];
			server.functions.push_back(function);
			idx += 2;
		}
		servers.push_back(server);
	}
	if (!check_min_size(p_arr, idx + 1, record)) {
		return false;
	}
	const uint32_t script_fields = uint32_t(int64_t(p_arr[idx]));
	idx += 1;
	if (!check_min_size(p_arr, idx + script_fields, record)) {
		return false;
	}
	const uint32_t script_count = script_fields / 5;
	script_functions.resize(script_count);
	for (uint32_t i = 0; i < script_count; i++) {
		ScriptFunctionTimes &function = script_functions.ptrw()[i];
		function.sig_id = p_arr[idx];
		function.call_count = p_arr[idx + 1];
		function.self_time = p_arr[idx + 2];
		function.total_time = p_arr[idx + 3];
		function.internal_time = p_arr[idx + 4];
		idx += 5;
	}
	return check_end(p_arr, idx, record);
}

Array ServersDebugger::VisualProfilerFrame::serialize() {
	Array arr;
	arr.push_back(frame_number);
	arr.push_back(areas.size() * 3);
	for (int i = 0; i < areas.size(); i++) {
		arr.push_back(areas[i].name);
		arr.push_back(areas[i].cpu_msec);
		arr.push_back(areas[i].gpu_msec);
	}
	return arr;
}

bool ServersDebugger::VisualProfilerFrame::deserialize(const Array &p_arr) {
	const char *record = "VisualProfilerFrame";
	if (!check_min_size(p_arr, 2, record)) {
		return false;
	}
	frame_number = p_arr[0];
	const uint32_t fields = uint32_t(int64_t(p_arr[1]));
	if (!check_min_size(p_arr, 2 + fields, record)) {
		return false;
	}
	const uint32_t count = fields / 3;
	areas.resize(count);
	uint32_t idx = 2;
	for (uint32_t i = 0; i < count; i++) {
		RenderingServer::ProfileArea &area = areas.ptrw()[i];
		area.name = p_arr[idx];
		area.cpu_msec = p_arr[idx + 1];
		area.gpu_msec = p_arr[idx + 2];
		idx += 3;
	}
	return check_end(p_arr, idx, record);
}

/* Scripts profiler */

ServersDebugger::ScriptsProfiler::ScriptsProfiler() {
	const int size = define_project_setting(PropertyInfo(Variant::INT, "debug/settings/profiler/max_functions", PROPERTY_HINT_RANGE, "128,65535,1"), 16384);
	info.resize(size > 0 ? size : 0);
	ptrs.resize(info.size());
}

void ServersDebugger::ScriptsProfiler::toggle(bool p_enable, const Array &p_opts) {
	if (!p_enable) {
		toggle_languages(false);
		return;
	}
	sig_map.clear();
	for (int i = 0; i < ScriptRegistry::get_language_count(); i++) {
		ScriptLanguage *language = ScriptRegistry::get_language(i);
		language->profiling_start();
		if (p_opts.size() == 2 && p_opts[1].get_type() == Variant::BOOL) {
			language->profiling_set_save_native_calls(p_opts[1]);
		}
	}
	if (p_opts.size() > 0 && p_opts[0].get_type() == Variant::INT) {
		const int64_t limit = p_opts[0];
		max_frame_functions = limit < 0 ? 0 : int(limit > INT32_MAX ? INT32_MAX : limit);
	}
}

void ServersDebugger::ScriptsProfiler::write_frame_data(Vector<ScriptFunctionTimes> &r_funcs, uint64_t &r_total, bool p_accumulated) {
	// The languages fill the buffer one after the other; once it is full
	// the others are not asked.
	ScriptLanguage::ProfilingInfo *records = info.ptrw();
	int ofs = 0;
	for (int i = 0; i < ScriptRegistry::get_language_count() && ofs < info.size(); i++) {
		ScriptLanguage *language = ScriptRegistry::get_language(i);
		const int room = info.size() - ofs;
		const int count = p_accumulated ? language->profiling_get_accumulated_data(&records[ofs], room) : language->profiling_get_frame_data(&records[ofs], room);
		ofs += count < 0 ? 0 : (count > room ? room : count);
	}

	ScriptLanguage::ProfilingInfo **sorted = ptrs.ptrw();
	for (int i = 0; i < ofs; i++) {
		sorted[i] = &records[i];
	}
	SortArray<ScriptLanguage::ProfilingInfo *, ProfileInfoSort> sorter;
	sorter.sort(sorted, ofs);

	const int to_send = ofs < max_frame_functions ? ofs : max_frame_functions;
	r_total = 0;
	for (int i = 0; i < to_send; i++) {
		if (!sig_map.has(sorted[i]->signature)) {
			const int id = sig_map.size();
			send_message("servers:function_signature", ScriptFunctionSignature(sorted[i]->signature, id).serialize());
			sig_map[sorted[i]->signature] = id;
		}
		r_total += sorted[i]->self_time;
	}

	r_funcs.resize(to_send);
	for (int i = 0; i < to_send; i++) {
		ScriptFunctionTimes &function = r_funcs.ptrw()[i];
		function.sig_id = sig_map[sorted[i]->signature];
		function.call_count = int(sorted[i]->call_count);
		function.total_time = double(sorted[i]->total_time) / 1000000.0;
		function.self_time = double(sorted[i]->self_time) / 1000000.0;
		function.internal_time = double(sorted[i]->internal_time) / 1000000.0;
	}
}

/* Servers profiler */

ServersDebugger::ServersProfiler::ServersProfiler() {
	scripts_profiler.instantiate();
}

ServersDebugger::ServersProfiler::~ServersProfiler() {
	if (is_bound()) {
		unbind();
	}
}

void ServersDebugger::ServersProfiler::toggle(bool p_enable, const Array &p_opts) {
	skip_frame = false;
	if (p_enable) {
		server_data.clear();
	} else {
		_send_frame_data(true);
	}
	scripts_profiler->toggle(p_enable, p_opts);
}

void ServersDebugger::ServersProfiler::add_frame(const Array &p_data) {
	// The first element names the server.
	ERR_FAIL_COND(p_data.is_empty());
	const StringName name = String(p_data[0]);
	ServerTimes *times = server_data.getptr(name);
	if (!times) {
		times = &server_data.insert(name, ServerTimes())->value;
		times->name = name;
	}
	for (int i = 1; i < p_data.size() - 1; i += 2) {
		ServerFunctionTime function;
		function.name = p_data[i];
		function.time = p_data[i + 1];
		times->functions.push_back(function);
	}
}

void ServersDebugger::ServersProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	frame_time = p_frame_time;
	process_time = p_process_time;
	physics_time = p_physics_time;
	physics_frame_time = p_physics_frame_time;
	_send_frame_data(false);
}

void ServersDebugger::ServersProfiler::_send_frame_data(bool p_final) {
	ServersProfilerFrame frame;
	const Engine *engine = Engine::get_singleton();
	frame.frame_number = engine ? int(engine->get_process_frames()) : 0;
	frame.frame_time = frame_time;
	frame.process_time = process_time;
	frame.physics_time = physics_time;
	frame.physics_frame_time = physics_frame_time;
	for (KeyValue<StringName, ServerTimes> &entry : server_data) {
		if (!p_final) {
			frame.servers.push_back(entry.value);
		}
		entry.value.functions.clear();
	}
	uint64_t script_time_us = 0;
	scripts_profiler->write_frame_data(frame.script_functions, script_time_us, p_final);
	frame.script_time = double(script_time_us) / 1000000.0;
	if (skip_frame) {
		skip_frame = false;
		return;
	}
	send_message(p_final ? "servers:profile_total" : "servers:profile_frame", frame.serialize());
}

/* Visual profiler */

ServersDebugger::VisualProfiler::~VisualProfiler() {
	if (is_bound()) {
		unbind();
	}
}

void ServersDebugger::VisualProfiler::toggle(bool p_enable, const Array &p_opts) {
	RenderingServer *rendering = RenderingServer::get_singleton();
	if (rendering) {
		rendering->set_frame_profiling(p_enable);
	}
	Array hardware;
	hardware.push_back(OS::get_singleton()->get_processor_name());
	hardware.push_back(rendering ? rendering->get_video_adapter_name() : String());
	send_message("visual:hardware_info", hardware);
}

void ServersDebugger::VisualProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	RenderingServer *rendering = RenderingServer::get_singleton();
	if (!rendering) {
		return;
	}
	const Vector<RenderingServer::ProfileArea> areas = rendering->get_frame_profile_areas();
	if (areas.is_empty()) {
		return;
	}
	VisualProfilerFrame frame;
	frame.frame_number = rendering->get_frame_profile_number();
	frame.areas = areas;
	send_message("visual:profile_frame", frame.serialize());
}

/* ServersDebugger */

ServersDebugger *ServersDebugger::singleton = nullptr;

void ServersDebugger::initialize() {
	if (EngineDebugger::is_active()) {
		memnew(ServersDebugger);
	}
}

void ServersDebugger::deinitialize() {
	if (singleton) {
		memdelete(singleton);
	}
}

Error ServersDebugger::_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	ERR_FAIL_NULL_V(singleton, ERR_BUG);
	r_captured = true;
	if (p_cmd == "memory") {
		singleton->_send_resource_usage();
	} else if (p_cmd == "draw") {
		const double now = double(OS::get_singleton()->get_ticks_usec());
		const double step = singleton->last_draw_time == 0.0 ? 0.0 : (now - singleton->last_draw_time) / 1000000.0;
		singleton->last_draw_time = now;
		RenderingServer *rendering = RenderingServer::get_singleton();
		if (rendering) {
			rendering->sync();
			if (rendering->has_changed()) {
				rendering->draw(true, step);
			}
		}
		send_message("servers:drawn", Array());
	} else if (p_cmd == "foreground") {
		singleton->last_draw_time = 0.0;
		DisplayServer *display = DisplayServer::get_singleton();
		if (display) {
			display->window_move_to_foreground(DisplayServer::MAIN_WINDOW_ID);
		}
		singleton->servers_profiler->skip_next_frame();
	} else {
		r_captured = false;
	}
	return OK;
}

void ServersDebugger::_send_resource_usage() {
	ResourceUsage usage;
	RenderingServer *rendering = RenderingServer::get_singleton();
	if (rendering) {
		static const char *const texture_types[] = { "Texture2D", "TextureLayered", "Texture3D" };
		List<RenderingServerTypes::TextureInfo> textures;
		rendering->texture_debug_usage(&textures);
		for (const RenderingServerTypes::TextureInfo &texture : textures) {
			ResourceUsageEntry entry;
			entry.path = texture.path;
			entry.vram = int(texture.bytes);
			entry.id = texture.texture;
			entry.type = texture.type >= 0 && texture.type < 3 ? String(texture_types[texture.type]) : String();
			const String found = resource_type_of(texture.path);
			if (!found.is_empty()) {
				entry.type = found;
			}
			entry.format = itos(texture.width) + "x" + itos(texture.height) + (texture.depth ? "x" + itos(texture.depth) : String()) + " " + Image::get_format_name(texture.format);
			usage.infos.push_back(entry);
		}

		List<RenderingServerTypes::MeshInfo> meshes;
		rendering->mesh_debug_usage(&meshes);
		for (const RenderingServerTypes::MeshInfo &mesh : meshes) {
			const uint32_t vram = mesh.vertex_buffer_size + mesh.attribute_buffer_size + mesh.skin_buffer_size + mesh.index_buffer_size + mesh.blend_shape_buffer_size + mesh.lod_index_buffers_size;
			if (vram == 0 && mesh.path.is_empty()) {
				continue;
			}
			ResourceUsageEntry entry;
			entry.path = mesh.path;
			entry.vram = int(vram);
			entry.id = mesh.mesh;
			entry.type = "Mesh";
			const String found = resource_type_of(mesh.path);
			if (!found.is_empty()) {
				entry.type = found;
			}
			entry.format = itos(int64_t(mesh.vertex_count)) + " Vertices";
			usage.infos.push_back(entry);
		}
	}
	send_message("servers:memory_usage", usage.serialize());
}

ServersDebugger::ServersDebugger() {
	singleton = this;
	servers_profiler.instantiate();
	servers_profiler->bind("servers");
	visual_profiler.instantiate();
	visual_profiler->bind("visual");
	EngineDebugger::register_message_capture("servers", EngineDebugger::Capture(nullptr, &ServersDebugger::_capture));
}

ServersDebugger::~ServersDebugger() {
	EngineDebugger::unregister_message_capture("servers");
	singleton = nullptr;
	visual_profiler.unref();
	servers_profiler.unref();
}
