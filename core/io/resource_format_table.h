#pragma once

// The fixed tables of format loaders and savers: slot 0 is asked first,
// slots 0 to count - 1 are occupied. What the two registries share.

#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"

namespace resource_format_table {

template <typename T>
void insert(Ref<T> *p_slots, int32_t &r_count, const Ref<T> &p_item, bool p_at_front) {
	if (p_at_front) {
		for (int32_t i = r_count; i > 0; i--) {
			p_slots[i] = p_slots[i - 1];
		}
		p_slots[0] = p_item;
	} else {
		p_slots[r_count] = p_item;
	}
	r_count++;
}

// The lowest slot holding the very object, r_count when none does.
template <typename T>
int32_t find(const Ref<T> *p_slots, int32_t p_count, const Ref<T> &p_item) {
	int32_t i = 0;
	while (i < p_count && p_slots[i] != p_item) {
		i++;
	}
	return i;
}

template <typename T>
void remove_at(Ref<T> *p_slots, int32_t &r_count, int32_t p_index) {
	for (int32_t i = p_index; i < r_count - 1; i++) {
		p_slots[i] = p_slots[i + 1];
	}
	p_slots[r_count - 1].unref();
	r_count--;
}

// The first entry whose script instance runs the script at the path.
template <typename T>
Ref<T> find_for_script(const Ref<T> *p_slots, int32_t p_count, const String &p_script_path) {
	for (int32_t i = 0; i < p_count; i++) {
		ScriptInstance *instance = p_slots[i]->get_script_instance();
		if (instance) {
			Ref<Script> script = instance->get_script();
			if (script.is_valid() && script->get_path() == p_script_path) {
				return p_slots[i];
			}
		}
	}
	return Ref<T>();
}

// The entries that carry a script instance, in table order.
template <typename T>
LocalVector<Ref<T>> scripted(const Ref<T> *p_slots, int32_t p_count) {
	LocalVector<Ref<T>> found;
	for (int32_t i = 0; i < p_count; i++) {
		if (p_slots[i]->get_script_instance()) {
			found.push_back(p_slots[i]);
		}
	}
	return found;
}

} // namespace resource_format_table
