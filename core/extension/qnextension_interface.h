#ifndef QNEXTENSION_INTERFACE_H
#define QNEXTENSION_INTERFACE_H

/*
 * The records and function types that a native extension library and the
 * engine exchange. Plain C, so a library written in C compiles against it;
 * the engine includes it too, so both sides share one definition of every
 * record. Layouts are fixed: 8-byte pointers, booleans as one byte, 32-bit
 * enumerations and flags, natural alignment. Engine values (names, texts,
 * values, objects) cross only as untyped pointers to the engine's own
 * objects.
 *
 * Text crosses as char (Latin-1 or UTF-8), char16_t (UTF-16), char32_t
 * (UTF-32) or wchar_t. wchar_t is 32 bits on this platform, so the wide
 * forms of the string entries read and write UTF-32, as the char32_t forms
 * do.
 *
 * A library exports one entry function (QNExtensionInitializationFunction).
 * It receives the lookup function, its library token and the
 * initialization record to fill, and finds every other service by name
 * through the lookup function.
 */

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
#define QNEXTENSION_STATIC_ASSERT(m_cond, m_text) static_assert(m_cond, m_text)
extern "C" {
#else
#define QNEXTENSION_STATIC_ASSERT(m_cond, m_text) _Static_assert(m_cond, m_text)
#endif

typedef uint8_t QNExtensionBool;
typedef int64_t QNExtensionInt;
typedef void *QNExtensionClassInstancePtr;
typedef const void *QNExtensionConstStringNamePtr;
typedef void *QNExtensionUninitializedStringNamePtr;
typedef const void *QNExtensionConstStringPtr;
typedef void *QNExtensionStringPtr;
typedef void *QNExtensionUninitializedStringPtr;
typedef const void *QNExtensionConstVariantPtr;
typedef void *QNExtensionVariantPtr;
typedef const void *QNExtensionConstTypePtr;
typedef void *QNExtensionTypePtr;
typedef void *QNExtensionObjectPtr;
typedef const void *QNExtensionConstObjectPtr;
typedef void *QNExtensionClassLibraryPtr;
typedef void *QNExtensionMethodBindPtr;
typedef void *QNExtensionUninitializedVariantPtr;
typedef void *QNExtensionUninitializedTypePtr;
typedef const void *QNExtensionConstRefPtr;
typedef void *QNExtensionRefPtr;
typedef uint64_t QNExtensionObjectID;

/* An untyped entry of the interface table. */
typedef void (*QNExtensionInterfaceFunctionPtr)(void);
typedef QNExtensionInterfaceFunctionPtr (*QNExtensionInterfaceGetProcAddress)(const char *p_function_name);

/* Initialization levels. */
typedef enum {
	QNEXTENSION_INITIALIZATION_CORE,
	QNEXTENSION_INITIALIZATION_SERVERS,
	QNEXTENSION_INITIALIZATION_SCENE,
	QNEXTENSION_INITIALIZATION_EDITOR,
	QNEXTENSION_MAX_INITIALIZATION_LEVEL,
} QNExtensionInitializationLevel;

/* What the entry function fills. */
typedef struct {
	QNExtensionInitializationLevel minimum_initialization_level;
	void *userdata;
	void (*initialize)(void *p_userdata, QNExtensionInitializationLevel p_level);
	void (*deinitialize)(void *p_userdata, QNExtensionInitializationLevel p_level);
} QNExtensionInitialization;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionInitialization) == 32, "The initialization record is 32 bytes.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionInitialization, userdata) == 8, "The user data follows the level and its padding.");

typedef QNExtensionBool (*QNExtensionInitializationFunction)(QNExtensionInterfaceGetProcAddress p_get_proc_address, QNExtensionClassLibraryPtr p_library, QNExtensionInitialization *r_initialization);

typedef void (*QNExtensionMainLoopStartupCallback)(void);
typedef void (*QNExtensionMainLoopShutdownCallback)(void);
typedef void (*QNExtensionMainLoopFrameCallback)(void);

typedef struct {
	QNExtensionMainLoopStartupCallback startup_func;
	QNExtensionMainLoopShutdownCallback shutdown_func;
	QNExtensionMainLoopFrameCallback frame_func;
} QNExtensionMainLoopCallbacks;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionMainLoopCallbacks) == 24, "The main-loop callback record is 24 bytes.");

/* The engine's call errors. */
typedef enum {
	QNEXTENSION_CALL_OK,
	QNEXTENSION_CALL_ERROR_INVALID_METHOD,
	QNEXTENSION_CALL_ERROR_INVALID_ARGUMENT,
	QNEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS,
	QNEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS,
	QNEXTENSION_CALL_ERROR_INSTANCE_IS_NULL,
	QNEXTENSION_CALL_ERROR_METHOD_NOT_CONST,
} QNExtensionCallErrorType;

typedef struct {
	int32_t error;
	int32_t argument;
	int32_t expected;
} QNExtensionCallError;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionCallError) == 12, "The call-error record is 12 bytes.");

/* Value types and operators as the engine numbers them. */
typedef enum {
	QNEXTENSION_VARIANT_TYPE_NIL,
	QNEXTENSION_VARIANT_TYPE_BOOL,
	QNEXTENSION_VARIANT_TYPE_INT,
	QNEXTENSION_VARIANT_TYPE_FLOAT,
	QNEXTENSION_VARIANT_TYPE_STRING,
	QNEXTENSION_VARIANT_TYPE_VECTOR2,
	QNEXTENSION_VARIANT_TYPE_VECTOR2I,
	QNEXTENSION_VARIANT_TYPE_RECT2,
	QNEXTENSION_VARIANT_TYPE_RECT2I,
	QNEXTENSION_VARIANT_TYPE_VECTOR3,
	QNEXTENSION_VARIANT_TYPE_VECTOR3I,
	QNEXTENSION_VARIANT_TYPE_TRANSFORM2D,
	QNEXTENSION_VARIANT_TYPE_VECTOR4,
	QNEXTENSION_VARIANT_TYPE_VECTOR4I,
	QNEXTENSION_VARIANT_TYPE_PLANE,
	QNEXTENSION_VARIANT_TYPE_QUATERNION,
	QNEXTENSION_VARIANT_TYPE_AABB,
	QNEXTENSION_VARIANT_TYPE_BASIS,
	QNEXTENSION_VARIANT_TYPE_TRANSFORM3D,
	QNEXTENSION_VARIANT_TYPE_PROJECTION,
	QNEXTENSION_VARIANT_TYPE_COLOR,
	QNEXTENSION_VARIANT_TYPE_STRING_NAME,
	QNEXTENSION_VARIANT_TYPE_NODE_PATH,
	QNEXTENSION_VARIANT_TYPE_RID,
	QNEXTENSION_VARIANT_TYPE_OBJECT,
	QNEXTENSION_VARIANT_TYPE_CALLABLE,
	QNEXTENSION_VARIANT_TYPE_SIGNAL,
	QNEXTENSION_VARIANT_TYPE_DICTIONARY,
	QNEXTENSION_VARIANT_TYPE_ARRAY,
	QNEXTENSION_VARIANT_TYPE_PACKED_BYTE_ARRAY,
	QNEXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY,
	QNEXTENSION_VARIANT_TYPE_PACKED_INT64_ARRAY,
	QNEXTENSION_VARIANT_TYPE_PACKED_FLOAT32_ARRAY,
	QNEXTENSION_VARIANT_TYPE_PACKED_FLOAT64_ARRAY,
	QNEXTENSION_VARIANT_TYPE_PACKED_STRING_ARRAY,
	QNEXTENSION_VARIANT_TYPE_PACKED_VECTOR2_ARRAY,
	QNEXTENSION_VARIANT_TYPE_PACKED_VECTOR3_ARRAY,
	QNEXTENSION_VARIANT_TYPE_PACKED_COLOR_ARRAY,
	QNEXTENSION_VARIANT_TYPE_PACKED_VECTOR4_ARRAY,
	QNEXTENSION_VARIANT_TYPE_VARIANT_MAX,
} QNExtensionVariantType;

