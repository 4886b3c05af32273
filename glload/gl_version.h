// Reads the context's version from its GL_VERSION string.
#pragma once

// The largest value a version component is read up to; longer digit runs
// stay at this value instead of overflowing.
constexpr int kMaxGLVersionComponent = 9999;

// Parses "<digits>.<digits>" at the start of `text`, after an optional
// "OpenGL ES ", "OpenGL ES-CM " or "OpenGL ES-CL " prefix; anything after the minor (release, vendor text) is
// ignored. A major without a minor ("3 ", "3") gives minor -1, below every
// minor of that major. False, with no output, for a null string or one that
// does not start with a digit.
bool ParseGLVersion(const char* text, int* major, int* minor);
