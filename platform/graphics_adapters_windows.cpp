// The Windows listing: the display devices EnumDisplayDevicesW gives, one
// per adapter, and the remote-session flag.
#include <windows.h>

#include "platform/graphics_adapters.h"
#include "platform/pci_device_id.h"

namespace {

std::string ToUtf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return std::string();
    }
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], size, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(size) - 1);  // without the terminating zero
    return utf8;
}

}  // namespace

std::vector<SGraphicsAdapter> ListGraphicsAdapters() {
    std::vector<SGraphicsAdapter> adapters;
    std::vector<std::string> seen;  // device ID and name of each adapter listed
    for (DWORD index = 0; index < kMaxDisplayDevices && adapters.size() < kMaxGraphicsAdapters;
         ++index) {
        DISPLAY_DEVICEW device = {};
        device.cb = sizeof device;
        if (!EnumDisplayDevicesW(nullptr, index, &device, 0)) {
            break;
        }
        // Mirroring drivers (remote control tools) are no hardware.
        if ((device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) != 0) {
            continue;
        }
        const bool primary = (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
        const std::string id = ToUtf8(device.DeviceID);
        const std::string name = ToUtf8(device.DeviceString);
        // An adapter with several outputs comes once per output.
        const std::string key = id + "\n" + name;
        bool listed = false;
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i] == key) {
                adapters[i].primary = adapters[i].primary || primary;
                listed = true;
            }
        }
        if (listed) {
            continue;
        }
        SGraphicsAdapter adapter;
        ParsePciDeviceId(id, &adapter.vendorId, &adapter.deviceId);
        adapter.deviceName = name;
        adapter.primary = primary;
        adapters.push_back(adapter);
        seen.push_back(key);
    }
    return adapters;
}

bool IsRemoteSession() {
    return GetSystemMetrics(SM_REMOTESESSION) != 0;
}
