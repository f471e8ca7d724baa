#include "core/config/engine.h"

#include "core/config/engine_build_info.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/ustring_error.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"
#include "core/version.h"

#include <algorithm>

Engine *Engine::singleton = nullptr;
Engine::MaxFpsHook Engine::max_fps_hook = nullptr;

Engine::Singleton::Singleton(const StringName &p_name, Object *p_ptr, const StringName &p_class_name) :
		name(p_name), ptr(p_ptr), class_name(p_class_name) {}

Engine *Engine::get_singleton() {
	return singleton;
}

void Engine::_update_time_scale() {
	effective_time_scale = time_scale * speed_multiplier;
	scaled_physics_ticks_per_second = int32_t(std::max(1.0, physics_ticks_per_second * speed_multiplier));
	scaled_max_physics_steps_per_frame = int32_t(std::max(double(max_physics_steps_per_frame), max_physics_steps_per_frame * speed_multiplier));
}

void Engine::set_physics_ticks_per_second(int p_ips) {
	ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
	physics_ticks_per_second = p_ips;
	_update_time_scale();
}

int Engine::get_physics_ticks_per_second() const {
	return physics_ticks_per_second;
}

int Engine::get_scaled_physics_ticks_per_second() const {
	return scaled_physics_ticks_per_second;
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
	ERR_FAIL_COND_MSG(p_max_physics_steps <= 0, "Maximum number of physics steps per frame must be greater than 0.");
	max_physics_steps_per_frame = p_max_physics_steps;
	_update_time_scale();
}

int Engine::get_max_physics_steps_per_frame() const {
	return max_physics_steps_per_frame;
}

int Engine::get_scaled_max_physics_steps_per_frame() const {
	return scaled_max_physics_steps_per_frame;
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	physics_jitter_fix = p_threshold < 0 ? 0 : p_threshold;
}

double Engine::get_physics_jitter_fix() const {
	return physics_jitter_fix;
}

void Engine::set_max_fps(int p_fps) {
	max_fps = p_fps > 0 ? p_fps : 0;
	if (max_fps_hook) {
		max_fps_hook(max_fps);
	}
}

int Engine::get_max_fps() const {
	return max_fps;
}

void Engine::set_audio_output_latency(int p_msec) {
	audio_output_latency = p_msec > 1 ? p_msec : 1;
}

int Engine::get_audio_output_latency() const {
	return audio_output_latency;
}

void Engine::set_frame_delay(uint32_t p_msec) {
	frame_delay = p_msec;
}

uint32_t Engine::get_frame_delay() const {
	return frame_delay;
}

void Engine::set_time_scale(double p_scale) {
	time_scale = p_scale;
	_update_time_scale();
}

double Engine::get_time_scale() const {
	return time_scale_frozen ? 0 : time_scale;
}

void Engine::set_speed_multiplier(double p_multiplier) {
	speed_multiplier = p_multiplier;
	_update_time_scale();
}

double Engine::get_effective_time_scale() const {
	return time_scale_frozen ? 0 : effective_time_scale;
}

double Engine::get_effective_time_scale_unfrozen() const {
	return effective_time_scale;
}

void Engine::set_time_scale_frozen(bool p_frozen) {
	time_scale_frozen = p_frozen;
}

uint64_t Engine::get_frames_drawn() const {
	return frames_drawn.load(std::memory_order_relaxed);
}

void Engine::count_frame_drawn() {
	if (frame_server_synced) {
		server_syncs++;
	} else {
		server_syncs = 0;
	}
	frame_server_synced = false;
	frames_drawn.fetch_add(1, std::memory_order_relaxed);
}

bool Engine::mark_frame_server_synced() {
	frame_server_synced = true;
	return server_syncs > 5;
}

bool Engine::is_abort_on_gpu_errors_enabled() const {
	return abort_on_gpu_errors;
}

bool Engine::is_validation_layers_enabled() const {
	return use_validation_layers;
}

bool Engine::is_generate_spirv_debug_info_enabled() const {
	return generate_spirv_debug_info;
}

bool Engine::is_extra_gpu_memory_tracking_enabled() const {
	return extra_gpu_memory_tracking;
}

int32_t Engine::get_gpu_index() const {
	return gpu_index;
}

void Engine::set_embedded_in_editor(bool p_enabled) {
	embedded_in_editor = p_enabled;
}

