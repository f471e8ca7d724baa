#include "core/os/time.h"

#include "core/error/error_macros.h"
#include "core/object/class_db_bind.h"
#include "core/os/os.h"
#include "core/string/ustring_error.h"
#include "core/variant/dictionary.h"

#include <cinttypes>
#include <cstdio>

namespace time_calendar_local {

const uint8_t MONTH_DAYS_TABLE[2][12] = {
	{ 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
	{ 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
};

constexpr int64_t SECONDS_PER_DAY = 86400;

// Sums that wrap instead of overflowing: years far outside the range of a
// Unix time give a wrapped result rather than undefined behaviour.
inline int64_t wrap_add(int64_t p_a, int64_t p_b) {
	return (int64_t)((uint64_t)p_a + (uint64_t)p_b);
}

inline int64_t wrap_mul(int64_t p_a, int64_t p_b) {
	return (int64_t)((uint64_t)p_a * (uint64_t)p_b);
}

// Days of the months before p_month (clamped to 1 to 12) in the year's row.
int64_t days_before_month(int64_t p_year, int64_t p_month) {
	const int row = calendar::is_leap_year(p_year) ? 1 : 0;
	const int64_t month = p_month < 1 ? 1 : (p_month > 12 ? 12 : p_month);
	int64_t days = 0;
	for (int64_t m = 1; m < month; m++) {
		days += MONTH_DAYS_TABLE[row][m - 1];
	}
	return days;
}

// Day number (from 0000-01-01) of a date whose month lies in 1 to 12.
int64_t day_number_of_date(int64_t p_year, int64_t p_month, int64_t p_day) {
	return wrap_add(wrap_add(p_day - 1, days_before_month(p_year, p_month)), calendar::get_days_before_year(p_year));
}

int64_t unix_time_of_fields(const calendar::DateTimeFields &p_fields) {
	const int64_t days = wrap_add(day_number_of_date(p_fields.year, p_fields.month, p_fields.day), -calendar::UNIX_EPOCH_DAY);
	return wrap_add(wrap_mul(days, SECONDS_PER_DAY), p_fields.hour * 3600 + p_fields.minute * 60 + p_fields.second);
}

String format_date(int64_t p_year, int64_t p_month, int64_t p_day) {
	char buffer[64];
	snprintf(buffer, sizeof(buffer), "%04" PRId64 "-%02" PRId64 "-%02" PRId64, p_year, p_month, p_day);
	return String(buffer);
}

String format_time(int64_t p_hour, int64_t p_minute, int64_t p_second) {
	char buffer[64];
	snprintf(buffer, sizeof(buffer), "%02" PRId64 ":%02" PRId64 ":%02" PRId64, p_hour, p_minute, p_second);
	return String(buffer);
}

String format_datetime(const calendar::DateTimeFields &p_fields, bool p_use_space) {
	return format_date(p_fields.year, p_fields.month, p_fields.day) + (p_use_space ? " " : "T") + format_time(p_fields.hour, p_fields.minute, p_fields.second);
}

String itos(int64_t p_value) {
	return String::num_int64(p_value);
}

enum ParseResult {
	PARSE_OK,
	PARSE_BAD_DATETIME,
	PARSE_BAD_DATE,
	PARSE_BAD_TIME,
};

ParseResult parse_date(const String &p_whole, const String &p_date, calendar::DateTimeFields &r_fields) {
	const PackedStringArray array = p_date.split("-", false);
	if (array.size() < 3) {
		return PARSE_BAD_DATE;
	}
	r_fields.year = array[0].to_int();
	r_fields.month = array[1].to_int();
	r_fields.day = array[2].to_int();
	if (p_whole.begins_with("-")) {
		r_fields.year = (int64_t)(0 - (uint64_t)r_fields.year);
	}
	return PARSE_OK;
}

ParseResult parse_time(const String &p_time, calendar::DateTimeFields &r_fields) {
	const PackedStringArray array = p_time.split(":", false);
	if (array.size() < 3) {
		return PARSE_BAD_TIME;
	}
	r_fields.hour = array[0].to_int();
	r_fields.minute = array[1].to_int();
	r_fields.second = array[2].to_int();
	return PARSE_OK;
}

ParseResult parse_datetime(const String &p_datetime, calendar::DateTimeFields &r_fields) {
	calendar::DateTimeFields fields;
	ParseResult result = PARSE_OK;
	bool has_date = false;
	bool has_time = false;
	String date;
	String time;
	if (p_datetime.find_char('T') > 0 || p_datetime.find_char(' ') > 0) {
		const PackedStringArray array = p_datetime.split(p_datetime.find_char('T') > 0 ? "T" : " ", true);
		if (array.size() < 2) {
			return PARSE_BAD_DATETIME;
		}
		date = array[0];
		time = array[1];
		has_date = true;
		has_time = true;
	} else if (p_datetime.find_char('-', 1) > 0) {
		date = p_datetime;
		has_date = true;
	} else if (p_datetime.find_char(':') > 0) {
		time = p_datetime;
		has_time = true;
	}
	if (has_date) {
		result = parse_date(p_datetime, date, fields);
		if (result != PARSE_OK) {
			return result;
		}
	}
	if (has_time) {
		result = parse_time(time, fields);
		if (result != PARSE_OK) {
			return result;
		}
	}
	r_fields = fields;
	return PARSE_OK;
}

const char *parse_message(ParseResult p_result) {
	switch (p_result) {
		case PARSE_BAD_DATETIME:
			return "Invalid ISO 8601 date/time string.";
		case PARSE_BAD_DATE:
			return "Invalid ISO 8601 date string.";
		case PARSE_BAD_TIME:
			return "Invalid ISO 8601 time string.";
		default:
			return "";
	}
}

const char *parse_condition(ParseResult p_result, bool p_unix_time) {
	switch (p_result) {
		case PARSE_BAD_DATETIME:
			return p_unix_time ? "Condition \"array.size() < 2\" is true. Returning: -1" : "Condition \"array.size() < 2\" is true. Returning: Dictionary()";
		case PARSE_BAD_DATE:
		case PARSE_BAD_TIME:
			return p_unix_time ? "Condition \"array.size() < 3\" is true. Returning: -1" : "Condition \"array.size() < 3\" is true. Returning: Dictionary()";
		default:
			return "";
	}
}

} // namespace time_calendar_local

// Checks the fields in order; the first bad one is reported and the enclosing
// function returns m_retval.
#define TIME_VALIDATE_DATETIME_FIELDS(m_fields, m_retval)                                                                                                                                           \
	const int64_t year = (m_fields).year;                                                                                                                                                           \
	const int64_t month = (m_fields).month;                                                                                                                                                         \
	const int64_t day = (m_fields).day;                                                                                                                                                             \
	const int64_t hour = (m_fields).hour;                                                                                                                                                           \
	const int64_t minute = (m_fields).minute;                                                                                                                                                       \
	const int64_t second = (m_fields).second;                                                                                                                                                       \
	ERR_FAIL_COND_V_MSG(month == 0, m_retval, "Invalid month value of: " + time_calendar_local::itos(month) + ", months are 1-indexed and cannot be 0. See the Time.Month enum for valid values."); \
	ERR_FAIL_COND_V_MSG(month < 0, m_retval, "Invalid month value of: " + time_calendar_local::itos(month) + ".");                                                                                  \
	ERR_FAIL_COND_V_MSG(month > 12, m_retval, "Invalid month value of: " + time_calendar_local::itos(month) + ". See the Time.Month enum for valid values.");                                       \
	ERR_FAIL_COND_V_MSG(hour > 23, m_retval, "Invalid hour value of: " + time_calendar_local::itos(hour) + ".");                                                                                    \
	ERR_FAIL_COND_V_MSG(hour < 0, m_retval, "Invalid hour value of: " + time_calendar_local::itos(hour) + ".");                                                                                     \
	ERR_FAIL_COND_V_MSG(minute > 59, m_retval, "Invalid minute value of: " + time_calendar_local::itos(minute) + ".");                                                                              \
	ERR_FAIL_COND_V_MSG(minute < 0, m_retval, "Invalid minute value of: " + time_calendar_local::itos(minute) + ".");                                                                               \
	ERR_FAIL_COND_V_MSG(second > 59, m_retval, "Invalid second value of: " + time_calendar_local::itos(second) + " (leap seconds are not supported).");                                             \
	ERR_FAIL_COND_V_MSG(second < 0, m_retval, "Invalid second value of: " + time_calendar_local::itos(second) + ".");                                                                               \
	ERR_FAIL_COND_V_MSG(day == 0, m_retval, "Invalid day value of: " + time_calendar_local::itos(day) + ", days are 1-indexed and cannot be 0.");                                                   \
	ERR_FAIL_COND_V_MSG(day < 0, m_retval, "Invalid day value of: " + time_calendar_local::itos(day) + ".");                                                                                        \
	const int64_t days_in_this_month = calendar::get_days_in_month(year, month);                                                                                                                    \
	ERR_FAIL_COND_V_MSG(day > days_in_this_month, m_retval, "Invalid day value of: " + time_calendar_local::itos(day) + " which is larger than the maximum for this month, " + time_calendar_local::itos(days_in_this_month) + ".");

namespace calendar {

bool is_leap_year(int64_t p_year) {
	return (p_year % 4 == 0) && ((p_year % 100 != 0) || (p_year % 400 == 0));
}

int get_days_in_month(int64_t p_year, int64_t p_month) {
	if (p_month < 1 || p_month > 12) {
		return 0;
	}
	return time_calendar_local::MONTH_DAYS_TABLE[is_leap_year(p_year) ? 1 : 0][p_month - 1];
}

int64_t get_days_before_year(int64_t p_year) {
	using time_calendar_local::wrap_add;
	using time_calendar_local::wrap_mul;
	if (p_year > 0) {
		const int64_t y = p_year - 1;
		// y >> 2 is a floor, the rest truncate; all agree for y >= 0.
		return wrap_add(wrap_mul(365, p_year), (y >> 2) - y / 100 + y / 400 + 1);
	}
	return wrap_add(wrap_mul(365, p_year), p_year / 4 - p_year / 100 + p_year / 400);
}

int64_t get_year_of_day_number(int64_t p_day_number) {
	// In 128 bits, so that every 64-bit day number has a defined result.
	const __int128 scaled = (__int128)p_day_number * 400;
	int64_t year = (int64_t)(scaled / 146097);
	if (scaled < -146096) {
		year -= 1;
	}
	if (get_days_before_year(year) > p_day_number) {
		year -= 1;
	}
	if (get_days_before_year(year + 1) <= p_day_number) {
		year += 1;
	}
	return year;
}

DateTimeFields get_datetime_fields_from_unix_time(int64_t p_unix_time) {
	using time_calendar_local::SECONDS_PER_DAY;
	DateTimeFields fields;

	int64_t seconds_of_day = p_unix_time % SECONDS_PER_DAY;
	if (seconds_of_day < 0) {
		seconds_of_day += SECONDS_PER_DAY;
	}
	fields.hour = seconds_of_day / 3600;
	fields.minute = (seconds_of_day / 60) % 60;
	fields.second = seconds_of_day % 60;

	// Floor division in integers: exact for every Unix time.
	int64_t day = p_unix_time / SECONDS_PER_DAY;
	if (p_unix_time % SECONDS_PER_DAY < 0) {
		day -= 1;
	}
	const int64_t day_number = day + UNIX_EPOCH_DAY;
	fields.year = get_year_of_day_number(day_number);
	int64_t day_of_year = day_number - get_days_before_year(fields.year);

	const int row = is_leap_year(fields.year) ? 1 : 0;
	int64_t month = 1;
	while (month < 12 && day_of_year >= time_calendar_local::MONTH_DAYS_TABLE[row][month - 1]) {
		day_of_year -= time_calendar_local::MONTH_DAYS_TABLE[row][month - 1];
		month++;
	}
	fields.month = month;
	fields.day = day_of_year + 1;

	int64_t weekday = (day + 4) % 7;
	if (weekday < 0) {
		weekday += 7;
	}
	fields.weekday = weekday;
	return fields;
}

String get_datetime_string_from_unix_time(int64_t p_unix_time, bool p_use_space) {
	return time_calendar_local::format_datetime(get_datetime_fields_from_unix_time(p_unix_time), p_use_space);
}

String get_date_string_from_unix_time(int64_t p_unix_time) {
	const DateTimeFields fields = get_datetime_fields_from_unix_time(p_unix_time);
	return time_calendar_local::format_date(fields.year, fields.month, fields.day);
}

String get_time_string_from_unix_time(int64_t p_unix_time) {
	const DateTimeFields fields = get_datetime_fields_from_unix_time(p_unix_time);
	return time_calendar_local::format_time(fields.hour, fields.minute, fields.second);
}

int64_t get_unix_time_from_datetime_fields(const DateTimeFields &p_fields) {
	TIME_VALIDATE_DATETIME_FIELDS(p_fields, 0);
	(void)year;
	return time_calendar_local::unix_time_of_fields(p_fields);
}

String get_datetime_string_from_datetime_fields(const DateTimeFields &p_fields, bool p_use_space) {
	TIME_VALIDATE_DATETIME_FIELDS(p_fields, "");
	(void)year;
	return time_calendar_local::format_datetime(p_fields, p_use_space);
}

bool get_datetime_fields_from_datetime_string(const String &p_datetime, bool p_weekday, DateTimeFields &r_fields) {
	DateTimeFields fields;
	const time_calendar_local::ParseResult result = time_calendar_local::parse_datetime(p_datetime, fields);
	if (result != time_calendar_local::PARSE_OK) {
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, time_calendar_local::parse_condition(result, false), time_calendar_local::parse_message(result));
		return false;
	}
	if (p_weekday) {
		// Months outside 1 to 12 are clamped into that range for the count of
		// the days before them; the parse itself does not validate.
		const int64_t day_number = time_calendar_local::day_number_of_date(fields.year, fields.month, fields.day);
		int64_t weekday = time_calendar_local::wrap_add(day_number, -(UNIX_EPOCH_DAY - 4)) % 7;
		if (weekday < 0) {
			weekday += 7;
		}
		fields.weekday = weekday;
	}
	r_fields = fields;
	return true;
}

int64_t get_unix_time_from_datetime_string(const String &p_datetime) {
	DateTimeFields fields;
	const time_calendar_local::ParseResult result = time_calendar_local::parse_datetime(p_datetime, fields);
	if (result != time_calendar_local::PARSE_OK) {
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, time_calendar_local::parse_condition(result, true), time_calendar_local::parse_message(result));
		return -1;
	}
	TIME_VALIDATE_DATETIME_FIELDS(fields, 0);
	(void)year;
	return time_calendar_local::unix_time_of_fields(fields);
}

String get_offset_string_from_offset_minutes(int64_t p_offset_minutes) {
	const char *sign = p_offset_minutes < 0 ? "-" : "+";
	// Negated in unsigned arithmetic so that the lowest value stays defined.
	const uint64_t offset = p_offset_minutes < 0 ? 0 - (uint64_t)p_offset_minutes : (uint64_t)p_offset_minutes;
	char buffer[64];
	snprintf(buffer, sizeof(buffer), "%s%02" PRIu64 ":%02" PRIu64, sign, offset / 60, offset % 60);
	return String(buffer);
}

DateTimeFields get_datetime_fields_from_system(bool p_utc, bool *r_dst) {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	DateTimeFields fields;
	fields.year = dt.year;
	fields.month = dt.month;
	fields.day = dt.day;
	fields.weekday = dt.weekday;
	fields.hour = dt.hour;
	fields.minute = dt.minute;
	fields.second = dt.second;
	if (r_dst) {
		*r_dst = dt.dst;
	}
	return fields;
}

String format_date(const DateTimeFields &p_fields) {
	return time_calendar_local::format_date(p_fields.year, p_fields.month, p_fields.day);
}

String format_time(const DateTimeFields &p_fields) {
	return time_calendar_local::format_time(p_fields.hour, p_fields.minute, p_fields.second);
}

String format_datetime(const DateTimeFields &p_fields, bool p_use_space) {
	return time_calendar_local::format_datetime(p_fields, p_use_space);
}

} // namespace calendar

