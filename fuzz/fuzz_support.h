#pragma once

// What every fuzz target shares: the engine state that values need, made
// once, and silence for the error reports that bad input is expected to make
// (the fuzz build carries the test hooks for that).

#include "core/base/thread.h"
#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstddef>

namespace fuzz_support {

inline bool drop_report(const char *, const char *, int, const char *, ErrorReportKind) {
	return false;
}

// Inputs past this size are skipped: they only slow the search.
constexpr size_t MAX_INPUT_BYTES = 1 << 20;

// Called from LLVMFuzzerInitialize; returns its result.
inline int setup() {
	Thread::make_main_thread();
	StringName::setup();
	Variant::register_types(); // The operator and constructor tables.
	set_report_observer(&drop_report);
	error_printing_enabled = false; // The UTF-8 decoder's reports.
	return 0;
}

} // namespace fuzz_support
