/*
 * Builds the container that one frame's controls go into. For a ribbon bar, the constructor adds a
 * zero-margin grid holder to the bar's content. For any other frame, it reuses or creates the
 * frame's vertical stack. Each Cell call then makes one row widget and places it in whichever of
 * the two was set up.
 */
#include "editor/panels/FramePlacer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"

TFramePlacer::TFramePlacer(TPanelSite& site, std::string_view frameName)
    : FFrame(FrameOf<QWidget>(site, frameName))
{
    // After construction, exactly one of FGrid and FStack is set, and Cell relies on that.
    if (auto* bar = qobject_cast<TRibbonToolBar*>(&FFrame)) {
        auto* holder = new QWidget(bar);
        FGrid = new QGridLayout(holder);
        FGrid->setContentsMargins(0, 0, 0, 0);
        FGrid->setSpacing(0);
        bar->Content()->addWidget(holder);
        return;
    }
    // An existing vertical layout is reused, so cells go after what other units already stacked in
    // the frame.
    FStack = qobject_cast<QVBoxLayout*>(FFrame.layout());
    if (FStack == nullptr) {
        FStack = new QVBoxLayout(&FFrame);
        FStack->setContentsMargins(0, 0, 0, 0);
        FStack->setSpacing(0);
    }
}

QWidget& TFramePlacer::Cell(const char* caption)
{
    auto* cell = new QWidget(FGrid != nullptr ? FGrid->parentWidget() : &FFrame);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(3);
    if (*caption != '\0') row->addWidget(new QLabel(QString::fromLatin1(caption), cell));
    if (FGrid != nullptr) {
        // Cells fill columns top to bottom. With kRows 3, the fourth cell (FCount 3) lands in row
        // 0, column 1.
        FGrid->addWidget(cell, FCount % kRows, FCount / kRows);
        ++FCount;
    } else {
        FStack->addWidget(cell);
    }
    return *cell;
}
