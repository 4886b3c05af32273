// Decoding of the icons embedded as PNG bytes (app/icon_data.h).
#pragma once

#include <wx/bitmap.h>

#include "app/icon_data.h"

// The image in `file` as a bitmap; an invalid bitmap when it does not decode
// (the image handlers must be registered first).
wxBitmap DecodeEmbeddedImage(const SEmbeddedFile& file);
