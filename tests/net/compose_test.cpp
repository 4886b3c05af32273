// The request text, URL splitting and the masks of the diagnostic lines:
// pure functions, checked against hand-written expected texts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "net/http_request.h"
#include "net/log_mask.h"
#include "net/url.h"

namespace {

struct ComposeCase {
    const char* name;
    std::string method;
    std::string user;
    std::string password;
    std::map<std::string, std::string> cookies;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order set
    std::string body;
    std::string expected;
};

// Expected texts are written out by hand from the line order of a request:
// request line, Host, User-Agent, Authorization, Cookie, headers in byte
// order, Content-Type, Content-Length, blank line, body. The base64 texts
// follow RFC 4648.
const ComposeCase kComposeCases[] = {
    {"empty body is a GET without length",
     "",
     "",
     "",
     {},
     {},
     "",
     "GET /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\n\r\n"},
    {"a body makes a form POST",
     "",
     "",
     "",
     {},
     {},
     "a=1&b=2",
     "POST /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\n"
     "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\na=1&b=2"},
    {"method post without body announces nothing",
     "post",
     "",
     "",
     {},
     {},
     "",
     "POST /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\n\r\n"},
    {"method get still sends its body",
     "get",
     "",
     "",
     {},
     {},
     "xyz",
     "GET /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\n"
     "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\nxyz"},
    {"any method text is upper-cased",
     "pRoPfind-1",
     "",
     "",
     {},
     {},
     "",
     "PROPFIND-1 /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\n\r\n"},
    {"own User-Agent replaces the default",
     "",
     "",
     "",
     {},
     {{"User-Agent", "X/1"}},
     "",
     "GET /p HTTP/1.1\r\nHost: h\r\nUser-Agent: X/1\r\n\r\n"},
    {"so does a user-agent in any letter case",
     "",
     "",
     "",
     {},
     {{"user-agent", "x/2"}},
     "",
     "GET /p HTTP/1.1\r\nHost: h\r\nuser-agent: x/2\r\n\r\n"},
    {"a content-type in any letter case replaces the default",
     "",
     "",
     "",
     {},
     {{"CONTENT-TYPE", "text/plain"}},
     "b",
     "POST /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\nCONTENT-TYPE: text/plain\r\n"
     "Content-Length: 1\r\n\r\nb"},
    {"own Content-Type among the headers",
     "",
     "",
     "",
     {},
     {{"Content-Type", "text/plain"}},
     "hi",
     "POST /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\nContent-Type: text/plain\r\n"
     "Content-Length: 2\r\n\r\nhi"},
    {"headers in byte order, last value wins",
     "",
     "",
     "",
     {},
     {{"X-B", "b"}, {"Accept", "application/json"}, {"X-A", "a"}, {"X-B", "b2"}},
     "",
     "GET /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\nAccept: application/json\r\n"
     "X-A: a\r\nX-B: b2\r\n\r\n"},
    {"credentials",
     "",
     "Aladdin",
     "open sesame",
     {},
     {},
     "",
     "GET /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\n"
     "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n"},
    {"empty password keeps the colon",
     "",
     "u",
     "",
     {},
     {},
     "",
     "GET /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\nAuthorization: Basic dTo=\r\n\r\n"},
    {"password without user sends nothing",
     "",
     "",
     "secret",
     {},
     {},
     "",
     "GET /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\n\r\n"},
    {"cookies in key order, each closed by a semicolon",
     "",
     "",
     "",
     {{"b", "2"}, {"a", "1"}},
     {},
     "",
     "GET /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\nCookie: a=1; b=2; \r\n\r\n"},
    {"all lines together",
     "",
     "u",
     "p",
     {{"sid", "7"}},
     {{"Accept", "application/json"}},
     "q=1",
     "POST /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Gloam\r\nAuthorization: Basic dTpw\r\n"
     "Cookie: sid=7; \r\nAccept: application/json\r\n"
     "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\nq=1"},
};

TEST(ComposeRequestTest, WritesTheExactRequestText) {
    for (const ComposeCase& c : kComposeCases) {
        CHTTPRequest request;
        request.method = c.method;
        request.SetCredentials(c.user, c.password);
        // Outside an exchange the cookies of the default origin are written.
        for (const auto& cookie : c.cookies) {
            request.cookies.Store(OriginKey(CUrlParts()), cookie.first + "=" + cookie.second, 0);
        }
        for (const auto& header : c.headers) {
            request.SetHeader(header.first, header.second);
        }
        EXPECT_EQ(request.ComposeRequest("h", "/p", c.body), c.expected) << c.name;
        std::map<std::string, std::string> set;
        for (const auto& header : c.headers) {
            set[header.first] = header.second;
        }
        EXPECT_EQ(request.headers, set) << c.name << ": composing leaves the headers alone";
    }
}

TEST(ComposeRequestTest, UpperCasesTheMethodMemberAndClearHeadersEmptiesThem) {
    CHTTPRequest request;
    request.method = "delete";
    request.SetHeader("Accept", "x");
    request.ComposeRequest("h", "/", "");
    EXPECT_EQ(request.method, "DELETE");
    request.ClearHeaders();
    EXPECT_TRUE(request.headers.empty());
}

TEST(SplitUrlTest, SplitsHostPortAndPath) {
    const struct {
        const char* url;
        const char* scheme;
        const char* host;
        uint16_t port;
        const char* path;
    } kCases[] = {
        {"http://example", "http", "example", 80, "/"},
        {"example/x", "http", "example", 80, "/x"},
        {"http://h/api/login?key=1&data=%7B%7D", "http", "h", 80, "/api/login?key=1&data=%7B%7D"},
        {"http://127.0.0.1:8080/api/", "http", "127.0.0.1", 8080, "/api/"},
        {"http://h:80", "http", "h", 80, "/"},
        {"http://h:65535/", "http", "h", 65535, "/"},
        {"HTTP://h/", "http", "h", 80, "/"},
        {"http://h?q", "http", "h", 80, "/?q"},
        {"localhost:8080/x", "http", "localhost", 8080, "/x"},
        {"https://h/api/", "https", "h", 443, "/api/"},
        {"HTTPS://h:8443", "https", "h", 8443, "/"},
        {"https://h:80/", "https", "h", 80, "/"},
    };
    for (const auto& c : kCases) {
        CUrlParts parts;
        ASSERT_TRUE(SplitUrl(c.url, parts)) << c.url;
        EXPECT_EQ(parts.scheme, c.scheme) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
    }
    // Ports that are not a number from 1 to 65535, other schemes, and user
    // information (which would otherwise be sent as part of the host).
    for (const char* bad :
         {"http://h:/", "http://h:0/", "http://h:65536/", "http://h:8x/", "http://h:123456/",
          "httpx://h/", "ftp://h/", "http://u:p@h/", "https://u@h/"}) {
        CUrlParts parts;
        EXPECT_FALSE(SplitUrl(bad, parts)) << bad;
    }
}

TEST(SplitUrlTest, HostLineCarriesThePortUnlessItIsTheSchemesDefault) {
    const struct {
        const char* url;
        const char* hostLine;
    } kCases[] = {
        {"http://h:8080/", "h:8080"},  {"http://h/", "h"},      {"http://h:443/", "h:443"},
        {"https://h/", "h"},           {"https://h:443/", "h"}, {"https://h:80/", "h:80"},
        {"https://h:8443/", "h:8443"},
    };
    for (const auto& c : kCases) {
        CUrlParts parts;
        ASSERT_TRUE(SplitUrl(c.url, parts)) << c.url;
        EXPECT_EQ(HostLine(parts), c.hostLine) << c.url;
    }
}

TEST(SplitUrlTest, LoopbackHostsAreKnownFromTheirText) {
    for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "::1", "[::1]"}) {
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    }
    for (const char* host : {"example.com", "10.0.0.1", "127.example", "127.0.0.1.example",
                             "localhost.example", "128.0.0.1", ""}) {
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
    }
}

