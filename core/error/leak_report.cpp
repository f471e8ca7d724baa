#include "core/error/leak_report.h"

#include "core/error/error_macros.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <string>

namespace leak_report_local {
std::atomic<bool> leak_reporting_enabled { true };
} // namespace leak_report_local

bool is_leak_reporting_enabled() {
	return leak_report_local::leak_reporting_enabled.load(std::memory_order_relaxed);
}

void set_leak_reporting_enabled(bool p_enabled) {
	leak_report_local::leak_reporting_enabled.store(p_enabled, std::memory_order_relaxed);
}

DemangledTypeName::DemangledTypeName(const std::type_info &p_type) {
	raw = p_type.name();
	int status = 0;
	demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
	if (status != 0) {
		// On failure nothing was allocated, but be explicit about it.
		demangled = nullptr;
	}
}

DemangledTypeName::~DemangledTypeName() {
	// Allocated by the C++ run-time with malloc, so it goes back the same way.
	std::free(demangled);
}

void report_error_with_type_name(const char *p_function, const char *p_file, int p_line, const char *p_text, const std::type_info &p_type) {
	DemangledTypeName name(p_type);
	std::string text(p_text);
	text += name.get();
	report_error(p_function, p_file, p_line, text.c_str());
}
