#include "core/os/time.h"

#include "core/object/class_db.h"
#include "core/object/object_test_support.h"
#include "core/os/os_test_support.h"
#include "core/string/string_test_support.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/test_support.h"
#include "tests/tool_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace test_time {

std::string str(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

struct UnixCase {
	int64_t unix_time;
	int64_t year, month, day, weekday, hour, minute, second;
};

// Computed with Python's datetime (proleptic Gregorian, UTC); weekday 0 is Sunday.
const UnixCase unix_cases[] = {
	{ 0LL, 1970, 1, 1, 4, 0, 0, 0 },
	{ -1LL, 1969, 12, 31, 3, 23, 59, 59 },
	{ 86399LL, 1970, 1, 1, 4, 23, 59, 59 },
	{ -86400LL, 1969, 12, 31, 3, 0, 0, 0 },
	{ 951782400LL, 2000, 2, 29, 2, 0, 0, 0 },
	{ -2208988800LL, 1900, 1, 1, 1, 0, 0, 0 },
	{ -62135596800LL, 1, 1, 1, 1, 0, 0, 0 },
	{ 253402300799LL, 9999, 12, 31, 5, 23, 59, 59 },
	{ 1234567890LL, 2009, 2, 13, 5, 23, 31, 30 },
	{ 946684799LL, 1999, 12, 31, 5, 23, 59, 59 },
	{ 946684800LL, 2000, 1, 1, 6, 0, 0, 0 },
	{ 153260660279LL, 6826, 8, 21, 5, 5, 37, 59 },
	{ -33570050736LL, 906, 3, 17, 3, 17, 54, 24 },
	{ -8294393557LL, 1707, 3, 1, 2, 1, 47, 23 },
	{ 56007940085LL, 3744, 10, 27, 2, 1, 8, 5 },
	{ -14729913896LL, 1503, 3, 25, 3, 21, 15, 4 },
	{ 167360163930LL, 7273, 6, 6, 2, 22, 25, 30 },
	{ 67013448847LL, 4093, 7, 27, 1, 14, 54, 7 },
	{ 238901723353LL, 9540, 6, 30, 0, 5, 49, 13 },
	{ -30247529690LL, 1011, 6, 30, 0, 20, 25, 10 },
	{ 250653351343LL, 9912, 11, 21, 4, 10, 55, 43 },
};

TEST(Time, UnixTimeToFieldsAndBack) {
	for (const UnixCase &c : unix_cases) {
		SCOPED_TRACE(c.unix_time);
		const calendar::DateTimeFields f = calendar::get_datetime_fields_from_unix_time(c.unix_time);
		EXPECT_EQ(f.year, c.year);
		EXPECT_EQ(f.month, c.month);
		EXPECT_EQ(f.day, c.day);
		EXPECT_EQ(f.weekday, c.weekday);
		EXPECT_EQ(f.hour, c.hour);
		EXPECT_EQ(f.minute, c.minute);
		EXPECT_EQ(f.second, c.second);
		EXPECT_EQ(calendar::get_unix_time_from_datetime_fields(f), c.unix_time);
	}
}

TEST(Time, StringsFromUnixTime) {
	EXPECT_EQ(str(calendar::get_datetime_string_from_unix_time(0)), "1970-01-01T00:00:00");
	EXPECT_EQ(str(calendar::get_datetime_string_from_unix_time(0, true)), "1970-01-01 00:00:00");
	EXPECT_EQ(str(calendar::get_datetime_string_from_unix_time(-1)), "1969-12-31T23:59:59");
	EXPECT_EQ(str(calendar::get_date_string_from_unix_time(951782400)), "2000-02-29");
	EXPECT_EQ(str(calendar::get_time_string_from_unix_time(1234567890)), "23:31:30");
	EXPECT_EQ(str(calendar::get_datetime_string_from_unix_time(-62135596800LL)), "0001-01-01T00:00:00");
	// Year 0 exists and is a leap year; the year before it is -1.
	EXPECT_EQ(str(calendar::get_datetime_string_from_unix_time(-62135596800LL - 86400)), "0000-12-31T00:00:00");
	EXPECT_EQ(str(calendar::get_datetime_string_from_unix_time(-62167219200LL - 1)), "-001-12-31T23:59:59");
	// Years past four digits are written whole.
	EXPECT_EQ(str(calendar::get_date_string_from_unix_time(253402300800LL)), "10000-01-01");
}

TEST(Time, LeapYears) {
	EXPECT_TRUE(calendar::is_leap_year(2000));
	EXPECT_TRUE(calendar::is_leap_year(2024));
	EXPECT_TRUE(calendar::is_leap_year(0));
	EXPECT_TRUE(calendar::is_leap_year(-4));
	EXPECT_TRUE(calendar::is_leap_year(-400));
	EXPECT_FALSE(calendar::is_leap_year(1900));
	EXPECT_FALSE(calendar::is_leap_year(2023));
	EXPECT_FALSE(calendar::is_leap_year(-100));
	EXPECT_FALSE(calendar::is_leap_year(-1));
	EXPECT_EQ(calendar::get_days_in_month(2000, 2), 29);
	EXPECT_EQ(calendar::get_days_in_month(1900, 2), 28);
	EXPECT_EQ(calendar::get_days_in_month(2023, 4), 30);
	EXPECT_EQ(calendar::get_days_in_month(2023, 13), 0);
}

TEST(Time, DaysBeforeYearAndYearOfDay) {
	EXPECT_EQ(calendar::get_days_before_year(1970), 719528);
	EXPECT_EQ(calendar::get_days_before_year(0), 0);
	EXPECT_EQ(calendar::get_days_before_year(1), 366);
	EXPECT_EQ(calendar::get_days_before_year(-1), -365);
	EXPECT_EQ(calendar::get_days_before_year(-4), -1461);
	EXPECT_EQ(calendar::get_days_before_year(-5), -1826);
	// Every day number lies between the start of its year and the next.
	const int64_t samples[] = { 0, 1, 365, 366, -1, -365, -366, -146096, -146097, -146098, 146097, 719528, 3652424, -3652424, 40000000000000LL, -40000000000000LL };
	for (int64_t n : samples) {
		SCOPED_TRACE(n);
		const int64_t y = calendar::get_year_of_day_number(n);
		EXPECT_LE(calendar::get_days_before_year(y), n);
		EXPECT_GT(calendar::get_days_before_year(y + 1), n);
	}
}

TEST(Time, FarTimesRoundTrip) {
	const int64_t times[] = { INT64_MAX, INT64_MIN, INT64_MAX - 86399, INT64_MIN + 86399, 31556952000000LL, -31556952000000LL, -62167219200LL, -62167219201LL };
	for (int64_t t : times) {
		SCOPED_TRACE(t);
		const calendar::DateTimeFields f = calendar::get_datetime_fields_from_unix_time(t);
		EXPECT_GE(f.month, 1);
		EXPECT_LE(f.month, 12);
		EXPECT_GE(f.day, 1);
		EXPECT_LE(f.day, calendar::get_days_in_month(f.year, f.month));
		EXPECT_EQ(calendar::get_unix_time_from_datetime_fields(f), t);
	}
	// Consecutive days across far year boundaries stay consecutive.
	calendar::DateTimeFields f;
	f.year = -1000000;
	f.month = 12;
	f.day = 31;
	const int64_t last = calendar::get_unix_time_from_datetime_fields(f);
	f.year = -999999;
	f.month = 1;
	f.day = 1;
	EXPECT_EQ(calendar::get_unix_time_from_datetime_fields(f), last + 86400);
}

TEST(Time, FieldsDefaultsAndLeapDays) {
	calendar::DateTimeFields f;
	f.year = 2000;
	EXPECT_EQ(calendar::get_unix_time_from_datetime_fields(f), 946684800);
	f.month = 2;
	f.day = 29;
	EXPECT_EQ(calendar::get_unix_time_from_datetime_fields(f), 951782400);
	EXPECT_EQ(str(calendar::get_datetime_string_from_datetime_fields(f)), "2000-02-29T00:00:00");
	f.hour = 13;
	f.minute = 5;
	f.second = 9;
	f.weekday = 99; // ignored
	EXPECT_EQ(str(calendar::get_datetime_string_from_datetime_fields(f, true)), "2000-02-29 13:05:09");
}

struct BadFields {
	int64_t year, month, day, hour, minute, second;
	const char *condition;
	const char *message;
};

const BadFields bad_fields[] = {
	{ 2000, 0, 1, 0, 0, 0, "month == 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
	{ 2000, -1, 1, 0, 0, 0, "month < 0", "Invalid month value of: -1." },
	{ 2000, 13, 1, 0, 0, 0, "month > 12", "Invalid month value of: 13. See the Time.Month enum for valid values." },
	{ 2000, 1, 1, 24, 0, 0, "hour > 23", "Invalid hour value of: 24." },
	{ 2000, 1, 1, -1, 0, 0, "hour < 0", "Invalid hour value of: -1." },
	{ 2000, 1, 1, 0, 60, 0, "minute > 59", "Invalid minute value of: 60." },
	{ 2000, 1, 1, 0, -5, 0, "minute < 0", "Invalid minute value of: -5." },
	{ 2000, 1, 1, 0, 0, 60, "second > 59", "Invalid second value of: 60 (leap seconds are not supported)." },
	{ 2000, 1, 1, 0, 0, -1, "second < 0", "Invalid second value of: -1." },
	{ 2000, 1, 0, 0, 0, 0, "day == 0", "Invalid day value of: 0, days are 1-indexed and cannot be 0." },
	{ 2000, 1, -3, 0, 0, 0, "day < 0", "Invalid day value of: -3." },
	{ 2000, 4, 31, 0, 0, 0, "day > days_in_this_month", "Invalid day value of: 31 which is larger than the maximum for this month, 30." },
	{ 1900, 2, 29, 0, 0, 0, "day > days_in_this_month", "Invalid day value of: 29 which is larger than the maximum for this month, 28." },
	// Order: the month is checked before the hour, the hour before the day.
	{ 2000, 13, 0, 99, 0, 0, "month > 12", "Invalid month value of: 13. See the Time.Month enum for valid values." },
	{ 2000, 1, 0, 99, 0, 0, "hour > 23", "Invalid hour value of: 99." },
	// Values past 32 bits are written whole, not wrapped.
	{ 2000, 4294967297LL, 1, 0, 0, 0, "month > 12", "Invalid month value of: 4294967297. See the Time.Month enum for valid values." },
};

TEST(Time, FieldValidationReports) {
	for (const BadFields &b : bad_fields) {
		SCOPED_TRACE(b.message);
		calendar::DateTimeFields f;
		f.year = b.year;
		f.month = b.month;
		f.day = b.day;
		f.hour = b.hour;
		f.minute = b.minute;
		f.second = b.second;
		{
			ErrorCapture capture;
			EXPECT_EQ(calendar::get_unix_time_from_datetime_fields(f), 0);
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last_error(), std::string("Condition \"") + b.condition + "\" is true. Returning: 0");
			EXPECT_EQ(capture.last_message(), b.message);
			EXPECT_EQ(capture.reports()[0].function, "get_unix_time_from_datetime_fields");
			EXPECT_NE(capture.reports()[0].file.find("time.cpp"), std::string::npos);
		}
		{
			ErrorCapture capture;
			EXPECT_EQ(str(calendar::get_datetime_string_from_datetime_fields(f)), "");
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last_error(), std::string("Condition \"") + b.condition + "\" is true. Returning: \"\"");
			EXPECT_EQ(capture.last_message(), b.message);
		}
	}
}

