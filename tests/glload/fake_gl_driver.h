// A scripted GL driver installed through the binding's driver table: it
// answers glGetString, glGetIntegerv, glGetStringi, entry-point lookups and
// the window-system extension string from its fields, and records what the
// loader asked for. One instance at a time; it resets the loader's flags and
// slots when installed and when destroyed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gl_binding.h"

class CFakeGLDriver {
  public:
    CFakeGLDriver();
    ~CFakeGLDriver();
    CFakeGLDriver(const CFakeGLDriver&) = delete;
    CFakeGLDriver& operator=(const CFakeGLDriver&) = delete;

    // glGetString answers; nullopt plays a null pointer.
    std::optional<std::string> version;
    std::optional<std::string> vendor;
    std::optional<std::string> renderer;
    std::optional<std::string> extensions;  // the whole GL_EXTENSIONS string

    // The indexed list of glGetStringi. GL_NUM_EXTENSIONS reports its size
    // unless numExtensions is set; indexes past the list answer null.
    std::vector<std::string> indexedExtensions;
    std::optional<int> numExtensions;
    bool hasGetStringi = true;

    // The window-system extension string; without the entry point the
    // binding reports none.
    bool hasExtensionsProc = true;
    std::optional<std::string> platformExtensions;

    // Entry points the lookup answers null for.
    std::vector<std::string> missingEntryPoints;
    // What a found entry point resolves to; tests switch it between loads to
    // see which slots a load rewrote.
    GLBindingProc entryPoint;

    // What the loader asked for.
    std::vector<std::string> lookups;  // entry-point names in lookup order
    int getStringiCalls = 0;

    // The table installed in the binding; tests may rename the binding.
    CGLDriver table;

    // Two distinct stand-ins for driver entry points; never called.
    static void GLBINDING_API EntryPointA();
    static void GLBINDING_API EntryPointB();
    // The device the fake reports as current.
    static GLBindingDevice Device();
};
