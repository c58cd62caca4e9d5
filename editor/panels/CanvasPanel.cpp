/*
 * Adds the Transparent and Show Grid check boxes to the canvas tool bar frame AdvToolBar4. Each
 * box's clicked signal runs its editor routine inside Guarded with the site's context.
 * CanvasPanelNames returns the two names, in build order, as a span over a static array.
 */
#include "editor/panels/CanvasPanel.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/ViewCommands.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"

namespace {

constexpr std::string_view kNames[] = {ctl::ChkTransparent, ctl::chkShwGrid};

// A user's click runs the box's routine; a box set from code runs nothing.
QCheckBox* AddBox(TPanelSite& site, std::string_view name, const char* caption,
                  void (*routine)(TEditorContext&, bool))
{
    auto& bar = FrameOf<TRibbonToolBar>(site, frames::AdvToolBar4);
    auto* box = new QCheckBox(QString::fromLatin1(caption), &bar);
    // The object name is the control's name, which is how other code can find the box.
    box->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    bar.Content()->addWidget(box);
    // The lambda keeps a pointer to the site's context, so that context must outlive the box. The
    // connection ends when the box is destroyed.
    TEditorContext* ctx = &site.Context;
    QObject::connect(box, &QCheckBox::clicked, box, [ctx, routine](bool checked) {
        Guarded("canvas box", [&] { routine(*ctx, checked); });
    });
    return box;
}

}  // namespace

void BuildCanvasPanel(TPanelSite& site)
{
    AddBox(site, ctl::ChkTransparent, "Transparent", ChkTransparentClick);
    AddBox(site, ctl::chkShwGrid, "Show Grid ", chkShwGridClick);
}

std::span<const std::string_view> CanvasPanelNames()
{
    return kNames;
}
