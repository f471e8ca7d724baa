/*
 * A native extension library for the tests, written against the C header
 * alone. It exports its entry function (and the hooks of
 * extension_objects.c, for the tests) and reaches the engine only through
 * the table it looks up by name. Each step it is driven through
 * is reported back as a warning ("initialize 0", "startup", ...), which the
 * tests read from the engine's report path.
 *
 * Classes, registered at the scene level and removed when it is lowered:
 * - TestBase (parent Object), abstract;
 * - TestCounter (parent TestBase) with the methods
 *   add(a: int, b: int = 10, c: int = 20) -> int: adds a + b + c to the
 *     instance's total and returns the total (Variant and pointer calls);
 *   fail() -> int: the Variant call reports call error 3 with argument = the
 *     argument count and expected = 77;
 *   has_no_instance() -> bool, static: whether the instance pointer was null;
 *   sum(...) -> int, vararg: the sum of its integer arguments;
 *   nudge_origin(t: Transform3D) -> Transform3D: the result as handed over,
 *     its origin's x set to 1 when it held an identity transform.
 *
 * Values are read and written in the engine's value layout (type code at
 * byte 0, payload from byte 8), which a library may rely on for integers.
 *
 * Built twice: with QUARN_EXTENSION_FAILS the entry function refuses.
 */

#include "core/extension/qnextension_interface.h"
#include "extension_objects.h"
#include "value_probe.h"

#include <string.h>

#define EXPORT __attribute__((visibility("default")))

enum {
	VALUE_TYPE_NIL = 0,
	VALUE_TYPE_BOOL = 1,
	VALUE_TYPE_INT = 2,
	VALUE_TYPE_OBJECT = 24,
	VALUE_TYPE_TRANSFORM3D = 18,
};

typedef struct {
	int32_t type;
	int32_t padding;
	int64_t payload[2];
} Value;

typedef struct {
	QNExtensionObjectPtr owner;
	int64_t total;
} Counter;

static struct {
	QNExtensionClassLibraryPtr library;
	QNExtensionInterfacePrintWarning print_warning;
	QNExtensionInterfaceGetQuarnVersion2 get_version2;
	QNExtensionInterfaceMemAlloc2 mem_alloc2;
	QNExtensionInterfaceMemFree2 mem_free2;
	QNExtensionInterfaceStringNameNewWithLatin1Chars string_name_new;
	QNExtensionInterfaceClassdbConstructObject2 construct_object2;
	QNExtensionInterfaceObjectSetInstance object_set_instance;
	QNExtensionInterfaceClassdbRegisterExtensionClass6 register_class6;
	QNExtensionInterfaceClassdbRegisterExtensionClassMethod register_method;
	QNExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant register_constant;
	QNExtensionInterfaceClassdbUnregisterExtensionClass unregister_class;
	QNExtensionInterfaceRegisterMainLoopCallbacks register_main_loop_callbacks;
	/* Names, made static so the engine keeps them for the process. */
	void *name_object[1];
	void *name_base[1];
	void *name_counter[1];
	void *name_add[1];
	void *name_fail[1];
	void *name_has_no_instance[1];
	void *name_sum[1];
	void *name_nudge_origin[1];
	void *name_empty[1];
	void *name_limit[1];
	void *name_a[1];
	void *name_b[1];
	void *name_c[1];
	void *name_t[1];
	int32_t instances;
} lib;

static void report(const char *p_event) {
	lib.print_warning(p_event, "extension_library", "extension_library.c", __LINE__, 0);
}

static void report_number(const char *p_prefix, int64_t p_number) {
	char text[64];
	size_t length = strlen(p_prefix);
	memcpy(text, p_prefix, length);
	char digits[24];
	size_t count = 0;
	uint64_t value = p_number < 0 ? (uint64_t)(-p_number) : (uint64_t)p_number;
	do {
		digits[count++] = (char)('0' + value % 10);
		value /= 10;
	} while (value);
	if (p_number < 0) {
		text[length++] = '-';
	}
	while (count) {
		text[length++] = digits[--count];
	}
	text[length] = '\0';
	report(text);
}

