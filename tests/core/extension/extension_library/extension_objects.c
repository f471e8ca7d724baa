/*
 * The test library's work with engine objects (see extension_objects.h).
 * Every entry is looked up once, at the entry function, as a library does.
 * Names are made static (the engine keeps them) in a ring of slots; two
 * names of one text hold the same pointer, which is how the callbacks
 * below tell names apart without reading their text.
 */

#include "extension_objects.h"

#include <string.h>

#define EXPORT __attribute__((visibility("default")))

enum {
	VALUE_TYPE_INT = 2,
	TOKEN_COUNT = 3,
	NAME_SLOTS = 64,
};

typedef struct {
	int32_t type;
	int32_t padding;
	int64_t payload[2];
} Value;

static struct {
	QNExtensionClassLibraryPtr library;
	QNExtensionInterfaceStringNameNewWithLatin1Chars string_name_new;
	/* Objects. */
	QNExtensionInterfaceObjectMethodBindCall method_bind_call;
	QNExtensionInterfaceObjectMethodBindPtrcall method_bind_ptrcall;
	QNExtensionInterfaceObjectDestroy object_destroy;
	QNExtensionInterfaceGlobalGetSingleton global_get_singleton;
	QNExtensionInterfaceObjectGetInstanceBinding get_instance_binding;
	QNExtensionInterfaceObjectSetInstanceBinding set_instance_binding;
	QNExtensionInterfaceObjectFreeInstanceBinding free_instance_binding;
	QNExtensionInterfaceObjectGetClassName get_class_name;
	QNExtensionInterfaceObjectCastTo cast_to;
	QNExtensionInterfaceObjectGetInstanceFromId get_instance_from_id;
	QNExtensionInterfaceObjectGetInstanceId get_instance_id;
	QNExtensionInterfaceObjectHasScriptMethod has_script_method;
	QNExtensionInterfaceObjectCallScriptMethod call_script_method;
	QNExtensionInterfaceRefGetObject ref_get_object;
	QNExtensionInterfaceRefSetObject ref_set_object;
	/* Script instances. */
	QNExtensionInterfaceScriptInstanceCreate script_instance_create;
	QNExtensionInterfaceScriptInstanceCreate2 script_instance_create2;
	QNExtensionInterfaceScriptInstanceCreate3 script_instance_create3;
	QNExtensionInterfacePlaceHolderScriptInstanceCreate placeholder_create;
	QNExtensionInterfacePlaceHolderScriptInstanceUpdate placeholder_update;
	QNExtensionInterfaceObjectGetScriptInstance get_script_instance;
	QNExtensionInterfaceObjectSetScriptInstance set_script_instance;
	/* Custom callables. */
	QNExtensionInterfaceCallableCustomCreate callable_create;
	QNExtensionInterfaceCallableCustomCreate2 callable_create2;
	QNExtensionInterfaceCallableCustomGetUserData callable_get_userdata;
	/* Class database. */
	QNExtensionInterfaceGetNativeStructSize native_struct_size;
	QNExtensionInterfaceClassdbConstructObject construct_object;
	QNExtensionInterfaceClassdbConstructObject2 construct_object2;
	QNExtensionInterfaceClassdbConstructObject3 construct_object3;
	QNExtensionInterfaceClassdbGetMethodBind get_method_bind;
	QNExtensionInterfaceClassdbGetClassTag get_class_tag;
	/* Services. */
	QNExtensionInterfaceXmlParserOpenBuffer xml_open_buffer;
	QNExtensionInterfaceFileAccessStoreBuffer file_store_buffer;
	QNExtensionInterfaceFileAccessGetBuffer file_get_buffer;
	QNExtensionInterfaceWorkerThreadPoolAddNativeGroupTask add_group_task;
	QNExtensionInterfaceWorkerThreadPoolAddNativeTask add_task;
	QNExtensionInterfaceEditorAddPlugin editor_add_plugin;
	QNExtensionInterfaceEditorRemovePlugin editor_remove_plugin;
	QNExtensionInterfaceEditorHelpLoadXmlFromUtf8Chars editor_help_load;
	QNExtensionInterfaceEditorHelpLoadXmlFromUtf8CharsAndLen editor_help_load_and_len;
	QNExtensionInterfaceImagePtrw image_ptrw;
	QNExtensionInterfaceImagePtr image_ptr;

