#include "core/extension/qnextension_function_loader.h"

#include "core/extension/qnextension.h"

Error QNExtensionFunctionLoader::open_library(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!p_path.begins_with("libquarn://"), ERR_FILE_NOT_FOUND, "Function based QNExtensions should have a path starting with libquarn://");
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based QNExtensions.");
	library_path = p_path;
	return OK;
}

Error QNExtensionFunctionLoader::initialize(QNExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<QNExtension> &p_extension, QNExtensionInitialization *r_initialization) {
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based QNExtensions.");
	const QNExtensionBool ret = initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization);
	if (ret) {
		return OK;
	}
	ERR_FAIL_V_MSG(FAILED, "QNExtension initialization function for '" + library_path + "' returned an error.");
}

void QNExtensionFunctionLoader::close_library() {
	initialization_function = nullptr;
	library_path = String();
}

bool QNExtensionFunctionLoader::is_library_open() const {
	return !library_path.is_empty();
}
