// The Linux listing against a fake sysfs tree laid out as the kernel lays
// it out (DRM cards and their connectors, render nodes, PCI devices of
// every class) and a small PCI ID database written by the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sysfs_adapters.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Leading tabs give the level: none for a maker, one for a device of the maker above, two for a
// subsystem of the device above. The subsystem line and the section that starts with C are neither
// makers nor devices, so the reader has to get past them.
constexpr char kDatabase[] =
    "# a few entries in the database's own format\n"
    "8086  Intel Corporation\n"
    "\t5916  HD Graphics 620\n"
    "\t3e9b  CoffeeLake-H GT2 [UHD Graphics 630]\n"
    "10de  NVIDIA Corporation\n"
    "\t1f91  TU117M [GeForce GTX 1650 Mobile / Max-Q]\n"
    "\t\t17aa 3ffc  TU117M [GeForce GTX 1650 Mobile / Max-Q]\n"
    "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
    "C 03  Display controller\n"
    "\t00  VGA compatible controller\n";

// One fake PCI device. The strings are what the kernel's files hold, 0x prefix included, but
// without the line end, which AddPciDevice adds.
struct SDevice {
    const char* address;  // the PCI address, the device folder's name
    const char* vendor;
    const char* device;
    // Six hex digits: base class, subclass and programming interface, two each. 0x030000 and
    // 0x030200 share the display base class 03, while 0x040380 has base class 04 and must not be
    // listed.
    const char* classCode;
    const char* bootVga;  // null: no such file (not a VGA-compatible device)
};

class SysfsAdaptersTest : public testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body. The parent folders are made now
    // because create_directory_symlink does not create them.
    void SetUp() override {
        folder = MakeTempFolder("sysfs-adapters");
        ASSERT_FALSE(folder.empty());
        root = fs::path(folder) / "sys";
        fs::create_directories(root / "class" / "drm");
        fs::create_directories(root / "bus" / "pci" / "devices");
        fs::create_directories(root / "devices" / "pci0000:00");
        database = (fs::path(folder) / "pci.ids").string();
        Write(database, kDatabase);
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(folder, error);
    }

    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream out(file);
        out << text;
    }

    // The device's folder under devices/, linked from bus/pci/devices as
    // the kernel does.
    void AddPciDevice(const SDevice& d) {
        const fs::path device = root / "devices" / "pci0000:00" / d.address;
        fs::create_directories(device);
        Write(device / "vendor", std::string(d.vendor) + "\n");
        Write(device / "device", std::string(d.device) + "\n");
        Write(device / "class", std::string(d.classCode) + "\n");
        if (d.bootVga != nullptr) {
            Write(device / "boot_vga", std::string(d.bootVga) + "\n");
        }
        // A relative link target counts from the folder that holds the link. From bus/pci/devices
        // three steps up reach the root, so 0000:00:02.0 resolves to
        // devices/pci0000:00/0000:00:02.0 wherever the temporary folder lies.
        fs::create_directory_symlink(fs::path("../../../devices/pci0000:00") / d.address,
                                     root / "bus" / "pci" / "devices" / d.address);
    }
    // A DRM card (or render node, or connector) whose device link leads to
    // the PCI device at `address`.
    void AddDrmEntry(const char* name, const char* address) {
        const fs::path entry = root / "class" / "drm" / name;
        fs::create_directories(entry);
        // The link sits inside the entry's own folder, such as class/drm/card0, which is also
        // three levels below the root.
        fs::create_directory_symlink(fs::path("../../../devices/pci0000:00") / address,
                                     entry / "device");
    }

    std::vector<SGraphicsAdapter> List() const {
        return ListGraphicsAdaptersUnder(root.string(), database);
    }

    std::string folder;
    fs::path root;
    std::string database;
};

void ExpectAdapter(const SGraphicsAdapter& a, uint16_t vendorId, uint16_t deviceId,
                   const char* vendorName, const char* deviceName, bool primary) {
    EXPECT_EQ(a.vendorId, vendorId);
    EXPECT_EQ(a.deviceId, deviceId);
    EXPECT_EQ(a.vendorName, vendorName);
    EXPECT_EQ(a.deviceName, deviceName);
    EXPECT_EQ(a.primary, primary);
}

// Three PCI devices and three DRM entries must give one adapter: the audio and USB functions fall
// out by their class, and the card, its connector and its render node all lead to the same device.
TEST_F(SysfsAdaptersTest, OneAdapterAmongOtherDevicesAndDrmEntries) {
    AddPciDevice({"0000:00:02.0", "0x8086", "0x5916", "0x030000", "1"});
    AddPciDevice({"0000:00:1f.3", "0x8086", "0x9d71", "0x040380", nullptr});  // audio
    AddPciDevice({"0000:00:14.0", "0x8086", "0x9d2f", "0x0c0330", nullptr});  // USB
    AddDrmEntry("card0", "0000:00:02.0");
    AddDrmEntry("card0-eDP-1", "0000:00:02.0");
    AddDrmEntry("renderD128", "0000:00:02.0");
    const std::vector<SGraphicsAdapter> adapters = List();
    ASSERT_EQ(adapters.size(), 1u);
    ExpectAdapter(adapters[0], 0x8086, 0x5916, "Intel Corporation", "HD Graphics 620", true);
}

