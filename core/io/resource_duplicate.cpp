// Resource: duplication and scene-instance copies.
//
// One duplication run copies every shared sub-resource once: the run's map
// (source -> copy) is current on the thread while it lasts, and a copy is
// entered into it before its own properties are copied, so references back
// to a resource being copied (cycles) resolve to its copy.

#include "core/io/resource.h"

#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace {

thread_local Resource::DuplicationMap *thread_duplication_map = nullptr;
thread_local bool thread_duplication_map_owned = false;

// Leaves the running duplication for a call that may run script or class
// code, so that a duplication started there runs with its own map.
struct OutsideUserCode {
	Resource::DuplicationMap *map;
	bool owned;
	OutsideUserCode() :
			map(thread_duplication_map), owned(thread_duplication_map_owned) {
		thread_duplication_map = nullptr;
	}
	~OutsideUserCode() {
		thread_duplication_map = map;
		thread_duplication_map_owned = owned;
	}
};

// Runs p_body with a fresh stack map current unless a run is current already.
template <typename F>
Ref<Resource> run_duplication(F p_body) {
	Resource::DuplicationMap map;
	const bool started = thread_duplication_map == nullptr;
	if (started) {
		thread_duplication_map = &map;
		thread_duplication_map_owned = false;
	}
	Ref<Resource> result = p_body();
	if (started) {
		thread_duplication_map = nullptr;
	}
	return result;
}

} // namespace

Ref<Resource> Resource::duplicate(bool p_deep) const {
	return run_duplication([&]() { return _duplicate({ p_deep, DEEP_DUPLICATE_INTERNAL, nullptr }); });
}

Ref<Resource> Resource::duplicate_deep(DeepDuplicateMode p_mode) const {
	ERR_FAIL_UNSIGNED_INDEX_V(uint32_t(p_mode), uint32_t(RESOURCE_DEEP_DUPLICATE_MAX), Ref<Resource>());
	return run_duplication([&]() { return _duplicate({ true, p_mode, nullptr }); });
}

Ref<Resource> Resource::_duplicate(const DuplicationParams &p_params) const {
	ERR_FAIL_COND_V_MSG(p_params.local_scene && p_params.subresource_mode != RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>(),
			"Duplication for local-to-scene can't specify a deep duplicate mode.");
	List<PropertyInfo> properties;
	get_property_list(&properties);

	Ref<Resource> r;
	{
		OutsideUserCode outside;
		r = Object::cast_to<Resource>(ClassDB::instantiate(get_class()));
	}
	ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());
	if (thread_duplication_map) {
		(*thread_duplication_map)[Ref<Resource>(const_cast<Resource *>(this))] = r;
	}
	if (p_params.local_scene) {
		r->local_scene = p_params.local_scene;
	}
	{
		OutsideUserCode outside;
		r->set_script(get_script());
	}
	for (const PropertyInfo &property : properties) {
		if (!(property.usage & PROPERTY_USAGE_STORAGE) || property.name == "script") {
			continue;
		}
		Variant value;
		{
			OutsideUserCode outside;
			value = get(property.name);
		}
		const Variant copy = _duplicate_value(value, p_params, property.usage);
		{
			OutsideUserCode outside;
			r->set(property.name, copy);
		}
	}
	return r;
}

