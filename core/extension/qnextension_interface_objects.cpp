// The interface entries through which a native library works with engine
// objects: bound-method calls, destruction, singletons, instance bindings,
// class names, casts and ids, counted references; the class-database entries
// (construction by name, method lookup with its compatibility fallbacks,
// class tags, native structure sizes); script instances made of the
// library's callbacks; custom callables; and the service entries (worker
// tasks, file buffers, XML from memory, image pixels, the editor hooks).

#include "core/config/engine.h"
#include "core/extension/qnextension.h"
#include "core/extension/qnextension_interface_entries.h"
#include "core/extension/qnextension_legacy_hashes.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/xml_parser.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/object/script_language_extension.h"
#include "core/object/worker_thread_pool.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/callable.h"
#include "core/variant/vformat.h"

namespace qnextension_interface_objects_local {

const StringName &name_at(QNExtensionConstStringNamePtr p_name) {
	return *static_cast<const StringName *>(p_name);
}

void copy_call_error(const Callable::CallError &p_error, QNExtensionCallError *r_error) {
	if (r_error) {
		r_error->error = QNExtensionCallErrorType(p_error.error);
		r_error->argument = p_error.argument;
		r_error->expected = p_error.expected;
	}
}

// The engine's form of a library's binding callbacks.
Object::BindingCallbacks binding_callbacks(const QNExtensionInstanceBindingCallbacks *p_callbacks) {
	Object::BindingCallbacks callbacks;
	callbacks.create_binding = p_callbacks->create_callback;
	callbacks.free_binding = p_callbacks->free_callback;
	callbacks.reference_binding = p_callbacks->reference_callback;
	return callbacks;
}

// A custom callable made from a library's callbacks.
class CallableCustomExtension : public CallableCustom {
	void *userdata = nullptr;
	void *token = nullptr;
	ObjectID object;
	QNExtensionCallableCustomCall call_func = nullptr;
	QNExtensionCallableCustomIsValid is_valid_func = nullptr;
	QNExtensionCallableCustomFree free_func = nullptr;
	QNExtensionCallableCustomEqual equal_func = nullptr;
	QNExtensionCallableCustomLessThan less_than_func = nullptr;
	QNExtensionCallableCustomToString to_string_func = nullptr;
	QNExtensionCallableCustomGetArgumentCount get_argument_count_func = nullptr;
	uint32_t _hash = 0;

	static bool default_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		return a->call_func == b->call_func && a->userdata == b->userdata;
	}

	static bool default_compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		const uintptr_t call_a = reinterpret_cast<uintptr_t>(a->call_func);
		const uintptr_t call_b = reinterpret_cast<uintptr_t>(b->call_func);
		if (call_a == call_b) {
			return reinterpret_cast<uintptr_t>(a->userdata) < reinterpret_cast<uintptr_t>(b->userdata);
		}
		return call_a < call_b;
	}

	static bool custom_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		if (a->equal_func != b->equal_func) {
			return false;
		}
		return a->equal_func(a->userdata, b->userdata) != 0;
	}

	static bool custom_compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		if (a->less_than_func != b->less_than_func) {
			return default_compare_less(p_a, p_b);
		}
		return a->less_than_func(a->userdata, b->userdata) != 0;
	}