struct ParseCase {
	const char *text;
	int64_t year, month, day, weekday, hour, minute, second;
};

const ParseCase parse_cases[] = {
	{ "2000-02-29T13:45:10", 2000, 2, 29, 2, 13, 45, 10 },
	{ "2000-02-29 13:45:10", 2000, 2, 29, 2, 13, 45, 10 },
	{ "2000-02-29", 2000, 2, 29, 2, 0, 0, 0 },
	{ "13:45:10", 1970, 1, 1, 4, 13, 45, 10 },
	{ "hello", 1970, 1, 1, 4, 0, 0, 0 },
	{ "", 1970, 1, 1, 4, 0, 0, 0 },
	{ "2009-02-13T23:31:30Z", 2009, 2, 13, 5, 23, 31, 30 },
	{ "2009-02-13T23:31:30.250", 2009, 2, 13, 5, 23, 31, 30 },
	// Extra pieces past the third are ignored.
	{ "2009-02-13-77T23:31:30:99", 2009, 2, 13, 5, 23, 31, 30 },
	// A leading "-" makes the year negative; year 0 is a leap year.
	{ "-0001-12-31T23:59:59", -1, 12, 31, 5, 23, 59, 59 },
	{ "0000-02-29", 0, 2, 29, 2, 0, 0, 0 },
	// Unvalidated values come through as written.
	{ "2001-02-30T25:61:61", 2001, 2, 30, 5, 25, 61, 61 },
	// Months past 12 count the days of all months before December.
	{ "2001-13-01", 2001, 13, 1, 6, 0, 0, 0 },
	{ "2001-00-01", 2001, 0, 1, 1, 0, 0, 0 },
	{ "1900-03-01", 1900, 3, 1, 4, 0, 0, 0 },
	{ "9999-12-31T23:59:59", 9999, 12, 31, 5, 23, 59, 59 },
};

