#pragma once
// What every screenshot test of the editor does the same way: a hidden case of this test program runs again
// under a virtual display (xvfb-run), shows the window as the program does and shoots the screen with
// ImageMagick's import; the visible case then has Pillow, not this program, judge the pixels. The pictures
// stay under the build folder (tests/<name>) for a person to look at.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace shots {

// The first of the tools that is not installed (Pillow counts as "python3-pil"), or empty when all are.
std::string MissingTool(std::initializer_list<const char*> tools = {"xvfb-run", "import", "/usr/bin/python3"},
                        bool needsPillow = true);

// An empty folder for one test's pictures: the build folder's tests/<name>.
std::filesystem::path FreshFolder(std::string_view name);

// How the virtual display and the hidden case's environment are set up.
struct TDisplay {
    int Width = 1600;
    int Height = 1000;
    // A black root window instead of X's grey weave, so that a picture tells windows from the root.
    bool BlackRoot = false;
    // Variables for the hidden case besides the folder's, as (name, value).
    std::vector<std::pair<std::string, std::string>> Environment{};
};

// Runs `command`, its words each quoted for the shell, on a virtual display with the display's environment;
// its output goes to `log`. True when it exited with 0. For a program or script other than this test program.
bool RunOnVirtualDisplay(const std::vector<std::string>& command, const std::filesystem::path& log,
                         const TDisplay& display);

// Runs the hidden case `filter` of this test program on a virtual display, with the environment variable
// `folderVariable` naming `folder`; its output goes to folder/run.log. True when it passed.
bool RunUnderVirtualDisplay(const std::filesystem::path& folder, std::string_view folderVariable,
                            std::string_view filter, const TDisplay& display);
bool RunUnderVirtualDisplay(const std::filesystem::path& folder, std::string_view folderVariable,
                            std::string_view filter, int width = 1600, int height = 1000);

// Shows the main window over the whole screen as the program does (a virtual display has no window manager
// to maximise it), and waits until its start page has run once. True when it did.
bool ShowOverTheScreen(QWidget& window, const int& startPageRuns);

// Where a widget stands on the screen, in device pixels: "left top right bottom", one argument for a script.
std::string ScreenRect(const QWidget& widget);

// The screen as the X server shows it, saved by ImageMagick's import. True when import succeeded.
bool ShootScreen(const std::filesystem::path& picture);

// What a shell command prints on its standard output.
std::string CommandOutput(const std::string& command);

// Writes `script` into folder/name and runs it with the system's python3 and the given arguments; its
// exit code. What it prints goes to folder/name.log.
int RunPython(const std::filesystem::path& folder, std::string_view name, std::string_view script,
              const std::vector<std::string>& arguments);
// The same, for what the script prints.
std::string PythonOutput(const std::filesystem::path& folder, std::string_view name, std::string_view script,
                         const std::vector<std::string>& arguments);

// A script for PythonOutput: for each "left top width height" line of the file argv[2], the share of those
// pixels of the picture argv[1] that are light (a menu's ground) and the number of dark ones (its text).
extern const char* const kMenuEntryLooks;

// Writes folder/entries.txt for kMenuEntryLooks, a line for each of the menu's entries that `keep` takes
// (all without it), and shoots the screen into folder/menu.png. True when the shot was taken.
bool ShootMenuEntries(const QMenu& menu, const std::filesystem::path& folder,
                      const std::function<bool(const QAction&)>& keep = {});
// What kMenuEntryLooks says of each entry of folder/menu.png: its light share and its number of dark pixels.
struct TEntryLooks {
    double Light = 0;
    int Dark = 0;
};
std::vector<TEntryLooks> MenuEntryLooks(const std::filesystem::path& folder);

// The box of a picture's pixels whose every channel lies within Tolerance of Colour ("#RRGGBB"), as Pillow
// finds it, and how many there are; all 0 when there is none.
struct TColourBox {
    int Left = 0, Top = 0, Width = 0, Height = 0, Count = 0;
    int Right() const { return Left + Width - 1; }
    int Bottom() const { return Top + Height - 1; }
};
struct TColourWanted {
    const char* Colour;
    int Tolerance;
};
std::vector<TColourBox> ColourBoxes(const std::filesystem::path& picture, std::vector<TColourWanted> wanted);

}  // namespace shots
