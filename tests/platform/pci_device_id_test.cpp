// The PCI IDs in the device IDs Windows gives its display adapters.
#include <gtest/gtest.h>

#include "platform/pci_device_id.h"

namespace {

TEST(PciDeviceIdTest, ReadsVendorAndDeviceOrLeavesBoth) {
    const struct {
        const char* id;
        bool parsed;
        uint16_t vendor;
        uint16_t device;
    } cases[] = {
        {"PCI\\VEN_10DE&DEV_1C03&SUBSYS_85AE1043&REV_A1", true, 0x10de, 0x1c03},
        {"pci\\ven_8086&dev_3e9b", true, 0x8086, 0x3e9b},
        {"PCI\\VEN_1002&DEV_73FF&SUBSYS_00000000", true, 0x1002, 0x73ff},
        // Fields in another order still count; a "VEN_" inside another field does not.
        {"PCI\\DEV_0405&VEN_15AD", true, 0x15ad, 0x0405},
        {"PCI\\SUBVEN_1234&VEN_80EE&DEV_BEEF", true, 0x80ee, 0xbeef},
        {"", false, 0, 0},
        {"ROOT\\BasicDisplay", false, 0, 0},
        {"PCI\\VEN_10DE", false, 0, 0},
        {"PCI\\VEN_10DE&DEV_1C", false, 0, 0},
        {"PCI\\VEN_10XE&DEV_1C03", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        uint16_t vendor = 7;
        uint16_t device = 7;
        EXPECT_EQ(ParsePciDeviceId(c.id, &vendor, &device), c.parsed);
        EXPECT_EQ(vendor, c.parsed ? c.vendor : 7);
        EXPECT_EQ(device, c.parsed ? c.device : 7);
    }
}

}  // namespace
