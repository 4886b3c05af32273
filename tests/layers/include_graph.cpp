#include "tests/layers/include_graph.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const kSourceExtensions[] = {".h", ".hpp", ".c", ".cc", ".cpp"};

bool IsSource(const fs::path& path) {
    for (const char* extension : kSourceExtensions) {
        if (path.extension() == extension) {
            return true;
        }
    }
    return false;
}

// The folder holds no sources of the tree: a hidden one (.git, a state
// folder) or a build tree, whose generated files are not the project's.
bool LeftOut(const fs::path& folder) {
    std::error_code ignored;
    return folder.filename().string().front() == '.' ||
           fs::exists(folder / "CMakeCache.txt", ignored);
}

// The name between the quotes of an `#include "name"` line; false for any
// other line (system headers in angle brackets included).
bool QuotedInclude(const std::string& line, std::string& name) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') {
        return false;
    }
    at = line.find_first_not_of(" \t", at + 1);
    const std::string keyword = "include";
    if (at == std::string::npos || line.compare(at, keyword.size(), keyword) != 0) {
        return false;
    }
    at = line.find_first_not_of(" \t", at + keyword.size());
    if (at == std::string::npos || line[at] != '"') {
        return false;
    }
    size_t end = line.find('"', at + 1);
    if (end == std::string::npos) {
        return false;
    }
    name = line.substr(at + 1, end - at - 1);
    return true;
}

// `path` relative to `root`, '/'-separated; empty when it is not a file.
std::string TreePath(const fs::path& root, const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return std::string();
    }
    return path.lexically_normal().lexically_relative(root).generic_string();
}

}  // namespace

bool ReadIncludeGraph(const std::string& rootText, CIncludeGraph& out, std::string& error) {
    out.clear();
    const fs::path root = fs::path(rootText).lexically_normal();
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec);
    if (ec) {
        error = "cannot read " + rootText + ": " + ec.message();
        return false;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            error = "cannot read " + it->path().string() + ": " + ec.message();
            return false;
        }
        const fs::path path = it->path();
        if (it->is_directory(ec)) {
            if (LeftOut(path)) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (!IsSource(path)) {
            continue;
        }
        std::ifstream file(path);
        if (!file) {
            error = "cannot read " + path.string();
            return false;
        }
        std::set<std::string>& includes = out[TreePath(root, path)];
        std::string line;
        std::string name;
        while (std::getline(file, line)) {
            if (!QuotedInclude(line, name)) {
                continue;
            }
            std::string found = TreePath(root, path.parent_path() / name);
            if (found.empty()) {
                found = TreePath(root, root / name);
            }
            if (!found.empty()) {
                includes.insert(found);
            }
        }
    }
    return true;
}

std::vector<std::string> FindIncludeCycle(const CIncludeGraph& graph) {
    enum EMark { kUnseen, kOnPath, kDone };
    std::map<std::string, EMark> marks;
    // A depth-first walk without recursion: each step is a file and the next
    // of its includes to follow.
    struct SStep {
        const std::string* file;
        std::set<std::string>::const_iterator next;
        std::set<std::string>::const_iterator end;
    };
    static const std::set<std::string> kNone;
    auto includesOf = [&graph](const std::string& file) -> const std::set<std::string>& {
        auto it = graph.find(file);
        return it == graph.end() ? kNone : it->second;
    };
    for (const auto& start : graph) {
        if (marks[start.first] != kUnseen) {
            continue;
        }
        std::vector<SStep> path;
        auto enter = [&](const std::string& file) {
            marks[file] = kOnPath;
            const std::set<std::string>& includes = includesOf(file);
            path.push_back(SStep{&file, includes.begin(), includes.end()});
        };
        enter(start.first);
        while (!path.empty()) {
            SStep& step = path.back();
            if (step.next == step.end) {
                marks[*step.file] = kDone;
                path.pop_back();
                continue;
            }
            const std::string& included = *step.next++;
            EMark mark = marks[included];
            if (mark == kOnPath) {
                std::vector<std::string> cycle;
                bool inCycle = false;
                for (const SStep& s : path) {
                    inCycle = inCycle || *s.file == included;
                    if (inCycle) {
                        cycle.push_back(*s.file);
                    }
                }
                cycle.push_back(included);
                return cycle;
            }
            if (mark == kUnseen) {
                enter(included);
            }
        }
    }
    return {};
}