bool Engine::is_embedded_in_editor() const {
	return embedded_in_editor;
}

void Engine::set_write_movie_path(const String &p_path) {
	write_movie_path = p_path;
}

String Engine::get_write_movie_path() const {
	return write_movie_path;
}

void Engine::set_shader_cache_path(const String &p_path) {
	shader_cache_path = p_path;
}

String Engine::get_shader_cache_path() const {
	return shader_cache_path;
}

void Engine::print_header_line(const String &p_string) const {
	if (print_header) {
		print_line(p_string);
	}
}

void Engine::print_header_line_rich(const String &p_string) const {
	if (print_header) {
		_print_rich(p_string);
	}
}

void Engine::set_print_to_stdout(bool p_enabled) {
	line_printing_enabled = p_enabled;
}

bool Engine::is_printing_to_stdout() const {
	return line_printing_enabled;
}

void Engine::set_print_error_messages(bool p_enabled) {
	error_printing_enabled = p_enabled;
}

bool Engine::is_printing_error_messages() const {
	return error_printing_enabled;
}

void Engine::add_singleton(const Singleton &p_singleton) {
	ERR_FAIL_COND_MSG(singleton_ptrs.has(p_singleton.name), vformat("Can't register singleton '%s' because it already exists.", p_singleton.name));
	singletons.push_back(p_singleton);
	singleton_ptrs[p_singleton.name] = p_singleton.ptr;
}

bool Engine::has_singleton(const StringName &p_name) const {
	return singleton_ptrs.has(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	Object *const *E = singleton_ptrs.getptr(p_name);
	ERR_FAIL_COND_V_MSG(!E, nullptr, vformat("Failed to retrieve non-existent singleton '%s'.", p_name));
	return *E;
}

bool Engine::is_singleton_user_created(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &E : singletons) {
		if (E.name == p_name && E.user_created) {
			return true;
		}
	}
	return false;
}

bool Engine::is_singleton_editor_only(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &E : singletons) {
		if (E.name == p_name && E.editor_only) {
			return true;
		}
	}
	return false;
}

void Engine::remove_singleton(const StringName &p_name) {
	ERR_FAIL_COND(!singleton_ptrs.has(p_name));
	for (List<Singleton>::Element *E = singletons.front(); E; E = E->next()) {
		if (E->get().name == p_name) {
			singletons.erase(E);
			singleton_ptrs.erase(p_name);
			return;
		}
	}
}

void Engine::list_singletons(List<Singleton> *p_singletons) {
	for (const Singleton &E : singletons) {
		p_singletons->push_back(E);
	}
}

Dictionary Engine::make_version_info(int p_major, int p_minor, int p_patch, const String &p_status, const String &p_build, const String &p_hash, int64_t p_timestamp) {
	Dictionary dict;
	dict["major"] = p_major;
	dict["minor"] = p_minor;
	dict["patch"] = p_patch;
	dict["hex"] = p_major * 65536 + p_minor * 256 + p_patch;
	dict["status"] = p_status;
	dict["build"] = p_build;
	dict["hash"] = p_hash.is_empty() ? String("unknown") : p_hash;
	dict["timestamp"] = p_timestamp;

	String stringver = String(dict["major"]) + "." + String(dict["minor"]);
	if (int(dict["patch"]) != 0) {
		stringver += "." + String(dict["patch"]);
	}
	stringver += "-" + String(dict["status"]) + " (" + String(dict["build"]) + ")";
	dict["string"] = stringver;
	return dict;
}

Dictionary Engine::get_version_info() const {
	return make_version_info(QUARN_VERSION_MAJOR, QUARN_VERSION_MINOR, QUARN_VERSION_PATCH, QUARN_VERSION_STATUS, QUARN_VERSION_BUILD, String::from_utf8(ENGINE_BUILD_HASH), ENGINE_BUILD_TIMESTAMP);
}

namespace engine_local {

Array array_from_info(const char *const *p_info_list) {
	Array arr;
	for (int i = 0; p_info_list[i] != nullptr; i++) {
		arr.push_back(String::from_utf8(p_info_list[i]));
	}
	return arr;
}

Array array_from_info_count(const char *const *p_info_list, int p_info_count) {
	Array arr;
	for (int i = 0; i < p_info_count; i++) {
		arr.push_back(String::from_utf8(p_info_list[i]));
	}
	return arr;
}

} // namespace engine_local

