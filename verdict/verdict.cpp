/*
 * Maps the flags to one answer, testing the highest version first because a newer driver has the
 * lower version flags set too.
 */
#include "verdict/verdict.h"

SVerdict DecideVerdict(const SCapabilityFlags& f) {
    // Tested from the top; the first condition that holds decides.
    if (f.has_GL_VERSION_4_0) {
        return {"120%", EVerdictIcon::Bonus};
    }
    if (f.has_GL_VERSION_3_0) {
        return {"Definitely", EVerdictIcon::Pass};
    }
    if (f.has_GL_VERSION_2_0) {
        return {"Yes", EVerdictIcon::Pass};
    }
    if (f.has_GL_VERSION_1_5) {
        return {"Just", EVerdictIcon::Pass};
    }
    // A 1.4 driver without the extension falls through to the 1.2 test and gets "No".
    if (f.has_GL_VERSION_1_4 && f.has_GL_ARB_vertex_buffer_object) {
        return {"Pushing it", EVerdictIcon::Maybe};
    }
    if (f.has_GL_VERSION_1_2) {
        return {"No", EVerdictIcon::Fail};
    }
    // Also the answer when the version could not be parsed, since no version flag is set then.
    return {"No way, not ever", EVerdictIcon::Fail};
}
