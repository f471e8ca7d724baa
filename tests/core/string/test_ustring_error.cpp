#include "core/string/ustring.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace test_ustring_error {

int fail_cond_string_message(int p_value) {
	ERR_FAIL_COND_V_MSG(p_value < 0, -1, String(U"Negative: \u00e9") + "!");
	return p_value;
}

void print_string_error() {
	ERR_PRINT(String(U"Printed \u20ac"));
}

void warn_string() {
	WARN_PRINT(String("Careful"));
}

void fail_index_string_message(int p_index) {
	ERR_FAIL_INDEX_MSG(p_index, 2, String("No such slot"));
}

void fail_null_string_message(const int *p_data) {
	ERR_FAIL_NULL_MSG(p_data, String("Need data"));
}

TEST(StringErrorReports, CheckMacrosTakeStringMessages) {
	ErrorCapture capture;
	EXPECT_EQ(fail_cond_string_message(-3), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "fail_cond_string_message");
	EXPECT_EQ(capture.reports()[0].file, "tests/core/string/test_ustring_error.cpp");
	EXPECT_EQ(capture.last_error(), "Condition \"p_value < 0\" is true. Returning: -1");
	EXPECT_EQ(capture.last_message(), "Negative: \xc3\xa9!");

	print_string_error();
	EXPECT_EQ(capture.last_error(), "Printed \xe2\x82\xac");
	EXPECT_EQ(capture.last_message(), "");
	EXPECT_EQ(capture.reports().back().kind, REPORT_ERROR);

	warn_string();
	EXPECT_EQ(capture.last_error(), "Careful");
	EXPECT_EQ(capture.reports().back().kind, REPORT_WARNING);

	fail_index_string_message(2);
	EXPECT_EQ(capture.last_error(), "Index p_index = 2 is out of bounds (2 = 2).");
	EXPECT_EQ(capture.last_message(), "No such slot");

	fail_null_string_message(nullptr);
	EXPECT_EQ(capture.last_error(), "Parameter \"p_data\" is null.");
	EXPECT_EQ(capture.last_message(), "Need data");
	EXPECT_EQ(capture.count(), 5u);
}

TEST(StringErrorReports, EveryForm) {
	ErrorCapture capture;
	report_error_string("f", "file.cpp", 3, String("text"));
	report_error_msg("f", "file.cpp", 4, "c text", String("message"));
	report_error_string_cmsg("f", "file.cpp", 5, String("text"), "c message", false, REPORT_SHADER);
	report_error_string_msg("f", "file.cpp", 6, String("text"), String(), false, REPORT_SCRIPT);
	report_index_error_msg("f", "file.cpp", 7, 5, 3, "p_index", "size()", String("why"), false, true);
	ASSERT_EQ(capture.count(), 5u);
	const auto &r = capture.reports();
	EXPECT_EQ(r[0].error, "text");
	EXPECT_EQ(r[0].message, "");
	EXPECT_EQ(r[1].error, "c text");
	EXPECT_EQ(r[1].message, "message");
	EXPECT_EQ(r[2].message, "c message");
	EXPECT_EQ(r[2].kind, REPORT_SHADER);
	EXPECT_EQ(r[3].message, ""); // an empty String is the empty text
	EXPECT_EQ(r[3].kind, REPORT_SCRIPT);
	EXPECT_EQ(r[4].error, "FATAL: Index p_index = 5 is out of bounds (size() = 3).");
	EXPECT_EQ(r[4].message, "why");
	EXPECT_EQ(r[4].line, 7);
}

} // namespace test_ustring_error
