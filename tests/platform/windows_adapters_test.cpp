// The Windows listing against the display adapters Windows' device setup
// knows (SetupAPI, which reads the device registry rather than the display
// driver's list): every listed adapter is one of them, with its IDs and
// name. Under Wine, that is the adapter Wine made for the X display.
#include <windows.h>

#include <setupapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics_adapters.h"
#include "platform/pci_device_id.h"

namespace {

// The device setup class of display adapters.
const GUID kDisplayClass = {
    0x4d36e968, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
constexpr DWORD kPropertyChars = 1024;

struct SSetupAdapter {
    std::string hardwareId;  // the first of its hardware IDs
    std::string description;
};

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], size, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);
    return utf8;
}

std::string Property(HDEVINFO set, SP_DEVINFO_DATA* info, DWORD property) {
    wchar_t value[kPropertyChars] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(set, info, property, nullptr,
                                           reinterpret_cast<BYTE*>(value),
                                           sizeof value - sizeof(wchar_t), nullptr)) {
        return std::string();
    }
    return Utf8(value);
}

std::vector<SSetupAdapter> SetupDisplayAdapters() {
    std::vector<SSetupAdapter> adapters;
    HDEVINFO set = SetupDiGetClassDevsW(&kDisplayClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) {
        return adapters;
    }
    SP_DEVINFO_DATA info = {};
    info.cbSize = sizeof info;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        adapters.push_back(
            {Property(set, &info, SPDRP_HARDWAREID), Property(set, &info, SPDRP_DEVICEDESC)});
    }
    SetupDiDestroyDeviceInfoList(set);
    return adapters;
}

TEST(WindowsAdaptersTest, EveryListedAdapterIsOneDeviceSetupKnows) {
    const std::vector<SSetupAdapter> known = SetupDisplayAdapters();
    const std::vector<SGraphicsAdapter> listed = ListGraphicsAdapters();
    ASSERT_FALSE(known.empty()) << "device setup lists no display adapter";
    ASSERT_FALSE(listed.empty());
    bool primary = false;
    for (const SGraphicsAdapter& adapter : listed) {
        SCOPED_TRACE(adapter.deviceName);
        primary = primary || adapter.primary;
        bool found = false;
        for (const SSetupAdapter& setup : known) {
            uint16_t vendor = 0;
            uint16_t device = 0;
            ParsePciDeviceId(setup.hardwareId, &vendor, &device);
            found = found || (vendor == adapter.vendorId && device == adapter.deviceId &&
                              setup.description == adapter.deviceName);
        }
        EXPECT_TRUE(found) << std::hex << adapter.vendorId << ":" << adapter.deviceId;
    }
    // The desktop is on one of them.
    EXPECT_TRUE(primary);
}

TEST(WindowsAdaptersTest, ALocalSessionIsNoRemoteOne) {
    EXPECT_FALSE(IsRemoteSession());
}

}  // namespace