typedef enum {
	QNEXTENSION_VARIANT_OP_EQUAL,
	QNEXTENSION_VARIANT_OP_NOT_EQUAL,
	QNEXTENSION_VARIANT_OP_LESS,
	QNEXTENSION_VARIANT_OP_LESS_EQUAL,
	QNEXTENSION_VARIANT_OP_GREATER,
	QNEXTENSION_VARIANT_OP_GREATER_EQUAL,
	QNEXTENSION_VARIANT_OP_ADD,
	QNEXTENSION_VARIANT_OP_SUBTRACT,
	QNEXTENSION_VARIANT_OP_MULTIPLY,
	QNEXTENSION_VARIANT_OP_DIVIDE,
	QNEXTENSION_VARIANT_OP_NEGATE,
	QNEXTENSION_VARIANT_OP_POSITIVE,
	QNEXTENSION_VARIANT_OP_MODULE,
	QNEXTENSION_VARIANT_OP_POWER,
	QNEXTENSION_VARIANT_OP_SHIFT_LEFT,
	QNEXTENSION_VARIANT_OP_SHIFT_RIGHT,
	QNEXTENSION_VARIANT_OP_BIT_AND,
	QNEXTENSION_VARIANT_OP_BIT_OR,
	QNEXTENSION_VARIANT_OP_BIT_XOR,
	QNEXTENSION_VARIANT_OP_BIT_NEGATE,
	QNEXTENSION_VARIANT_OP_AND,
	QNEXTENSION_VARIANT_OP_OR,
	QNEXTENSION_VARIANT_OP_XOR,
	QNEXTENSION_VARIANT_OP_NOT,
	QNEXTENSION_VARIANT_OP_IN,
	QNEXTENSION_VARIANT_OP_MAX,
} QNExtensionVariantOperator;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionVariantType) == 4, "Value types cross as 32 bits.");
QNEXTENSION_STATIC_ASSERT(sizeof(wchar_t) == 4, "The wide string forms are UTF-32.");

/* Pointer functions on native values of a known type (no Variant between):
 * the engine hands them out once, the library calls them directly. A native
 * value is the engine's own object of the type (int64_t for integers, double
 * for floats, one byte for booleans, an Object pointer for objects). */
typedef void (*QNExtensionVariantFromTypeConstructorFunc)(QNExtensionUninitializedVariantPtr r_variant, QNExtensionTypePtr p_value);
typedef void (*QNExtensionTypeFromVariantConstructorFunc)(QNExtensionUninitializedTypePtr r_value, QNExtensionVariantPtr p_variant);
typedef void *(*QNExtensionVariantGetInternalPtrFunc)(QNExtensionVariantPtr p_variant);
typedef void (*QNExtensionPtrOperatorEvaluator)(QNExtensionConstTypePtr p_left, QNExtensionConstTypePtr p_right, QNExtensionTypePtr r_result);
typedef void (*QNExtensionPtrBuiltInMethod)(QNExtensionTypePtr p_base, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_return, int p_argument_count);
typedef void (*QNExtensionPtrConstructor)(QNExtensionUninitializedTypePtr p_base, const QNExtensionConstTypePtr *p_args);
typedef void (*QNExtensionPtrDestructor)(QNExtensionTypePtr p_base);
typedef void (*QNExtensionPtrSetter)(QNExtensionTypePtr p_base, QNExtensionConstTypePtr p_value);
typedef void (*QNExtensionPtrGetter)(QNExtensionConstTypePtr p_base, QNExtensionTypePtr r_value);
typedef void (*QNExtensionPtrIndexedSetter)(QNExtensionTypePtr p_base, QNExtensionInt p_index, QNExtensionConstTypePtr p_value);
typedef void (*QNExtensionPtrIndexedGetter)(QNExtensionConstTypePtr p_base, QNExtensionInt p_index, QNExtensionTypePtr r_value);
/* Keys and keyed values are Variants. */
typedef void (*QNExtensionPtrKeyedSetter)(QNExtensionTypePtr p_base, QNExtensionConstVariantPtr p_key, QNExtensionConstVariantPtr p_value);
typedef void (*QNExtensionPtrKeyedGetter)(QNExtensionConstTypePtr p_base, QNExtensionConstVariantPtr p_key, QNExtensionVariantPtr r_value);
typedef uint32_t (*QNExtensionPtrKeyedChecker)(QNExtensionConstTypePtr p_base, QNExtensionConstVariantPtr p_key);
typedef void (*QNExtensionPtrUtilityFunction)(QNExtensionTypePtr r_return, const QNExtensionConstTypePtr *p_args, int p_argument_count);

/* The two version records. */
typedef struct {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	const char *string;
} QNExtensionQuarnVersion;

typedef struct {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	uint32_t hex;
	const char *status;
	const char *build;
	const char *hash;
	uint64_t timestamp;
	const char *string;
} QNExtensionQuarnVersion2;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionQuarnVersion) == 24, "The first version record is 24 bytes.");
QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionQuarnVersion2) == 56, "The second version record is 56 bytes.");

/* One property: type, name, class name, hint, hint text, usage. */
typedef struct {
	uint32_t type;
	QNExtensionConstStringNamePtr name;
	QNExtensionConstStringNamePtr class_name;
	uint32_t hint;
	QNExtensionStringPtr hint_string;
	uint32_t usage;
} QNExtensionPropertyInfo;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionPropertyInfo) == 48, "The property record is 48 bytes.");

/* Method flags as the engine numbers them. */
typedef enum {
	QNEXTENSION_METHOD_FLAG_NORMAL = 1,
	QNEXTENSION_METHOD_FLAG_EDITOR = 2,
	QNEXTENSION_METHOD_FLAG_CONST = 4,
	QNEXTENSION_METHOD_FLAG_VIRTUAL = 8,
	QNEXTENSION_METHOD_FLAG_VARARG = 16,
	QNEXTENSION_METHOD_FLAG_STATIC = 32,
	QNEXTENSION_METHOD_FLAGS_DEFAULT = QNEXTENSION_METHOD_FLAG_NORMAL,
} QNExtensionClassMethodFlags;

typedef void (*QNExtensionClassMethodCall)(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error);
typedef void (*QNExtensionClassMethodPtrCall)(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret);

/* One method a library binds for one of its classes. */
typedef struct {
	QNExtensionConstStringNamePtr name;
	void *method_userdata;
	QNExtensionClassMethodCall call_func;
	QNExtensionClassMethodPtrCall ptrcall_func;
	uint32_t method_flags;
	QNExtensionBool has_return_value;
	QNExtensionPropertyInfo *return_value_info;
	uint32_t return_value_metadata;
	uint32_t argument_count;
	QNExtensionPropertyInfo *arguments_info;
	uint32_t *arguments_metadata;
	uint32_t default_argument_count;
	QNExtensionVariantPtr *default_arguments;
} QNExtensionClassMethodInfo;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionClassMethodInfo) == 88, "The method record is 88 bytes.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionClassMethodInfo, return_value_info) == 40, "The result description is at byte 40.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionClassMethodInfo, argument_count) == 52, "The argument count is at byte 52.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionClassMethodInfo, default_arguments) == 80, "The defaults are at byte 80.");

/* An overridable method a class declares; the engine does not read it. */
typedef struct {
	QNExtensionConstStringNamePtr name;
	uint32_t method_flags;
	QNExtensionPropertyInfo return_value;
	uint32_t return_value_metadata;
	uint32_t argument_count;
	QNExtensionPropertyInfo *arguments;
	uint32_t *arguments_metadata;
} QNExtensionClassVirtualMethodInfo;

