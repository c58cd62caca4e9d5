/*
 * Shell helpers for the editor's screenshot tests. Each shell command line is built from
 * single-quoted words. RunUnderVirtualDisplay adds the folder variable and passes this test
 * program to RunOnVirtualDisplay, which runs it under xvfb-run. ShootScreen saves the root window
 * with import. Pixel checks are Python scripts that are written into the test folder, run by
 * /usr/bin/python3, and whose printed numbers are read back. ShootMenuEntries must run first,
 * because MenuEntryLooks reads the entries.txt and menu.png it leaves.
 */
#include "Screenshots.h"

#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace shots {

namespace {

// Quoted for the shell: the test folders hold no quote, but a path must never split into words.
std::string Quoted(std::string_view text)
{
    // Each embedded quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool HasTool(std::string_view tool)
{
    // command -v exits with 0 only when the shell can find the name.
    return std::system(("command -v " + Quoted(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

std::string MissingTool(std::initializer_list<const char*> tools, bool needsPillow)
{
    // Tools are checked in the order given, and the first one missing is returned; Pillow is
    // checked only once all of them are present.
    for (const char* tool : tools)
        if (!HasTool(tool)) return tool;
    if (needsPillow && std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
        return "python3-pil";
    return {};
}

fs::path FreshFolder(std::string_view name)
{
    const fs::path folder = fs::path(SC_BINARY_DIR) / "tests" / fs::path(name);
    // Earlier runs' pictures and logs are removed, so that a stale file cannot stand in for one
    // this run failed to write.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

bool RunOnVirtualDisplay(const std::vector<std::string>& command, const fs::path& log,
                         const TDisplay& display)
{
    // Parallel test programs each pick their own display number; -a moves on from one that is taken.
    const std::string serverNumber = std::to_string(100 + (getpid() + 300) % 800);
    // The assignments go before xvfb-run on the shell line, so they reach it and the program it
    // starts; a pair ("A", "x y") adds A='x y'.
    std::string environment;
    for (const auto& [name, value] : display.Environment) environment += name + '=' + Quoted(value) + ' ';
    // For example, 1600x1000 with BlackRoot gives "-screen 0 1600x1000x24 -br".
    const std::string server = "-screen 0 " + std::to_string(display.Width) + 'x' +
                               std::to_string(display.Height) + "x24" + (display.BlackRoot ? " -br" : "");
    // The X platform's own libraries keep a little memory for the life of the process; leaks are not this
    // run's concern.
    std::string line = environment + "ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb xvfb-run -a -n " +
                       serverNumber + " -s " + Quoted(server);
    // Each word is quoted separately, so a path with spaces stays one argument; the log gets both
    // stdout and stderr.
    for (const std::string& word : command) line += ' ' + Quoted(word);
    line += " > " + Quoted(log.string()) + " 2>&1";
    return std::system(line.c_str()) == 0;
}

bool RunUnderVirtualDisplay(const fs::path& folder, std::string_view folderVariable, std::string_view filter,
                            const TDisplay& display)
{
    // The caller's display is copied and left unchanged; the folder variable is put first among
    // the assignments.
    TDisplay withFolder = display;
    withFolder.Environment.insert(withFolder.Environment.begin(),
                                  {std::string(folderVariable), folder.string()});
    // /proc/self/exe is this test program; the flag lets a filter that names a DISABLED_ case
    // actually run it.
    return RunOnVirtualDisplay({fs::read_symlink("/proc/self/exe").string(),
                                "--gtest_filter=" + std::string(filter), "--gtest_also_run_disabled_tests"},
                               folder / "run.log", withFolder);
}

bool RunUnderVirtualDisplay(const fs::path& folder, std::string_view folderVariable, std::string_view filter,
                            int width, int height)
{
    // Uses the default TDisplay: no extra variables and the grey root.
    return RunUnderVirtualDisplay(folder, folderVariable, filter, TDisplay{.Width = width, .Height = height});
}

bool ShowOverTheScreen(QWidget& window, const int& startPageRuns)
{
    window.showMaximized();
    // The window must be exposed before screen() can give the screen it is on.
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    window.setGeometry(window.screen()->availableGeometry());
    // startPageRuns is read by reference on every poll, so the caller's counter is seen as it
    // changes; this is false if the counter does not reach exactly 1 before qWaitFor's timeout.
    return QTest::qWaitFor([&startPageRuns] { return startPageRuns == 1; });
}

std::string ScreenRect(const QWidget& widget)
{
    const qreal scale = widget.devicePixelRatioF();
    const QPoint at = widget.mapToGlobal(QPoint(0, 0));
    const auto px = [scale](int v) { return std::to_string(qRound(v * scale)); };
    // Right and bottom are inclusive: a 50x30 widget at (10,20) with scale 2 gives "20 40 118 98".
    return px(at.x()) + ' ' + px(at.y()) + ' ' + px(at.x() + widget.width() - 1) + ' ' +
           px(at.y() + widget.height() - 1);
}

bool ShootScreen(const fs::path& picture)
{
    return std::system(("import -window root " + Quoted(picture.string())).c_str()) == 0;
}

namespace {

// The command that runs the script, written into the folder, with its arguments.
std::string PythonCommand(const fs::path& folder, std::string_view name, std::string_view script,
                          const std::vector<std::string>& arguments)
{
    const fs::path file = folder / fs::path(name);
    // Each call rewrites the script file, replacing any earlier one with the same name.
    std::ofstream(file) << script;
    std::string command = "/usr/bin/python3 " + Quoted(file.string());
    for (const std::string& argument : arguments) command += ' ' + Quoted(argument);
    return command;
}

}  // namespace

int RunPython(const fs::path& folder, std::string_view name, std::string_view script,
              const std::vector<std::string>& arguments)
{
    // What the script prints stays beside the pictures, for a person to read when a check fails.
    const fs::path log = folder / (std::string(name) + ".log");
    const int status = std::system(
        (PythonCommand(folder, name, script, arguments) + " > " + Quoted(log.string()) + " 2>&1").c_str());
    // std::system returns a wait status; a shell killed by a signal gives -1 instead of an exit
    // code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PythonOutput(const fs::path& folder, std::string_view name, std::string_view script,
                         const std::vector<std::string>& arguments)
{
    return CommandOutput(PythonCommand(folder, name, script, arguments));
}

std::string CommandOutput(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    // A failed popen gives the same empty string as a command that prints nothing.
    if (pipe == nullptr) return {};
    std::string output;
    char buffer[256];
    // Reads until fread returns 0; pclose's status is not looked at.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// A pixel counts as light above 200 and as dark below 100 in greyscale; a box with no width or
// height prints "0 0".
const char* const kMenuEntryLooks = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('L')
px = im.load()
for line in open(sys.argv[2]):
    x, y, w, h = map(int, line.split())
    if w <= 0 or h <= 0:
        print(0, 0); continue
    cells = [px[i, j] for j in range(y, y + h) for i in range(x, x + w)]
    print(sum(c > 200 for c in cells) / len(cells), sum(c < 100 for c in cells))
)";

bool ShootMenuEntries(const QMenu& menu, const std::filesystem::path& folder,
                      const std::function<bool(const QAction&)>& keep)
{
    std::ofstream places(folder / "entries.txt");
    for (QAction* action : menu.actions()) {
        // An empty keep takes every entry.
        if (keep && !keep(*action)) continue;
        // A hidden entry has no place: its line reads as an entry with neither ground nor text.
        const QRect place = action->isVisible() ? menu.actionGeometry(action) : QRect();
        const QPoint at = menu.mapToGlobal(place.topLeft());
        places << at.x() << " " << at.y() << " " << place.width() << " " << place.height() << "\n";
    }
    // Closed here so the places are written out before the script reads them.
    places.close();
    return ShootScreen(folder / "menu.png");
}

std::vector<TEntryLooks> MenuEntryLooks(const std::filesystem::path& folder)
{
    std::istringstream found(
        PythonOutput(folder, "entries.py", kMenuEntryLooks,
                     {(folder / "menu.png").string(), (folder / "entries.txt").string()}));
    std::vector<TEntryLooks> looks;
    // One TEntryLooks is read for each pair the script printed, until parsing stops.
    for (TEntryLooks entry; found >> entry.Light >> entry.Dark;) looks.push_back(entry);
    return looks;
}

namespace {

// Each colour "#RRGGBB" is read from the hex pairs at offsets 1, 3 and 5; every pixel of the
// picture is tested against each colour.
const char* const kColourBoxes = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
px = im.load()
w, h = im.size
for colour, tolerance in zip(sys.argv[2::2], sys.argv[3::2]):
    want = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
    t = int(tolerance)
    hits = [(x, y) for y in range(h) for x in range(w) if max(abs(a - b) for a, b in zip(px[x, y], want)) <= t]
    if not hits:
        print('0 0 0 0 0')
        continue
    xs = [p[0] for p in hits]; ys = [p[1] for p in hits]
    print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, len(hits))
)";

}  // namespace

std::vector<TColourBox> ColourBoxes(const std::filesystem::path& picture, std::vector<TColourWanted> wanted)
{
    std::vector<std::string> arguments{picture.string()};
    // Arguments go in pairs after the picture: {"#FF0000", 10} adds "#FF0000" and "10".
    for (const TColourWanted& w : wanted) {
        arguments.emplace_back(w.Colour);
        arguments.push_back(std::to_string(w.Tolerance));
    }
    // The script is written into the picture's own folder.
    std::istringstream found(PythonOutput(picture.parent_path(), "colour-boxes.py", kColourBoxes, arguments));
    std::vector<TColourBox> boxes;
    for (TColourBox box; found >> box.Left >> box.Top >> box.Width >> box.Height >> box.Count;)
        boxes.push_back(box);
    // If the script printed fewer lines, the missing boxes stay all zero; any extra lines are
    // dropped.
    boxes.resize(wanted.size());
    return boxes;
}

}  // namespace shots
