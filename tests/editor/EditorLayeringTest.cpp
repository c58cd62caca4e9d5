// The editor's commands run without a display: they include no widget header and reach prompts, modal
// windows, the clock and waits only through the editor's services.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(EditorLayering, CommandsUseNoWidgetsAndNoModalCalls)
{
    // Qt Core headers are allowed; these belong to the widget and GUI modules, or run a modal loop.
    const std::regex forbidden(
        R"(#\s*include\s*[<"](QtWidgets|QtGui|QWidget|QApplication|QGuiApplication|QMessageBox|QFileDialog|)"
        R"(QComboBox|QAction|QMainWindow|QDialog|QClipboard|QCursor|QDesktopServices|QPrinter|QProcess|)"
        R"(editor/panels|editor/dialogs|editor/unitMain|engine/widgets|content/ui)|)"
        R"(\bexec\(\)|currentDateTime|processEvents|QMessageBox::)");
    std::vector<std::string> offenders;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(SC_SOURCE_DIR) / "editor/commands")) {
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line))
            if (std::regex_search(line, forbidden)) offenders.push_back(entry.path().string() + ": " + line);
    }
    EXPECT_TRUE(offenders.empty()) << offenders.front();
}
