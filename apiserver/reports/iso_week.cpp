/*
 * Converts between day numbers, calendar dates and ISO weeks with integer arithmetic alone, so no
 * time zone or locale plays a part. DateOf and DaysOf are each other's inverse for real dates, and
 * the public functions build on them and on FloorDiv, which keeps days before 1970 right.
 */
#include "apiserver/reports/iso_week.h"

#include <cstdio>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kDaysPerWeek = 7;
// 1970-01-01 was a Thursday: three days after a Monday.
constexpr int64_t kEpochWeekday = 3;
constexpr unsigned kFirstYear = 1970;
constexpr unsigned kLastYear = 9999;

// Plain division rounds toward zero. For -1 / 86400 it gives 0, and the correction makes it -1,
// the day before 1970-01-01.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// The proleptic Gregorian calendar through 400-year eras of 146097 days,
// counted from 0000-03-01 so that a leap day ends its year.
struct SDate {
    int64_t year;
    unsigned month;
    unsigned day;
};

SDate DateOf(int64_t days) {
    // Moves day 0 from 1970-01-01 to 0000-03-01. Traced for day 0: era 4, day 135080 of the era,
    // year 369, day 306 of the year, shifted month 10, which gives 1970-01-01.
    days += 719468;
    const int64_t era = FloorDiv(days, 146097);
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing by 365, so that the last day of a leap year does not
    // count as the next year.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    SDate date;
    date.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    date.month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    date.year = static_cast<int64_t>(yearOfEra) + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

int64_t DaysOf(int64_t year, unsigned month, unsigned day) {
    // January and February belong to the year that began the March before.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(year, 400);
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31
    // for April, 61 for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// Does not check the length; the caller must make sure that `at + count` lies within the text.
bool ReadDigits(const std::string& text, size_t at, size_t count, unsigned& value) {
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

}  // namespace

int64_t DayOf(int64_t seconds) {
    return FloorDiv(seconds, kSecondsPerDay);
}

int64_t WeekStart(int64_t day) {
    const int64_t sinceMonday =
        day + kEpochWeekday - FloorDiv(day + kEpochWeekday, kDaysPerWeek) * kDaysPerWeek;
    // Day 0 is three days after its Monday, so its week starts on day -3, 1969-12-29.
    return day - sinceMonday;
}

std::string IsoWeekName(int64_t day) {
    const int64_t thursday = WeekStart(day) + 3;
    const int64_t year = DateOf(thursday).year;
    // The Thursday 2026-12-31 is 364 days after January 1, so the week is 364 / 7 + 1 = 53.
    const int64_t week = (thursday - DaysOf(year, 1, 1)) / kDaysPerWeek + 1;
    char text[32];
    std::snprintf(text, sizeof(text), "%04lld-W%02lld", static_cast<long long>(year),
                  static_cast<long long>(week));
    return text;
}

std::string CalendarDay(int64_t day) {
    const SDate date = DateOf(day);
    char text[32];
    std::snprintf(text, sizeof(text), "%04lld-%02u-%02u", static_cast<long long>(date.year),
                  date.month, date.day);
    return text;
}

bool ReadCalendarDay(const std::string& text, int64_t& day) {
    unsigned year = 0;
    unsigned month = 0;
    unsigned dayOfMonth = 0;
    // The length is tested first, which keeps the indexing after it within the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ReadDigits(text, 0, 4, year) ||
        !ReadDigits(text, 5, 2, month) || !ReadDigits(text, 8, 2, dayOfMonth) ||
        year < kFirstYear || year > kLastYear || month < 1 || month > 12 || dayOfMonth < 1 ||
        dayOfMonth > 31) {
        return false;
    }
    day = DaysOf(year, month, dayOfMonth);
    // A day past its month's end comes back as another date.
    const SDate date = DateOf(day);
    // "2023-02-30" comes back as March 2 and is refused; `day` has been written by then.
    return date.month == month && date.day == dayOfMonth;
}
