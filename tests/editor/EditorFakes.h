#pragma once
// Scripted stand-ins for the editor's services and the main window's frames. A prompt the test did not
// script fails the test; every frame operation is recorded so that tests read what the window would show.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/editor/DeclaredNames.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/MainFrames.h"
#include "platform/MessagePump.h"
#include "platform/ScreenSource.h"

// A clock that moves only when a wait asks it to.
class TFakePump : public TMessagePump {
public:
    int64_t TickCount() override { return FTick; }
    void ProcessMessages() override
    {
        if (OnMessages) OnMessages();
    }
    bool WaitForMessage(int64_t ms) override
    {
        FTick += ms;
        return false;
    }
    bool Terminating() override { return false; }
    int64_t FTick = 0;
    // Runs where pending messages would run: between the shapes of a render, for one.
    std::function<void()> OnMessages;
};

// Records what would have been opened or started; FindProgram finds only the programs listed.
class TFakeShell : public TShellService {
public:
    bool OpenUrl(const std::string& url) override
    {
        Opened.push_back(url);
        return !url.starts_with("appstream:") || AppStreamHandled;
    }
    std::string FindProgram(const std::string& name) override
    {
        const auto found = Programs.find(name);
        return found == Programs.end() ? std::string() : found->second;
    }
    bool StartProgram(const std::string& path, const std::vector<std::string>& arguments) override
    {
        Started.push_back(path);
        return true;
    }

    std::vector<std::string> Opened;
    std::vector<std::string> Started;
    std::map<std::string, std::string> Programs;
    bool AppStreamHandled = true;
};

// A printer installed or not, and the print dialog's scripted answer; the job goes to Target.
class TFakePrinting : public TPrintService {
public:
    bool HasPrinter() override { return Installed; }
    std::optional<TPrintDialogChoice> RunPrintDialog(const TPrintDialogRequest& request) override
    {
        Dialogs.push_back(request);
        return Answer;
    }
    std::optional<std::string> RunPdfFileDialog(const std::string& suggestedName) override
    {
        PdfDialogs.push_back(suggestedName);
        return PdfAnswer;
    }
    TdtpPrinter& Printer(const std::string& title) override
    {
        Titles.push_back(title);
        if (!Target) throw std::logic_error("the test gave no printer");
        return *Target;
    }

    bool Installed = false;
    std::vector<TPrintDialogRequest> Dialogs;
    std::optional<TPrintDialogChoice> Answer;
    // Without a printer: the PDF file dialogs asked, with the name offered, and the file chosen.
    std::vector<std::string> PdfDialogs;
    std::optional<std::string> PdfAnswer;
    std::vector<std::string> Titles;
    TdtpPrinter* Target = nullptr;
};

struct TExpectedPrompt {
    std::string Text;
    TMsgDlgType Type;
    TModalResult Answer;
};

// A screen of known pixels (0xRRGGBB, row by row) under a pointer the test places; off its edge it is black.
// One that cannot be read may still have a desktop that answers a pick with PickAnswer.
class TFakeScreen : public TScreenSource {
public:
    bool CanSample() const override { return Readable; }
    TScreenPoint CursorPos() override { return Cursor; }
    std::vector<TScreenRgb> Sample(TScreenPoint centre, int n) override
    {
        ++Samples;
        std::vector<TScreenRgb> pixels;
        for (int y = centre.Y - n / 2; y < centre.Y - n / 2 + n; ++y)
            for (int x = centre.X - n / 2; x < centre.X - n / 2 + n; ++x)
                pixels.push_back(x >= 0 && y >= 0 && x < Width && y < Height ? Pixels[size_t(y * Width + x)]
                                                                             : 0);
        return pixels;
    }
    bool CanPickOne() const override { return DesktopPicks; }
    void PickOne(std::function<void(std::optional<TScreenRgb>)> done) override
    {
        ++Picks;
        done(PickAnswer);
    }

    int Width = 0;
    int Height = 0;
    std::vector<TScreenRgb> Pixels;
    TScreenPoint Cursor;
    bool Readable = true;
    bool DesktopPicks = false;
    std::optional<TScreenRgb> PickAnswer;
    int Samples = 0;
    int Picks = 0;
};

