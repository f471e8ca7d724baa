#include "core/extension/qnextension.h"

#include "core/config/project_settings.h"
#include "core/extension/qnextension_interface_entries.h"
#include "core/extension/qnextension_library_loader.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/object/method_bind.h"
#include "core/variant/variant_payload_access.h"
#include "core/variant/vformat.h"

#include <alloca.h>

QUARN_VARIANT_ENUM(QNExtension::InitializationLevel)

namespace qnextension_local {

// The interface function registry. Written on the main thread before any
// library opens and after the last one is lowered; only read in between.
HashMap<StringName, QNExtensionInterfaceFunctionPtr> qnextension_interface_functions;

} // namespace qnextension_local

/* QNExtensionMethodBind: a method a library bound for one of its classes. */

class QNExtensionMethodBind : public MethodBind {
	QNExtensionClassMethodCall call_func = nullptr;
	QNExtensionClassMethodPtrCall ptrcall_func = nullptr;
	void *method_userdata = nullptr;
	bool vararg = false;
	uint32_t argument_count = 0;
	PropertyInfo return_value_info;
	int32_t return_value_metadata = 0;
	List<PropertyInfo> arguments_info;
	List<int32_t> arguments_metadata;

protected:
	Variant::Type _gen_argument_type(int p_arg) const override { return _gen_argument_type_info(p_arg).type; }

	PropertyInfo _gen_argument_type_info(int p_arg) const override {
		if (p_arg < 0) {
			return return_value_info;
		}
		int index = 0;
		for (const PropertyInfo &info : arguments_info) {
			if (index == p_arg) {
				return info;
			}
			index++;
		}
		CRASH_NOW_MSG("Argument index beyond the method's argument list.");
	}

public:
	explicit QNExtensionMethodBind(const QNExtensionClassMethodInfo *p_method_info) {
		method_userdata = p_method_info->method_userdata;
		call_func = p_method_info->call_func;
		ptrcall_func = p_method_info->ptrcall_func;
		set_name(*static_cast<const StringName *>(p_method_info->name));

		if (p_method_info->has_return_value) {
			return_value_info = property_from_extension(*p_method_info->return_value_info);
			return_value_metadata = int32_t(p_method_info->return_value_metadata);
		}

		argument_count = p_method_info->argument_count;
		for (uint32_t i = 0; i < p_method_info->argument_count; i++) {
			arguments_info.push_back(property_from_extension(p_method_info->arguments_info[i]));
			arguments_metadata.push_back(p_method_info->arguments_metadata ? int32_t(p_method_info->arguments_metadata[i]) : 0);
		}

		set_hint_flags(p_method_info->method_flags);
		vararg = (p_method_info->method_flags & METHOD_FLAG_VARARG) != 0;
		_mark_returns(p_method_info->has_return_value != 0);
		_mark_const((p_method_info->method_flags & METHOD_FLAG_CONST) != 0);
		_mark_static((p_method_info->method_flags & METHOD_FLAG_STATIC) != 0);
		_build_argument_types(int(argument_count));

		Vector<Variant> defaults;
		for (uint32_t i = 0; i < p_method_info->default_argument_count; i++) {
			defaults.push_back(*static_cast<const Variant *>(p_method_info->default_arguments[i]));
		}
		set_default_arguments(defaults);
	}

	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		Variant ret;
		QNExtensionClassInstancePtr instance = (is_static() || !p_object) ? nullptr : p_object->_get_extension_instance();
		QNExtensionCallError error = { QNEXTENSION_CALL_OK, 0, 0 };
		call_func(method_userdata, instance, reinterpret_cast<const QNExtensionConstVariantPtr *>(p_args), QNExtensionInt(p_arg_count), &ret, &error);
		r_error.error = Callable::CallError::Error(error.error);
		r_error.argument = error.argument;
		r_error.expected = error.expected;
		return ret;
	}

	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have validated call support. This is most likely an engine bug.");
		QNExtensionClassInstancePtr instance = (is_static() || !p_object) ? nullptr : p_object->_get_extension_instance();
		// One pointer per declared argument, on the stack.
		const void **pointers = argument_count ? static_cast<const void **>(alloca(sizeof(void *) * argument_count)) : nullptr;
		for (uint32_t i = 0; i < argument_count; i++) {
			pointers[i] = _payload_pointer(const_cast<Variant *>(p_args[i]));
		}
		void *ret_pointer = nullptr;
		if (r_ret) {
			Callable::CallError ce;
			Variant::construct(return_value_info.type, *r_ret, nullptr, 0, ce);
			ret_pointer = _payload_pointer(r_ret);
		}
		ptrcall_func(method_userdata, instance, pointers, ret_pointer);
		if (r_ret && r_ret->get_type() == Variant::OBJECT) {
			Variant::ObjectPayload *payload = VariantPayloadAccess::get_object_payload(r_ret);
			if (payload->obj) {
				payload->id = payload->obj->get_instance_id();
			}
		}
	}

	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have ptrcall support. This is most likely an engine bug.");
		QNExtensionClassInstancePtr instance = (is_static() || !p_object) ? nullptr : p_object->_get_extension_instance();
		ptrcall_func(method_userdata, instance, p_args, r_ret);
	}

	bool is_vararg() const override { return vararg; }

	// The value inside p_value in the form a pointer call expects.
	static void *_payload_pointer(Variant *p_value) {
		const Variant::Type type = p_value->get_type();
		if (type == Variant::NIL) {
			return nullptr;
		}
		VariantPayloadAccess::PayloadGetter getter = VariantPayloadAccess::get_payload_getter(type);
		ERR_FAIL_NULL_V_MSG(getter, nullptr, "Invalid value type " + itos(type) + ".");
		return getter(p_value);
	}
};

