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

// The callbacks of the older script instance records that the current record
// has no place for; used only where the current entry is null.
struct QNExtensionScriptInstanceLegacyInfo {
	QNExtensionScriptInstanceNotification notification_func = nullptr;
	QNExtensionScriptInstanceFreePropertyList free_property_list_func = nullptr;
	QNExtensionScriptInstanceFreeMethodList free_method_list_func = nullptr;
};
