#pragma once

// Object: the root of every engine class, and ObjectDB, the process-wide
// table under whose 64-bit ObjectIDs live objects are found again safely.
//
// Objects are created only through memnew (allocate, construct, then
// post-initialise: the class registers itself on first use and receives
// NOTIFICATION_POSTINITIALIZE) and destroyed only through memdelete, which
// first delivers NOTIFICATION_PREDELETE; a handler may cancel the deletion
// with cancel_free.
//
// Every class derived from Object declares itself with QNCLASS(Class, Parent)
// in its body. The macro gives it its type record, its class name, its
// one-time registration (parents first) and the chains through which Object
// reaches the class's own property and notification hooks:
//
//     class Gadget : public Object {
//         QNCLASS(Gadget, Object);
//
//     protected:
//         void _notification(int p_what);  // optional hooks, not virtual
//         static void _bind_methods();
//     };
//
// Object::cast_to<T> downcasts safely: a bit test for the classes that have
// an ancestry bit, one virtual call for the others.

#include "core/base/mutex.h"
#include "core/object/object_id.h"
#include "core/object/property_info.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <atomic>
#include <type_traits>

class QNType;
class ScriptInstance;
class SpinLock;
class Array;
class Dictionary;
template <typename T>
class TypedArray;
struct ObjectQNExtension;
class QNExtension;

// The out-of-line steps of the per-class glue (object.cpp, qntype.cpp).
// Makes the class's type record under p_super on first use.
QNType *_qntype_create_static(std::atomic<QNType *> &r_slot, BinaryMutex &p_lock, const QNType *p_super, const char *p_name);
// Registers a class on first use: parent first, then the class with its type
// record, then its members. p_bind and p_bind_compat may be null.
void _initialize_class_static(std::atomic<bool> &r_initialized, Mutex &p_lock, void (*p_parent_initialize)(), const QNType &p_type, const QNType *p_super, void (*p_bind)(), void (*p_bind_compat)());

// The per-class glue with an ancestry bit (see Object::AncestralClass), or -1
// for a class that has none. Use QNCLASS unless the class owns a bit.
#define QNCLASS_ANCESTRAL(m_class, m_inherits, m_ancestry_bit)                                                                                        \
private:                                                                                                                                              \
	friend class ::ClassDB;                                                                                                                           \
                                                                                                                                                      \
	static std::atomic<QNType *> &_qntype_static_slot() {                                                                                             \
		static std::atomic<QNType *> slot { nullptr };                                                                                                \
		return slot;                                                                                                                                  \
	}                                                                                                                                                 \
	static ::BinaryMutex &_qntype_static_lock() {                                                                                                     \
		static ::BinaryMutex lock;                                                                                                                    \
		return lock;                                                                                                                                  \
	}                                                                                                                                                 \
	static std::atomic<bool> &_class_initialized() {                                                                                                  \
		static std::atomic<bool> initialized { false };                                                                                               \
		return initialized;                                                                                                                           \
	}                                                                                                                                                 \
	static ::Mutex &_class_initialize_lock() {                                                                                                        \
		static ::Mutex lock;                                                                                                                          \
		return lock;                                                                                                                                  \
	}                                                                                                                                                 \
                                                                                                                                                      \
