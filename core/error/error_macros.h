#pragma once

// The one error-report path of the engine, and the check macros that every
// subsystem uses. A failed check builds its text at the call site from fixed
// phrases ("Condition \"...\" is true. Returning: ...") and reports it with the
// function, source path and line; the function then returns a neutral value.
// Fatal checks report, flush standard output and stop the program.

#include "core/typedefs.h"

// Any other value is a valid kind too, printed as "UNKNOWN ERROR".
enum ErrorReportKind : int32_t {
	REPORT_ERROR,
	REPORT_WARNING,
	REPORT_SCRIPT,
	REPORT_SHADER,
};

// The printed name of a report kind; "UNKNOWN ERROR" for any other value.
const char *error_kind_name(ErrorReportKind p_kind);

typedef void (*ErrorHandlerFunc)(void *p_user_data, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorReportKind p_kind);

// One entry of the process-wide handler list. The registrant owns the entry;
// the list never allocates or frees.
struct ErrorHandlerNode {
	ErrorHandlerFunc callback = nullptr;
	void *user_data = nullptr;
	ErrorHandlerNode *next = nullptr;
};

void register_error_handler(ErrorHandlerNode *p_handler);
void unregister_error_handler(ErrorHandlerNode *p_handler);

// The process-wide recursive global mutex. It guards process-wide registries
// such as the error-handler and print-handler lists, so a handler of one may
// safely report through the other.
void lock_global_mutex();
void unlock_global_mutex();

// Where reports go once output is ready, before the handlers see them. The
// operating-system interface installs its writers when it starts and takes
// them away when it ends; with none installed, reports go to the fallback
// printer. This keeps the report path below the interface it writes through.
struct ErrorOutput {
	// A report with its location, handed to the logger chain.
	void (*print_error)(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorReportKind p_kind);
	// A report with no location: "<kind name>: <text>" on the error stream.
	void (*print_message)(ErrorReportKind p_kind, const char *p_text);
};
// p_output must outlive its installation; nullptr removes it.
void set_error_output(const ErrorOutput *p_output);

// `output_ready`: set by start-up once the operating-system interface is
// initialised and cleared at shutdown. While false, reports and prints go
// straight to the C standard streams and no handler is called. An atomic
// flag, read and written from any thread through these two functions.
bool is_output_ready();
void set_output_ready(bool p_ready);

void _report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, ErrorReportKind p_kind = REPORT_ERROR);
void report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, ErrorReportKind p_kind = REPORT_ERROR);
// C-text message form used by the check macros; the String message forms sit
// beside String.
void report_error_msg(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, ErrorReportKind p_kind = REPORT_ERROR);

// A report with no location: the kind's name and the message, then the
// handlers with empty function and file, line 0 and the message as error text.
// The String form sits beside String (core/string/ustring_error.h).
void report_message(const char *p_message, ErrorReportKind p_kind = REPORT_ERROR);

void report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);

#ifdef QUARN_TEST_HOOKS
// Test builds only: sees every report first, on the reporting thread, before
// output is ready too. Returning false keeps the report off the fallback
// printer; handlers and the operating-system output still get it.
typedef bool (*ReportObserverFunc)(const char *p_function, const char *p_file, int p_line, const char *p_text, ErrorReportKind p_kind);
void set_report_observer(ReportObserverFunc p_observer);
#endif

// Writes a report straight to standard error (before output is ready, or for a
// report raised while this thread is already reporting).
void _print_error_fallback(const char *p_function, const char *p_file, int p_line, const char *p_error, ErrorReportKind p_kind, bool p_reentered);

void flush_stdout();

// The stopping step of the fatal path: flushes standard output and aborts.
[[noreturn]] void _err_crash();

// Why the macros look the way they do:
// - Each is one statement, `if (...) { ... } else ((void)0)`: it needs the
//   caller's semicolon, an `else` written after it cannot attach to its `if`,
//   and `continue` and `break` in ERR_CONTINUE and ERR_BREAK act on the
//   caller's loop (a `do { } while (0)` wrapper would swallow them).
// - The texts are built at the call site from the unexpanded arguments
//   (QUARN_STR), so a report shows the check as written, and the unlikely
//   branch is all the call site carries.
// - Every parameter used as an operand is parenthesised, and the index checks
//   evaluate their operands once, keeping their types for the comparison.

