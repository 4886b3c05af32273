/*
 * Holds the status icons and fills them from PNG images embedded in the program. LoadIcons goes
 * through a table that pairs each image array with the global it belongs to.
 */
#include "app/status_icons.h"

#include "app/embedded_image.h"
#include "app/icon_data.h"

wxBitmapBundle iconBonus;
wxBitmapBundle iconFail;
wxBitmapBundle iconMaybe;
wxBitmapBundle iconPass;
wxBitmapBundle iconPending;

namespace {

struct SStoredIcon {
    const SEmbeddedFile* pngs;
    const std::size_t* count;
    wxBitmapBundle* icon;
};

wxBitmapBundle DecodeIcon(const SEmbeddedFile* pngs, std::size_t count) {
    wxVector<wxBitmap> bitmaps;
    for (std::size_t i = 0; i < count; ++i) {
        const wxBitmap bitmap = DecodeEmbeddedImage(pngs[i]);
        if (bitmap.IsOk()) {
            bitmaps.push_back(bitmap);
        }
    }
    return wxBitmapBundle::FromBitmaps(bitmaps);
}

}  // namespace

void LoadIcons() {
    // The size is fixed by kStatusIconCount: an extra row would not compile, and a missing one
    // would leave null pointers that the loop below dereferences.
    const SStoredIcon stored[kStatusIconCount] = {
        {iconBonusPngs, &iconBonusPngsCount, &iconBonus},
        {iconFailPngs, &iconFailPngsCount, &iconFail},
        {iconMaybePngs, &iconMaybePngsCount, &iconMaybe},
        {iconPassPngs, &iconPassPngsCount, &iconPass},
        {iconPendingPngs, &iconPendingPngsCount, &iconPending},
    };
    for (const SStoredIcon& entry : stored) {
        *entry.icon = DecodeIcon(entry.pngs, *entry.count);
    }
}
