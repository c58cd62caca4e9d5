#pragma once
// Small helpers the dialogs share to build their controls and show a model's values in them.

#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "editor/QtStrings.h"

class QBoxLayout;
class QComboBox;
class QEvent;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

template <class T>
T* Named(T* widget, std::string_view name)
{
    widget->setObjectName(ToQString(name));
    return widget;
}

// A label that hands its mnemonic to the control beside it.
QLabel* LabelFor(const char* caption, QWidget* buddy, QWidget* parent);
// A number box at least wide enough to show `sample` whole, such as the widest value it is given.
void FitWidthTo(QLineEdit* edit, const QString& sample);
// Fixes a window's size at `least`, or larger where its layout needs more room to show every label whole (a
// larger font, another scale).
void FixSizeAtLeast(QWidget* window, int leastWidth, int leastHeight);
// Sets a text only when it differs, so that the cursor of a field being typed into stays where it is.
void ShowText(QLineEdit* edit, const std::string& text);
// Replaces the box's items only when they differ.
void ShowItems(QComboBox* box, const std::vector<std::string>& items);
// What the text of a box showing items stands for: the item it shows (the current one first), with its bytes
// as they are, for a folder name that is not UTF-8 shows lossy and must still name that folder; a text that is
// no item's as UTF-8.
std::string ChosenItem(const QComboBox* box, const std::vector<std::string>& items, const QString& text);

// The names of a banner's parts.
struct TTitleNames {
    std::string_view Panel, Title, Content, Logo;
};
// Adds the banner at the top of a dialog to column: a bold title, an empty second line and a 32 x 32
// picture. Returns the title's label.
QLabel* AddTitlePanel(QWidget* dialog, QBoxLayout* column, const TTitleNames& names, const QString& title,
                      const QIcon& icon);
// Buttons that never run as the dialog's default: the dialog's own key handling runs OK for Enter, and no
// button may run it a second time.
void NoDefaultButtons(std::initializer_list<QPushButton*> buttons);
// The keys a form dialog takes first from any of its controls: Enter runs ok, Escape cancel and F1 help.
// True when event was one of them and its action ran.
bool RunFormKey(const QEvent* event, const std::function<void()>& ok, const std::function<void()>& cancel,
                const std::function<void()>& help);
