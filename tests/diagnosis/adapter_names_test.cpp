// Adapter names as the log and the advice write them, from what Linux's PCI
// ID database and Windows give, and from the IDs alone without a database.
#include <gtest/gtest.h>

#include "diagnosis/adapter_names.h"

namespace {

// Runs a table of adapter facts through AdapterLogName and AdapterPlayerName and compares both
// results exactly, so even a changed space fails. The log name joins maker, device name and PCI
// IDs, and leaves the IDs out when both are 0. The player name shortens the maker and prefers the
// bracketed part of the device name: "TU117M [GeForce GTX 1650 Mobile / Max-Q]" becomes "NVIDIA
// GeForce GTX 1650 Mobile / Max-Q".
TEST(AdapterNamesTest, LogAndPlayerNames) {
    const struct {
        const char* what;
        SAdapterFacts adapter;
        // IDs are lower-case hex padded to four digits, so 0x0405 reads 0405; they lose their
        // parentheses when no name stands before them.
        const char* logName;
        // With an empty maker's name the vendor ID supplies the prefix: 0x1002 puts AMD before
        // "RADEON 9600 XT", while "Intel(R) UHD Graphics 630" already names its maker and stays as
        // it is.
        const char* playerName;
    } cases[] = {
        {"database names with a marketing name",
         {0x10de, 0x1f99, "NVIDIA Corporation", "TU117M [GeForce GTX 1650 Mobile / Max-Q]", false},
         "NVIDIA Corporation TU117M [GeForce GTX 1650 Mobile / Max-Q] (10de:1f99)",
         "NVIDIA GeForce GTX 1650 Mobile / Max-Q"},
        {"database names without brackets",
         {0x8086, 0x5916, "Intel Corporation", "HD Graphics 620", true},
         "Intel Corporation HD Graphics 620 (8086:5916)",
         "Intel HD Graphics 620"},
        {"a maker without a short name",
         {0x15ad, 0x0405, "VMware", "SVGA II Adapter", true},
         "VMware SVGA II Adapter (15ad:0405)",
         "VMware SVGA II Adapter"},
        {"Windows' name, which names its maker",
         {0x8086, 0x3e9b, "", "Intel(R) UHD Graphics 630", true},
         "Intel(R) UHD Graphics 630 (8086:3e9b)",
         "Intel(R) UHD Graphics 630"},
        {"Windows' name without the maker's",
         {0x1002, 0x4152, "", "RADEON 9600 XT", true},
         "RADEON 9600 XT (1002:4152)",
         "AMD RADEON 9600 XT"},
        {"Windows' name without PCI IDs",
         {0, 0, "", "Wine Adapter", true},
         "Wine Adapter",
         "Wine Adapter"},
        {"no database: the IDs alone", {0x10de, 0x2520, "", "", false}, "10de:2520", "10de:2520"},
        {"a known vendor, an unknown device",
         {0x10de, 0xffff, "NVIDIA Corporation", "", false},
         "NVIDIA Corporation (10de:ffff)",
         "NVIDIA Corporation (10de:ffff)"},
        {"nothing at all", {0, 0, "", "", false}, "unnamed adapter", "unnamed adapter"},
    };
    for (const auto& c : cases) {
        // The rows share the checks below, so the trace tells which one failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AdapterLogName(c.adapter), c.logName);
        EXPECT_EQ(AdapterPlayerName(c.adapter), c.playerName);
    }
}

}  // namespace