/* The per-instance and per-class callbacks of a library's class. */
typedef QNExtensionBool (*QNExtensionClassSet)(QNExtensionClassInstancePtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionConstVariantPtr p_value);
typedef QNExtensionBool (*QNExtensionClassGet)(QNExtensionClassInstancePtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionVariantPtr r_ret);
typedef const QNExtensionPropertyInfo *(*QNExtensionClassGetPropertyList)(QNExtensionClassInstancePtr p_instance, uint32_t *r_count);
typedef void (*QNExtensionClassFreePropertyList)(QNExtensionClassInstancePtr p_instance, const QNExtensionPropertyInfo *p_list);
typedef void (*QNExtensionClassFreePropertyList2)(QNExtensionClassInstancePtr p_instance, const QNExtensionPropertyInfo *p_list, uint32_t p_count);
typedef QNExtensionBool (*QNExtensionClassPropertyCanRevert)(QNExtensionClassInstancePtr p_instance, QNExtensionConstStringNamePtr p_name);
typedef QNExtensionBool (*QNExtensionClassPropertyGetRevert)(QNExtensionClassInstancePtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionVariantPtr r_ret);
typedef QNExtensionBool (*QNExtensionClassValidateProperty)(QNExtensionClassInstancePtr p_instance, QNExtensionPropertyInfo *p_property);
typedef void (*QNExtensionClassNotification)(QNExtensionClassInstancePtr p_instance, int32_t p_what);
typedef void (*QNExtensionClassNotification2)(QNExtensionClassInstancePtr p_instance, int32_t p_what, QNExtensionBool p_reversed);
typedef void (*QNExtensionClassToString)(QNExtensionClassInstancePtr p_instance, QNExtensionBool *r_is_valid, QNExtensionStringPtr p_out);
typedef void (*QNExtensionClassReference)(QNExtensionClassInstancePtr p_instance);
typedef void (*QNExtensionClassUnreference)(QNExtensionClassInstancePtr p_instance);
typedef void (*QNExtensionClassCallVirtual)(QNExtensionClassInstancePtr p_instance, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret);
typedef QNExtensionObjectPtr (*QNExtensionClassCreateInstance)(void *p_class_userdata);
typedef QNExtensionObjectPtr (*QNExtensionClassCreateInstance2)(void *p_class_userdata, QNExtensionBool p_notify_postinitialize);
typedef void (*QNExtensionClassFreeInstance)(void *p_class_userdata, QNExtensionClassInstancePtr p_instance);
typedef QNExtensionClassInstancePtr (*QNExtensionClassRecreateInstance)(void *p_class_userdata, QNExtensionObjectPtr p_object);
typedef QNExtensionClassCallVirtual (*QNExtensionClassGetVirtual)(void *p_class_userdata, QNExtensionConstStringNamePtr p_name);
typedef QNExtensionClassCallVirtual (*QNExtensionClassGetVirtual2)(void *p_class_userdata, QNExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void *(*QNExtensionClassGetVirtualCallData)(void *p_class_userdata, QNExtensionConstStringNamePtr p_name);
typedef void *(*QNExtensionClassGetVirtualCallData2)(void *p_class_userdata, QNExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void (*QNExtensionClassCallVirtualWithData)(QNExtensionClassInstancePtr p_instance, QNExtensionConstStringNamePtr p_name, void *p_virtual_call_userdata, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret);
typedef uint64_t (*QNExtensionClassGetRID)(QNExtensionClassInstancePtr p_instance);

/* Class-creation records, oldest first. */
typedef struct {
	QNExtensionBool is_virtual;
	QNExtensionBool is_abstract;
	QNExtensionClassSet set_func;
	QNExtensionClassGet get_func;
	QNExtensionClassGetPropertyList get_property_list_func;
	QNExtensionClassFreePropertyList free_property_list_func;
	QNExtensionClassPropertyCanRevert property_can_revert_func;
	QNExtensionClassPropertyGetRevert property_get_revert_func;
	QNExtensionClassNotification notification_func;
	QNExtensionClassToString to_string_func;
	QNExtensionClassReference reference_func;
	QNExtensionClassUnreference unreference_func;
	QNExtensionClassCreateInstance create_instance_func;
	QNExtensionClassFreeInstance free_instance_func;
	QNExtensionClassGetVirtual get_virtual_func;
	QNExtensionClassGetRID get_rid_func;
	void *class_userdata;
} QNExtensionClassCreationInfo;

typedef struct {
	QNExtensionBool is_virtual;
	QNExtensionBool is_abstract;
	QNExtensionBool is_exposed;
	QNExtensionClassSet set_func;
	QNExtensionClassGet get_func;
	QNExtensionClassGetPropertyList get_property_list_func;
	QNExtensionClassFreePropertyList free_property_list_func;
	QNExtensionClassPropertyCanRevert property_can_revert_func;
	QNExtensionClassPropertyGetRevert property_get_revert_func;
	QNExtensionClassValidateProperty validate_property_func;
	QNExtensionClassNotification2 notification_func;
	QNExtensionClassToString to_string_func;
	QNExtensionClassReference reference_func;
	QNExtensionClassUnreference unreference_func;
	QNExtensionClassCreateInstance create_instance_func;
	QNExtensionClassFreeInstance free_instance_func;
	QNExtensionClassRecreateInstance recreate_instance_func;
	QNExtensionClassGetVirtual get_virtual_func;
	QNExtensionClassGetVirtualCallData get_virtual_call_data_func;
	QNExtensionClassCallVirtualWithData call_virtual_with_data_func;
	QNExtensionClassGetRID get_rid_func;
	void *class_userdata;
} QNExtensionClassCreationInfo2;

typedef struct {
	QNExtensionBool is_virtual;
	QNExtensionBool is_abstract;
	QNExtensionBool is_exposed;
	QNExtensionBool is_runtime;
	QNExtensionClassSet set_func;
	QNExtensionClassGet get_func;
	QNExtensionClassGetPropertyList get_property_list_func;
	QNExtensionClassFreePropertyList2 free_property_list_func;
	QNExtensionClassPropertyCanRevert property_can_revert_func;
	QNExtensionClassPropertyGetRevert property_get_revert_func;
	QNExtensionClassValidateProperty validate_property_func;
	QNExtensionClassNotification2 notification_func;
	QNExtensionClassToString to_string_func;
	QNExtensionClassReference reference_func;
	QNExtensionClassUnreference unreference_func;
	QNExtensionClassCreateInstance create_instance_func;
	QNExtensionClassFreeInstance free_instance_func;
	QNExtensionClassRecreateInstance recreate_instance_func;
	QNExtensionClassGetVirtual get_virtual_func;
	QNExtensionClassGetVirtualCallData get_virtual_call_data_func;
	QNExtensionClassCallVirtualWithData call_virtual_with_data_func;
	QNExtensionClassGetRID get_rid_func;
	void *class_userdata;
} QNExtensionClassCreationInfo3;

/* Versions 4, 5 and 6 share one layout; they differ in which creator
 * generation sits at byte 104. */
typedef struct {
	QNExtensionBool is_virtual;
	QNExtensionBool is_abstract;
	QNExtensionBool is_exposed;
	QNExtensionBool is_runtime;
	QNExtensionConstStringPtr icon_path;
	QNExtensionClassSet set_func;
	QNExtensionClassGet get_func;
	QNExtensionClassGetPropertyList get_property_list_func;
	QNExtensionClassFreePropertyList2 free_property_list_func;
	QNExtensionClassPropertyCanRevert property_can_revert_func;
	QNExtensionClassPropertyGetRevert property_get_revert_func;
	QNExtensionClassValidateProperty validate_property_func;
	QNExtensionClassNotification2 notification_func;
	QNExtensionClassToString to_string_func;
	QNExtensionClassReference reference_func;
	QNExtensionClassUnreference unreference_func;
	QNExtensionClassCreateInstance2 create_instance_func;
	QNExtensionClassFreeInstance free_instance_func;
	QNExtensionClassRecreateInstance recreate_instance_func;
	QNExtensionClassGetVirtual2 get_virtual_func;
	QNExtensionClassGetVirtualCallData2 get_virtual_call_data_func;
	QNExtensionClassCallVirtualWithData call_virtual_with_data_func;
	void *class_userdata;
} QNExtensionClassCreationInfo4;

typedef QNExtensionClassCreationInfo4 QNExtensionClassCreationInfo5;
/* In version 6, create_instance_func hands back an object whose creation
 * reference is already initialised. */
typedef QNExtensionClassCreationInfo4 QNExtensionClassCreationInfo6;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionClassCreationInfo) == 128, "The version 1 class record is 128 bytes.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionClassCreationInfo, create_instance_func) == 88, "Version 1 creates at byte 88.");
QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionClassCreationInfo2) == 160, "The version 2 class record is 160 bytes.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionClassCreationInfo2, get_rid_func) == 144, "Version 2 keeps get_rid at byte 144.");
QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionClassCreationInfo3) == 160, "The version 3 class record is 160 bytes.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionClassCreationInfo3, free_property_list_func) == 32, "Version 3 frees property lists at byte 32.");
QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionClassCreationInfo4) == 160, "The version 4 to 6 class records are 160 bytes.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionClassCreationInfo4, icon_path) == 8, "The icon path is at byte 8.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionClassCreationInfo4, create_instance_func) == 104, "Versions 4 to 6 create at byte 104.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionClassCreationInfo4, class_userdata) == 152, "The class data ends the record.");

/* Instance bindings: what a library keeps beside an engine object, one
 * binding per token. The record is read each time it is passed. */
typedef void *(*QNExtensionInstanceBindingCreateCallback)(void *p_token, void *p_instance);
typedef void (*QNExtensionInstanceBindingFreeCallback)(void *p_token, void *p_instance, void *p_binding);
/* Called with true when the object's count has just risen to 1 or 2, with
 * false when it has just fallen to 1 or 0; on a fall, false keeps the
 * object alive. */
