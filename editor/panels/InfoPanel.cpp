/*
 * Builds the information part of the shared left dock from InfoLabels: one form row per label.
 * Each value label is named after the label's Name so it can be found by that name. InfoPanelNames
 * returns the same names in the same order.
 */
#include "editor/panels/InfoPanel.h"

#include <QDockWidget>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <vector>

#include "editor/commands/CommandStates.h"
#include "editor/frame/FrameNames.h"
#include "editor/panels/PanelSite.h"

void BuildInfoPanel(TPanelSite& site)
{
    auto& dock = FrameOf<QDockWidget>(site, frames::dockpanelLeft1);
    // The dock is shared with the page list: each keeps its own container in one column, the information on
    // top.
    QWidget* holder = dock.widget();
    // Whichever unit reaches the dock first makes the holder with a vertical layout, and later
    // units reuse it.
    if (holder == nullptr) {
        holder = new QWidget(&dock);
        new QVBoxLayout(holder);
        dock.setWidget(holder);
    }
    auto* panel = new QWidget(holder);
    auto* form = new QFormLayout(panel);
    for (const TInfoLabel& label : InfoLabels()) {
        auto* value = new QLabel(panel);
        value->setObjectName(QString::fromUtf8(label.Name.data(), static_cast<qsizetype>(label.Name.size())));
        form->addRow(QString::fromLatin1(label.Caption), value);
    }
    // Inserting at 0 keeps the information on top whatever order the units build in. The cast
    // needs the holder's layout to be a QVBoxLayout.
    static_cast<QVBoxLayout*>(holder->layout())->insertWidget(0, panel);
}

std::span<const std::string_view> InfoPanelNames()
{
    // The list is built on the first call, and the static vector keeps the returned span valid.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (const TInfoLabel& label : InfoLabels()) all.push_back(label.Name);
        return all;
    }();
    return names;
}