TEST(SplitUrlTest, OnlyPlainHttpToAnotherMachineTravelsInClear) {
    const struct {
        const char* url;
        bool inClear;
    } kCases[] = {
        {"http://example.com/api/", true},   {"HTTP://10.0.0.1:8080/", true},
        {"https://example.com/api/", false}, {"http://localhost:8080/", false},
        {"http://127.0.0.1/api/", false},    {"http://[::1]:8080/", false},
    };
    for (const auto& c : kCases) {
        CUrlParts parts;
        ASSERT_TRUE(SplitUrl(c.url, parts)) << c.url;
        EXPECT_EQ(TravelsInClear(parts), c.inClear) << c.url;
    }
}

TEST(ResolveLocationTest, ResolvesAgainstTheCurrentHostAndPort) {
    CUrlParts current;
    ASSERT_TRUE(SplitUrl("http://h:81/a/b?q=1", current));
    const struct {
        const char* location;
        const char* url;
    } kCases[] = {
        {"http://other/x", "http://other/x"},
        {"HTTP://other:90", "HTTP://other:90"},
        {"//other/x", "http://other/x"},
        {"/x?y=http://z", "http://h:81/x?y=http://z"},
        {"c", "http://h:81/a/c"},
        {"c/d?e", "http://h:81/a/c/d?e"},
        {"?r=2", "http://h:81/a/b?r=2"},
        // A scheme counts only at the very start.
        {"login?next=http://evil/", "http://h:81/a/login?next=http://evil/"},
        {"/a b#frag ment", "http://h:81/a%20b"},
        {"/caf\xc3\xa9", "http://h:81/caf%C3%A9"},
        {"#top", "http://h:81/a/"},
        {"https://h:81/x", "https://h:81/x"},
    };
    for (const auto& c : kCases) {
        std::string target, reason;
        EXPECT_TRUE(ResolveLocation(current, c.location, target, reason)) << c.location;
        EXPECT_EQ(target, c.url) << c.location;
    }
    ASSERT_TRUE(SplitUrl("http://h/", current));
    std::string target, reason;
    ASSERT_TRUE(ResolveLocation(current, "/x", target, reason));
    EXPECT_EQ(target, "http://h/x") << "port 80 is not written";
    ASSERT_TRUE(SplitUrl("https://h/a", current));
    ASSERT_TRUE(ResolveLocation(current, "//other/x", target, reason));
    EXPECT_EQ(target, "https://other/x") << "a scheme-relative location keeps https";
    ASSERT_TRUE(ResolveLocation(current, "/x", target, reason));
    EXPECT_EQ(target, "https://h/x") << "port 443 is not written for https";
}