	void *names[NAME_SLOTS];
	uint32_t next_name;
	void *name_ping[1];
	void *script_language;
} objects;

/* A static name of the text, in the next slot of the ring. */
static void *name(const char *p_text) {
	void *slot = &objects.names[objects.next_name];
	objects.next_name = (objects.next_name + 1) % NAME_SLOTS;
	objects.string_name_new(slot, p_text, 1);
	return slot;
}

static int same_name(QNExtensionConstStringNamePtr p_a, QNExtensionConstStringNamePtr p_b) {
	return *(void *const *)p_a == *(void *const *)p_b;
}

/* Objects and the class database. */

EXPORT void *objects_get_method_bind(const char *p_class, const char *p_method, int64_t p_hash) {
	return objects.get_method_bind(name(p_class), name(p_method), p_hash);
}

/* Looks the method up and calls it with values; 0 when there is no bind. */
EXPORT QNExtensionBool objects_call(const char *p_class, const char *p_method, int64_t p_hash, void *p_object, const QNExtensionConstVariantPtr *p_args, int64_t p_count, void *r_ret, QNExtensionCallError *r_error) {
	void *bind = objects_get_method_bind(p_class, p_method, p_hash);
	if (!bind) {
		return 0;
	}
	objects.method_bind_call(bind, p_object, p_args, p_count, r_ret, r_error);
	return 1;
}

EXPORT QNExtensionBool objects_ptrcall(const char *p_class, const char *p_method, int64_t p_hash, void *p_object, const QNExtensionConstTypePtr *p_args, void *r_ret) {
	void *bind = objects_get_method_bind(p_class, p_method, p_hash);
	if (!bind) {
		return 0;
	}
	objects.method_bind_ptrcall(bind, p_object, p_args, r_ret);
	return 1;
}

/* p_form 1, 2 or 3: the three construction entries. */
EXPORT void *objects_construct(int p_form, const char *p_class) {
	void *class_name = name(p_class);
	switch (p_form) {
		case 1:
			return objects.construct_object(class_name);
		case 2:
			return objects.construct_object2(class_name);
		default:
			return objects.construct_object3(class_name);
	}
}

EXPORT void objects_destroy(void *p_object) {
	objects.object_destroy(p_object);
}

EXPORT void *objects_singleton(const char *p_name) {
	return objects.global_get_singleton(name(p_name));
}

EXPORT void *objects_class_tag(const char *p_class) {
	return objects.get_class_tag(name(p_class));
}

/* The object as the named class, through that class's tag. */
EXPORT void *objects_cast_to(const void *p_object, const char *p_class) {
	return objects.cast_to(p_object, objects.get_class_tag(name(p_class)));
}

/* The class name as this library (or, with p_own 0, no library) sees it,
 * written into the caller's raw name. */
EXPORT QNExtensionBool objects_class_name(const void *p_object, QNExtensionBool p_own, void *r_name) {
	return objects.get_class_name(p_object, p_own ? objects.library : NULL, r_name);
}

EXPORT void *objects_from_id(uint64_t p_id) {
	return objects.get_instance_from_id(p_id);
}

EXPORT uint64_t objects_id(const void *p_object) {
	return objects.get_instance_id(p_object);
}

EXPORT QNExtensionBool objects_has_script_method(const void *p_object, const char *p_method) {
	return objects.has_script_method(p_object, name(p_method));
}

EXPORT void objects_call_script_method(void *p_object, const char *p_method, const QNExtensionConstVariantPtr *p_args, int64_t p_count, void *r_ret, QNExtensionCallError *r_error) {
	objects.call_script_method(p_object, name(p_method), p_args, p_count, r_ret, r_error);
}

EXPORT void *objects_ref_get(const void *p_ref) {
	return objects.ref_get_object(p_ref);
}

EXPORT void objects_ref_set(void *p_ref, void *p_object) {
	objects.ref_set_object(p_ref, p_object);
}

EXPORT uint64_t objects_native_struct_size(const char *p_name) {
	return objects.native_struct_size(name(p_name));
}

/* Instance bindings, one counter record per token. */

static char binding_tokens[TOKEN_COUNT];
static ObjectsBindingCounts binding_counts[TOKEN_COUNT];

static int token_index(void *p_token) {
	return (int)((char *)p_token - binding_tokens);
}

