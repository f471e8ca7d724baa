// Object: reading properties by name.

#include "core/object/object.h"

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	// The class chain's own getters; the script instance, the extension, the
	// registry's property getters and metadata join with the property system.
	Variant ret;
	const bool found = _get_chain(p_name, ret);
	if (r_valid) {
		*r_valid = found;
	}
	return ret;
}
