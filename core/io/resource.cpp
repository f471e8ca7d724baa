#include "core/io/resource.h"

#include "core/object/class_db.h"

void Resource::_register_class_data() {
	ClassDB::add_resource_base_extension("res", get_class_static());
}

void Resource::set_path(const String &p_path, bool p_take_over) {
	path_cache = p_path;
}

String Resource::get_path() const {
	return path_cache;
}

bool Resource::editor_can_reload_from_file() {
	return true;
}

Resource::Resource() {
	_add_ancestry(ANCESTRY_RESOURCE);
}
