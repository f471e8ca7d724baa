#pragma once

// ClassDB: the process-wide registry of engine classes. Each class enters
// itself here the first time it is initialised (parents first), under its
// name and with its type record; the registration templates then mark it
// instantiable, abstract, internal or custom-instanced, and native
// extensions add classes at run time. The registry answers what is asked of
// a class by name: does it exist, its parent, may it be instantiated, create
// one, and which methods, properties, signals and constants it has. Side
// tables: old class names and their replacements, resource file extensions,
// native structure descriptions and a cache of property defaults.
//
// A class binds its members in its _bind_methods:
//
//     void Gadget::_bind_methods() {
//         ClassDB::bind_method("set_size", &Gadget::set_size, Variant(1));
//         ClassDB::bind_method("get_size", &Gadget::get_size);
//         ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "size"), "set_size", "get_size");
//         ClassDB::add_signal(get_class_static(), MethodInfo("resized"));
//         QUARN_BIND_ENUM_CONSTANT(SIZE_SMALL);
//     }
//
// The method-binding templates (bind_method and its relatives) are defined in
// core/object/class_db_bind.h: include it in the sources that bind methods.
//
// Threads: one reader/writer lock guards the class table and its records;
// queries take it shared, changes exclusive. A thread keeps its own lock
// state, so nested requests take nothing, and a thread that holds the read
// lock must not ask for the write lock (that stops the program). A class's
// first initialisation takes the class's own lock, then the registry's;
// nothing takes a class's lock while it holds the registry's. The property
// get and set paths, has_method and the side tables take no lock: they
// assume the classes they touch are registered already.

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/qntype.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"

class Array;
class MethodBind;
struct ObjectQNExtension;

class ClassDB {
public:
	enum APIType : int32_t {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE,
	};

	struct PropertyAccessors {
		int32_t index = -1;
		StringName setter;
		StringName getter;
		MethodBind *setter_bind = nullptr;
		MethodBind *getter_bind = nullptr;
		Variant::Type type = Variant::NIL;
	};

	struct ClassRecord {
		APIType api = API_NONE;
		ClassRecord *parent_record = nullptr;
		// The class's identity marker (the address of a per-class static).
		void *class_tag = nullptr;
		const QNType *qntype = nullptr;
		ObjectQNExtension *qnextension = nullptr;
		HashMap<StringName, MethodBind *> method_map;
		HashMap<StringName, LocalVector<MethodBind *>> compat_method_map;
		List<PropertyInfo> property_list;
		HashMap<StringName, PropertyInfo> property_map;
		AHashMap<StringName, PropertyAccessors> property_accessors;
		HashMap<StringName, Vector<uint32_t>> virtual_compat_hashes;
		bool disabled = false;
		bool exposed = false;
		bool reloadable = false;
		bool is_virtual = false;
		bool is_runtime = false;
		Object *(*creation_func)(bool p_notify_postinitialize) = nullptr;
	};

	struct NativeStruct {
		String ccode;
		uint64_t struct_size = 0;
	};

	// Holds the registry lock for a scope: READ or WRITE. Nested holds on one
	// thread take nothing; asking for WRITE while holding READ stops the
	// program.
	class Lock {
	public:
		enum Mode {
			NONE,
			READ,
			WRITE,
		};

	private:
		Mode taken = NONE;

	public:
		explicit Lock(Mode p_mode);
		~Lock();
		Lock(const Lock &) = delete;
		Lock &operator=(const Lock &) = delete;
	};

private:
	static HashMap<StringName, ClassRecord> classes;
	static HashMap<StringName, StringName> compatibility_classes;
	static HashMap<StringName, StringName> resource_extensions;
	static HashMap<StringName, NativeStruct> native_structs;
	static HashMap<StringName, HashMap<StringName, Variant>> default_values;
	static HashSet<StringName> defaults_cached;
	static APIType current_api;
	// The static type-record slots of the native classes, deleted and
	// emptied at clean-up, and the initialised flags that go with them.
	static LocalVector<std::atomic<QNType *> *> autorelease_pool;
	static LocalVector<std::atomic<bool> *> initialized_flags;

	friend void _initialize_class_static(std::atomic<bool> &r_initialized, Mutex &p_lock, void (*p_parent_initialize)(), const QNType &p_type, const QNType *p_super, void (*p_bind)(), void (*p_bind_compat)());
	friend struct ClassDBTestAccess;

	static Object *_instantiate_internal(const StringName &p_class, bool p_require_real_class, bool p_notify_postinitialize, bool p_exposed_only, bool p_initialize_ref);
	static bool _can_instantiate(const ClassRecord *p_record, bool p_exposed_only);
	static ClassRecord *_get_instantiable_record(const StringName &p_class, bool p_exposed_only);
	static void _bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility);
	static void _bind_compatibility(ClassRecord *p_type, MethodBind *p_method);
	static MethodInfo _method_info_from_bind(const MethodBind *p_method);
	// Gathers the property defaults of a class once (from a sample object).
	static void _gather_property_defaults(const StringName &p_class);

