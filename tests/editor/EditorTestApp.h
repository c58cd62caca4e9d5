#pragma once
// The one way tests find a window's object by its name, and the test program's one QApplication.

#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QString>
#include <string_view>

#include "tests/TestApplication.h"

// The one object of type T named name under root; fails the test when there is none or more than one.
template <class T>
T* Find(const QObject& root, std::string_view name)
{
    const QList<T*> found =
        root.findChildren<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    EXPECT_EQ(found.size(), 1) << name;
    return found.size() == 1 ? found.front() : nullptr;
}
