#include "editor/unitMainActions.h"

#include <QApplication>
#include <QWidget>
#include <initializer_list>
#include <vector>

#include "editor/commands/ColorPalettes.h"
#include "editor/commands/EditCommands.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/commands/Histogram.h"
#include "editor/commands/OutputCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/ViewCommands.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/dialogs/unitExport.h"

namespace {

// Exit (the File menu's and the application menu's) closes the main window, which asks to save as its close
// box does.
void mnuExitClick(TEditorContext&)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(frames::frmMain.data(), frames::frmMain.size()))
            window->close();
}

constexpr TMainActionSpec kWindowActions[] = {
    {cmd::mnuExit, "Exit", "Alt+F4", TActionPlace::FileMenu, true, "", mnuExitClick},
    {cmd::AdvPreviewMainMenuButtonExit, "Exit", "", TActionPlace::AppMenuButton, true, "", mnuExitClick},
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
