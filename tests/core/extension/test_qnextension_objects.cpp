// A native library working with engine objects through the interface table:
// calls through method binds, destruction, singletons, instance bindings,
// class names, casts, ids and counted references; the class database;
// script instances of the library's own callbacks; custom callables; worker
// tasks, file buffers, XML from memory, image pixels and the editor hooks.
// Every entry is called from the C library of extension_library/ (its
// extension_objects.c), which the tests drive through its "objects_" hooks.

#include "core/extension/extension_library/extension_objects.h"
#include "core/extension/extension_test_support.h"
#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "core/io/xml_parser.h"
#include "core/object/class_db_bind.h"
#include "core/object/method_bind.h"
#include "core/object/object_test_support.h"
#include "core/object/script_language_extension.h"
#include "core/object/script_test_support.h"
#include "core/object/worker_thread_pool.h"

#include <dlfcn.h>

#include <cstring>

namespace {

// A counted class with one bound method and an older form of it.
class ObjectsProbe : public RefCounted {
	QNCLASS(ObjectsProbe, RefCounted);

	int64_t total = 0;

	int64_t _add_compat(int64_t p_value, int64_t p_times) { return add(p_value * p_times); }

protected:
	static void _bind_methods() { ClassDB::bind_method("add", &ObjectsProbe::add); }
	static void _bind_compatibility_methods() { ClassDB::bind_compatibility_method("add", &ObjectsProbe::_add_compat); }

public:
	int64_t add(int64_t p_value) {
		total += p_value;
		return total;
	}
};

// Registered but not exposed to scripts or libraries.
class ObjectsHidden : public ObjectsProbe {
	QNCLASS(ObjectsHidden, ObjectsProbe);
};

// A plain object that can refuse its deletion and tells whether it got the
// post-initialization notification.
class ObjectsKeeper : public Object {
	QNCLASS(ObjectsKeeper, Object);

public:
	static inline bool keep = false;
	static inline int postinitialized = 0;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			postinitialized++;
		}
		if (p_what == NOTIFICATION_PREDELETE && keep) {
			cancel_free();
		}
	}
};

const QNExtension::InitializationLevel LEVELS[] = { QNExtension::INITIALIZATION_LEVEL_CORE, QNExtension::INITIALIZATION_LEVEL_SERVERS, QNExtension::INITIALIZATION_LEVEL_SCENE };

// Storage for a value an entry constructs in place, filled with a pattern
// first: an entry that read or released what was there would fault.
template <typename T>
struct Raw {
	alignas(T) uint8_t bytes[sizeof(T)];
	Raw() { std::memset(bytes, 0xA5, sizeof(T)); }
	T &get() { return *reinterpret_cast<T *>(bytes); }
	void *ptr() { return bytes; }
	~Raw() {}
};

} // namespace

// The library loaded from the test project and raised to the scene level,
// with the test classes registered.
struct QNExtensionObjects : public ::testing::Test {
	ExtensionEnvironment env;
	void *handle = nullptr;