public:                                                                                                                                               \
	typedef m_class self_type;                                                                                                                        \
	typedef m_inherits super_type;                                                                                                                    \
	static constexpr int _class_ancestry_bit = m_ancestry_bit;                                                                                        \
	/* Identifies the class in _has_class_pointer. */                                                                                                 \
	static void *get_class_ptr_static() {                                                                                                             \
		static int ptr;                                                                                                                               \
		return &ptr;                                                                                                                                  \
	}                                                                                                                                                 \
	static const QNType &get_qntype_static() {                                                                                                        \
		QNType *type = _qntype_static_slot().load(std::memory_order_acquire);                                                                         \
		if (QUARN_LIKELY(type)) {                                                                                                                     \
			return *type;                                                                                                                             \
		}                                                                                                                                             \
		return *_qntype_create_static(_qntype_static_slot(), _qntype_static_lock(), &m_inherits::get_qntype_static(), #m_class);                      \
	}                                                                                                                                                 \
	static String get_class_static() { return String(#m_class); }                                                                                     \
	static void initialize_class() {                                                                                                                  \
		if (QUARN_LIKELY(_class_initialized().load(std::memory_order_acquire))) {                                                                     \
			return;                                                                                                                                   \
		}                                                                                                                                             \
		_initialize_class_static(_class_initialized(), _class_initialize_lock(), &m_inherits::initialize_class, get_qntype_static(),                  \
				&m_inherits::get_qntype_static(),                                                                                                     \
				&m_class::_bind_methods != &m_inherits::_bind_methods ? &m_class::_bind_methods : nullptr,                                            \
				&m_class::_bind_compatibility_methods != &m_inherits::_bind_compatibility_methods ? &m_class::_bind_compatibility_methods : nullptr); \
	}                                                                                                                                                 \
	virtual bool _has_class_pointer(void *p_ptr) const override {                                                                                     \
		return p_ptr == get_class_ptr_static() || m_inherits::_has_class_pointer(p_ptr);                                                              \
	}                                                                                                                                                 \
                                                                                                                                                      \
protected:                                                                                                                                            \
	/* The class's own hooks, as member pointers, so the chains can tell a */                                                                         \
	/* hook the class declares from one it inherits. */                                                                                               \
	static bool (m_class::*_get_set_hook())(const StringName &, const Variant &) { return &m_class::_set; }                                           \
	static bool (m_class::*_get_get_hook())(const StringName &, Variant &) const { return &m_class::_get; }                                           \
	static void (m_class::*_get_property_list_hook())(List<PropertyInfo> *) const { return &m_class::_get_property_list; }                            \
	static void (m_class::*_get_validate_property_hook())(PropertyInfo &) const { return &m_class::_validate_property; }                              \
	static bool (m_class::*_get_property_can_revert_hook())(const StringName &) const { return &m_class::_property_can_revert; }                      \
	static bool (m_class::*_get_property_get_revert_hook())(const StringName &, Variant &) const {                                                    \
		return &m_class::_property_get_revert;                                                                                                        \
	}                                                                                                                                                 \
	static void (m_class::*_get_notification_hook())(int) { return &m_class::_notification; }                                                         \
                                                                                                                                                      \
	virtual void _initialize_class_chain() override { initialize_class(); }                                                                           \
	virtual const QNType &_class_qntype() const override { return get_qntype_static(); }                                                              \
	virtual bool _set_chain(const StringName &p_name, const Variant &p_value) override {                                                              \
		if (m_inherits::_set_chain(p_name, p_value)) {                                                                                                \
			return true;                                                                                                                              \
		}                                                                                                                                             \
		if (m_class::_get_set_hook() != m_inherits::_get_set_hook()) {                                                                                \
			return m_class::_set(p_name, p_value);                                                                                                    \
		}                                                                                                                                             \
		return false;                                                                                                                                 \
	}                                                                                                                                                 \
	virtual bool _get_chain(const StringName &p_name, Variant &r_ret) const override {                                                                \
		if (m_class::_get_get_hook() != m_inherits::_get_get_hook()) {                                                                                \
			if (m_class::_get(p_name, r_ret)) {                                                                                                       \
				return true;                                                                                                                          \
			}                                                                                                                                         \
		}                                                                                                                                             \
		return m_inherits::_get_chain(p_name, r_ret);                                                                                                 \
	}                                                                                                                                                 \
	virtual void _get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const override {                                               \
		if (!p_reversed) {                                                                                                                            \
			m_inherits::_get_property_list_chain(p_list, p_reversed);                                                                                 \
		}                                                                                                                                             \
		_append_class_property_list(get_qntype_static(), p_list);                                                                                     \
		if (m_class::_get_property_list_hook() != m_inherits::_get_property_list_hook()) {                                                            \
			m_class::_get_property_list(p_list);                                                                                                      \
		}                                                                                                                                             \
		if (p_reversed) {                                                                                                                             \
			m_inherits::_get_property_list_chain(p_list, p_reversed);                                                                                 \
		}                                                                                                                                             \
	}                                                                                                                                                 \
	virtual void _validate_property_chain(PropertyInfo &p_property) const override {                                                                  \
		m_inherits::_validate_property_chain(p_property);                                                                                             \
		if (m_class::_get_validate_property_hook() != m_inherits::_get_validate_property_hook()) {                                                    \
			m_class::_validate_property(p_property);                                                                                                  \
		}                                                                                                                                             \
	}                                                                                                                                                 \
	virtual bool _property_can_revert_chain(const StringName &p_name) const override {                                                                \
		if (m_class::_get_property_can_revert_hook() != m_inherits::_get_property_can_revert_hook()) {                                                \
			if (m_class::_property_can_revert(p_name)) {                                                                                              \
				return true;                                                                                                                          \
			}                                                                                                                                         \
		}                                                                                                                                             \
		return m_inherits::_property_can_revert_chain(p_name);                                                                                        \
	}                                                                                                                                                 \
	virtual bool _property_get_revert_chain(const StringName &p_name, Variant &r_ret) const override {                                                \
		if (m_class::_get_property_get_revert_hook() != m_inherits::_get_property_get_revert_hook()) {                                                \
			if (m_class::_property_get_revert(p_name, r_ret)) {                                                                                       \
				return true;                                                                                                                          \
			}                                                                                                                                         \
		}                                                                                                                                             \
		return m_inherits::_property_get_revert_chain(p_name, r_ret);                                                                                 \
	}                                                                                                                                                 \
	virtual void _notification_forward_chain(int p_notification) override {                                                                           \
		m_inherits::_notification_forward_chain(p_notification);                                                                                      \
		if (m_class::_get_notification_hook() != m_inherits::_get_notification_hook()) {                                                              \
			m_class::_notification(p_notification);                                                                                                   \
		}                                                                                                                                             \
	}                                                                                                                                                 \
	virtual void _notification_reverse_chain(int p_notification) override {                                                                           \
		if (m_class::_get_notification_hook() != m_inherits::_get_notification_hook()) {                                                              \
			m_class::_notification(p_notification);                                                                                                   \
		}                                                                                                                                             \
		m_inherits::_notification_reverse_chain(p_notification);                                                                                      \
	}                                                                                                                                                 \
                                                                                                                                                      \
private:

#define QNCLASS(m_class, m_inherits) QNCLASS_ANCESTRAL(m_class, m_inherits, -1)

class ObjectDB;
class ClassDB;

class Object {
public:
	// The classes whose cast_to is one bit test on _ancestry. Bit 0 doubles as
	// the reference-counted flag.
	enum AncestralClass {
		ANCESTRY_REF_COUNTED = 0,
		ANCESTRY_NODE = 1,
		ANCESTRY_RESOURCE = 2,
		ANCESTRY_SCRIPT = 3,
		ANCESTRY_CANVAS_ITEM = 4,
		ANCESTRY_CONTROL = 5,
		ANCESTRY_NODE_2D = 6,
		ANCESTRY_NODE_3D = 9,
		ANCESTRY_VISUAL_INSTANCE_3D = 10,
		ANCESTRY_GEOMETRY_INSTANCE_3D = 11,
		ANCESTRY_MESH_INSTANCE_3D = 14,
	};

	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
		NOTIFICATION_EXTENSION_RELOADED = 2,
		// Delivered after NOTIFICATION_PREDELETE, once deletion is certain;
		// not visible to scripts.
		NOTIFICATION_PREDELETE_FINAL = 3,
	};

	// Given by the owner of an instance binding (an extension or a script
	// language). Any of them may be null. The reference callback takes and
	// gives one-byte booleans (any non-zero byte is true), as a native
	// library's does.
	struct BindingCallbacks {
		void *(*create_binding)(void *p_token, void *p_instance) = nullptr;
		void (*free_binding)(void *p_token, void *p_instance, void *p_binding) = nullptr;
		uint8_t (*reference_binding)(void *p_token, void *p_binding, uint8_t p_reference) = nullptr;
	};

	// How a signal reaches a connected callable.
	enum ConnectFlags {
		// Queued on the message queue instead of called during emission.
		CONNECT_DEFERRED = 1,
		// Belongs to saved data; emission ignores it.
		CONNECT_PERSIST = 2,
		// Removed by the next emission, before anything is called.
		CONNECT_ONE_SHOT = 4,
		// Connecting again counts up instead of failing; each disconnect
		// counts down.
		CONNECT_REFERENCE_COUNTED = 8,
		// The emitter is passed as an extra argument.
		CONNECT_APPEND_SOURCE_OBJECT = 16,
	};

	// One connection: a signal of an object to a callable.
	struct Connection {
		::Signal signal;
		Callable callable;
		uint32_t flags = 0;

		// By signal, then by callable.
		bool operator<(const Connection &p_connection) const;
		// A Dictionary with the keys "signal", "callable" and "flags".
		operator Variant() const;

		Connection() {}
		// From the Dictionary form; missing keys leave their field empty.
		Connection(const Variant &p_variant);
	};

	static constexpr int _class_ancestry_bit = -1;

private:
	friend class ObjectDB;
	friend class RefCounted;
	friend class ClassDB;
	friend bool predelete_object(Object *p_object);
	friend void post_initialize_object(Object *p_object);
	friend struct ObjectTestAccess;

	// The connections of one signal of this object, keyed by the callable's
	// base comparator, in the order they were made.
	struct SignalData {
		struct Slot {
			// Outstanding reference-counted connects; 0 for an ordinary one.
			int32_t reference_count = 0;
			Connection conn;
			// The entry in the target's incoming list; null without a target.
			List<Connection>::Element *cE = nullptr;
		};

		// The description of a user signal; its name is empty for class and
		// script signals.
		MethodInfo user;
		HashMap<Callable, Slot> slot_map;
		// Only user signals added from scripts can be removed.
		bool removable = false;
	};

	struct InstanceBinding {
		void *binding = nullptr;
		void *token = nullptr;
		void (*free_binding)(void *p_token, void *p_instance, void *p_binding) = nullptr;
		uint8_t (*reference_binding)(void *p_token, void *p_binding, uint8_t p_reference) = nullptr;
	};

	ObjectQNExtension *_extension = nullptr;
	void *_extension_instance = nullptr;
	// The recursive lock of this object's connections; made at
	// post-initialisation when the class asks for one.
	Mutex *signal_lock = nullptr;
	// Signals with outgoing connections or added as user signals.
	HashMap<StringName, SignalData> signal_map;
	// Incoming connections: signals of other objects connected to callables
	// of this object.
	List<Connection> connections;
	ObjectID _instance_id;
	uint32_t _ancestry : 15;
	bool _block_signals : 1;
	bool _can_translate : 1;
	bool _predelete_ok : 1;
	bool _queued_for_deletion : 1;
	// A direct signal call is running. Apart from the flag bits above: any
	// thread may emit, and a write here must not touch the bits others read.
	std::atomic<bool> _emitting { false };
	ScriptInstance *script_instance = nullptr;
	// Metadata entries in insertion order, and "metadata/" + name mapped to
	// each entry's value.
	HashMap<StringName, Variant> metadata;
	HashMap<StringName, Variant *> metadata_properties;
	// The class's type record, cached after post-initialisation; null means
	// the class virtual is asked.
	mutable const QNType *_type_cache = nullptr;
	BinaryMutex _instance_binding_mutex;
	InstanceBinding *_instance_bindings = nullptr;
	uint32_t _instance_binding_count = 0;
	StringName _translation_domain;

	// Holds the signal locks of one or two objects (object_signals.cpp).
	class SignalLock;

	// A signal that the class chain declares or the attached script has.
	bool _has_class_or_script_signal(const StringName &p_name) const;
	// Removes every connection from and to this object, on both sides.
	void _clear_connections();

	void _construct_object(bool p_reference);
	void _init_type();
	void _after_construct();
	// The pre-deletion step; false when a handler cancelled the deletion.
	bool _before_delete();

	static std::atomic<QNType *> &_qntype_static_slot();
	static BinaryMutex &_qntype_static_lock();

	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;

protected:
	// The optional hooks of a class; Object's bodies are neutral, and the
	// chains run a class's hook only when the class declares its own.
	// Object's own binds the script interface of every object.
	static void _bind_methods();
	static void _bind_compatibility_methods() {}
	// Run by the registry when the class is registered (resource classes
	// record their file extensions here).
	static void _register_class_data() {}
	bool _set(const StringName &p_name, const Variant &p_property) { return false; }
	bool _get(const StringName &p_name, Variant &r_property) const { return false; }
	void _get_property_list(List<PropertyInfo> *p_list) const {}
	void _validate_property(PropertyInfo &p_property) const {}
	bool _property_can_revert(const StringName &p_name) const { return false; }
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const { return false; }
	void _notification(int p_notification) {}

	static bool (Object::*_get_set_hook())(const StringName &, const Variant &) { return &Object::_set; }
	static bool (Object::*_get_get_hook())(const StringName &, Variant &) const { return &Object::_get; }
	static void (Object::*_get_property_list_hook())(List<PropertyInfo> *) const { return &Object::_get_property_list; }
	static void (Object::*_get_validate_property_hook())(PropertyInfo &) const { return &Object::_validate_property; }
	static bool (Object::*_get_property_can_revert_hook())(const StringName &) const { return &Object::_property_can_revert; }
	static bool (Object::*_get_property_get_revert_hook())(const StringName &, Variant &) const { return &Object::_property_get_revert; }
	static void (Object::*_get_notification_hook())(int) { return &Object::_notification; }

	// Appends the category entry of a class and the registry's properties
	// of that class alone, each validated by this object.
	void _append_class_property_list(const QNType &p_type, List<PropertyInfo> *p_list) const;
	// Set by the constructor of a class that owns an ancestry bit.
	QUARN_FORCE_INLINE void _add_ancestry(AncestralClass p_class) { _ancestry |= 1u << p_class; }

	// The script-bound forms whose arguments or results differ from the
	// engine-side ones.
	Variant _call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Error _emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void _set_bind(const StringName &p_name, const Variant &p_value);
	Variant _get_bind(const StringName &p_name) const;
	void _set_indexed_bind(const NodePath &p_name, const Variant &p_value);
	Variant _get_indexed_bind(const NodePath &p_name) const;
	TypedArray<Dictionary> _get_property_list_bind() const;
	TypedArray<Dictionary> _get_method_list_bind() const;
	TypedArray<StringName> _get_meta_list_bind() const;
	void _add_user_signal(const String &p_name, const Array &p_args);
	TypedArray<Dictionary> _get_signal_list() const;
	TypedArray<Dictionary> _get_signal_connection_list(const StringName &p_signal) const;
	TypedArray<Dictionary> _get_incoming_connections() const;
	void _disconnect_bind(const StringName &p_signal, const Callable &p_callable);
	int _get_method_argument_count_bind(const StringName &p_name) const;
	StringName _get_translation_domain_bind() const;
	void _set_translation_domain_bind(const StringName &p_domain);

	// The virtual interface, in this order.
	virtual void _initialize_class_chain() { initialize_class(); }
	virtual bool _set_chain(const StringName &p_name, const Variant &p_value) { return false; }
	virtual bool _get_chain(const StringName &p_name, Variant &r_ret) const { return false; }
	virtual void _get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const {}
	virtual void _validate_property_chain(PropertyInfo &p_property) const {}
	virtual bool _property_can_revert_chain(const StringName &p_name) const { return false; }
	virtual bool _property_get_revert_chain(const StringName &p_name, Variant &r_ret) const { return false; }
	virtual void _notification_forward_chain(int p_notification) {}
	virtual void _notification_reverse_chain(int p_notification) {}
	// "<", the class name, "#", the id as a signed number, ">".
	virtual String _to_string();
	virtual const QNType &_class_qntype() const { return get_qntype_static(); }
	// Whether the object gets a signal lock; nodes answer false.
	virtual bool _uses_signal_mutex() const { return true; }

	// The reference-counted constructor, used by RefCounted.
	explicit Object(bool p_reference);

public:
	// The type that resource savers write for an external reference to this
	// object.
	virtual String get_class_name_for_saving() const;
	virtual bool _has_class_pointer(void *p_ptr) const { return p_ptr == get_class_ptr_static(); }
	// Calls a method by name: "free" deletes a plain object, then the
	// class's bound methods answer (the class registry's binds along the
	// class chain).
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// get and set with a key that is a String or a StringName; any other key
	// gives false in r_valid and touches nothing.
	virtual Variant get_keyed(const Variant &p_key, bool *r_valid = nullptr) const;
	virtual void set_keyed(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);
	virtual StringName get_translation_domain() const;
	virtual void set_translation_domain(const StringName &p_domain);

	typedef Object self_type;

	static void *get_class_ptr_static() {
		static int ptr;
		return &ptr;
	}
	static const QNType &get_qntype_static();
	static String get_class_static() { return String("Object"); }
	static void initialize_class();

	// The object's type record: the cached one, else the class's.
	const QNType &get_qntype() const;
	// The class name of the object's type record.
	const StringName &get_qntype_name() const;
	String get_class() const;
	// Whether the class or one of its ancestors has this name.
	bool is_class(const StringName &p_class) const;
	// The older script-bound form, comparing texts.
	bool _is_class_bind_compat(const String &p_class) const;
	// Sets the cached type record from the extension, or from the class.
	void refresh_type_cache();

	// Downcasts: the object typed as T when it is a T, else null.
	template <typename T>
	static T *cast_to(Object *p_object) {
		if constexpr (std::is_same_v<T, Object>) {
			return p_object;
		} else if constexpr (T::_class_ancestry_bit >= 0) {
			return (p_object && (p_object->_ancestry & (1u << T::_class_ancestry_bit))) ? static_cast<T *>(p_object) : nullptr;
		} else {
			return (p_object && p_object->_has_class_pointer(T::get_class_ptr_static())) ? static_cast<T *>(p_object) : nullptr;
		}
	}
	template <typename T>
	static const T *cast_to(const Object *p_object) {
		return cast_to<T>(const_cast<Object *>(p_object));
	}

	QUARN_FORCE_INLINE ObjectID get_instance_id() const { return _instance_id; }
	QUARN_FORCE_INLINE bool has_ancestry(AncestralClass p_class) const { return (_ancestry & (1u << p_class)) != 0; }
	// Removes the object from the database and clears its id, so it is never
	// found by id nor reported as leaked.
	void detach_from_database();

	// Inside a NOTIFICATION_PREDELETE handler: keeps the object alive.
	void cancel_free();
	QUARN_FORCE_INLINE bool is_queued_for_deletion() const { return _queued_for_deletion; }
	// Set by the scene tree when it queues the object for deletion.
	QUARN_FORCE_INLINE void _set_queued_for_deletion(bool p_queued) { _queued_for_deletion = p_queued; }

	// Delivers a notification: forward (base class first, extension, script
	// instance last) or reversed (script instance first, extension, most
	// derived class first).
	void notification(int p_notification, bool p_reversed = false);

	/* Properties (object_properties.cpp) */

	// Sets a property by name. The first that takes it wins: the script
	// instance, the extension, the class registry's setter, "script", an
	// existing metadata entry, a new "metadata/" entry, the class's _set.
	void set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	// Reads a property by name, asking in the same order; Nil and false in
	// r_valid when nothing answers.
	Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
	// A property path: the first name is a property, the others named
	// members of the value before them.
	void set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid = nullptr);
	Variant get_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
	// The properties of the script, the extension, the class chain,
	// "script" and the metadata; a reversed list starts with the script's.
	void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;
	// Lets the class chain, the extension and the script adjust p_property.
	void validate_property(PropertyInfo &p_property) const;
	bool property_can_revert(const StringName &p_name) const;
	// Nil when nothing can revert the property.
	Variant property_get_revert(const StringName &p_name) const;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const;
	// NIL and invalid when a step of the path cannot be known without a
	// value (an object, dictionary or array on the way).
	Variant::Type get_indexed_property_type(const Vector<StringName> &p_names, bool *r_is_valid = nullptr) const;
	// Emits "property_list_changed".
	void notify_property_list_changed();
	// Clears the paths of the resources embedded in the property values
	// (those whose path is empty, names a sub-resource or is local), down
	// through their own properties.
	void clear_embedded_resource_paths();

	// Metadata. A new name must be an identifier; a name starting with "_"
	// is hidden and changes the property list silently.
	void set_meta(const StringName &p_name, const Variant &p_value);
	void remove_meta(const StringName &p_name);
	// The stored value, else p_default; a missing entry without a default
	// is reported.
	Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
	bool has_meta(const StringName &p_name) const;
	// The names in insertion order.
	void get_meta_list(List<StringName> *p_list) const;
	void copy_metadata_from(const Object *p_object);

	// Attaches a script (a Script object) or detaches it (Nil).
	void set_script(const Variant &p_script);
	// The attached script, or Nil.
	Variant get_script() const;
	// Installs an instance the caller made; the old one is deleted.
	void set_script_instance(ScriptInstance *p_instance);
	QUARN_FORCE_INLINE ScriptInstance *get_script_instance() const { return script_instance; }

	/* Method calls, text and translation (object_calls.cpp) */

	// Calls a method with an array's elements; a failed call is reported.
	Variant callv(const StringName &p_method, const Array &p_args);
	// Calls a method with the given values; a failed call gives Nil.
	template <typename... VarArgs>
	Variant call(const StringName &p_method, VarArgs... p_args) {
		VariantArgs<VarArgs...> args(p_args...);
		Callable::CallError ce;
		const Variant ret = callp(p_method, args.get(), args.COUNT, ce);
		return ce.error == Callable::CallError::CALL_OK ? ret : Variant();
	}
	// Queues a call of a method on the calling thread's queue (the main
	// message queue when the thread has none); failures stay quiet.
	template <typename... VarArgs>
	void call_deferred(const StringName &p_method, VarArgs... p_args) {
		VariantArgs<VarArgs...> args(p_args...);
		_push_deferred_call(p_method, args.get(), args.COUNT);
	}
	void _push_deferred_call(const StringName &p_method, const Variant **p_args, int p_argcount);
	// Queues a property set on the same queue.
	void set_deferred(const StringName &p_property, const Variant &p_value);

	// "free", the script instance's methods, the class chain's binds, and
	// a script's own static methods.
	bool has_method(const StringName &p_method) const;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	// The class chain's methods, then the script instance's.
	void get_method_list(List<MethodInfo> *p_list) const;

	// The script instance's text, else the extension's, else _to_string.
	String to_string();

	// Translates a message through the object's translation domain when
	// translation is on; the message itself otherwise.
	String tr(const StringName &p_message, const StringName &p_context = StringName()) const;
	String tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	QUARN_FORCE_INLINE void set_message_translation(bool p_enable) { _can_translate = p_enable; }
	QUARN_FORCE_INLINE bool can_translate_messages() const { return _can_translate; }
	// The locale that applies to this object's translation domain.
	String _get_domain_locale() const;

	/* Signals (object_signals.cpp) */

	Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	// Removes a connection; false when a reference-counted one only
	// counted down, or when there was none (reported). p_force removes
	// whatever the count.
	bool _disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force = false);
	void disconnect(const StringName &p_signal, const Callable &p_callable);
	bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
	bool has_connections(const StringName &p_signal) const;
	// Calls every connection of the signal, in connection order.
	// ERR_UNAVAILABLE when the signal has no connections,
	// ERR_CANT_ACQUIRE_RESOURCE when signals are blocked, ERR_METHOD_NOT_FOUND
	// when a direct call failed.
	Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount);
	template <typename... VarArgs>
	Error emit_signal(const StringName &p_name, VarArgs... p_args) {
		VariantArgs<VarArgs...> args(p_args...);
		return emit_signalp(p_name, args.get(), args.COUNT);
	}
	void add_user_signal(const MethodInfo &p_signal);
	bool has_user_signal(const StringName &p_name) const;
	// Removes a user signal added from a script, with its connections.
	void remove_user_signal(const StringName &p_name);
	// A signal of the script, of the class chain, or a user signal.
	bool has_signal(const StringName &p_name) const;
	// The script's signals, the class chain's, then the user signals.
	void get_signal_list(List<MethodInfo> *p_signals) const;
	void get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const;
	// Every outgoing connection, signal by signal.
	void get_all_signal_connections(List<Connection> *p_connections) const;
	// The outgoing connections marked CONNECT_PERSIST.
	int count_persistent_connections() const;
	// The incoming connections.
	void list_incoming_connections(List<Connection> *p_connections) const;
	// The flags of one connection; 0 when there is none.
	uint32_t get_connection_flags(const StringName &p_name, const Callable &p_callable) const;
	QUARN_FORCE_INLINE void set_block_signals(bool p_block) { _block_signals = p_block; }
	QUARN_FORCE_INLINE bool is_blocking_signals() const { return _block_signals; }
	QUARN_FORCE_INLINE ObjectQNExtension *_get_extension() const { return _extension; }
	QUARN_FORCE_INLINE void *_get_extension_instance() const { return _extension_instance; }
	// The extension record's class name when it belongs to p_library; else
	// this class's name, or its nearest ancestor's, that the registry
	// exposes; "Object" when none is.
	StringName get_class_name_for_extension(const QNExtension *p_library) const;
	// Finds the extension's implementation of an overridable virtual method.
	// r_function receives the all-ones pointer when there is none.
	void _qnvirtual_resolve(uint32_t p_hash, void *&r_function, const StringName &p_name, bool p_skip_compat_check) const;

	// Instance bindings: one per extension or script language (token).
	void *get_instance_binding(void *p_token, const BindingCallbacks *p_callbacks);
	bool has_instance_binding(void *p_token);
	void free_instance_binding(void *p_token);
	void set_instance_binding(void *p_token, void *p_binding, const BindingCallbacks *p_callbacks);

	Object();
	virtual ~Object();
};