class TFakeServices : public TEditorServices {
public:
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        Prompts.push_back(text);
        if (ExpectedPrompts.empty()) {
            ADD_FAILURE() << "unexpected prompt: " << text;
            return mrCancel;
        }
        const TExpectedPrompt expected = ExpectedPrompts.front();
        ExpectedPrompts.pop_front();
        if (!expected.Text.empty()) {
            EXPECT_EQ(text, expected.Text);
        }
        EXPECT_EQ(type, expected.Type) << text;
        return expected.Answer;
    }
    std::optional<std::string> OpenFileDialog(const std::string& filter, const std::string& title,
                                              const std::string& initialFolder) override
    {
        OpenFileFilters.push_back(filter);
        return OpenFileAnswer;
    }
    void RunStartPage(THomePageHost& host) override
    {
        ++StartPageRuns;
        if (OnStartPage) OnStartPage(host);
    }
    void UpdateStartPageObjects(THomePageHost& host) override
    {
        ++ObjectUpdates;
        if (OnObjectUpdate) OnObjectUpdate(host);
    }
    std::optional<TSaveDialogResult> RunSaveDialog(const TSaveDialogRequest& request) override
    {
        SaveDialogCaptions.push_back(request.Caption);
        SaveRequest = request;
        if (OnSaveDialog) return OnSaveDialog(request);
        return SaveAnswer;
    }
    std::optional<TNewDialogResult> RunNewDialog() override
    {
        ++NewDialogRuns;
        return NewAnswer;
    }

    std::string BrowseForFolder(const std::string& title, const std::string& initialFolder) override
    {
        FolderPickers.push_back(title + "|" + initialFolder);
        return FolderAnswer;
    }
    void RunAboutBox() override { ++AboutBoxRuns; }
    void MigratePreviousContent() override { ++Migrations; }
    TShellService& Shell() override { return FShell; }
    TPrintService& Printing() override { return FPrinting; }
    TExportServices& QuickExport() override
    {
        if (!QuickExportTarget) throw std::logic_error("the test gave no export windows");
        return *QuickExportTarget;
    }
    std::optional<std::string> InputQuery(const std::string& title, const std::string& prompt,
                                          const std::string& value) override
    {
        InputQueries.push_back(title + "|" + prompt + "|" + value);
        return InputAnswer;
    }
    void RunPreferences(TEditorContext& ctx, TPreferencesPage page) override
    {
        PreferencesRuns.push_back(page);
        if (OnPreferences) OnPreferences(page);
        if (OnPreferencesIn) OnPreferencesIn(ctx, page);
    }
    void RunHistogram(TdtpShape& shape) override { HistogramShapes.push_back(&shape); }
    std::optional<TColor> RunColorPalettes(int page, TColor picked, const std::string& applyRefusal) override
    {
        PalettesRuns.push_back({page, picked});
        PalettesRefusals.push_back(applyRefusal);
        return PalettesAnswer;
    }
    std::optional<std::string> RunEditLayer(const std::string& name) override
    {
        EditLayerRuns.push_back(name);
        return EditLayerAnswer;
    }
    void ShowSplash() override { Splash.push_back("show"); }
    void AdvanceSplash(int step) override { Splash.push_back(std::to_string(step)); }
    void FreeSplash() override { Splash.push_back("free"); }
    TMessagePump& Pump() override { return FPump; }
    QDateTime Now() override { return Clock; }
    void PushWaitCursor() override { ++WaitCursorDepth; }
    void PopWaitCursor() override { --WaitCursorDepth; }
    std::string ClipboardText() override { return Clipboard; }
    void ClearClipboard() override { Clipboard.clear(); }
    bool TiffAvailable() override { return false; }
    bool Jpeg2000Available() override { return false; }
    TScreenSource& Screen() override { return FScreen; }

    // Every prompt must be expected, in order; the rest of them at the end of the test is a failure.
    std::deque<TExpectedPrompt> ExpectedPrompts;
    std::vector<std::string> Prompts;
    std::optional<std::string> OpenFileAnswer;
    // The filter of each open dialog, as "description|patterns|...".
    std::vector<std::string> OpenFileFilters;
    std::optional<TSaveDialogResult> SaveAnswer;
    std::vector<std::string> SaveDialogCaptions;
    std::optional<TNewDialogResult> NewAnswer;
    int NewDialogRuns = 0;
    // The last Save dialog asked for; a test may answer it with a real dialog.
    std::optional<TSaveDialogRequest> SaveRequest;
    std::function<std::optional<TSaveDialogResult>(const TSaveDialogRequest&)> OnSaveDialog;
    // Each folder picker as "title|initial folder", and the folder every one of them gives.
    std::vector<std::string> FolderPickers;
    std::string FolderAnswer;
    // Each input box as "title|prompt|value", and the answer every one of them gets.
    std::vector<std::string> InputQueries;
    std::optional<std::string> InputAnswer;
    std::vector<TPreferencesPage> PreferencesRuns;
    std::function<void(TPreferencesPage)> OnPreferences;
    // For a test that opens the real panel over the editor that asked for it.
    std::function<void(TEditorContext&, TPreferencesPage)> OnPreferencesIn;
    std::function<void(THomePageHost&)> OnStartPage;
    std::vector<TdtpShape*> HistogramShapes;
    // Each palettes window as (page, starting colour), and what every one of them answers.
    std::vector<std::pair<int, TColor>> PalettesRuns;
    std::optional<TColor> PalettesAnswer;
    // Why each palettes window's Apply was disabled, empty where it was not.
    std::vector<std::string> PalettesRefusals;
    // The name each Edit Layer dialog showed, and what every one of them answers.
    std::vector<std::string> EditLayerRuns;
    std::optional<std::string> EditLayerAnswer;
    int StartPageRuns = 0;
    int ObjectUpdates = 0;
    std::function<void(THomePageHost&)> OnObjectUpdate;
    QDateTime Clock = QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26));
    int WaitCursorDepth = 0;
    std::string Clipboard;
    TFakePump FPump;
    // "show", each step as a number, "free".
    std::vector<std::string> Splash;
    int AboutBoxRuns = 0;
    int Migrations = 0;
    TFakeShell FShell;
    TFakeScreen FScreen;
    TFakePrinting FPrinting;
    TExportServices* QuickExportTarget = nullptr;
};

