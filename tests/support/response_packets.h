// Response text for scripted servers, and ways to cut it into packets.
#pragma once

#include <string>
#include <vector>

// A complete response with a Content-Length body.
std::string HttpResponse(int status, const std::string& body);
// Cuts `text` before each position in `cuts` (ascending).
std::vector<std::string> SplitAt(const std::string& text, const std::vector<size_t>& cuts);
// One packet per byte.
std::vector<std::string> EveryByte(const std::string& text);