public:
	template <typename T>
	explicit CallableCustomExtension(const T *p_info) {
		userdata = p_info->callable_userdata;
		token = p_info->token;
		object = ObjectID(p_info->object_id);
		call_func = p_info->call_func;
		is_valid_func = p_info->is_valid_func;
		free_func = p_info->free_func;
		equal_func = p_info->equal_func;
		less_than_func = p_info->less_than_func;
		to_string_func = p_info->to_string_func;
		if (p_info->hash_func) {
			_hash = p_info->hash_func(userdata);
		} else {
			// The block steps of MurmurHash3 over the call callback's address
			// and the user data, without a final mix.
			_hash = hash_murmur3_one_64(uint64_t(reinterpret_cast<uintptr_t>(call_func)));
			_hash = hash_murmur3_one_64(uint64_t(reinterpret_cast<uintptr_t>(userdata)), _hash);
		}
	}

	void set_get_argument_count(QNExtensionCallableCustomGetArgumentCount p_func) { get_argument_count_func = p_func; }

	uint32_t hash() const override { return _hash; }

	String get_as_text() const override {
		if (to_string_func) {
			QNExtensionBool is_valid = 0;
			String text;
			to_string_func(userdata, &is_valid, &text);
			if (is_valid) {
				return text;
			}
		}
		return "<CallableCustom>";
	}

	CompareEqualFunc get_compare_equal_func() const override { return equal_func ? &custom_compare_equal : &default_compare_equal; }
	CompareLessFunc get_compare_less_func() const override { return less_than_func ? &custom_compare_less : &default_compare_less; }

	bool is_valid() const override {
		if (is_valid_func && !is_valid_func(userdata)) {
			return false;
		}
		return call_func != nullptr;
	}

	StringName get_method() const override { return StringName(); }
	ObjectID get_object() const override { return object; }

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		// Cleared first: a library that writes nothing on success reports
		// success, not what the stack held.
		QNExtensionCallError error = { QNEXTENSION_CALL_OK, 0, 0 };
		call_func(userdata, reinterpret_cast<const QNExtensionConstVariantPtr *>(p_arguments), QNExtensionInt(p_argcount), &r_return_value, &error);
		r_call_error.error = Callable::CallError::Error(error.error);
		r_call_error.argument = error.argument;
		r_call_error.expected = error.expected;
	}

	int get_argument_count(bool &r_is_valid) const override {
		if (get_argument_count_func) {
			QNExtensionBool is_valid = 0;
			const QNExtensionInt count = get_argument_count_func(userdata, &is_valid);
			if (is_valid) {
				r_is_valid = true;
				return int(count);
			}
		}
		r_is_valid = false;
		return 0;
	}

	void *get_userdata(void *p_token) const { return p_token == token ? userdata : nullptr; }

	~CallableCustomExtension() override {
		if (free_func) {
			free_func(userdata);
		}
	}
};

} // namespace qnextension_interface_objects_local