TEST(ResolveLocationTest, RefusesWhatCannotBeFollowed) {
    CUrlParts current;
    ASSERT_TRUE(SplitUrl("http://h/a", current));
    for (const char* location :
         {"/x\r\nX-Injected: 1", "/x\ny", "/x\ry", "/x\ty", "/\x7f", "wss://h/", "ftp://h/x",
          "javascript:alert(1)", "http://user:pw@h/", "//user@h/", "http://h:0/"}) {
        std::string target = "untouched", reason;
        EXPECT_FALSE(ResolveLocation(current, location, target, reason)) << location;
        EXPECT_FALSE(reason.empty()) << location;
    }
}

TEST(ResolveLocationTest, SameOriginIgnoresHostCaseButNotThePortOrScheme) {
    CUrlParts a, b, c, d;
    ASSERT_TRUE(SplitUrl("http://Host.example:8080/a", a));
    ASSERT_TRUE(SplitUrl("http://host.EXAMPLE:8080/b", b));
    ASSERT_TRUE(SplitUrl("http://host.example:8081/a", c));
    ASSERT_TRUE(SplitUrl("https://host.example:8080/a", d));
    EXPECT_TRUE(SameOrigin(a, b));
    EXPECT_FALSE(SameOrigin(a, c));
    EXPECT_FALSE(SameOrigin(a, d));
    EXPECT_NE(OriginKey(a), OriginKey(d));
}

TEST(LogMaskTest, HidesCredentialsAndCookieValuesButKeepsNames) {
    EXPECT_EQ(MaskRequestForLog("POST / HTTP/1.1\r\nHost: h\r\n"
                                "Authorization: Basic dTpw\r\nCookie: sid=s3cr3t; b=2; \r\n"
                                "Accept: x\r\n\r\nbody=Basic dTpw",
                                {}),
              "POST / HTTP/1.1\r\nHost: h\r\nAuthorization: Basic ***\r\n"
              "Cookie: sid=***; b=***; \r\nAccept: x\r\n\r\nbody=Basic dTpw");
    EXPECT_EQ(MaskResponseHeadersForLog("HTTP/1.1 200 OK\r\nSet-Cookie: id=7; path=/\r\n"
                                        "set-cookie: x=y\r\nX-Set-Cookie: v=1"),
              "HTTP/1.1 200 OK\r\nSet-Cookie: id=***; path=/\r\nset-cookie: x=***\r\n"
              "X-Set-Cookie: v=1");
    EXPECT_EQ(MaskSetCookieValue("id=7; path=/; HttpOnly"), "id=***; path=/; HttpOnly");
    EXPECT_EQ(MaskSetCookieValue("novalue"), "***");
}