static void *binding_create(void *p_token, void *p_instance) {
	ObjectsBindingCounts *counts = &binding_counts[token_index(p_token)];
	counts->created++;
	return counts;
}

static void binding_free(void *p_token, void *p_instance, void *p_binding) {
	((ObjectsBindingCounts *)p_binding)->freed++;
}

static QNExtensionBool binding_reference(void *p_token, void *p_binding, QNExtensionBool p_reference) {
	ObjectsBindingCounts *counts = (ObjectsBindingCounts *)p_binding;
	if (p_reference) {
		counts->increments++;
		return 1;
	}
	counts->decrements++;
	/* Any non-zero byte is true. */
	return counts->allow_free ? 2 : 0;
}

static const QNExtensionInstanceBindingCallbacks binding_callbacks = { binding_create, binding_free, binding_reference };

EXPORT ObjectsBindingCounts *objects_binding_counts(int p_token) {
	return &binding_counts[p_token];
}

EXPORT void objects_binding_reset(void) {
	memset(binding_counts, 0, sizeof(binding_counts));
	for (int i = 0; i < TOKEN_COUNT; i++) {
		binding_counts[i].allow_free = 1;
	}
}

EXPORT void *objects_binding_get(void *p_object, int p_token, QNExtensionBool p_with_callbacks) {
	return objects.get_instance_binding(p_object, &binding_tokens[p_token], p_with_callbacks ? &binding_callbacks : NULL);
}

EXPORT void objects_binding_set(void *p_object, int p_token) {
	objects.set_instance_binding(p_object, &binding_tokens[p_token], &binding_counts[p_token], &binding_callbacks);
}

EXPORT void objects_binding_free(void *p_object, int p_token) {
	objects.free_instance_binding(p_object, &binding_tokens[p_token]);
}

/* Script instances: one instance record for the three record forms. */

static ObjectsScriptEvents script_events;
static const QNExtensionPropertyInfo no_properties[1];
static const QNExtensionMethodInfo no_methods[1];

static void script_notification(QNExtensionScriptInstanceDataPtr p_instance, int32_t p_what, QNExtensionBool p_reversed) {
	script_events.notifications++;
	script_events.last_notification = p_what;
	script_events.last_reversed = p_reversed;
}

static void script_legacy_notification(QNExtensionScriptInstanceDataPtr p_instance, int32_t p_what) {
	script_events.legacy_notifications++;
	script_events.last_notification = p_what;
}

static const QNExtensionPropertyInfo *script_property_list(QNExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count) {
	*r_count = 0;
	return no_properties;
}

static void script_free_property_list(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionPropertyInfo *p_list, uint32_t p_count) {
	script_events.property_list_frees++;
}

static void script_legacy_free_property_list(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionPropertyInfo *p_list) {
	script_events.legacy_property_list_frees++;
}

static const QNExtensionMethodInfo *script_method_list(QNExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count) {
	*r_count = 0;
	return no_methods;
}

static void script_free_method_list(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionMethodInfo *p_list, uint32_t p_count) {
	script_events.method_list_frees++;
}

static void script_legacy_free_method_list(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionMethodInfo *p_list) {
	script_events.legacy_method_list_frees++;
}

static QNExtensionBool script_has_method(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name) {
	return same_name(p_name, objects.name_ping);
}

/* "ping" answers the instance data's integer plus the argument count. */
static void script_call(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_method, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error) {
	script_events.calls++;
	if (!same_name(p_method, objects.name_ping)) {
		r_error->error = QNEXTENSION_CALL_ERROR_INVALID_METHOD;
		return;
	}
	Value *value = (Value *)r_return;
	value->type = VALUE_TYPE_INT;
	value->payload[0] = *(int64_t *)p_instance + p_argument_count;
	r_error->error = QNEXTENSION_CALL_OK;
}

static QNExtensionScriptLanguagePtr script_language(QNExtensionScriptInstanceDataPtr p_instance) {
	return objects.script_language;
}

static void script_free(QNExtensionScriptInstanceDataPtr p_instance) {
	script_events.frees++;
}

static void forbidden(void) {
	script_events.forbidden_calls++;
}

EXPORT ObjectsScriptEvents *objects_script_events(void) {
	return &script_events;
}

