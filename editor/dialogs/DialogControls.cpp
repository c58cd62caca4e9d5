#include "editor/dialogs/DialogControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToStd(const QString& text)
{
    return text.toUtf8().toStdString();
}

QLabel* LabelFor(const char* caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setBuddy(buddy);
    return label;
}

void ShowText(QLineEdit* edit, const std::string& text)
{
    const QString shown = ToQString(text);
    if (edit->text() != shown) edit->setText(shown);
}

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
