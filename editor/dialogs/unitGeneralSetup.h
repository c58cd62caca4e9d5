#pragma once
// The General page of the Preference Panel: how objects are inserted, how several shapes are selected, when
// the view scrolls at its edges, and the button that clears the recent projects. The page is made once and
// lives for the run, moved into each new panel.

#include <QWidget>
#include <array>
#include <string_view>

#include "editor/models/PreferenceCommands.h"

class QButtonGroup;

namespace generalsetup {
using N = std::string_view;
inline constexpr N frmGeneralSetup = "frmGeneralSetup";
inline constexpr N btnClearMyProjectList = "btnClearMyProjectList";
inline constexpr N rgInsertShapes = "rgInsertShapes";
inline constexpr N rgMultiSelectMethod = "rgMultiSelectMethod";
inline constexpr N rgHotzoneScrolling = "rgHotzoneScrolling";
}  // namespace generalsetup

class TfrmGeneralSetup : public QWidget {
    Q_OBJECT
public:
    explicit TfrmGeneralSetup(QWidget* parent = nullptr);

    // The editor whose recent-project menus Clear empties; set by each panel.
    void Attach(TEditorContext& ctx) { FContext = &ctx; }
    // Shows the choices as the editor has them now, dropping what was changed and not applied.
    void loadGeneralSettings();
    // The choices as the radio groups show them.
    TGeneralChoices Choices() const;

private:
    void btnClearMyProjectListClick();

    TEditorContext* FContext = nullptr;
    std::array<QButtonGroup*, 3> FGroups{};
};
