// The five process-wide status icons. LoadIcons decodes them once at
// start-up (after the image handlers are registered); nothing replaces them
// afterwards, and the dialogs only read them.
#pragma once

#include <wx/bitmap.h>

extern wxBitmap iconBonus;    // the verdict "120%"
extern wxBitmap iconFail;     // a failed row; the verdicts "No", "No way, not ever"
extern wxBitmap iconMaybe;    // a row passed through extensions; "Pushing it"
extern wxBitmap iconPass;     // a passed row; "Definitely", "Yes", "Just"
extern wxBitmap iconPending;  // every status icon before the first run

// Number of status icons, in the order bonus, fail, maybe, pass, pending.
constexpr int kStatusIconCount = 5;

// Decodes the embedded PNG images into the five icons. An image that does
// not decode leaves an invalid bitmap, which a static bitmap shows as empty.
void LoadIcons();
