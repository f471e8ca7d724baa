#include "core/string/ustring_error.h"

void report_error_string(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify, ErrorReportKind p_kind) {
	const CharString error = p_error.utf8();
	_report_error(p_function, p_file, p_line, error.get_data(), "", p_editor_notify, p_kind);
}

void report_error_msg(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify, ErrorReportKind p_kind) {
	const CharString message = p_message.utf8();
	_report_error(p_function, p_file, p_line, p_error, message.get_data(), p_editor_notify, p_kind);
}

void report_error_string_cmsg(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify, ErrorReportKind p_kind) {
	const CharString error = p_error.utf8();
	_report_error(p_function, p_file, p_line, error.get_data(), p_message, p_editor_notify, p_kind);
}

void report_error_string_msg(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify, ErrorReportKind p_kind) {
	const CharString error = p_error.utf8();
	const CharString message = p_message.utf8();
	_report_error(p_function, p_file, p_line, error.get_data(), message.get_data(), p_editor_notify, p_kind);
}

void report_index_error_msg(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify, bool p_fatal) {
	const CharString message = p_message.utf8();
	report_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, message.get_data(), p_editor_notify, p_fatal);
}

void report_message(const String &p_message, ErrorReportKind p_kind) {
	// Kept alive until the last handler has returned.
	const CharString message = p_message.utf8();
	report_message(message.get_data(), p_kind);
}