TEST(Time, ParseIsoStrings) {
	for (const ParseCase &c : parse_cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		calendar::DateTimeFields f;
		f.year = 123; // overwritten
		ASSERT_TRUE(calendar::get_datetime_fields_from_datetime_string(String(c.text), true, f));
		EXPECT_TRUE(capture.empty());
		EXPECT_EQ(f.year, c.year);
		EXPECT_EQ(f.month, c.month);
		EXPECT_EQ(f.day, c.day);
		EXPECT_EQ(f.weekday, c.weekday);
		EXPECT_EQ(f.hour, c.hour);
		EXPECT_EQ(f.minute, c.minute);
		EXPECT_EQ(f.second, c.second);
	}
}

TEST(Time, UnixTimeFromIsoStrings) {
	ErrorCapture capture;
	EXPECT_EQ(calendar::get_unix_time_from_datetime_string("2009-02-13T23:31:30"), 1234567890);
	EXPECT_EQ(calendar::get_unix_time_from_datetime_string("2009-02-13 23:31:30"), 1234567890);
	EXPECT_EQ(calendar::get_unix_time_from_datetime_string("2009-02-13T23:31:30Z"), 1234567890);
	EXPECT_EQ(calendar::get_unix_time_from_datetime_string("2000-02-29"), 951782400);
	EXPECT_EQ(calendar::get_unix_time_from_datetime_string("23:59:59"), 86399);
	EXPECT_EQ(calendar::get_unix_time_from_datetime_string("nothing"), 0);
	EXPECT_EQ(calendar::get_unix_time_from_datetime_string("0001-01-01T00:00:00"), -62135596800LL);
	EXPECT_EQ(calendar::get_unix_time_from_datetime_string("-0001-12-31T23:59:59"), -62167219201LL);
	EXPECT_TRUE(capture.empty());
	// Round trip through the text form.
	for (const UnixCase &c : unix_cases) {
		EXPECT_EQ(calendar::get_unix_time_from_datetime_string(calendar::get_datetime_string_from_unix_time(c.unix_time)), c.unix_time);
	}
}

