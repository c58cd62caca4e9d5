#pragma once
// What the window tests do to a control as the user would: find it by name, step a slider by one key, click a
// box inside its indicator.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QSignalBlocker>
#include <QTest>
#include <stdexcept>
#include <string>
#include <string_view>

#include "EditorTestApp.h"

// The one control of type T named name under root; Find has failed the test already when it throws.
template <class T>
T& Control(const QObject& root, std::string_view name)
{
    T* found = Find<T>(root, name);
    if (found == nullptr) throw std::logic_error("no control " + std::string(name));
    return *found;
}

// The slider set (silently) to a position, then one key press of the user.
inline void StepSlider(QAbstractSlider& slider, int from, Qt::Key key = Qt::Key_Right)
{
    {
        const QSignalBlocker silent(&slider);
        slider.setValue(from);
    }
    QTest::keyClick(&slider, key);
}

// A click near the left edge: inside a check box's indicator whatever its caption's length.
inline void ClickNearLeftEdge(QAbstractButton& button)
{
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(4, button.height() / 2));
}