Variant Resource::_duplicate_value(const Variant &p_value, const DuplicationParams &p_params, uint32_t p_usage) const {
	if (!p_params.deep && p_value.get_type() != Variant::OBJECT) {
		return p_value;
	}
	switch (p_value.get_type()) {
		case Variant::DICTIONARY: {
			const Dictionary source = p_value;
			Dictionary copy;
			if (source.is_typed()) {
				copy.set_typed(source.get_typed_key_builtin(), source.get_typed_key_class_name(), source.get_typed_key_script(),
						source.get_typed_value_builtin(), source.get_typed_value_class_name(), source.get_typed_value_script());
			}
			const Array keys = source.keys();
			for (int i = 0; i < keys.size(); i++) {
				const Variant value = _duplicate_value(source[keys[i]], p_params, 0);
				const Variant key = _duplicate_value(keys[i], p_params, 0);
				copy[key] = value;
			}
			return copy;
		}
		case Variant::ARRAY: {
			const Array source = p_value;
			Array copy;
			if (source.is_typed()) {
				copy.set_typed(source.get_typed_builtin(), source.get_typed_class_name(), source.get_typed_script());
			}
			copy.resize(source.size());
			for (int i = 0; i < source.size(); i++) {
				copy[i] = _duplicate_value(source[i], p_params, 0);
			}
			return copy;
		}
		case Variant::OBJECT:
			break;
		default:
			// Packed arrays: a new holder; anything else unchanged.
			return p_value.duplicate(false);
	}

	Resource *source = Object::cast_to<Resource>(p_value.get_validated_object());
	if (!source) {
		return p_value;
	}
	bool copy = false;
	if (p_usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
		copy = true;
	} else if (p_usage & PROPERTY_USAGE_NEVER_DUPLICATE) {
		copy = false;
	} else if (p_params.local_scene) {
		copy = source->is_local_to_scene();
	} else {
		switch (p_params.subresource_mode) {
			case DEEP_DUPLICATE_INTERNAL:
				copy = p_params.deep && source->is_built_in();
				break;
			case DEEP_DUPLICATE_ALL:
				copy = p_params.deep;
				break;
			default:
				break;
		}
		if (copy && source->has_ancestry(ANCESTRY_SCRIPT)) {
			copy = false;
		}
	}
	if (!copy) {
		return p_value;
	}
	const Ref<Resource> key(source);
	if (thread_duplication_map) {
		if (const Ref<Resource> *found = thread_duplication_map->getptr(key)) {
			return *found;
		}
	}
	Ref<Resource> duplicate;
	if (p_params.local_scene) {
		duplicate = source->duplicate_for_scene_instance(p_params.local_scene, *thread_duplication_map);
	} else {
		duplicate = source->_duplicate(p_params);
	}
	if (thread_duplication_map) {
		(*thread_duplication_map)[key] = duplicate;
	}
	return duplicate;
}

Ref<Resource> Resource::duplicate_for_scene_instance(Node *p_scene, DuplicationMap &p_map) const {
	DuplicationMap *previous = thread_duplication_map;
	const bool previous_owned = thread_duplication_map_owned;
	thread_duplication_map = &p_map;
	thread_duplication_map_owned = false;
	Ref<Resource> result = _duplicate({ true, RESOURCE_DEEP_DUPLICATE_MAX, p_scene });
	thread_duplication_map = previous;
	thread_duplication_map_owned = previous_owned;
	return result;
}

void Resource::_collect_resources_in_value(const Variant &p_value, HashSet<Ref<Resource>> &r_set) {
	switch (p_value.get_type()) {
		case Variant::DICTIONARY: {
			const Dictionary dict = p_value;
			const Array keys = dict.keys();
			for (int i = 0; i < keys.size(); i++) {
				_collect_resources_in_value(keys[i], r_set);
				_collect_resources_in_value(dict[keys[i]], r_set);
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_value;
			for (int i = 0; i < array.size(); i++) {
				_collect_resources_in_value(array[i], r_set);
			}
		} break;
		case Variant::OBJECT: {
			Resource *res = Object::cast_to<Resource>(p_value.get_validated_object());
			if (res) {
				r_set.insert(Ref<Resource>(res));
			}
		} break;
		default:
			break;
	}
}

// A resource enters the map before its own sub-resources are bound, so a
// cycle of local-to-scene resources ends where it started.
void Resource::bind_to_scene_instance(Node *p_scene, DuplicationMap &p_map) {
	List<PropertyInfo> properties;
	get_property_list(&properties);
	reset_local_scene_state();
	local_scene = p_scene;
	for (const PropertyInfo &property : properties) {
		if (!(property.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		HashSet<Ref<Resource>> found;
		_collect_resources_in_value(get(property.name), found);
		for (const Ref<Resource> &res : found) {
			if (res->is_local_to_scene() && !p_map.has(res)) {
				p_map[res] = res;
				res->bind_to_scene_instance(p_scene, p_map);
			}
		}
	}
}

Ref<Resource> Resource::duplicate_from_value(bool p_deep, DeepDuplicateMode p_mode, int p_depth) const {
	if (p_depth == 0) {
		return p_deep ? duplicate_deep(p_mode) : duplicate(false);
	}
	if (thread_duplication_map) {
		if (const Ref<Resource> *found = thread_duplication_map->getptr(Ref<Resource>(const_cast<Resource *>(this)))) {
			return *found;
		}
	} else {
		thread_duplication_map = memnew(DuplicationMap);
		thread_duplication_map_owned = true;
	}
	return _duplicate({ p_deep, p_mode, nullptr });
}

void Resource::end_value_duplication() {
	if (thread_duplication_map && thread_duplication_map_owned) {
		memdelete(thread_duplication_map);
		thread_duplication_map = nullptr;
		thread_duplication_map_owned = false;
	}
}