/* The class-registration entries. */

// What the older creation records carry that the current one has no place
// for.
struct QNExtensionClassCreationLegacyInfo {
	bool unexposed_instantiable = false;
	QNExtensionClassNotification notification_func = nullptr;
	QNExtensionClassFreePropertyList free_property_list_func = nullptr;
	QNExtensionClassCreateInstance create_instance_func = nullptr;
	QNExtensionClassCreateInstance2 create_instance2_func = nullptr;
	QNExtensionClassGetRID get_rid_func = nullptr;
	QNExtensionClassGetVirtual get_virtual_func = nullptr;
	QNExtensionClassGetVirtualCallData get_virtual_call_data_func = nullptr;
};

struct QNExtensionRegistration {
	static void register_class(QNExtension *p_self, const StringName &p_class_name, const StringName &p_parent_class_name, const QNExtensionClassCreationInfo6 *p_info, const QNExtensionClassCreationLegacyInfo *p_legacy);
	static void register_method(QNExtension *p_self, const StringName &p_class_name, const QNExtensionClassMethodInfo *p_method_info);
	static void register_integer_constant(QNExtension *p_self, const StringName &p_class_name, const StringName &p_enum_name, const StringName &p_constant_name, int64_t p_value, bool p_is_bitfield);
	static void register_property_indexed(QNExtension *p_self, const StringName &p_class_name, const QNExtensionPropertyInfo *p_info, const StringName &p_setter, const StringName &p_getter, int64_t p_index);
	static void register_property_group(QNExtension *p_self, const StringName &p_class_name, const String &p_group_name, const String &p_prefix);
	static void register_property_subgroup(QNExtension *p_self, const StringName &p_class_name, const String &p_subgroup_name, const String &p_prefix);
	static void register_signal(QNExtension *p_self, const StringName &p_class_name, const StringName &p_signal_name, const QNExtensionPropertyInfo *p_argument_info, int64_t p_argument_count);
	static void unregister_class(QNExtension *p_self, const StringName &p_class_name);
};

