#pragma once
// What a panel control should show, worked out from the document without touching a widget: the control's
// objectName, its value and whether it is enabled. The panel binder applies such lists to the widgets.

#include <QVariant>
#include <string>
#include <vector>

struct TPanelValue {
    std::string Name;
    QVariant Value;  // invalid: the value is left as it is
    bool Enabled = true;
};

using TPanelValues = std::vector<TPanelValue>;
