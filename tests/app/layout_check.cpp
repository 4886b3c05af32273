#include "tests/app/layout_check.h"

#include <sstream>
#include <vector>

#include <wx/notebook.h>
#include <wx/textctrl.h>

namespace {

std::string Describe(const wxWindow* window) {
    std::ostringstream text;
    text << wxString(window->GetClassInfo()->GetClassName()).utf8_string() << " \""
         << window->GetLabel().utf8_string() << "\"";
    return text.str();
}

std::string DescribeRect(const wxRect& rect) {
    std::ostringstream text;
    text << rect.width << "x" << rect.height << " at " << rect.x << "," << rect.y << " on the screen";
    return text.str();
}

// Controls whose best size is what their content needs to be read whole.
// Text fields are left out: a field scrolls, and the log grows with the
// window.
bool MustHoldItsBestSize(const wxWindow* window) {
    return dynamic_cast<const wxTextCtrl*>(window) == nullptr &&
           dynamic_cast<const wxNotebook*>(window) == nullptr &&
           window->GetChildren().empty();
}

std::vector<const wxWindow*> ShownChildren(const wxWindow* parent) {
    std::vector<const wxWindow*> shown;
    if (const wxNotebook* notebook = dynamic_cast<const wxNotebook*>(parent)) {
        if (const wxWindow* page = notebook->GetCurrentPage()) {
            shown.push_back(page);
        }
        return shown;
    }
    for (const wxWindow* child : parent->GetChildren()) {
        if (child->IsShown() && !child->IsTopLevel()) {
            shown.push_back(child);
        }
    }
    return shown;
}

// Where the parent lets its children be seen, on the screen. A notebook's
// page lies beside the tabs, which the toolkits count in or out of the
// notebook's client area: its whole rectangle counts.
wxRect Room(const wxWindow* parent) {
    if (dynamic_cast<const wxNotebook*>(parent) != nullptr) {
        return parent->GetScreenRect();
    }
    return wxRect(parent->ClientToScreen(wxPoint(0, 0)), parent->GetClientSize());
}

void CheckChildren(const wxWindow* parent, std::ostringstream& faults) {
    const wxRect room = Room(parent);
    const std::vector<const wxWindow*> children = ShownChildren(parent);
    for (const wxWindow* child : children) {
        const wxRect rect = child->GetScreenRect();
        if (!room.Contains(rect)) {
            faults << Describe(child) << " (" << DescribeRect(rect) << ") is cut off by "
                   << Describe(parent) << " (" << DescribeRect(room) << ")\n";
        }
        const wxSize best = child->GetBestSize();
        if (MustHoldItsBestSize(child) && (rect.width < best.x || rect.height < best.y)) {
            faults << Describe(child) << " is " << rect.width << "x" << rect.height
                   << ", less than the " << best.x << "x" << best.y << " it needs\n";
        }
        CheckChildren(child, faults);
    }
    for (size_t i = 0; i < children.size(); ++i) {
        for (size_t j = i + 1; j < children.size(); ++j) {
            const wxRect first = children[i]->GetScreenRect();
            const wxRect second = children[j]->GetScreenRect();
            if (first.Intersects(second)) {
                faults << Describe(children[i]) << " (" << DescribeRect(first) << ") overlaps "
                       << Describe(children[j]) << " (" << DescribeRect(second) << ")\n";
            }
        }
    }
}

}  // namespace

std::string LayoutFaults(const wxWindow* top) {
    std::ostringstream faults;
    CheckChildren(top, faults);
    return faults.str();
}