// The operands of an index check, evaluated once. The checks pass them with a
// unary plus, so enumerations and small integers are compared as the integers
// they promote to, as a plain comparison would.
template <typename I, typename S>
struct QuarnIndexOperands {
	I index;
	S size;
};

template <typename I, typename S>
constexpr QuarnIndexOperands<I, S> quarn_index_operands(I p_index, S p_size) {
	return { p_index, p_size };
}

#define QUARN_ERR_COND_TEXT(m_cond) "Condition \"" QUARN_STR(m_cond) "\" is true."
#define QUARN_ERR_COND_RET_TEXT(m_cond, m_retval) "Condition \"" QUARN_STR(m_cond) "\" is true. Returning: " QUARN_STR(m_retval)

// Index checks: m_index must lie in [0, m_size).

#define ERR_FAIL_INDEX(m_index, m_size)                                                                                                                                 \
	if (const auto quarn_checked = quarn_index_operands(+(m_index), +(m_size)); QUARN_UNLIKELY(quarn_checked.index < 0 || quarn_checked.index >= quarn_checked.size)) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, quarn_checked.index, quarn_checked.size, QUARN_STR(m_index), QUARN_STR(m_size));                           \
		return;                                                                                                                                                         \
	} else                                                                                                                                                              \
		((void)0)

#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                                                                                      \
	if (const auto quarn_checked = quarn_index_operands(+(m_index), +(m_size)); QUARN_UNLIKELY(quarn_checked.index < 0 || quarn_checked.index >= quarn_checked.size)) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, quarn_checked.index, quarn_checked.size, QUARN_STR(m_index), QUARN_STR(m_size), m_msg);                    \
		return;                                                                                                                                                         \
	} else                                                                                                                                                              \
		((void)0)

#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                                                                                     \
	if (const auto quarn_checked = quarn_index_operands(+(m_index), +(m_size)); QUARN_UNLIKELY(quarn_checked.index < 0 || quarn_checked.index >= quarn_checked.size)) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, quarn_checked.index, quarn_checked.size, QUARN_STR(m_index), QUARN_STR(m_size));                           \
		return m_retval;                                                                                                                                                \
	} else                                                                                                                                                              \
		((void)0)

#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                                                                                          \
	if (const auto quarn_checked = quarn_index_operands(+(m_index), +(m_size)); QUARN_UNLIKELY(quarn_checked.index < 0 || quarn_checked.index >= quarn_checked.size)) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, quarn_checked.index, quarn_checked.size, QUARN_STR(m_index), QUARN_STR(m_size), m_msg);                    \
		return m_retval;                                                                                                                                                \
	} else                                                                                                                                                              \
		((void)0)

// The index is taken as unsigned: a negative value of a signed or
// enumeration type fails too.
#define ERR_FAIL_UNSIGNED_INDEX(m_index, m_size)                                                                                                                 \
	if (const auto quarn_checked = quarn_index_operands(+(m_index), +(m_size)); QUARN_UNLIKELY(uint64_t(quarn_checked.index) >= uint64_t(quarn_checked.size))) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, quarn_checked.index, quarn_checked.size, QUARN_STR(m_index), QUARN_STR(m_size));                    \
		return;                                                                                                                                                  \
	} else                                                                                                                                                       \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval)                                                                                                     \
	if (const auto quarn_checked = quarn_index_operands(+(m_index), +(m_size)); QUARN_UNLIKELY(uint64_t(quarn_checked.index) >= uint64_t(quarn_checked.size))) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, quarn_checked.index, quarn_checked.size, QUARN_STR(m_index), QUARN_STR(m_size));                    \
		return m_retval;                                                                                                                                         \
	} else                                                                                                                                                       \
		((void)0)

#define CRASH_BAD_INDEX(m_index, m_size)                                                                                                                                \
	if (const auto quarn_checked = quarn_index_operands(+(m_index), +(m_size)); QUARN_UNLIKELY(quarn_checked.index < 0 || quarn_checked.index >= quarn_checked.size)) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, quarn_checked.index, quarn_checked.size, QUARN_STR(m_index), QUARN_STR(m_size), "", false, true);          \
		_err_crash();                                                                                                                                                   \
	} else                                                                                                                                                              \
		((void)0)