namespace qnextension_interface {

/* Objects */

void object_method_bind_call(QNExtensionMethodBindPtr p_method_bind, QNExtensionObjectPtr p_instance, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_arg_count, QNExtensionUninitializedVariantPtr r_ret, QNExtensionCallError *r_error) {
	const MethodBind *bind = static_cast<const MethodBind *>(p_method_bind);
	Callable::CallError error;
	memnew_placement(r_ret, Variant(bind->call(static_cast<Object *>(p_instance), const_cast<const Variant **>(reinterpret_cast<const Variant *const *>(p_args)), int32_t(p_arg_count), error)));
	qnextension_interface_objects_local::copy_call_error(error, r_error);
}

void object_method_bind_ptrcall(QNExtensionMethodBindPtr p_method_bind, QNExtensionObjectPtr p_instance, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret) {
	const MethodBind *bind = static_cast<const MethodBind *>(p_method_bind);
	bind->ptrcall(static_cast<Object *>(p_instance), const_cast<const void **>(p_args), r_ret);
}

void object_destroy(QNExtensionObjectPtr p_o) {
	memdelete(static_cast<Object *>(p_o));
}

QNExtensionObjectPtr global_get_singleton(QNExtensionConstStringNamePtr p_name) {
	const StringName name = qnextension_interface_objects_local::name_at(p_name);
	return Engine::get_singleton()->get_singleton_object(name);
}

void *object_get_instance_binding(QNExtensionObjectPtr p_o, void *p_token, const QNExtensionInstanceBindingCallbacks *p_callbacks) {
	Object *object = static_cast<Object *>(p_o);
	if (!p_callbacks) {
		return object->get_instance_binding(p_token, nullptr);
	}
	const Object::BindingCallbacks callbacks = qnextension_interface_objects_local::binding_callbacks(p_callbacks);
	return object->get_instance_binding(p_token, &callbacks);
}

void object_set_instance_binding(QNExtensionObjectPtr p_o, void *p_token, void *p_binding, const QNExtensionInstanceBindingCallbacks *p_callbacks) {
	const Object::BindingCallbacks callbacks = qnextension_interface_objects_local::binding_callbacks(p_callbacks);
	static_cast<Object *>(p_o)->set_instance_binding(p_token, p_binding, &callbacks);
}

void object_free_instance_binding(QNExtensionObjectPtr p_o, void *p_token) {
	static_cast<Object *>(p_o)->free_instance_binding(p_token);
}

void object_set_instance(QNExtensionObjectPtr p_o, QNExtensionConstStringNamePtr p_classname, QNExtensionClassInstancePtr p_instance) {
	const StringName class_name = qnextension_interface_objects_local::name_at(p_classname);
	ClassDB::set_object_extension_instance(static_cast<Object *>(p_o), class_name, p_instance);
}

QNExtensionBool object_get_class_name(QNExtensionConstObjectPtr p_object, QNExtensionClassLibraryPtr p_library, QNExtensionUninitializedStringNamePtr r_class_name) {
	if (!p_object) {
		return 0;
	}
	const Object *object = static_cast<const Object *>(p_object);
	StringName *class_name = memnew_placement(r_class_name, StringName);
	*class_name = object->get_class_name_for_extension(QNExtension::from_library_token(p_library));
	return 1;
}

QNExtensionObjectPtr object_cast_to(QNExtensionConstObjectPtr p_object, void *p_class_tag) {
	if (!p_object) {
		return nullptr;
	}
	Object *object = const_cast<Object *>(static_cast<const Object *>(p_object));
	return object->_has_class_pointer(p_class_tag) ? object : nullptr;
}

QNExtensionObjectPtr object_get_instance_from_id(QNExtensionObjectID p_instance_id) {
	return ObjectDB::get_instance(ObjectID(p_instance_id));
}

QNExtensionObjectID object_get_instance_id(QNExtensionConstObjectPtr p_object) {
	return uint64_t(static_cast<const Object *>(p_object)->get_instance_id());
}

QNExtensionBool object_has_script_method(QNExtensionConstObjectPtr p_object, QNExtensionConstStringNamePtr p_method) {
	const ScriptInstance *script_instance = static_cast<const Object *>(p_object)->get_script_instance();
	return script_instance && script_instance->has_method(qnextension_interface_objects_local::name_at(p_method));
}

void object_call_script_method(QNExtensionObjectPtr p_object, QNExtensionConstStringNamePtr p_method, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionUninitializedVariantPtr r_return, QNExtensionCallError *r_error) {
	Object *object = static_cast<Object *>(p_object);
	const StringName method = qnextension_interface_objects_local::name_at(p_method);
	Variant *ret = memnew_placement(r_return, Variant);
	Callable::CallError error;
	*ret = object->callp(method, const_cast<const Variant **>(reinterpret_cast<const Variant *const *>(p_args)), int32_t(p_argument_count), error);
	qnextension_interface_objects_local::copy_call_error(error, r_error);
}

QNExtensionObjectPtr ref_get_object(QNExtensionConstRefPtr p_ref) {
	if (!p_ref) {
		return nullptr;
	}
	return static_cast<const Ref<RefCounted> *>(p_ref)->ptr();
}

void ref_set_object(QNExtensionRefPtr p_ref, QNExtensionObjectPtr p_object) {
	if (!p_ref) {
		_report_error("qnextension_ref_set_object", __FILE__, __LINE__, "Parameter \"ref\" is null.", "");
		return;
	}
	Ref<RefCounted> *ref = static_cast<Ref<RefCounted> *>(p_ref);
	Object *object = static_cast<Object *>(p_object);
	if (object == static_cast<Object *>(ref->ptr())) {
		return;
	}
	RefCounted *counted = Object::cast_to<RefCounted>(object);
	if (counted) {
		// The first counted reference of a new object takes its creation
		// reference; the object the holder had loses one.
		*ref = counted;
	} else {
		ref->unref();
	}
}

/* Script instances */

QNExtensionScriptInstancePtr script_instance_create3(const QNExtensionScriptInstanceInfo3 *p_info, QNExtensionScriptInstanceDataPtr p_instance_data) {
	ScriptInstanceExtension *instance = memnew(ScriptInstanceExtension(p_info, p_instance_data));
	return static_cast<ScriptInstance *>(instance);
}

} // namespace qnextension_interface