typedef QNExtensionBool (*QNExtensionInstanceBindingReferenceCallback)(void *p_token, void *p_binding, QNExtensionBool p_reference);

typedef struct {
	QNExtensionInstanceBindingCreateCallback create_callback;
	QNExtensionInstanceBindingFreeCallback free_callback;
	QNExtensionInstanceBindingReferenceCallback reference_callback;
} QNExtensionInstanceBindingCallbacks;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionInstanceBindingCallbacks) == 24, "The binding callback record is 24 bytes.");

/* One method as a script instance lists it. */
typedef struct {
	QNExtensionConstStringNamePtr name;
	QNExtensionPropertyInfo return_value;
	uint32_t flags;
	int32_t id;
	uint32_t argument_count;
	QNExtensionPropertyInfo *arguments;
	uint32_t default_argument_count;
	QNExtensionVariantPtr *default_arguments;
} QNExtensionMethodInfo;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionMethodInfo) == 96, "The method list record is 96 bytes.");

/* Script instances a library makes. Every callback receives the library's
 * instance pointer first; any may be null. */
typedef void *QNExtensionScriptInstanceDataPtr;
typedef void *QNExtensionScriptLanguagePtr;
typedef void *QNExtensionScriptInstancePtr;

/* Adds one stored property (name, value) to the list behind p_userdata. */
typedef void (*QNExtensionScriptInstancePropertyStateAdd)(QNExtensionConstStringNamePtr p_name, QNExtensionConstVariantPtr p_value, void *p_userdata);

typedef QNExtensionBool (*QNExtensionScriptInstanceSet)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionConstVariantPtr p_value);
typedef QNExtensionBool (*QNExtensionScriptInstanceGet)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionVariantPtr r_ret);
typedef const QNExtensionPropertyInfo *(*QNExtensionScriptInstanceGetPropertyList)(QNExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*QNExtensionScriptInstanceFreePropertyList)(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionPropertyInfo *p_list);
typedef void (*QNExtensionScriptInstanceFreePropertyList2)(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionPropertyInfo *p_list, uint32_t p_count);
typedef QNExtensionBool (*QNExtensionScriptInstancePropertyCanRevert)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name);
typedef QNExtensionBool (*QNExtensionScriptInstancePropertyGetRevert)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionVariantPtr r_ret);
typedef QNExtensionObjectPtr (*QNExtensionScriptInstanceGetOwner)(QNExtensionScriptInstanceDataPtr p_instance);
typedef void (*QNExtensionScriptInstanceGetPropertyState)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionScriptInstancePropertyStateAdd p_add_func, void *p_userdata);
typedef const QNExtensionMethodInfo *(*QNExtensionScriptInstanceGetMethodList)(QNExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*QNExtensionScriptInstanceFreeMethodList)(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionMethodInfo *p_list);
typedef void (*QNExtensionScriptInstanceFreeMethodList2)(QNExtensionScriptInstanceDataPtr p_instance, const QNExtensionMethodInfo *p_list, uint32_t p_count);
typedef uint32_t (*QNExtensionScriptInstanceGetPropertyType)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionBool *r_is_valid);
typedef QNExtensionBool (*QNExtensionScriptInstanceValidateProperty)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionPropertyInfo *p_property);
typedef QNExtensionBool (*QNExtensionScriptInstanceHasMethod)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name);
typedef QNExtensionInt (*QNExtensionScriptInstanceGetMethodArgumentCount)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionBool *r_is_valid);
typedef void (*QNExtensionScriptInstanceCall)(QNExtensionScriptInstanceDataPtr p_self, QNExtensionConstStringNamePtr p_method, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error);
typedef void (*QNExtensionScriptInstanceNotification)(QNExtensionScriptInstanceDataPtr p_instance, int32_t p_what);
typedef void (*QNExtensionScriptInstanceNotification2)(QNExtensionScriptInstanceDataPtr p_instance, int32_t p_what, QNExtensionBool p_reversed);
typedef void (*QNExtensionScriptInstanceToString)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionBool *r_is_valid, QNExtensionStringPtr r_out);
typedef void (*QNExtensionScriptInstanceRefCountIncremented)(QNExtensionScriptInstanceDataPtr p_instance);
typedef QNExtensionBool (*QNExtensionScriptInstanceRefCountDecremented)(QNExtensionScriptInstanceDataPtr p_instance);
typedef QNExtensionObjectPtr (*QNExtensionScriptInstanceGetScript)(QNExtensionScriptInstanceDataPtr p_instance);
typedef QNExtensionBool (*QNExtensionScriptInstanceIsPlaceholder)(QNExtensionScriptInstanceDataPtr p_instance);
typedef QNExtensionBool (*QNExtensionScriptInstanceSetFallback)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionConstVariantPtr p_value);
typedef QNExtensionBool (*QNExtensionScriptInstanceGetFallback)(QNExtensionScriptInstanceDataPtr p_instance, QNExtensionConstStringNamePtr p_name, QNExtensionVariantPtr r_ret);
typedef QNExtensionScriptLanguagePtr (*QNExtensionScriptInstanceGetLanguage)(QNExtensionScriptInstanceDataPtr p_instance);
typedef void (*QNExtensionScriptInstanceFree)(QNExtensionScriptInstanceDataPtr p_instance);

/* The oldest script-instance record (23 entries). */
typedef struct {
	QNExtensionScriptInstanceSet set_func;
	QNExtensionScriptInstanceGet get_func;
	QNExtensionScriptInstanceGetPropertyList get_property_list_func;
	QNExtensionScriptInstanceFreePropertyList free_property_list_func;
	QNExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	QNExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	QNExtensionScriptInstanceGetOwner get_owner_func;
	QNExtensionScriptInstanceGetPropertyState get_property_state_func;
	QNExtensionScriptInstanceGetMethodList get_method_list_func;
	QNExtensionScriptInstanceFreeMethodList free_method_list_func;
	QNExtensionScriptInstanceGetPropertyType get_property_type_func;
	QNExtensionScriptInstanceHasMethod has_method_func;
	QNExtensionScriptInstanceCall call_func;
	QNExtensionScriptInstanceNotification notification_func;
	QNExtensionScriptInstanceToString to_string_func;
	QNExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	QNExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	QNExtensionScriptInstanceGetScript get_script_func;
	QNExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	QNExtensionScriptInstanceSetFallback set_fallback_func;
	QNExtensionScriptInstanceGetFallback get_fallback_func;
	QNExtensionScriptInstanceGetLanguage get_language_func;
	QNExtensionScriptInstanceFree free_func;
} QNExtensionScriptInstanceInfo;

/* The second record (25 entries). The engine never calls the pointers at
 * bytes 32 and 96. */
typedef struct {
	QNExtensionScriptInstanceSet set_func;
	QNExtensionScriptInstanceGet get_func;
	QNExtensionScriptInstanceGetPropertyList get_property_list_func;
	QNExtensionScriptInstanceFreePropertyList free_property_list_func;
	void *reserved;
	QNExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	QNExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	QNExtensionScriptInstanceGetOwner get_owner_func;
	QNExtensionScriptInstanceGetPropertyState get_property_state_func;
	QNExtensionScriptInstanceGetMethodList get_method_list_func;
	QNExtensionScriptInstanceFreeMethodList free_method_list_func;
	QNExtensionScriptInstanceGetPropertyType get_property_type_func;
	QNExtensionScriptInstanceValidateProperty validate_property_func;
	QNExtensionScriptInstanceHasMethod has_method_func;
	QNExtensionScriptInstanceCall call_func;
	QNExtensionScriptInstanceNotification2 notification_func;
	QNExtensionScriptInstanceToString to_string_func;
	QNExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	QNExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	QNExtensionScriptInstanceGetScript get_script_func;
	QNExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	QNExtensionScriptInstanceSetFallback set_fallback_func;
	QNExtensionScriptInstanceGetFallback get_fallback_func;
	QNExtensionScriptInstanceGetLanguage get_language_func;
	QNExtensionScriptInstanceFree free_func;
} QNExtensionScriptInstanceInfo2;

/* The current record (26 entries). The engine reads the caller's record for
 * the instance's whole life: it must outlive the instance. */
