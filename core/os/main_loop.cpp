#include "core/os/main_loop.h"

#include "core/object/class_db_bind.h"
#include "core/object/overridable_method.h"
#include "core/object/script_language.h"

namespace main_loop_local {

MethodInfo method_shape(const char *p_name, bool p_takes_delta) {
	MethodInfo info(p_name);
	info.flags = METHOD_FLAG_VIRTUAL;
	if (p_takes_delta) {
		info.arguments.push_back(PropertyInfo(Variant::FLOAT, "delta"));
		info.return_value.type = Variant::BOOL;
	}
	return info;
}

} // namespace main_loop_local

bool MainLoop::_call_override(const char *p_name, void *&r_function, const MethodInfo &p_shape, const Variant *p_delta, Variant &r_ret) {
	const StringName name(p_name);
	const Variant *script_args[1] = { p_delta };
	if (OverridableMethod::call_script(this, name, script_args, p_delta ? 1 : 0, r_ret)) {
		return true;
	}
	if (!_get_extension()) {
		return false;
	}
	if (p_delta) {
		const double delta = double(*p_delta);
		const void *args[1] = { &delta };
		uint8_t quit = 0;
		if (!OverridableMethod::call_extension(this, r_function, name, p_shape.signature_hash(), args, &quit)) {
			return false;
		}
		r_ret = quit != 0;
		return true;
	}
	return OverridableMethod::call_extension(this, r_function, name, p_shape.signature_hash(), nullptr, nullptr);
}

void MainLoop::initialize() {
	Variant ret;
	_call_override("_initialize", initialize_function, main_loop_local::method_shape("_initialize", false), nullptr, ret);
}

bool MainLoop::physics_process(double p_time) {
	const Variant delta = p_time;
	Variant quit = false;
	_call_override("_physics_process", physics_process_function, main_loop_local::method_shape("_physics_process", true), &delta, quit);
	return bool(quit);
}

bool MainLoop::process(double p_time) {
	const Variant delta = p_time;
	Variant quit = false;
	_call_override("_process", process_function, main_loop_local::method_shape("_process", true), &delta, quit);
	return bool(quit);
}

void MainLoop::finalize() {
	Variant ret;
	_call_override("_finalize", finalize_function, main_loop_local::method_shape("_finalize", false), nullptr, ret);
	if (get_script_instance()) {
		set_script(Variant());
	}
}

void MainLoop::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::add_virtual_method(cls, main_loop_local::method_shape("_initialize", false));
	ClassDB::add_virtual_method(cls, main_loop_local::method_shape("_physics_process", true));
	ClassDB::add_virtual_method(cls, main_loop_local::method_shape("_process", true));
	ClassDB::add_virtual_method(cls, main_loop_local::method_shape("_finalize", false));

	QUARN_BIND_CONSTANT(NOTIFICATION_OS_MEMORY_WARNING);
	QUARN_BIND_CONSTANT(NOTIFICATION_TRANSLATION_CHANGED);
	QUARN_BIND_CONSTANT(NOTIFICATION_WM_ABOUT);
	QUARN_BIND_CONSTANT(NOTIFICATION_CRASH);
	QUARN_BIND_CONSTANT(NOTIFICATION_OS_IME_UPDATE);
	QUARN_BIND_CONSTANT(NOTIFICATION_APPLICATION_RESUMED);
	QUARN_BIND_CONSTANT(NOTIFICATION_APPLICATION_PAUSED);
	QUARN_BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_IN);
	QUARN_BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_OUT);
	QUARN_BIND_CONSTANT(NOTIFICATION_TEXT_SERVER_CHANGED);
	QUARN_BIND_CONSTANT(NOTIFICATION_APPLICATION_PIP_MODE_ENTERED);
	QUARN_BIND_CONSTANT(NOTIFICATION_APPLICATION_PIP_MODE_EXITED);

	MethodInfo permissions("on_request_permissions_result");
	permissions.arguments.push_back(PropertyInfo(Variant::STRING, "permission"));
	permissions.arguments.push_back(PropertyInfo(Variant::BOOL, "granted"));
	ClassDB::add_signal(cls, permissions);
}
