#pragma once
// What the editor's commands need of the world outside the document: prompts, modal windows, settings,
// waits, the clock, the cursor and the clipboard. The program builds the Qt forms (editor/QtServices); tests
// build scripted fakes, so no test runs a modal loop and an unexpected prompt fails the test.

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Colors.h"

class THomePageHost;
class TMessagePump;
class TScreenSource;
class TExportServices;
class TdtpPrinter;
class TdtpShape;
struct TEditorContext;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
enum TMsgDlgBtn : uint32_t { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = uint32_t;
enum TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo };

// The pages of the Preference Panel a command may open it on.
enum class TPreferencesPage { CanvasSetup };

// What the Save dialog hands back: the file goes to Location/Project/Name plus the extension of its mode.
struct TSaveDialogResult {
    std::string Location;
    std::string Project;
    std::string Name;
    int PreviewPageIndex = 0;
};
// What the New dialog hands back: the page size in Unit ("Inches", "Pixels", "Cm" or "Mm") at Resolution dpi,
// the background, and the project's name, the logo's title and the project's folder ('' for the default
// location).
enum class TNewBackground { White, Colour, Transparent, Picture };
struct TNewDialogResult {
    double Width{5};
    double Height{5};
    std::string Unit{"Inches"};
    double Resolution{300};
    TNewBackground Background{TNewBackground::White};
    uint32_t ColourRgb{0xFFFFFF};  // 0xRRGGBB, for TNewBackground::Colour
    std::string PictureFile{};     // for TNewBackground::Picture
    bool Tiled{};
    std::string ProjectName{};
    std::string Title{};
    std::string Location{};
};
// The modes of the Save dialog.
inline constexpr int kSaveModeProject = 0;
inline constexpr int kSaveModeSaveAs = 1;
inline constexpr int kSaveModeTemplate = 2;
// What the Save dialog shows when it opens: its caption and mode, and what it reads of the document.
struct TSaveDialogRequest {
    std::string Caption{};
    int Mode = kSaveModeProject;
    // In page order, as the pages name themselves ("Page n" for an unnamed one).
    std::vector<std::string> PageNames{};
    std::string ProjectName{};
    std::string ProjectLocation{};
    std::string DocumentTitle{};
};

// What the desktop offers to open and start. Nothing goes through a shell: an address goes to the desktop's
// handler for its scheme, and a program is started by its absolute path with a list of arguments.
class TShellService {
public:
    virtual ~TShellService() = default;
    // An address (https, mailto, appstream, file); false when no handler took it.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Whether the desktop has a program for the address's kind, asked before a helper that would fail
    // unseen (the mail helper) is started; true where the desktop cannot be asked.
    virtual bool CanOpen(const std::string& url) { return !url.empty(); }
    // The absolute path of the program of that name on the search path; '' when there is none.
    virtual std::string FindProgram(const std::string& name) = 0;
    // Starts the program detached, without waiting for it; false when it did not start.
    virtual bool StartProgram(const std::string& path, const std::vector<std::string>& arguments) = 0;
};

// The print dialog's choice of pages.
enum class TPrintRange { All, PageNumbers, Selection };
// What the print dialog offers: pages MinPage .. MaxPage, From .. To preset, the selection when allowed.
struct TPrintDialogRequest {
    int MinPage = 1;
    int MaxPage = 1;
    int FromPage = 1;
    int ToPage = 1;
    bool SelectionAllowed = false;
};
struct TPrintDialogChoice {
    TPrintRange Range = TPrintRange::All;
    int FromPage = 1;
    int ToPage = 1;
};

// The system's printers: whether there is one, the print dialog, and the job on the printer it chose.
class TPrintService {
public:
    virtual ~TPrintService() = default;
    virtual bool HasPrinter() = 0;
    // The print dialog over the active window; nothing when the user cancels.
    virtual std::optional<TPrintDialogChoice> RunPrintDialog(const TPrintDialogRequest& request) = 0;
    // Without a printer: the save dialog for a PDF file, suggestedName offered; the next job prints into the
    // chosen file as it would on paper. Nothing when the user cancels.
    virtual std::optional<std::string> RunPdfFileDialog(const std::string& suggestedName) = 0;
    // The printer the last dialog chose, its next job named title; it stays valid until the next dialog.
    virtual TdtpPrinter& Printer(const std::string& title) = 0;
};

