#pragma once

// The error reports whose text or message is a String. They convert their
// String arguments to UTF-8 for the duration of the call and pass on to
// `_report_error`. The overloads named like the C-text forms let the check
// macros of core/error/error_macros.h take String texts and messages too.

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

void report_error_string(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, ErrorReportKind p_kind = REPORT_ERROR);
void report_error_msg(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, ErrorReportKind p_kind = REPORT_ERROR);
void report_error_string_cmsg(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify = false, ErrorReportKind p_kind = REPORT_ERROR);
void report_error_string_msg(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, ErrorReportKind p_kind = REPORT_ERROR);
// The String form of `report_message`.
void report_message(const String &p_message, ErrorReportKind p_kind = REPORT_ERROR);
void report_index_error_msg(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false);

// Overloads reached by the check macros.
inline void report_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, ErrorReportKind p_kind = REPORT_ERROR) {
	report_error_string(p_function, p_file, p_line, p_error, p_editor_notify, p_kind);
}
inline void report_error_msg(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify = false, ErrorReportKind p_kind = REPORT_ERROR) {
	report_error_string_cmsg(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_kind);
}
inline void report_error_msg(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, ErrorReportKind p_kind = REPORT_ERROR) {
	report_error_string_msg(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_kind);
}
inline void report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false) {
	report_index_error_msg(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message, p_editor_notify, p_fatal);
}
