#pragma once
// Whether a window's controls can be seen whole: a control cut off by its parents or by the window's edge, a
// box whose text is wider than the room the style leaves for it. Each finding names the control.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>
#include <QTreeWidget>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fit {

// A control's name for a finding: its own object name, or its class inside its nearest named parent.
inline std::string NameOf(const QWidget& widget)
{
    if (!widget.objectName().isEmpty()) return widget.objectName().toStdString();
    std::string name = widget.metaObject()->className();
    for (const QWidget* parent = widget.parentWidget(); parent != nullptr; parent = parent->parentWidget())
        if (!parent->objectName().isEmpty()) return name + " in " + parent->objectName().toStdString();
    return name;
}

// The room a line edit leaves for its text: its contents rectangle as the style draws it, less the text
// margins and the edit's own two pixels a side.
inline int TextRoom(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.contentsRect();
    option.lineWidth =
        edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

// The shown line edits under root (those of spin boxes and editable combo boxes too) whose value does not
// fit: "name text-width room".
inline std::vector<std::string> ClippedBoxes(const QWidget& root)
{
    std::vector<std::string> clipped;
    for (const QLineEdit* edit : root.findChildren<QLineEdit*>()) {
        // A long path or name scrolls in its box by design; a value (a number, a size) must show whole.
        constexpr qsizetype kLongestValue = 16;
        if (!edit->isVisible() || edit->text().isEmpty() || edit->text().size() > kLongestValue) continue;
        const int text = edit->fontMetrics().horizontalAdvance(edit->displayText());
        const int room = TextRoom(*edit);
        if (text > room)
            clipped.push_back(NameOf(*edit) + " \"" + edit->text().toStdString() + "\" " +
                              std::to_string(text) + " " + std::to_string(room));
    }
    return clipped;
}

// The shown widgets under root that are not wholly on the screen: cut off by a parent (a scroll area, the
// ribbon's row, the window's edge) or covered by a sibling.
inline std::vector<std::string> CutOffControls(const QWidget& root)
{
    std::vector<std::string> cut;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) continue;
        // A control's own children (a list's viewport, a spin box's edit) may be taken out of its region;
        // what they show of it counts as seen.
        QRegion seen = widget->visibleRegion();
        for (const QWidget* child : widget->findChildren<QWidget*>())
            if (child->isVisible() && !child->isWindow())
                seen += child->visibleRegion().translated(child->mapTo(widget, QPoint(0, 0)));
        if (!(QRegion(widget->rect()) - seen).isEmpty()) cut.push_back(NameOf(*widget));
    }
    return cut;
}

// The shown widgets under root that reach past the left or right edge of `frame` (a scroll area's viewport).
inline std::vector<std::string> WiderThan(const QWidget& root, const QWidget& frame)
{
    std::vector<std::string> wide;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        const int left = widget->mapTo(&frame, QPoint(0, 0)).x();
        if (left < 0 || left + widget->width() > frame.width()) wide.push_back(NameOf(*widget));
    }
    return wide;
}

