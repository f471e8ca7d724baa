#pragma once

// ObjectQNExtension: the record of a class that a native extension defines.
// An object that is (or wraps) an instance of such a class points at its
// record and passes its extension instance back to every callback. Any
// callback may be null. The pointer types are the opaque ones the extension
// interface hands across the library boundary.

#include "core/extension/qnextension_interface.h"
#include "core/string/string_name.h"
#include "core/templates/list.h"

class QNExtension;
class QNType;

// A constant pointer to a native structure or value handed across the
// extension boundary; scripts see it as an integer holding the address.
template <typename T>
struct QNExtensionConstPtr {
	const T *data = nullptr;

	QNExtensionConstPtr() {}
	QNExtensionConstPtr(const T *p_data) :
			data(p_data) {}
	operator const T *() const { return data; }
};

struct PropertyInfo;
// The engine's description of a property record (names and hint text
// copied from what the record points to).
PropertyInfo property_from_extension(const QNExtensionPropertyInfo &p_info);

struct ObjectQNExtension {
	// The library that registered the class (its token).
	QNExtension *library = nullptr;
	StringName parent_class_name;
	StringName class_name;
	bool editor_class = false;
	bool reloadable = false;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_exposed = true;
	// Allows creation by name although the class is not exposed.
	bool is_exempt_from_exposure = false;

	QNExtensionBool (*set_callback)(QNExtensionClassInstancePtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionConstVariantPtr p_value) = nullptr;
	QNExtensionBool (*get_callback)(QNExtensionClassInstancePtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionVariantPtr r_ret) = nullptr;
	const QNExtensionPropertyInfo *(*property_list_callback)(QNExtensionClassInstancePtr p_instance, uint32_t *r_count) = nullptr;
	void (*free_property_list_callback)(QNExtensionClassInstancePtr p_instance, const QNExtensionPropertyInfo *p_list, uint32_t p_count) = nullptr;
	QNExtensionBool (*can_revert_callback)(QNExtensionClassInstancePtr p_instance, QNExtensionConstStringNamePtr p_name) = nullptr;
	QNExtensionBool (*get_revert_callback)(QNExtensionClassInstancePtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionVariantPtr r_ret) = nullptr;
	QNExtensionBool (*validate_property_callback)(QNExtensionClassInstancePtr p_instance, QNExtensionPropertyInfo *p_property) = nullptr;
	void (*notification_legacy_callback)(QNExtensionClassInstancePtr p_instance, int32_t p_what) = nullptr;
	void (*free_property_list_legacy_callback)(QNExtensionClassInstancePtr p_instance, const QNExtensionPropertyInfo *p_list) = nullptr;
	void (*notification_callback)(QNExtensionClassInstancePtr p_instance, int32_t p_what, QNExtensionBool p_reversed) = nullptr;
	void (*to_string_callback)(QNExtensionClassInstancePtr p_instance, QNExtensionBool *r_is_valid, QNExtensionStringPtr r_out) = nullptr;
	void (*ref_callback)(QNExtensionClassInstancePtr p_instance) = nullptr;
	void (*unref_callback)(QNExtensionClassInstancePtr p_instance) = nullptr;
	// The resource identifier of an instance, from the oldest records.
	QNExtensionClassGetRID get_rid_legacy = nullptr;

	void *class_userdata = nullptr;

	void (*free_instance_callback)(void *p_class_userdata, QNExtensionClassInstancePtr p_instance) = nullptr;
	QNExtensionClassRecreateInstance recreate_instance_callback = nullptr;
	QNExtensionClassCallVirtual (*get_virtual_legacy)(void *p_class_userdata, QNExtensionConstStringNamePtr p_name) = nullptr;
	void *(*get_virtual_data_legacy)(void *p_class_userdata, QNExtensionConstStringNamePtr p_name) = nullptr;
	QNExtensionClassCallVirtual (*get_virtual_callback)(void *p_class_userdata, QNExtensionConstStringNamePtr p_name, uint32_t p_hash) = nullptr;
	void *(*get_virtual_data_callback)(void *p_class_userdata, QNExtensionConstStringNamePtr p_name, uint32_t p_hash) = nullptr;
	void (*call_virtual_callback)(QNExtensionClassInstancePtr p_instance, QNExtensionConstStringNamePtr p_name, void *p_virtual_call_userdata, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret) = nullptr;

	// The creators of the three generations: (class data), (class data,
	// notify), and (class data, notify) giving an object whose reference is
	// already initialised.
	QNExtensionObjectPtr (*create_instance)(void *p_class_userdata) = nullptr;
	QNExtensionObjectPtr (*create_instance2)(void *p_class_userdata, QNExtensionBool p_notify_postinitialize) = nullptr;
	QNExtensionObjectPtr (*create_instance3)(void *p_class_userdata, QNExtensionBool p_notify_postinitialize) = nullptr;

