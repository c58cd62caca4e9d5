// Includes run downward only: the frame, the commands and the models use no widgets and run no modal loop,
// the commands plug into the frame and the models run the commands, never the other way; the panels and the
// dialogs talk to them and never to each other, and the content layer knows nothing of the editor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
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

// The units of one folder (X.h and X.cpp are one unit) and the units of the same folder each includes.
using TUnitGraph = std::map<std::string, std::set<std::string>>;

TUnitGraph UnitGraphOf(const char* folder)
{
    const std::string prefix = std::string(folder) + "/";
    TUnitGraph graph;
    for (const auto& entry : fs::directory_iterator(fs::path(SC_SOURCE_DIR) / folder)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string unit = entry.path().stem().string();
        std::set<std::string>& includes = graph[unit];
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string included = IncludedPath(line);
            if (included.rfind(prefix, 0) != 0 || included.find('/', prefix.size()) != std::string::npos) continue;
            const std::string other = fs::path(included).stem().string();
            if (other != unit) includes.insert(other);
        }
    }
    return graph;
}

// One cycle of the graph as the units along it, the first one again at the end; empty when there is none.
std::vector<std::string> CycleOf(const TUnitGraph& graph)
{
    enum class TMark { Open, Done };
    std::map<std::string, TMark> marks;
    std::vector<std::string> path;
    std::vector<std::string> cycle;
    const auto visit = [&](const auto& self, const std::string& unit) -> bool {
        marks[unit] = TMark::Open;
        path.push_back(unit);
        const auto found = graph.find(unit);
        if (found != graph.end())
            for (const std::string& next : found->second) {
                const auto mark = marks.find(next);
                if (mark == marks.end()) {
                    if (self(self, next)) return true;
                } else if (mark->second == TMark::Open) {
                    cycle.assign(std::find(path.begin(), path.end(), next), path.end());
                    cycle.push_back(next);
                    return true;
                }
            }
        path.pop_back();
        marks[unit] = TMark::Done;
        return false;
    };
    for (const auto& [unit, includes] : graph)
        if (!marks.contains(unit) && visit(visit, unit)) break;
    return cycle;
}

std::string Joined(const std::vector<std::string>& units)
{
    std::string text;
    for (const std::string& unit : units) text += (text.empty() ? "" : " -> ") + unit;
    return text;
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

// A unit that includes one above it, which includes it back, can only be built and read together with it:
// the commands and the models each stand in layers, a lower unit reaching a higher one through the frame.
TEST(EditorLayering, NoUnitOfARoomIncludesItselfBackThroughOthers)
{
    for (const char* folder : {"editor/commands", "editor/models"}) {
        const TUnitGraph graph = UnitGraphOf(folder);
        EXPECT_GT(graph.size(), 3u) << folder;
        EXPECT_EQ(Joined(CycleOf(graph)), "") << folder;
    }
}

TEST(EditorLayering, TheCycleRuleSeesACycle)
{
    const TUnitGraph cyclic = {{"A", {"B"}}, {"B", {"C"}}, {"C", {"A", "D"}}, {"D", {}}};
    EXPECT_EQ(Joined(CycleOf(cyclic)), "A -> B -> C -> A");
    const TUnitGraph layered = {{"A", {"B", "C"}}, {"B", {"C"}}, {"C", {}}};
    EXPECT_EQ(Joined(CycleOf(layered)), "");
}
