#pragma once
// The main window of Sigilcraft. It builds the widgets (the document view with its rulers, the ribbon, the
// docks, the classic menus and tool bars, the status bar) and forwards what happens to them to the
// controller, which holds the window's life and commands. It is also how the controller reaches the widgets:
// by objectName, through TMainFrames.

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "editor/commands/EditorState.h"
#include "editor/commands/MainController.h"
#include "editor/commands/MainFrames.h"

class QAction;
class QLabel;
class QProgressBar;
class TdtpDocument;
class TDocumentFrame;
class TEditorServices;
class TRibbonPager;

class TfrmMain : public QMainWindow, public TMainFrames {
    Q_OBJECT
public:
    // Builds the window and runs start-up; the first argument, when there is one, is a project to open.
    TfrmMain(TEditorServices& services, const std::vector<std::string>& arguments, QWidget* parent = nullptr);
    ~TfrmMain() override;

    TdtpDocument& FDocument() { return *FDocumentObject; }
    TEditorState& State() { return FState; }
    TMainController& Controller() { return *FController; }
    // The widget that shows the document, with its rulers.
    TDocumentFrame* DocumentFrame() const { return FDocumentFrame; }

    // ---- TMainFrames ------------------------------------------------------------------------------------
    void ShowFrame(std::string_view name, bool visible) override;
    bool FrameVisible(std::string_view name) const override;
    void SetFrameWidth(std::string_view name, int width) override;
    void EnableCommand(std::string_view name, bool enabled) override;
    bool CommandEnabled(std::string_view name) const override;
    void SetCaption(std::string_view name, const std::string& caption) override;
    void SetChecked(std::string_view name, bool checked) override;
    bool Checked(std::string_view name) const override;
    void SetWindowCaption(const std::string& caption) override;
    void MoveWindowTo(int left, int top) override;
    void SelectRibbonPage(int index) override;
    void SetStatusPanels(const std::string& path, const std::string& dateText,
                         const std::string& timeText) override;
    void SetProgress(int position) override;
    void ShowProgress(bool visible) override;
    void SetZoomText(const std::string& text) override;
    void SetRulerUnits(TRulerUnit units) override;
    void SetRulerHairLines(bool on) override;
    void ZoomToPage() override;
    void AcceptFileDrops(bool accept) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The one object of the window with this name; raises when there is none.
    QObject* Named(std::string_view name) const;
    void BuildDocumentView();
    void BuildActions();
    void BuildRibbon();
    void BuildDocks();
    void BuildStatusBar();
    void FormShow();

    TEditorServices& FServices;
    std::unique_ptr<TdtpDocument> FDocumentObject;
    TEditorState FState;
    std::unique_ptr<TMainController> FController;
    TDocumentFrame* FDocumentFrame = nullptr;
    TRibbonPager* FRibbon = nullptr;
    QLabel* FStatusPanels[3] = {};
    QProgressBar* FProgress = nullptr;
    bool FShown = false;
};