// The reports below name the functions the way the design's sources do, so a
// library's author finds the registration step that refused.
void QNExtensionRegistration::register_class(QNExtension *p_self, const StringName &p_class_name, const StringName &p_parent_class_name, const QNExtensionClassCreationInfo6 *p_info, const QNExtensionClassCreationLegacyInfo *p_legacy) {
	const char *const function = "_register_extension_class_internal";
	if (!String(p_class_name).is_valid_unicode_identifier()) {
		_report_error(function, __FILE__, __LINE__, "Condition \"!String(class_name).is_valid_unicode_identifier()\" is true.", ("Attempt to register extension class '" + String(p_class_name) + "', which is not a valid class identifier.").utf8().get_data());
		return;
	}
	if (ClassDB::class_exists(p_class_name)) {
		_report_error(function, __FILE__, __LINE__, "Condition \"ClassDB::class_exists(class_name)\" is true.", ("Attempt to register extension class '" + String(p_class_name) + "', which appears to be already registered.").utf8().get_data());
		return;
	}

	ObjectQNExtension *parent_extension = nullptr;
	if (QNExtension::Extension **parent = p_self->extension_classes.getptr(p_parent_class_name)) {
		parent_extension = &(*parent)->qnextension;
	} else if (ClassDB::class_exists(p_parent_class_name)) {
		const ClassDB::APIType api = ClassDB::get_api_type(p_parent_class_name);
		if (api == ClassDB::API_EXTENSION || api == ClassDB::API_EDITOR_EXTENSION) {
			_report_error(function, __FILE__, __LINE__, "Unimplemented yet", "");
		}
	} else {
		_report_error(function, __FILE__, __LINE__, "Method/function failed.", ("Attempt to register an extension class '" + String(p_class_name) + "' using non-existing parent class '" + String(p_parent_class_name) + "'.").utf8().get_data());
		return;
	}

	if (QNExtension::Extension **previous = p_self->extension_classes.getptr(p_class_name)) {
		memdelete(*previous);
	}
	QNExtension::Extension *extension = memnew(QNExtension::Extension);
	p_self->extension_classes[p_class_name] = extension;
	ObjectQNExtension &record = extension->qnextension;

	if (parent_extension) {
		record.parent = parent_extension;
		parent_extension->children.push_back(&record);
	}

	record.library = p_self;
	record.parent_class_name = p_parent_class_name;
	record.class_name = p_class_name;
	record.editor_class = p_self->level_initialized == QNExtension::INITIALIZATION_LEVEL_EDITOR;
	record.is_virtual = p_info->is_virtual != 0;
	record.is_abstract = p_info->is_abstract != 0;
	record.is_exposed = p_info->is_exposed != 0;
	record.set_callback = p_info->set_func;
	record.get_callback = p_info->get_func;
	record.property_list_callback = p_info->get_property_list_func;
	record.free_property_list_callback = p_info->free_property_list_func;
	record.can_revert_callback = p_info->property_can_revert_func;
	record.get_revert_callback = p_info->property_get_revert_func;
	record.validate_property_callback = p_info->validate_property_func;
	record.notification_callback = p_info->notification_func;
	record.to_string_callback = p_info->to_string_func;
	record.ref_callback = p_info->reference_func;
	record.unref_callback = p_info->unreference_func;
	record.class_userdata = p_info->class_userdata;
	record.create_instance3 = p_info->create_instance_func;
	record.free_instance_callback = p_info->free_instance_func;
	record.recreate_instance_callback = p_info->recreate_instance_func;
	record.get_virtual_callback = p_info->get_virtual_func;
	record.get_virtual_data_callback = p_info->get_virtual_call_data_func;
	record.call_virtual_callback = p_info->call_virtual_with_data_func;
	if (p_legacy) {
		record.is_exempt_from_exposure = p_legacy->unexposed_instantiable;
		record.notification_legacy_callback = p_legacy->notification_func;
		record.free_property_list_legacy_callback = p_legacy->free_property_list_func;
		record.create_instance = p_legacy->create_instance_func;
		record.create_instance2 = p_legacy->create_instance2_func;
		record.get_rid_legacy = p_legacy->get_rid_func;
		record.get_virtual_legacy = p_legacy->get_virtual_func;
		record.get_virtual_data_legacy = p_legacy->get_virtual_call_data_func;
	}
	record.reloadable = false;

	record.create_qntype();
	ClassDB::register_extension_class(&record);

	if (p_info->icon_path) {
		const String &icon_path = *static_cast<const String *>(p_info->icon_path);
		if (!icon_path.is_empty()) {
			p_self->class_icon_paths[String(p_class_name)] = icon_path;
		}
	}
}

