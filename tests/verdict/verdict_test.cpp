// The overall verdict: only the version flags (and the vertex-buffer
// extension at 1.4) count.
#include <gtest/gtest.h>

#include "tests/support/verdict_cases.h"
#include "verdict/verdict.h"

namespace {

TEST(VerdictTest, DecidesTheWordAndIconFromTheVersionFlags) {
    for (const SVerdictCase& c : VerdictCases()) {
        SCOPED_TRACE(c.driver);
        const SVerdict verdict = DecideVerdict(c.flags);
        EXPECT_STREQ(verdict.word, c.word);
        EXPECT_EQ(verdict.icon, c.icon);
    }
}

}  // namespace