struct MalformedCase {
	const char *text;
	const char *size_test;
	const char *message;
};

const MalformedCase malformed_cases[] = {
	// "T" at position 0 does not split; a "-" from position 1 makes a date.
	{ "T12-", "array.size() < 3", "Invalid ISO 8601 date string." },
	{ "2000-01T10:00:00", "array.size() < 3", "Invalid ISO 8601 date string." },
	{ "2000--01T10:00:00", "array.size() < 3", "Invalid ISO 8601 date string." },
	{ "2000-01-01T", "array.size() < 3", "Invalid ISO 8601 time string." },
	{ "2000-01-01T10:00", "array.size() < 3", "Invalid ISO 8601 time string." },
	{ "2000-01-01 10::00", "array.size() < 3", "Invalid ISO 8601 time string." },
	{ "12:30", "array.size() < 3", "Invalid ISO 8601 time string." },
	{ "2000-01", "array.size() < 3", "Invalid ISO 8601 date string." },
};

TEST(Time, MalformedIsoStringsReport) {
	for (const MalformedCase &c : malformed_cases) {
		SCOPED_TRACE(c.text);
		{
			ErrorCapture capture;
			calendar::DateTimeFields f;
			f.year = 42;
			EXPECT_FALSE(calendar::get_datetime_fields_from_datetime_string(String(c.text), false, f));
			EXPECT_EQ(f.year, 42);
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last_error(), std::string("Condition \"") + c.size_test + "\" is true. Returning: Dictionary()");
			EXPECT_EQ(capture.last_message(), c.message);
			EXPECT_EQ(capture.reports()[0].function, "get_datetime_fields_from_datetime_string");
		}
		{
			ErrorCapture capture;
			EXPECT_EQ(calendar::get_unix_time_from_datetime_string(String(c.text)), -1);
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last_error(), std::string("Condition \"") + c.size_test + "\" is true. Returning: -1");
			EXPECT_EQ(capture.last_message(), c.message);
		}
	}
}

