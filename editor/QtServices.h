#pragma once
// The editor's services on Qt: message boxes, file dialogs, the About box, the desktop's shell, the wait
// cursor, the system clipboard, the clock and the application's message pump.

#include <memory>

#include "content/ui/UnitHomepage.h"
#include "editor/QtShell.h"
#include "editor/frame/EditorServices.h"
#include "platform/ScreenSource.h"

class TfrmCanvasSetup;
class TfrmGeneralSetup;
class TfrmProgress;
class TQtExportServices;
class TQtPrintService;

class TQtServices : public TEditorServices {
public:
    TQtServices();
    ~TQtServices() override;
    TQtServices(const TQtServices&) = delete;
    TQtServices& operator=(const TQtServices&) = delete;

    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    std::optional<std::string> OpenFileDialog(const std::string& filter, const std::string& title,
                                              const std::string& initialFolder) override;
    void RunStartPage(THomePageHost& host) override;
    void UpdateStartPageObjects(THomePageHost& host) override;
    std::optional<TSaveDialogResult> RunSaveDialog(const TSaveDialogRequest& request) override;
    std::string BrowseForFolder(const std::string& title, const std::string& initialFolder) override;
    std::optional<TNewDialogResult> RunNewDialog() override;
    void RunAboutBox() override;
    void MigratePreviousContent() override;
    TShellService& Shell() override { return FShell; }
    TPrintService& Printing() override;
    TExportServices& QuickExport() override;
    std::optional<std::string> InputQuery(const std::string& title, const std::string& prompt,
                                          const std::string& value) override;
    void RunPreferences(TEditorContext& ctx, TPreferencesPage page) override;
    void RunHistogram(TdtpShape& shape) override;
    std::optional<TColor> RunColorPalettes(int page, TColor picked, const std::string& applyRefusal) override;
    std::optional<std::string> RunEditLayer(const std::string& name) override;
    void ShowSplash() override;
    void AdvanceSplash(int step) override;
    void FreeSplash() override;
    TMessagePump& Pump() override;
    QDateTime Now() override;
    void PushWaitCursor() override;
    void PopWaitCursor() override;
    std::string ClipboardText() override;
    void ClearClipboard() override;
    bool TiffAvailable() override;
    bool Jpeg2000Available() override;
    // Chosen at the first pick, so that a start-up never waits on the desktop's bus.
    TScreenSource& Screen() override;

private:
    THomePageEnvironment StartPageEnvironment();
    TQtShell FShell;
    std::unique_ptr<TfrmProgress> FSplash;
    std::unique_ptr<TScreenSource> FScreen;
    std::unique_ptr<TQtPrintService> FPrinting;
    std::unique_ptr<TQtExportServices> FQuickExport;
    // The Preference Panel's pages, made at its first opening and kept with their values for the run.
    std::unique_ptr<TfrmCanvasSetup> FCanvasSetup;
    std::unique_ptr<TfrmGeneralSetup> FGeneralSetup;
};
