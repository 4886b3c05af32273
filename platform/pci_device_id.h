// The PCI IDs in a Windows device ID such as
// "PCI\VEN_10DE&DEV_1C03&SUBSYS_85AE1043&REV_A1".
#pragma once

#include <cstdint>
#include <string>

// The four hexadecimal digits after "VEN_" and after "DEV_" (either case).
// False, with both left as they were, when either is missing or malformed.
bool ParsePciDeviceId(const std::string& deviceId, uint16_t* vendorId, uint16_t* deviceIdOut);
