// The five process-wide status icons. LoadIcons decodes them once at
// start-up (after the image handlers are registered); nothing replaces them
// afterwards, and the dialogs only read them. Each is a bundle of the same
// icon at 32 px (its size at 100 % scaling) and at 48 and 64 px, which
// screens at 150 % and 200 % show instead of an enlarged 32 px image.
#pragma once

#include <wx/bmpbndl.h>

extern wxBitmapBundle iconBonus;    // the verdict "120%"
extern wxBitmapBundle iconFail;     // a failed row; the verdicts "No", "No way, not ever"
extern wxBitmapBundle iconMaybe;    // a row passed through extensions; "Pushing it"
extern wxBitmapBundle iconPass;     // a passed row; "Definitely", "Yes", "Just"
extern wxBitmapBundle iconPending;  // every status icon before the first run

// Number of status icons, in the order bonus, fail, maybe, pass, pending.
constexpr int kStatusIconCount = 5;

// Decodes the embedded PNG images into the five icons. An image that does
// not decode is left out of its bundle; a bundle without any image is
// invalid, which a static bitmap shows as empty.
void LoadIcons();