public:
	/* Registration */

	// Enters a class with its type record and the super type's record (none
	// for Object). A name already present is reported and changes nothing.
	static void _add_class(const QNType &p_type, const QNType *p_super_type);
	static void _add_type_to_autorelease_pool(std::atomic<QNType *> *p_slot);

	// Allocates and constructs a T, runs its type initialisation and, with
	// the flag, its post-initialisation.
	template <typename T>
	static Object *creator(bool p_notify_postinitialize) {
		T *object = new ("") T;
		if (!object) {
			return nullptr;
		}
		Object *base = object;
		base->_init_type();
		if (p_notify_postinitialize) {
			base->_after_construct();
		}
		return base;
	}

	// The registration templates' common steps: the class's record, then
	// the record's identity. The class is initialised (entered on first use)
	// before the registry lock is taken, as every initialisation does: its
	// own lock first, then the registry's.
	template <typename T>
	static ClassRecord *_get_class_record() {
		return classes.getptr(T::get_qntype_static().get_name());
	}
	template <typename T>
	static void _stamp_class_record(ClassRecord *p_record) {
		p_record->class_tag = T::get_class_ptr_static();
		p_record->api = current_api;
	}

	// Instantiable and exposed; p_virtual marks an overridable base.
	template <typename T>
	static void register_class(bool p_virtual = false) {
		T::initialize_class();
		Lock lock(Lock::WRITE);
		ClassRecord *t = _get_class_record<T>();
		ERR_FAIL_NULL(t);
		t->creation_func = &creator<T>;
		t->exposed = true;
		t->is_virtual = p_virtual;
		_stamp_class_record<T>(t);
		T::_register_class_data();
	}

	// Exposed, never instantiated.
	template <typename T>
	static void register_abstract_class() {
		T::initialize_class();
		Lock lock(Lock::WRITE);
		ClassRecord *t = _get_class_record<T>();
		ERR_FAIL_NULL(t);
		t->exposed = true;
		_stamp_class_record<T>(t);
	}

	// Instantiable, but not visible to scripts.
	template <typename T>
	static void register_internal_class() {
		T::initialize_class();
		Lock lock(Lock::WRITE);
		ClassRecord *t = _get_class_record<T>();
		ERR_FAIL_NULL(t);
		t->creation_func = &creator<T>;
		t->exposed = false;
		t->is_virtual = false;
		_stamp_class_record<T>(t);
	}

	// Exposed and created by the class's own factory,
	// T::_create_custom_instance(bool p_notify_postinitialize).
	template <typename T>
	static void register_custom_instance_class() {
		T::initialize_class();
		Lock lock(Lock::WRITE);
		ClassRecord *t = _get_class_record<T>();
		ERR_FAIL_NULL(t);
		t->creation_func = &T::_create_custom_instance;
		t->exposed = true;
		_stamp_class_record<T>(t);
		T::_register_class_data();
	}

	// Enters a class that a native extension defines (its type record made
	// and initialised already).
	static void register_extension_class(ObjectQNExtension *p_extension);
	// Removes an extension class, deleting its method binds when asked.
	static void unregister_extension_class(const StringName &p_class, bool p_free_method_binds = true);

	static void set_current_api(APIType p_api) { current_api = p_api; }
	static APIType get_current_api() { return current_api; }
	static uint64_t get_api_hash(APIType p_api) { return 0; }

	/* Instantiation */

	static Object *instantiate(const StringName &p_class);
	// The same, for callers that need a real class.
	static Object *instantiate_strict(const StringName &p_class);
	static Object *instantiate_without_notification(const StringName &p_class);
	// A reference-counted result has taken its first reference already.
	static Object *instantiate_initialized_reference(const StringName &p_class);
	// Also classes that are not exposed.
	static Object *instantiate_any(const StringName &p_class);
	static bool can_instantiate(const StringName &p_class);
	static bool is_abstract(const StringName &p_class);
	static bool is_virtual(const StringName &p_class);
	// Makes p_object an instance of an extension class.
	static void set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance);

	/* Class queries */

	static bool class_exists(const StringName &p_class);
	// Appends every class name, the appended names sorted by text.
	static void get_class_list(LocalVector<StringName> &p_classes);
	static void get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes);
	static void get_direct_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes);
	static StringName get_parent_class(const StringName &p_class);
	static StringName get_parent_class_or_empty(const StringName &p_class);
	// Whether p_inherits is the class itself or one of its ancestors; false
	// for a class that is not registered.
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	// Appends the class's name, then its ancestors' up to Object.
	static bool get_inheritance_chain(const StringName &p_class, Vector<StringName> &r_result);
	static APIType get_api_type(const StringName &p_class);
	static const QNType *get_qntype(const StringName &p_class);
	static bool is_extension_class(const StringName &p_class);
	static bool is_class_exposed(const StringName &p_class);
	static bool is_class_reloadable(const StringName &p_class);
	static bool is_class_runtime(const StringName &p_class);
	static bool is_class_enabled(const StringName &p_class);
	static void set_class_enabled(const StringName &p_class, bool p_enable);
	// The record of a class, or null. Call it under a Lock.
	static ClassRecord *get_class_record(const StringName &p_class);

	/* Side tables */

	static void add_compatibility_class(const StringName &p_class, const StringName &p_fallback);
	static StringName get_compatibility_class(const StringName &p_class);
	// The name itself when registered, else its replacement when one exists.
	static StringName get_compatibility_remapped_class(const StringName &p_class);
	// The first class to record an extension keeps it.
	static void add_resource_base_extension(const StringName &p_extension, const StringName &p_class);
	static void get_resource_base_extensions(List<String> *p_extensions);
	static bool is_resource_extension(const StringName &p_extension);
	// The extensions of every class related to p_class either way.
	static void get_extensions_for_type(const StringName &p_class, List<String> *p_extensions);
	static void register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size);
	static void get_native_struct_list(List<StringName> *r_names);
	static String get_native_struct_code(const StringName &p_name);
	static uint64_t get_native_struct_size(const StringName &p_name);
	static void set_property_default(const StringName &p_class, const StringName &p_name, const Variant &p_value);
	// The default of a stored or edited property, from a sample object of
	// the class (made once per class) or set_property_default.
	static Variant get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid = nullptr);
	static void cleanup_defaults();
	// The shared read-only empty array that stands for "no array passed".
	static const Array &get_default_array_argument();
	static bool is_default_array_argument(const Array &p_array);

	/* Methods (core/object/class_db_bind.h holds the binding templates) */

	template <typename M, typename... VarArgs>
	static MethodBind *bind_method(const char *p_name, M p_method, VarArgs... p_defaults);
	template <typename M, typename... VarArgs>
	static MethodBind *bind_compatibility_method(const char *p_name, M p_method, VarArgs... p_defaults);
	template <typename M, typename... VarArgs>
	static MethodBind *bind_static_method(const StringName &p_class, const char *p_name, M p_method, VarArgs... p_defaults);
	// p_method is a member taking (const Variant **, int, Callable::CallError &).
	template <typename M>
	static MethodBind *bind_vararg_method(const char *p_name, M p_method, const MethodInfo &p_info, const Vector<Variant> &p_defaults = Vector<Variant>(), bool p_return_nil_is_variant = true);

	// Registers a bind under its instance class; null (and the bind deleted)
	// when it is refused.
	static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name, const Variant **p_defs, int p_defcount);
	static MethodBind *_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility);
	// A ready-made bind, from a native extension.
	static void bind_method_custom(const StringName &p_class, MethodBind *p_method);
	static void bind_compatibility_method_custom(const StringName &p_class, MethodBind *p_method);

	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
	// The bind with this signature hash, among the methods and then the
	// compatibility binds of the class and its ancestors.
	static MethodBind *get_method_by_hash(const StringName &p_class, const StringName &p_name, uint32_t p_hash, bool *r_method_exists = nullptr, bool *r_is_deprecated = nullptr);
	static int get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid = nullptr, bool p_no_inheritance = false);
	static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	static void get_method_list_with_compatibility(const StringName &p_class, List<Pair<MethodInfo, uint32_t>> *p_methods, bool p_no_inheritance = false);
	static bool get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance = false);
	static Vector<uint32_t> get_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);
	static void set_method_flags(const StringName &p_class, const StringName &p_method, int p_flags);

	/* Overridable virtual methods */

	static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static void get_virtual_methods(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	static void add_extension_class_virtual_method(const StringName &p_class, const MethodInfo &p_method);
	static void add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	// The signature hashes of the older forms of an overridable virtual.
	static Vector<uint32_t> get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);

	/* Properties */

	static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index = -1);
	static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix = "", int p_indent_depth = 0);
	static void add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix = "", int p_indent_depth = 0);
	static void add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix);
	static void add_array_count_property(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage = PROPERTY_USAGE_DEFAULT);
	static void add_linked_property(const StringName &p_class, const String &p_property, const String &p_linked_property) {}
	// The property entries registered for the class (and its ancestors,
	// unless p_no_inheritance), each passed through p_validator's property
	// validation when one is given.
	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	static int get_property_index(const StringName &p_class, const StringName &p_property, bool *r_is_valid = nullptr);
	static Variant::Type get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid = nullptr);
	static StringName get_property_setter(const StringName &p_class, const StringName &p_property);
	static StringName get_property_getter(const StringName &p_class, const StringName &p_property);
	// Sets a property through its setter; false when no class of the
	// object's chain has it. r_valid tells whether the setter was called
	// without error (false without a setter).
	static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid = nullptr);
	// Reads a property through its getter; also answers a constant, method
	// or signal of that name, and "free". False when nothing answers.
	static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);

	/* Signals, constants and enumerations */

	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);
	static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);
	static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield = false);
	static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance = false);
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success = nullptr);
	static bool has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static StringName get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance = false);
	static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance = false);
	static bool has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static bool is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);

	// Deletes every bind and type record and empties the registry; classes
	// register again on their next use.
	static void cleanup();
};
