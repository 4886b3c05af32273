// Text from the network shown on a terminal or in a log line, by the HTTP
// client and the reference server alike.
#pragma once

#include <string>

// Control bytes (below 0x20, and 0x7f) written as \xNN, so that printing the
// text cannot drive a terminal or split a log line; every other byte, 0x80 to
// 0xff included (UTF-8 stays readable), as is.
std::string Printable(const std::string& text);