	void SetUp() override {
		ClassDB::register_class<ObjectsProbe>();
		ClassDB::register_internal_class<ObjectsHidden>();
		ClassDB::register_class<ObjectsKeeper>();
		ObjectsKeeper::keep = false;
		ObjectsKeeper::postinitialized = 0;
		ErrorCapture capture; // The library reports its steps.
		env.get_manager()->load_extensions();
		for (QNExtension::InitializationLevel level : LEVELS) {
			env.get_manager()->initialize_extensions(level);
		}
		handle = dlopen(env.file_path("bin/libtest_ext.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
		ASSERT_NE(handle, nullptr) << dlerror();
	}
	void TearDown() override {
		ErrorCapture capture;
		env.get_manager()->run_shutdown_callbacks();
		for (int i = 2; i >= 0; i--) {
			env.get_manager()->deinitialize_extensions(LEVELS[i]);
		}
		if (handle) {
			dlclose(handle);
		}
	}

	// A hook of the library.
	template <typename F>
	F *hook(const char *p_name) {
		void *symbol = dlsym(handle, p_name);
		EXPECT_NE(symbol, nullptr) << p_name;
		return reinterpret_cast<F *>(symbol);
	}
};

TEST_F(QNExtensionObjects, TwoTokensKeepTwoBindingsFreedOnceEach) {
	auto get = hook<void *(void *, int, QNExtensionBool)>("objects_binding_get");
	auto set = hook<void(void *, int)>("objects_binding_set");
	auto release = hook<void(void *, int)>("objects_binding_free");
	auto counts = hook<ObjectsBindingCounts *(int)>("objects_binding_counts");
	hook<void()>("objects_binding_reset")();

	Object *object = memnew(Object);
	// Without callbacks nothing is made and no slot is taken.
	EXPECT_EQ(get(object, 0, 0), nullptr);
	EXPECT_EQ(ObjectTestAccess::binding_count(object), 0u);
	EXPECT_EQ(get(object, 0, 1), counts(0));
	EXPECT_EQ(get(object, 1, 1), counts(1));
	EXPECT_EQ(get(object, 0, 1), counts(0)); // Found, not made again.
	EXPECT_EQ(get(object, 1, 0), counts(1));
	EXPECT_EQ(counts(0)->created, 1);
	EXPECT_EQ(counts(1)->created, 1);
	EXPECT_EQ(ObjectTestAccess::binding_count(object), 2u);
	memdelete(object);
	EXPECT_EQ(counts(0)->freed, 1);
	EXPECT_EQ(counts(1)->freed, 1);

	// Freeing the first binding moves the second into the first slot, where
	// setting a binding is then refused.
	object = memnew(Object);
	get(object, 0, 1);
	get(object, 1, 1);
	release(object, 0);
	EXPECT_EQ(counts(0)->freed, 2);
	EXPECT_EQ(ObjectTestAccess::binding_count(object), 1u);
	ErrorCapture capture;
	set(object, 2);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "set_instance_binding", "Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true.", "");
	EXPECT_EQ(get(object, 1, 0), counts(1));
	EXPECT_EQ(get(object, 2, 0), nullptr);
	release(object, 2); // No binding: nothing happens.
	memdelete(object);
	EXPECT_EQ(counts(1)->freed, 2);
	EXPECT_EQ(counts(2)->freed, 0);

	// Set right after creation, found by token, freed with the object.
	object = memnew(Object);
	set(object, 2);
	EXPECT_EQ(get(object, 2, 0), counts(2));
	memdelete(object);
	EXPECT_EQ(counts(2)->freed, 1);
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(QNExtensionObjects, BindingReferenceCallbacksDecideOverTheLastReference) {
	auto get = hook<void *(void *, int, QNExtensionBool)>("objects_binding_get");
	auto counts = hook<ObjectsBindingCounts *(int)>("objects_binding_counts");
	hook<void()>("objects_binding_reset")();

	Ref<ObjectsProbe> probe;
	probe.instantiate();
	get(probe.ptr(), 0, 1);
	{
		Ref<ObjectsProbe> second = probe; // 1 -> 2 -> 1.
	}
	EXPECT_EQ(counts(0)->increments, 1);
	EXPECT_EQ(counts(0)->decrements, 1);

	// A binding that answers 0 keeps the object past its last reference.
	counts(0)->allow_free = 0;
	ObjectsProbe *raw = probe.ptr();
	const ObjectID id = raw->get_instance_id();
	probe.unref();
	EXPECT_EQ(ObjectDB::get_instance(id), raw);
	EXPECT_EQ(counts(0)->freed, 0);
	memdelete(raw);
	EXPECT_EQ(counts(0)->freed, 1);

	// Any non-zero answer lets it go.
	hook<void()>("objects_binding_reset")();
	probe.instantiate();
	get(probe.ptr(), 0, 1);
	const ObjectID second_id = probe->get_instance_id();
	probe.unref();
	EXPECT_EQ(ObjectDB::get_instance(second_id), nullptr);
	EXPECT_EQ(counts(0)->freed, 1);
}

TEST_F(QNExtensionObjects, ConstructionSettingsAndRefusals) {
	auto construct = hook<void *(int, const char *)>("objects_construct");
	auto destroy = hook<void(void *)>("objects_destroy");

	// The first form notifies; the other two leave it to the library.
	Object *object = static_cast<Object *>(construct(1, "ObjectsKeeper"));
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(ObjectsKeeper::postinitialized, 1);
	destroy(object);
	object = static_cast<Object *>(construct(2, "ObjectsKeeper"));
	EXPECT_EQ(ObjectsKeeper::postinitialized, 1);
	destroy(object);
	object = static_cast<Object *>(construct(3, "ObjectsKeeper"));
	EXPECT_EQ(ObjectsKeeper::postinitialized, 1);

	// A destruction the object cancels leaves it alive.
	ObjectsKeeper::keep = true;
	const ObjectID id = object->get_instance_id();
	destroy(object);
	EXPECT_EQ(ObjectDB::get_instance(id), object);
	ObjectsKeeper::keep = false;
	destroy(object);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);

	// Counted objects: the third form hands the creation reference over.
	RefCounted *handed = static_cast<RefCounted *>(construct(3, "ObjectsProbe"));
	EXPECT_EQ(handed->get_reference_count(), 1);
	EXPECT_EQ(RefCountedTestAccess::refcount_init(handed), 0u);
	if (handed->unreference()) {
		memdelete(handed);
	}
	RefCounted *fresh = static_cast<RefCounted *>(construct(1, "ObjectsProbe"));
	EXPECT_EQ(RefCountedTestAccess::refcount_init(fresh), 1u);
	{
		Ref<RefCounted> first(fresh); // Takes the creation reference.
		EXPECT_EQ(fresh->get_reference_count(), 1);
	}

	// The library's own class, through its creation callback.
	Object *counter = static_cast<Object *>(construct(1, "TestCounter"));
	ASSERT_NE(counter, nullptr);
	EXPECT_EQ(counter->get_class(), "TestCounter");
	ErrorCapture capture;
	destroy(counter);
	capture.clear();

	EXPECT_EQ(construct(1, "NoSuchClass"), nullptr);
	EXPECT_EQ(construct(2, "ObjectsHidden"), nullptr);
	ASSERT_EQ(capture.count(), 2u);
	expect_report(capture, 0, "_instantiate_internal", "Parameter \"ti\" is null.", "Cannot get class 'NoSuchClass'.");
	expect_report(capture, 1, "_instantiate_internal", "Condition \"!ti->exposed\" is true. Returning: nullptr", "Class 'ObjectsHidden' isn't exposed.");
}

TEST_F(QNExtensionObjects, MethodBindsByHashWithTheirFallbacks) {
	auto get_bind = hook<void *(const char *, const char *, int64_t)>("objects_get_method_bind");
	auto call = hook<QNExtensionBool(const char *, const char *, int64_t, void *, const QNExtensionConstVariantPtr *, int64_t, void *, QNExtensionCallError *)>("objects_call");
	auto ptrcall = hook<QNExtensionBool(const char *, const char *, int64_t, void *, const QNExtensionConstTypePtr *, void *)>("objects_ptrcall");

	MethodBind *add = ClassDB::get_method("ObjectsProbe", "add");
	ASSERT_NE(add, nullptr);
	const int64_t hash = add->get_hash();
	const Vector<uint32_t> compat_hashes = ClassDB::get_method_compatibility_hashes("ObjectsProbe", "add");
	ASSERT_EQ(compat_hashes.size(), 1);

	EXPECT_EQ(get_bind("ObjectsProbe", "add", hash), add);
	EXPECT_EQ(get_bind("ObjectsHidden", "add", hash), add); // Declared on an ancestor.
	MethodBind *older = static_cast<MethodBind *>(get_bind("ObjectsProbe", "add", compat_hashes[0]));
	ASSERT_NE(older, nullptr);
	EXPECT_NE(older, add);
	EXPECT_EQ(older->get_argument_count(), 2);

	// A legacy hash of the table finds the current method, also with upper
	// bits set (only the lower 32 bits are asked).
	MethodBind *connect = ClassDB::get_method("Object", "connect");
	ASSERT_NE(connect, nullptr);
	EXPECT_EQ(get_bind("Object", "connect", 1469446357), connect);
	EXPECT_EQ(get_bind("Object", "connect", (int64_t(1) << 32) | 1469446357), connect);

	ErrorCapture capture;
	EXPECT_EQ(get_bind("ObjectsProbe", "add", (int64_t(1) << 40) | hash), nullptr); // Upper bits never match.
	EXPECT_EQ(get_bind("ObjectsProbe", "add", 12345), nullptr);
	EXPECT_EQ(get_bind("ObjectsProbe", "no_such_method", hash), nullptr);
	ASSERT_EQ(capture.count(), 3u);
	const std::string changed = "Method 'ObjectsProbe.add' has changed and no compatibility fallback has been provided. Please open an issue.";
	expect_report(capture, 0, "qnextension_classdb_get_method_bind", changed, "");
	expect_report(capture, 1, "qnextension_classdb_get_method_bind", changed, "");
	expect_report(capture, 2, "qnextension_classdb_get_method_bind", "Parameter \"mb\" is null.", "");
	capture.clear();

	// Calls with values (into raw storage) and with pointers.
	Ref<ObjectsProbe> probe;
	probe.instantiate();
	const Variant five = 5;
	const QNExtensionConstVariantPtr args[1] = { &five };
	Raw<Variant> ret;
	QNExtensionCallError error = { -1, -1, -1 };
	ASSERT_TRUE(call("ObjectsProbe", "add", hash, probe.ptr(), args, 1, ret.ptr(), &error));
	EXPECT_EQ(ret.get(), Variant(5));
	EXPECT_EQ(error.error, QNEXTENSION_CALL_OK);
	ret.get().~Variant();
	// Too few arguments; no error record asked for.
	ASSERT_TRUE(call("ObjectsProbe", "add", hash, probe.ptr(), nullptr, 0, ret.ptr(), &error));
	EXPECT_EQ(error.error, QNEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	ret.get().~Variant();
	ASSERT_TRUE(call("ObjectsProbe", "add", hash, probe.ptr(), args, 1, ret.ptr(), nullptr));
	EXPECT_EQ(ret.get(), Variant(10));
	ret.get().~Variant();

	const int64_t two = 2;
	const QNExtensionConstTypePtr pointer_args[1] = { &two };
	int64_t total = 0;
	ASSERT_TRUE(ptrcall("ObjectsProbe", "add", hash, probe.ptr(), pointer_args, &total));
	EXPECT_EQ(total, 12);
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(QNExtensionObjects, NamesCastsIdsSingletonsAndStructures) {
	auto class_name = hook<QNExtensionBool(const void *, QNExtensionBool, void *)>("objects_class_name");
	auto cast_to = hook<void *(const void *, const char *)>("objects_cast_to");
	auto class_tag = hook<void *(const char *)>("objects_class_tag");
	auto from_id = hook<void *(uint64_t)>("objects_from_id");
	auto id_of = hook<uint64_t(const void *)>("objects_id");
	auto singleton = hook<void *(const char *)>("objects_singleton");
	auto struct_size = hook<uint64_t(const char *)>("objects_native_struct_size");
	auto construct = hook<void *(int, const char *)>("objects_construct");
	auto destroy = hook<void(void *)>("objects_destroy");

	// An unexposed class is seen as its nearest exposed ancestor; the
	// library's own class under its own name.
	Ref<ObjectsHidden> hidden;
	hidden.instantiate();
	Raw<StringName> name;
	ASSERT_TRUE(class_name(hidden.ptr(), 1, name.ptr()));
	EXPECT_EQ(name.get(), StringName("ObjectsProbe"));
	name.get().~StringName();
	Object *counter = static_cast<Object *>(construct(1, "TestCounter"));
	ASSERT_TRUE(class_name(counter, 1, name.ptr()));
	EXPECT_EQ(name.get(), StringName("TestCounter"));
	name.get().~StringName();
	EXPECT_FALSE(class_name(nullptr, 1, name.ptr()));

	// Casts by class tag; tags are stable and unknown names have none.
	EXPECT_EQ(class_tag("ObjectsProbe"), class_tag("ObjectsProbe"));
	EXPECT_NE(class_tag("ObjectsProbe"), nullptr);
	EXPECT_EQ(class_tag("NoSuchClass"), nullptr);
	EXPECT_EQ(cast_to(hidden.ptr(), "ObjectsProbe"), hidden.ptr());
	EXPECT_EQ(cast_to(hidden.ptr(), "Object"), hidden.ptr());
	EXPECT_EQ(cast_to(hidden.ptr(), "Resource"), nullptr);
	EXPECT_EQ(cast_to(hidden.ptr(), "NoSuchClass"), nullptr);
	EXPECT_EQ(cast_to(nullptr, "Object"), nullptr);
	EXPECT_EQ(cast_to(counter, "Object"), counter);

	// Ids both ways; a freed object's id finds nothing.
	const uint64_t id = id_of(counter);
	EXPECT_EQ(id, uint64_t(counter->get_instance_id()));
	EXPECT_EQ(from_id(id), counter);
	ErrorCapture capture;
	destroy(counter);
	capture.clear();
	EXPECT_EQ(from_id(id), nullptr);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(from_id((uint64_t(1) << 24) - 1), nullptr); // A slot past the table.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "get_instance");

	// Singletons by name.
	Object *service = memnew(Object);
	Engine::get_singleton()->add_singleton(Engine::Singleton("ObjectsService", service));
	EXPECT_EQ(singleton("ObjectsService"), service);
	capture.clear();
	EXPECT_EQ(singleton("NoSuchService"), nullptr);
	EXPECT_EQ(capture.count(), 1u);
	Engine::get_singleton()->remove_singleton("ObjectsService");
	memdelete(service);

	// Native structure sizes.
	ClassDB::register_native_struct("ObjectsPair", "int first;int second", 8);
	EXPECT_EQ(struct_size("ObjectsPair"), 8u);
	capture.clear();
	EXPECT_EQ(struct_size("NoSuchStruct"), 0u);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "get_native_struct_size", "Condition \"!native_structs.has(p_name)\" is true. Returning: 0", "");
}

TEST_F(QNExtensionObjects, CountedReferencesThroughTheirHolder) {
	auto ref_get = hook<void *(const void *)>("objects_ref_get");
	auto ref_set = hook<void(void *, void *)>("objects_ref_set");
	auto construct = hook<void *(int, const char *)>("objects_construct");

	Ref<RefCounted> holder;
	RefCounted *first = static_cast<RefCounted *>(construct(1, "ObjectsProbe"));
	ref_set(&holder, first);
	EXPECT_EQ(holder.ptr(), first);
	EXPECT_EQ(first->get_reference_count(), 1); // The creation reference, taken over.
	EXPECT_EQ(ref_get(&holder), first);
	EXPECT_EQ(ref_get(nullptr), nullptr);
	ref_set(&holder, first); // Already held: the count stays.
	EXPECT_EQ(first->get_reference_count(), 1);

	// Another counted object replaces it; the last reference frees it.
	const ObjectID first_id = first->get_instance_id();
	Ref<ObjectsProbe> kept;
	kept.instantiate();
	ref_set(&holder, kept.ptr());
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);
	EXPECT_EQ(kept->get_reference_count(), 2);

	// An object that is not counted clears the holder.
	Object *plain = memnew(Object);
	ref_set(&holder, plain);
	EXPECT_TRUE(holder.is_null());
	EXPECT_EQ(kept->get_reference_count(), 1);
	memdelete(plain);
	ref_set(&holder, nullptr);
	EXPECT_TRUE(holder.is_null());

	ErrorCapture capture;
	ref_set(nullptr, kept.ptr());
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "qnextension_ref_set_object", "Parameter \"ref\" is null.", "");
	EXPECT_EQ(kept->get_reference_count(), 1);
}

