// The source tree's structure, read from its `#include "..."` lines: no file
// includes itself through others, and each folder includes only what its
// layer may.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/layers/include_graph.h"

namespace {

// The layers, lowest first. A folder may include its own files, the entries
// of its row, and whatever the folders among those entries may include. An
// entry that has a row of its own is a folder; any other is a single file.
// tests/ and fuzz/ stand above everything and have no row.
struct SLayer {
    const char* folder;
    std::vector<const char*> may;
};

const SLayer kLayers[] = {
    {"util", {}},
    {"platform", {}},
    // The server side of the socket and TLS bindings, for the tests alone.
    {"platform/testing", {"platform"}},
    {"glload", {"platform"}},
    // The version parser and the extension tables, not the loader.
    {"verdict", {"glload/gl_version.h", "glload/gl_tables.h"}},
    // What a run's findings mean for the player, in player words.
    {"diagnosis", {"verdict", "util"}},
    {"glprobe", {"glload", "verdict", "diagnosis", "webapi", "util"}},
    {"net", {"platform", "util"}},
    // The web API's contract, shared by the client and the server.
    {"webapi", {"util"}},
    {"api", {"net", "webapi"}},
    {"app", {"glprobe", "api"}},
    // The reference server: its HTTP server knows nothing else of it.
    {"apiserver/http", {"util"}},
    {"apiserver/signin", {"util", "webapi"}},
    {"apiserver/reports", {"util", "verdict", "diagnosis", "webapi"}},
    {"apiserver/store", {"apiserver/reports", "apiserver/signin"}},
    {"apiserver/web", {"apiserver/http", "apiserver/store", "webapi"}},
    {"apiserver", {"apiserver/web"}},
};

const char* const kTopFolders[] = {"tests", "fuzz"};

std::string FolderOf(const std::string& file) {
    size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

bool UnderTop(const std::string& file) {
    for (const char* top : kTopFolders) {
        if (file.compare(0, std::string(top).size() + 1, std::string(top) + "/") == 0) {
            return true;
        }
    }
    return false;
}

const SLayer* LayerOf(const std::string& folder) {
    for (const SLayer& layer : kLayers) {
        if (folder == layer.folder) {
            return &layer;
        }
    }
    return nullptr;
}

// The folders and single files that files of `layer` may include.
void Reach(const SLayer& layer, std::set<std::string>& out) {
    if (!out.insert(layer.folder).second) {
        return;
    }
    for (const char* entry : layer.may) {
        const SLayer* below = LayerOf(entry);
        if (below) {
            Reach(*below, out);
        } else {
            out.insert(entry);
        }
    }
}

// True when a file of the tree at `from` may include `included`.
bool LayerAllows(const std::string& from, const std::string& included) {
    if (UnderTop(from)) {
        return true;
    }
    const SLayer* layer = LayerOf(FolderOf(from));
    if (!layer) {
        return false;
    }
    std::set<std::string> reach;
    Reach(*layer, reach);
    return reach.count(FolderOf(included)) == 1 || reach.count(included) == 1;
}

class IncludeGraphOfTheTree : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ReadIncludeGraph(GLOAMTEST_SOURCE_DIR, graph, error)) << error;
        // This very file, read with its include: the tree is the project's,
        // and includes are found where the build finds them.
        auto self = graph.find("tests/layers/layers_test.cpp");
        ASSERT_NE(self, graph.end()) << "no sources read under " << GLOAMTEST_SOURCE_DIR;
        ASSERT_EQ(self->second.count("tests/layers/include_graph.h"), 1u);
    }

    CIncludeGraph graph;
};

TEST_F(IncludeGraphOfTheTree, NoFileIncludesItselfThroughOthers) {
    std::vector<std::string> cycle = FindIncludeCycle(graph);
    std::string path;
    for (const std::string& file : cycle) {
        path += (path.empty() ? "" : " -> ") + file;
    }
    EXPECT_TRUE(cycle.empty()) << "include cycle: " << path;
}

TEST_F(IncludeGraphOfTheTree, EachFolderIncludesOnlyWhatItsLayerMay) {
    for (const auto& [file, includes] : graph) {
        for (const std::string& included : includes) {
            EXPECT_TRUE(LayerAllows(file, included)) << file << " includes " << included;
        }
    }
}

TEST_F(IncludeGraphOfTheTree, EveryFolderOfSourcesHasALayer) {
    std::set<std::string> folders;
    for (const auto& entry : graph) {
        if (!UnderTop(entry.first)) {
            folders.insert(FolderOf(entry.first));
        }
    }
    for (const std::string& folder : folders) {
        EXPECT_NE(LayerOf(folder), nullptr) << folder << " has no row in kLayers";
    }
}