typedef struct {
	QNExtensionScriptInstanceSet set_func;
	QNExtensionScriptInstanceGet get_func;
	QNExtensionScriptInstanceGetPropertyList get_property_list_func;
	QNExtensionScriptInstanceFreePropertyList2 free_property_list_func;
	/* Never called. */
	void *reserved;
	QNExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	QNExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	QNExtensionScriptInstanceGetOwner get_owner_func;
	QNExtensionScriptInstanceGetPropertyState get_property_state_func;
	QNExtensionScriptInstanceGetMethodList get_method_list_func;
	QNExtensionScriptInstanceFreeMethodList2 free_method_list_func;
	QNExtensionScriptInstanceGetPropertyType get_property_type_func;
	QNExtensionScriptInstanceValidateProperty validate_property_func;
	QNExtensionScriptInstanceHasMethod has_method_func;
	QNExtensionScriptInstanceGetMethodArgumentCount get_method_argument_count_func;
	QNExtensionScriptInstanceCall call_func;
	QNExtensionScriptInstanceNotification2 notification_func;
	QNExtensionScriptInstanceToString to_string_func;
	QNExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	QNExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	QNExtensionScriptInstanceGetScript get_script_func;
	QNExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	QNExtensionScriptInstanceSetFallback set_fallback_func;
	QNExtensionScriptInstanceGetFallback get_fallback_func;
	QNExtensionScriptInstanceGetLanguage get_language_func;
	QNExtensionScriptInstanceFree free_func;
} QNExtensionScriptInstanceInfo3;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionScriptInstanceInfo) == 184, "The first script-instance record is 184 bytes.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionScriptInstanceInfo, notification_func) == 104, "The first record notifies at byte 104.");
QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionScriptInstanceInfo2) == 200, "The second script-instance record is 200 bytes.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionScriptInstanceInfo2, call_func) == 112, "The second record calls at byte 112.");
QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionScriptInstanceInfo3) == 208, "The current script-instance record is 208 bytes.");
QNEXTENSION_STATIC_ASSERT(offsetof(QNExtensionScriptInstanceInfo3, call_func) == 120, "The current record calls at byte 120.");

/* Custom callables a library makes from its own functions. Every callback
 * receives the record's user data. */
typedef void (*QNExtensionCallableCustomCall)(void *p_callable_userdata, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error);
typedef QNExtensionBool (*QNExtensionCallableCustomIsValid)(void *p_callable_userdata);
typedef void (*QNExtensionCallableCustomFree)(void *p_callable_userdata);
typedef uint32_t (*QNExtensionCallableCustomHash)(void *p_callable_userdata);
typedef QNExtensionBool (*QNExtensionCallableCustomEqual)(void *p_callable_userdata_a, void *p_callable_userdata_b);
typedef QNExtensionBool (*QNExtensionCallableCustomLessThan)(void *p_callable_userdata_a, void *p_callable_userdata_b);
typedef void (*QNExtensionCallableCustomToString)(void *p_callable_userdata, QNExtensionBool *r_is_valid, QNExtensionStringPtr r_out);
typedef QNExtensionInt (*QNExtensionCallableCustomGetArgumentCount)(void *p_callable_userdata, QNExtensionBool *r_is_valid);

/* Copied at creation. The call callback is what makes the callable valid;
 * the others are optional. The hash callback is called once, at creation. */
typedef struct {
	void *callable_userdata;
	void *token;
	QNExtensionObjectID object_id;
	QNExtensionCallableCustomCall call_func;
	QNExtensionCallableCustomIsValid is_valid_func;
	QNExtensionCallableCustomFree free_func;
	QNExtensionCallableCustomHash hash_func;
	QNExtensionCallableCustomEqual equal_func;
	QNExtensionCallableCustomLessThan less_than_func;
	QNExtensionCallableCustomToString to_string_func;
} QNExtensionCallableCustomInfo;

typedef struct {
	void *callable_userdata;
	void *token;
	QNExtensionObjectID object_id;
	QNExtensionCallableCustomCall call_func;
	QNExtensionCallableCustomIsValid is_valid_func;
	QNExtensionCallableCustomFree free_func;
	QNExtensionCallableCustomHash hash_func;
	QNExtensionCallableCustomEqual equal_func;
	QNExtensionCallableCustomLessThan less_than_func;
	QNExtensionCallableCustomToString to_string_func;
	QNExtensionCallableCustomGetArgumentCount get_argument_count_func;
} QNExtensionCallableCustomInfo2;

QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionCallableCustomInfo) == 80, "The first custom-callable record is 80 bytes.");
QNEXTENSION_STATIC_ASSERT(sizeof(QNExtensionCallableCustomInfo2) == 88, "The second custom-callable record is 88 bytes.");

/* Work a library queues on the engine's worker pool. */
typedef void (*QNExtensionWorkerThreadPoolTask)(void *p_userdata);
typedef void (*QNExtensionWorkerThreadPoolGroupTask)(void *p_userdata, uint32_t p_index);

/* Entries of the interface table, by the name a library looks up. */
typedef void (*QNExtensionInterfaceGetQuarnVersion)(QNExtensionQuarnVersion *r_quarn_version);
typedef void (*QNExtensionInterfaceGetQuarnVersion2)(QNExtensionQuarnVersion2 *r_quarn_version);

typedef void *(*QNExtensionInterfaceMemAlloc)(size_t p_bytes);
typedef void *(*QNExtensionInterfaceMemRealloc)(void *p_ptr, size_t p_bytes);
typedef void (*QNExtensionInterfaceMemFree)(void *p_ptr);
typedef void *(*QNExtensionInterfaceMemAlloc2)(size_t p_bytes, QNExtensionBool p_pad_align);
typedef void *(*QNExtensionInterfaceMemRealloc2)(void *p_ptr, size_t p_bytes, QNExtensionBool p_pad_align);
typedef void (*QNExtensionInterfaceMemFree2)(void *p_ptr, QNExtensionBool p_pad_align);

typedef void (*QNExtensionInterfacePrintError)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify);
typedef void (*QNExtensionInterfacePrintErrorWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify);
typedef void (*QNExtensionInterfacePrintWarning)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify);
typedef void (*QNExtensionInterfacePrintWarningWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify);
typedef void (*QNExtensionInterfacePrintScriptError)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify);
typedef void (*QNExtensionInterfacePrintScriptErrorWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify);

/* Values. A destination named r_ and typed Uninitialized is raw memory: the
 * entry constructs into it and never reads or releases what it held. */
