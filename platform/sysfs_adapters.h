// The Linux listing of graphics adapters with its sources named: the sysfs
// tree and the PCI ID database. ListGraphicsAdapters uses the system's;
// tests give a fake tree and a small database.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics_adapters.h"

// Where the system's sysfs is mounted.
constexpr char kSysfsRoot[] = "/sys";
// Room for a vendor's or a device's name: longer than any in the PCI ID
// database.
constexpr int kPciNameSize = 256;

// The PCI display devices (class 0x03) that `sysRoot`/class/drm/card*/device
// leads to, and those under `sysRoot`/bus/pci/devices without a DRM card
// (no driver bound), in PCI address order. Names come from the PCI ID
// database `pciIds`, or with an empty path from libpci's default database
// and udev's hardware database; a database that is missing or cannot be
// read leaves the names empty.
std::vector<SGraphicsAdapter> ListGraphicsAdaptersUnder(const std::string& sysRoot,
                                                        const std::string& pciIds);