TEST(Time, UnixTimeFromIsoStringValidates) {
	const struct {
		const char *text;
		const char *condition;
		const char *message;
	} cases[] = {
		{ "1900-02-29", "day > days_in_this_month", "Invalid day value of: 29 which is larger than the maximum for this month, 28." },
		{ "2000-04-31T00:00:00", "day > days_in_this_month", "Invalid day value of: 31 which is larger than the maximum for this month, 30." },
		{ "2000-13-01", "month > 12", "Invalid month value of: 13. See the Time.Month enum for valid values." },
		{ "2000-00-01", "month == 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
		{ "2000-01-01T23:59:60", "second > 59", "Invalid second value of: 60 (leap seconds are not supported)." },
		{ "2000-01-01T24:00:00", "hour > 23", "Invalid hour value of: 24." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		EXPECT_EQ(calendar::get_unix_time_from_datetime_string(String(c.text)), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), std::string("Condition \"") + c.condition + "\" is true. Returning: 0");
		EXPECT_EQ(capture.last_message(), c.message);
		EXPECT_EQ(capture.reports()[0].function, "get_unix_time_from_datetime_string");
	}
}

TEST(Time, OffsetStrings) {
	const struct {
		int64_t minutes;
		const char *text;
	} cases[] = {
		{ 0, "+00:00" },
		{ -330, "-05:30" },
		{ 90, "+01:30" },
		{ 330, "+05:30" },
		{ -60, "-01:00" },
		{ -1, "-00:01" },
		{ 840, "+14:00" },
		{ 6000, "+100:00" },
		{ INT64_MIN, "-153722867280912930:08" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(str(calendar::get_offset_string_from_offset_minutes(c.minutes)), c.text);
	}
}

TEST(Time, EnumValues) {
	EXPECT_EQ(calendar::MONTH_JANUARY, 1);
	EXPECT_EQ(calendar::MONTH_DECEMBER, 12);
	EXPECT_EQ(calendar::WEEKDAY_SUNDAY, 0);
	EXPECT_EQ(calendar::WEEKDAY_SATURDAY, 6);
}

/* The script-facing object */

// A clock that always reads the same local and UTC date.
class FixedClockOS : public TestOS {
public:
	DateTime get_datetime(bool p_utc) const override {
		DateTime dt;
		dt.year = 2024;
		dt.month = 2;
		dt.day = 29;
		dt.weekday = 4;
		dt.hour = p_utc ? 22 : 3;
		dt.minute = 4;
		dt.second = 5;
		dt.dst = !p_utc;
		return dt;
	}
	TimeZoneInfo get_time_zone_info() const override { return { 330, "IST" }; }
	double get_unix_time() const override { return 1709244245.5; }
};

struct TimeObjectEnvironment {
	ObjectEnvironment objects;
	FixedClockOS *os = nullptr;
	Time *time = nullptr;

	TimeObjectEnvironment() {
		os = memnew(FixedClockOS);
		os->record_output();
		ClassDB::register_class<Time>();
		time = memnew(Time);
	}
	~TimeObjectEnvironment() {
		memdelete(time);
		memdelete(os);
	}
	TimeObjectEnvironment(const TimeObjectEnvironment &) = delete;
	TimeObjectEnvironment &operator=(const TimeObjectEnvironment &) = delete;
};

std::string keys_of(const Dictionary &p_dict) {
	std::string keys;
	const Array list = p_dict.keys();
	for (int i = 0; i < list.size(); i++) {
		keys += (i ? "," : "") + str(String(list[i]));
	}
	return keys;
}

TEST(TimeObject, DictionaryFormsKeepTheirKeysInOrder) {
	TimeObjectEnvironment env;
	const Dictionary full = env.time->call("get_datetime_dict_from_unix_time", -1);
	EXPECT_EQ(keys_of(full), "year,month,day,weekday,hour,minute,second");
	EXPECT_EQ(int64_t(full["year"]), 1969);
	EXPECT_EQ(int64_t(full["weekday"]), calendar::WEEKDAY_WEDNESDAY);
	EXPECT_EQ(int64_t(full["second"]), 59);
	EXPECT_EQ(keys_of(env.time->call("get_date_dict_from_unix_time", 0)), "year,month,day,weekday");
	EXPECT_EQ(keys_of(env.time->call("get_time_dict_from_unix_time", 0)), "hour,minute,second");
	EXPECT_EQ(str(env.time->call("get_datetime_string_from_unix_time", 0)), "1970-01-01T00:00:00");
	EXPECT_EQ(str(env.time->call("get_datetime_string_from_unix_time", 0, true)), "1970-01-01 00:00:00");

	// The weekday is there only when asked for; the text is not validated.
	const Dictionary parsed = env.time->call("get_datetime_dict_from_datetime_string", "2001-02-30 25:00:00", false);
	EXPECT_EQ(keys_of(parsed), "year,month,day,hour,minute,second");
	EXPECT_EQ(int64_t(parsed["day"]), 30);
	EXPECT_EQ(int64_t(Dictionary(env.time->call("get_datetime_dict_from_datetime_string", "2000-02-29", true))["weekday"]), calendar::WEEKDAY_TUESDAY);
	{
		ErrorCapture capture;
		EXPECT_TRUE(Dictionary(env.time->call("get_datetime_dict_from_datetime_string", "2000-02T10:00:00", true)).is_empty());
		expect_report(capture, 0, "get_datetime_fields_from_datetime_string", "Condition \"array.size() < 3\" is true. Returning: Dictionary()", "Invalid ISO 8601 date string.");
	}

	// Missing keys take the fields of the epoch; "weekday" and "dst" are ignored.
	Dictionary only_year;
	only_year["year"] = 2000;
	only_year["weekday"] = 99;
	only_year["dst"] = true;
	EXPECT_EQ(int64_t(env.time->call("get_unix_time_from_datetime_dict", only_year)), 946684800);
	EXPECT_EQ(str(env.time->call("get_datetime_string_from_datetime_dict", only_year, true)), "2000-01-01 00:00:00");
	// Fields other than the year are read as 32-bit integers.
	Dictionary wide;
	wide["year"] = int64_t(1) << 33;
	wide["month"] = (int64_t(1) << 32) + 3;
	EXPECT_EQ(Dictionary(env.time->call("get_datetime_dict_from_unix_time", env.time->call("get_unix_time_from_datetime_dict", wide)))["month"], Variant(3));

	EXPECT_EQ(str(env.time->call("get_offset_string_from_offset_minutes", -330)), "-05:30");
	EXPECT_EQ(str(env.time->call("get_offset_string_from_offset_minutes", 90)), "+01:30");
}

TEST(TimeObject, DictionaryValidationMessages) {
	TimeObjectEnvironment env;
	struct Case {
		const char *key;
		int64_t value;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		{ "day", 31, "day > days_in_this_month", "Invalid day value of: 31 which is larger than the maximum for this month, 30." },
		{ "month", 0, "month == 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
		{ "month", -1, "month < 0", "Invalid month value of: -1." },
		{ "second", 60, "second > 59", "Invalid second value of: 60 (leap seconds are not supported)." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Dictionary dict;
		dict["month"] = 4;
		dict[c.key] = c.value;
		ErrorCapture capture;
		EXPECT_EQ(int64_t(env.time->call("get_unix_time_from_datetime_dict", dict)), 0);
		EXPECT_EQ(str(env.time->call("get_datetime_string_from_datetime_dict", dict, false)), "");
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports()[0].error, std::string("Condition \"") + c.condition + "\" is true. Returning: 0");
		EXPECT_EQ(capture.reports()[1].error, std::string("Condition \"") + c.condition + "\" is true. Returning: \"\"");
		EXPECT_EQ(capture.reports()[0].message, c.message);
		EXPECT_EQ(capture.reports()[1].message, c.message);
	}

	ErrorCapture capture;
	EXPECT_EQ(int64_t(env.time->call("get_unix_time_from_datetime_dict", Dictionary())), 0);
	EXPECT_EQ(str(env.time->call("get_datetime_string_from_datetime_dict", Dictionary(), false)), "");
	expect_report(capture, 0, "get_unix_time_from_datetime_dict", "Condition \"p_datetime.is_empty()\" is true. Returning: 0", "Invalid datetime Dictionary: Dictionary is empty");
	expect_report(capture, 1, "get_datetime_string_from_datetime_dict", "Condition \"p_datetime.is_empty()\" is true. Returning: \"\"", "Invalid datetime Dictionary: Dictionary is empty.");
}

TEST(TimeObject, SystemClockTimeZoneAndConstants) {
	TimeObjectEnvironment env;
	const Dictionary local = env.time->call("get_datetime_dict_from_system");
	EXPECT_EQ(keys_of(local), "year,month,day,weekday,hour,minute,second,dst");
	EXPECT_EQ(local["hour"], Variant(3));
	EXPECT_EQ(local["dst"], Variant(true));
	EXPECT_EQ(Dictionary(env.time->call("get_datetime_dict_from_system", true))["dst"], Variant(false));
	EXPECT_EQ(keys_of(env.time->call("get_date_dict_from_system")), "year,month,day,weekday");
	EXPECT_EQ(keys_of(env.time->call("get_time_dict_from_system", true)), "hour,minute,second");
	EXPECT_EQ(str(env.time->call("get_datetime_string_from_system", true)), "2024-02-29T22:04:05");
	EXPECT_EQ(str(env.time->call("get_datetime_string_from_system", false, true)), "2024-02-29 03:04:05");
	EXPECT_EQ(str(env.time->call("get_date_string_from_system")), "2024-02-29");
	EXPECT_EQ(str(env.time->call("get_time_string_from_system", true)), "22:04:05");
	const Dictionary zone = env.time->call("get_time_zone_from_system");
	EXPECT_EQ(keys_of(zone), "bias,name");
	EXPECT_EQ(zone["bias"], Variant(330));
	EXPECT_EQ(zone["name"], Variant("IST"));
	EXPECT_EQ(double(env.time->call("get_unix_time_from_system")), 1709244245.5);
	env.os->now = 123456789;
	EXPECT_EQ(uint64_t(env.time->call("get_ticks_usec")), 123456789u);
	EXPECT_EQ(uint64_t(env.time->call("get_ticks_msec")), 123456u);

	EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_JANUARY"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_DECEMBER"), 12);
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "WEEKDAY_SATURDAY"), 6);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Time", "MONTH_MAY"), StringName("Month"));
	List<StringName> weekdays;
	ClassDB::get_enum_constants("Time", "Weekday", &weekdays);
	EXPECT_EQ(weekdays.size(), 7);

	// The first instance stays the singleton.
	EXPECT_EQ(Time::get_singleton(), env.time);
	ErrorCapture capture;
	Time *second = memnew(Time);
	expect_report(capture, 0, "Time", "Condition \"singleton\" is true.", "Singleton for Time already exists.");
	EXPECT_EQ(Time::get_singleton(), env.time);
	memdelete(second);
	EXPECT_EQ(Time::get_singleton(), env.time);
}

