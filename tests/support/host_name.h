// The machine's name as the program reports it, found here without the
// toolkit the program asks, so a test compares against an independent value.
#pragma once

#include <string>

// The machine's name, resolved to its canonical (domain) name when it has no
// dot; the plain name when it does not resolve.
std::string FullHostName();
