// Includes run downward only: the frame, the commands and the models use no widgets and run no modal loop,
// the commands plug into the frame and the models run the commands, never the other way; the panels and the
// dialogs talk to them and never to each other, and the content layer knows nothing of the editor.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Qt Core headers are allowed in the frame, the commands and the models; these belong to the widget and GUI modules, or run a modal
// loop.
const std::vector<std::string> kWidgetHeaders = {
    "QtWidgets",   "QtGui",          "QWidget",   "QApplication",     "QGuiApplication",
    "QMessageBox", "QFileDialog",    "QComboBox", "QAction",          "QMainWindow",
    "QDialog",     "QClipboard",     "QCursor",   "QDesktopServices", "QPrinter",
    "QProcess",    "engine/widgets", "content/ui"};
const std::vector<std::string> kModalCalls = {"exec()", "currentDateTime", "processEvents", "QMessageBox::"};

struct TRule {
    const char* Folder;
    bool Recursive;
    std::vector<std::string> ForbiddenIncludes;
    std::vector<std::string> ForbiddenCalls;
};

std::vector<TRule> Rules()
{
    // Each windowless room may not include the widget headers nor any room above it.
    const auto mayNot = [](std::initializer_list<const char*> upper) {
        std::vector<std::string> forbidden = kWidgetHeaders;
        forbidden.insert(forbidden.end(), upper.begin(), upper.end());
        for (const char* window : {"editor/panels", "editor/dialogs", "editor/unitMain", "editor/DeclaredNames"})
            forbidden.push_back(window);
        return forbidden;
    };
    return {
        {"editor/frame", true, mayNot({"editor/commands", "editor/models"}), kModalCalls},
        {"editor/commands", true, mayNot({"editor/models"}), kModalCalls},
        {"editor/models", true, mayNot({}), kModalCalls},
        {"editor/panels", true, {"editor/dialogs", "editor/unitMain", "editor/DeclaredNames"}, {}},
        {"editor/dialogs", true, {"editor/panels", "editor/unitMain", "editor/DeclaredNames"}, {}},
        {"content/ui", true, {"editor/"}, {}},
        {"content", false, {"editor/", "content/ui"}, {}},
    };
}

// The path a line includes, or "" when it is no include.
std::string IncludedPath(const std::string& line)
{
    const size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line[hash] != '#' || line.find("include", hash) == std::string::npos)
        return "";
    const size_t open = line.find_first_of("<\"", hash);
    if (open == std::string::npos) return "";
    const size_t close = line.find_first_of(">\"", open + 1);
    return line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

std::vector<fs::path> SourcesOf(const TRule& rule)
{
    const fs::path root = fs::path(SC_SOURCE_DIR) / rule.Folder;
    std::vector<fs::path> files;
    const auto take = [&](const fs::directory_entry& entry) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    };
    if (rule.Recursive)
        for (const auto& entry : fs::recursive_directory_iterator(root)) take(entry);
    else
        for (const auto& entry : fs::directory_iterator(root)) take(entry);
    return files;
}

std::vector<std::string> Offenders(const TRule& rule)
{
    std::vector<std::string> offenders;
    for (const fs::path& file : SourcesOf(rule)) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            const std::string included = IncludedPath(line);
            for (const std::string& name : rule.ForbiddenIncludes)
                if (!included.empty() && included.rfind(name, 0) == 0)
                    offenders.push_back(file.string() + ": " + line);
            for (const std::string& call : rule.ForbiddenCalls)
                if (included.empty() && line.find(call) != std::string::npos)
                    offenders.push_back(file.string() + ": " + line);
        }
    }
    return offenders;
}

}  // namespace

TEST(EditorLayering, IncludesRunDownwardOnly)
{
    for (const TRule& rule : Rules()) {
        const std::vector<std::string> offenders = Offenders(rule);
        EXPECT_TRUE(offenders.empty()) << rule.Folder << ": " << offenders.front();
    }
}

TEST(EditorLayering, TheRuleSeesAForbiddenInclude)
{
    EXPECT_EQ(IncludedPath("#include <QWidget>"), "QWidget");
    EXPECT_EQ(IncludedPath("  #  include \"editor/panels/Ribbon.h\" // why"), "editor/panels/Ribbon.h");
    EXPECT_EQ(IncludedPath("// #include is how a file names another"), "");
}
