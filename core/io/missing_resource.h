#pragma once

// MissingResource: the placeholder a loader makes when a file names a
// resource class this program does not have. It keeps the class name and
// every stored property the file gave, so a later save writes them back
// unchanged. While recording is on, setting an unknown property records it;
// afterwards only recorded names can be changed.

#include "core/io/resource.h"

class MissingResource : public Resource {
	QNCLASS(MissingResource, Resource);

	HashMap<StringName, Variant> properties;
	String original_class;
	bool recording_properties = false;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();
	// The copy keeps the class name and the recorded properties.
	virtual Ref<Resource> _duplicate(const DuplicationParams &p_params) const override;

public:
	void set_original_class(const String &p_class) { original_class = p_class; }
	String get_original_class() const { return original_class; }
	void set_recording_properties(bool p_enable) { recording_properties = p_enable; }
	bool is_recording_properties() const { return recording_properties; }

	// Savers write the remembered class, not "MissingResource".
	virtual String get_class_name_for_saving() const override { return original_class; }

	MissingResource() {}
};
