/*
 * Starts a headless Chromium as a child process, reads its DevTools address from its log and turns
 * page actions into protocol calls on one WebSocket connection. Start() must succeed first, since
 * it sets the session that page calls are addressed to. Those calls go through Call(), which
 * afterwards runs TakeMessages() to move console reports from the connection's event queue into
 * `messages`; load and download events stay queued for WaitForLoad() and WaitForDownload(). A
 * failing operation returns false and leaves its reason in `error`. The destructor shuts the
 * process down before it deletes the profile folder.
 */
#include "tests/support/devtools_browser.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/slow_build.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_until.h"
#include "util/base64.h"
#include "webapi/stats_writer.h"

namespace {

// Limits in milliseconds, passed through ScaledMs(). kLoadMs applies separately to each of the two
// waits of a download, and kCloseMs to each step of shutting down, so the total can exceed one
// limit.
const int kStartMs = ScaledMs(60000);
const int kCallMs = ScaledMs(30000);
const int kLoadMs = ScaledMs(60000);
const int kCloseMs = ScaledMs(10000);
const char kListening[] = "DevTools listening on ";

std::string Quoted(const std::string& text) {
    return "\"" + JsonEscape(text) + "\"";
}

// Gives an empty string for a file that cannot be opened, so polling may begin before the log
// exists.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The address on the line the browser prints once it listens, or "".
std::string ListeningUrl(const std::string& log) {
    // The newline is required as well as the prefix, because the log is read while the browser
    // writes it and a half-written address must not be used. sizeof counts the terminating zero,
    // hence the - 1: the prefix has 22 characters, so the address begins at `at` + 22.
    size_t at = log.find(kListening);
    size_t end = at == std::string::npos ? at : log.find('\n', at);
    return end == std::string::npos
               ? std::string()
               : log.substr(at + sizeof kListening - 1, end - at - (sizeof kListening - 1));
}

// A missing or non-numeric value counts as 0, which Node() treats as no node.
double Number(const SJsonValue* value) {
    return value != nullptr && value->kind == SJsonValue::EKind::kNumber ? value->number : 0;
}

// The text a console call shows: its arguments' values or descriptions.
std::string ConsoleText(const SJsonValue& params) {
    std::string text;
    if (const SJsonValue* args = params.Find("args")) {
        for (const SJsonValue& arg : args->items) {
            const SJsonValue* value = arg.Find("value");
            // Strings carry their text in `value`; other arguments fall back to `description`, so
            // console.log("a", {}) becomes "a Object".
            std::string part = value != nullptr && value->kind == SJsonValue::EKind::kString
                                   ? value->text
                                   : arg.String("description");
            text += (text.empty() ? "" : " ") + part;
        }
    }
    return text;
}

// rfind() with position 0 looks only at the start of the name, so this is a prefix test; it
// accepts downloadWillBegin and downloadProgress of either domain.
bool IsDownloadEvent(const std::string& method) {
    return method.rfind("Browser.download", 0) == 0 || method.rfind("Page.download", 0) == 0;
}

}  // namespace

CDevToolsBrowser::~CDevToolsBrowser() {
    // The browser is asked to close first and stopped only if it has not ended within the limit.
    // When Start() failed before connecting, the call returns at once with "not connected", and
    // the wait and the stop still follow.
    if (pid > 0) {
        SJsonValue ignored;
        std::string why;
        connection.Call("Browser.close", "{}", "", kCloseMs, ignored, why);
        int exitCode = 0;
        if (!WaitForChild(pid, kCloseMs, exitCode)) {
            StopChild(pid, kCloseMs);
        }
    }
    if (!profile.empty()) {
        // This comes after the shutdown, as a running browser would still be writing here. The
        // error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(profile, ignored);
    }
}

