// What a person would see as a broken layout: a control cut off by the edge
// of its parent, a control smaller than its text or picture needs, or two
// controls on top of each other.
#pragma once

#include <string>

#include <wx/window.h>

// One line per fault among the shown controls inside `top` (the current
// page of a notebook only); empty when there is none.
std::string LayoutFaults(const wxWindow* top);