#undef TIME_VALIDATE_DATETIME_FIELDS

/* Time */

namespace time_calendar_local {

const char *const YEAR_KEY = "year";
const char *const MONTH_KEY = "month";
const char *const DAY_KEY = "day";
const char *const WEEKDAY_KEY = "weekday";
const char *const HOUR_KEY = "hour";
const char *const MINUTE_KEY = "minute";
const char *const SECOND_KEY = "second";
const char *const DST_KEY = "dst";

enum DictParts {
	DICT_DATE = 1,
	DICT_WEEKDAY = 2,
	DICT_TIME = 4,
	DICT_DATETIME = DICT_DATE | DICT_WEEKDAY | DICT_TIME,
};

// The fields as a dictionary, its keys always in the same order.
Dictionary dict_of(const calendar::DateTimeFields &p_fields, int p_parts) {
	Dictionary dict;
	if (p_parts & DICT_DATE) {
		dict[YEAR_KEY] = p_fields.year;
		dict[MONTH_KEY] = p_fields.month;
		dict[DAY_KEY] = p_fields.day;
	}
	if (p_parts & DICT_WEEKDAY) {
		dict[WEEKDAY_KEY] = p_fields.weekday;
	}
	if (p_parts & DICT_TIME) {
		dict[HOUR_KEY] = p_fields.hour;
		dict[MINUTE_KEY] = p_fields.minute;
		dict[SECOND_KEY] = p_fields.second;
	}
	return dict;
}

// The year is read as a 64-bit integer, every other field as a 32-bit one.
calendar::DateTimeFields fields_from_dict(const Dictionary &p_dict) {
	calendar::DateTimeFields fields;
	fields.year = p_dict.has(YEAR_KEY) ? int64_t(p_dict[YEAR_KEY]) : fields.year;
	fields.month = p_dict.has(MONTH_KEY) ? int32_t(p_dict[MONTH_KEY]) : fields.month;
	fields.day = p_dict.has(DAY_KEY) ? int32_t(p_dict[DAY_KEY]) : fields.day;
	fields.hour = p_dict.has(HOUR_KEY) ? int32_t(p_dict[HOUR_KEY]) : fields.hour;
	fields.minute = p_dict.has(MINUTE_KEY) ? int32_t(p_dict[MINUTE_KEY]) : fields.minute;
	fields.second = p_dict.has(SECOND_KEY) ? int32_t(p_dict[SECOND_KEY]) : fields.second;
	return fields;
}

} // namespace time_calendar_local