	// The class's type record, made by create_qntype.
	QNType *qntype = nullptr;

	ObjectQNExtension *parent = nullptr;
	List<ObjectQNExtension *> children;

	// Makes the class's type record under the registered parent's record and
	// initialises it; reported when it exists already.
	void create_qntype();
	// Deletes the type record; reported when there is none.
	void destroy_qntype();

	ObjectQNExtension() {}
	~ObjectQNExtension();
	ObjectQNExtension(const ObjectQNExtension &) = delete;
	ObjectQNExtension &operator=(const ObjectQNExtension &) = delete;
};

// One method as an extension passes it (96 bytes).
struct QNExtensionMethodInfo {
	QNExtensionConstStringNamePtr name;
	QNExtensionPropertyInfo return_value;
	uint32_t flags;
	int32_t id;
	uint32_t argument_count;
	QNExtensionPropertyInfo *arguments;
	uint32_t default_argument_count;
	QNExtensionVariantPtr *default_arguments;
};

static_assert(sizeof(QNExtensionMethodInfo) == 96, "The extension method record is 96 bytes.");

typedef void *QNExtensionScriptInstanceDataPtr;
typedef void *QNExtensionScriptLanguagePtr;
typedef void *QNExtensionScriptInstancePtr;

// Adds one stored property (name, value) to the list behind p_userdata.
typedef void (*QNExtensionScriptInstancePropertyStateAdd)(QNExtensionConstStringNamePtr p_name, QNExtensionConstVariantPtr p_value, void *p_userdata);

// The callbacks of a script instance that an extension makes, 26 entries.
// Every one receives the extension's instance data first; any may be null.
struct QNExtensionScriptInstanceInfo {
	QNExtensionBool (*set_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionConstVariantPtr p_value);
	QNExtensionBool (*get_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionVariantPtr r_ret);
	const QNExtensionPropertyInfo *(*get_property_list_func)(QNExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
	void (*free_property_list_func)(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionPropertyInfo *p_list, uint32_t p_count);
	// Carried for the interface; the instance never calls it.
	void *get_class_category_func;
	QNExtensionBool (*property_can_revert_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name);
	QNExtensionBool (*property_get_revert_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionVariantPtr r_ret);
	QNExtensionObjectPtr (*get_owner_func)(QNExtensionScriptInstanceDataPtr p_instance);
	void (*get_property_state_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionScriptInstancePropertyStateAdd p_add_func, void *p_userdata);
	const QNExtensionMethodInfo *(*get_method_list_func)(QNExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
	void (*free_method_list_func)(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionMethodInfo *p_list, uint32_t p_count);
	uint32_t (*get_property_type_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionBool *r_is_valid);
	QNExtensionBool (*validate_property_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionPropertyInfo *p_property);
	QNExtensionBool (*has_method_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name);
	int64_t (*get_method_argument_count_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionBool *r_is_valid);
	void (*call_func)(QNExtensionScriptInstanceDataPtr p_self, QNExtensionConstStringNamePtr p_method, const QNExtensionConstVariantPtr *p_args, int64_t p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error);
	void (*notification_func)(QNExtensionScriptInstanceDataPtr p_instance, int32_t p_what, QNExtensionBool p_reversed);
	void (*to_string_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionBool *r_is_valid, QNExtensionStringPtr r_out);
	void (*refcount_incremented_func)(QNExtensionScriptInstanceDataPtr p_instance);
	QNExtensionBool (*refcount_decremented_func)(QNExtensionScriptInstanceDataPtr p_instance);
	QNExtensionObjectPtr (*get_script_func)(QNExtensionScriptInstanceDataPtr p_instance);
	QNExtensionBool (*is_placeholder_func)(QNExtensionScriptInstanceDataPtr p_instance);
	QNExtensionBool (*set_fallback_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionConstVariantPtr p_value);
	QNExtensionBool (*get_fallback_func)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionVariantPtr r_ret);
	QNExtensionScriptLanguagePtr (*get_language_func)(QNExtensionScriptInstanceDataPtr p_instance);
	void (*free_func)(QNExtensionScriptInstanceDataPtr p_instance);
};

static_assert(sizeof(QNExtensionScriptInstanceInfo) == 26 * sizeof(void *), "The script instance record has 26 entries.");

// The callbacks of the older script instance records that the current record
// has no place for; used only where the current entry is null.
struct QNExtensionScriptInstanceLegacyInfo {
	void (*notification_func)(QNExtensionScriptInstanceDataPtr p_instance, int32_t p_what);
	void (*free_property_list_func)(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionPropertyInfo *p_list);
	void (*free_method_list_func)(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionMethodInfo *p_list);
};
