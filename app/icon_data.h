// The icons' PNG bytes, embedded at build time from app/icons/ (see
// app/cmake/embed_file.cmake; scripts/make-icons draws the files).
#pragma once

#include <cstddef>

struct SEmbeddedFile {
    const unsigned char* bytes;
    std::size_t size;
};

// Each status icon at 32, 48 and 64 px, smallest first.
extern const SEmbeddedFile iconBonusPngs[];
extern const std::size_t iconBonusPngsCount;
extern const SEmbeddedFile iconFailPngs[];
extern const std::size_t iconFailPngsCount;
extern const SEmbeddedFile iconMaybePngs[];
extern const std::size_t iconMaybePngsCount;
extern const SEmbeddedFile iconPassPngs[];
extern const std::size_t iconPassPngsCount;
extern const SEmbeddedFile iconPendingPngs[];
extern const std::size_t iconPendingPngsCount;

// The application icon at each size gloamtest.ico has (not on Windows, where
// the program's resources hold it).
extern const SEmbeddedFile iconApplicationPngs[];
extern const std::size_t iconApplicationPngsCount;
