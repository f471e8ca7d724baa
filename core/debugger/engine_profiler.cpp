#include "core/debugger/engine_profiler.h"

#include "core/debugger/engine_debugger.h"
#include "core/object/overridable_method.h"
#include "core/object/property_info.h"

namespace engine_profiler_local {

MethodInfo void_shape(const char *p_name, std::initializer_list<PropertyInfo> p_arguments) {
	MethodInfo info(p_name);
	info.flags = METHOD_FLAG_VIRTUAL;
	for (const PropertyInfo &argument : p_arguments) {
		info.arguments.push_back(argument);
	}
	return info;
}

uint32_t toggle_hash() {
	static const uint32_t hash = void_shape("_toggle", { PropertyInfo(Variant::BOOL, "enable"), PropertyInfo(Variant::ARRAY, "options") }).signature_hash();
	return hash;
}

uint32_t add_frame_hash() {
	static const uint32_t hash = void_shape("_add_frame", { PropertyInfo(Variant::ARRAY, "data") }).signature_hash();
	return hash;
}

uint32_t tick_hash() {
	static const uint32_t hash = void_shape("_tick", { PropertyInfo(Variant::FLOAT, "frame_time"), PropertyInfo(Variant::FLOAT, "process_time"), PropertyInfo(Variant::FLOAT, "physics_time"), PropertyInfo(Variant::FLOAT, "physics_frame_time") }).signature_hash();
	return hash;
}

// Script first, then the native extension; the result is ignored.
void call_override(const EngineProfiler *p_object, const char *p_name, void *&r_function, uint32_t (*p_hash)(), const Variant **p_script_args, const void **p_native_args, int p_count) {
	const StringName name(p_name);
	Variant ret;
	if (OverridableMethod::call_script(p_object, name, p_script_args, p_count, ret)) {
		return;
	}
	if (p_object->_get_extension()) {
		OverridableMethod::call_extension(p_object, r_function, name, p_hash(), p_native_args, nullptr);
	}
}

void toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<EngineProfiler *>(p_user)->toggle(p_enable, p_opts);
}

void add(void *p_user, const Array &p_data) {
	static_cast<EngineProfiler *>(p_user)->add_frame(p_data);
}

void tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<EngineProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

} // namespace engine_profiler_local

void EngineProfiler::toggle(bool p_enable, const Array &p_opts) {
	if (get_script_instance() == nullptr && _get_extension() == nullptr) {
		return;
	}
	const Variant args[2] = { p_enable, p_opts };
	const Variant *script_args[2] = { &args[0], &args[1] };
	const uint8_t native_enable = p_enable ? 1 : 0;
	const void *native_args[2] = { &native_enable, &p_opts };
	engine_profiler_local::call_override(this, "_toggle", toggle_function, engine_profiler_local::toggle_hash, script_args, native_args, 2);
}

void EngineProfiler::add_frame(const Array &p_data) {
	if (get_script_instance() == nullptr && _get_extension() == nullptr) {
		return;
	}
	const Variant args[1] = { p_data };
	const Variant *script_args[1] = { &args[0] };
	const void *native_args[1] = { &p_data };
	engine_profiler_local::call_override(this, "_add_frame", add_frame_function, engine_profiler_local::add_frame_hash, script_args, native_args, 1);
}

void EngineProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	if (get_script_instance() == nullptr && _get_extension() == nullptr) {
		return;
	}
	const Variant args[4] = { p_frame_time, p_process_time, p_physics_time, p_physics_frame_time };
	const Variant *script_args[4] = { &args[0], &args[1], &args[2], &args[3] };
	const void *native_args[4] = { &p_frame_time, &p_process_time, &p_physics_time, &p_physics_frame_time };
	engine_profiler_local::call_override(this, "_tick", tick_function, engine_profiler_local::tick_hash, script_args, native_args, 4);
}

Error EngineProfiler::bind(const String &p_name) {
	ERR_FAIL_COND_V(is_bound(), ERR_ALREADY_IN_USE);
	registration = p_name;
	EngineDebugger::register_profiler(StringName(p_name), EngineDebugger::Profiler(this, &engine_profiler_local::toggle, &engine_profiler_local::add, &engine_profiler_local::tick));
	return OK;
}

Error EngineProfiler::unbind() {
	ERR_FAIL_COND_V(!is_bound(), ERR_UNCONFIGURED);
	EngineDebugger::unregister_profiler(StringName(registration));
	registration = String();
	return OK;
}

EngineProfiler::~EngineProfiler() {
	if (is_bound()) {
		unbind();
	}
}
