// A JSON text laid out for reading: one member or element per line, indented
// by depth. Only the layout changes: the whitespace between tokens gives way
// to the layout's, and the text inside strings is kept byte for byte.
#pragma once

#include <string>

std::string IndentJson(const std::string& text);
