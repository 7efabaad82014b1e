#pragma once
// The dates and times that a number shows under its cell's number format: the workbook walk gives a
// number whose format is a date or time format (the built-in formats 14-22 and 45-47, or a FORMAT
// code that holds date or time fields) as the text of its date and time: "2004-01-14" (a date),
// "18:00:00" (a time), "2004-01-14 18:00:00" (both).
#include <cstdint>
#include <string>
#include <string_view>

namespace workbook::biff {

// What a number format shows of a number: a date, a time, both, or no date at all.
enum class DateForm : uint8_t { None, Date, Time, DateTime };

// The form of a built-in number format (14-17 a date, 18-21 and 45-47 a time, 22 both).
DateForm BuiltInDateForm(uint16_t index);
// The form of a FORMAT code, from the date and time fields of its first section outside quoted
// and escaped text and brackets: y, d and m beside them are dates' fields, h, s and m beside them
// (or [h], [m], [s]) times'.
DateForm CodeDateForm(std::string_view code);
// `text` becomes the text of the date and time of serial day number `value` in the 1900 date system (day 1 is
// 1900-01-01, day 60 the 1900-02-29 spreadsheets count) or the 1904 one (day 1 is 1904-01-02), in
// `form`: the date "YYYY-MM-DD" of the whole day (days 0 and 1 both the first day), the time
// "HH:MM:SS" of the fraction rounded to the nearest second (a fraction that rounds to a whole day
// is "24:00:00"), or both with a blank between. False, and `text` as it was, for DateForm::None and
// a number before day 0 or after 9999-12-31, which no date shows.
bool DateText(double value, DateForm form, bool date1904, std::string& text);

} // namespace workbook::biff
