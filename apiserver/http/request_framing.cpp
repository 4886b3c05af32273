#include "apiserver/http/request_framing.h"

#include <boost/beast/core/string.hpp>

#include <iterator>

bool RequestFramingIsClear(const boost::beast::http::request_header<>& head) {
    namespace http = boost::beast::http;
    auto codings = head.equal_range(http::field::transfer_encoding);
    if (codings.first == codings.second) {
        return true;
    }
    if (std::next(codings.first) != codings.second || head.version() < 11 ||
        head.count(http::field::content_length) != 0) {
        return false;
    }
    // The value comes without the whitespace around it.
    return boost::beast::iequals(codings.first->value(), "chunked");
}