namespace qnextension_interface_objects_local {

// The fields both older records have, under the same names.
template <typename T>
void copy_older_record(QNExtensionScriptInstanceInfo3 &r_info, QNExtensionScriptInstanceLegacyInfo &r_legacy, const T *p_info) {
	r_info.set_func = p_info->set_func;
	r_info.get_func = p_info->get_func;
	r_info.get_property_list_func = p_info->get_property_list_func;
	r_info.property_can_revert_func = p_info->property_can_revert_func;
	r_info.property_get_revert_func = p_info->property_get_revert_func;
	r_info.get_owner_func = p_info->get_owner_func;
	r_info.get_property_state_func = p_info->get_property_state_func;
	r_info.get_method_list_func = p_info->get_method_list_func;
	r_info.get_property_type_func = p_info->get_property_type_func;
	r_info.has_method_func = p_info->has_method_func;
	r_info.call_func = p_info->call_func;
	r_info.to_string_func = p_info->to_string_func;
	r_info.refcount_incremented_func = p_info->refcount_incremented_func;
	r_info.refcount_decremented_func = p_info->refcount_decremented_func;
	r_info.get_script_func = p_info->get_script_func;
	r_info.is_placeholder_func = p_info->is_placeholder_func;
	r_info.set_fallback_func = p_info->set_fallback_func;
	r_info.get_fallback_func = p_info->get_fallback_func;
	r_info.get_language_func = p_info->get_language_func;
	r_info.free_func = p_info->free_func;
	r_legacy.free_property_list_func = p_info->free_property_list_func;
	r_legacy.free_method_list_func = p_info->free_method_list_func;
}

// An instance over a current record made from an older one; the instance
// owns both records.
ScriptInstanceExtension *instance_from_older(QNExtensionScriptInstanceInfo3 *p_info, QNExtensionScriptInstanceLegacyInfo *p_legacy, QNExtensionScriptInstanceDataPtr p_instance_data) {
	ScriptInstanceExtension *instance = memnew(ScriptInstanceExtension(p_info, p_instance_data));
	instance->free_native_info = true;
	instance->legacy_info = p_legacy;
	return instance;
}

} // namespace qnextension_interface_objects_local