#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg)                                                                                                                     \
	if (const auto quarn_checked = quarn_index_operands(+(m_index), +(m_size)); QUARN_UNLIKELY(quarn_checked.index < 0 || quarn_checked.index >= quarn_checked.size)) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, quarn_checked.index, quarn_checked.size, QUARN_STR(m_index), QUARN_STR(m_size), m_msg, false, true);       \
		_err_crash();                                                                                                                                                   \
	} else                                                                                                                                                              \
		((void)0)

#define CRASH_BAD_UNSIGNED_INDEX(m_index, m_size)                                                                                                              \
	if (const auto quarn_checked = quarn_index_operands(+(m_index), +(m_size)); QUARN_UNLIKELY(quarn_checked.index >= quarn_checked.size)) {                   \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, quarn_checked.index, quarn_checked.size, QUARN_STR(m_index), QUARN_STR(m_size), "", false, true); \
		_err_crash();                                                                                                                                          \
	} else                                                                                                                                                     \
		((void)0)

// Null checks.

#define ERR_FAIL_NULL(m_param)                                                                           \
	if (QUARN_UNLIKELY((m_param) == nullptr)) {                                                          \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" QUARN_STR(m_param) "\" is null."); \
		return;                                                                                          \
	} else                                                                                               \
		((void)0)

#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                           \
	if (QUARN_UNLIKELY((m_param) == nullptr)) {                                                                     \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" QUARN_STR(m_param) "\" is null.", m_msg); \
		return;                                                                                                     \
	} else                                                                                                          \
		((void)0)

#define ERR_FAIL_NULL_V(m_param, m_retval)                                                               \
	if (QUARN_UNLIKELY((m_param) == nullptr)) {                                                          \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" QUARN_STR(m_param) "\" is null."); \
		return m_retval;                                                                                 \
	} else                                                                                               \
		((void)0)

#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                               \
	if (QUARN_UNLIKELY((m_param) == nullptr)) {                                                                     \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" QUARN_STR(m_param) "\" is null.", m_msg); \
		return m_retval;                                                                                            \
	} else                                                                                                          \
		((void)0)

// Required object arguments (a bound method's RequiredParam, named rp_*):
// the report names the argument.

#define QUARN_ERR_REQUIRED_TEXT(m_param) "Required object \"" QUARN_STR(m_param) "\" is null."

#define ERR_FAIL_REQUIRED(m_param)                                                        \
	if (QUARN_UNLIKELY((m_param).is_null())) {                                            \
		report_error(FUNCTION_STR, __FILE__, __LINE__, QUARN_ERR_REQUIRED_TEXT(m_param)); \
		return;                                                                           \
	} else                                                                                \
		((void)0)

#define ERR_FAIL_REQUIRED_MSG(m_param, m_msg)                                                        \
	if (QUARN_UNLIKELY((m_param).is_null())) {                                                       \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, QUARN_ERR_REQUIRED_TEXT(m_param), m_msg); \
		return;                                                                                      \
	} else                                                                                           \
		((void)0)

#define ERR_FAIL_REQUIRED_V(m_param, m_retval)                                            \
	if (QUARN_UNLIKELY((m_param).is_null())) {                                            \
		report_error(FUNCTION_STR, __FILE__, __LINE__, QUARN_ERR_REQUIRED_TEXT(m_param)); \
		return m_retval;                                                                  \
	} else                                                                                \
		((void)0)

// Condition checks.

#define ERR_FAIL_COND(m_cond)                                                        \
	if (QUARN_UNLIKELY(m_cond)) {                                                    \
		report_error(FUNCTION_STR, __FILE__, __LINE__, QUARN_ERR_COND_TEXT(m_cond)); \
		return;                                                                      \
	} else                                                                           \
		((void)0)

#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                        \
	if (QUARN_UNLIKELY(m_cond)) {                                                               \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, QUARN_ERR_COND_TEXT(m_cond), m_msg); \
		return;                                                                                 \
	} else                                                                                      \
		((void)0)

#define ERR_FAIL_COND_V(m_cond, m_retval)                                                          \
	if (QUARN_UNLIKELY(m_cond)) {                                                                  \
		report_error(FUNCTION_STR, __FILE__, __LINE__, QUARN_ERR_COND_RET_TEXT(m_cond, m_retval)); \
		return m_retval;                                                                           \
	} else                                                                                         \
		((void)0)

#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                          \
	if (QUARN_UNLIKELY(m_cond)) {                                                                             \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, QUARN_ERR_COND_RET_TEXT(m_cond, m_retval), m_msg); \
		return m_retval;                                                                                      \
	} else                                                                                                    \
		((void)0)

