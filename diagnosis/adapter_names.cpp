#include "diagnosis/adapter_names.h"

#include <cstdio>

#include "diagnosis/player_texts.h"
#include "diagnosis/rules.h"

namespace {

std::string PciIds(const SAdapterFacts& adapter) {
    if (adapter.vendorId == 0) {
        return std::string();
    }
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", adapter.vendorId, adapter.deviceId);
    return ids;
}

// The part in the last brackets of a database name ("TU117M [GeForce GTX
// 1650]" gives "GeForce GTX 1650"), else the name.
std::string MarketingName(const std::string& deviceName) {
    const size_t open = deviceName.rfind('[');
    const size_t close = deviceName.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open + 2) {
        return deviceName;
    }
    return deviceName.substr(open + 1, close - open - 1);
}

}  // namespace

std::string AdapterLogName(const SAdapterFacts& adapter) {
    std::string names = adapter.vendorName;
    if (!adapter.deviceName.empty()) {
        names += (names.empty() ? "" : " ") + adapter.deviceName;
    }
    const std::string ids = PciIds(adapter);
    if (names.empty()) {
        return ids.empty() ? kUnnamedAdapter : ids;
    }
    return ids.empty() ? names : names + " (" + ids + ")";
}

std::string AdapterPlayerName(const SAdapterFacts& adapter) {
    if (adapter.deviceName.empty()) {
        return AdapterLogName(adapter);
    }
    const std::string device = MarketingName(adapter.deviceName);
    std::string maker = MakerName(MakerOfAdapter(adapter));
    if (maker.empty()) {
        maker = adapter.vendorName;
    }
    // A system name with its maker's in it ("NVIDIA GeForce ...", "Mobile
    // Intel(R) 915GM") is complete.
    if (maker.empty() || NamesWord(device, maker.c_str())) {
        return device;
    }
    return maker + " " + device;
}