namespace qnextension_local {

// The check every member registration begins with: the class must be one
// this library registered.
bool owns_class(QNExtension *p_self, const StringName &p_class_name, const char *p_function, int p_line, const String &p_message) {
	if (p_self->get_extension_class(p_class_name)) {
		return true;
	}
	_report_error(p_function, __FILE__, p_line, "Condition \"!self->extension_classes.has(class_name)\" is true.", p_message.utf8().get_data());
	return false;
}

} // namespace qnextension_local

void QNExtensionRegistration::register_method(QNExtension *p_self, const StringName &p_class_name, const QNExtensionClassMethodInfo *p_method_info) {
	const StringName method_name = *static_cast<const StringName *>(p_method_info->name);
	if (!qnextension_local::owns_class(p_self, p_class_name, "_register_extension_class_method", __LINE__, "Attempt to register extension method '" + String(method_name) + "' for unexisting class '" + String(p_class_name) + "'.")) {
		return;
	}
	QNExtensionMethodBind *bind = memnew(QNExtensionMethodBind(p_method_info));
	bind->set_instance_class(p_class_name);
	ClassDB::bind_method_custom(p_class_name, bind);
}

void QNExtensionRegistration::register_integer_constant(QNExtension *p_self, const StringName &p_class_name, const StringName &p_enum_name, const StringName &p_constant_name, int64_t p_value, bool p_is_bitfield) {
	if (!qnextension_local::owns_class(p_self, p_class_name, "_register_extension_class_integer_constant", __LINE__, "Attempt to register extension constant '" + String(p_constant_name) + "' for unexisting class '" + String(p_class_name) + "'.")) {
		return;
	}
	ClassDB::bind_integer_constant(p_class_name, p_enum_name, p_constant_name, p_value, p_is_bitfield);
}

void QNExtensionRegistration::register_property_indexed(QNExtension *p_self, const StringName &p_class_name, const QNExtensionPropertyInfo *p_info, const StringName &p_setter, const StringName &p_getter, int64_t p_index) {
	const StringName property_name = *static_cast<const StringName *>(p_info->name);
	if (!qnextension_local::owns_class(p_self, p_class_name, "_register_extension_class_property_indexed", __LINE__, "Attempt to register extension class property '" + String(property_name) + "' for unexisting class '" + String(p_class_name) + "'.")) {
		return;
	}
	ClassDB::add_property(p_class_name, property_from_extension(*p_info), p_setter, p_getter, int(p_index));
}

void QNExtensionRegistration::register_property_group(QNExtension *p_self, const StringName &p_class_name, const String &p_group_name, const String &p_prefix) {
	if (!qnextension_local::owns_class(p_self, p_class_name, "_register_extension_class_property_group", __LINE__, "Attempt to register extension class property group '" + p_group_name + "' for unexisting class '" + String(p_class_name) + "'.")) {
		return;
	}
	ClassDB::add_property_group(p_class_name, p_group_name, p_prefix, 0);
}