static int64_t value_int(QNExtensionConstVariantPtr p_value) {
	const Value *value = (const Value *)p_value;
	return value->type == VALUE_TYPE_INT ? value->payload[0] : 0;
}

static void set_value_int(QNExtensionVariantPtr r_value, int64_t p_int) {
	/* The result holds nil: nothing to release before writing. */
	Value *value = (Value *)r_value;
	value->type = VALUE_TYPE_INT;
	value->payload[0] = p_int;
}

/* Instances. */

static QNExtensionObjectPtr create_counter(void *p_class_userdata, QNExtensionBool p_notify_postinitialize) {
	QNExtensionObjectPtr object = lib.construct_object2(lib.name_object);
	Counter *counter = (Counter *)lib.mem_alloc2(sizeof(Counter), 0);
	counter->owner = object;
	counter->total = 0;
	lib.object_set_instance(object, lib.name_counter, counter);
	lib.instances++;
	return object;
}

static void free_counter(void *p_class_userdata, QNExtensionClassInstancePtr p_instance) {
	lib.mem_free2(p_instance, 0);
	lib.instances--;
	report("free instance");
}

/* Methods. */

static const int64_t add_defaults[2] = { 10, 20 };

static void add_call(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error) {
	if (p_argument_count < 1 || p_argument_count > 3) {
		r_error->error = p_argument_count < 1 ? QNEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS : QNEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error->expected = p_argument_count < 1 ? 1 : 3;
		return;
	}
	Counter *counter = (Counter *)p_instance;
	int64_t sum = 0;
	for (int i = 0; i < 3; i++) {
		sum += i < p_argument_count ? value_int(p_args[i]) : add_defaults[i - 1];
	}
	counter->total += sum;
	set_value_int(r_return, counter->total);
}

static void add_ptrcall(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret) {
	Counter *counter = (Counter *)p_instance;
	counter->total += *(const int64_t *)p_args[0] + *(const int64_t *)p_args[1] + *(const int64_t *)p_args[2];
	*(int64_t *)r_ret = counter->total;
}

static void fail_call(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error) {
	r_error->error = QNEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS;
	r_error->argument = (int32_t)p_argument_count;
	r_error->expected = 77;
}

static void fail_ptrcall(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret) {
	*(int64_t *)r_ret = -1;
}

static void has_no_instance_call(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error) {
	Value *value = (Value *)r_return;
	value->type = VALUE_TYPE_BOOL;
	value->payload[0] = p_instance == NULL;
}

static void has_no_instance_ptrcall(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret) {
	*(uint8_t *)r_ret = p_instance == NULL;
}

static void sum_call(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error) {
	int64_t sum = 0;
	for (QNExtensionInt i = 0; i < p_argument_count; i++) {
		sum += value_int(p_args[i]);
	}
	set_value_int(r_return, sum);
}

static void sum_ptrcall(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret) {
	report("sum pointer call");
}

static void nudge_origin_call(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionVariantPtr r_return, QNExtensionCallError *r_error) {
	r_error->error = QNEXTENSION_CALL_ERROR_INVALID_METHOD;
}

