// The cookies an HTTP client keeps, per origin: a cookie goes back only to
// the scheme, host and port that set it, however a redirect chain wanders.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CCookieJar {
  public:
    // Takes one Set-Cookie value ("name=value; attributes") from `origin`
    // (see OriginKey). The name and value are trimmed of spaces and tabs; a
    // Max-Age of zero or less, or an Expires before `now` (seconds since
    // 1970), deletes the cookie. Returns false when the value is ignored:
    // no "=", an empty name, or control bytes that would end up in a request.
    bool Store(const std::string& origin, const std::string& setCookie, int64_t now);

    // The Cookie line's value for `origin` ("a=1; b=2; "), empty when none.
    std::string HeaderValue(const std::string& origin) const;
    // A cookie's value, or null.
    const std::string* Find(const std::string& origin, const std::string& name) const;
    size_t Count(const std::string& origin) const;
    bool Empty() const { return byOrigin.empty(); }
    void Clear() { byOrigin.clear(); }

  private:
    std::map<std::string, std::map<std::string, std::string>> byOrigin;
};

// RFC 6265 section 5.1.1: the seconds since 1970 of a cookie date
// ("Wed, 21 Oct 2015 07:28:00 GMT" and the older forms); false when the text
// holds no valid date.
bool ParseCookieDate(const std::string& text, int64_t& seconds);
