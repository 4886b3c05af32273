// The studio's export over loopback with the real server: the machines and
// the aggregates as CSV and JSON equal the page's numbers under each filter,
// cells that a spreadsheet would misread are neutralised and JSON strings
// escaped, the password is needed, and the machines stream: a large set
// read slowly leaves the server's memory flat, and a client that leaves in
// the middle leaves the server serving.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "apiserver/reports/iso_week.h"
#include "apiserver/web/csv_cells.h"
#include "apiserver/web/studio_export.h"
#include "tests/apiserver/generated_reports.h"
#include "tests/apiserver/hostile_client.h"
#include "tests/apiserver/server_fixture.h"
#include "tests/support/slow_build.h"

namespace {

const char kStudioPassword[] = "export-secret-3";
constexpr int kReadTimeoutMs = ScaledMs(60000);

struct SDriver {
    const char* version;
    const char* renderer;
    const char* verdict;
};
const SDriver kMesa = {"4.5 (Compatibility Profile) Mesa 22.3.6", "llvmpipe", "120%"};
const SDriver kIntel = {"2.1 Mesa 10.0", "Mesa DRI Intel(R) 945GM", "Yes"};
const SDriver kGdi = {"1.4.0 - Build 4.14.10.4543", "GDI Generic", "No"};

struct SSent {
    const char* host;
    const SDriver* driver;
    const char* platform;
    const char* vendor;
};
// The desk is tested three times, then once more on a new driver: one
// machine at its latest report.
const SSent kSent[] = {
    {"desk", &kIntel, "GLX", "Intel"},    {"desk", &kIntel, "GLX", "Intel"},
    {"tower", &kGdi, "WGL", "Microsoft"}, {"desk", &kIntel, "GLX", "Intel"},
    {"laptop", &kIntel, "WGL", "Intel"},  {"shared", &kGdi, "GLX", "Microsoft"},
    {"desk", &kMesa, "GLX", "Mesa"},
};

std::string Document(const SDriver& driver, const std::string& renderer,
                     const std::string& platform, const std::string& vendor,
                     const std::string& host) {
    return "{\"glVersion\":\"" + std::string(driver.version) + "\",\"glRenderer\":\"" + renderer +
           "\",\"glVendor\":\"" + vendor + "\",\"glPlatform\":\"" + platform +
           "\",\"glExtensions\":\"\",\"glPlatformExtensions\":\"\",\"hostName\":\"" + host + "\"}";
}

// The body of a chunked answer; `complete` says whether its last chunk came.
std::string Dechunked(const std::string& body, bool& complete) {
    std::string out;
    complete = false;
    size_t at = 0;
    while (at < body.size()) {
        size_t lineEnd = body.find("\r\n", at);
        if (lineEnd == std::string::npos) {
            break;
        }
        size_t size = std::stoul(body.substr(at, lineEnd - at), nullptr, 16);
        if (size == 0) {
            complete = true;
            break;
        }
        out += body.substr(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
    return out;
}

// The records of a CSV text, quoted cells read back.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(cell);
            cell.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            record.push_back(cell);
            records.push_back(record);
            record.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return records;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The count in the page's table row that starts with the cell `name`; 0
// when there is none.
long TableCount(const std::string& html, const std::string& name) {
    std::string cell = "<td>" + name + "</td><td class=\"n\">";
    size_t at = html.find(cell);
    return at == std::string::npos ? 0 : std::atol(html.c_str() + at + cell.size());
}

long MachineCount(const std::string& html) {
    const std::string mark = "id=\"machine-count\">";
    size_t at = html.find(mark);
    return at == std::string::npos ? -1 : std::atol(html.c_str() + at + mark.size());
}

class ApiServerExport : public ApiServerFixture {
  protected:
    static void SetUpTestSuite() { UseSmallSanitizerQuarantine(); }
    void SetUp() override {
        ApiServerFixture::SetUp();
        CProcessResult result;
        ASSERT_TRUE(
            server.RunCommand({"set-admin-password"}, std::string(kStudioPassword) + "\n", result));
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    void Send(const std::string& document) {
        CRawResponse answer = Post("glStats", Signed("glStats", document).Form(), Credentials());
        EXPECT_EQ(answer.status, 200) << answer.body;
    }
    CRawResponse Get(const std::string& target,
                     const std::string& authorization = BasicAuth("s", kStudioPassword)) {
        return RawExchange(server.Port(), RawRequest("GET", target, "", authorization));
    }
    // An export's body, dechunked when streamed.
    std::string Export(const std::string& file, const std::string& query) {
        CRawResponse answer = Get("/studio/export/" + file + query);
        EXPECT_EQ(answer.status, 200) << file << query;
        if (HeaderValue(answer, "Transfer-Encoding") != "chunked") {
            return answer.body;
        }
        bool complete = false;
        std::string body = Dechunked(answer.body, complete);
        EXPECT_TRUE(complete) << file << query;
        return body;
    }
};

TEST_F(ApiServerExport, TheExportsCountWhatThePageCountsUnderEachFilter) {
    for (const SSent& sent : kSent) {
        Send(Document(*sent.driver, sent.driver->renderer, sent.platform, sent.vendor, sent.host));
    }
    const std::string today = CalendarDay(DayOf(static_cast<int64_t>(std::time(nullptr))));
    const struct {
        std::string query;
        long machines;
    } views[] = {
        {"", 4},
        {"?platform=WGL", 2},
        {"?vendor=Microsoft", 2},
        {"?platform=GLX&vendor=Microsoft", 1},
        {"?from=" + today + "&to=" + today, 4},
        {"?platform=WGL&from=" + today + "&to=" + today, 2},
        {"?from=2001-01-01&to=2001-01-07", 0},
    };
    const char* verdicts[] = {"120%", "Yes", "No"};
    for (const auto& view : views) {
        CRawResponse page = Get("/studio/" + view.query);
        ASSERT_EQ(page.status, 200) << view.query;
        ASSERT_EQ(MachineCount(page.body), view.machines) << view.query;
        // The page links to the exports of its own view.
        EXPECT_NE(page.body.find("<a href=\"/studio/export/machines.csv" +
                                 (view.query.empty() ? "" : view.query.substr(0, 1)) + ""),
                  std::string::npos);

        auto records = CsvRecords(Export("machines.csv", view.query));
        ASSERT_FALSE(records.empty()) << view.query;
        EXPECT_EQ(records[0][0], "time");
        EXPECT_EQ(static_cast<long>(records.size()) - 1, view.machines) << view.query;
        const std::string json = Export("machines.json", view.query);
        EXPECT_EQ(static_cast<long>(Occurrences(json, "{\"time\":\"")), view.machines);
        const std::string summaryCsv = Export("summary.csv", view.query);
        const std::string summaryJson = Export("summary.json", view.query);
        EXPECT_NE(summaryCsv.find("all,machines," + std::to_string(view.machines) + ","),
                  std::string::npos)
            << summaryCsv;
        EXPECT_EQ(summaryJson.rfind("{\"machines\":" + std::to_string(view.machines) + ",", 0), 0u)
            << summaryJson;
        for (const char* verdict : verdicts) {
            long onPage = TableCount(page.body, verdict);
            long inCsv = static_cast<long>(
                std::count_if(records.begin() + 1, records.end(),
                              [&](const auto& record) { return record[5] == verdict; }));
            EXPECT_EQ(inCsv, onPage) << view.query << " " << verdict;
            EXPECT_EQ(static_cast<long>(
                          Occurrences(json, std::string("\"verdict\":\"") + verdict + "\"")),
                      onPage)
                << view.query << " " << verdict;
            if (onPage > 0) {
                EXPECT_NE(summaryCsv.find(std::string("verdicts,") + verdict + "," +
                                          std::to_string(onPage) + ","),
                          std::string::npos)
                    << summaryCsv;
                EXPECT_NE(summaryJson.find(std::string("{\"name\":\"") + verdict +
                                           "\",\"machines\":" + std::to_string(onPage) + ","),
                          std::string::npos)
                    << summaryJson;
            }
        }
    }
    // A machine's row: its latest report's driver and feature rows, by name.
    auto records = CsvRecords(Export("machines.csv", "?vendor=Mesa"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1][1], "GLX");
    EXPECT_EQ(records[1][3], "llvmpipe");
    EXPECT_EQ(records[1][4], kMesa.version);
    ASSERT_GT(records[0].size(), 6u);
    EXPECT_EQ(records[1][6], "pass");
    EXPECT_EQ(records[1][0].size(), std::string("2026-12-31T19:00:00Z").size());
    EXPECT_EQ(records[1][0].back(), 'Z');
}

TEST_F(ApiServerExport, AnswersAreDownloadsBehindThePasswordUnderThePagesPolicy) {
    Send(Document(kIntel, kIntel.renderer, "GLX", "Intel", "desk"));
    const struct {
        const char* file;
        const char* type;
    } files[] = {
        {"machines.csv", "text/csv; charset=utf-8"},
        {"machines.json", "application/json"},
        {"summary.csv", "text/csv; charset=utf-8"},
        {"summary.json", "application/json"},
    };
    for (const auto& file : files) {
        const std::string target = std::string("/studio/export/") + file.file;
        EXPECT_EQ(Get(target, "").status, 401) << file.file;
        EXPECT_EQ(Get(target, BasicAuth("s", "wrong")).status, 401) << file.file;
        CRawResponse answer = Get(target);
        ASSERT_EQ(answer.status, 200) << file.file;
        EXPECT_EQ(HeaderValue(answer, "Content-Type"), file.type);
        EXPECT_EQ(HeaderValue(answer, "Content-Disposition"),
                  std::string("attachment; filename=\"gloamtest-") + file.file + "\"");
        EXPECT_FALSE(HeaderValue(answer, "Content-Security-Policy").empty());
        EXPECT_EQ(HeaderValue(answer, "Cache-Control"), "no-store");
        EXPECT_EQ(HeaderValue(answer, "Referrer-Policy"), "no-referrer");
        EXPECT_EQ(HeaderValue(answer, "X-Content-Type-Options"), "nosniff");
    }
    EXPECT_EQ(Get("/studio/export/machines.xml").status, 404);
    EXPECT_EQ(Get("/studio/export/").status, 404);
}

TEST_F(ApiServerExport, CellsAndStringsAreEscaped) {
    // Renderer names as a driver (or a forger) could send them, written in
    // the document as JSON.
    const struct {
        const char* inDocument;
        std::string renderer;
        const char* csvCell;   // as it is written in the CSV line
        const char* jsonText;  // as it is written in the JSON export
    } cases[] = {
        {"=HYPERLINK(\\\"x\\\")", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\"",
         "=HYPERLINK(\\\"x\\\")"},
        {"+1", "+1", "'+1", "+1"},
        {"-2+3", "-2+3", "'-2+3", "-2+3"},
        {"@SUM(A1)", "@SUM(A1)", "'@SUM(A1)", "@SUM(A1)"},
        {"\\tcmd", "\tcmd", "'\tcmd", "\\tcmd"},
        {"a, b", "a, b", "\"a, b\"", "a, b"},
        {"two\\nlines", "two\nlines", "\"two\nlines\"", "two\\nlines"},
        {"Radeon\\u00ae \\u00e9", "Radeon\xc2\xae \xc3\xa9", "Radeon\xc2\xae \xc3\xa9",
         "Radeon\xc2\xae \xc3\xa9"},
        {"back\\\\slash", "back\\slash", "back\\slash", "back\\\\slash"},
    };
    int host = 0;
    for (const auto& c : cases) {
        Send(Document(kIntel, c.inDocument, "GLX", "Intel", "host" + std::to_string(host++)));
    }
    const std::string csv = Export("machines.csv", "");
    const std::string json = Export("machines.json", "");
    auto records = CsvRecords(csv);
    for (const auto& c : cases) {
        EXPECT_NE(csv.find(std::string(",") + c.csvCell + ","), std::string::npos) << c.csvCell;
        EXPECT_NE(json.find(std::string("\"renderer\":\"") + c.jsonText + "\""), std::string::npos)
            << c.jsonText;
        // Read back, the cell is the name with at most the quote before it.
        bool found = std::any_of(records.begin(), records.end(), [&](const auto& record) {
            return record.size() > 3 && (record[3] == c.renderer || record[3] == "'" + c.renderer);
        });
        EXPECT_TRUE(found) << c.renderer;
    }
    EXPECT_EQ(CsvRecords(csv).size(), std::size(cases) + 1);
    EXPECT_EQ(CsvCell("plain text"), "plain text");
    EXPECT_EQ(CsvCell(""), "");
    EXPECT_EQ(CsvCell("\rx"), "\"'\rx\"");
}

// A loopback client that reads an answer a little at a time through a
// small receive buffer, as a slow download does.
class CSlowReader {
  public:
    CSlowReader(int port, const std::string& request) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        int small = 16 * 1024;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                 static_cast<ssize_t>(request.size());
    }
    ~CSlowReader() { Leave(); }
    void Leave() {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    // Reads one piece; false at the end of the answer or on a timeout.
    bool ReadSome(std::string& piece) {
        pollfd waiter = {fd, POLLIN, 0};
        if (!ok || poll(&waiter, 1, kReadTimeoutMs) <= 0) {
            return false;
        }
        char buffer[8 * 1024];
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        piece.assign(buffer, static_cast<size_t>(got));
        return true;
    }

    bool ok = false;

  private:
    int fd = -1;
};

// AddressSanitizer's allocator keeps memory for each thread that has
// allocated: the first export, whose pages are made on many of the worker
// threads, grows the server by that once. There the memory is measured over
// a second export, which must add nothing more; in the normal build over
// the first.
#ifdef __SANITIZE_ADDRESS__
constexpr int kWarmUpExports = 1;
#else
constexpr int kWarmUpExports = 0;
#endif

TEST_F(ApiServerExport, ManyMachinesStreamInBoundedMemoryAndAClientMayLeave) {
    // About 20 MiB of CSV. The server holds a page at a time, and SQLite's
    // cache of the reader; each worker thread that makes a page may keep
    // one in its allocator's arena, a bound that does not grow with the
    // export.
    constexpr int64_t kMachines = 200000;
    constexpr long kMaxGrowthKiB = 8 * 1024 + kSanitizerQuarantineKiB;
    std::string error;
    ASSERT_TRUE(AddGeneratedMachines(server.DatabasePath(), kMachines, 50, error)) << error;
    ASSERT_TRUE(server.Restart()) << server.Error();
    const std::string request =
        RawRequest("GET", "/studio/export/machines.csv", "", BasicAuth("s", kStudioPassword));
    {
        // Leaves after the first pieces, with most of the export unsent.
        CSlowReader leaving(server.Port(), request);
        ASSERT_TRUE(leaving.ok);
        std::string piece;
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(leaving.ReadSome(piece));
        }
    }
    for (int warmUp = 0; warmUp < kWarmUpExports; ++warmUp) {
        CRawResponse whole = RawExchange(server.Port(), request);
        ASSERT_EQ(whole.status, 200);
        bool complete = false;
        EXPECT_EQ(CsvRecords(Dechunked(whole.body, complete)).size(),
                  static_cast<size_t>(kMachines) + 1);
        EXPECT_TRUE(complete);
    }
    CSlowReader reader(server.Port(), request);
    ASSERT_TRUE(reader.ok);
    std::string piece;
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos && reader.ReadSome(piece)) {
        head += piece;
    }
    ASSERT_NE(head.find("Transfer-Encoding: chunked"), std::string::npos) << head;
    const long before = ServerStatusKiB(server, "VmRSS");
    ASSERT_GT(before, 0);
    long most = before;
    size_t lines = Occurrences(head, "\r\n");
    size_t bytes = head.size();
    std::string tail = head.substr(head.size() - 5);
    for (int reads = 1; reader.ReadSome(piece); ++reads) {
        lines += Occurrences(piece, "\r\n");
        bytes += piece.size();
        tail = (tail + piece).substr(std::max<size_t>(tail.size() + piece.size(), 5) - 5);
        if (reads % 64 == 0) {
            most = std::max(most, ServerStatusKiB(server, "VmRSS"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(tail, "0\r\n\r\n");
    // Each line of the CSV ends with CR LF, as do each chunk's size line
    // and data (a chunk a page) and the head's lines.
    EXPECT_GT(lines, static_cast<size_t>(kMachines));
    EXPECT_LT(lines, static_cast<size_t>(kMachines) + 2 * (kMachines / kExportPageRows) + 100);
    EXPECT_GT(bytes, static_cast<size_t>(kMachines) * 50);
    EXPECT_LT(most - before, kMaxGrowthKiB) << before << " KiB before, at most " << most;
    // The server goes on serving.
    EXPECT_EQ(Get("/studio/").status, 200);
    auto summary = CsvRecords(Export("summary.csv", ""));
    ASSERT_GT(summary.size(), 1u);
    EXPECT_EQ(summary[1][2], std::to_string(kMachines));
}

}  // namespace