TEST_F(QNExtensionObjects, ScriptInstancesOfEveryRecordForm) {
	auto create = hook<void *(int, int64_t *)>("objects_script_instance_create");
	auto set_instance = hook<void(void *, void *)>("objects_set_script_instance");
	auto get_instance = hook<void *(const void *, void *)>("objects_get_script_instance");
	auto has_method = hook<QNExtensionBool(const void *, const char *)>("objects_has_script_method");
	auto call_method = hook<void(void *, const char *, const QNExtensionConstVariantPtr *, int64_t, void *, QNExtensionCallError *)>("objects_call_script_method");
	ObjectsScriptEvents *events = hook<ObjectsScriptEvents *()>("objects_script_events")();
	auto reset = hook<void(void *)>("objects_script_reset");

	TestLanguage *language = memnew(TestLanguage);
	TestLanguage *other_language = memnew(TestLanguage);
	reset(language);

	int64_t data = 40;
	for (int version = 1; version <= 3; version++) {
		SCOPED_TRACE(version);
		reset(language);
		Object *object = memnew(Object);
		void *instance = create(version, &data);
		set_instance(object, instance);
		set_instance(object, instance); // Already attached: kept, not freed.
		EXPECT_EQ(events->frees, 0);

		// The library finds its instance through its language only.
		EXPECT_EQ(get_instance(object, language), &data);
		EXPECT_EQ(get_instance(object, other_language), nullptr);
		EXPECT_EQ(get_instance(object, nullptr), nullptr);
		EXPECT_EQ(get_instance(nullptr, language), nullptr);

		// Calls by name reach the instance first.
		EXPECT_TRUE(has_method(object, "ping"));
		EXPECT_FALSE(has_method(object, "pong"));
		const Variant a = 1, b = 2;
		const QNExtensionConstVariantPtr args[2] = { &a, &b };
		Raw<Variant> ret;
		QNExtensionCallError error = { -1, -1, -1 };
		call_method(object, "ping", args, 2, ret.ptr(), &error);
		EXPECT_EQ(ret.get(), Variant(42));
		EXPECT_EQ(error.error, QNEXTENSION_CALL_OK);
		ret.get().~Variant();
		call_method(object, "pong", args, 2, ret.ptr(), nullptr);
		EXPECT_EQ(ret.get(), Variant());
		ret.get().~Variant();

		// Notifications: the older records' callback has no reversed flag.
		object->notification(77, true);
		EXPECT_EQ(events->last_notification, 77);
		EXPECT_EQ(events->notifications, version == 1 ? 0 : 1);
		EXPECT_EQ(events->legacy_notifications, version == 1 ? 1 : 0);
		EXPECT_EQ(events->last_reversed, version == 1 ? 0 : 1);

		// Lists are freed through the callback of the record's form.
		ScriptInstance *script_instance = object->get_script_instance();
		List<PropertyInfo> properties;
		script_instance->get_property_list(&properties);
		List<MethodInfo> methods;
		script_instance->get_method_list(&methods);
		EXPECT_EQ(events->property_list_frees, version == 3 ? 1 : 0);
		EXPECT_EQ(events->legacy_property_list_frees, version == 3 ? 0 : 1);
		EXPECT_EQ(events->method_list_frees, version == 3 ? 1 : 0);
		EXPECT_EQ(events->legacy_method_list_frees, version == 3 ? 0 : 1);

		// Absent callbacks answer neutrally; the second form's pointers at
		// bytes 32 and 96 are never called.
		bool valid = true;
		EXPECT_EQ(script_instance->get_property_type("speed", &valid), Variant::NIL);
		EXPECT_TRUE(valid);
		PropertyInfo info(Variant::INT, "speed");
		script_instance->validate_property(info);
		EXPECT_EQ(info.name, "speed");
		EXPECT_EQ(events->forbidden_calls, 0);

		set_instance(object, nullptr);
		EXPECT_EQ(events->frees, 1);
		memdelete(object);
	}

	// Without a decrement callback the last reference does not free the
	// owner.
	reset(language);
	Ref<ObjectsProbe> probe;
	probe.instantiate();
	set_instance(probe.ptr(), create(3, &data));
	ObjectsProbe *raw = probe.ptr();
	probe.unref();
	EXPECT_EQ(ObjectDB::get_instance(raw->get_instance_id()), raw);
	memdelete(raw);
	EXPECT_EQ(events->frees, 1);

	ErrorCapture capture;
	void *orphan = create(3, &data);
	set_instance(nullptr, orphan);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "qnextension_object_set_script_instance", "Parameter \"p_object\" is null.", "");
	memdelete(static_cast<ScriptInstance *>(orphan));
	EXPECT_EQ(events->frees, 2);

	memdelete(other_language);
	memdelete(language);
}