typedef void (*QNExtensionInterfaceVariantNewCopy)(QNExtensionUninitializedVariantPtr r_dest, QNExtensionConstVariantPtr p_src);
typedef void (*QNExtensionInterfaceVariantNewNil)(QNExtensionUninitializedVariantPtr r_dest);
typedef void (*QNExtensionInterfaceVariantDestroy)(QNExtensionVariantPtr p_self);
typedef void (*QNExtensionInterfaceVariantCall)(QNExtensionVariantPtr p_self, QNExtensionConstStringNamePtr p_method, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionUninitializedVariantPtr r_return, QNExtensionCallError *r_error);
typedef void (*QNExtensionInterfaceVariantCallStatic)(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_method, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionUninitializedVariantPtr r_return, QNExtensionCallError *r_error);
typedef void (*QNExtensionInterfaceVariantEvaluate)(QNExtensionVariantOperator p_op, QNExtensionConstVariantPtr p_a, QNExtensionConstVariantPtr p_b, QNExtensionUninitializedVariantPtr r_return, QNExtensionBool *r_valid);
typedef void (*QNExtensionInterfaceVariantSet)(QNExtensionVariantPtr p_self, QNExtensionConstVariantPtr p_key, QNExtensionConstVariantPtr p_value, QNExtensionBool *r_valid);
typedef void (*QNExtensionInterfaceVariantSetNamed)(QNExtensionVariantPtr p_self, QNExtensionConstStringNamePtr p_key, QNExtensionConstVariantPtr p_value, QNExtensionBool *r_valid);
typedef void (*QNExtensionInterfaceVariantSetKeyed)(QNExtensionVariantPtr p_self, QNExtensionConstVariantPtr p_key, QNExtensionConstVariantPtr p_value, QNExtensionBool *r_valid);
typedef void (*QNExtensionInterfaceVariantSetIndexed)(QNExtensionVariantPtr p_self, QNExtensionInt p_index, QNExtensionConstVariantPtr p_value, QNExtensionBool *r_valid, QNExtensionBool *r_oob);
typedef void (*QNExtensionInterfaceVariantGet)(QNExtensionConstVariantPtr p_self, QNExtensionConstVariantPtr p_key, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool *r_valid);
typedef void (*QNExtensionInterfaceVariantGetNamed)(QNExtensionConstVariantPtr p_self, QNExtensionConstStringNamePtr p_key, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool *r_valid);
typedef void (*QNExtensionInterfaceVariantGetKeyed)(QNExtensionConstVariantPtr p_self, QNExtensionConstVariantPtr p_key, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool *r_valid);
typedef void (*QNExtensionInterfaceVariantGetIndexed)(QNExtensionConstVariantPtr p_self, QNExtensionInt p_index, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool *r_valid, QNExtensionBool *r_oob);
typedef QNExtensionBool (*QNExtensionInterfaceVariantIterInit)(QNExtensionConstVariantPtr p_self, QNExtensionUninitializedVariantPtr r_iter, QNExtensionBool *r_valid);
typedef QNExtensionBool (*QNExtensionInterfaceVariantIterNext)(QNExtensionConstVariantPtr p_self, QNExtensionVariantPtr r_iter, QNExtensionBool *r_valid);
typedef void (*QNExtensionInterfaceVariantIterGet)(QNExtensionConstVariantPtr p_self, QNExtensionVariantPtr r_iter, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool *r_valid);
/* The 32-bit hash, zero-extended. */
typedef QNExtensionInt (*QNExtensionInterfaceVariantHash)(QNExtensionConstVariantPtr p_self);
typedef QNExtensionInt (*QNExtensionInterfaceVariantRecursiveHash)(QNExtensionConstVariantPtr p_self, QNExtensionInt p_recursion_count);
typedef QNExtensionBool (*QNExtensionInterfaceVariantHashCompare)(QNExtensionConstVariantPtr p_self, QNExtensionConstVariantPtr p_other);
typedef QNExtensionBool (*QNExtensionInterfaceVariantBooleanize)(QNExtensionConstVariantPtr p_self);
typedef void (*QNExtensionInterfaceVariantDuplicate)(QNExtensionConstVariantPtr p_self, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool p_deep);
typedef void (*QNExtensionInterfaceVariantStringify)(QNExtensionConstVariantPtr p_self, QNExtensionUninitializedStringPtr r_ret);
typedef QNExtensionVariantType (*QNExtensionInterfaceVariantGetType)(QNExtensionConstVariantPtr p_self);
typedef QNExtensionBool (*QNExtensionInterfaceVariantHasMethod)(QNExtensionConstVariantPtr p_self, QNExtensionConstStringNamePtr p_method);
typedef QNExtensionBool (*QNExtensionInterfaceVariantHasMember)(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_member);
typedef QNExtensionBool (*QNExtensionInterfaceVariantHasKey)(QNExtensionConstVariantPtr p_self, QNExtensionConstVariantPtr p_key, QNExtensionBool *r_valid);
typedef QNExtensionObjectID (*QNExtensionInterfaceVariantGetObjectInstanceId)(QNExtensionConstVariantPtr p_self);
typedef void (*QNExtensionInterfaceVariantGetTypeName)(QNExtensionVariantType p_type, QNExtensionUninitializedStringPtr r_name);
typedef QNExtensionVariantType (*QNExtensionInterfaceVariantGetTypeByName)(QNExtensionConstStringPtr p_name);
typedef QNExtensionBool (*QNExtensionInterfaceVariantCanConvert)(QNExtensionVariantType p_from, QNExtensionVariantType p_to);
typedef QNExtensionBool (*QNExtensionInterfaceVariantCanConvertStrict)(QNExtensionVariantType p_from, QNExtensionVariantType p_to);
typedef void (*QNExtensionInterfaceVariantConstruct)(QNExtensionVariantType p_type, QNExtensionUninitializedVariantPtr r_base, const QNExtensionConstVariantPtr *p_args, int32_t p_argument_count, QNExtensionCallError *r_error);

/* Type converters and pointer functions; a failed lookup gives null. */
typedef QNExtensionVariantFromTypeConstructorFunc (*QNExtensionInterfaceGetVariantFromTypeConstructor)(QNExtensionVariantType p_type);
typedef QNExtensionTypeFromVariantConstructorFunc (*QNExtensionInterfaceGetVariantToTypeConstructor)(QNExtensionVariantType p_type);
typedef QNExtensionVariantGetInternalPtrFunc (*QNExtensionInterfaceVariantGetPtrInternalGetter)(QNExtensionVariantType p_type);
typedef QNExtensionPtrOperatorEvaluator (*QNExtensionInterfaceVariantGetPtrOperatorEvaluator)(QNExtensionVariantOperator p_operator, QNExtensionVariantType p_type_a, QNExtensionVariantType p_type_b);
typedef QNExtensionPtrBuiltInMethod (*QNExtensionInterfaceVariantGetPtrBuiltinMethod)(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_method, QNExtensionInt p_hash);
typedef QNExtensionPtrConstructor (*QNExtensionInterfaceVariantGetPtrConstructor)(QNExtensionVariantType p_type, int32_t p_constructor);
typedef QNExtensionPtrDestructor (*QNExtensionInterfaceVariantGetPtrDestructor)(QNExtensionVariantType p_type);
typedef QNExtensionPtrSetter (*QNExtensionInterfaceVariantGetPtrSetter)(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_member);
typedef QNExtensionPtrGetter (*QNExtensionInterfaceVariantGetPtrGetter)(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_member);
typedef QNExtensionPtrIndexedSetter (*QNExtensionInterfaceVariantGetPtrIndexedSetter)(QNExtensionVariantType p_type);
typedef QNExtensionPtrIndexedGetter (*QNExtensionInterfaceVariantGetPtrIndexedGetter)(QNExtensionVariantType p_type);
typedef QNExtensionPtrKeyedSetter (*QNExtensionInterfaceVariantGetPtrKeyedSetter)(QNExtensionVariantType p_type);
typedef QNExtensionPtrKeyedGetter (*QNExtensionInterfaceVariantGetPtrKeyedGetter)(QNExtensionVariantType p_type);
typedef QNExtensionPtrKeyedChecker (*QNExtensionInterfaceVariantGetPtrKeyedChecker)(QNExtensionVariantType p_type);
typedef void (*QNExtensionInterfaceVariantGetConstantValue)(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_constant, QNExtensionUninitializedVariantPtr r_ret);
typedef QNExtensionPtrUtilityFunction (*QNExtensionInterfaceVariantGetPtrUtilityFunction)(QNExtensionConstStringNamePtr p_function, QNExtensionInt p_hash);

/* Strings. Lengths count units of the encoding (bytes, 16-bit units, code
 * points); a negative length reads up to the terminating 0. The wide forms
 * take and give UTF-32: wchar_t is 32 bits on this platform. The forms
 * ending in 2 return the decoding result (an engine error code, 0 for OK).
 * The copying-out forms return the full length in units of the encoding
 * and write at most p_max_write_length units, with no terminator; call with
 * a null buffer first to size it. */
