/*
 * Runs the load for the current context: version sets first, then GL extensions, then
 * window-system extensions. The order matters, because reading the GL extension list depends on
 * has_GL_VERSION_3_0 and pfn_glGetStringi, which the version step fills in. Both extension steps
 * share one walk over a table of sets.
 */
#include "glload/gl_loader.h"

#include "glload/gl_sets.h"
#include "glload/gl_version.h"
#include "platform/gl_binding.h"

namespace {

// Loads each set of the table found in the list and sets its flag, whatever
// the driver returned for its entry points.
void LoadExtensionSets(const CGLEntryPointSet* sets, int setCount, int count,
                       const char* const* list) {
    for (int i = 0; i < setCount; ++i) {
        if (HasExtension(count, list, sets[i].name)) {
            sets[i].load();
            *sets[i].flag = true;
        }
    }
}

}  // namespace

void InitGLLoader() {
    int major = 0;
    int minor = 0;
    const char* version = reinterpret_cast<const char*>(GetGLDriver().getString(GL_VERSION));
    if (ParseGLVersion(version, &major, &minor)) {
        LoadGLVersion(major, minor);
    }

    int count = 0;
    char** list = GetGLExtensionList(&count);
    LoadGLExtensions(count, list);
    FreeExtensionList(count, list);

    // GetWGLExtensionList leaves count alone when it returns null, so the GL count must not linger
    // here.
    count = 0;
    list = GetWGLExtensionList(&count);
    if (list != nullptr) {
        LoadWGLExtensions(count, list);
        FreeExtensionList(count, list);
    }
}

void LoadGLVersion(int major, int minor) {
    for (int i = 0; i < kGLVersionSetCount; ++i) {
        const CGLEntryPointSet& set = kGLVersionSets[i];
        // Sets are cumulative: a 2.1 context loads 1.2 through 2.1, compatibility sets included.
        if (GLVersionAtLeast(major, minor, set.major, set.minor)) {
            set.load();
            *set.flag = true;
        }
    }
}

void LoadGLExtensions(int count, const char* const* list) {
    LoadExtensionSets(kGLExtensionSets, kGLExtensionSetCount, count, list);
}

void LoadWGLExtensions(int count, const char* const* list) {
    LoadExtensionSets(kWGLExtensionSets, kWGLExtensionSetCount, count, list);
}
