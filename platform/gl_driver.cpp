// What every GL binding shares: the driver in use and the test seam.
#include <cstdint>

#include "platform/gl_binding.h"

namespace {

const CGLDriver* installedDriver = nullptr;

}  // namespace

const CGLDriver& GetGLDriver() {
    return installedDriver != nullptr ? *installedDriver : GetSystemGLDriver();
}

void InstallGLDriver(const CGLDriver* driver) {
    installedDriver = driver;
}

GLBindingProc UsableEntryPoint(GLBindingProc proc) {
    const intptr_t value = reinterpret_cast<intptr_t>(proc);
    return (value >= 0 && value <= 3) || value == -1 ? nullptr : proc;
}