typedef void (*QNExtensionInterfaceStringNewWithLatin1Chars)(QNExtensionUninitializedStringPtr r_dest, const char *p_contents);
typedef void (*QNExtensionInterfaceStringNewWithUtf8Chars)(QNExtensionUninitializedStringPtr r_dest, const char *p_contents);
typedef void (*QNExtensionInterfaceStringNewWithUtf16Chars)(QNExtensionUninitializedStringPtr r_dest, const char16_t *p_contents);
typedef void (*QNExtensionInterfaceStringNewWithUtf32Chars)(QNExtensionUninitializedStringPtr r_dest, const char32_t *p_contents);
typedef void (*QNExtensionInterfaceStringNewWithWideChars)(QNExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents);
typedef void (*QNExtensionInterfaceStringNewWithLatin1CharsAndLen)(QNExtensionUninitializedStringPtr r_dest, const char *p_contents, QNExtensionInt p_size);
typedef void (*QNExtensionInterfaceStringNewWithUtf8CharsAndLen)(QNExtensionUninitializedStringPtr r_dest, const char *p_contents, QNExtensionInt p_size);
typedef int32_t (*QNExtensionInterfaceStringNewWithUtf8CharsAndLen2)(QNExtensionUninitializedStringPtr r_dest, const char *p_contents, QNExtensionInt p_size);
typedef void (*QNExtensionInterfaceStringNewWithUtf16CharsAndLen)(QNExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, QNExtensionInt p_char_count);
typedef int32_t (*QNExtensionInterfaceStringNewWithUtf16CharsAndLen2)(QNExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, QNExtensionInt p_char_count, QNExtensionBool p_default_little_endian);
typedef void (*QNExtensionInterfaceStringNewWithUtf32CharsAndLen)(QNExtensionUninitializedStringPtr r_dest, const char32_t *p_contents, QNExtensionInt p_char_count);
typedef void (*QNExtensionInterfaceStringNewWithWideCharsAndLen)(QNExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents, QNExtensionInt p_char_count);
typedef QNExtensionInt (*QNExtensionInterfaceStringToLatin1Chars)(QNExtensionConstStringPtr p_self, char *r_text, QNExtensionInt p_max_write_length);
typedef QNExtensionInt (*QNExtensionInterfaceStringToUtf8Chars)(QNExtensionConstStringPtr p_self, char *r_text, QNExtensionInt p_max_write_length);
typedef QNExtensionInt (*QNExtensionInterfaceStringToUtf16Chars)(QNExtensionConstStringPtr p_self, char16_t *r_text, QNExtensionInt p_max_write_length);
typedef QNExtensionInt (*QNExtensionInterfaceStringToUtf32Chars)(QNExtensionConstStringPtr p_self, char32_t *r_text, QNExtensionInt p_max_write_length);
typedef QNExtensionInt (*QNExtensionInterfaceStringToWideChars)(QNExtensionConstStringPtr p_self, wchar_t *r_text, QNExtensionInt p_max_write_length);
/* The address of a code point, or null past the terminating 0 (which may be
 * addressed) and on an empty string. The writing form unshares first. */
typedef char32_t *(*QNExtensionInterfaceStringOperatorIndex)(QNExtensionStringPtr p_self, QNExtensionInt p_index);
typedef const char32_t *(*QNExtensionInterfaceStringOperatorIndexConst)(QNExtensionConstStringPtr p_self, QNExtensionInt p_index);
typedef void (*QNExtensionInterfaceStringOperatorPlusEqString)(QNExtensionStringPtr p_self, QNExtensionConstStringPtr p_b);
typedef void (*QNExtensionInterfaceStringOperatorPlusEqChar)(QNExtensionStringPtr p_self, char32_t p_b);
typedef void (*QNExtensionInterfaceStringOperatorPlusEqCstr)(QNExtensionStringPtr p_self, const char *p_b);
typedef void (*QNExtensionInterfaceStringOperatorPlusEqWcstr)(QNExtensionStringPtr p_self, const wchar_t *p_b);
typedef void (*QNExtensionInterfaceStringOperatorPlusEqC32str)(QNExtensionStringPtr p_self, const char32_t *p_b);
/* The size counts the terminating 0; new code points are left unset. */
typedef int32_t (*QNExtensionInterfaceStringResize)(QNExtensionStringPtr p_self, QNExtensionInt p_resize);

/* Names. */
typedef void (*QNExtensionInterfaceStringNameNewWithLatin1Chars)(QNExtensionUninitializedStringNamePtr r_dest, const char *p_contents, QNExtensionBool p_is_static);
typedef void (*QNExtensionInterfaceStringNameNewWithUtf8Chars)(QNExtensionUninitializedStringNamePtr r_dest, const char *p_contents);
typedef void (*QNExtensionInterfaceStringNameNewWithUtf8CharsAndLen)(QNExtensionUninitializedStringNamePtr r_dest, const char *p_contents, QNExtensionInt p_size);

/* Containers, in place. An element address, or null for an index out of
 * range; the writing forms unshare the storage first. */
