/*
 * Stores cookies in a map from origin to a map from name to value, and looks them up by the same
 * origin string. Store splits a Set-Cookie value at its first ";" and first "=", rejects unusable
 * pairs, then lets Expired read the attributes to choose between deleting and overwriting. Expired
 * relies on ParseCookieDate, which sorts a date's tokens into time, day, month and year and turns
 * them into seconds. An origin's inner map is dropped with its last cookie, so Empty() is true
 * once no cookie is left.
 */
#include "net/cookie_jar.h"

#include "util/string_util.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Max-Age: an optional minus and digits; false for anything else.
bool ParseMaxAge(const std::string& text, int64_t& seconds) {
    // A minus moves the first digit to index 1. Empty text and a lone "-" then both end at
    // text.size() and fail, so text[0] below is always a real character.
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) {
            return false;
        }
        // Sticks at INT64_MAX instead of overflowing: once there, the value is no longer below the
        // bound, so further digits leave it alone. Its negation also fits.
        value = value < INT64_MAX / 10 ? value * 10 + (text[i] - '0') : INT64_MAX;
    }
    seconds = text[0] == '-' ? -value : value;
    return true;
}

// Whether the attributes after the first ";" say the cookie has expired.
bool Expired(const std::string& attributes, int64_t now) {
    bool haveMaxAge = false;
    int64_t maxAge = 0;
    bool haveExpires = false;
    int64_t expires = 0;
    size_t start = 0;
    while (start < attributes.size()) {
        size_t end = attributes.find(';', start);
        if (end == std::string::npos) {
            end = attributes.size();
        }
        const std::string attribute = attributes.substr(start, end - start);
        const size_t equals = attribute.find('=');
        const std::string name =
            CStringUtil::ToLower(CStringUtil::TrimSpaces(attribute.substr(0, equals)));
        const std::string value = equals == std::string::npos
                                      ? std::string()
                                      : CStringUtil::TrimSpaces(attribute.substr(equals + 1));
        if (name == "max-age") {
            // The parser runs first and writes maxAge only on success. A later valid Max-Age
            // therefore replaces an earlier one, while a later invalid one leaves it standing.
            // Expires below works alike.
            haveMaxAge = ParseMaxAge(value, maxAge) || haveMaxAge;
        } else if (name == "expires") {
            haveExpires = ParseCookieDate(value, expires) || haveExpires;
        }
        start = end + 1;
    }
    // Max-Age wins over Expires.
    if (haveMaxAge) {
        return maxAge <= 0;
    }
    return haveExpires && expires < now;
}

