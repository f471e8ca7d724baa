#pragma once

// Calendar arithmetic over Unix times (whole seconds since 1970-01-01
// 00:00:00 UTC) in the proleptic Gregorian calendar with a year 0, and the
// ISO 8601 date and time texts. Everything here is a pure function and may be
// called from any thread. `Time` offers them to scripts, with the dictionary
// forms of the fields and the readings of the system clock.

#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/typedefs.h"

#include <cstdint>

class Dictionary;

namespace calendar {

enum Month {
	MONTH_JANUARY = 1,
	MONTH_FEBRUARY,
	MONTH_MARCH,
	MONTH_APRIL,
	MONTH_MAY,
	MONTH_JUNE,
	MONTH_JULY,
	MONTH_AUGUST,
	MONTH_SEPTEMBER,
	MONTH_OCTOBER,
	MONTH_NOVEMBER,
	MONTH_DECEMBER,
};

enum Weekday {
	WEEKDAY_SUNDAY = 0,
	WEEKDAY_MONDAY,
	WEEKDAY_TUESDAY,
	WEEKDAY_WEDNESDAY,
	WEEKDAY_THURSDAY,
	WEEKDAY_FRIDAY,
	WEEKDAY_SATURDAY,
};

// The date and time fields. The defaults are the ones a missing field takes:
// 1970-01-01 00:00:00. The weekday is an output only; readers ignore it.
struct DateTimeFields {
	int64_t year = 1970;
	int64_t month = 1;
	int64_t day = 1;
	int64_t weekday = WEEKDAY_THURSDAY;
	int64_t hour = 0;
	int64_t minute = 0;
	int64_t second = 0;
};

// Day number (from 0000-01-01) of 1970-01-01.
constexpr int64_t UNIX_EPOCH_DAY = 719528;

bool is_leap_year(int64_t p_year);
// Days in a month (1 to 12) of a year; 0 for a month outside 1 to 12.
int get_days_in_month(int64_t p_year, int64_t p_month);
// Days from 0000-01-01 to the first day of the year.
int64_t get_days_before_year(int64_t p_year);
// The year holding a day number counted from 0000-01-01.
int64_t get_year_of_day_number(int64_t p_day_number);

// All fields, the weekday included.
DateTimeFields get_datetime_fields_from_unix_time(int64_t p_unix_time);
// "YYYY-MM-DDThh:mm:ss", or with a space instead of the "T".
String get_datetime_string_from_unix_time(int64_t p_unix_time, bool p_use_space = false);
String get_date_string_from_unix_time(int64_t p_unix_time);
String get_time_string_from_unix_time(int64_t p_unix_time);

// Validates the fields (weekday ignored); a bad field is reported and gives 0.
int64_t get_unix_time_from_datetime_fields(const DateTimeFields &p_fields);
// Validates like the above; a bad field is reported and gives "".
String get_datetime_string_from_datetime_fields(const DateTimeFields &p_fields, bool p_use_space = false);

// Parses an ISO 8601 date, time, or date and time joined by "T" or a space,
// without validating the values. The weekday is computed only when asked for.
// A malformed text is reported and gives false (r_fields is left untouched).
bool get_datetime_fields_from_datetime_string(const String &p_datetime, bool p_weekday, DateTimeFields &r_fields);
// Parses and validates; a malformed text gives -1, a bad value 0.
int64_t get_unix_time_from_datetime_string(const String &p_datetime);

// "+hh:mm" or "-hh:mm".
String get_offset_string_from_offset_minutes(int64_t p_offset_minutes);

// The operating system's clock, local or UTC, with its daylight saving flag.
DateTimeFields get_datetime_fields_from_system(bool p_utc, bool *r_dst = nullptr);

// The fields as text without validation: "YYYY-MM-DD", "hh:mm:ss", and the
// two joined by "T" or a space.
String format_date(const DateTimeFields &p_fields);
String format_time(const DateTimeFields &p_fields);
String format_datetime(const DateTimeFields &p_fields, bool p_use_space = false);

} // namespace calendar

// The script-facing calendar and clock: the conversions above with the date
// and time fields as dictionaries (keys "year", "month", "day", "weekday",
// "hour", "minute", "second", and "dst" for the system clock), and the
// system's clock, time zone and tick counters. One instance exists while the
// engine runs.
class Time : public Object {
	QNCLASS(Time, Object);

	static Time *singleton;

protected:
	static void _bind_methods();

public:
	static Time *get_singleton();

	Dictionary get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_date_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_time_dict_from_unix_time(int64_t p_unix_time_val) const;
	String get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space = false) const;
	String get_date_string_from_unix_time(int64_t p_unix_time_val) const;
	String get_time_string_from_unix_time(int64_t p_unix_time_val) const;
	// Parses without validating; a malformed text is reported and gives an
	// empty dictionary.
	Dictionary get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const;
	// Missing keys take the fields of 1970-01-01 00:00:00; "weekday" and
	// "dst" are ignored. A bad field is reported and gives "" or 0.
	String get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const;
	int64_t get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const;
	int64_t get_unix_time_from_datetime_string(const String &p_datetime) const;
	String get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const;

	Dictionary get_datetime_dict_from_system(bool p_utc = false) const;
	Dictionary get_date_dict_from_system(bool p_utc = false) const;
	Dictionary get_time_dict_from_system(bool p_utc = false) const;
	String get_datetime_string_from_system(bool p_utc = false, bool p_use_space = false) const;
	String get_date_string_from_system(bool p_utc = false) const;
	String get_time_string_from_system(bool p_utc = false) const;
	// "bias" (minutes east of UTC) and "name".
	Dictionary get_time_zone_from_system() const;
	double get_unix_time_from_system() const;
	uint64_t get_ticks_msec() const;
	uint64_t get_ticks_usec() const;

	Time();
	~Time() override;
};
