/*
 * The part of the test library that works with engine objects through the
 * interface table: objects and bindings, the class database, script
 * instances, custom callables and the service entries. Its functions are
 * exported so the tests can drive them one by one and look at what the
 * engine did; the records below are what they count. Plain C, shared with
 * the tests.
 */

#ifndef EXTENSION_OBJECTS_H
#define EXTENSION_OBJECTS_H

#include "core/extension/qnextension_interface.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What happened to the binding of one token. */
typedef struct {
	int32_t created;
	int32_t freed;
	int32_t increments;
	int32_t decrements;
	/* The reference callback's answer to a fall; 0 keeps the object. */
	QNExtensionBool allow_free;
} ObjectsBindingCounts;

/* What the library's script instances were asked. */
typedef struct {
	int32_t notifications;
	int32_t legacy_notifications;
	int32_t last_notification;
	QNExtensionBool last_reversed;
	int32_t property_list_frees;
	int32_t legacy_property_list_frees;
	int32_t method_list_frees;
	int32_t legacy_method_list_frees;
	int32_t frees;
	/* Calls through the pointers a second-form record must not use. */
	int32_t forbidden_calls;
	int32_t calls;
} ObjectsScriptEvents;

/* What the library's custom callables were asked. */
typedef struct {
	int32_t calls;
	int32_t frees;
	int32_t equal_calls;
	int32_t less_calls;
} ObjectsCallableEvents;

/* Optional callbacks of a custom callable the tests ask for. */
enum {
	OBJECTS_CALLABLE_HASH = 1,
	OBJECTS_CALLABLE_EQUAL = 2,
	OBJECTS_CALLABLE_LESS = 4,
	OBJECTS_CALLABLE_TO_STRING = 8,
	OBJECTS_CALLABLE_TO_STRING_REFUSES = 16,
	OBJECTS_CALLABLE_IS_VALID_TRUE = 32,
	OBJECTS_CALLABLE_IS_VALID_FALSE = 64,
	OBJECTS_CALLABLE_ARGUMENT_COUNT = 128,
	OBJECTS_CALLABLE_NO_CALL = 256,
	OBJECTS_CALLABLE_FREE = 512,
};

/* Called by the library's entry function: looks every entry up. */
QNExtensionBool extension_objects_init(QNExtensionInterfaceGetProcAddress p_get_proc_address, QNExtensionClassLibraryPtr p_library);

#ifdef __cplusplus
}
#endif

#endif /* EXTENSION_OBJECTS_H */