// The fakes with the system clipboard, whose change notice enables Paste.
class TClipboardServices : public TFakeServices {
public:
    std::string ClipboardText() override { return QGuiApplication::clipboard()->text().toStdString(); }
};

// Records every state the commands apply, merged by name, and refuses a name no unit declared, as the real
// window does.
class TFakeFrames : public TMainFrames {
public:
    void ApplyStates(std::span<const TFrameState> states) override
    {
        for (const TFrameState& state : states) {
            Check(state.Name);
            TFrameState& kept = States[state.Name];
            kept.Name = state.Name;
            if (state.Value.isValid()) kept.Value = state.Value;
            if (state.Items) kept.Items = state.Items;
            if (state.Enabled) kept.Enabled = state.Enabled;
            if (state.Visible) kept.Visible = state.Visible;
            if (state.Checked) kept.Checked = state.Checked;
            if (state.Caption) kept.Caption = state.Caption;
            if (state.Width) kept.Width = state.Width;
            if (state.Range) kept.Range = state.Range;
            if (state.ControlsEnabled) kept.ControlsEnabled = state.ControlsEnabled;
        }
    }
    TFrameState ReadState(std::string_view name) const override
    {
        Check(name);
        const auto found = States.find(std::string(name));
        return found == States.end() ? TFrameState{.Name = std::string(name)} : found->second;
    }
    void MoveWindowTo(int left, int top) override { Calls.push_back("MoveWindowTo"); }
    void ZoomToPage() override { Calls.push_back("ZoomToPage"); }
    void AcceptFileDrops(bool accept) override { AcceptsDrops = accept; }
    void PopupMenu(std::string_view name) override
    {
        Check(name);
        Calls.push_back("PopupMenu " + std::string(name));
    }
    void FillMenuList(std::string_view name, std::span<const TMenuListEntry> entries,
                      TPathRoutine routine) override
    {
        Check(name);
        MenuLists[std::string(name)] = {entries.begin(), entries.end()};
        MenuRoutines[std::string(name)] = routine;
    }

    // What a state was last set to; empty fields were never set.
    TFrameState State(std::string_view name) const { return ReadState(name); }
    // The three texts of the status bar.
    std::vector<std::string> Status() const
    {
        std::vector<std::string> texts;
        for (std::string_view panel :
             {frames::statusMainPanel0, frames::statusMainPanel1, frames::statusMainPanel2})
            texts.push_back(State(panel).Caption.value_or(""));
        return texts;
    }

    std::map<std::string, TFrameState> States;
    std::vector<std::string> Calls;
    bool AcceptsDrops = false;
    // Each menu list as last filled, and the routine its clicks run.
    std::map<std::string, std::vector<TMenuListEntry>> MenuLists;
    std::map<std::string, TPathRoutine> MenuRoutines;

private:
    static void Check(std::string_view name)
    {
        if (!IsDeclaredName(name)) throw std::logic_error("no object named " + std::string(name));
    }
};
