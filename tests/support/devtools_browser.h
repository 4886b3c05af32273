// Headless Chromium driven over the DevTools protocol, as a person uses a
// page: it loads addresses (with HTTP Basic credentials), types into fields
// and clicks with real input events, so a page without script is worked
// through its own forms and links; it reads the page back, collects what
// the browser's console reports (a Content-Security-Policy violation among
// them) and sees a download being offered. The browser is a tied child with
// a throwaway profile; every wait is bounded and scales with the build.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/devtools_connection.h"

// Where the browser is; scripts/install-deps installs it.
constexpr const char* kChromiumPath = "/usr/bin/chromium";

// The browser's command as every test runs it, in `headless` mode
// ("--headless" or "--headless=new"): no sandbox, no GPU, and nothing that
// goes out to the network on its own. Arguments follow.
std::vector<std::string> HeadlessChromium(const std::string& headless);

struct SBrowserMessage {
    std::string source;  // "security", "javascript", "network", "console-api"...
    std::string level;   // "error", "warning", "info", "verbose"
    std::string text;
};

struct SDownloadOffer {
    std::string url;
    std::string suggestedFileName;
    std::string path;  // where the finished download is
};

class CDevToolsBrowser {
  public:
    CDevToolsBrowser() = default;
    // Closes the browser and removes its profile.
    ~CDevToolsBrowser();
    CDevToolsBrowser(const CDevToolsBrowser&) = delete;
    CDevToolsBrowser& operator=(const CDevToolsBrowser&) = delete;

    // Starts the browser and opens one blank page; false with Error().
    bool Start();
    // Why the last operation failed.
    const std::string& Error() const { return error; }

    // Every later request carries these HTTP Basic credentials.
    bool SetBasicCredentials(const std::string& user, const std::string& password);
    // Loads `url` and waits until the page has loaded.
    bool Navigate(const std::string& url);
    // Waits until the page that an action (a click) led to has loaded.
    bool WaitForLoad();
    // The address of the page shown.
    bool Url(std::string& url);
    // The whole document as HTML.
    bool OuterHtml(std::string& html);
    // The text of the first element `selector` (CSS) finds; false when none.
    bool TextOf(const std::string& selector, std::string& text);
    // Focuses the element `selector` finds and types `text` into it.
    bool Type(const std::string& selector, const std::string& text);
    // Clicks the middle of the element `selector` finds with the mouse.
    // Loads that a click starts are awaited with WaitForLoad().
    bool Click(const std::string& selector);
    // Waits for the browser to offer a download and for its file to be
    // written to the profile's download folder.
    bool WaitForDownload(SDownloadOffer& offer);
    // Writes what the window's viewport shows to `path` as PNG.
    bool Screenshot(const std::string& path);
    // What the console has reported since the last call (or the start),
    // once the browser has answered a call made now, so that the reports
    // of what came before have come in.
    bool Messages(std::vector<SBrowserMessage>& messages);

  private:
    bool Call(const std::string& method, const std::string& params, SJsonValue& result,
              bool toBrowser = false);
    bool Fail(const std::string& why);
    // The document's root node.
    bool DocumentNode(long& nodeId);
    // Forgets the loads so far: the next wait is for a load still to come.
    void DropLoads();
    // The node `selector` finds in the document shown.
    bool Node(const std::string& selector, long& nodeId);
    bool Evaluate(const std::string& expression, SJsonValue& value);
    // Moves the console's reports out of the kept events, and drops the
    // events nobody waits for.
    void TakeMessages();

    pid_t pid = -1;
    std::string profile;
    std::string downloads;
    std::string session;
    CDevToolsConnection connection;
    std::vector<SBrowserMessage> messages;
    std::string error;
};
