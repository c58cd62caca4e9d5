// The editor's commands run without a display: they include no widget header and reach prompts, modal
// windows, the clock and waits only through the editor's services.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Qt Core headers are allowed; these belong to the widget and GUI modules, or run a modal loop.
bool IsForbidden(const std::string& line)
{
    static const char* const kIncludes[] = {
        "QtWidgets", "QtGui", "QWidget", "QApplication", "QGuiApplication", "QMessageBox", "QFileDialog",
        "QComboBox", "QAction", "QMainWindow", "QDialog", "QClipboard", "QCursor", "QDesktopServices",
        "QPrinter", "QProcess", "editor/panels", "editor/dialogs", "editor/unitMain", "engine/widgets",
        "content/ui"};
    static const char* const kCalls[] = {"exec()", "currentDateTime", "processEvents", "QMessageBox::"};
    const size_t hash = line.find_first_not_of(" \t");
    if (hash != std::string::npos && line[hash] == '#' && line.find("include", hash) != std::string::npos) {
        const size_t open = line.find_first_of("<\"", hash);
        for (const char* name : kIncludes)
            if (open != std::string::npos && line.compare(open + 1, std::strlen(name), name) == 0) return true;
    }
    for (const char* call : kCalls)
        if (line.find(call) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(EditorLayering, CommandsUseNoWidgetsAndNoModalCalls)
{
    std::vector<std::string> offenders;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(SC_SOURCE_DIR) / "editor/commands")) {
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line))
            if (IsForbidden(line)) offenders.push_back(entry.path().string() + ": " + line);
    }
    EXPECT_TRUE(offenders.empty()) << offenders.front();
}
