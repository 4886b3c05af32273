// PNG bytes of the five status icons, embedded at build time from app/icons/
// (see cmake/embed_file.cmake; scripts/make-icons draws the files).
#pragma once

#include <cstddef>

extern const unsigned char iconBonusPng[];
extern const std::size_t iconBonusPngSize;
extern const unsigned char iconFailPng[];
extern const std::size_t iconFailPngSize;
extern const unsigned char iconMaybePng[];
extern const std::size_t iconMaybePngSize;
extern const unsigned char iconPassPng[];
extern const std::size_t iconPassPngSize;
extern const unsigned char iconPendingPng[];
extern const std::size_t iconPendingPngSize;
