/*
 * Builds and fills the controls the dialogs share: labelled fields, a banner, buttons that are
 * never the default, and a key check that turns Enter, Escape and F1 into callbacks. The Show
 * functions write into a control only when its contents differ, so unchanged values leave cursors
 * and selections as they are.
 */
#include "editor/dialogs/DialogControls.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Height of the banner panel in pixels.
constexpr int kTitleHeight = 73;
// Side of the square logo in the banner, in pixels.
constexpr int kLogoSide = 32;

}  // namespace

QLabel* LabelFor(const char* caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setBuddy(buddy);
    return label;
}

// Only the minimum width is set, so the layout may still widen the box. For example, a sample 20
// px wide with no text margins gives 20 + 0 + 4 + 1 = 25 px, to which sizeFromContents adds the
// style's frame.
void FitWidthTo(QLineEdit* edit, const QString& sample)
{
    // What the style adds around the text: its frame, the box's own margins and the text margins.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QMargins margins = edit->textMargins();
    constexpr int kInnerMargins = 2 * 2;
    const int text = edit->fontMetrics().horizontalAdvance(sample) + margins.left() + margins.right() +
                     kInnerMargins + 1;
    const QSize size = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, 0), edit);
    edit->setMinimumWidth(size.width());
}

// expandedTo keeps the larger value in each direction: a least size of 300 x 200 with a hint of
// 320 x 180 fixes the window at 320 x 200.
void FixSizeAtLeast(QWidget* window, int leastWidth, int leastHeight)
{
    window->setFixedSize(QSize(leastWidth, leastHeight).expandedTo(window->minimumSizeHint()));
}

void ShowText(QLineEdit* edit, const std::string& text)
{
    const QString shown = ToQString(text);
    if (edit->text() != shown) edit->setText(shown);
}

// The item texts are compared in order, so a reordered list also counts as different. An unchanged
// list is left alone, and its selection stays.
void ShowItems(QComboBox* box, const std::vector<std::string>& items)
{
    QStringList texts;
    for (const std::string& item : items) texts << ToQString(item);
    QStringList current;
    for (int i = 0; i < box->count(); ++i) current << box->itemText(i);
    if (current == texts) return;
    box->clear();
    box->addItems(texts);
}

// The current index is tried first, so of two items with the same text the one shown wins.
// Otherwise the first item whose converted text matches is returned. Failing both, the typed text
// itself is returned as UTF-8.
std::string ChosenItem(const QComboBox* box, const std::vector<std::string>& items, const QString& text)
{
    const int current = box->currentIndex();
    if (current >= 0 && current < static_cast<int>(items.size()) && box->itemText(current) == text)
        return items[static_cast<size_t>(current)];
    for (const std::string& item : items)
        if (ToQString(item) == text) return item;
    return ToStd(text);
}

QLabel* AddTitlePanel(QWidget* dialog, QBoxLayout* column, const TTitleNames& names, const QString& title,
                      const QIcon& icon)
{
    // The panel has a fixed height and is painted with the Base palette role, so it stands apart
    // from the dialog's window colour.
    auto* panel = Named(new QWidget(dialog), names.Panel);
    panel->setFixedHeight(kTitleHeight);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    auto* row = new QHBoxLayout(panel);
    auto* texts = new QVBoxLayout;
    auto* heading = Named(new QLabel(title, panel), names.Title);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    texts->addWidget(heading);
    texts->addWidget(Named(new QLabel(panel), names.Content));
    // A stretch of 1 on the text column pushes the logo to the right edge, and the logo sits at
    // the top.
    row->addLayout(texts, 1);
    auto* logo = Named(new QLabel(panel), names.Logo);
    logo->setFixedSize(kLogoSide, kLogoSide);
    logo->setPixmap(icon.pixmap(kLogoSide, kLogoSide));
    row->addWidget(logo, 0, Qt::AlignTop);
    column->addWidget(panel);
    return heading;
}

void NoDefaultButtons(std::initializer_list<QPushButton*> buttons)
{
    for (QPushButton* button : buttons) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

// Only key presses are checked. Any other key returns false so the caller passes the event on.
bool RunFormKey(const QEvent* event, const std::function<void()>& ok, const std::function<void()>& cancel,
                const std::function<void()>& help)
{
    if (event->type() != QEvent::KeyPress) return false;
    switch (static_cast<const QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ok();
            return true;
        case Qt::Key_Escape:
            cancel();
            return true;
        case Qt::Key_F1:
            help();
            return true;
        default:
            return false;
    }
}
