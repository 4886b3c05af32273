#include "app/embedded_image.h"

#include <wx/image.h>
#include <wx/mstream.h>

// The stream reads file.bytes in place, so they must outlive this call.
wxBitmap DecodeEmbeddedImage(const SEmbeddedFile& file) {
    wxMemoryInputStream stream(file.bytes, file.size);
    wxImage image(stream, wxBITMAP_TYPE_ANY, -1);  // -1: the first image
    // Stops here because a wxBitmap must not be built from an invalid image.
    if (!image.IsOk()) {
        return wxBitmap();
    }
    return wxBitmap(image, wxBITMAP_SCREEN_DEPTH);
}
