#pragma once

// QNExtensionLoader: how a QNExtension gets at its library. One form opens a
// dynamic library named by a configuration file (qnextension_library_loader),
// another calls an initialization function already in the process
// (qnextension_function_loader).
//
// Loaders use the light class pattern: they answer casts to their own
// classes but are not registered with the class registry, so asked for their
// class they give that of RefCounted.

#include "core/extension/qnextension_interface.h"
#include "core/object/ref_counted.h"

class QNExtension;

// The cast support of a class the registry does not know.
#define QNEXTENSION_LIGHT_CLASS(m_class, m_inherits)                                     \
public:                                                                                  \
	static constexpr int _class_ancestry_bit = -1;                                       \
	static void *get_class_ptr_static() {                                                \
		static int ptr;                                                                  \
		return &ptr;                                                                     \
	}                                                                                    \
	bool _has_class_pointer(void *p_ptr) const override {                                \
		return p_ptr == get_class_ptr_static() || m_inherits::_has_class_pointer(p_ptr); \
	}                                                                                    \
                                                                                         \
private:

class QNExtensionLoader : public RefCounted {
	QNEXTENSION_LIGHT_CLASS(QNExtensionLoader, RefCounted)

public:
	virtual Error open_library(const String &p_path) = 0;
	// Runs the library's entry function with the lookup function, the
	// extension (the library's token) and the record the entry fills.
	virtual Error initialize(QNExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<QNExtension> &p_extension, QNExtensionInitialization *r_initialization) = 0;
	virtual void close_library() = 0;
	virtual bool is_library_open() const = 0;
	virtual bool has_library_changed() const = 0;
	virtual bool library_exists() const = 0;
};