// The rules as the table reads, on files that need not exist.
TEST(IncludeLayers, TheTableReadsAsLayers) {
    const struct {
        const char* from;
        const char* included;
        bool allowed;
    } cases[] = {
        {"apiserver/http/http_server.cpp", "apiserver/http/worker_pool.h", true},
        {"apiserver/http/http_server.cpp", "util/hex.h", true},
        {"apiserver/http/http_exchange.h", "apiserver/store/api_database.h", false},
        {"apiserver/http/http_exchange.h", "apiserver/http.h", false},
        {"apiserver/signin/verified_credentials.cpp", "apiserver/web/envelope.h", false},
        {"apiserver/signin/password_checks.h", "apiserver/store/api_database.h", false},
        {"apiserver/reports/report_results.cpp", "verdict/verdict.h", true},
        {"apiserver/reports/report_results.cpp", "apiserver/store/report_store.h", false},
        {"apiserver/store/api_database.h", "apiserver/signin/password_hash.h", true},
        {"apiserver/store/report_store.cpp", "apiserver/web/api_service.h", false},
        {"apiserver/store/report_store.cpp", "apiserver/http/http_exchange.h", false},
        {"apiserver/web/api_service.cpp", "apiserver/reports/report_results.h", true},
        {"apiserver/web/api_service.cpp", "webapi/api_refusal.h", true},
        {"apiserver/web/api_service.cpp", "api/api_refusal.h", false},
        {"apiserver/web/api_service.cpp", "api/hf_api.h", false},
        {"apiserver/web/studio_service.cpp", "apiserver/commands.h", false},
        {"apiserver/serve_command.cpp", "apiserver/http/http_server.h", true},
        {"apiserver/serve_command.cpp", "verdict/verdict.h", true},
        {"api/hf_api.cpp", "webapi/any.h", true},
        {"api/hf_api.cpp", "apiserver/web/envelope.h", false},
        {"webapi/any.cpp", "util/hex.h", true},
        {"webapi/any.cpp", "api/api_refusal.h", false},
        {"app/gloamtest_dialog.cpp", "platform/socket.h", true},
        {"app/gloamtest_dialog.cpp", "apiserver/store/api_database.h", false},
        {"verdict/capability_flags.cpp", "glload/gl_version.h", true},
        {"verdict/capability_flags.cpp", "glload/gl_loader.h", false},
        {"glload/gl_loader.cpp", "verdict/verdict.h", false},
        {"net/url.cpp", "api/api_refusal.h", false},
        {"util/hex.h", "platform/socket.h", false},
        {"platform/posix_socket.cpp", "tests/support/slow_build.h", false},
        {"newfolder/file.cpp", "util/hex.h", false},
        {"tests/apiserver/units_test.cpp", "apiserver/web/envelope.h", true},
        {"fuzz/fuzz_base64.cpp", "apiserver/signin/basic_auth.h", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LayerAllows(c.from, c.included), c.allowed) << c.from << " -> " << c.included;
    }
}

// The cycle finder on small graphs of made-up files.
TEST(IncludeCycles, AreFoundWhereverTheyClose) {
    const struct {
        const char* name;
        CIncludeGraph graph;
        std::vector<std::string> cycle;  // as FindIncludeCycle reports it
    } cases[] = {
        {"none", {{"a.h", {}}}, {}},
        {"a diamond",
         {{"a.h", {"b.h", "c.h"}}, {"b.h", {"d.h"}}, {"c.h", {"d.h"}}, {"d.h", {}}},
         {}},
        {"a file including itself", {{"a.h", {"a.h"}}}, {"a.h", "a.h"}},
        {"two files", {{"a.h", {"b.h"}}, {"b.h", {"a.h"}}}, {"a.h", "b.h", "a.h"}},
        {"a cycle below the start",
         {{"a.cpp", {"b.h"}}, {"b.h", {"c.h"}}, {"c.h", {"d.h"}}, {"d.h", {"b.h"}}},
         {"b.h", "c.h", "d.h", "b.h"}},
        {"a cycle reached from a later start",
         {{"a.h", {}}, {"b.cpp", {"m.h"}}, {"m.h", {"n.h"}}, {"n.h", {"m.h"}}},
         {"m.h", "n.h", "m.h"}},
        {"through a file without its own entry", {{"a.h", {"b.h"}}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindIncludeCycle(c.graph), c.cycle) << c.name;
    }
}

}  // namespace
