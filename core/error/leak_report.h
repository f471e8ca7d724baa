#pragma once

// Reports about memory still in use at exit. Pools and handle allocators check
// at destruction whether everything they handed out was given back and report
// the rest while leak reporting is on (it is on from the start).

#include "core/typedefs.h"

#include <typeinfo>

bool is_leak_reporting_enabled();
void set_leak_reporting_enabled(bool p_enabled);

// The readable name of a type as the run-time type information gives it
// ("Foo::Bar<int>" rather than the mangled symbol). Falls back to the raw name
// when it cannot be demangled.
class DemangledTypeName {
	char *demangled = nullptr;
	const char *raw = nullptr;

public:
	const char *get() const { return demangled ? demangled : raw; }

	explicit DemangledTypeName(const std::type_info &p_type);
	~DemangledTypeName();
	DemangledTypeName(const DemangledTypeName &) = delete;
	DemangledTypeName &operator=(const DemangledTypeName &) = delete;
};

// Reports p_text followed by the readable name of p_type as an error from the
// given site.
void report_error_with_type_name(const char *p_function, const char *p_file, int p_line, const char *p_text, const std::type_info &p_type);
