#include "editor/panels/HistogramButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

#include "editor/frame/FrameNames.h"
#include "editor/models/Histogram.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"

void BuildHistogramButton(TPanelSite& site)
{
    auto& bar = FrameOf<TRibbonToolBar>(site, frames::AdvFormatObject);
    // The button shows the command's action, so it runs, and is enabled, as the command is; the action keeps
    // the command's name.
    auto* button = new QToolButton(&bar);
    button->setDefaultAction(&FrameOf<QAction>(site, cmd::mnuHistogram));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar.Content()->addWidget(button);
}

std::span<const std::string_view> HistogramButtonNames()
{
    return {};
}
