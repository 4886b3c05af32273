// The web API's signature: HMAC-SHA-256 under a secret, written as 64
// lowercase hex digits. The client signs each envelope with it and the
// server checks it.
#pragma once

#include <string>

std::string SignText(const std::string& text, const std::string& secret);
