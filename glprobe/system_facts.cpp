/*
 * Merges the run's GL strings and flags with facts asked of the system into one value for
 * Diagnose. The adapter list is filled first, because finding the tested adapter searches it by
 * the driver's vendor and renderer.
 */
#include "glprobe/system_facts.h"

#include <cstdlib>

#include "platform/graphics_adapters.h"

namespace {

// Mesa's setting that moves OpenGL to another adapter (PRIME offload).
constexpr char kDriPrimeVariable[] = "DRI_PRIME";

}  // namespace

SDiagnosisInput ReadDiagnosisInput(const CGLInfo& info, const SCapabilityFlags& flags) {
    SDiagnosisInput input;
    input.vendor = info.vendor;
    input.renderer = info.renderer;
    input.version = info.version;
    input.platform = info.platformName;
    input.flags = flags;
    input.remoteSession = IsRemoteSession();
    for (const SGraphicsAdapter& adapter : ListGraphicsAdapters()) {
        SAdapterFacts facts;
        facts.vendorId = adapter.vendorId;
        facts.deviceId = adapter.deviceId;
        facts.vendorName = adapter.vendorName;
        facts.deviceName = adapter.deviceName;
        facts.primary = adapter.primary;
        input.adapters.push_back(facts);
    }
    input.testedAdapter = FindTestedAdapter(input.vendor, input.renderer, input.adapters);
    // getenv gives null for an unset variable, and driPrime then keeps its initial value.
    if (const char* driPrime = std::getenv(kDriPrimeVariable)) {
        input.driPrime = driPrime;
    }
    return input;
}