// Only the fields the caller names are masked: the client knows no field
// names of its own, so a "key" is shown unless named.
TEST(LogMaskTest, HidesTheNamedFieldsInQueriesAndFormBodies) {
    const SecretFieldNames key = {"key"};
    const SecretFieldNames none;
    const SecretFieldNames two = {"token", "pin"};
    const struct {
        const char* text;
        const SecretFieldNames& secret;
        const char* masked;
    } urls[] = {
        {"http://h/api/login", key, "http://h/api/login"},
        {"http://h/api/?timeCheck=12", key, "http://h/api/?timeCheck=12"},
        {"http://h/api/x?key=K1&data=%7b%7d&hash=ab", key,
         "http://h/api/x?key=***&data=%7b%7d&hash=ab"},
        {"http://h/api/x?data=a&key=K1", key, "http://h/api/x?data=a&key=***"},
        {"http://h/api/x?monkey=1&key", key, "http://h/api/x?monkey=1&key"},
        {"http://h/api/x?key=K1&data=a", none, "http://h/api/x?key=K1&data=a"},
        {"http://h/x?key=K1&pin=1&tokens=2&token=3", two,
         "http://h/x?key=K1&pin=***&tokens=2&token=***"},
        {"http://user:secret@h/x", none, "http://user:***@h/x"},
        {"http://user:se:cr@et@h:81?key=K", key, "http://user:***@h:81?key=***"},
        {"http://user@h/x", key, "http://user@h/x"},
        {"http://h/x?a=b@c:d", key, "http://h/x?a=b@c:d"},
    };
    for (const auto& c : urls) {
        EXPECT_EQ(MaskUrlForLog(c.text, c.secret), c.masked) << c.text;
    }
    EXPECT_EQ(MaskRequestForLog("GET /api/x?key=K1&data=d HTTP/1.1\r\nHost: h\r\n\r\n", key),
              "GET /api/x?key=***&data=d HTTP/1.1\r\nHost: h\r\n\r\n");
    const std::string post =
        "POST /api/login HTTP/1.1\r\nHost: h\r\n\r\n"
        "key=K1&data=%7b%7d&timestamp=5&hash=ab";
    EXPECT_EQ(MaskRequestForLog(post, key),
              "POST /api/login HTTP/1.1\r\nHost: h\r\n\r\n"
              "key=***&data=%7b%7d&timestamp=5&hash=ab");
    EXPECT_EQ(MaskRequestForLog(post, none), post);
    EXPECT_EQ(MaskRequestForLog("BROKEN", key), "BROKEN");
}

// Control bytes a server could have put into a head, a cookie or a redirect
// target come out escaped, line breaks inside a line included; the CRLF
// between lines stays, and so do bytes from 0x80 up.
TEST(LogMaskTest, EscapesControlBytesButKeepsTheLineStructure) {
    EXPECT_EQ(MaskResponseHeadersForLog("HTTP/1.1 200 \x1b[2J\r\nX-A: a\rb\nc\a\r\n"
                                        "Set-Cookie: s\x1b[1m=v\x1b; p\x7f\r\n"
                                        "X-U: caf\xc3\xa9"),
              "HTTP/1.1 200 \\x1b[2J\r\nX-A: a\\x0db\\x0ac\\x07\r\n"
              "Set-Cookie: s\\x1b[1m=***; p\\x7f\r\nX-U: caf\xc3\xa9");
    EXPECT_EQ(MaskRequestForLog("GET /r\x1b[1m?key=K\x01 HTTP/1.1\r\nHost: h\r\n"
                                "Cookie: n\x1b=v\r\n\r\na=\x1b\r\nb\n",
                                {"key"}),
              "GET /r\\x1b[1m?key=*** HTTP/1.1\r\nHost: h\r\nCookie: n\\x1b=***\r\n\r\n"
              "a=\\x1b\r\nb\\x0a");
    EXPECT_EQ(MaskUrlForLog("http://h/\x1b[2J\x9b", {}), "http://h/\\x1b[2J\x9b");
}

}  // namespace