// Object creation and deletion (memnew / memdelete) reach these overloads.
void post_initialize_object(Object *p_object);
bool predelete_object(Object *p_object);

// The process-wide table of live objects. Any thread may look an id up.
class ObjectDB {
	struct ObjectSlot {
		uint64_t validator : 39;
		uint64_t next_free : 24;
		uint64_t is_ref_counted : 1;
		Object *object;
	};

	static constexpr uint32_t SLOT_BITS = 24;
	static constexpr uint64_t SLOT_MASK = (uint64_t(1) << SLOT_BITS) - 1;
	static constexpr uint32_t VALIDATOR_BITS = 39;
	static constexpr uint64_t VALIDATOR_MASK = (uint64_t(1) << VALIDATOR_BITS) - 1;
	static constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

	static SpinLock spin_lock;
	static ObjectSlot *object_slots;
	static uint32_t slot_count;
	// Grows only; read without the lock to test an id's slot.
	static std::atomic<uint32_t> slot_max;
	static uint64_t validator_counter;

	friend class Object;
	friend struct ObjectDBTestAccess;

	static ObjectID add_instance(Object *p_object);
	static void remove_instance(ObjectID p_id);

public:
	typedef void (*DebugFunc)(Object *p_obj, void *p_user_data);

	// The live object of an id, or null when the slot no longer holds the
	// object that received it. The null id gives null.
	static Object *get_instance(ObjectID p_instance_id);
	template <typename T>
	static T *get_instance(ObjectID p_instance_id) {
		return Object::cast_to<T>(get_instance(p_instance_id));
	}

	// Calls p_func for every live object under the lock: the callback must
	// neither create nor destroy objects.
	static void visit_live_objects(DebugFunc p_func, void *p_user_data);
	static int get_object_count();

	static void setup();
	// Reports the objects still alive, then releases the table.
	static void cleanup();
};