// A caption as it is drawn: the mnemonic marks taken out ("&&" stands for "&").
inline QString Drawn(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

inline std::string Finding(const QWidget& widget, const QString& text, int needed, int room)
{
    return NameOf(widget) + " \"" + text.toStdString() + "\" " + std::to_string(needed) + " " +
           std::to_string(room);
}

// The shown captions under root that are cut or wrapped where they should not be: a label's text wider than
// its contents (or, wrapping, taller), a check box's, radio button's or push button's caption wider than the
// room its style leaves, a group box's title past its frame, a list item's caption beside its icon wider
// than its row, a tab whose caption the tab row scrolls or elides, a drop-down list's entry wider than its
// field, a tree list's text wider than its column: "name text needed room".
inline std::vector<std::string> ClippedCaptions(const QWidget& root)
{
    std::vector<std::string> clipped;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || Qt::mightBeRichText(label->text())) continue;
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height())
                clipped.push_back(Finding(*label, label->text(), needed, label->height()));
            continue;
        }
        const QString text = label->buddy() ? Drawn(label->text()) : label->text();
        const int needed = label->fontMetrics().horizontalAdvance(text);
        if (needed > room.width()) clipped.push_back(Finding(*label, text, needed, room.width()));
    }
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        const QString text = Drawn(button->text());
        const int needed = button->fontMetrics().horizontalAdvance(text);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        int room = 0;
        if (qobject_cast<const QCheckBox*>(button))
            room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
        else if (qobject_cast<const QRadioButton*>(button))
            room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
        else if (qobject_cast<const QPushButton*>(button))
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        else
            continue;
        if (needed > room) clipped.push_back(Finding(*button, text, needed, room));
    }
    for (const QGroupBox* group : root.findChildren<QGroupBox*>()) {
        if (!group->isVisible() || group->title().isEmpty()) continue;
        const QString text = Drawn(group->title());
        const int needed = group->fontMetrics().horizontalAdvance(text);
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        const int room = std::min(title.width(), group->width() - title.left());
        if (needed > room) clipped.push_back(Finding(*group, text, needed, room));
    }
    // A tab row too narrow for its tabs scrolls them, with arrows, or elides their captions: a tab partly
    // past the row's ends, or a caption wider than its tab, is cut.
    for (const QTabBar* tabs : root.findChildren<QTabBar*>()) {
        if (!tabs->isVisible()) continue;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            const QRect rect = tabs->tabRect(tab);
            const QString text = Drawn(tabs->tabText(tab));
            const int needed = tabs->fontMetrics().horizontalAdvance(text);
            if (rect.left() < 0 || rect.right() >= tabs->width() || needed > rect.width())
                clipped.push_back(
                    Finding(*tabs, text, needed, std::min(rect.width(), tabs->width() - rect.left())));
        }
    }
    // A drop-down list's chosen entry within the field its style leaves beside the arrow (an editable one's
    // text is a line edit's, see ClippedBoxes).
    for (const QComboBox* combo : root.findChildren<QComboBox*>()) {
        if (!combo->isVisible() || combo->isEditable() || combo->currentText().isEmpty()) continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = combo->currentText();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int icon = combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4;
        const int needed = combo->fontMetrics().horizontalAdvance(combo->currentText()) + icon;
        if (needed > field.width())
            clipped.push_back(Finding(*combo, combo->currentText(), needed, field.width()));
    }
    // A row's text in each column of a tree list, within its column and the list's sight: the view draws
    // it a focus frame's margin and a pixel in from each side.
    for (const QTreeWidget* tree : root.findChildren<QTreeWidget*>()) {
        if (!tree->isVisible()) continue;
        const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = tree->topLevelItem(row);
            for (int column = 0; column < tree->columnCount(); ++column) {
                if (item->text(column).isEmpty() || tree->isColumnHidden(column)) continue;
                const int left = tree->header()->sectionViewportPosition(column);
                const int room =
                    std::min(tree->columnWidth(column), tree->viewport()->width() - left) - margin;
                const int needed = tree->fontMetrics().horizontalAdvance(item->text(column));
                if (needed > room) clipped.push_back(Finding(*tree, item->text(column), needed, room));
            }
        }
    }
    for (const QListWidget* list : root.findChildren<QListWidget*>()) {
        if (!list->isVisible()) continue;
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem* item = list->item(row);
            const QRect rect = list->visualItemRect(item);
            const int icon = item->icon().isNull() ? 0
                             : list->iconSize().isValid()
                                 ? list->iconSize().width()
                                 : list->style()->pixelMetric(QStyle::PM_SmallIconSize);
            const int needed = list->fontMetrics().horizontalAdvance(item->text()) + icon + (icon ? 4 : 0);
            const int room = std::min(rect.right(), list->viewport()->width()) - rect.left();
            if (needed > room || rect.height() > 2 * list->fontMetrics().height() + 8)
                clipped.push_back(Finding(*list, item->text(), needed, room));
        }
    }
    return clipped;
}

// Runs the hidden case `test` of this very test program again on the offscreen platform at QT_SCALE_FACTOR
// scale, in folder made empty, which the case finds in the environment variable `variable` and where it
// leaves its pictures and a findings.txt; its output goes to run.log there. Returns whether it passed.
inline bool RunHiddenCaseAtScale(const std::string& test, const std::string& variable,
                                 const std::string& scale, const std::filesystem::path& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = variable + "='" + folder.string() +
                                "' QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=" + scale + " '" + self +
                                "' --gtest_filter=" + test + " --gtest_also_run_disabled_tests > '" +
                                (folder / "run.log").string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

// The lines of the findings.txt such a run left in folder; a line saying so when it left none.
inline std::vector<std::string> FindingsIn(const std::filesystem::path& folder)
{
    std::ifstream findings(folder / "findings.txt");
    if (!findings.good()) return {"no findings.txt in " + folder.string()};
    std::vector<std::string> lines;
    for (std::string line; std::getline(findings, line);) lines.push_back(line);
    return lines;
}

}  // namespace fit
