#include "core/io/resource.h"

#include "core/base/thread.h"
#include "core/io/resource_loader.h"
#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/vformat.h"

QUARN_VARIANT_ENUM(Resource::DeepDuplicateMode)

Node *(*Resource::local_scene_hook)() = nullptr;
void (*Resource::configuration_warning_hook)() = nullptr;

namespace {

// Each thread draws scene-unique identifiers from its own generator; seed 0
// means "seed from the clock on first use".
constexpr uint64_t SCENE_ID_STREAM = 0x14057b7ef767814fULL;

RandomPCG &scene_id_generator() {
	thread_local RandomPCG generator(0, SCENE_ID_STREAM);
	return generator;
}

bool inside_load_off_main_thread() {
	return ResourceLoader::is_inside_load() && !Thread::is_main_thread();
}

} // namespace

/* ResourcePathCache */

Mutex &ResourcePathCache::_lock() {
	static Mutex lock;
	return lock;
}

HashMap<String, Resource *> &ResourcePathCache::_map() {
	static HashMap<String, Resource *> map;
	return map;
}

Ref<Resource> ResourcePathCache::lookup(const String &p_path) {
	MutexLock lock(_lock());
	Resource **found = _map().getptr(p_path);
	if (!found) {
		return Ref<Resource>();
	}
	Resource *res = *found;
	Ref<Resource> ref;
	if (!res->reference()) {
		// Dying: its destructor must not remove an entry another resource
		// may take meanwhile.
		res->path_cache = String();
		_map().erase(p_path);
		return ref;
	}
	ref = res;
	res->unreference(); // The Ref took its own reference.
	return ref;
}

bool ResourcePathCache::contains(const String &p_path) {
	MutexLock lock(_lock());
	Resource **found = _map().getptr(p_path);
	if (!found) {
		return false;
	}
	if ((*found)->get_reference_count() == 0) {
		(*found)->path_cache = String();
		_map().erase(p_path);
		return false;
	}
	return true;
}

void ResourcePathCache::collect_all(List<Ref<Resource>> *r_list) {
	MutexLock lock(_lock());
	LocalVector<String> dying;
	for (KeyValue<String, Resource *> &entry : _map()) {
		Resource *res = entry.value;
		if (res->reference()) {
			r_list->push_back(Ref<Resource>(res));
			res->unreference();
		} else {
			res->path_cache = String();
			dying.push_back(entry.key);
		}
	}
	for (const String &path : dying) {
		_map().erase(path);
	}
}

int32_t ResourcePathCache::count() {
	MutexLock lock(_lock());
	return int32_t(_map().size());
}

void ResourcePathCache::clear_at_exit() {
	HashMap<String, Resource *> &map = _map();
	if (!map.is_empty()) {
		const bool verbose = OS::get_singleton() && OS::get_singleton()->is_stdout_verbose();
		if (verbose) {
			report_error("clear", __FILE__, __LINE__, vformat("%d resources still in use at exit.", int(map.size())));
			for (const KeyValue<String, Resource *> &entry : map) {
				print_line(vformat("Resource still in use: %s (%s)", entry.key, entry.value->get_class()));
			}
		} else {
			report_error("clear", __FILE__, __LINE__, vformat("%d resources still in use at exit (run with --verbose for details).", int(map.size())));
		}
	}
	map.clear();
}

/* Resource */

void Resource::_register_class_data() {
	ClassDB::add_resource_base_extension("res", get_class_static());
}

void Resource::_add_resource_base_extension(const String &p_extension, const String &p_class) {
	ClassDB::add_resource_base_extension(StringName(p_extension), StringName(p_class));
}

Variant call_script_override(const Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool &r_called) {
	r_called = false;
	ScriptInstance *instance = p_object->get_script_instance();
	if (!instance) {
		return Variant();
	}
	Callable::CallError ce;
	Variant ret = instance->callp(p_method, p_args, p_argcount, ce);
	r_called = ce.error == Callable::CallError::CALL_OK;
	return r_called ? ret : Variant();
}

bool Resource::editor_can_reload_from_file() {
	return true;
}

void Resource::reset_state() {
	bool called = false;
	_call_override("_reset_state", nullptr, 0, called);
}

Error Resource::copy_from(const Ref<Resource> &p_resource) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (get_class() != p_resource->get_class()) {
		return ERR_INVALID_PARAMETER;
	}
	_block_changed_signal();
	reset_state();
	List<PropertyInfo> properties;
	p_resource->get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		if (!(property.usage & PROPERTY_USAGE_STORAGE) || property.name == "resource_path") {
			continue;
		}
		set(property.name, p_resource->get(property.name));
	}
	_unblock_changed_signal();
	return OK;
}

