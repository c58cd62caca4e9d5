#pragma once
// The one QApplication of a test process, and the one way tests find a window's object by its name.

#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QString>
#include <string_view>

// Made on first use and kept for the rest of the test program, as a program has one; it goes when the tests
// are done, before the program ends, and with it what Qt holds of the system's fonts.
QApplication& TestApplication();

// The one object of type T named name under root; fails the test when there is none or more than one.
template <class T>
T* Find(const QObject& root, std::string_view name)
{
    const QList<T*> found =
        root.findChildren<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    EXPECT_EQ(found.size(), 1) << name;
    return found.size() == 1 ? found.front() : nullptr;
}
