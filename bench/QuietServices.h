// Services for benchmarks of commands that ask the world nothing: every prompt is cancelled, every window
// returns at once, waits do not wait. A benchmark that reached one of them would measure a user, not code.
#pragma once

#include <QDateTime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/frame/EditorServices.h"
#include "editor/models/ExportModel.h"
#include "platform/MessagePump.h"
#include "platform/ScreenSource.h"

// TickCount always returns 0, so any elapsed time a command computes from it is zero;
// ProcessMessages does nothing, and WaitForMessage returns false at once without waiting for the
// timeout it is given.
class TIdlePump : public TMessagePump {
public:
    int64_t TickCount() override { return 0; }
    void ProcessMessages() override {}
    bool WaitForMessage(int64_t) override { return false; }
    bool Terminating() override { return false; }
};

// Every shell request reports failure: OpenUrl and StartProgram return false, and FindProgram
// returns an empty string, as if no program were found.
class TNoShell : public TShellService {
public:
    bool OpenUrl(const std::string&) override { return false; }
    std::string FindProgram(const std::string&) override { return {}; }
    bool StartProgram(const std::string&, const std::vector<std::string>&) override { return false; }
};

// With HasPrinter false and both dialogs returning std::nullopt as a cancel would, Printer has no
// printer to hand back; since it must return a reference and cannot return null, it throws
// std::logic_error instead.
class TNoPrinting : public TPrintService {
public:
    bool HasPrinter() override { return false; }
    std::optional<TPrintDialogChoice> RunPrintDialog(const TPrintDialogRequest&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> RunPdfFileDialog(const std::string&) override { return std::nullopt; }
    TdtpPrinter& Printer(const std::string&) override { throw std::logic_error("no printer"); }
};

// Progress, help and Word placement calls do nothing, the folder browser is cancelled and SavePDF
// writes no file; OpenWithShell is the only member here that reports success.
class TNoExportWindows : public TExportServices {
public:
    void SetProgress(int) override {}
    void SetWaitProgress(int) override {}
    std::optional<std::string> BrowseForFolder(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    void SavePDF(const std::string&, TPictureBands&, double, double) override {}
    bool OpenWithShell(const std::string&) override { return true; }
    void ShowHelp(int) override {}
    bool PageHasBackgroundPicture() override { return false; }
    void ClearPageBackgroundPicture() override {}
    void PlaceInWordDocument(const std::string&, int, int, int, int) override {}
};

// Every dialog ends as a cancel: MessageDlg gives mrCancel, the file, save, new, input, colour and
// layer dialogs give std::nullopt, and BrowseForFolder gives an empty string; Now gives a
// default-constructed QDateTime. Pump, Shell, Printing and QuickExport return references to
// members of this object, so they stay valid only as long as it lives.
class TQuietServices : public TEditorServices {
public:
    TModalResult MessageDlg(const std::string&, TMsgDlgType, TMsgDlgButtons) override { return mrCancel; }
    std::optional<std::string> OpenFileDialog(const std::string&, const std::string&,
                                              const std::string&) override
    {
        return std::nullopt;
    }
    std::string BrowseForFolder(const std::string&, const std::string&) override { return {}; }
    void RunStartPage(THomePageHost&) override {}
    void UpdateStartPageObjects(THomePageHost&) override {}
    std::optional<TSaveDialogResult> RunSaveDialog(const TSaveDialogRequest&) override
    {
        return std::nullopt;
    }
    std::optional<TNewDialogResult> RunNewDialog() override { return std::nullopt; }
    void RunAboutBox() override {}
    void MigratePreviousContent() override {}
    std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    void RunPreferences(TEditorContext&, TPreferencesPage) override {}
    void RunHistogram(TdtpShape&) override {}
    std::optional<TColor> RunColorPalettes(int, TColor, const std::string&) override { return std::nullopt; }
    std::optional<std::string> RunEditLayer(const std::string&) override { return std::nullopt; }
    void ShowSplash() override {}
    void AdvanceSplash(int) override {}
    void FreeSplash() override {}
    TMessagePump& Pump() override { return FPump; }
    QDateTime Now() override { return {}; }
    void PushWaitCursor() override {}
    void PopWaitCursor() override {}
    std::string ClipboardText() override { return {}; }
    void ClearClipboard() override {}
    TShellService& Shell() override { return FShell; }
    TPrintService& Printing() override { return FPrinting; }
    TExportServices& QuickExport() override { return FExportWindows; }
    bool TiffAvailable() override { return false; }
    bool Jpeg2000Available() override { return false; }
    // Reads ScreenSource at each call, so a benchmark that replaces it before running a command is
    // seen by that command.
    TScreenSource& Screen() override { return *ScreenSource; }

    // Reads nothing unless a benchmark gives it a screen.
    std::unique_ptr<TScreenSource> ScreenSource = MakeNoScreenSource();

private:
    // Owned by value here, one of each, and handed out by reference from the getters above.
    TIdlePump FPump;
    TNoShell FShell;
    TNoPrinting FPrinting;
    TNoExportWindows FExportWindows;
};