static void nudge_origin_ptrcall(void *p_method_userdata, QNExtensionClassInstancePtr p_instance, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret) {
	/* A transform is 12 floats: the basis rows, then the origin. */
	float *result = (float *)r_ret;
	static const float identity[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
	if (memcmp(result, identity, sizeof(identity)) == 0) {
		result[9] = 1.0f;
	}
}

static void property(QNExtensionPropertyInfo *r_info, uint32_t p_type, void *p_name) {
	memset(r_info, 0, sizeof(*r_info));
	r_info->type = p_type;
	r_info->name = p_name;
	r_info->class_name = lib.name_empty;
	r_info->usage = 6; /* Stored and shown in the editor. */
}

static void bind_method(void *p_name, QNExtensionClassMethodCall p_call, QNExtensionClassMethodPtrCall p_ptrcall, uint32_t p_flags, uint32_t p_return_type, uint32_t p_argument_count, QNExtensionPropertyInfo *p_arguments, uint32_t p_default_count, QNExtensionVariantPtr *p_defaults) {
	QNExtensionPropertyInfo return_info;
	property(&return_info, p_return_type, lib.name_empty);
	uint32_t metadata[3] = { 0, 0, 0 };
	QNExtensionClassMethodInfo info;
	memset(&info, 0, sizeof(info));
	info.name = p_name;
	info.call_func = p_call;
	info.ptrcall_func = p_ptrcall;
	info.method_flags = p_flags;
	info.has_return_value = 1;
	info.return_value_info = &return_info;
	info.argument_count = p_argument_count;
	info.arguments_info = p_arguments;
	info.arguments_metadata = metadata;
	info.default_argument_count = p_default_count;
	info.default_arguments = p_defaults;
	lib.register_method(lib.library, lib.name_counter, &info);
}

static void register_classes(void) {
	QNExtensionClassCreationInfo6 base;
	memset(&base, 0, sizeof(base));
	base.is_abstract = 1;
	base.is_exposed = 1;
	lib.register_class6(lib.library, lib.name_base, lib.name_object, &base);

	QNExtensionClassCreationInfo6 counter;
	memset(&counter, 0, sizeof(counter));
	counter.is_exposed = 1;
	counter.create_instance_func = create_counter;
	counter.free_instance_func = free_counter;
	lib.register_class6(lib.library, lib.name_counter, lib.name_base, &counter);

	QNExtensionPropertyInfo arguments[3];
	property(&arguments[0], VALUE_TYPE_INT, lib.name_a);
	property(&arguments[1], VALUE_TYPE_INT, lib.name_b);
	property(&arguments[2], VALUE_TYPE_INT, lib.name_c);
	static Value defaults[2];
	defaults[0].type = VALUE_TYPE_INT;
	defaults[0].payload[0] = add_defaults[0];
	defaults[1].type = VALUE_TYPE_INT;
	defaults[1].payload[0] = add_defaults[1];
	QNExtensionVariantPtr default_pointers[2] = { &defaults[0], &defaults[1] };
	bind_method(lib.name_add, add_call, add_ptrcall, QNEXTENSION_METHOD_FLAGS_DEFAULT, VALUE_TYPE_INT, 3, arguments, 2, default_pointers);
	bind_method(lib.name_fail, fail_call, fail_ptrcall, QNEXTENSION_METHOD_FLAGS_DEFAULT, VALUE_TYPE_INT, 0, NULL, 0, NULL);
	bind_method(lib.name_has_no_instance, has_no_instance_call, has_no_instance_ptrcall, QNEXTENSION_METHOD_FLAGS_DEFAULT | QNEXTENSION_METHOD_FLAG_STATIC, VALUE_TYPE_BOOL, 0, NULL, 0, NULL);
	bind_method(lib.name_sum, sum_call, sum_ptrcall, QNEXTENSION_METHOD_FLAGS_DEFAULT | QNEXTENSION_METHOD_FLAG_VARARG, VALUE_TYPE_INT, 0, NULL, 0, NULL);
	QNExtensionPropertyInfo transform_argument;
	property(&transform_argument, VALUE_TYPE_TRANSFORM3D, lib.name_t);
	bind_method(lib.name_nudge_origin, nudge_origin_call, nudge_origin_ptrcall, QNEXTENSION_METHOD_FLAGS_DEFAULT, VALUE_TYPE_TRANSFORM3D, 1, &transform_argument, 0, NULL);

	lib.register_constant(lib.library, lib.name_counter, lib.name_empty, lib.name_limit, 99, 0);
}

/* Levels and the main loop. */

static void initialize_level(void *p_userdata, QNExtensionInitializationLevel p_level) {
	report_number("initialize ", p_level);
	if (p_level == QNEXTENSION_INITIALIZATION_CORE) {
		QNExtensionQuarnVersion2 version;
		lib.get_version2(&version);
		report_number("version hex ", version.hex);
		report(version.string);
	}
	if (p_level == QNEXTENSION_INITIALIZATION_SCENE) {
		register_classes();
		value_probe_register();
	}
}

static void deinitialize_level(void *p_userdata, QNExtensionInitializationLevel p_level) {
	report_number("deinitialize ", p_level);
	if (p_level == QNEXTENSION_INITIALIZATION_SCENE) {
		value_probe_unregister();
		/* Children before their parents. */
		lib.unregister_class(lib.library, lib.name_counter);
		lib.unregister_class(lib.library, lib.name_base);
	}
}

static void on_startup(void) {
	report("startup");
}

static void on_frame(void) {
	report("frame");
}

static void on_shutdown(void) {
	report("shutdown");
}

#define LOOK_UP(m_field, m_type, m_name) lib.m_field = (m_type)p_get_proc_address(m_name)

EXPORT QNExtensionBool extension_library_init(QNExtensionInterfaceGetProcAddress p_get_proc_address, QNExtensionClassLibraryPtr p_library, QNExtensionInitialization *r_initialization) {
	memset(&lib, 0, sizeof(lib));
	lib.library = p_library;
	LOOK_UP(print_warning, QNExtensionInterfacePrintWarning, "print_warning");
	LOOK_UP(get_version2, QNExtensionInterfaceGetQuarnVersion2, "get_quarn_version2");
	LOOK_UP(mem_alloc2, QNExtensionInterfaceMemAlloc2, "mem_alloc2");
	LOOK_UP(mem_free2, QNExtensionInterfaceMemFree2, "mem_free2");
	LOOK_UP(string_name_new, QNExtensionInterfaceStringNameNewWithLatin1Chars, "string_name_new_with_latin1_chars");
	LOOK_UP(construct_object2, QNExtensionInterfaceClassdbConstructObject2, "classdb_construct_object2");
	LOOK_UP(object_set_instance, QNExtensionInterfaceObjectSetInstance, "object_set_instance");
	LOOK_UP(register_class6, QNExtensionInterfaceClassdbRegisterExtensionClass6, "classdb_register_extension_class6");
	LOOK_UP(register_method, QNExtensionInterfaceClassdbRegisterExtensionClassMethod, "classdb_register_extension_class_method");
	LOOK_UP(register_constant, QNExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant, "classdb_register_extension_class_integer_constant");
	LOOK_UP(unregister_class, QNExtensionInterfaceClassdbUnregisterExtensionClass, "classdb_unregister_extension_class");
	LOOK_UP(register_main_loop_callbacks, QNExtensionInterfaceRegisterMainLoopCallbacks, "register_main_loop_callbacks");
	if (!extension_objects_init(p_get_proc_address, p_library)) {
		return 0;
	}
	if (!lib.print_warning || !lib.get_version2 || !lib.mem_alloc2 || !lib.mem_free2 || !lib.string_name_new || !lib.construct_object2 || !lib.object_set_instance || !lib.register_class6 || !lib.register_method || !lib.register_constant || !lib.unregister_class || !lib.register_main_loop_callbacks) {
		return 0;
	}
	if (!value_probe_init(p_get_proc_address, p_library)) {
		return 0;
	}

	lib.string_name_new(lib.name_object, "Object", 1);
	lib.string_name_new(lib.name_base, "TestBase", 1);
	lib.string_name_new(lib.name_counter, "TestCounter", 1);
	lib.string_name_new(lib.name_add, "add", 1);
	lib.string_name_new(lib.name_fail, "fail", 1);
	lib.string_name_new(lib.name_has_no_instance, "has_no_instance", 1);
	lib.string_name_new(lib.name_sum, "sum", 1);
	lib.string_name_new(lib.name_nudge_origin, "nudge_origin", 1);
	lib.string_name_new(lib.name_empty, "", 1);
	lib.string_name_new(lib.name_limit, "LIMIT", 1);
	lib.string_name_new(lib.name_a, "a", 1);
	lib.string_name_new(lib.name_b, "b", 1);
	lib.string_name_new(lib.name_c, "c", 1);
	lib.string_name_new(lib.name_t, "t", 1);

	QNExtensionMainLoopCallbacks callbacks = { on_startup, on_shutdown, on_frame };
	lib.register_main_loop_callbacks(lib.library, &callbacks);

	r_initialization->minimum_initialization_level = QNEXTENSION_INITIALIZATION_SCENE;
	r_initialization->userdata = NULL;
	r_initialization->initialize = initialize_level;
	r_initialization->deinitialize = deinitialize_level;
#ifdef QUARN_EXTENSION_FAILS
	report("refusing");
	return 0;
#else
	report("entry");
	return 1;
#endif
}
