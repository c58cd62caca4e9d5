#pragma once
// Whether a window's controls can be seen whole: a control cut off by its parents or by the window's edge, a
// box whose text is wider than the room the style leaves for it. Each finding names the control.

#include <QLineEdit>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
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
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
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
            clipped.push_back(NameOf(*edit) + " \"" + edit->text().toStdString() + "\" " + std::to_string(text) +
                              " " + std::to_string(room));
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
        if (!(QRegion(widget->rect()) - seen).isEmpty())
            cut.push_back(NameOf(*widget));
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

}  // namespace fit
