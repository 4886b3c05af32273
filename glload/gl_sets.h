// The tables of glload/gl_tables.h as data: one record per version set and
// per tracked extension, in load order. The loader walks them; tests read
// them to check the tables and to see what a load touched.
#pragma once

struct CGLEntryPointSet {
    const char* name;  // registry name: "GL_VERSION_1_2_compat", "GL_ARB_sync"
    int major;         // version sets only; 0 for extensions
    int minor;
    bool* flag;
    const char* const* entryPoints;  // entryPointCount names
    int entryPointCount;
    void (*load)();  // looks every entry point up and stores it in its slot
};

extern const CGLEntryPointSet kGLVersionSets[];
extern const int kGLVersionSetCount;
extern const CGLEntryPointSet kGLExtensionSets[];
extern const int kGLExtensionSetCount;
extern const CGLEntryPointSet kWGLExtensionSets[];
extern const int kWGLExtensionSetCount;

// Clears every flag and slot, as at program start. For tests, which run
// several loads in one process.
void ResetGLLoaderState();