void Resource::refresh_from_file() {
	const String path = get_path();
	if (!path.begins_with("res://") || path.contains("::")) {
		return;
	}
	Ref<Resource> res = ResourceLoader::load(ResourceLoader::path_remap(path), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (res.is_valid()) {
		copy_from(res);
	}
}

// The cyclic-inclusion rule: a path held by another live resource is
// refused unless the caller takes it over; a refused resource is left with
// no path (its old entry is gone either way).
void Resource::set_path(const String &p_path, bool p_take_over) {
	if (p_path == path_cache) {
		return;
	}
	if (p_path.is_empty()) {
		p_take_over = false;
	}
	{
		MutexLock lock(ResourcePathCache::_lock());
		HashMap<String, Resource *> &map = ResourcePathCache::_map();
		if (!path_cache.is_empty()) {
			map.erase(path_cache);
		}
		path_cache = String();
		Ref<Resource> holder = ResourcePathCache::lookup(p_path);
		if (holder.is_valid()) {
			if (p_take_over) {
				holder->path_cache = String();
				map.erase(p_path);
			} else {
				ERR_PRINT(vformat("Another resource is loaded from path '%s' (possible cyclic resource inclusion).", p_path));
				return;
			}
		}
		path_cache = p_path;
		if (!p_path.is_empty()) {
			map[p_path] = this;
		}
	}
	_on_path_changed();
}

void Resource::set_path_cache(const String &p_path) {
	path_cache = p_path;
	Variant arg = p_path;
	const Variant *args[1] = { &arg };
	bool called = false;
	_call_override("_set_path_cache", args, 1, called);
}

bool Resource::is_built_in() const {
	return path_cache.is_empty() || path_cache.contains("::") || path_cache.begins_with("local://");
}

void Resource::set_name(const String &p_name) {
	name = p_name;
	emit_changed();
}

RID Resource::get_rid() const {
	bool called = false;
	Variant ret = _call_override("_get_rid", nullptr, 0, called);
	if (called && ret.get_type() == Variant::RID) {
		return ret;
	}
	return RID();
}

Node *Resource::get_local_scene() const {
	if (local_scene) {
		return local_scene;
	}
	return local_scene_hook ? local_scene_hook() : nullptr;
}

void Resource::setup_local_to_scene() {
	emit_signal("setup_local_to_scene_requested");
	bool called = false;
	_call_override("_setup_local_to_scene", nullptr, 0, called);
}

String Resource::generate_scene_unique_id() {
	RandomPCG &generator = scene_id_generator();
	if (generator.get_seed() == 0) {
		uint32_t hash = 0x7F07C65;
		OS *os = OS::get_singleton();
		const uint64_t ticks = os ? os->get_ticks_usec() : 0;
		hash = hash_murmur3_one_32(uint32_t(ticks), hash);
		if (os) {
			const OS::DateTime date = os->get_datetime(false);
			hash = hash_murmur3_one_32(uint32_t(date.year), hash);
			hash = hash_murmur3_one_32(uint32_t(date.month), hash);
			hash = hash_murmur3_one_32(uint32_t(date.day), hash);
			hash = hash_murmur3_one_32(uint32_t(date.hour), hash);
			hash = hash_murmur3_one_32(uint32_t(date.minute), hash);
			hash = hash_murmur3_one_32(uint32_t(date.second), hash);
		}
		hash = hash_murmur3_one_32(Math::rand(), hash);
		generator.seed(hash);
	}
	uint32_t n = generator.rand();
	char32_t id[6];
	for (int i = 0; i < 5; i++) {
		const uint32_t c = n % 34;
		id[i] = c <= 24 ? char32_t('a' + c) : char32_t('0' + (c - 25));
		n /= 34;
	}
	id[5] = 0;
	return String(id);
}

void Resource::reseed_scene_id_generator(uint32_t p_seed) {
	scene_id_generator().seed(p_seed);
}

void Resource::set_scene_unique_id(const String &p_id) {
	bool is_valid = true;
	for (int i = 0; i < p_id.length(); i++) {
		const char32_t c = p_id[i];
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
			is_valid = false;
			scene_unique_id = generate_scene_unique_id();
			break;
		}
	}
	ERR_FAIL_COND_MSG(!is_valid, "The scene unique ID must contain only letters, numbers, and underscores.");
	scene_unique_id = p_id;
}

void Resource::emit_changed() {
	if (changed_state != EMIT_OPEN) {
		changed_state = EMIT_HELD_PENDING;
		return;
	}
	if (inside_load_off_main_thread()) {
		ResourceLoader::defer_changed_emit(this);
		return;
	}
	emit_signal("changed");
}