std::vector<std::string> HeadlessChromium(const std::string& headless) {
    return {kChromiumPath,
            headless,
            "--no-sandbox",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync"};
}

// The result is always false, so callers can write `return Fail(...)` or `ok || Fail(...)`.
bool CDevToolsBrowser::Fail(const std::string& why) {
    error = why;
    return false;
}

bool CDevToolsBrowser::Start() {
    if (access(kChromiumPath, X_OK) != 0) {
        return Fail(std::string("no Chromium at ") + kChromiumPath +
                    " (scripts/install-deps installs the package chromium)");
    }
    profile = MakeTempFolder("devtools-browser");
    if (profile.empty()) {
        return Fail("no temporary folder for the browser's profile");
    }
    downloads = profile + "/downloads";
    std::filesystem::create_directory(downloads);
    const std::string log = profile + "/chromium.log";
    CTiedChildOptions options;
    options.argv = HeadlessChromium("--headless=new");
    // Debugging port 0 lets the browser pick a free port, which is why the address has to be read
    // from its log. Its own profile folder keeps it apart from other running browsers.
    options.argv.insert(options.argv.end(),
                        {"--window-size=1280,2000", "--remote-debugging-port=0",
                         "--user-data-dir=" + profile + "/profile", "about:blank"});
    options.outputFile = log;
    pid = StartTiedChild(options);
    if (pid <= 0) {
        pid = -1;
        return Fail(std::string("cannot start ") + kChromiumPath);
    }
    std::string url;
    bool ended = false;
    WaitUntil(
        [&] {
            int exitCode = 0;
            // Tested before the log is read: if the browser has ended, the read that follows still
            // sees the last thing it printed.
            ended = WaitForChild(pid, 0, exitCode);
            url = ListeningUrl(FileText(log));
            return ended || !url.empty();
        },
        kStartMs);
    if (url.empty()) {
        if (ended) {
            // WaitForChild() has already seen this process end, so the destructor must neither
            // wait for the pid nor stop it.
            pid = -1;
        }
        return Fail("the browser printed no DevTools address" +
                    std::string(ended ? " and ended" : "") + ": " + FileText(log));
    }
    if (!connection.Open(url, kCallMs, error)) {
        return false;
    }
    SJsonValue result;
    // No session exists yet, so this call and the next go to the browser itself. With `flatten`,
    // the page's messages share this connection and are told apart by their sessionId.
    if (!Call("Target.createTarget", "{\"url\":\"about:blank\"}", result, true)) {
        return false;
    }
    std::string target = result.String("targetId");
    if (!Call("Target.attachToTarget", "{\"targetId\":" + Quoted(target) + ",\"flatten\":true}",
              result, true)) {
        return false;
    }
    session = result.String("sessionId");
    // The page sends events only for enabled domains: without Page no load would be noticed, and
    // without Runtime and Log no console reports would come in.
    for (const char* domain : {"Page", "Runtime", "Log", "Network", "DOM"}) {
        if (!Call(std::string(domain) + ".enable", "{}", result)) {
            return false;
        }
    }
    // eventsEnabled makes the browser announce downloads and their progress, which
    // WaitForDownload() depends on.
    return Call("Browser.setDownloadBehavior",
                "{\"behavior\":\"allow\",\"eventsEnabled\":true,\"downloadPath\":" +
                    Quoted(downloads) + "}",
                result, true);
}

bool CDevToolsBrowser::Call(const std::string& method, const std::string& params,
                            SJsonValue& result, bool toBrowser) {
    bool answered =
        connection.Call(method, params, toBrowser ? "" : session, kCallMs, result, error);
    // Runs after a failed call too, since events may have been queued before it failed.
    TakeMessages();
    return answered;
}

void CDevToolsBrowser::TakeMessages() {
    std::deque<SDevToolsEvent>& events = connection.Events();
    // The queue is edited in place: erase() yields the next position, and kept events are stepped
    // over with ++at. `event` refers into the queue, so it must not be used after the erase.
    for (auto at = events.begin(); at != events.end();) {
        const SDevToolsEvent& event = *at;
        if (event.method == "Log.entryAdded") {
            const SJsonValue* entry = event.params.Find("entry");
            if (entry != nullptr) {
                messages.push_back(
                    {entry->String("source"), entry->String("level"), entry->String("text")});
            }
        } else if (event.method == "Runtime.consoleAPICalled") {
            messages.push_back(
                {"console-api", event.params.String("type"), ConsoleText(event.params)});
        } else if (event.method == "Runtime.exceptionThrown") {
            const SJsonValue* details = event.params.Find("exceptionDetails");
            messages.push_back(
                {"javascript", "error", details != nullptr ? details->String("text") : ""});
        } else if (event.method == "Page.loadEventFired" || IsDownloadEvent(event.method)) {
            ++at;
            continue;
        }
        at = events.erase(at);
    }
}

// The header value is the Base64 of "user:password", so "u" and "p" give "Basic dTpw". The server
// splits at the first colon, so `user` must not contain one.
bool CDevToolsBrowser::SetBasicCredentials(const std::string& user, const std::string& password) {
    SJsonValue result;
    return Call("Network.setExtraHTTPHeaders",
                "{\"headers\":{\"Authorization\":" +
                    Quoted("Basic " + Base64Encode(user + ":" + password)) + "}}",
                result);
}

bool CDevToolsBrowser::Navigate(const std::string& url) {
    // A load event left over from an earlier page would otherwise end the wait below at once.
    DropLoads();
    SJsonValue result;
    if (!Call("Page.navigate", "{\"url\":" + Quoted(url) + "}", result)) {
        return false;
    }
    // A load that fails, on a refused connection for example, still gets a normal answer with
    // errorText filled in, so a true Call() is not enough.
    if (!result.String("errorText").empty()) {
        return Fail("cannot load " + url + ": " + result.String("errorText"));
    }
    return WaitForLoad();
}

bool CDevToolsBrowser::WaitForLoad() {
    SDevToolsEvent event;
    const std::string& page = session;
    // Queued events are searched before new ones are read, so a load that finished during an
    // earlier call still counts. The match is taken out of the queue, so one load satisfies one
    // wait.
    bool loaded = connection.WaitForEvent(
        [&page](const SDevToolsEvent& e) {
            return e.method == "Page.loadEventFired" && e.sessionId == page;
        },
        kLoadMs, event);
    TakeMessages();
    return loaded || Fail("the page did not load in time");
}

bool CDevToolsBrowser::Evaluate(const std::string& expression, SJsonValue& value) {
    SJsonValue result;
    if (!Call("Runtime.evaluate",
              "{\"expression\":" + Quoted(expression) + ",\"returnByValue\":true}", result)) {
        return false;
    }
    // A throwing expression is also answered normally; only exceptionDetails tells it from a
    // result.
    if (const SJsonValue* thrown = result.Find("exceptionDetails")) {
        return Fail("the expression threw: " + thrown->String("text"));
    }
    const SJsonValue* object = result.Find("result");
    const SJsonValue* found = object != nullptr ? object->Find("value") : nullptr;
    // An undefined result has no `value` member and gives the caller a default-constructed
    // SJsonValue.
    value = found != nullptr ? *found : SJsonValue();
    return true;
}

bool CDevToolsBrowser::Url(std::string& url) {
    SJsonValue value;
    if (!Evaluate("location.href", value)) {
        return false;
    }
    url = value.text;
    return true;
}

bool CDevToolsBrowser::DocumentNode(long& nodeId) {
    SJsonValue result;
    // Asked anew for each lookup, because node ids do not survive a change of page. Depth 0 limits
    // the answer to the root without its children.
    if (!Call("DOM.getDocument", "{\"depth\":0}", result)) {
        return false;
    }
    const SJsonValue* root = result.Find("root");
    nodeId = static_cast<long>(Number(root != nullptr ? root->Find("nodeId") : nullptr));
    return true;
}

// Call this before the action that starts a load; afterwards it could discard the very event to be
// awaited.
void CDevToolsBrowser::DropLoads() {
    std::deque<SDevToolsEvent>& events = connection.Events();
    events.erase(
        std::remove_if(events.begin(), events.end(),
                       [](const SDevToolsEvent& e) { return e.method == "Page.loadEventFired"; }),
        events.end());
}

bool CDevToolsBrowser::OuterHtml(std::string& html) {
    SJsonValue result;
    long rootId = 0;
    if (!DocumentNode(rootId)) {
        return false;
    }
    if (!Call("DOM.getOuterHTML", "{\"nodeId\":" + std::to_string(rootId) + "}", result)) {
        return false;
    }
    html = result.String("outerHTML");
    return true;
}

bool CDevToolsBrowser::TextOf(const std::string& selector, std::string& text) {
    SJsonValue value;
    // The selector is quoted as a string literal inside the script, so quotes in it cannot end the
    // argument early; Evaluate() then quotes the whole script again for the JSON message.
    if (!Evaluate("(function (s) { var e = document.querySelector(s); "
                  "return e === null ? null : e.textContent; })(" +
                      Quoted(selector) + ")",
                  value)) {
        return false;
    }
    // The script returns null when nothing matches. An element without text gives an empty string,
    // which is still a success.
    if (value.kind != SJsonValue::EKind::kString) {
        return Fail("nothing on the page is " + selector);
    }
    text = value.text;
    return true;
}

bool CDevToolsBrowser::Node(const std::string& selector, long& nodeId) {
    SJsonValue result;
    long rootId = 0;
    if (!DocumentNode(rootId)) {
        return false;
    }
    if (!Call("DOM.querySelector",
              "{\"nodeId\":" + std::to_string(rootId) + ",\"selector\":" + Quoted(selector) + "}",
              result)) {
        return false;
    }
    nodeId = static_cast<long>(Number(result.Find("nodeId")));
    // DOM.querySelector answers with node id 0 when nothing matches.
    return nodeId > 0 || Fail("nothing on the page is " + selector);
}

bool CDevToolsBrowser::Type(const std::string& selector, const std::string& text) {
    long node = 0;
    SJsonValue result;
    // The order matters, because insertText goes to whatever has the focus. It inserts the text in
    // one go without key events, and nothing here clears what the field already holds.
    return Node(selector, node) &&
           Call("DOM.focus", "{\"nodeId\":" + std::to_string(node) + "}", result) &&
           Call("Input.insertText", "{\"text\":" + Quoted(text) + "}", result);
}

bool CDevToolsBrowser::Click(const std::string& selector) {
    long node = 0;
    SJsonValue result;
    // Scrolling must come before the box is read: the coordinates are relative to the viewport and
    // would be out of date after a scroll.
    if (!Node(selector, node) ||
        !Call("DOM.scrollIntoViewIfNeeded", "{\"nodeId\":" + std::to_string(node) + "}", result) ||
        !Call("DOM.getBoxModel", "{\"nodeId\":" + std::to_string(node) + "}", result)) {
        return false;
    }
    // The content box's four corners, x and y each, in the viewport.
    const SJsonValue* model = result.Find("model");
    const SJsonValue* quad = model != nullptr ? model->Find("content") : nullptr;
    if (quad == nullptr || quad->items.size() != 8) {
        return Fail(selector + " has no box to click");
    }
    // Items 0, 1 and 4, 5 are opposite corners, so their average is the middle. Corners (10,20)
    // (110,20) (110,60) (10,60) give x = (10 + 110) / 2 = 60 and y = (20 + 60) / 2 = 40.
    const double x = (quad->items[0].number + quad->items[4].number) / 2;
    const double y = (quad->items[1].number + quad->items[5].number) / 2;
    // Dropped before the mouse events, because a load they start may finish while the calls below
    // still await their answers.
    DropLoads();
    const std::string at = ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y);
    for (const char* type : {"mouseMoved", "mousePressed", "mouseReleased"}) {
        std::string params = "{\"type\":\"" + std::string(type) + "\"" + at;
        // The move only brings the pointer there; the press and the release name the button and
        // together make one click.
        if (std::string(type) != "mouseMoved") {
            params += ",\"button\":\"left\",\"clickCount\":1";
        }
        if (!Call("Input.dispatchMouseEvent", params + "}", result)) {
            return false;
        }
    }
    return true;
}

