#pragma once
// The main window's life and its document's events, away from the widgets: start-up in its fixed order,
// showing, the close question, the keys the window sees first and the handlers of the document's events.
// The window builds widgets and forwards to this; tests drive it with fake services and frames. Commands are
// not here: each is a routine of its own unit.

#include <QKeyCombination>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "editor/frame/EditorContext.h"
#include "editor/models/StartPageHost.h"
#include "engine/dtpDocument.h"
#include "platform/SettingsStore.h"

class TdtpHandlePainter;
class TdtpPage;
class TdtpShape;

// What the person is told at start-up about a settings file that could not be read and was set aside; ''
// when the file was sound.
std::string SettingsSetAsideText(const TSettingsStore::TSetAside& found);

class TMainController {
public:
    explicit TMainController(TEditorContext context);

    TEditorContext& Context() { return FContext; }
    // The document's settings as the window configures it, before start-up changes anything.
    void ConfigureDocument();
    // Binds the document's events to the handlers below; the main window does this once.
    void BindDocumentEvents();

    // ---- The window's life ----------------------------------------------------------------------------
    // Start-up. The first argument, when there is one, is a project to open. Failures before and after the
    // guarded middle part raise: the program cannot start.
    void FormCreate(const std::vector<std::string>& arguments);
    // After the window first shows: the start page, then the view zoomed to the page.
    void FormShow();
    // True when the window may close: the document is saved or given up, and no wait is running.
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    // Sees every key pressed in the window before its controls do, and never takes it from them.
    void FormKeyDown(QKeyCombination key);

    // ---- Events of the document -----------------------------------------------------------------------
    std::unique_ptr<TdtpHandlePainter> FDocumentCreateHandlePainter();
    void FDocumentDocumentChanged();
    void FDocumentFocusShape(TdtpShape* shape);
    void FDocumentSelectionChanged();
    void FDocumentShapeChanged(TdtpShape* shape);
    void FDocumentShapeInsertClosed(TdtpShape* shape);
    void FDocumentShapeDestroy(TdtpShape* shape);
    void FDocumentClick();
    void FDocumentMouseUp();
    void FDocumentDblClick();
    void FDocumentPaintForeground();
    void FDocumentProgress(TdtpProgressType type, int count, int total, float percent);
    void FDocumentLoadAdditionalInfo(pugi::xml_node node);
    void FDocumentSaveAdditionalInfo(pugi::xml_node node);
    void FDocumentPageChanged(TdtpPage* page);
    // The canvas's own mouse and keys, drag and drop and wheel. Keys are virtual key numbers; a key handled
    // here as a command's shortcut becomes 0.
    void FDocumentKeyDown(int& key, TShiftState shift);
    void FDocumentKeyUp(int key, TShiftState shift);
    void FDocumentMouseDown(TMouseButton button);
    // The mouse at client pixel (x, y) of the view.
    void FDocumentMouseMove(int x, int y);
    // One notch of the wheel turned up or down.
    void FDocumentMouseWheelUp();
    void FDocumentMouseWheelDown();
    void FDocumentStartDrag();
    bool FDocumentDragOver(TShiftState shift);
    void FDocumentDragDrop(TShiftState shift, const std::string& xml);

    // The start page's way to the editor.
    THomePageHost& StartPageHost() { return FStartPageHost; }

private:
    void FormCreateGuardedSteps(const std::vector<std::string>& arguments);
    void RememberShapeStyles();

    // Start splash, screen colour picker and the other windows of start-up.
    void CreateCaptureBitmap();
    void ShowStartSplash();
    void AdvanceStartSplash(int step);
    void FreeStartSplash();
    void SetScreenPickerModeOff();
    void SetGradientSwatchStyle();
    void LoadSlogans();
    void FillFontAndGradientCombos();
    void CreateSharedBitmaps();
    void CreateStartPage();
    void FreeStartPage();
    void ShowAdvancedToolsDock();

    TEditorContext FContext;
    TStartPageHost FStartPageHost;
    // What start-up found that the person is told once the window shows (a settings file set aside).
    std::string FStartNotice;
};