void QNExtensionRegistration::register_property_subgroup(QNExtension *p_self, const StringName &p_class_name, const String &p_subgroup_name, const String &p_prefix) {
	if (!qnextension_local::owns_class(p_self, p_class_name, "_register_extension_class_property_subgroup", __LINE__, "Attempt to register extension class property subgroup '" + p_subgroup_name + "' for unexisting class '" + String(p_class_name) + "'.")) {
		return;
	}
	ClassDB::add_property_subgroup(p_class_name, p_subgroup_name, p_prefix, 0);
}

void QNExtensionRegistration::register_signal(QNExtension *p_self, const StringName &p_class_name, const StringName &p_signal_name, const QNExtensionPropertyInfo *p_argument_info, int64_t p_argument_count) {
	if (!qnextension_local::owns_class(p_self, p_class_name, "_register_extension_class_signal", __LINE__, "Attempt to register extension class signal '" + String(p_signal_name) + "' for unexisting class '" + String(p_class_name) + "'.")) {
		return;
	}
	MethodInfo signal(p_signal_name);
	for (int64_t i = 0; i < p_argument_count; i++) {
		signal.arguments.push_back(property_from_extension(p_argument_info[i]));
	}
	ClassDB::add_signal(p_class_name, signal);
}

void QNExtensionRegistration::unregister_class(QNExtension *p_self, const StringName &p_class_name) {
	const char *const function = "_unregister_extension_class";
	QNExtension::Extension **found = p_self->extension_classes.getptr(p_class_name);
	if (!found) {
		_report_error(function, __FILE__, __LINE__, "Condition \"!self->extension_classes.has(class_name)\" is true.", ("Attempt to unregister unexisting extension class '" + String(p_class_name) + "'.").utf8().get_data());
		return;
	}
	QNExtension::Extension *extension = *found;
	if (extension->qnextension.children.size()) {
		_report_error(function, __FILE__, __LINE__, "Condition \"ext->qnextension.children.size()\" is true.", ("Attempt to unregister class '" + String(p_class_name) + "' while other extension classes inherit from it.").utf8().get_data());
		return;
	}
	ClassDB::unregister_extension_class(p_class_name, true);
	if (extension->qnextension.parent) {
		extension->qnextension.parent->children.erase(extension->qnextension.parent->children.find(&extension->qnextension));
	}
	p_self->extension_classes.erase(p_class_name);
	memdelete(extension);
}

namespace qnextension_local {

// An older creation record brought to the current form, with what only the
// older forms have beside it.
struct ConvertedRecord {
	QNExtensionClassCreationInfo6 current = {};
	QNExtensionClassCreationLegacyInfo legacy;
};

template <typename T>
void copy_common(ConvertedRecord &r_record, const T *p_info) {
	r_record.current.is_virtual = p_info->is_virtual;
	r_record.current.is_abstract = p_info->is_abstract;
	r_record.current.set_func = p_info->set_func;
	r_record.current.get_func = p_info->get_func;
	r_record.current.get_property_list_func = p_info->get_property_list_func;
	r_record.current.property_can_revert_func = p_info->property_can_revert_func;
	r_record.current.property_get_revert_func = p_info->property_get_revert_func;
	r_record.current.to_string_func = p_info->to_string_func;
	r_record.current.reference_func = p_info->reference_func;
	r_record.current.unreference_func = p_info->unreference_func;
	r_record.current.free_instance_func = p_info->free_instance_func;
	r_record.current.class_userdata = p_info->class_userdata;
	r_record.legacy.create_instance_func = p_info->create_instance_func;
	r_record.legacy.get_virtual_func = p_info->get_virtual_func;
	r_record.legacy.get_rid_func = p_info->get_rid_func;
}

// Versions 2 and 3.
template <typename T>
void copy_middle(ConvertedRecord &r_record, const T *p_info) {
	copy_common(r_record, p_info);
	r_record.current.is_exposed = p_info->is_exposed;
	r_record.current.validate_property_func = p_info->validate_property_func;
	r_record.current.notification_func = p_info->notification_func;
	r_record.current.recreate_instance_func = p_info->recreate_instance_func;
	r_record.current.call_virtual_with_data_func = p_info->call_virtual_with_data_func;
	r_record.legacy.get_virtual_call_data_func = p_info->get_virtual_call_data_func;
	r_record.legacy.unexposed_instantiable = !p_info->is_exposed;
}

// Versions 4 and 5: the current layout, whose creator at byte 104 is the
// older generation.
void copy_newest(ConvertedRecord &r_record, const QNExtensionClassCreationInfo4 *p_info) {
	r_record.current = *p_info;
	r_record.current.create_instance_func = nullptr;
	r_record.legacy.create_instance2_func = p_info->create_instance_func;
}

} // namespace qnextension_local