typedef uint8_t *(*QNExtensionInterfacePackedByteArrayOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionInt p_index);
typedef const uint8_t *(*QNExtensionInterfacePackedByteArrayOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionTypePtr (*QNExtensionInterfacePackedColorArrayOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionConstTypePtr (*QNExtensionInterfacePackedColorArrayOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionInt p_index);
typedef float *(*QNExtensionInterfacePackedFloat32ArrayOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionInt p_index);
typedef const float *(*QNExtensionInterfacePackedFloat32ArrayOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionInt p_index);
typedef double *(*QNExtensionInterfacePackedFloat64ArrayOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionInt p_index);
typedef const double *(*QNExtensionInterfacePackedFloat64ArrayOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionInt p_index);
typedef int32_t *(*QNExtensionInterfacePackedInt32ArrayOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionInt p_index);
typedef const int32_t *(*QNExtensionInterfacePackedInt32ArrayOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionInt p_index);
typedef int64_t *(*QNExtensionInterfacePackedInt64ArrayOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionInt p_index);
typedef const int64_t *(*QNExtensionInterfacePackedInt64ArrayOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionStringPtr (*QNExtensionInterfacePackedStringArrayOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionConstStringPtr (*QNExtensionInterfacePackedStringArrayOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionTypePtr (*QNExtensionInterfacePackedVector2ArrayOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionConstTypePtr (*QNExtensionInterfacePackedVector2ArrayOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionTypePtr (*QNExtensionInterfacePackedVector3ArrayOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionConstTypePtr (*QNExtensionInterfacePackedVector3ArrayOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionTypePtr (*QNExtensionInterfacePackedVector4ArrayOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionConstTypePtr (*QNExtensionInterfacePackedVector4ArrayOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionVariantPtr (*QNExtensionInterfaceArrayOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionInt p_index);
typedef QNExtensionConstVariantPtr (*QNExtensionInterfaceArrayOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionInt p_index);
typedef void (*QNExtensionInterfaceArrayRef)(QNExtensionTypePtr p_self, QNExtensionConstTypePtr p_from);
typedef void (*QNExtensionInterfaceArraySetTyped)(QNExtensionTypePtr p_self, QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstVariantPtr p_script);
/* A missing key: the writing form adds it with a nil value; the reading form
 * reports and gives a shared empty value. */
typedef QNExtensionVariantPtr (*QNExtensionInterfaceDictionaryOperatorIndex)(QNExtensionTypePtr p_self, QNExtensionConstVariantPtr p_key);
typedef QNExtensionConstVariantPtr (*QNExtensionInterfaceDictionaryOperatorIndexConst)(QNExtensionConstTypePtr p_self, QNExtensionConstVariantPtr p_key);
typedef void (*QNExtensionInterfaceDictionarySetTyped)(QNExtensionTypePtr p_self, QNExtensionVariantType p_key_type, QNExtensionConstStringNamePtr p_key_class_name, QNExtensionConstVariantPtr p_key_script, QNExtensionVariantType p_value_type, QNExtensionConstStringNamePtr p_value_class_name, QNExtensionConstVariantPtr p_value_script);

typedef void (*QNExtensionInterfaceObjectSetInstance)(QNExtensionObjectPtr p_o, QNExtensionConstStringNamePtr p_classname, QNExtensionClassInstancePtr p_instance);
typedef QNExtensionObjectPtr (*QNExtensionInterfaceClassdbConstructObject2)(QNExtensionConstStringNamePtr p_classname);

/* Objects, references and instance bindings. */
typedef void (*QNExtensionInterfaceObjectMethodBindCall)(QNExtensionMethodBindPtr p_method_bind, QNExtensionObjectPtr p_instance, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_arg_count, QNExtensionUninitializedVariantPtr r_ret, QNExtensionCallError *r_error);
typedef void (*QNExtensionInterfaceObjectMethodBindPtrcall)(QNExtensionMethodBindPtr p_method_bind, QNExtensionObjectPtr p_instance, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret);
typedef void (*QNExtensionInterfaceObjectDestroy)(QNExtensionObjectPtr p_o);
typedef QNExtensionObjectPtr (*QNExtensionInterfaceGlobalGetSingleton)(QNExtensionConstStringNamePtr p_name);
typedef void *(*QNExtensionInterfaceObjectGetInstanceBinding)(QNExtensionObjectPtr p_o, void *p_token, const QNExtensionInstanceBindingCallbacks *p_callbacks);
typedef void (*QNExtensionInterfaceObjectSetInstanceBinding)(QNExtensionObjectPtr p_o, void *p_token, void *p_binding, const QNExtensionInstanceBindingCallbacks *p_callbacks);
typedef void (*QNExtensionInterfaceObjectFreeInstanceBinding)(QNExtensionObjectPtr p_o, void *p_token);
typedef QNExtensionBool (*QNExtensionInterfaceObjectGetClassName)(QNExtensionConstObjectPtr p_object, QNExtensionClassLibraryPtr p_library, QNExtensionUninitializedStringNamePtr r_class_name);
typedef QNExtensionObjectPtr (*QNExtensionInterfaceObjectCastTo)(QNExtensionConstObjectPtr p_object, void *p_class_tag);
typedef QNExtensionObjectPtr (*QNExtensionInterfaceObjectGetInstanceFromId)(QNExtensionObjectID p_instance_id);
typedef QNExtensionObjectID (*QNExtensionInterfaceObjectGetInstanceId)(QNExtensionConstObjectPtr p_object);
typedef QNExtensionBool (*QNExtensionInterfaceObjectHasScriptMethod)(QNExtensionConstObjectPtr p_object, QNExtensionConstStringNamePtr p_method);
typedef void (*QNExtensionInterfaceObjectCallScriptMethod)(QNExtensionObjectPtr p_object, QNExtensionConstStringNamePtr p_method, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionUninitializedVariantPtr r_return, QNExtensionCallError *r_error);
typedef QNExtensionObjectPtr (*QNExtensionInterfaceRefGetObject)(QNExtensionConstRefPtr p_ref);
typedef void (*QNExtensionInterfaceRefSetObject)(QNExtensionRefPtr p_ref, QNExtensionObjectPtr p_object);

/* Script instances. */
typedef QNExtensionScriptInstancePtr (*QNExtensionInterfaceScriptInstanceCreate)(const QNExtensionScriptInstanceInfo *p_info, QNExtensionScriptInstanceDataPtr p_instance_data);
typedef QNExtensionScriptInstancePtr (*QNExtensionInterfaceScriptInstanceCreate2)(const QNExtensionScriptInstanceInfo2 *p_info, QNExtensionScriptInstanceDataPtr p_instance_data);
typedef QNExtensionScriptInstancePtr (*QNExtensionInterfaceScriptInstanceCreate3)(const QNExtensionScriptInstanceInfo3 *p_info, QNExtensionScriptInstanceDataPtr p_instance_data);
typedef QNExtensionScriptInstancePtr (*QNExtensionInterfacePlaceHolderScriptInstanceCreate)(QNExtensionObjectPtr p_language, QNExtensionObjectPtr p_script, QNExtensionObjectPtr p_owner);
typedef void (*QNExtensionInterfacePlaceHolderScriptInstanceUpdate)(QNExtensionScriptInstancePtr p_placeholder, QNExtensionConstTypePtr p_properties, QNExtensionConstTypePtr p_values);
typedef QNExtensionScriptInstanceDataPtr (*QNExtensionInterfaceObjectGetScriptInstance)(QNExtensionConstObjectPtr p_object, QNExtensionObjectPtr p_language);
typedef void (*QNExtensionInterfaceObjectSetScriptInstance)(QNExtensionObjectPtr p_object, QNExtensionScriptInstancePtr p_script_instance);

/* Custom callables. */
typedef void (*QNExtensionInterfaceCallableCustomCreate)(QNExtensionUninitializedTypePtr r_callable, QNExtensionCallableCustomInfo *p_callable_custom_info);
typedef void (*QNExtensionInterfaceCallableCustomCreate2)(QNExtensionUninitializedTypePtr r_callable, QNExtensionCallableCustomInfo2 *p_callable_custom_info);
typedef void *(*QNExtensionInterfaceCallableCustomGetUserData)(QNExtensionConstTypePtr p_callable, void *p_token);

/* The class database. */
typedef uint64_t (*QNExtensionInterfaceGetNativeStructSize)(QNExtensionConstStringNamePtr p_name);
typedef QNExtensionObjectPtr (*QNExtensionInterfaceClassdbConstructObject)(QNExtensionConstStringNamePtr p_classname);
typedef QNExtensionObjectPtr (*QNExtensionInterfaceClassdbConstructObject3)(QNExtensionConstStringNamePtr p_classname);
typedef QNExtensionMethodBindPtr (*QNExtensionInterfaceClassdbGetMethodBind)(QNExtensionConstStringNamePtr p_classname, QNExtensionConstStringNamePtr p_methodname, QNExtensionInt p_hash);
typedef void *(*QNExtensionInterfaceClassdbGetClassTag)(QNExtensionConstStringNamePtr p_classname);

/* Services: worker tasks, file buffers, XML, image pixels; the editor
 * entries do nothing in a build without an editor. */
typedef int32_t (*QNExtensionInterfaceXmlParserOpenBuffer)(QNExtensionObjectPtr p_instance, const uint8_t *p_buffer, size_t p_size);
typedef QNExtensionBool (*QNExtensionInterfaceFileAccessStoreBuffer)(QNExtensionObjectPtr p_instance, const uint8_t *p_src, uint64_t p_length);
typedef uint64_t (*QNExtensionInterfaceFileAccessGetBuffer)(QNExtensionConstObjectPtr p_instance, uint8_t *p_dst, uint64_t p_length);
typedef int64_t (*QNExtensionInterfaceWorkerThreadPoolAddNativeGroupTask)(QNExtensionObjectPtr p_instance, QNExtensionWorkerThreadPoolGroupTask p_func, void *p_userdata, int32_t p_elements, int32_t p_tasks, QNExtensionBool p_high_priority, QNExtensionConstStringPtr p_description);
typedef int64_t (*QNExtensionInterfaceWorkerThreadPoolAddNativeTask)(QNExtensionObjectPtr p_instance, QNExtensionWorkerThreadPoolTask p_func, void *p_userdata, QNExtensionBool p_high_priority, QNExtensionConstStringPtr p_description);
typedef void (*QNExtensionInterfaceEditorAddPlugin)(QNExtensionConstStringNamePtr p_class_name);
typedef void (*QNExtensionInterfaceEditorRemovePlugin)(QNExtensionConstStringNamePtr p_class_name);
typedef void (*QNExtensionInterfaceEditorHelpLoadXmlFromUtf8Chars)(const char *p_data);
typedef void (*QNExtensionInterfaceEditorHelpLoadXmlFromUtf8CharsAndLen)(const char *p_data, QNExtensionInt p_size);
typedef uint8_t *(*QNExtensionInterfaceImagePtrw)(QNExtensionObjectPtr p_instance);
typedef const uint8_t *(*QNExtensionInterfaceImagePtr)(QNExtensionObjectPtr p_instance);

typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClass)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo *p_extension_funcs);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClass2)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo2 *p_extension_funcs);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClass3)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo3 *p_extension_funcs);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClass4)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo4 *p_extension_funcs);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClass5)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo5 *p_extension_funcs);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClass6)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_parent_class_name, const QNExtensionClassCreationInfo6 *p_extension_funcs);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClassMethod)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, const QNExtensionClassMethodInfo *p_method_info);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClassVirtualMethod)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, const QNExtensionClassVirtualMethodInfo *p_method_info);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_enum_name, QNExtensionConstStringNamePtr p_constant_name, QNExtensionInt p_constant_value, QNExtensionBool p_is_bitfield);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClassProperty)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, const QNExtensionPropertyInfo *p_info, QNExtensionConstStringNamePtr p_setter, QNExtensionConstStringNamePtr p_getter);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClassPropertyIndexed)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, const QNExtensionPropertyInfo *p_info, QNExtensionConstStringNamePtr p_setter, QNExtensionConstStringNamePtr p_getter, QNExtensionInt p_index);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringPtr p_group_name, QNExtensionConstStringPtr p_prefix);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClassPropertySubgroup)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringPtr p_subgroup_name, QNExtensionConstStringPtr p_prefix);
typedef void (*QNExtensionInterfaceClassdbRegisterExtensionClassSignal)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstStringNamePtr p_signal_name, const QNExtensionPropertyInfo *p_argument_info, QNExtensionInt p_argument_count);
typedef void (*QNExtensionInterfaceClassdbUnregisterExtensionClass)(QNExtensionClassLibraryPtr p_library, QNExtensionConstStringNamePtr p_class_name);
typedef void (*QNExtensionInterfaceGetLibraryPath)(QNExtensionClassLibraryPtr p_library, QNExtensionUninitializedStringPtr r_path);
typedef void (*QNExtensionInterfaceEditorRegisterGetClassesUsedCallback)(QNExtensionClassLibraryPtr p_library, void *p_callback);
typedef void (*QNExtensionInterfaceRegisterMainLoopCallbacks)(QNExtensionClassLibraryPtr p_library, const QNExtensionMainLoopCallbacks *p_callbacks);

#ifdef __cplusplus
}
#endif

#endif /* QNEXTENSION_INTERFACE_H */
