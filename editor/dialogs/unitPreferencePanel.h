#pragma once
// The Preference Panel: the Canvas Setup page and the General page side by side with a list to choose
// between them, OK and Cancel. A new panel is made for every opening; the two pages are made once by their
// owner and moved into each panel, and taken out again before the panel goes, so that they keep their values.

#include <QDialog>
#include <string_view>

#include "editor/frame/EditorContext.h"
#include "editor/frame/MainFrames.h"

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;
class TfrmCanvasSetup;
class TfrmGeneralSetup;

namespace preferencepanel {
using N = std::string_view;
inline constexpr N frmPreferencePanel = "frmPreferencePanel";
inline constexpr N panelLeft = "panelLeft";
inline constexpr N ibarPreference = "ibarPreference";
inline constexpr N panelPreference = "panelPreference";
inline constexpr N lblTitle = "lblTitle";
inline constexpr N Panel1 = "Panel1";
inline constexpr N btnOk = "btnOk";
inline constexpr N btnCancel = "btnCancel";
}  // namespace preferencepanel

inline constexpr int kPreferencePanelWidth = 546;
inline constexpr int kPreferencePanelHeight = 430;

class TfrmPreferencePanel : public QDialog {
    Q_OBJECT
public:
    TfrmPreferencePanel(TEditorContext& ctx, TfrmCanvasSetup& canvas, TfrmGeneralSetup& general,
                        QWidget* parent = nullptr);
    ~TfrmPreferencePanel() override;

    // 0 the Canvas Setup page, 1 the General page; other values show nothing new.
    void showPreferencePage(int index);
    // Checks and applies both pages; the panel closes when everything was applied.
    void btnOkClick();

    // Cancel, Esc and the window's close: the Canvas Tool bar's picker is given back as it was.
    void reject() override;

protected:
    // Sees every key first: Enter is OK, Escape Cancel and F1 help, from any control.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Brings the page to the front at its place; fill reloads its values (the Canvas Setup page from the
    // document, the General page from the editor).
    void showPreferenceForm(QWidget* page, bool fill = true);
    void FormShow();

    TEditorContext& FContext;
    TfrmCanvasSetup& FCanvas;
    TfrmGeneralSetup& FGeneral;
    QListWidget* FItems = nullptr;
    QWidget* FPages = nullptr;
    QLabel* FTitle = nullptr;
    TFrameStates FKeptPicker;
};