TEST_F(QNExtensionObjects, PlaceholdersAreMadeAndUpdated) {
	auto create_placeholder = hook<void *(void *, void *, void *)>("objects_placeholder_create");
	auto update = hook<void(void *, const void *, const void *)>("objects_placeholder_update");
	auto set_instance = hook<void(void *, void *)>("objects_set_script_instance");
	auto get_instance = hook<void *(const void *, void *)>("objects_get_script_instance");
	auto create = hook<void *(int, int64_t *)>("objects_script_instance_create");
	auto reset = hook<void(void *)>("objects_script_reset");

	TestLanguage *language = memnew(TestLanguage);
	Ref<TestScript> script;
	script.instantiate();
	Object *owner = memnew(Object);
	void *placeholder = create_placeholder(language, script.ptr(), owner);
	set_instance(owner, placeholder);
	ScriptInstance *instance = owner->get_script_instance();
	EXPECT_TRUE(instance->is_placeholder());
	EXPECT_EQ(instance->get_script(), script);
	EXPECT_EQ(instance->get_language(), language);
	// A placeholder of the language has no instance of the library's.
	EXPECT_EQ(get_instance(owner, language), nullptr);

	Array properties;
	properties.push_back(Dictionary(PropertyInfo(Variant::INT, "speed")));
	Dictionary values;
	values["speed"] = 7;
	values["ignored"] = 1;
	update(placeholder, &properties, &values);
	Variant value;
	EXPECT_TRUE(instance->get("speed", value));
	EXPECT_EQ(value, Variant(7));
	EXPECT_FALSE(instance->get("ignored", value));

	// Anything but a placeholder is refused and left as it was.
	reset(language);
	int64_t data = 0;
	ScriptInstance *not_placeholder = static_cast<ScriptInstance *>(create(3, &data));
	ErrorCapture capture;
	update(not_placeholder, &properties, &values);
	update(nullptr, &properties, &values);
	ASSERT_EQ(capture.count(), 2u);
	for (size_t i = 0; i < 2; i++) {
		expect_report(capture, i, "qnextension_placeholder_script_instance_update", "Parameter \"placeholder\" is null.", "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");
	}
	memdelete(not_placeholder);

	// Without a script.
	Object *bare_owner = memnew(Object);
	set_instance(bare_owner, create_placeholder(language, nullptr, bare_owner));
	EXPECT_TRUE(bare_owner->get_script_instance()->get_script().is_null());
	memdelete(bare_owner);

	memdelete(owner);
	EXPECT_EQ(script->erased_placeholders, 1);
	memdelete(language);
}

