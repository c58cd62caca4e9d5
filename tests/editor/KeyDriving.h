#pragma once
// What a keys-only window test does the same way: opens a modal dialog and drives it from inside its modal
// loop, goes round a window with Tab, and asks whether a control looks different with the keys' focus. A
// dialog a drive leaves open is closed and fails the test, so that no test waits in a modal loop for ever.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace keys {

inline QWidget* Focused()
{
    return QApplication::focusWidget();
}

inline std::string NameOf(const QWidget* widget)
{
    if (widget == nullptr) return "nothing";
    const std::string name = widget->objectName().toStdString();
    return name.empty() ? widget->metaObject()->className() : name;
}

// Closes every modal dialog still open, each a failure.
inline void CloseLeftoverDialogs(const char* when)
{
    for (int guard = 0; guard < 10; ++guard) {
        auto* left = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (left == nullptr) return;
        ADD_FAILURE() << "a dialog stayed open " << when << ": " << NameOf(left);
        left->done(QDialog::Rejected);
        QApplication::processEvents();
    }
}

// Runs open, which shows a modal dialog and waits in its loop; a timer that runs in whichever loop is
// innermost hands the dialog to drive once it is shown and active. A dialog still open after drive, or any
// modal dialog after 20 seconds, is closed and fails the test.
inline void DriveModal(const std::function<void()>& open, const std::function<void(QDialog&)>& drive)
{
    bool started = false;
    bool driven = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (started || dialog == nullptr || !dialog->isVisible()) return;
        started = true;
        poll.stop();
        if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 1000)) {
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
                << NameOf(dialog) << " never became the active window";
        }
        drive(*dialog);
        (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 500);
        CloseLeftoverDialogs("after the keys");
        driven = true;
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { CloseLeftoverDialogs("for 20 seconds"); });
    watchdog.start(20000);
    poll.start();
    open();
    if (!started) (void)QTest::qWaitFor([&started] { return started; }, 3000);
    EXPECT_TRUE(started) << "no dialog came";
    if (started) (void)QTest::qWaitFor([&driven] { return driven; }, 20000);
    poll.stop();
}

// True when the control looks different with the keys' focus than without it.
inline bool ShowsFocus(QWidget& control)
{
    const QImage with = control.grab().toImage();
    control.clearFocus();
    QApplication::processEvents();
    const QImage without = control.grab().toImage();
    control.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    return with != without;
}

// The controls Tab (or Shift+Tab) reaches from the focused one until the focus comes back, in order. Each
// must stay in the window, be shown inside it and show its focus, a dialog's default button too.
inline std::vector<QWidget*> TabRound(QWidget& window, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    std::vector<QWidget*> reached;
    QWidget* start = Focused();
    for (int step = 0; step < 80 && Focused() != nullptr; ++step) {
        QWidget* focused = Focused();
        if (focused->window() != &window) {
            ADD_FAILURE() << "Tab left the window for " << NameOf(focused);
            break;
        }
        reached.push_back(focused);
        EXPECT_TRUE(focused->isVisible() && focused->isEnabled()) << NameOf(focused);
        const QRect inWindow(focused->mapTo(&window, QPoint(0, 0)), focused->size());
        EXPECT_TRUE(window.rect().contains(inWindow)) << NameOf(focused) << " is not inside its window";
        EXPECT_TRUE(ShowsFocus(*focused)) << NameOf(focused) << " shows no focus";
        QTest::keyClick(focused, Qt::Key_Tab, modifiers);
        if (Focused() == start) break;
    }
    EXPECT_EQ(Focused(), start) << "Tab never came back to " << NameOf(start);
    return reached;
}

inline std::vector<std::string> Names(const std::vector<QWidget*>& widgets)
{
    std::vector<std::string> names;
    for (const QWidget* widget : widgets) names.push_back(NameOf(widget));
    return names;
}

// Going round backwards meets the same stops in the opposite order.
inline std::vector<std::string> Backwards(std::vector<std::string> stops)
{
    if (!stops.empty()) std::reverse(stops.begin() + 1, stops.end());
    return stops;
}

// Tab (or Shift+Tab) until the control that has the focus is the one wanted; false when it is never
// reached.
inline bool TabUntil(const std::function<bool(QWidget&)>& wanted, Qt::KeyboardModifiers modifiers = {})
{
    for (int step = 0; step < 400; ++step) {
        if (Focused() == nullptr) return false;
        if (wanted(*Focused())) return true;
        QTest::keyClick(Focused(), Qt::Key_Tab, modifiers);
    }
    return false;
}

inline bool TabTo(std::string_view name, Qt::KeyboardModifiers modifiers = {})
{
    return TabUntil([name](QWidget& control) { return NameOf(&control) == name; }, modifiers);
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = Focused();
    ASSERT_NE(target, nullptr) << "no control has the focus";
    QTest::keyClick(target, key, modifiers);
}

}  // namespace keys
