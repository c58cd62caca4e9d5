#include "editor/panels/InsertPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <iterator>

#include "editor/QtStrings.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"

namespace {

using N = std::string_view;

// The text buttons in the order of kRibbonTextKinds, with their captions.
struct TTextButton {
    N Name;
    const char* Caption;
};
constexpr TTextButton kTextButtons[] = {
    {ctl::BtnTxtSimple, "Simple"}, {ctl::BtnTxtCircular, "Circular"}, {ctl::BtnTxtProjective, "Projective"},
    {ctl::BtnTxtWavy, "Wavy"},     {ctl::BtnTxtOutlline, "Outline"},  {ctl::BtnTxtMemo, "Memo"}};
static_assert(std::size(kTextButtons) == std::size(kRibbonTextKinds));

constexpr N kNames[] = {ctl::AdvGlowButtonPicture, ctl::txtCommonText,    ctl::BtnTxtSimple,
                        ctl::BtnTxtCircular,       ctl::BtnTxtProjective, ctl::BtnTxtWavy,
                        ctl::BtnTxtOutlline,       ctl::BtnTxtMemo};

QToolButton* MakeButton(QWidget* parent, N name, const char* caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(ToQString(name));
    button->setText(QString::fromLatin1(caption));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

void BuildInsertPanel(TPanelSite& site)
{
    TEditorContext* ctx = &site.Context;

    auto& shapesBar = FrameOf<TRibbonToolBar>(site, frames::AdvToolBarShapes);
    QToolButton* picture = MakeButton(&shapesBar, ctl::AdvGlowButtonPicture, "Picture");
    shapesBar.Content()->addWidget(picture);
    QObject::connect(picture, &QToolButton::clicked, picture,
                     [ctx] { Guarded("picture", [ctx] { InsertPicture(*ctx, "Picture"); }); });

    // Only a click inserts: the gallery is also filled and selected from code, which must not.
    auto& gallery = FrameOf<QListWidget>(site, frames::LvShapesList);
    QObject::connect(&gallery, &QListWidget::itemClicked, &gallery, [ctx, &gallery](QListWidgetItem* item) {
        Guarded("shapes gallery", [&] { LvShapesListClick(*ctx, gallery.row(item)); });
    });

    // The edit beside the buttons in two rows of three keeps the Home page narrow enough for the bars that
    // follow it.
    auto& textBar = FrameOf<TRibbonToolBar>(site, frames::AdvToolBarText);
    auto* tools = new QWidget(&textBar);
    auto* grid = new QGridLayout(tools);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* edit = new QLineEdit(QString::fromLatin1(kPlaceholderText), tools);
    edit->setObjectName(ToQString(ctl::txtCommonText));
    edit->setFixedWidth(104);
    grid->addWidget(edit, 0, 0, 2, 1, Qt::AlignVCenter);
    // First on the bar, before the style list and the Symbol button the frame layout put there.
    textBar.Content()->insertWidget(0, tools);
    constexpr int kButtonsPerRow = 3;
    for (size_t i = 0; i < std::size(kTextButtons); ++i) {
        QToolButton* button = MakeButton(tools, kTextButtons[i].Name, kTextButtons[i].Caption);
        const int index = static_cast<int>(i);
        grid->addWidget(button, index / kButtonsPerRow, 1 + index % kButtonsPerRow);
        const N kind = kRibbonTextKinds[i];
        QObject::connect(button, &QToolButton::clicked, button, [ctx, edit, kind] {
            Guarded("text button", [&] { InsertTextShape(*ctx, kind, TrimControls(ToStd(edit->text()))); });
        });
    }
}

std::span<const std::string_view> InsertPanelNames()
{
    return kNames;
}