Dictionary Engine::get_author_info() const {
	Dictionary dict;
	dict["lead_developers"] = engine_local::array_from_info(AUTHORS_LEAD_DEVELOPERS);
	dict["project_managers"] = engine_local::array_from_info(AUTHORS_PROJECT_MANAGERS);
	dict["founders"] = engine_local::array_from_info(AUTHORS_FOUNDERS);
	dict["developers"] = engine_local::array_from_info(AUTHORS_DEVELOPERS);
	return dict;
}

Dictionary Engine::get_donor_info() const {
	Dictionary dict;
	dict["patrons"] = engine_local::array_from_info(DONORS_PATRONS);
	dict["platinum_sponsors"] = engine_local::array_from_info(DONORS_SPONSORS_PLATINUM);
	dict["gold_sponsors"] = engine_local::array_from_info(DONORS_SPONSORS_GOLD);
	dict["silver_sponsors"] = engine_local::array_from_info(DONORS_SPONSORS_SILVER);
	dict["diamond_members"] = engine_local::array_from_info(DONORS_MEMBERS_DIAMOND);
	dict["titanium_members"] = engine_local::array_from_info(DONORS_MEMBERS_TITANIUM);
	dict["platinum_members"] = engine_local::array_from_info(DONORS_MEMBERS_PLATINUM);
	dict["gold_members"] = engine_local::array_from_info(DONORS_MEMBERS_GOLD);
	return dict;
}

Array Engine::get_copyright_info() const {
	Array components;
	components.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (int component_index = 0; component_index < COPYRIGHT_INFO_COUNT; component_index++) {
		const ComponentCopyright &cp_info = COPYRIGHT_INFO[component_index];
		Dictionary component_dict;
		component_dict["name"] = String::from_utf8(cp_info.name);
		Array parts;
		for (int i = 0; i < cp_info.part_count; i++) {
			const ComponentCopyrightPart &cp_part = cp_info.parts[i];
			Dictionary part_dict;
			part_dict["files"] = engine_local::array_from_info_count(cp_part.files, cp_part.file_count);
			part_dict["copyright"] = engine_local::array_from_info_count(cp_part.copyright_statements, cp_part.copyright_count);
			part_dict["license"] = String::from_utf8(cp_part.license);
			parts.push_back(part_dict);
		}
		component_dict["parts"] = parts;
		components.push_back(component_dict);
	}
	return components;
}

Dictionary Engine::get_license_info() const {
	Dictionary licenses;
	for (int i = 0; i < LICENSE_COUNT; i++) {
		licenses[String::from_utf8(LICENSE_NAMES[i])] = String::from_utf8(LICENSE_BODIES[i]);
	}
	return licenses;
}

String Engine::get_license_text() const {
	return String::from_utf8(ENGINE_LICENSE_TEXT);
}

String Engine::get_architecture_name() const {
#if defined(__x86_64) || defined(__x86_64__) || defined(__amd64__) || defined(_M_X64)
	return "x86_64";
#elif defined(__i386) || defined(__i386__) || defined(_M_IX86)
	return "x86_32";
#elif defined(__aarch64__) || defined(_M_ARM64)
	return "arm64";
#elif defined(__arm__) || defined(_M_ARM)
	return "arm32";
#elif defined(__riscv)
	return "rv64";
#else
	return "unknown";
#endif
}

void Engine::set_max_fps_hook(MaxFpsHook p_hook) {
	max_fps_hook = p_hook;
}

namespace engine_local {

// Frame pacing in the OS object reads the extra frame delay and the frame-rate
// cap from here.
uint32_t frame_delay_for_pacing() {
	return Engine::get_singleton() ? Engine::get_singleton()->get_frame_delay() : 0;
}

int32_t max_fps_for_pacing() {
	return Engine::get_singleton() ? Engine::get_singleton()->get_max_fps() : 0;
}

} // namespace engine_local

Engine::Engine() {
	singleton = this;
	OS::FramePacingSource source;
	source.get_frame_delay = &engine_local::frame_delay_for_pacing;
	source.get_max_fps = &engine_local::max_fps_for_pacing;
	OS::set_frame_pacing_source(source);
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
		OS::set_frame_pacing_source(OS::FramePacingSource());
	}
}
