// The GUI tests need a running wxApp: the toolkit is started once per
// process (ctest runs each test in its own process) before GoogleTest runs.
// Listing the tests needs no display, so the build can discover them.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/status_icons.h"
#include "net/net_client.h"
#include "tests/app/whole_run.h"

namespace {

class CTestApp : public wxApp {
  public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        LoadIcons();
        StartNetworking();
        return true;
    }
    int OnExit() override {
        StopNetworking();
        return wxApp::OnExit();
    }
};

// A failed wx assertion (including an unmet wxTEST_DIALOG expectation) fails
// the running test instead of opening a message box.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func.utf8_str() << ": "
                                          << cond.utf8_str() << " " << msg.utf8_str();
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CTestApp);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // A child started for one driver setting runs that whole run only.
    if (const char* runCase = std::getenv(kWholeRunCaseVariable)) {
        if (!RegisterWholeRunChild(runCase)) {
            std::fprintf(stderr, "app_test: unknown whole-run case %s\n", runCase);
            return 1;
        }
        testing::GTEST_FLAG(filter) = "WholeRunChild.*";
    }
    wxSetAssertHandler(FailOnAssert);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "app_test: the toolkit did not start (is there a display?)\n");
        return 1;
    }
    // Log messages go to standard error: the GUI log target would open a
    // message box that nobody closes.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
