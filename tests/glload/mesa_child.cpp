/*
 * Runs a callback in a forked child under one Mesa setting and brings its named strings back
 * through a pipe, and parses what glxinfo prints under the same setting. SettingEnvironment
 * decides the variables for both routes: the child takes them as environment edits, glxinfo as
 * arguments to env. Results cross the pipe as text, so the encoder and decoder have to stay exact
 * inverses. The parent reads to end of file, then reaps the child, and decodes only after a zero
 * exit status.
 */
#include "tests/glload/mesa_child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "tests/support/child_process.h"

namespace {

// A child that takes longer than this is killed (llvmpipe needs well under
// a second; the sanitizer build is slower).
constexpr unsigned kChildSeconds = 120;
constexpr const char kVersionVariable[] = "MESA_GL_VERSION_OVERRIDE";
constexpr const char kExtensionVariable[] = "MESA_EXTENSION_OVERRIDE";

// The setting as edits of the test's environment: both variables removed,
// then the given ones set.
CChildEnvironment SettingEnvironment(const CMesaSetting& setting) {
    CChildEnvironment environment;
    // An override inherited from the test's own environment would otherwise leak into a setting
    // that leaves it null.
    environment.unset = {kVersionVariable, kExtensionVariable};
    if (setting.versionOverride != nullptr) {
        environment.set[kVersionVariable] = setting.versionOverride;
    }
    if (setting.extensionOverride != nullptr) {
        environment.set[kExtensionVariable] = setting.extensionOverride;
    }
    return environment;
}

// One field per line: the name, a tab, the value with backslashes and line
// feeds escaped.
std::string EncodeFields(const CChildFields& fields) {
    std::string text;
    for (const auto& field : fields) {
        // Only the value is escaped, so a field name must hold no tab or line feed.
        text += field.first + "\t";
        for (char c : field.second) {
            text += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
        }
        text += "\n";
    }
    return text;
}

// Takes each escape pair whole, left to right: an escaped backslash followed by n becomes a
// backslash and an n, not a line feed. A lone backslash at the end is kept.
std::string Unescape(const std::string& value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
            text += value[i] == 'n' ? '\n' : value[i];
        } else {
            text += value[i];
        }
    }
    return text;
}

CChildFields DecodeFields(const std::string& text) {
    CChildFields fields;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Splitting at the first tab lets values contain tabs themselves.
        size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            fields[line.substr(0, tab)] = Unescape(line.substr(tab + 1));
        }
    }
    return fields;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may accept only part of the text, so each pass continues from what was already
        // written.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// glxinfo prints a list as comma-separated names on indented lines.
std::vector<std::string> ReadIndentedList(std::istream& in) {
    std::vector<std::string> names;
    std::string line;
    // Peeking leaves the first unindented line in the stream, so the caller still sees a header
    // that follows the list directly.
    while (in.peek() == ' ' && std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (!word.empty() && word.back() == ',') {
                word.pop_back();
            }
            if (!word.empty()) {
                names.push_back(word);
            }
        }
    }
    return names;
}

// Returns an empty string both for another label and for a label with no value; the caller treats
// the two alike.
std::string ValueAfter(const std::string& line, const std::string& label) {
    return line.compare(0, label.size(), label) == 0 ? line.substr(label.size()) : std::string();
}

}  // namespace

bool RunInMesaChild(const CMesaSetting& setting, const std::function<CChildFields()>& work,
                    CChildFields* fields, std::string* error) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return false;
    }
    CTiedChildOptions options;
    options.environment = SettingEnvironment(setting);
    const pid_t pid = StartTiedChild(options, [&]() {
        close(pipeFds[0]);
        // The parent's read has no timeout of its own; this alarm ends a hung child, which closes
        // the pipe.
        alarm(kChildSeconds);
        return WriteAll(pipeFds[1], EncodeFields(work())) ? 0 : 1;
    });
    // While the parent held this write end, its read loop would never reach end of file.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        *error = "fork failed";
        return false;
    }
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Reading comes before waitpid because a child blocked on a full pipe could not exit.
    while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A killed child may have sent partial text, so *fields stays untouched on failure. Exit code
    // 1 shows up as wait status 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "child failed with wait status " + std::to_string(status);
        return false;
    }
    *fields = DecodeFields(text);
    return true;
}

CGlxinfoReport RunGlxinfo(const CMesaSetting& setting) {
    // env applies the setting, as the child's environment does for the work.
    const std::vector<std::string> argv = CommandUnderSetting(setting, {"glxinfo"});
    CGlxinfoReport report;
    CProcessResult result;
    report.ok = RunProcess(argv, "", result, kChildSeconds * 1000) && result.exitCode == 0;

    std::istringstream in(result.out);
    std::string line;
    while (std::getline(in, line)) {
        // Headers match whole lines, so a list printed under a core profile header is not taken
        // for this one.
        if (line == "GLX extensions:") {
            report.glxExtensions = ReadIndentedList(in);
        } else if (line == "OpenGL extensions:") {
            report.glExtensions = ReadIndentedList(in);
        } else if (!ValueAfter(line, "OpenGL vendor string: ").empty()) {
            report.vendor = ValueAfter(line, "OpenGL vendor string: ");
        } else if (!ValueAfter(line, "OpenGL renderer string: ").empty()) {
            report.renderer = ValueAfter(line, "OpenGL renderer string: ");
        } else if (!ValueAfter(line, "OpenGL version string: ").empty()) {
            report.version = ValueAfter(line, "OpenGL version string: ");
        } else if (!ValueAfter(line, "OpenGL core profile version string: ").empty()) {
            report.coreVersion = ValueAfter(line, "OpenGL core profile version string: ");
        }
    }
    return report;
}

std::vector<std::string> CommandUnderSetting(const CMesaSetting& setting,
                                             const std::vector<std::string>& command) {
    std::vector<std::string> argv = {"/usr/bin/env", "-u", kVersionVariable, "-u",
                                     kExtensionVariable};
    // Version "3.0" with a null extension override adds just MESA_GL_VERSION_OVERRIDE=3.0. The -u
    // names above are written out separately from SettingEnvironment's unset list, so a new
    // variable belongs in both.
    for (const auto& variable : SettingEnvironment(setting).set) {
        argv.push_back(variable.first + "=" + variable.second);
    }
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

// SplitNames restores the list only if no name is empty or contains whitespace.
std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        names.push_back(word);
    }
    return names;
}

// Sorts its own copy and keeps duplicates, so comparing two results ignores order but not repeats.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}