#define ERR_CONTINUE(m_cond)                                                                                        \
	if (QUARN_UNLIKELY(m_cond)) {                                                                                   \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" QUARN_STR(m_cond) "\" is true. Continuing."); \
		continue;                                                                                                   \
	} else                                                                                                          \
		((void)0)

#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                                        \
	if (QUARN_UNLIKELY(m_cond)) {                                                                                              \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" QUARN_STR(m_cond) "\" is true. Continuing.", m_msg); \
		continue;                                                                                                              \
	} else                                                                                                                     \
		((void)0)

#define ERR_BREAK(m_cond)                                                                                         \
	if (QUARN_UNLIKELY(m_cond)) {                                                                                 \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" QUARN_STR(m_cond) "\" is true. Breaking."); \
		break;                                                                                                    \
	} else                                                                                                        \
		((void)0)

#define ERR_BREAK_MSG(m_cond, m_msg)                                                                                         \
	if (QUARN_UNLIKELY(m_cond)) {                                                                                            \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" QUARN_STR(m_cond) "\" is true. Breaking.", m_msg); \
		break;                                                                                                               \
	} else                                                                                                                   \
		((void)0)

#define CRASH_COND(m_cond)                                                                     \
	if (QUARN_UNLIKELY(m_cond)) {                                                              \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: " QUARN_ERR_COND_TEXT(m_cond)); \
		_err_crash();                                                                          \
	} else                                                                                     \
		((void)0)

#define CRASH_COND_MSG(m_cond, m_msg)                                                                     \
	if (QUARN_UNLIKELY(m_cond)) {                                                                         \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "FATAL: " QUARN_ERR_COND_TEXT(m_cond), m_msg); \
		_err_crash();                                                                                     \
	} else                                                                                                \
		((void)0)

// Unconditional failures.

#define ERR_FAIL()                                                                 \
	if (true) {                                                                    \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed."); \
		return;                                                                    \
	} else                                                                         \
		((void)0)

#define ERR_FAIL_MSG(m_msg)                                                                   \
	if (true) {                                                                               \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return;                                                                               \
	} else                                                                                    \
		((void)0)

#define ERR_FAIL_V(m_retval)                                                                                       \
	if (true) {                                                                                                    \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " QUARN_STR(m_retval)); \
		return m_retval;                                                                                           \
	} else                                                                                                         \
		((void)0)

#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                                       \
	if (true) {                                                                                                               \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " QUARN_STR(m_retval), m_msg); \
		return m_retval;                                                                                                      \
	} else                                                                                                                    \
		((void)0)

#define CRASH_NOW()                                                                       \
	if (true) {                                                                           \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed."); \
		_err_crash();                                                                     \
	} else                                                                                \
		((void)0)

#define CRASH_NOW_MSG(m_msg)                                                                         \
	if (true) {                                                                                      \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", m_msg); \
		_err_crash();                                                                                \
	} else                                                                                           \
		((void)0)

// Plain reports that do not leave the function.

#define ERR_PRINT(m_msg) report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg)

#define WARN_PRINT(m_msg) report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, REPORT_WARNING)

// Reports only the first time this site is reached.
#define ERR_PRINT_ONCE(m_msg)                 \
	if (true) {                               \
		static bool warning_shown = false;    \
		if (QUARN_UNLIKELY(!warning_shown)) { \
			warning_shown = true;             \
			ERR_PRINT(m_msg);                 \
		}                                     \
	} else                                    \
		((void)0)

#define WARN_PRINT_ONCE(m_msg)                \
	if (true) {                               \
		static bool warning_shown = false;    \
		if (QUARN_UNLIKELY(!warning_shown)) { \
			warning_shown = true;             \
			WARN_PRINT(m_msg);                \
		}                                     \
	} else                                    \
		((void)0)

#define WARN_DEPRECATED_MSG(m_msg)                                                                                                                                  \
	if (true) {                                                                                                                                                     \
		static bool warning_shown = false;                                                                                                                          \
		if (QUARN_UNLIKELY(!warning_shown)) {                                                                                                                       \
			warning_shown = true;                                                                                                                                   \
			report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", m_msg, false, REPORT_WARNING); \
		}                                                                                                                                                           \
	} else                                                                                                                                                          \
		((void)0)