EXPORT void objects_script_reset(void *p_language) {
	memset(&script_events, 0, sizeof(script_events));
	objects.script_language = p_language;
}

/* A script instance over p_data (an int64) from the record form p_version;
 * the first two forms are built on the stack and gone when this returns. */
EXPORT void *objects_script_instance_create(int p_version, int64_t *p_data) {
	if (p_version == 1) {
		QNExtensionScriptInstanceInfo info;
		memset(&info, 0, sizeof(info));
		info.get_property_list_func = script_property_list;
		info.free_property_list_func = script_legacy_free_property_list;
		info.get_method_list_func = script_method_list;
		info.free_method_list_func = script_legacy_free_method_list;
		info.has_method_func = script_has_method;
		info.call_func = script_call;
		info.notification_func = script_legacy_notification;
		info.get_language_func = script_language;
		info.free_func = script_free;
		return objects.script_instance_create(&info, p_data);
	}
	if (p_version == 2) {
		QNExtensionScriptInstanceInfo2 info;
		memset(&info, 0, sizeof(info));
		info.get_property_list_func = script_property_list;
		info.free_property_list_func = script_legacy_free_property_list;
		info.reserved = (void *)forbidden;
		info.get_method_list_func = script_method_list;
		info.free_method_list_func = script_legacy_free_method_list;
		info.validate_property_func = (QNExtensionScriptInstanceValidateProperty)(void *)forbidden;
		info.has_method_func = script_has_method;
		info.call_func = script_call;
		info.notification_func = script_notification;
		info.get_language_func = script_language;
		info.free_func = script_free;
		return objects.script_instance_create2(&info, p_data);
	}
	/* The current form is read for the instance's whole life. */
	static QNExtensionScriptInstanceInfo3 info;
	memset(&info, 0, sizeof(info));
	info.get_property_list_func = script_property_list;
	info.free_property_list_func = script_free_property_list;
	info.get_method_list_func = script_method_list;
	info.free_method_list_func = script_free_method_list;
	info.has_method_func = script_has_method;
	info.call_func = script_call;
	info.notification_func = script_notification;
	info.get_language_func = script_language;
	info.free_func = script_free;
	return objects.script_instance_create3(&info, p_data);
}

EXPORT void objects_set_script_instance(void *p_object, void *p_instance) {
	objects.set_script_instance(p_object, p_instance);
}

EXPORT void *objects_get_script_instance(const void *p_object, void *p_language) {
	return objects.get_script_instance(p_object, p_language);
}

EXPORT void *objects_placeholder_create(void *p_language, void *p_script, void *p_owner) {
	return objects.placeholder_create(p_language, p_script, p_owner);
}

EXPORT void objects_placeholder_update(void *p_placeholder, const void *p_properties, const void *p_values) {
	objects.placeholder_update(p_placeholder, p_properties, p_values);
}

/* Custom callables. The user data is a counter record's address; the
 * callbacks count on it. */

static ObjectsCallableEvents callable_events;
static char callable_tokens[2];

static void callable_call(void *p_userdata, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error) {
	callable_events.calls++;
	Value *value = (Value *)r_return;
	value->type = VALUE_TYPE_INT;
	value->payload[0] = p_argument_count;
	r_error->error = QNEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS;
	r_error->argument = 7;
	r_error->expected = 9;
}

static QNExtensionBool callable_valid(void *p_userdata) {
	return 1;
}

static QNExtensionBool callable_invalid(void *p_userdata) {
	return 0;
}

static void callable_free(void *p_userdata) {
	callable_events.frees++;
}

static uint32_t callable_hash(void *p_userdata) {
	return 0x1234u;
}

/* Equal when the user data have the same parity. */
static QNExtensionBool callable_equal(void *p_a, void *p_b) {
	callable_events.equal_calls++;
	return ((uintptr_t)p_a & 1) == ((uintptr_t)p_b & 1);
}

/* Ordered by the user data, backwards. */
static QNExtensionBool callable_less(void *p_a, void *p_b) {
	callable_events.less_calls++;
	return (uintptr_t)p_a > (uintptr_t)p_b;
}

/* Writes no text: the engine's default text stands. */
static void callable_to_string_refuses(void *p_userdata, QNExtensionBool *r_is_valid, QNExtensionStringPtr r_out) {
}

