#include "editor/unitMainActions.h"

#include <QApplication>
#include <QWidget>
#include <initializer_list>
#include <vector>

#include "editor/models/ColorPalettes.h"
#include "editor/commands/EditCommands.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/models/Histogram.h"
#include "editor/models/OutputCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/ViewCommands.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/dialogs/UnitEditText.h"
#include "editor/dialogs/unitExport.h"
#include "engine/dtpDocument.h"

namespace {

// Exit (the File menu's and the application menu's) closes the main window, which asks to save as its close
// box does.
void mnuExitClick(TEditorContext&)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(frames::frmMain.data(), frames::frmMain.size()))
            window->close();
}

// The document's own edit menu hands the edited text the control characters its keys would: Ctrl+X is 24,
// Ctrl+C 3 and Ctrl+V 22. The keys themselves reach the text through the view, so the items carry none.
template <char32_t Key>
void SendToEditedText(TEditorContext& ctx)
{
    // The text is typed in its pop-up: the edited text is the pop-up's.
    if (TpopupEditText* popup = ShownTextEditPopup()) {
        popup->EditCommand(Key);
        return;
    }
    ctx.FDocument.KeyPress(Key);
}

constexpr TMainActionSpec kWindowActions[] = {
    {cmd::mnuExit, "Exit", "Alt+F4", TActionPlace::FileMenu, true, "", mnuExitClick},
    {cmd::AdvPreviewMainMenuButtonExit, "Exit", "", TActionPlace::AppMenuButton, true, "", mnuExitClick},
    {frames::popupTextEditCut, "Cut\tCtrl+X", "", TActionPlace::TextEditPopup, true, "",
     SendToEditedText<24>},
    {frames::popupTextEditCopy, "Copy\tCtrl+C", "", TActionPlace::TextEditPopup, true, "",
     SendToEditedText<3>},
    {frames::popupTextEditPaste, "Paste\tCtrl+V", "", TActionPlace::TextEditPopup, true, "",
     SendToEditedText<22>},
};

std::vector<TMainActionSpec> Join(std::initializer_list<TActionSpecs> units)
{
    std::vector<TMainActionSpec> all;
    for (TActionSpecs unit : units) all.insert(all.end(), unit.begin(), unit.end());
    return all;
}

}  // namespace

TActionSpecs MainActionSpecs()
{
    static const std::vector<TMainActionSpec> all =
        Join({FileActionSpecs(), OutputActionSpecs(), kWindowActions, EditActionSpecs(), ViewActionSpecs(),
              InsertActionSpecs(), PageActionSpecs(), HelpActionSpecs(), ExportActionSpecs(),
              HistogramActionSpecs(), ColorPalettesActionSpecs()});
    return all;
}
