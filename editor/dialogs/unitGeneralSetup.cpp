/*
 * Builds the General preference page: a clear button and three radio groups whose button ids are
 * the positions of their items, so a choice's number is its place in the list. The constructor
 * checks the values of a default TGeneralChoices; loadGeneralSettings replaces them with the
 * editor's once Attach has given a context, and Choices reads the checked ids back. The clear
 * button does nothing until a context is attached.
 */
#include "editor/dialogs/unitGeneralSetup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <initializer_list>

#include "editor/frame/Guarded.h"
#include "editor/dialogs/DialogControls.h"
#include "editor/dialogs/unitCanvasSetup.h"

namespace {

// The word the program puts between "Insert" and "Texts"; this program has none.
constexpr const char* kObjectCaptionWord = "";

// Each button is named after its group plus its index, and that index is also its id in the group,
// so in the first group "By Drag" is id 0 and "By Click" id 1.
QButtonGroup* AddRadioGroup(QWidget* page, QBoxLayout* column, std::string_view name, const QString& caption,
                            std::initializer_list<const char*> items)
{
    auto* box = Named(new QGroupBox(caption, page), name);
    auto* rows = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    int index = 0;
    for (const char* item : items) {
        auto* button = new QRadioButton(QString::fromUtf8(item), box);
        button->setObjectName(ToQString(name) + QString::number(index));
        group->addButton(button, index++);
        rows->addWidget(button);
    }
    column->addWidget(box);
    return group;
}

// An index with no button in the group, say 5 in a two-item group, leaves whatever was checked
// before unchanged.
void Check(QButtonGroup* group, int index)
{
    if (QAbstractButton* button = group->button(index)) button->setChecked(true);
}

}  // namespace

TfrmGeneralSetup::TfrmGeneralSetup(QWidget* parent) : QWidget(parent)
{
    setObjectName(ToQString(generalsetup::frmGeneralSetup));
    setWindowTitle(QStringLiteral("General"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* clear = Named(new QPushButton(QStringLiteral("&Clear My Projects List"), this),
                        generalsetup::btnClearMyProjectList);
    NoDefaultButtons({clear});
    auto* clearRow = new QHBoxLayout;
    clearRow->addWidget(clear);
    clearRow->addStretch(1);
    column->addLayout(clearRow);
    FGroups[0] = AddRadioGroup(
        this, column, generalsetup::rgInsertShapes,
        QStringLiteral("&Insert ") + QString::fromUtf8(kObjectCaptionWord) + QStringLiteral(" && Texts"),
        {"By Drag", "By Click"});
    FGroups[1] = AddRadioGroup(this, column, generalsetup::rgMultiSelectMethod,
                               QStringLiteral("&Select multiple shapes by..."),
                               {"Using [CTRL] + mouse drag", "Starting mouse drag from empty area"});
    FGroups[2] = AddRadioGroup(this, column, generalsetup::rgHotzoneScrolling,
                               QStringLiteral("&Hotzone Scrolling"), {"Never", "Always", "When mouse down"});
    column->addStretch(1);
    // The defaults are checked here so each group shows a choice even before any context is
    // attached.
    const TGeneralChoices defaults;
    Check(FGroups[0], defaults.InsertShapes);
    Check(FGroups[1], defaults.MultiSelectMethod);
    Check(FGroups[2], defaults.HotzoneScrolling);
    connect(clear, &QPushButton::clicked, this, &TfrmGeneralSetup::btnClearMyProjectListClick);
    FixSizeAtLeast(this, kPreferencePageWidth, kPreferencePageHeight);
}

void TfrmGeneralSetup::loadGeneralSettings()
{
    // Before Attach there is no editor to read, so the shown choices stay as they are.
    if (!FContext) return;
    const TGeneralChoices choices = ::loadGeneralSettings(*FContext);
    Check(FGroups[0], choices.InsertShapes);
    Check(FGroups[1], choices.MultiSelectMethod);
    Check(FGroups[2], choices.HotzoneScrolling);
}

TGeneralChoices TfrmGeneralSetup::Choices() const
{
    // checkedId gives -1 for a group in which no button is checked.
    return {.InsertShapes = FGroups[0]->checkedId(),
            .MultiSelectMethod = FGroups[1]->checkedId(),
            .HotzoneScrolling = FGroups[2]->checkedId()};
}

void TfrmGeneralSetup::btnClearMyProjectListClick()
{
    // With no context attached the click is accepted but clears nothing.
    Guarded("Clear My Projects List", [this] {
        if (FContext) ::btnClearMyProjectListClick(*FContext);
    });
}
