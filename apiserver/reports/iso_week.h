// Calendar days and ISO weeks in UTC, for the studio's weekly trends. A day
// is counted from 1970-01-01 (day 0); an ISO week starts on a Monday and
// belongs to the year of its Thursday, so 2026-12-31 and 2027-01-01 fall in
// 2026-W53 and 2027-W01 starts on 2027-01-04.
#pragma once

#include <cstdint>
#include <string>

// The days ReadCalendarDay accepts: 1970-01-01 to 9999-12-31.
constexpr int64_t kFirstCalendarDay = 0;
constexpr int64_t kLastCalendarDay = 2932896;

// The day of `seconds` since 1970 (UTC), rounded down.
int64_t DayOf(int64_t seconds);
// The Monday that starts the ISO week of `day`.
int64_t WeekStart(int64_t day);
// "2026-W53" for the week of `day`.
std::string IsoWeekName(int64_t day);
// "YYYY-MM-DD" for `day`.
std::string CalendarDay(int64_t day);
// Reads exactly "YYYY-MM-DD", a real date of those days; false for
// anything else.
bool ReadCalendarDay(const std::string& text, int64_t& day);
