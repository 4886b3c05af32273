// Whether a request head frames its body in the one way every reader of the
// bytes agrees on. A body whose end two readers see differently lets the
// bytes after it pass for another request (request smuggling), so anything
// else is refused before the body is read.
#pragma once

#include <boost/beast/http/message.hpp>

// True for no Transfer-Encoding, or for a single "chunked" (any case) without
// Content-Length on HTTP/1.1. Other codings are refused even before a final
// "chunked": the server decodes none of them.
bool RequestFramingIsClear(const boost::beast::http::request_header<>& head);