Time *Time::singleton = nullptr;

Time *Time::get_singleton() {
	return singleton;
}

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
	return time_calendar_local::dict_of(calendar::get_datetime_fields_from_unix_time(p_unix_time_val), time_calendar_local::DICT_DATETIME);
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
	return time_calendar_local::dict_of(calendar::get_datetime_fields_from_unix_time(p_unix_time_val), time_calendar_local::DICT_DATE | time_calendar_local::DICT_WEEKDAY);
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
	return time_calendar_local::dict_of(calendar::get_datetime_fields_from_unix_time(p_unix_time_val), time_calendar_local::DICT_TIME);
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
	return calendar::get_datetime_string_from_unix_time(p_unix_time_val, p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
	return calendar::get_date_string_from_unix_time(p_unix_time_val);
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
	return calendar::get_time_string_from_unix_time(p_unix_time_val);
}

Dictionary Time::get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const {
	calendar::DateTimeFields fields;
	if (!calendar::get_datetime_fields_from_datetime_string(p_datetime, p_weekday, fields)) {
		return Dictionary();
	}
	return time_calendar_local::dict_of(fields, time_calendar_local::DICT_DATE | time_calendar_local::DICT_TIME | (p_weekday ? time_calendar_local::DICT_WEEKDAY : 0));
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
	return calendar::get_datetime_string_from_datetime_fields(time_calendar_local::fields_from_dict(p_datetime), p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
	return calendar::get_unix_time_from_datetime_fields(time_calendar_local::fields_from_dict(p_datetime));
}

int64_t Time::get_unix_time_from_datetime_string(const String &p_datetime) const {
	return calendar::get_unix_time_from_datetime_string(p_datetime);
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
	return calendar::get_offset_string_from_offset_minutes(p_offset_minutes);
}

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
	// One reading of the clock for every field.
	bool dst = false;
	Dictionary dict = time_calendar_local::dict_of(calendar::get_datetime_fields_from_system(p_utc, &dst), time_calendar_local::DICT_DATETIME);
	dict[time_calendar_local::DST_KEY] = dst;
	return dict;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
	return time_calendar_local::dict_of(calendar::get_datetime_fields_from_system(p_utc), time_calendar_local::DICT_DATE | time_calendar_local::DICT_WEEKDAY);
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
	return time_calendar_local::dict_of(calendar::get_datetime_fields_from_system(p_utc), time_calendar_local::DICT_TIME);
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
	return calendar::format_datetime(calendar::get_datetime_fields_from_system(p_utc), p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
	return calendar::format_date(calendar::get_datetime_fields_from_system(p_utc));
}

String Time::get_time_string_from_system(bool p_utc) const {
	return calendar::format_time(calendar::get_datetime_fields_from_system(p_utc));
}

Dictionary Time::get_time_zone_from_system() const {
	const OS::TimeZoneInfo info = OS::get_singleton()->get_time_zone_info();
	Dictionary dict;
	dict["bias"] = info.bias;
	dict["name"] = info.name;
	return dict;
}

double Time::get_unix_time_from_system() const {
	return OS::get_singleton()->get_unix_time();
}

uint64_t Time::get_ticks_msec() const {
	return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
	return OS::get_singleton()->get_ticks_usec();
}

void Time::_bind_methods() {
	ClassDB::bind_method("get_datetime_dict_from_unix_time", &Time::get_datetime_dict_from_unix_time);
	ClassDB::bind_method("get_date_dict_from_unix_time", &Time::get_date_dict_from_unix_time);
	ClassDB::bind_method("get_time_dict_from_unix_time", &Time::get_time_dict_from_unix_time);
	ClassDB::bind_method("get_datetime_string_from_unix_time", &Time::get_datetime_string_from_unix_time, Variant(false));
	ClassDB::bind_method("get_date_string_from_unix_time", &Time::get_date_string_from_unix_time);
	ClassDB::bind_method("get_time_string_from_unix_time", &Time::get_time_string_from_unix_time);
	ClassDB::bind_method("get_datetime_dict_from_datetime_string", &Time::get_datetime_dict_from_datetime_string);
	ClassDB::bind_method("get_datetime_string_from_datetime_dict", &Time::get_datetime_string_from_datetime_dict);
	ClassDB::bind_method("get_unix_time_from_datetime_dict", &Time::get_unix_time_from_datetime_dict);
	ClassDB::bind_method("get_unix_time_from_datetime_string", &Time::get_unix_time_from_datetime_string);
	ClassDB::bind_method("get_offset_string_from_offset_minutes", &Time::get_offset_string_from_offset_minutes);

	ClassDB::bind_method("get_datetime_dict_from_system", &Time::get_datetime_dict_from_system, Variant(false));
	ClassDB::bind_method("get_date_dict_from_system", &Time::get_date_dict_from_system, Variant(false));
	ClassDB::bind_method("get_time_dict_from_system", &Time::get_time_dict_from_system, Variant(false));
	ClassDB::bind_method("get_datetime_string_from_system", &Time::get_datetime_string_from_system, Variant(false), Variant(false));
	ClassDB::bind_method("get_date_string_from_system", &Time::get_date_string_from_system, Variant(false));
	ClassDB::bind_method("get_time_string_from_system", &Time::get_time_string_from_system, Variant(false));
	ClassDB::bind_method("get_time_zone_from_system", &Time::get_time_zone_from_system);
	ClassDB::bind_method("get_unix_time_from_system", &Time::get_unix_time_from_system);
	ClassDB::bind_method("get_ticks_msec", &Time::get_ticks_msec);
	ClassDB::bind_method("get_ticks_usec", &Time::get_ticks_usec);

	static const char *const month_names[] = { "MONTH_JANUARY", "MONTH_FEBRUARY", "MONTH_MARCH", "MONTH_APRIL", "MONTH_MAY", "MONTH_JUNE", "MONTH_JULY", "MONTH_AUGUST", "MONTH_SEPTEMBER", "MONTH_OCTOBER", "MONTH_NOVEMBER", "MONTH_DECEMBER" };
	for (int i = 0; i < 12; i++) {
		ClassDB::bind_integer_constant(get_class_static(), "Month", month_names[i], calendar::MONTH_JANUARY + i);
	}
	static const char *const weekday_names[] = { "WEEKDAY_SUNDAY", "WEEKDAY_MONDAY", "WEEKDAY_TUESDAY", "WEEKDAY_WEDNESDAY", "WEEKDAY_THURSDAY", "WEEKDAY_FRIDAY", "WEEKDAY_SATURDAY" };
	for (int i = 0; i < 7; i++) {
		ClassDB::bind_integer_constant(get_class_static(), "Weekday", weekday_names[i], calendar::WEEKDAY_SUNDAY + i);
	}
}

Time::Time() {
	ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
	singleton = this;
}

Time::~Time() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
