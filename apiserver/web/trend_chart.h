// The studio page's weekly trends: an inline SVG chart (reports and machines per week above, each
// week's verdict shares of its machines below) and the weeks' table. Markup and presentation
// attributes only, so it stays under the page's policy.
#pragma once

#include <string>

#include "apiserver/store/week_store.h"

// At most this many weeks, the newest of the range, are drawn.
constexpr size_t kMaxChartWeeks = 520;

// The weeks of `trend` (read with the page's filters).
std::string RenderTrends(const STrend& trend);