// Both the order of creation and the card numbers put 0000:01:00.0 first, so neither can explain
// the expected order. That device has no boot_vga file, which must read as not primary.
TEST_F(SysfsAdaptersTest, TwoAdaptersInPciAddressOrderWhateverTheCardNumbers) {
    AddPciDevice({"0000:01:00.0", "0x10de", "0x1f91", "0x030200", nullptr});
    AddPciDevice({"0000:00:02.0", "0x8086", "0x3e9b", "0x030000", "1"});
    AddDrmEntry("card0", "0000:01:00.0");
    AddDrmEntry("card1", "0000:00:02.0");
    const std::vector<SGraphicsAdapter> adapters = List();
    ASSERT_EQ(adapters.size(), 2u);
    ExpectAdapter(adapters[0], 0x8086, 0x3e9b, "Intel Corporation",
                  "CoffeeLake-H GT2 [UHD Graphics 630]", true);
    ExpectAdapter(adapters[1], 0x10de, 0x1f91, "NVIDIA Corporation",
                  "TU117M [GeForce GTX 1650 Mobile / Max-Q]", false);
}

// Only the first device has a card. Finding the second shows that an adapter does not need a DRM
// entry to be listed.
TEST_F(SysfsAdaptersTest, AnAdapterWithoutDriverHasNoDrmCardAndIsListed) {
    AddPciDevice({"0000:00:02.0", "0x8086", "0x5916", "0x030000", "1"});
    AddPciDevice({"0000:01:00.0", "0x10de", "0x1f91", "0x030200", nullptr});
    AddDrmEntry("card0", "0000:00:02.0");
    const std::vector<SGraphicsAdapter> adapters = List();
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[1].vendorId, 0x10de);
}

// A gap in the database costs only the name it concerns: 10de is there and 2684 is not, so the
// maker's name stays and the device's is empty; for 1ab8 both are empty. A boot_vga of 0 means not
// primary.
TEST_F(SysfsAdaptersTest, UnknownIdsKeepTheirNumbersAndWhatTheDatabaseKnows) {
    AddPciDevice({"0000:00:02.0", "0x10de", "0x2684", "0x030000", "1"});  // a newer device
    AddPciDevice({"0000:00:03.0", "0x1ab8", "0x4005", "0x030000", "0"});  // an unknown maker
    const std::vector<SGraphicsAdapter> adapters = List();
    ASSERT_EQ(adapters.size(), 2u);
    ExpectAdapter(adapters[0], 0x10de, 0x2684, "NVIDIA Corporation", "", true);
    ExpectAdapter(adapters[1], 0x1ab8, 0x4005, "", "", false);
}

TEST_F(SysfsAdaptersTest, WithoutADatabaseOrWithABrokenOneOnlyTheNumbersAreKnown) {
    AddPciDevice({"0000:00:02.0", "0x8086", "0x5916", "0x030000", "1"});
    AddPciDevice({"0000:01:00.0", "0x10de", "0x1f91", "0x030200", nullptr});
    // The first line is a good entry for 8086, yet no name is expected for it below: one malformed
    // line discards the whole database, not just itself.
    Write(fs::path(folder) / "broken.ids", "8086  Intel Corporation\nthis is no entry\n");
    for (const std::string& file : {(fs::path(folder) / "missing.ids").string(),
                                    (fs::path(folder) / "broken.ids").string()}) {
        SCOPED_TRACE(file);
        const std::vector<SGraphicsAdapter> adapters =
            ListGraphicsAdaptersUnder(root.string(), file);
        ASSERT_EQ(adapters.size(), 2u);
        ExpectAdapter(adapters[0], 0x8086, 0x5916, "", "", true);
        ExpectAdapter(adapters[1], 0x10de, 0x1f91, "", "", false);
    }
}

TEST_F(SysfsAdaptersTest, TheSystemDatabaseNamesALongKnownMaker) {
    AddPciDevice({"0000:00:02.0", "0x8086", "0x5916", "0x030000", "1"});
    const std::vector<SGraphicsAdapter> adapters = ListGraphicsAdaptersUnder(root.string(), "");
    ASSERT_EQ(adapters.size(), 1u);
    // The installed database is outside the test's control, so the maker's name is compared word
    // for word while the device's only has to be there.
    EXPECT_EQ(adapters[0].vendorName, "Intel Corporation");
    EXPECT_NE(adapters[0].deviceName, "");
}

TEST_F(SysfsAdaptersTest, ADrmCardOfAPlatformDeviceOrNoTreeGivesNothing) {
    const fs::path platformDevice = root / "devices" / "platform" / "simple-framebuffer.0";
    fs::create_directories(platformDevice);
    fs::create_directories(root / "class" / "drm" / "card0");
    fs::create_directory_symlink("../../../devices/platform/simple-framebuffer.0",
                                 root / "class" / "drm" / "card0" / "device");
    // The card exists, but nothing under bus/pci/devices stands for it.
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(
        ListGraphicsAdaptersUnder((fs::path(folder) / "nothing").string(), database).empty());
}

TEST_F(SysfsAdaptersTest, TheListingStopsAtItsLimit) {
    std::vector<std::string> addresses;
    for (size_t i = 0; i < kMaxGraphicsAdapters + 4; ++i) {
        char address[16];
        // Bus numbers start at 1 and are hexadecimal: i = 0 gives 0000:01:00.0 and i = 9 gives
        // 0000:0a:00.0. With two bus digits that is 12 characters and the final null, within the
        // 16 bytes.
        std::snprintf(address, sizeof address, "0000:%02zx:00.0", i + 1);
        addresses.push_back(address);
    }
    for (const std::string& address : addresses) {
        AddPciDevice({address.c_str(), "0x1002", "0x73ff", "0x030000", "0"});
    }
    const std::vector<SGraphicsAdapter> adapters = List();
    EXPECT_EQ(adapters.size(), kMaxGraphicsAdapters);
}

}  // namespace
