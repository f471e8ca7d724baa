#pragma once

// Resource: the reference-counted base of everything that is loaded, saved
// and shared. A resource carries a name, a path, a scene-unique identifier,
// a local-to-scene flag and a "changed" signal.
//
// Giving a resource a path with set_path registers it in ResourcePathCache,
// the process-wide table of live resources by path, so that loaders hand out
// the one live copy of each path. A resource loaded from its own file has
// that file's path; a resource embedded in another file has an empty path,
// or a path that holds "::" or begins with "local://".
//
// Threads: path changes, the cache and the loader's list of
// translation-remapped resources share one recursive lock (the cache lock).
// While a thread other than the main one is inside a resource load, the
// "changed" signal is not touched: emissions and (dis)connections are handed
// to the loader, which applies them once the load is finished.

#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"
#include "core/templates/self_list.h"

class Node;

// Calls p_method on the object's script instance when it has one. r_called
// tells whether the script ran it; the result is Nil otherwise. The virtual
// operations that scripts may override (the "_"-prefixed methods of
// resources, format loaders and savers) go through here first.
Variant call_script_override(const Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool &r_called);

class Resource : public RefCounted {
	QNCLASS_ANCESTRAL(Resource, RefCounted, Object::ANCESTRY_RESOURCE);

public:
	enum DeepDuplicateMode : int32_t {
		DEEP_DUPLICATE_NONE,
		DEEP_DUPLICATE_INTERNAL,
		DEEP_DUPLICATE_ALL,
		// The end of the enumeration; also the sub-resource mode of
		// scene-instance copies.
		RESOURCE_DEEP_DUPLICATE_MAX,
	};

	enum ChangedEmitState : int32_t {
		EMIT_OPEN,
		EMIT_HELD,
		EMIT_HELD_PENDING,
	};

	// One duplication run's copies, source -> copy.
	typedef HashMap<Ref<Resource>, Ref<Resource>> DuplicationMap;

	struct DuplicationParams {
		bool deep = false;
		int32_t subresource_mode = DEEP_DUPLICATE_NONE;
		Node *local_scene = nullptr;
	};

	// Nothing in the engine core installs these two.
	static Node *(*local_scene_hook)();
	static void (*configuration_warning_hook)();

private:
	String name;
	String path_cache;
	String scene_unique_id;
	ChangedEmitState changed_state = EMIT_OPEN;
	bool local_to_scene = false;
	Node *local_scene = nullptr;
	SelfList<Resource> remapped_list;

	friend class ResourcePathCache;
	friend class ResourceLoader;

	// The per-thread duplication context (resource_duplicate.cpp).
	void _set_path_bind(const String &p_path) { set_path(p_path); }
	static Variant _duplicate_value_outside(const Variant &p_value, const DuplicationParams &p_params, uint32_t p_usage);

protected:
	static void _bind_methods();
	static void _register_class_data();

	Variant _call_override(const StringName &p_method, const Variant **p_args, int p_argcount, bool &r_called) const { return call_script_override(this, p_method, p_args, p_argcount, r_called); }

	virtual void _on_path_changed() {}
	virtual void reset_local_scene_state() {}
	virtual Ref<Resource> _duplicate(const DuplicationParams &p_params) const;

	Variant _duplicate_value(const Variant &p_value, const DuplicationParams &p_params, uint32_t p_usage) const;
	static void _collect_resources_in_value(const Variant &p_value, HashSet<Ref<Resource>> &r_set);

	virtual String _to_string() override;

public:
	static void _add_resource_base_extension(const String &p_extension, const String &p_class);

	virtual String get_base_extension() const { return "res"; }
	virtual bool editor_can_reload_from_file();
	virtual void reset_state();
	virtual Error copy_from(const Ref<Resource> &p_resource);
	virtual void refresh_from_file();

	// Registers the resource in the path cache under p_path (see the
	// cyclic-inclusion rule in resource.cpp). p_take_over empties the path
	// of a live resource that holds p_path instead of refusing.
	virtual void set_path(const String &p_path, bool p_take_over = false);
	void take_over_path(const String &p_path) { set_path(p_path, true); }
	String get_path() const { return path_cache; }
	// Sets the path without registering it.
	virtual void set_path_cache(const String &p_path);
	bool is_built_in() const;

	void set_name(const String &p_name);
	String get_name() const { return name; }

	virtual RID get_rid() const;

	void set_local_to_scene(bool p_enable) { local_to_scene = p_enable; }
	bool is_local_to_scene() const { return local_to_scene; }
	Node *get_local_scene() const;
	virtual void setup_local_to_scene();

	void set_id_for_path(const String &p_path, const String &p_id) {}
	String get_id_for_path(const String &p_path) const { return String(); }

	static String generate_scene_unique_id();
	static void reseed_scene_id_generator(uint32_t p_seed);
	void set_scene_unique_id(const String &p_id);
	String get_scene_unique_id() const { return scene_unique_id; }

	void emit_changed();
	void connect_changed(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect_changed(const Callable &p_callable);
	void _block_changed_signal();
	void _unblock_changed_signal();
	ChangedEmitState get_changed_state() const { return changed_state; }

	// Joins (true) or leaves the loader's list of translation-remapped
	// resources.
	void mark_translation_remapped(bool p_remapped);
	bool is_translation_remapped() const { return remapped_list.in_list(); }
	void notify_configuration_warning();

	/* Duplication (resource_duplicate.cpp) */

	Ref<Resource> duplicate(bool p_deep = false) const;
	Ref<Resource> duplicate_deep(DeepDuplicateMode p_mode = DEEP_DUPLICATE_INTERNAL) const;
	Ref<Resource> duplicate_for_scene_instance(Node *p_scene, DuplicationMap &p_map) const;
	void bind_to_scene_instance(Node *p_scene, DuplicationMap &p_map);
	// The value core's entry when a deep copy of an array or dictionary
	// meets a resource, and its end of the outermost copy.
	Ref<Resource> duplicate_from_value(bool p_deep, DeepDuplicateMode p_mode, int p_depth) const;
	static void end_value_duplication();

	Error copy_from_resource(const Ref<Resource> &p_resource) { return copy_from(p_resource); }

	Resource();
	~Resource();
};

// The process-wide registry of live resources by path. It does not own its
// resources: an entry names a resource only while that resource lives, and a
// resource found dying is dropped (its path emptied) when met. Entries are
// added only by Resource::set_path.
class ResourcePathCache {
	friend class Resource;

	static Mutex &_lock();
	static HashMap<String, Resource *> &_map();

public:
	// The cache lock; also guards the loader's translation-remap list.
	static Mutex &get_lock() { return _lock(); }

	static Ref<Resource> lookup(const String &p_path);
	static bool contains(const String &p_path);
	static void collect_all(List<Ref<Resource>> *r_list);
	static int32_t count();
	// Reports what is still registered at shutdown and empties the table.
	static void clear_at_exit();
};