// Random instants between the years 1000 and 9999 against GNU date, in UTC
// and at a fixed offset of +05:30: the text, the weekday and the dictionary
// forms, and back.
TEST(TimeObject, AgreesWithGnuDate) {
	QUARN_SKIP_WITHOUT_TOOL("date");
	TimeObjectEnvironment env;
	std::mt19937_64 rng(20240229);
	std::uniform_int_distribution<int64_t> instants(-30610224000LL, 253402300799LL - 86400);
	std::vector<int64_t> times;
	std::string input;
	for (int i = 0; i < 40; i++) {
		times.push_back(instants(rng));
		input += "@" + std::to_string(times.back()) + "\n";
	}
	const int64_t offset_minutes = 330;
	struct Zone {
		const char *command;
		int64_t offset;
	};
	const Zone zones[] = {
		{ "TZ=UTC0 date -f - '+%Y-%m-%dT%H:%M:%S %w %z'", 0 },
		{ "TZ='<+0530>-5:30' date -f - '+%Y-%m-%dT%H:%M:%S %w %z'", offset_minutes },
	};
	for (const Zone &zone : zones) {
		std::string output;
		ASSERT_TRUE(run_tool(zone.command, input, &output));
		std::istringstream lines(output);
		for (int64_t t : times) {
			SCOPED_TRACE(t);
			std::string text, weekday, offset;
			ASSERT_TRUE(bool(lines >> text >> weekday >> offset));
			const int64_t local = t + zone.offset * 60;
			EXPECT_EQ(str(env.time->call("get_datetime_string_from_unix_time", local)), text);
			const Dictionary dict = env.time->call("get_datetime_dict_from_unix_time", local);
			EXPECT_EQ(std::to_string(int64_t(dict["weekday"])), weekday);
			EXPECT_EQ(str(env.time->call("get_offset_string_from_offset_minutes", zone.offset)), offset.substr(0, 3) + ":" + offset.substr(3));
			EXPECT_EQ(int64_t(env.time->call("get_unix_time_from_datetime_dict", dict)), local);
			EXPECT_EQ(int64_t(env.time->call("get_unix_time_from_datetime_string", String(text.c_str()))), local);
			EXPECT_EQ(str(env.time->call("get_datetime_string_from_datetime_dict", dict, false)), text);
		}
	}
}

} // namespace test_time
