// The interface table offered to native extension libraries: the lookup
// function, the filling of the table from its row list
// (qnextension_interface.inc), and the table-wide entries (version, memory,
// error reports) with the name entry every library needs to make its
// classes. The class-registration entries live in qnextension.cpp; the object,
// class-database, script-instance, callable and service entries in
// qnextension_interface_objects.cpp.

#include "core/config/engine_build_info.h"
#include "core/extension/qnextension.h"
#include "core/extension/qnextension_interface_entries.h"
#include "core/version.h"

#include <cstring>

namespace qnextension_interface_local {

// The version numbers as text (expanded first, then quoted).
#define QNEXTENSION_VERSION_NUMBER_TEXT(m_number) QUARN_STR(m_number)
#define QUARN_VERSION_FULL_TEXT QUARN_VERSION_NAME " v" QNEXTENSION_VERSION_NUMBER_TEXT(QUARN_VERSION_MAJOR) "." QNEXTENSION_VERSION_NUMBER_TEXT(QUARN_VERSION_MINOR) "." QNEXTENSION_VERSION_NUMBER_TEXT(QUARN_VERSION_PATCH) "." QUARN_VERSION_STATUS "." QUARN_VERSION_BUILD

const char *const version_text = QUARN_VERSION_FULL_TEXT;

// The source revision: 40 lowercase hexadecimal digits; zeros when the build
// did not give one.
const char *build_hash() {
	static const char *const given = ENGINE_BUILD_HASH;
	return std::strlen(given) == 40 ? given : "0000000000000000000000000000000000000000";
}

} // namespace qnextension_interface_local

namespace qnextension_interface {

/* Version */

void get_quarn_version(QNExtensionQuarnVersion *r_quarn_version) {
	r_quarn_version->major = QUARN_VERSION_MAJOR;
	r_quarn_version->minor = QUARN_VERSION_MINOR;
	r_quarn_version->patch = QUARN_VERSION_PATCH;
	r_quarn_version->string = qnextension_interface_local::version_text;
}

void get_quarn_version2(QNExtensionQuarnVersion2 *r_quarn_version) {
	r_quarn_version->major = QUARN_VERSION_MAJOR;
	r_quarn_version->minor = QUARN_VERSION_MINOR;
	r_quarn_version->patch = QUARN_VERSION_PATCH;
	r_quarn_version->hex = QUARN_VERSION_HEX;
	r_quarn_version->status = QUARN_VERSION_STATUS;
	r_quarn_version->build = QUARN_VERSION_BUILD;
	r_quarn_version->hash = qnextension_interface_local::build_hash();
	r_quarn_version->timestamp = uint64_t(ENGINE_BUILD_TIMESTAMP);
	r_quarn_version->string = qnextension_interface_local::version_text;
}

/* Memory */

void *mem_alloc(size_t p_bytes) {
	return Memory::alloc_static(p_bytes, false);
}

void *mem_realloc(void *p_ptr, size_t p_bytes) {
	return Memory::realloc_static(p_ptr, p_bytes, false);
}

void mem_free(void *p_ptr) {
	Memory::free_static(p_ptr, false);
}

void *mem_alloc2(size_t p_bytes, QNExtensionBool p_pad_align) {
	return Memory::alloc_static(p_bytes, p_pad_align != 0);
}

void *mem_realloc2(void *p_ptr, size_t p_bytes, QNExtensionBool p_pad_align) {
	return Memory::realloc_static(p_ptr, p_bytes, p_pad_align != 0);
}

void mem_free2(void *p_ptr, QNExtensionBool p_pad_align) {
	Memory::free_static(p_ptr, p_pad_align != 0);
}

/* Error reports: the library's function, file and line stand where the
   engine's own would. */

void print_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, "", p_editor_notify != 0, REPORT_ERROR);
}

void print_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, REPORT_ERROR);
}

void print_warning(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, "", p_editor_notify != 0, REPORT_WARNING);
}

void print_warning_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, REPORT_WARNING);
}

void print_script_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, "", p_editor_notify != 0, REPORT_SCRIPT);
}

void print_script_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, QNExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, REPORT_SCRIPT);
}

/* Names */

void string_name_new_with_latin1_chars(QNExtensionUninitializedStringNamePtr r_dest, const char *p_contents, QNExtensionBool p_is_static) {
	memnew_placement(r_dest, StringName(p_contents, p_is_static != 0));
}

} // namespace qnextension_interface

QNExtensionInterfaceFunctionPtr qnextension_get_proc_address(const char *p_name) {
	const StringName name(p_name);
	return QNExtension::get_interface_function(name);
}

void QNExtension::register_interface_entries() {
#define QUARN_INTERFACE_FUNCTION(m_name, m_type)                                                             \
	static_assert(std::is_same_v<decltype(&qnextension_interface::m_name), m_type>, "Entry type mismatch."); \
	register_interface_function(StringName(#m_name), reinterpret_cast<QNExtensionInterfaceFunctionPtr>(&qnextension_interface::m_name));
#include "core/extension/qnextension_interface.inc"
#undef QUARN_INTERFACE_FUNCTION
}