namespace qnextension_interface {

using qnextension_local::ConvertedRecord;

void classdb_register_extension_class(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo *p_extension_funcs) {
	ConvertedRecord record;
	qnextension_local::copy_common(record, p_extension_funcs);
	record.current.is_exposed = true;
	record.legacy.notification_func = p_extension_funcs->notification_func;
	record.legacy.free_property_list_func = p_extension_funcs->free_property_list_func;
	QNExtensionRegistration::register_class(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), *static_cast<const StringName *>(p_parent_class_name), &record.current, &record.legacy);
}

void classdb_register_extension_class2(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo2 *p_extension_funcs) {
	ConvertedRecord record;
	qnextension_local::copy_middle(record, p_extension_funcs);
	record.legacy.free_property_list_func = p_extension_funcs->free_property_list_func;
	QNExtensionRegistration::register_class(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), *static_cast<const StringName *>(p_parent_class_name), &record.current, &record.legacy);
}

void classdb_register_extension_class3(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo3 *p_extension_funcs) {
	ConvertedRecord record;
	qnextension_local::copy_middle(record, p_extension_funcs);
	record.current.free_property_list_func = p_extension_funcs->free_property_list_func;
	QNExtensionRegistration::register_class(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), *static_cast<const StringName *>(p_parent_class_name), &record.current, &record.legacy);
}

void classdb_register_extension_class4(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo4 *p_extension_funcs) {
	ConvertedRecord record;
	qnextension_local::copy_newest(record, p_extension_funcs);
	record.legacy.unexposed_instantiable = !p_extension_funcs->is_exposed;
	QNExtensionRegistration::register_class(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), *static_cast<const StringName *>(p_parent_class_name), &record.current, &record.legacy);
}

void classdb_register_extension_class5(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo5 *p_extension_funcs) {
	ConvertedRecord record;
	qnextension_local::copy_newest(record, p_extension_funcs);
	QNExtensionRegistration::register_class(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), *static_cast<const StringName *>(p_parent_class_name), &record.current, &record.legacy);
}

void classdb_register_extension_class6(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo6 *p_extension_funcs) {
	QNExtensionRegistration::register_class(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), *static_cast<const StringName *>(p_parent_class_name), p_extension_funcs, nullptr);
}

void classdb_register_extension_class_method(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, const QNExtensionClassMethodInfo *p_method_info) {
	QNExtensionRegistration::register_method(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), p_method_info);
}

void classdb_register_extension_class_virtual_method(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, const QNExtensionClassVirtualMethodInfo *p_method_info) {
	// The record is not read: a library's overrides are found at call time
	// through its virtual lookup callbacks.
	ClassDB::add_extension_class_virtual_method(*static_cast<const StringName *>(p_class_name), MethodInfo());
}

void classdb_register_extension_class_integer_constant(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_enum_name, QNExtensionConstStringNamePtr p_constant_name, QNExtensionInt p_constant_value, QNExtensionBool p_is_bitfield) {
	QNExtensionRegistration::register_integer_constant(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), *static_cast<const StringName *>(p_enum_name), *static_cast<const StringName *>(p_constant_name), p_constant_value, p_is_bitfield != 0);
}

