#include "editor/panels/PanelCombos.h"

#include <QComboBox>
#include <QString>
#include <array>

#include "editor/commands/unitLib.h"

namespace {

template <size_t N>
void FillCombo(QComboBox& combo, const std::array<const char*, N>& names)
{
    combo.clear();
    for (const char* name : names) combo.addItem(QString::fromLatin1(name));
}

}  // namespace

int FindComboItem(const QComboBox& combo, const QString& text)
{
    const QString wanted = text.trimmed().toUpper();
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemText(i).trimmed().toUpper() == wanted) return i;
    return -1;
}

void FillGradientCombos(QComboBox& presetCombo, QComboBox& directionCombo, QComboBox& fillMethodCombo)
{
    FillCombo(presetCombo, GradientPresetNames);
    FillCombo(directionCombo, GradientDirectionNames);
    FillCombo(fillMethodCombo, GradientFillMethodNames);
}
