#pragma once
// Scripted stand-ins for the editor's services and the main window's frames. A prompt the test did not
// script fails the test; every frame operation is recorded so that tests read what the window would show.

#include <gtest/gtest.h>

#include <QDateTime>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/commands/EditorServices.h"
#include "editor/commands/MainFrames.h"
#include "platform/MessagePump.h"

// A clock that moves only when a wait asks it to.
class TFakePump : public TMessagePump {
public:
    int64_t TickCount() override { return FTick; }
    void ProcessMessages() override {}
    bool WaitForMessage(int64_t ms) override
    {
        FTick += ms;
        return false;
    }
    bool Terminating() override { return false; }
    int64_t FTick = 0;
};

struct TExpectedPrompt {
    std::string Text;
    TMsgDlgType Type;
    TModalResult Answer;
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
        return OpenFileAnswer;
    }
    void RunStartPage(THomePageHost& host) override
    {
        ++StartPageRuns;
        if (OnStartPage) OnStartPage(host);
    }
    std::optional<TSaveDialogResult> RunSaveDialog(const std::string& caption, int mode) override
    {
        SaveDialogCaptions.push_back(caption);
        return SaveAnswer;
    }
    TMessagePump& Pump() override { return FPump; }
    QDateTime Now() override { return Clock; }
    void PushWaitCursor() override { ++WaitCursorDepth; }
    void PopWaitCursor() override { --WaitCursorDepth; }
    std::string ClipboardText() override { return Clipboard; }
    void ClearClipboard() override { Clipboard.clear(); }
    bool TiffAvailable() override { return false; }
    bool Jpeg2000Available() override { return false; }

    // Every prompt must be expected, in order; the rest of them at the end of the test is a failure.
    std::deque<TExpectedPrompt> ExpectedPrompts;
    std::vector<std::string> Prompts;
    std::optional<std::string> OpenFileAnswer;
    std::optional<TSaveDialogResult> SaveAnswer;
    std::vector<std::string> SaveDialogCaptions;
    std::function<void(THomePageHost&)> OnStartPage;
    int StartPageRuns = 0;
    QDateTime Clock = QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26));
    int WaitCursorDepth = 0;
    std::string Clipboard;
    TFakePump FPump;
};

class TFakeFrames : public TMainFrames {
public:
    void ShowFrame(std::string_view name, bool visible) override { Visible[std::string(name)] = visible; }
    bool FrameVisible(std::string_view name) const override
    {
        const auto found = Visible.find(std::string(name));
        return found != Visible.end() && found->second;
    }
    void SetFrameWidth(std::string_view name, int width) override { Widths[std::string(name)] = width; }
    void EnableCommand(std::string_view name, bool enabled) override { Enabled[std::string(name)] = enabled; }
    bool CommandEnabled(std::string_view name) const override
    {
        const auto found = Enabled.find(std::string(name));
        return found != Enabled.end() && found->second;
    }
    void SetCaption(std::string_view name, const std::string& caption) override
    {
        Captions[std::string(name)] = caption;
    }
    void SetChecked(std::string_view name, bool checked) override
    {
        CheckedBoxes[std::string(name)] = checked;
    }
    bool Checked(std::string_view name) const override
    {
        const auto found = CheckedBoxes.find(std::string(name));
        return found != CheckedBoxes.end() && found->second;
    }
    void SetWindowCaption(const std::string& caption) override { WindowCaption = caption; }
    void MoveWindowTo(int left, int top) override { Calls.push_back("MoveWindowTo"); }
    void SelectRibbonPage(int index) override { RibbonPage = index; }
    void SetStatusPanels(const std::string& path, const std::string& dateText,
                         const std::string& timeText) override
    {
        Status = {path, dateText, timeText};
    }
    void SetProgress(int position) override { Progress = position; }
    void ShowProgress(bool visible) override {}
    void SetZoomText(const std::string& text) override { ZoomText = text; }
    void SetRulerUnits(TRulerUnit units) override { RulerUnits = units; }
    void SetRulerHairLines(bool on) override { HairLines = on; }
    void ZoomToPage() override { Calls.push_back("ZoomToPage"); }
    void AcceptFileDrops(bool accept) override { AcceptsDrops = accept; }

    std::map<std::string, bool> Visible, Enabled, CheckedBoxes;
    std::map<std::string, int> Widths;
    std::map<std::string, std::string> Captions;
    std::vector<std::string> Status;
    std::vector<std::string> Calls;
    std::string WindowCaption, ZoomText;
    int RibbonPage = -1;
    int Progress = -1;
    TRulerUnit RulerUnits = ruNone;
    bool HairLines = false;
    bool AcceptsDrops = false;
};