/* Takes the text the engine preset and marks it valid: the engine then
 * shows its own empty text. */
static void callable_to_string(void *p_userdata, QNExtensionBool *r_is_valid, QNExtensionStringPtr r_out) {
	*r_is_valid = 1;
}

static QNExtensionInt callable_argument_count(void *p_userdata, QNExtensionBool *r_is_valid) {
	*r_is_valid = 1;
	return 3;
}

EXPORT ObjectsCallableEvents *objects_callable_events(void) {
	return &callable_events;
}

/* A callable with the callbacks p_flags names, user data p_userdata and the
 * library's token p_token, from the record form p_version (1 or 2). */
EXPORT void objects_callable_create(int p_version, int p_flags, void *p_userdata, int p_token, uint64_t p_object_id, void *r_callable) {
	QNExtensionCallableCustomInfo2 info;
	memset(&info, 0, sizeof(info));
	info.callable_userdata = p_userdata;
	info.token = &callable_tokens[p_token];
	info.object_id = p_object_id;
	info.call_func = (p_flags & OBJECTS_CALLABLE_NO_CALL) ? NULL : callable_call;
	info.is_valid_func = (p_flags & OBJECTS_CALLABLE_IS_VALID_TRUE) ? callable_valid : (p_flags & OBJECTS_CALLABLE_IS_VALID_FALSE) ? callable_invalid : NULL;
	info.free_func = (p_flags & OBJECTS_CALLABLE_FREE) ? callable_free : NULL;
	info.hash_func = (p_flags & OBJECTS_CALLABLE_HASH) ? callable_hash : NULL;
	info.equal_func = (p_flags & OBJECTS_CALLABLE_EQUAL) ? callable_equal : NULL;
	info.less_than_func = (p_flags & OBJECTS_CALLABLE_LESS) ? callable_less : NULL;
	info.to_string_func = (p_flags & OBJECTS_CALLABLE_TO_STRING) ? callable_to_string : (p_flags & OBJECTS_CALLABLE_TO_STRING_REFUSES) ? callable_to_string_refuses : NULL;
	info.get_argument_count_func = (p_flags & OBJECTS_CALLABLE_ARGUMENT_COUNT) ? callable_argument_count : NULL;
	if (p_version == 1) {
		/* The first form is the second without its last field. */
		QNExtensionCallableCustomInfo first;
		memcpy(&first, &info, sizeof(first));
		objects.callable_create(r_callable, &first);
	} else {
		objects.callable_create2(r_callable, &info);
	}
}

/* A callable with null call and null user data and nothing else. */
EXPORT void objects_callable_create_empty(void *r_callable) {
	QNExtensionCallableCustomInfo info;
	memset(&info, 0, sizeof(info));
	objects.callable_create(r_callable, &info);
}

EXPORT void *objects_callable_userdata(const void *p_callable, int p_token) {
	return objects.callable_get_userdata(p_callable, &callable_tokens[p_token]);
}

/* Services. */

enum { GROUP_ELEMENTS_MAX = 64 };
static int32_t group_hits[GROUP_ELEMENTS_MAX];
static int32_t task_runs;

static void group_element(void *p_userdata, uint32_t p_index) {
	if (p_index < GROUP_ELEMENTS_MAX) {
		__atomic_fetch_add(&group_hits[p_index], 1, __ATOMIC_SEQ_CST);
	}
}

static void native_task(void *p_userdata) {
	__atomic_fetch_add((int32_t *)p_userdata, 1, __ATOMIC_SEQ_CST);
}

EXPORT int64_t objects_group_task(void *p_pool, int32_t p_elements, int32_t p_tasks, const void *p_description) {
	memset(group_hits, 0, sizeof(group_hits));
	return objects.add_group_task(p_pool, group_element, NULL, p_elements, p_tasks, 1, p_description);
}

EXPORT int32_t objects_group_hits(uint32_t p_index) {
	return __atomic_load_n(&group_hits[p_index], __ATOMIC_SEQ_CST);
}

EXPORT int64_t objects_task(void *p_pool, const void *p_description) {
	__atomic_store_n(&task_runs, 0, __ATOMIC_SEQ_CST);
	return objects.add_task(p_pool, native_task, &task_runs, 0, p_description);
}

EXPORT int32_t objects_task_runs(void) {
	return __atomic_load_n(&task_runs, __ATOMIC_SEQ_CST);
}