bool CDevToolsBrowser::WaitForDownload(SDownloadOffer& offer) {
    SDevToolsEvent begun;
    if (!connection.WaitForEvent(
            [](const SDevToolsEvent& e) {
                // Either domain may announce the download first, so both names are accepted.
                return e.method == "Browser.downloadWillBegin" ||
                       e.method == "Page.downloadWillBegin";
            },
            kLoadMs, begun)) {
        return Fail("no download was offered");
    }
    offer.url = begun.params.String("url");
    offer.suggestedFileName = begun.params.String("suggestedFilename");
    const std::string guid = begun.params.String("guid");
    SDevToolsEvent progress;
    bool ended = connection.WaitForEvent(
        [&guid](const SDevToolsEvent& e) {
            // The guid ties progress to this download, and any state but "inProgress" is final,
            // whether it completed or was canceled.
            return e.method == "Browser.downloadProgress" && e.params.String("guid") == guid &&
                   e.params.String("state") != "inProgress";
        },
        kLoadMs, progress);
    // The page's own copy of the same events is not awaited again.
    std::deque<SDevToolsEvent>& events = connection.Events();
    // Done before the outcome is checked, so that a failed download also leaves none of its
    // received events to a later wait.
    events.erase(std::remove_if(events.begin(), events.end(),
                                [&guid](const SDevToolsEvent& e) {
                                    return IsDownloadEvent(e.method) &&
                                           e.params.String("guid") == guid;
                                }),
                 events.end());
    if (!ended) {
        return Fail("the download of " + offer.url + " did not end in time");
    }
    if (progress.params.String("state") != "completed") {
        return Fail("the download of " + offer.url + " was " + progress.params.String("state"));
    }
    // The path is put together from the download folder set in Start() and the name the browser
    // suggested.
    offer.path = downloads + "/" + offer.suggestedFileName;
    return true;
}

bool CDevToolsBrowser::Screenshot(const std::string& path) {
    SJsonValue result;
    if (!Call("Page.captureScreenshot", "{\"format\":\"png\"}", result)) {
        return false;
    }
    std::string png;
    if (!Base64Decode(result.String("data"), png)) {
        return Fail("the screenshot came in no Base64");
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << png;
    // Closing flushes the stream, so good() also reports an error in the last write.
    out.close();
    return out.good() || Fail("cannot write " + path);
}

bool CDevToolsBrowser::Messages(std::vector<SBrowserMessage>& reported) {
    SJsonValue ignored;
    // The value is not needed: the round trip lets earlier reports arrive, and Call() files them
    // in `messages`. If it fails, reports collected so far stay for the next call.
    if (!Evaluate("0", ignored)) {
        return false;
    }
    // After the swap `messages` holds whatever the caller's vector contained, so it has to be
    // cleared.
    reported.swap(messages);
    messages.clear();
    return true;
}
