#pragma once

// QNExtensionFunctionLoader: the loader of an extension whose initialization
// function is already in the process (a host that embeds the engine hands it
// in). It accepts only paths beginning "libquarn://" and calls the function
// instead of opening a library.

#include "core/extension/qnextension_loader.h"

class QNExtensionFunctionLoader : public QNExtensionLoader {
	QNEXTENSION_LIGHT_CLASS(QNExtensionFunctionLoader, QNExtensionLoader)

	String library_path;
	QNExtensionInitializationFunction initialization_function = nullptr;

public:
	Error open_library(const String &p_path) override;
	Error initialize(QNExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<QNExtension> &p_extension, QNExtensionInitialization *r_initialization) override;
	void close_library() override;
	bool is_library_open() const override;
	bool has_library_changed() const override { return false; }
	bool library_exists() const override { return true; }

	void set_initialization_function(QNExtensionInitializationFunction p_initialization_function) { initialization_function = p_initialization_function; }
};