EXPORT int32_t objects_xml_open(void *p_parser, const uint8_t *p_buffer, uint64_t p_size) {
	return objects.xml_open_buffer(p_parser, p_buffer, (size_t)p_size);
}

EXPORT QNExtensionBool objects_file_store(void *p_file, const uint8_t *p_data, uint64_t p_length) {
	return objects.file_store_buffer(p_file, p_data, p_length);
}

EXPORT uint64_t objects_file_get(const void *p_file, uint8_t *r_data, uint64_t p_length) {
	return objects.file_get_buffer(p_file, r_data, p_length);
}

/* Writes a byte at an offset of the image's pixels. */
EXPORT void objects_image_poke(void *p_image, uint64_t p_offset, uint8_t p_value) {
	objects.image_ptrw(p_image)[p_offset] = p_value;
}

EXPORT const uint8_t *objects_image_pixels(void *p_image) {
	return objects.image_ptr(p_image);
}

/* The editor hooks, with whatever arguments. */
EXPORT void objects_editor_hooks(void) {
	void *plugin = name("NoSuchPlugin");
	objects.editor_add_plugin(plugin);
	objects.editor_remove_plugin(plugin);
	objects.editor_remove_plugin(NULL);
	objects.editor_help_load("<class name=\"X\"/>");
	objects.editor_help_load(NULL);
	objects.editor_help_load_and_len("<class", 3);
	objects.editor_help_load_and_len(NULL, -5);
}

#define OBJECTS_LOOK_UP(m_field, m_type, m_name)                                                                                                                 \
	do {                                                                                                                                                       \
		objects.m_field = (m_type)p_get_proc_address(m_name);                                                                                                 \
		if (!objects.m_field) {                                                                                                                                \
			return 0;                                                                                                                                          \
		}                                                                                                                                                      \
	} while (0)

