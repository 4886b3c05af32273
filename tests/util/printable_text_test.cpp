/*
 * Checks that Printable writes bytes below 0x20 and 0x7f as \x with two lowercase digits, and
 * keeps bytes from 0x80 up even where they are not UTF-8.
 */
#include "util/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Printable, EscapesControlBytesOnly) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"line\nbreak\r", "line\\x0abreak\\x0d"},
        {"\x1b[31mred\a", "\\x1b[31mred\\x07"},
        {std::string("nul\0", 4), "nul\\x00"},
        {"del\x7f \x1f", "del\\x7f \\x1f"},
        {"caf\xc3\xa9 \xff \x80 \x9b", "caf\xc3\xa9 \xff \x80 \x9b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
    }
}

}  // namespace
