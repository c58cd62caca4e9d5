#pragma once
// The main window of Sigilcraft. It lays out the empty frames (the document view with its rulers, the
// ribbon, the docks, the classic menus and tool bars, the status bar), makes a QAction of every command, has
// each panel unit build its controls, and forwards the window's life and the document's events to the
// controller. Commands reach the widgets only through TMainFrames: named states applied silently.

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "editor/frame/EditorState.h"
#include "editor/models/MainController.h"
#include "editor/frame/MainFrames.h"
#include "editor/panels/PanelBinder.h"

class TdtpDocument;
class TDocumentFrame;
class TEditorServices;

class TfrmMain : public QMainWindow, public TMainFrames {
    Q_OBJECT
public:
    // Builds the window and runs start-up; the first argument, when there is one, is a project to open.
    TfrmMain(TEditorServices& services, const std::vector<std::string>& arguments, QWidget* parent = nullptr);
    ~TfrmMain() override;

    TdtpDocument& FDocument() { return *FDocumentObject; }
    TEditorState& State() { return FState; }
    TMainController& Controller() { return *FController; }
    TEditorContext& Context() { return FController->Context(); }
    // The widget that shows the document, with its rulers.
    TDocumentFrame* DocumentFrame() const { return FDocumentFrame; }

    // ---- TMainFrames ------------------------------------------------------------------------------------
    void ApplyStates(std::span<const TFrameState> states) override;
    TFrameState ReadState(std::string_view name) const override;
    void MoveWindowTo(int left, int top) override;
    void ZoomToPage() override;
    void AcceptFileDrops(bool accept) override;
    void PopupMenu(std::string_view name) override;
    void FillMenuList(std::string_view name, std::span<const TMenuListEntry> entries,
                      TPathRoutine routine) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildDocumentView();
    void BuildActions();
    void BuildStatusBar();
    void BuildPanels();
    void FormShow();

    TEditorServices& FServices;
    std::unique_ptr<TdtpDocument> FDocumentObject;
    TEditorState FState;
    std::unique_ptr<TMainController> FController;
    TDocumentFrame* FDocumentFrame = nullptr;
    mutable TNamedObjects FNamed{*this};
    bool FShown = false;
};
