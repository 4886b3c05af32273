// The studio page's what-if form: a plain GET form whose fields come back in
// the page's query, read here with every size bounded, and drawn with its
// answer. Everything shown from the form is escaped.
#pragma once

#include <string>
#include <vector>

#include "apiserver/reports/what_if.h"

// A query longer than this is refused whole.
constexpr size_t kMaxWhatIfQuery = 4096;
// At most this many required extensions, each at most this long.
constexpr size_t kMaxWhatIfExtensions = 32;
constexpr size_t kMaxWhatIfExtensionName = 100;

struct SWhatIfForm {
    bool asked = false;  // some requirement was given
    SWhatIfRules rules;
    std::string version;     // as typed, once read
    std::string extensions;  // as typed, once read
    std::string error;       // why the form could not be read; then nothing is asked
};

// Reads the form from the page's `query` for `rowCount` feature rows:
// "gl" a minimum version ("3.3", or a major alone), "ext" extension names
// (letters, digits and underscores) separated by spaces or commas, "rowN"
// present when feature row N must pass. An empty query asks nothing.
SWhatIfForm ReadWhatIfForm(const std::string& query, size_t rowCount);

// The form as `form` filled it, with `answer` when something was asked;
// `carried` is markup the form sends along (the page's filters).
std::string RenderWhatIf(const SWhatIfForm& form, const SWhatIfAnswer& answer,
                         const std::vector<std::string>& rowNames,
                         const std::string& carried = "");
