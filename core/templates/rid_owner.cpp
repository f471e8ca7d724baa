#include "core/templates/rid_owner.h"

#include "core/string/print_string.h"

#include <cstdio>
#include <string>

std::atomic<uint64_t> RID_AllocBase::base_id { 1 };

void RID_AllocBase::_report_element_limit(const char *p_function, const char *p_file, int p_line, const char *p_description) {
	std::string text = "Element limit for RID of type '";
	text += p_description;
	text += "' reached.";
	report_error_msg(p_function, p_file, p_line, "Method/function failed. Returning: " QUARN_STR(RID()), text.c_str());
}

void RID_AllocBase::_report_leaks(uint32_t p_count, const char *p_description, const std::type_info &p_type) {
	if (!is_leak_reporting_enabled()) {
		return;
	}
	DemangledTypeName type_name(p_type);
	char count[16];
	snprintf(count, sizeof(count), "%d", int(p_count));
	std::string text = "ERROR: ";
	text += count;
	text += " RID allocations of type '";
	text += p_description ? p_description : type_name.get();
	text += "' were leaked at exit.";
	_print_error(String::from_utf8(text.c_str()));
}