namespace qnextension_interface {

QNExtensionScriptInstancePtr script_instance_create2(const QNExtensionScriptInstanceInfo2 *p_info, QNExtensionScriptInstanceDataPtr p_instance_data) {
	QNExtensionScriptInstanceInfo3 *info = memnew(QNExtensionScriptInstanceInfo3());
	QNExtensionScriptInstanceLegacyInfo *legacy = memnew(QNExtensionScriptInstanceLegacyInfo);
	qnextension_interface_objects_local::copy_older_record(*info, *legacy, p_info);
	// The pointers at bytes 32 (reserved) and 96 (validate_property) of this
	// layout are not taken over.
	info->notification_func = p_info->notification_func;
	return static_cast<ScriptInstance *>(qnextension_interface_objects_local::instance_from_older(info, legacy, p_instance_data));
}

QNExtensionScriptInstancePtr script_instance_create(const QNExtensionScriptInstanceInfo *p_info, QNExtensionScriptInstanceDataPtr p_instance_data) {
	QNExtensionScriptInstanceInfo3 *info = memnew(QNExtensionScriptInstanceInfo3());
	QNExtensionScriptInstanceLegacyInfo *legacy = memnew(QNExtensionScriptInstanceLegacyInfo);
	qnextension_interface_objects_local::copy_older_record(*info, *legacy, p_info);
	legacy->notification_func = p_info->notification_func;
	return static_cast<ScriptInstance *>(qnextension_interface_objects_local::instance_from_older(info, legacy, p_instance_data));
}

QNExtensionScriptInstancePtr placeholder_script_instance_create(QNExtensionObjectPtr p_language, QNExtensionObjectPtr p_script, QNExtensionObjectPtr p_owner) {
	ScriptLanguage *language = static_cast<ScriptLanguage *>(static_cast<Object *>(p_language));
	Ref<Script> script = Ref<Script>(Object::cast_to<Script>(static_cast<Object *>(p_script)));
	PlaceHolderScriptInstance *placeholder = memnew(PlaceHolderScriptInstance(language, script, static_cast<Object *>(p_owner)));
	return static_cast<ScriptInstance *>(placeholder);
}

void placeholder_script_instance_update(QNExtensionScriptInstancePtr p_placeholder, QNExtensionConstTypePtr p_properties, QNExtensionConstTypePtr p_values) {
	PlaceHolderScriptInstance *placeholder = p_placeholder ? dynamic_cast<PlaceHolderScriptInstance *>(static_cast<ScriptInstance *>(p_placeholder)) : nullptr;
	if (!placeholder) {
		_report_error("qnextension_placeholder_script_instance_update", __FILE__, __LINE__, "Parameter \"placeholder\" is null.", "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");
		return;
	}
	const Array &properties = *static_cast<const Array *>(p_properties);
	const Dictionary &values = *static_cast<const Dictionary *>(p_values);

	List<PropertyInfo> property_list;
	for (int i = 0; i < properties.size(); i++) {
		property_list.push_back(PropertyInfo::from_dict(Dictionary(properties[i])));
	}
	HashMap<StringName, Variant> value_map;
	const Array keys = values.keys();
	for (int i = 0; i < keys.size(); i++) {
		value_map[StringName(keys[i])] = values[keys[i]];
	}
	placeholder->update(property_list, value_map);
}

QNExtensionScriptInstanceDataPtr object_get_script_instance(QNExtensionConstObjectPtr p_object, QNExtensionObjectPtr p_language) {
	if (!p_object || !p_language) {
		return nullptr;
	}
	ScriptInstance *script_instance = static_cast<const Object *>(p_object)->get_script_instance();
	if (!script_instance || script_instance->get_language() != static_cast<ScriptLanguage *>(static_cast<Object *>(p_language))) {
		return nullptr;
	}
	// A placeholder made for the same language has no library instance.
	ScriptInstanceExtension *extension_instance = dynamic_cast<ScriptInstanceExtension *>(script_instance);
	return extension_instance ? extension_instance->instance : nullptr;
}

void object_set_script_instance(QNExtensionObjectPtr p_object, QNExtensionScriptInstancePtr p_script_instance) {
	if (!p_object) {
		_report_error("qnextension_object_set_script_instance", __FILE__, __LINE__, "Parameter \"p_object\" is null.", "");
		return;
	}
	static_cast<Object *>(p_object)->set_script_instance(static_cast<ScriptInstance *>(p_script_instance));
}

/* Custom callables */

void callable_custom_create(QNExtensionUninitializedTypePtr r_callable, QNExtensionCallableCustomInfo *p_callable_custom_info) {
	using qnextension_interface_objects_local::CallableCustomExtension;
	CallableCustomExtension *custom = memnew(CallableCustomExtension(p_callable_custom_info));
	memnew_placement(r_callable, Callable(custom));
}

void callable_custom_create2(QNExtensionUninitializedTypePtr r_callable, QNExtensionCallableCustomInfo2 *p_callable_custom_info) {
	using qnextension_interface_objects_local::CallableCustomExtension;
	CallableCustomExtension *custom = memnew(CallableCustomExtension(p_callable_custom_info));
	custom->set_get_argument_count(p_callable_custom_info->get_argument_count_func);
	memnew_placement(r_callable, Callable(custom));
}

void *callable_custom_get_userdata(QNExtensionConstTypePtr p_callable, void *p_token) {
	using qnextension_interface_objects_local::CallableCustomExtension;
	const Callable &callable = *static_cast<const Callable *>(p_callable);
	if (!callable.is_custom()) {
		return nullptr;
	}
	const CallableCustomExtension *custom = dynamic_cast<const CallableCustomExtension *>(callable.get_custom());
	return custom ? custom->get_userdata(p_token) : nullptr;
}

/* Class database */

uint64_t get_native_struct_size(QNExtensionConstStringNamePtr p_name) {
	const StringName name = qnextension_interface_objects_local::name_at(p_name);
	return ClassDB::get_native_struct_size(name);
}

QNExtensionObjectPtr classdb_construct_object(QNExtensionConstStringNamePtr p_classname) {
	const StringName class_name = qnextension_interface_objects_local::name_at(p_classname);
	return ClassDB::instantiate(class_name);
}

QNExtensionObjectPtr classdb_construct_object2(QNExtensionConstStringNamePtr p_classname) {
	// No post-initialization notification: the library sends it once its
	// own instance is in place.
	const StringName class_name = qnextension_interface_objects_local::name_at(p_classname);
	return ClassDB::instantiate_without_notification(class_name);
}

QNExtensionObjectPtr classdb_construct_object3(QNExtensionConstStringNamePtr p_classname) {
	// The creation reference of a counted object becomes the caller's.
	const StringName class_name = qnextension_interface_objects_local::name_at(p_classname);
	return ClassDB::instantiate_initialized_reference(class_name);
}

} // namespace qnextension_interface

namespace qnextension_interface_objects_local {

// The bind of the method with this hash in the class or an ancestor, among
// its current and compatibility binds. A hash with any upper bit set
// matches none. r_exists tells whether the name is a method at all.
MethodBind *method_by_hash(const StringName &p_class, const StringName &p_method, uint64_t p_hash, bool &r_exists) {
	MethodBind *bind = ClassDB::get_method_by_hash(p_class, p_method, uint32_t(p_hash), &r_exists);
	return (p_hash >> 32) == 0 ? bind : nullptr;
}

} // namespace qnextension_interface_objects_local

