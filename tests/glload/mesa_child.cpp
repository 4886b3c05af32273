#include "tests/glload/mesa_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// A child that takes longer than this is killed (llvmpipe needs well under
// a second; the sanitizer build is slower).
constexpr unsigned kChildSeconds = 120;
constexpr const char kVersionVariable[] = "MESA_GL_VERSION_OVERRIDE";
constexpr const char kExtensionVariable[] = "MESA_EXTENSION_OVERRIDE";

void ApplySetting(const CMesaSetting& setting) {
    unsetenv(kVersionVariable);
    unsetenv(kExtensionVariable);
    if (setting.versionOverride != nullptr) {
        setenv(kVersionVariable, setting.versionOverride, 1);
    }
    if (setting.extensionOverride != nullptr) {
        setenv(kExtensionVariable, setting.extensionOverride, 1);
    }
}

// One field per line: the name, a tab, the value with backslashes and line
// feeds escaped.
std::string EncodeFields(const CChildFields& fields) {
    std::string text;
    for (const auto& field : fields) {
        text += field.first + "\t";
        for (char c : field.second) {
            text += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
        }
        text += "\n";
    }
    return text;
}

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

std::string ValueAfter(const std::string& line, const std::string& label) {
    return line.compare(0, label.size(), label) == 0 ? line.substr(label.size()) : std::string();
}

}  // namespace

bool RunInMesaChild(const CMesaSetting& setting, const std::function<CChildFields()>& work,
                    CChildFields* fields, std::string* error) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        *error = "pipe failed";
        return false;
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        *error = "fork failed";
        return false;
    }
    if (pid == 0) {
        close(pipeFds[0]);
        alarm(kChildSeconds);
        ApplySetting(setting);
        bool written = WriteAll(pipeFds[1], EncodeFields(work()));
        // _exit: the child must not run the test framework's exit handlers.
        _exit(written ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "child failed with wait status " + std::to_string(status);
        return false;
    }
    *fields = DecodeFields(text);
    return true;
}

CGlxinfoReport RunGlxinfo(const CMesaSetting& setting) {
    std::string command = "env -u ";
    command += kVersionVariable;
    command += " -u ";
    command += kExtensionVariable;
    if (setting.versionOverride != nullptr) {
        command += std::string(" ") + kVersionVariable + "='" + setting.versionOverride + "'";
    }
    if (setting.extensionOverride != nullptr) {
        command += std::string(" ") + kExtensionVariable + "='" + setting.extensionOverride + "'";
    }
    command += " glxinfo 2>/dev/null";
    CGlxinfoReport report;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return report;
    }
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        output.append(buffer, n);
    }
    report.ok = pclose(pipe) == 0;

    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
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
        }
    }
    return report;
}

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

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}