void Resource::connect_changed(const Callable &p_callable, uint32_t p_flags) {
	if (inside_load_off_main_thread()) {
		ResourceLoader::defer_changed_connect(this, p_callable, p_flags);
		return;
	}
	if (is_connected("changed", p_callable) && !(p_flags & CONNECT_REFERENCE_COUNTED)) {
		return;
	}
	connect("changed", p_callable, p_flags);
}

void Resource::disconnect_changed(const Callable &p_callable) {
	if (inside_load_off_main_thread()) {
		ResourceLoader::defer_changed_disconnect(this, p_callable);
		return;
	}
	if (is_connected("changed", p_callable)) {
		disconnect("changed", p_callable);
	}
}

void Resource::_block_changed_signal() {
	if (changed_state == EMIT_OPEN) {
		changed_state = EMIT_HELD;
	}
}

void Resource::_unblock_changed_signal() {
	const bool pending = changed_state == EMIT_HELD_PENDING;
	changed_state = EMIT_OPEN;
	if (pending) {
		emit_changed();
	}
}

void Resource::mark_translation_remapped(bool p_remapped) {
	MutexLock lock(ResourcePathCache::_lock());
	if (remapped_list.in_list() == p_remapped) {
		return;
	}
	if (p_remapped) {
		ResourceLoader::_remapped_list().add(&remapped_list);
	} else {
		ResourceLoader::_remapped_list().remove(&remapped_list);
	}
}

void Resource::notify_configuration_warning() {
	if (configuration_warning_hook) {
		configuration_warning_hook();
	}
}

String Resource::_to_string() {
	return (name.is_empty() ? String() : name + " ") + "(" + path_cache + "):" + RefCounted::_to_string();
}

void Resource::_bind_methods() {
	ClassDB::bind_method("set_path", &Resource::_set_path_bind);
	ClassDB::bind_method("take_over_path", &Resource::take_over_path);
	ClassDB::bind_method("get_path", &Resource::get_path);
	ClassDB::bind_method("set_path_cache", &Resource::set_path_cache);
	ClassDB::bind_method("set_name", &Resource::set_name);
	ClassDB::bind_method("get_name", &Resource::get_name);
	ClassDB::bind_method("get_rid", &Resource::get_rid);
	ClassDB::bind_method("set_local_to_scene", &Resource::set_local_to_scene);
	ClassDB::bind_method("is_local_to_scene", &Resource::is_local_to_scene);
	ClassDB::bind_method("setup_local_to_scene", &Resource::setup_local_to_scene);
	ClassDB::bind_method("reset_state", &Resource::reset_state);
	ClassDB::bind_method("set_id_for_path", &Resource::set_id_for_path);
	ClassDB::bind_method("get_id_for_path", &Resource::get_id_for_path);
	ClassDB::bind_method("is_built_in", &Resource::is_built_in);
	ClassDB::bind_static_method(get_class_static(), "generate_scene_unique_id", &Resource::generate_scene_unique_id);
	ClassDB::bind_method("set_scene_unique_id", &Resource::set_scene_unique_id);
	ClassDB::bind_method("get_scene_unique_id", &Resource::get_scene_unique_id);
	ClassDB::bind_method("emit_changed", &Resource::emit_changed);
	ClassDB::bind_method("duplicate", &Resource::duplicate, Variant(false));
	ClassDB::bind_method("duplicate_deep", &Resource::duplicate_deep, Variant(DEEP_DUPLICATE_INTERNAL));
	ClassDB::bind_method("copy_from_resource", &Resource::copy_from_resource);

	ClassDB::add_signal(get_class_static(), MethodInfo("changed"));
	ClassDB::add_signal(get_class_static(), MethodInfo("setup_local_to_scene_requested"));

	ClassDB::add_property_group(get_class_static(), "Resource", "resource_");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_path", "get_path");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "resource_scene_unique_id", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_scene_unique_id", "get_scene_unique_id");

	QUARN_BIND_ENUM_CONSTANT(DEEP_DUPLICATE_NONE);
	QUARN_BIND_ENUM_CONSTANT(DEEP_DUPLICATE_INTERNAL);
	QUARN_BIND_ENUM_CONSTANT(DEEP_DUPLICATE_ALL);
}

Resource::Resource() :
		remapped_list(this) {
	_add_ancestry(ANCESTRY_RESOURCE);
}

Resource::~Resource() {
	// The lock comes before reading the path: a lookup on another thread
	// may be emptying it.
	MutexLock lock(ResourcePathCache::_lock());
	if (!path_cache.is_empty()) {
		Resource **entry = ResourcePathCache::_map().getptr(path_cache);
		if (entry && *entry == this) {
			ResourcePathCache::_map().erase(path_cache);
		}
	}
	if (remapped_list.in_list()) {
		ResourceLoader::_remapped_list().remove(&remapped_list);
	}
}