void classdb_register_extension_class_property(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, const QNExtensionPropertyInfo *p_info, QNExtensionConstStringNamePtr p_setter, QNExtensionConstStringNamePtr p_getter) {
	QNExtensionRegistration::register_property_indexed(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), p_info, *static_cast<const StringName *>(p_setter), *static_cast<const StringName *>(p_getter), -1);
}

void classdb_register_extension_class_property_indexed(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, const QNExtensionPropertyInfo *p_info, QNExtensionConstStringNamePtr p_setter, QNExtensionConstStringNamePtr p_getter, QNExtensionInt p_index) {
	QNExtensionRegistration::register_property_indexed(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), p_info, *static_cast<const StringName *>(p_setter), *static_cast<const StringName *>(p_getter), p_index);
}

void classdb_register_extension_class_property_group(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringPtr p_group_name, QNExtensionConstStringPtr p_prefix) {
	QNExtensionRegistration::register_property_group(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), *static_cast<const String *>(p_group_name), *static_cast<const String *>(p_prefix));
}

void classdb_register_extension_class_property_subgroup(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringPtr p_subgroup_name, QNExtensionConstStringPtr p_prefix) {
	QNExtensionRegistration::register_property_subgroup(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), *static_cast<const String *>(p_subgroup_name), *static_cast<const String *>(p_prefix));
}

void classdb_register_extension_class_signal(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_signal_name, const QNExtensionPropertyInfo *p_argument_info, QNExtensionInt p_argument_count) {
	QNExtensionRegistration::register_signal(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name), *static_cast<const StringName *>(p_signal_name), p_argument_info, p_argument_count);
}

void classdb_unregister_extension_class(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name) {
	QNExtensionRegistration::unregister_class(QNExtension::from_library_token(p_library), *static_cast<const StringName *>(p_class_name));
}

void get_library_path(QNExtensionClassLibraryPtr p_library, QNExtensionUninitializedStringPtr r_path) {
	const QNExtension *self = QNExtension::from_library_token(p_library);
	const QNExtensionLibraryLoader *loader = Object::cast_to<QNExtensionLibraryLoader>(self->get_loader().ptr());
	memnew_placement(r_path, String(loader ? loader->get_library_path() : String()));
}

void editor_register_get_classes_used_callback(QNExtensionClassLibraryPtr p_library, void *p_callback) {
	// No editor in this build: accepted and ignored.
}

void register_main_loop_callbacks(QNExtensionClassLibraryPtr p_library, const QNExtensionMainLoopCallbacks *p_callbacks) {
	QNExtension *self = QNExtension::from_library_token(p_library);
	self->set_main_loop_callbacks(*p_callbacks);
}

} // namespace qnextension_interface

/* QNExtension */

QNExtension::QNExtension() {
}

QNExtension::~QNExtension() {
	if (is_library_open()) {
		close_library();
	}
	class_icon_paths.clear();
	for (KeyValue<StringName, Extension *> &kv : extension_classes) {
		memdelete(kv.value);
	}
	extension_classes.clear();
	loader.unref();
}

void QNExtension::_bind_methods() {
	ClassDB::bind_method("is_library_open", &QNExtension::is_library_open);
	ClassDB::bind_method("get_minimum_library_initialization_level", &QNExtension::get_minimum_library_initialization_level);
	QUARN_BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_CORE);
	QUARN_BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_SERVERS);
	QUARN_BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_SCENE);
	QUARN_BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_EDITOR);
}

void QNExtension::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method("open_library", &QNExtension::_open_library_bind);
	ClassDB::bind_compatibility_method("close_library", &QNExtension::_close_library_bind);
	ClassDB::bind_compatibility_method("initialize_library", &QNExtension::_initialize_library_bind);
}

Error QNExtension::_open_library_bind(const String &p_path, const String &p_entry_symbol) {
	return ERR_UNAVAILABLE;
}

