#pragma once

// ClassDB: the process-wide registry of engine classes. Each class enters
// itself here the first time it is initialised (parents first), under its
// name and with its type record; the registry then answers what is asked of
// a class by name.
//
// This is the registry's core: entering classes, looking their records up,
// the ancestry queries and the clean-up at exit. Registration templates,
// instantiation and the bound-member tables build on the ClassRecord below.
//
// Threads: one reader/writer lock guards the class table and its records;
// queries take it shared, changes exclusive. A thread keeps its own lock
// state, so nested requests take nothing, and a thread that holds the read
// lock must not ask for the write lock (that stops the program).

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

class MethodBind;
class QNType;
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

	// Holds the registry lock for a scope: mode READ or WRITE. Nested holds
	// on one thread take nothing; asking for WRITE while holding READ stops
	// the program.
	class Locker {
	public:
		enum Mode {
			NONE,
			READ,
			WRITE,
		};

	private:
		Mode taken = NONE;

	public:
		explicit Locker(Mode p_mode);
		~Locker();
		Locker(const Locker &) = delete;
		Locker &operator=(const Locker &) = delete;
	};

private:
	static HashMap<StringName, ClassRecord> classes;
	static APIType current_api;
	// The static type-record slots of the native classes, deleted and
	// emptied at clean-up, and the initialised flags that go with them.
	static LocalVector<std::atomic<QNType *> *> autorelease_pool;
	static LocalVector<std::atomic<bool> *> initialized_flags;

	friend void _initialize_class_static(std::atomic<bool> &r_initialized, Mutex &p_lock, void (*p_parent_initialize)(), const QNType &p_type, const QNType *p_super, void (*p_bind)(), void (*p_bind_compat)());

public:
	// Enters a class with its type record and the super type's record (none
	// for Object). A name already present is reported and changes nothing.
	static void _add_class(const QNType &p_type, const QNType *p_super_type);
	// The record of a class, or null. Call it under a Locker.
	static ClassRecord *get_class_record(const StringName &p_class);
	static void _add_type_to_autorelease_pool(std::atomic<QNType *> *p_slot);

	static bool class_exists(const StringName &p_class);
	// Whether p_inherits is the class itself or one of its ancestors; false
	// for a class that is not registered.
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static StringName get_parent_class(const StringName &p_class);
	static StringName get_parent_class_or_empty(const StringName &p_class);
	static const QNType *get_qntype(const StringName &p_class);
	static bool is_class_exposed(const StringName &p_class);
	static APIType get_api_type(const StringName &p_class);
	// The property entries registered for the class (and its ancestors,
	// unless p_no_inheritance), each passed through p_validator's property
	// validation when one is given.
	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	// The signature hashes of the older forms of an overridable virtual.
	static Vector<uint32_t> get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);

	static void set_current_api(APIType p_api) { current_api = p_api; }
	static APIType get_current_api() { return current_api; }

	// Empties the registry and deletes the native type records; classes
	// register again on their next use.
	static void cleanup();
};
