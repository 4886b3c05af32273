/*
 * Checks UsableEntryPoint from both sides: the numbers 0 to 3 and -1 must come back as null, while
 * the address of a real function must come back unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gl_binding.h"

namespace {

void GLBINDING_API SomeEntryPoint() {}

GLBindingProc FromNumber(intptr_t value) {
    return reinterpret_cast<GLBindingProc>(value);
}

TEST(UsableEntryPointTest, TheNumbersSomeDriversAnswerForMissingFunctionsAreNull) {
    for (intptr_t value : {0, 1, 2, 3, -1}) {
        EXPECT_EQ(nullptr, UsableEntryPoint(FromNumber(value))) << value;
    }
}

TEST(UsableEntryPointTest, ARealEntryPointIsKept) {
    EXPECT_EQ(&SomeEntryPoint, UsableEntryPoint(&SomeEntryPoint));
}

}  // namespace
