#pragma once

// Resource: the reference-counted base of everything that is loaded and
// saved. This is the part of it that the object model relies on: the path.
// A resource loaded from its own file has that file's path; a resource
// embedded in another file has an empty path, or a path that holds "::" or
// begins with "local://" (a sub-resource of a scene or resource file).

#include "core/object/ref_counted.h"

class Resource : public RefCounted {
	QNCLASS_ANCESTRAL(Resource, RefCounted, Object::ANCESTRY_RESOURCE);

	String path_cache;

protected:
	// Records "res" as the file extension of resources.
	static void _register_class_data();

public:
	// Sets the resource's path. p_take_over lets the resource take a path
	// that another resource holds.
	virtual void set_path(const String &p_path, bool p_take_over = false);
	String get_path() const;
	// Whether the resource may be reloaded from its file.
	virtual bool editor_can_reload_from_file();

	Resource();
};
