// What the system says about its graphics hardware, for the diagnosis of a
// test run: the display adapters it has, and whether this session is a
// remote one (which hides them). Linux lists the PCI display devices under
// /sys, named from the PCI ID database through libpci; Windows asks
// EnumDisplayDevicesW and GetSystemMetrics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// More display adapters than any computer has: the listing stops there.
constexpr size_t kMaxGraphicsAdapters = 16;
// Display devices the Windows listing asks for before it gives up: each
// output of each adapter counts once, so a computer has a handful.
constexpr unsigned long kMaxDisplayDevices = 64;

struct SGraphicsAdapter {
    uint16_t vendorId = 0;  // PCI IDs; 0 when the system gives none
    uint16_t deviceId = 0;
    std::string vendorName;  // UTF-8; empty when the system or the database does not know it
    std::string deviceName;
    bool primary = false;  // the adapter the system started its display on
};

// The system's display adapters, in its order (PCI address on Linux). An
// adapter whose names are unknown keeps its IDs; nothing here fails.
std::vector<SGraphicsAdapter> ListGraphicsAdapters();

// Whether the program runs in a remote session (Remote Desktop): always
// false outside Windows.
bool IsRemoteSession();
