// Form encoding (application/x-www-form-urlencoded), both ways: the client
// writes the envelope in it, the server reads the envelope and the clock
// check's query from it.
#pragma once

#include <map>
#include <string>

// Decoded fields by name.
using CFormFields = std::map<std::string, std::string>;

// How a space is written: "+" in a form body, "%20" in a URL's query, where
// some servers take "+" literally.
enum class EFormSpace { kPlus, kPercent };

// Percent-encodes every byte but ASCII letters and digits as "%hh" (lower
// case hex), a space as `space` says.
std::string FormEncode(const std::string& text, EFormSpace space);

// Decodes "a=1&b=x+y" into `out`: "+" is a space and "%hh" a byte (either
// case of hex digit); a field without "=" has an empty value and empty
// pieces between "&" are skipped. False on a malformed escape or a name
// given twice, since either makes the text ambiguous; `out` is then
// unspecified.
bool ParseForm(const std::string& text, CFormFields& out);
