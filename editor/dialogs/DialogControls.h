#pragma once
// Small helpers the dialogs share to build their controls and show a model's values in them.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

QString ToQString(std::string_view text);
std::string ToStd(const QString& text);

template <class T>
T* Named(T* widget, std::string_view name)
{
    widget->setObjectName(ToQString(name));
    return widget;
}

// A label that hands its mnemonic to the control beside it.
QLabel* LabelFor(const char* caption, QWidget* buddy, QWidget* parent);
// Sets a text only when it differs, so that the cursor of a field being typed into stays where it is.
void ShowText(QLineEdit* edit, const std::string& text);
// Replaces the box's items only when they differ.
void ShowItems(QComboBox* box, const std::vector<std::string>& items);