class TEditorServices {
public:
    virtual ~TEditorServices() = default;

    // ---- Prompts
    virtual TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    // The chosen file, or nothing when the user cancels. filter is "description|patterns|...".
    virtual std::optional<std::string> OpenFileDialog(const std::string& filter, const std::string& title,
                                                      const std::string& initialFolder) = 0;

    // The folder picker over the active window, starting at initialFolder; '' when the user cancels.
    virtual std::string BrowseForFolder(const std::string& title, const std::string& initialFolder) = 0;

    // ---- Modal windows
    // The start page; it returns when the user leaves it, having worked on the editor through host.
    virtual void RunStartPage(THomePageHost& host) = 0;
    // The start page's update of the object categories from the store, run without showing the page.
    virtual void UpdateStartPageObjects(THomePageHost& host) = 0;
    virtual std::optional<TSaveDialogResult> RunSaveDialog(const TSaveDialogRequest& request) = 0;
    // The New dialog's answers, or nothing when the user cancels.
    virtual std::optional<TNewDialogResult> RunNewDialog() = 0;
    virtual void RunAboutBox() = 0;
    // Copies the content an earlier version left, under its own wait window.
    virtual void MigratePreviousContent() = 0;
    // A one-line input box: the text as typed, or nothing when the user cancels.
    virtual std::optional<std::string> InputQuery(const std::string& title, const std::string& prompt,
                                                  const std::string& value) = 0;
    // The Preference Panel, opened on the given page; its OK applies the changes to the document and the
    // editor of ctx.
    virtual void RunPreferences(TEditorContext& ctx, TPreferencesPage page) = 0;
    // The Histogram window of the shape; its Auto-Levels box changes the shape itself.
    virtual void RunHistogram(TdtpShape& shape) = 0;
    // The colour palettes window on a page (1..3), starting from picked: the colour picked when the user
    // applies it, nothing when the user cancels or closes the window. With applyRefusal its Apply is
    // disabled and says why: the colour would change nothing the user sees.
    virtual std::optional<TColor> RunColorPalettes(int page, TColor picked,
                                                   const std::string& applyRefusal) = 0;
    // The Edit Layer dialog showing name: the new name, never empty, or nothing when the user closes it.
    virtual std::optional<std::string> RunEditLayer(const std::string& name) = 0;

    // ---- The start splash, on screen while the main window builds itself
    virtual void ShowSplash() = 0;
    // Moves its bar on by step, to no more than 100.
    virtual void AdvanceSplash(int step) = 0;
    virtual void FreeSplash() = 0;

    // ---- Waits, clock, cursor, clipboard
    virtual TMessagePump& Pump() = 0;
    virtual QDateTime Now() = 0;
    // Nested: the wait cursor shows until every push has its pop.
    virtual void PushWaitCursor() = 0;
    virtual void PopWaitCursor() = 0;
    virtual std::string ClipboardText() = 0;
    virtual void ClearClipboard() = 0;

    // ---- Outside programs and pages
    virtual TShellService& Shell() = 0;
    virtual TPrintService& Printing() = 0;
    // The window services the quick exports (PDF, mail, document) write and open their files through.
    virtual TExportServices& QuickExport() = 0;

    // ---- What this machine offers
    virtual bool TiffAvailable() = 0;
    virtual bool Jpeg2000Available() = 0;
    // Where the screen colour picker reads the screen or asks the desktop for a colour.
    virtual TScreenSource& Screen() = 0;
};

// The wait cursor for the life of the object, also when an exception leaves the scope.
class TWaitCursor {
public:
    explicit TWaitCursor(TEditorServices& services) : FServices(services) { FServices.PushWaitCursor(); }
    ~TWaitCursor() { FServices.PopWaitCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    TEditorServices& FServices;
};