TEST_F(QNExtensionObjects, CustomCallablesHashCompareAndCall) {
	auto create = hook<void(int, int, void *, int, uint64_t, void *)>("objects_callable_create");
	auto create_empty = hook<void(void *)>("objects_callable_create_empty");
	auto userdata = hook<void *(const void *, int)>("objects_callable_userdata");
	ObjectsCallableEvents *events = hook<ObjectsCallableEvents *()>("objects_callable_events")();
	std::memset(events, 0, sizeof(*events));

	auto make = [&](int p_version, int p_flags, uintptr_t p_userdata, int p_token = 0, uint64_t p_object = 0) {
		Raw<Callable> raw;
		create(p_version, p_flags, reinterpret_cast<void *>(p_userdata), p_token, p_object, raw.ptr());
		Callable callable = raw.get();
		raw.get().~Callable();
		return callable;
	};

	// Null call and null user data, no callbacks.
	{
		Raw<Callable> raw;
		create_empty(raw.ptr());
		Callable empty = raw.get();
		raw.get().~Callable();
		ASSERT_TRUE(empty.is_custom());
		EXPECT_EQ(empty.get_custom()->hash(), 0xAE289B01u);
		EXPECT_EQ(empty.get_custom()->get_as_text(), "<CallableCustom>");
		EXPECT_FALSE(empty.get_custom()->is_valid());
	}

	// Without a hash or comparison callback: the call callback and the user
	// data decide.
	const Callable a = make(2, 0, 2);
	EXPECT_EQ(a.get_custom()->hash(), make(2, 0, 2).get_custom()->hash());
	EXPECT_NE(a.get_custom()->hash(), make(2, 0, 4).get_custom()->hash());
	EXPECT_EQ(a, make(2, 0, 2));
	EXPECT_NE(a, make(2, 0, 4));
	EXPECT_TRUE(make(2, 0, 2) < make(2, 0, 4));
	EXPECT_EQ(make(2, OBJECTS_CALLABLE_HASH, 2).get_custom()->hash(), 0x1234u);

	// With comparison callbacks (equal by parity, ordered backwards); a
	// callable without them never equals one with them.
	EXPECT_EQ(make(2, OBJECTS_CALLABLE_EQUAL, 2), make(2, OBJECTS_CALLABLE_EQUAL, 4));
	EXPECT_NE(make(2, OBJECTS_CALLABLE_EQUAL, 2), make(2, OBJECTS_CALLABLE_EQUAL, 3));
	EXPECT_NE(make(2, OBJECTS_CALLABLE_EQUAL, 2), make(2, 0, 2));
	EXPECT_GE(events->equal_calls, 2);
	EXPECT_TRUE(make(2, OBJECTS_CALLABLE_LESS, 4) < make(2, OBJECTS_CALLABLE_LESS, 2));
	EXPECT_GE(events->less_calls, 1);

	// Text.
	EXPECT_EQ(make(2, 0, 1).get_custom()->get_as_text(), "<CallableCustom>");
	EXPECT_EQ(make(2, OBJECTS_CALLABLE_TO_STRING_REFUSES, 1).get_custom()->get_as_text(), "<CallableCustom>");
	EXPECT_EQ(make(2, OBJECTS_CALLABLE_TO_STRING, 1).get_custom()->get_as_text(), "");

	// Validity.
	EXPECT_TRUE(make(2, 0, 1).get_custom()->is_valid());
	EXPECT_TRUE(make(2, OBJECTS_CALLABLE_IS_VALID_TRUE, 1).get_custom()->is_valid());
	EXPECT_FALSE(make(2, OBJECTS_CALLABLE_IS_VALID_FALSE, 1).get_custom()->is_valid());
	EXPECT_FALSE(make(2, OBJECTS_CALLABLE_IS_VALID_TRUE | OBJECTS_CALLABLE_NO_CALL, 1).get_custom()->is_valid());

	// Argument counts: only the second form can answer.
	bool valid = true;
	EXPECT_EQ(make(1, OBJECTS_CALLABLE_ARGUMENT_COUNT, 1).get_custom()->get_argument_count(valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(make(2, OBJECTS_CALLABLE_ARGUMENT_COUNT, 1).get_custom()->get_argument_count(valid), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(make(2, 0, 1).get_custom()->get_argument_count(valid), 0);
	EXPECT_FALSE(valid);

	// A call: the library's error record comes back whole.
	const Callable callable = make(2, 0, 1, 0, 99);
	EXPECT_EQ(callable.get_custom()->get_object(), ObjectID(uint64_t(99)));
	EXPECT_EQ(callable.get_method(), StringName());
	const Variant x = 1, y = 2;
	const Variant *args[2] = { &x, &y };
	Variant result;
	Callable::CallError error;
	callable.get_custom()->call(args, 2, result, error);
	EXPECT_EQ(result, Variant(2));
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.argument, 7);
	EXPECT_EQ(error.expected, 9);
	EXPECT_EQ(events->calls, 1);

	// The user data back, only for the library's own kind and token.
	EXPECT_EQ(userdata(&callable, 0), reinterpret_cast<void *>(uintptr_t(1)));
	EXPECT_EQ(userdata(&callable, 1), nullptr);
	Object *object = memnew(Object);
	const Callable standard(object, "free");
	EXPECT_EQ(userdata(&standard, 0), nullptr);
	const Callable bound = callable.bind(5);
	EXPECT_EQ(userdata(&bound, 0), nullptr);
	memdelete(object);

	// The free callback runs once, when the last copy goes.
	{
		const Callable freed = make(1, OBJECTS_CALLABLE_FREE, 1);
		const Callable copy = freed;
	}
	EXPECT_EQ(events->frees, 1);
}

TEST_F(QNExtensionObjects, WorkerTasksRunThroughTheLibrary) {
	auto group_task = hook<int64_t(void *, int32_t, int32_t, const void *)>("objects_group_task");
	auto group_hits = hook<int32_t(uint32_t)>("objects_group_hits");
	auto task = hook<int64_t(void *, const void *)>("objects_task");
	auto task_runs = hook<int32_t()>("objects_task_runs");

	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(3);
	const String description = "objects";

	const int64_t group = group_task(pool, 10, 3, &description);
	ASSERT_GE(group, 0);
	pool->wait_for_group_task_completion(group);
	for (uint32_t i = 0; i < 10; i++) {
		EXPECT_EQ(group_hits(i), 1) << i;
	}
	EXPECT_EQ(group_hits(10), 0);
	// As many tasks as threads.
	const int64_t all_threads = group_task(pool, 20, -1, &description);
	pool->wait_for_group_task_completion(all_threads);
	for (uint32_t i = 0; i < 20; i++) {
		EXPECT_EQ(group_hits(i), 1) << i;
	}

	ErrorCapture capture;
	EXPECT_EQ(group_task(pool, -1, 3, &description), -1);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "_add_group_task", "Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID", "");

	const int64_t id = task(pool, &description);
	ASSERT_GE(id, 0);
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	EXPECT_EQ(task_runs(), 1);
	memdelete(pool);
}

TEST_F(QNExtensionObjects, FileBuffersXmlImagesAndEditorHooks) {
	auto store = hook<QNExtensionBool(void *, const uint8_t *, uint64_t)>("objects_file_store");
	auto load = hook<uint64_t(const void *, uint8_t *, uint64_t)>("objects_file_get");
	auto xml_open = hook<int32_t(void *, const uint8_t *, uint64_t)>("objects_xml_open");
	auto poke = hook<void(void *, uint64_t, uint8_t)>("objects_image_poke");
	auto pixels = hook<const uint8_t *(void *)>("objects_image_pixels");

	// File buffers through a memory file.
	uint8_t storage[8] = {};
	Ref<FileAccessMemory> file;
	file.instantiate();
	ASSERT_EQ(file->open_memory(storage, sizeof(storage)), OK);
	const uint8_t bytes[4] = { 1, 2, 3, 4 };
	EXPECT_TRUE(store(file.ptr(), bytes, 4));
	EXPECT_TRUE(store(file.ptr(), nullptr, 0));
	EXPECT_EQ(storage[3], 4);
	file->seek(6);
	uint8_t read[4] = {};
	ErrorCapture capture;
	EXPECT_EQ(load(file.ptr(), read, 4), 2u); // Only two bytes are left.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
	file->seek(0);
	EXPECT_EQ(load(file.ptr(), read, 4), 4u);
	EXPECT_EQ(std::memcmp(read, bytes, 4), 0);
	capture.clear();
	EXPECT_FALSE(store(file.ptr(), nullptr, 3));
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "store_buffer", "Parameter \"p_src\" is null.", "");
	capture.clear();

	// XML parsed in place from the library's buffer.
	Ref<XMLParser> parser;
	parser.instantiate();
	uint8_t xml[] = { '<', 'a', '>', '<', 'b', '/', '>', '<', '/', 'a', '>' };
	EXPECT_EQ(xml_open(parser.ptr(), xml, 0), 30);
	EXPECT_EQ(xml_open(parser.ptr(), nullptr, 5), 30);
	ASSERT_EQ(capture.count(), 2u);
	expect_report(capture, 0, "_open_buffer", "Condition \"p_size == 0\" is true. Returning: ERR_INVALID_DATA", "");
	expect_report(capture, 1, "_open_buffer", "Parameter \"p_buffer\" is null.", "");
	EXPECT_EQ(xml_open(parser.ptr(), xml, sizeof(xml)), int32_t(OK));
	xml[1] = 'c'; // Not copied: the parser reads the buffer as it is now.
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), "c");
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), "b");
	parser->close();

	// Image pixels: writing makes them the image's own.
	Vector<uint8_t> data;
	data.resize(4);
	data.fill(10);
	Ref<Image> image = memnew(Image(2, 2, false, Image::FORMAT_L8, data));
	Ref<Image> copy = memnew(Image(2, 2, false, Image::FORMAT_L8, data));
	poke(image.ptr(), 1, 99);
	EXPECT_EQ(image->get_data()[1], 99);
	EXPECT_EQ(copy->get_data()[1], 10);
	EXPECT_EQ(data[1], 10);
	EXPECT_EQ(pixels(image.ptr())[1], 99);
	EXPECT_EQ(pixels(copy.ptr()), copy->get_data().ptr());
	Ref<Image> empty = memnew(Image);
	EXPECT_EQ(pixels(empty.ptr()), nullptr);

	// No editor: the hooks take anything and do nothing.
	hook<void()>("objects_editor_hooks")();
	EXPECT_EQ(capture.count(), 2u);
}