// The colon (0x3A) lies between two of the ranges and is no delimiter, which keeps "07:28:00" one
// token; the hyphen is one, so "21-Oct-15" splits into three.
bool IsDelimiter(unsigned char c) {
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
           (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// "hh:mm:ss" with one or two digits each, anything after it ignored.
bool ParseTime(const std::string& token, int& hour, int& minute, int& second) {
    int values[3] = {0, 0, 0};
    size_t i = 0;
    for (int part = 0; part < 3; ++part) {
        size_t digits = 0;
        while (i < token.size() && IsDigit(token[i]) && digits < 2) {
            values[part] = values[part] * 10 + (token[i++] - '0');
            ++digits;
        }
        // The index steps past the colon inside the condition. In "123:00:00" the hour takes "12",
        // then meets "3" where the colon must be, and the token fails.
        if (digits == 0 || (part < 2 && (i >= token.size() || token[i++] != ':'))) {
            return false;
        }
    }
    // A third digit in the seconds, as in "07:28:001", makes the token no time.
    if (i < token.size() && IsDigit(token[i])) {
        return false;
    }
    hour = values[0];
    minute = values[1];
    second = values[2];
    return true;
}

// `minDigits` to `maxDigits` leading digits, anything non-digit after them.
bool LeadingNumber(const std::string& token, size_t minDigits, size_t maxDigits, int& value) {
    // Overwrites `value` even on failure, so callers pass a scratch variable. With a maximum of 2,
    // "21st" gives 21 but "2015" fails at its third digit, which keeps a four-digit year from
    // being taken as the day.
    size_t digits = 0;
    value = 0;
    while (digits < token.size() && IsDigit(token[digits])) {
        if (digits == maxDigits) {
            return false;
        }
        value = value * 10 + (token[digits++] - '0');
    }
    return digits >= minDigits;
}

// A token starting with a month's three-letter name, any case.
bool MonthOf(const std::string& token, int& month) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string prefix = CStringUtil::ToLower(token.substr(0, 3));
    for (int m = 0; m < 12; ++m) {
        if (prefix == kMonths[m]) {
            month = m + 1;
            return true;
        }
    }
    return false;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, int month, int day) {
    // Years are counted from March, so the leap day comes last and month lengths follow one
    // formula. For 1970-01-01 the year becomes 1969, era 4, yearOfEra 369, dayOfYear 306 and
    // dayOfEra 135080; 4 * 146097 + 135080 - 719468 is 0.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

bool ParseCookieDate(const std::string& text, int64_t& seconds) {
    bool foundTime = false, foundDay = false, foundMonth = false, foundYear = false;
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
    size_t start = 0;
    while (start < text.size()) {
        while (start < text.size() && IsDelimiter(static_cast<unsigned char>(text[start]))) {
            ++start;
        }
        size_t end = start;
        while (end < text.size() && !IsDelimiter(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        if (end == start) {
            break;
        }
        const std::string token = text.substr(start, end - start);
        start = end;
        int value = 0;
        // Each token fills the first field still open that accepts it, so the order of these tests
        // matters: in "21-Oct-15" the 21 becomes the day and the 15, with the day taken, the year.
        // Tokens that fit nothing, such as "Wed" or "GMT", are passed over.
        if (!foundTime && ParseTime(token, hour, minute, second)) {
            foundTime = true;
        } else if (!foundDay && LeadingNumber(token, 1, 2, value)) {
            foundDay = true;
            day = value;
        } else if (!foundMonth && MonthOf(token, month)) {
            foundMonth = true;
        } else if (!foundYear && LeadingNumber(token, 2, 4, value)) {
            foundYear = true;
            year = value;
        }
    }
    // Two-digit years: 94 becomes 1994 and 15 becomes 2015. A three-digit year such as 115 stays
    // as it is and fails the 1601 check below.
    if (foundYear && year >= 70 && year <= 99) {
        year += 1900;
    } else if (foundYear && year >= 0 && year <= 69) {
        year += 2000;
    }
    if (!foundTime || !foundDay || !foundMonth || !foundYear || day < 1 || day > 31 ||
        year < 1601 || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

bool CCookieJar::Store(const std::string& origin, const std::string& setCookie, int64_t now) {
    // name=value; attributes: the value ends at the first ";".
    const size_t semicolon = setCookie.find(';');
    const std::string pair = setCookie.substr(0, semicolon);
    const size_t equals = pair.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    const std::string name = CStringUtil::TrimSpaces(pair.substr(0, equals));
    const std::string value = CStringUtil::TrimSpaces(pair.substr(equals + 1));
    if (name.empty() || CStringUtil::HasControlBytes(name) || CStringUtil::HasControlBytes(value)) {
        return false;
    }
    // Without the test, npos + 1 would wrap to 0 and the pair itself would be read as attributes.
    const std::string attributes =
        semicolon == std::string::npos ? std::string() : setCookie.substr(semicolon + 1);
    if (Expired(attributes, now)) {
        const auto jar = byOrigin.find(origin);
        if (jar != byOrigin.end()) {
            jar->second.erase(name);
            // Deleting a cookie that was not there also counts as handled and returns true.
            if (jar->second.empty()) {
                byOrigin.erase(jar);
            }
        }
        return true;
    }
    byOrigin[origin][name] = value;
    return true;
}

std::string CCookieJar::HeaderValue(const std::string& origin) const {
    std::string line;
    const auto jar = byOrigin.find(origin);
    if (jar == byOrigin.end()) {
        return line;
    }
    for (const auto& cookie : jar->second) {
        line += cookie.first + "=" + cookie.second + "; ";
    }
    return line;
}

// The pointer leads into the map: it stays valid until that cookie is erased, and a later Store
// under the same origin and name changes the string it points to.
const std::string* CCookieJar::Find(const std::string& origin, const std::string& name) const {
    const auto jar = byOrigin.find(origin);
    if (jar == byOrigin.end()) {
        return nullptr;
    }
    const auto cookie = jar->second.find(name);
    return cookie == jar->second.end() ? nullptr : &cookie->second;
}

size_t CCookieJar::Count(const std::string& origin) const {
    const auto jar = byOrigin.find(origin);
    return jar == byOrigin.end() ? 0 : jar->second.size();
}