Error QNExtension::open_library(const String &p_path, const Ref<QNExtensionLoader> &p_loader) {
	ERR_FAIL_COND_V_MSG(p_loader.is_null(), FAILED, "Can't open QNExtension without a loader.");
	loader = p_loader;

	Error err = loader->open_library(p_path);
	ERR_FAIL_COND_V_MSG(err == ERR_FILE_NOT_FOUND, err, "QNExtension dynamic library not found: '" + p_path + "'.");
	ERR_FAIL_COND_V_MSG(err != OK, err, "Can't open QNExtension dynamic library: '" + p_path + "'.");

	err = loader->initialize(&qnextension_get_proc_address, Ref<QNExtension>(this), &initialization);
	if (err != OK) {
		// The loader has reported why.
		loader->close_library();
		return err;
	}
	level_initialized = -1;
	return OK;
}

void QNExtension::close_library() {
	ERR_FAIL_COND(!is_library_open());
	loader->close_library();
	class_icon_paths.clear();
}

bool QNExtension::is_library_open() const {
	return loader.is_valid() && loader->is_library_open();
}

QNExtension::InitializationLevel QNExtension::get_minimum_library_initialization_level() const {
	ERR_FAIL_COND_V(!is_library_open(), INITIALIZATION_LEVEL_CORE);
	return InitializationLevel(initialization.minimum_initialization_level);
}

void QNExtension::initialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND_MSG(p_level <= int32_t(level_initialized), vformat("Level '%d' must be higher than the current level '%d'", p_level, level_initialized));
	level_initialized = int32_t(p_level);
	ERR_FAIL_NULL(initialization.initialize);
	initialization.initialize(initialization.userdata, QNExtensionInitializationLevel(p_level));
}

void QNExtension::deinitialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND(p_level > int32_t(level_initialized));
	level_initialized = int32_t(p_level) - 1;
	ERR_FAIL_NULL(initialization.deinitialize);
	initialization.deinitialize(initialization.userdata, QNExtensionInitializationLevel(p_level));
}

void QNExtension::set_main_loop_callbacks(const QNExtensionMainLoopCallbacks &p_callbacks) {
	startup_callback = p_callbacks.startup_func;
	shutdown_callback = p_callbacks.shutdown_func;
	frame_callback = p_callbacks.frame_func;
}

const ObjectQNExtension *QNExtension::get_extension_class(const StringName &p_class) const {
	Extension *const *found = extension_classes.getptr(p_class);
	return found ? &(*found)->qnextension : nullptr;
}

/* The interface function registry */

void QNExtension::register_interface_function(const StringName &p_function_name, QNExtensionInterfaceFunctionPtr p_function_pointer) {
	HashMap<StringName, QNExtensionInterfaceFunctionPtr> &qnextension_interface_functions = qnextension_local::qnextension_interface_functions;
	ERR_FAIL_COND_MSG(qnextension_interface_functions.has(p_function_name), "Attempt to register interface function '" + String(p_function_name) + "', which appears to be already registered.");
	qnextension_interface_functions.insert(p_function_name, p_function_pointer);
}

QNExtensionInterfaceFunctionPtr QNExtension::get_interface_function(const StringName &p_function_name) {
	QNExtensionInterfaceFunctionPtr *function = qnextension_local::qnextension_interface_functions.getptr(p_function_name);
	ERR_FAIL_NULL_V_MSG(function, nullptr, "Attempt to get non-existent interface function: '" + String(p_function_name) + "'.");
	return *function;
}

void QNExtension::clear_interface_functions() {
	if (qnextension_local::qnextension_interface_functions.size()) {
		qnextension_local::qnextension_interface_functions.clear();
	}
}

uint32_t QNExtension::get_interface_function_count() {
	return qnextension_local::qnextension_interface_functions.size();
}

String QNExtension::get_extension_list_path() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	const String data_path = settings ? settings->get_data_path() : String("res://.quarn");
	return data_path.path_join("extension_list.cfg");
}