QNExtensionBool extension_objects_init(QNExtensionInterfaceGetProcAddress p_get_proc_address, QNExtensionClassLibraryPtr p_library) {
	memset(&objects, 0, sizeof(objects));
	objects.library = p_library;
	objects_binding_reset();
	OBJECTS_LOOK_UP(string_name_new, QNExtensionInterfaceStringNameNewWithLatin1Chars, "string_name_new_with_latin1_chars");
	OBJECTS_LOOK_UP(method_bind_call, QNExtensionInterfaceObjectMethodBindCall, "object_method_bind_call");
	OBJECTS_LOOK_UP(method_bind_ptrcall, QNExtensionInterfaceObjectMethodBindPtrcall, "object_method_bind_ptrcall");
	OBJECTS_LOOK_UP(object_destroy, QNExtensionInterfaceObjectDestroy, "object_destroy");
	OBJECTS_LOOK_UP(global_get_singleton, QNExtensionInterfaceGlobalGetSingleton, "global_get_singleton");
	OBJECTS_LOOK_UP(get_instance_binding, QNExtensionInterfaceObjectGetInstanceBinding, "object_get_instance_binding");
	OBJECTS_LOOK_UP(set_instance_binding, QNExtensionInterfaceObjectSetInstanceBinding, "object_set_instance_binding");
	OBJECTS_LOOK_UP(free_instance_binding, QNExtensionInterfaceObjectFreeInstanceBinding, "object_free_instance_binding");
	OBJECTS_LOOK_UP(get_class_name, QNExtensionInterfaceObjectGetClassName, "object_get_class_name");
	OBJECTS_LOOK_UP(cast_to, QNExtensionInterfaceObjectCastTo, "object_cast_to");
	OBJECTS_LOOK_UP(get_instance_from_id, QNExtensionInterfaceObjectGetInstanceFromId, "object_get_instance_from_id");
	OBJECTS_LOOK_UP(get_instance_id, QNExtensionInterfaceObjectGetInstanceId, "object_get_instance_id");
	OBJECTS_LOOK_UP(has_script_method, QNExtensionInterfaceObjectHasScriptMethod, "object_has_script_method");
	OBJECTS_LOOK_UP(call_script_method, QNExtensionInterfaceObjectCallScriptMethod, "object_call_script_method");
	OBJECTS_LOOK_UP(ref_get_object, QNExtensionInterfaceRefGetObject, "ref_get_object");
	OBJECTS_LOOK_UP(ref_set_object, QNExtensionInterfaceRefSetObject, "ref_set_object");
	OBJECTS_LOOK_UP(script_instance_create, QNExtensionInterfaceScriptInstanceCreate, "script_instance_create");
	OBJECTS_LOOK_UP(script_instance_create2, QNExtensionInterfaceScriptInstanceCreate2, "script_instance_create2");
	OBJECTS_LOOK_UP(script_instance_create3, QNExtensionInterfaceScriptInstanceCreate3, "script_instance_create3");
	OBJECTS_LOOK_UP(placeholder_create, QNExtensionInterfacePlaceHolderScriptInstanceCreate, "placeholder_script_instance_create");
	OBJECTS_LOOK_UP(placeholder_update, QNExtensionInterfacePlaceHolderScriptInstanceUpdate, "placeholder_script_instance_update");
	OBJECTS_LOOK_UP(get_script_instance, QNExtensionInterfaceObjectGetScriptInstance, "object_get_script_instance");
	OBJECTS_LOOK_UP(set_script_instance, QNExtensionInterfaceObjectSetScriptInstance, "object_set_script_instance");
	OBJECTS_LOOK_UP(callable_create, QNExtensionInterfaceCallableCustomCreate, "callable_custom_create");
	OBJECTS_LOOK_UP(callable_create2, QNExtensionInterfaceCallableCustomCreate2, "callable_custom_create2");
	OBJECTS_LOOK_UP(callable_get_userdata, QNExtensionInterfaceCallableCustomGetUserData, "callable_custom_get_userdata");
	OBJECTS_LOOK_UP(native_struct_size, QNExtensionInterfaceGetNativeStructSize, "get_native_struct_size");
	OBJECTS_LOOK_UP(construct_object, QNExtensionInterfaceClassdbConstructObject, "classdb_construct_object");
	OBJECTS_LOOK_UP(construct_object2, QNExtensionInterfaceClassdbConstructObject2, "classdb_construct_object2");
	OBJECTS_LOOK_UP(construct_object3, QNExtensionInterfaceClassdbConstructObject3, "classdb_construct_object3");
	OBJECTS_LOOK_UP(get_method_bind, QNExtensionInterfaceClassdbGetMethodBind, "classdb_get_method_bind");
	OBJECTS_LOOK_UP(get_class_tag, QNExtensionInterfaceClassdbGetClassTag, "classdb_get_class_tag");
	OBJECTS_LOOK_UP(xml_open_buffer, QNExtensionInterfaceXmlParserOpenBuffer, "xml_parser_open_buffer");
	OBJECTS_LOOK_UP(file_store_buffer, QNExtensionInterfaceFileAccessStoreBuffer, "file_access_store_buffer");
	OBJECTS_LOOK_UP(file_get_buffer, QNExtensionInterfaceFileAccessGetBuffer, "file_access_get_buffer");
	OBJECTS_LOOK_UP(add_group_task, QNExtensionInterfaceWorkerThreadPoolAddNativeGroupTask, "worker_thread_pool_add_native_group_task");
	OBJECTS_LOOK_UP(add_task, QNExtensionInterfaceWorkerThreadPoolAddNativeTask, "worker_thread_pool_add_native_task");
	OBJECTS_LOOK_UP(editor_add_plugin, QNExtensionInterfaceEditorAddPlugin, "editor_add_plugin");
	OBJECTS_LOOK_UP(editor_remove_plugin, QNExtensionInterfaceEditorRemovePlugin, "editor_remove_plugin");
	OBJECTS_LOOK_UP(editor_help_load, QNExtensionInterfaceEditorHelpLoadXmlFromUtf8Chars, "editor_help_load_xml_from_utf8_chars");
	OBJECTS_LOOK_UP(editor_help_load_and_len, QNExtensionInterfaceEditorHelpLoadXmlFromUtf8CharsAndLen, "editor_help_load_xml_from_utf8_chars_and_len");
	OBJECTS_LOOK_UP(image_ptrw, QNExtensionInterfaceImagePtrw, "image_ptrw");
	OBJECTS_LOOK_UP(image_ptr, QNExtensionInterfaceImagePtr, "image_ptr");
	objects.string_name_new(objects.name_ping, "ping", 1);
	return 1;
}