namespace qnextension_interface {

QNExtensionMethodBindPtr classdb_get_method_bind(QNExtensionConstStringNamePtr p_classname, QNExtensionConstStringNamePtr p_methodname, QNExtensionInt p_hash) {
	const char *const function = "qnextension_classdb_get_method_bind";
	const StringName class_name = qnextension_interface_objects_local::name_at(p_classname);
	const StringName method_name = qnextension_interface_objects_local::name_at(p_methodname);
	bool exists = false;
	MethodBind *bind = qnextension_interface_objects_local::method_by_hash(class_name, method_name, uint64_t(p_hash), exists);
	if (bind) {
		return bind;
	}
	if (!exists) {
		_report_error(function, __FILE__, __LINE__, "Parameter \"mb\" is null.", "");
		return nullptr;
	}
	// An older hash: the legacy table knows the method's current one.
	uint32_t current_hash = 0;
	if (LegacyMethodHashes::lookup_current_hash(class_name, method_name, uint32_t(uint64_t(p_hash)), &current_hash)) {
		bind = qnextension_interface_objects_local::method_by_hash(class_name, method_name, current_hash, exists);
		if (bind) {
			return bind;
		}
	}
	_report_error(function, __FILE__, __LINE__, vformat("Method '%s.%s' has changed and no compatibility fallback has been provided. Please open an issue.", class_name, method_name).utf8().get_data(), "");
	return nullptr;
}

void *classdb_get_class_tag(QNExtensionConstStringNamePtr p_classname) {
	// Read without the registry lock: classes change only while the levels
	// change, on the main thread.
	const StringName class_name = qnextension_interface_objects_local::name_at(p_classname);
	const ClassDB::ClassRecord *record = ClassDB::get_class_record(class_name);
	return record ? record->class_tag : nullptr;
}

/* Services */

int32_t xml_parser_open_buffer(QNExtensionObjectPtr p_instance, const uint8_t *p_buffer, size_t p_size) {
	XMLParser *parser = static_cast<XMLParser *>(static_cast<Object *>(p_instance));
	return int32_t(parser->_open_buffer(p_buffer, p_size));
}

QNExtensionBool file_access_store_buffer(QNExtensionObjectPtr p_instance, const uint8_t *p_src, uint64_t p_length) {
	FileAccess *file = static_cast<FileAccess *>(static_cast<Object *>(p_instance));
	return file->store_buffer(p_src, p_length);
}

uint64_t file_access_get_buffer(QNExtensionConstObjectPtr p_instance, uint8_t *p_dst, uint64_t p_length) {
	const FileAccess *file = static_cast<const FileAccess *>(static_cast<const Object *>(p_instance));
	return file->get_buffer(p_dst, p_length);
}

int64_t worker_thread_pool_add_native_group_task(QNExtensionObjectPtr p_instance, QNExtensionWorkerThreadPoolGroupTask p_func, void *p_userdata, int32_t p_elements, int32_t p_tasks, QNExtensionBool p_high_priority, QNExtensionConstStringPtr p_description) {
	WorkerThreadPool *pool = static_cast<WorkerThreadPool *>(static_cast<Object *>(p_instance));
	const String &description = *static_cast<const String *>(p_description);
	return pool->_add_group_task(Callable(), p_func, p_userdata, nullptr, p_elements, p_tasks, p_high_priority != 0, description);
}

int64_t worker_thread_pool_add_native_task(QNExtensionObjectPtr p_instance, QNExtensionWorkerThreadPoolTask p_func, void *p_userdata, QNExtensionBool p_high_priority, QNExtensionConstStringPtr p_description) {
	WorkerThreadPool *pool = static_cast<WorkerThreadPool *>(static_cast<Object *>(p_instance));
	const String &description = *static_cast<const String *>(p_description);
	return pool->_add_task(Callable(), p_func, p_userdata, nullptr, p_high_priority != 0, description, false);
}

// No editor in this build: the editor entries accept their arguments and
// return at once.

void editor_add_plugin(QNExtensionConstStringNamePtr p_class_name) {
}

void editor_remove_plugin(QNExtensionConstStringNamePtr p_class_name) {
}

void editor_help_load_xml_from_utf8_chars(const char *p_data) {
}

void editor_help_load_xml_from_utf8_chars_and_len(const char *p_data, QNExtensionInt p_size) {
}

uint8_t *image_ptrw(QNExtensionObjectPtr p_instance) {
	return static_cast<Image *>(static_cast<Object *>(p_instance))->ptrw();
}

const uint8_t *image_ptr(QNExtensionObjectPtr p_instance) {
	return static_cast<Image *>(static_cast<Object *>(p_instance))->ptr();
}

} // namespace qnextension_interface
