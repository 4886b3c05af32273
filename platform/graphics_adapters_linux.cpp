// The Linux listing: PCI display devices under /sys, named through libpci.
// libpci's header declares C functions without saying so.
extern "C" {
#include <pci/pci.h>
}

#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/sysfs_adapters.h"

namespace fs = std::filesystem;

namespace {

// PCI base class of display controllers (VGA, 3D, other), the top byte of
// the 24-bit class code.
constexpr unsigned long kDisplayClass = 0x03;
constexpr int kClassShift = 16;

// libpci reports a database it cannot parse through its error callback,
// which must not return (the default one ends the process): it jumps back
// into the lookup's caller, which goes on without names. The file libpci
// was reading then stays open.
thread_local std::jmp_buf* pciLookupFailure = nullptr;

[[noreturn]] void OnPciError(char* /*format*/, ...) {
    std::longjmp(*pciLookupFailure, 1);
}

void IgnorePciMessage(char* /*format*/, ...) {}

class CPciNames {
  public:
    explicit CPciNames(const std::string& idsFile) : access(pci_alloc()), idsFile(idsFile) {
        access->error = OnPciError;
        access->warning = IgnorePciMessage;
        access->debug = IgnorePciMessage;
        if (!this->idsFile.empty()) {
            // Only the given file: udev's database would answer beside it.
            pci_set_name_list_path(access, &this->idsFile[0], 0);
            lookupFlags |= PCI_LOOKUP_NO_HWDB;
        }
    }
    ~CPciNames() { pci_cleanup(access); }
    CPciNames(const CPciNames&) = delete;
    CPciNames& operator=(const CPciNames&) = delete;

    // Fills in the adapter's names where the database knows them.
    void Name(SGraphicsAdapter& adapter) {
        if (failed) {
            return;
        }
        std::jmp_buf failure;
        pciLookupFailure = &failure;
        if (setjmp(failure) != 0) {
            failed = true;
            pciLookupFailure = nullptr;
            return;
        }
        char vendor[kPciNameSize];
        char device[kPciNameSize];
        const char* vendorName = pci_lookup_name(access, vendor, sizeof vendor,
                                                 PCI_LOOKUP_VENDOR | lookupFlags, adapter.vendorId);
        const char* deviceName =
            pci_lookup_name(access, device, sizeof device, PCI_LOOKUP_DEVICE | lookupFlags,
                            adapter.vendorId, adapter.deviceId);
        pciLookupFailure = nullptr;
        if (vendorName != nullptr) {
            adapter.vendorName = vendorName;
        }
        if (deviceName != nullptr) {
            adapter.deviceName = deviceName;
        }
    }

  private:
    pci_access* access;
    std::string idsFile;  // the path libpci holds on to
    int lookupFlags = PCI_LOOKUP_NO_NUMBERS;
    bool failed = false;
};

// The number a sysfs attribute file holds ("0x10de"); false when the file
// is missing or holds none.
bool ReadNumber(const fs::path& file, unsigned long* value) {
    std::ifstream in(file);
    std::string text;
    if (!std::getline(in, text) || text.empty()) {
        return false;
    }
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 0);
    if (end == text.c_str()) {
        return false;
    }
    *value = parsed;
    return true;
}

// Adds each entry of `folder` that `take` accepts, by the device folder it
// leads to, keyed by that folder's name (the PCI address).
template <typename CTake>
void CollectDevices(const fs::path& folder, const fs::path& link, CTake take,
                    std::map<std::string, fs::path>& devices) {
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        if (!take(entry->path().filename().string())) {
            continue;
        }
        std::error_code resolveError;
        const fs::path device = fs::canonical(entry->path() / link, resolveError);
        if (!resolveError) {
            devices.emplace(device.filename().string(), device);
        }
    }
}

// The adapter a device folder describes; false for anything but a PCI
// display device (a DRM card of a platform device has no PCI IDs).
bool ReadAdapter(const fs::path& device, SGraphicsAdapter* adapter) {
    unsigned long classCode = 0;
    unsigned long vendor = 0;
    unsigned long deviceId = 0;
    if (!ReadNumber(device / "class", &classCode) || (classCode >> kClassShift) != kDisplayClass ||
        !ReadNumber(device / "vendor", &vendor) || !ReadNumber(device / "device", &deviceId)) {
        return false;
    }
    adapter->vendorId = static_cast<uint16_t>(vendor);
    adapter->deviceId = static_cast<uint16_t>(deviceId);
    unsigned long bootVga = 0;
    adapter->primary = ReadNumber(device / "boot_vga", &bootVga) && bootVga == 1;
    return true;
}

}  // namespace

std::vector<SGraphicsAdapter> ListGraphicsAdaptersUnder(const std::string& sysRoot,
                                                        const std::string& pciIds) {
    const fs::path root(sysRoot);
    std::map<std::string, fs::path> devices;
    // DRM cards ("card0"; not their connectors, "card0-DP-1"), then the PCI
    // devices, which include adapters without a driver.
    CollectDevices(
        root / "class" / "drm", "device",
        [](const std::string& name) {
            return name.rfind("card", 0) == 0 && name.find('-') == std::string::npos;
        },
        devices);
    CollectDevices(
        root / "bus" / "pci" / "devices", ".", [](const std::string&) { return true; }, devices);

    std::vector<SGraphicsAdapter> adapters;
    CPciNames names(pciIds);
    for (const auto& device : devices) {
        SGraphicsAdapter adapter;
        if (adapters.size() < kMaxGraphicsAdapters && ReadAdapter(device.second, &adapter)) {
            names.Name(adapter);
            adapters.push_back(adapter);
        }
    }
    return adapters;
}

std::vector<SGraphicsAdapter> ListGraphicsAdapters() {
    return ListGraphicsAdaptersUnder(kSysfsRoot, std::string());
}

bool IsRemoteSession() {
    return false;
}
