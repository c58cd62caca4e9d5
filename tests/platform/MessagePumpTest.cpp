/*
 * Checks the pump that ApplicationMessagePump returns against a live QCoreApplication. A wait must
 * wake for a due timer. A wait with nothing pending must report a timeout after at least its
 * interval. Terminating must turn true as soon as quit is called inside a running loop, and this
 * must hold again for a fresh application.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/MessagePump.h"

namespace {

// The counter and name are members declared before the application, so they are built first and
// outlive it, as QCoreApplication keeps referring to argc and argv.
struct Application {
    int argc = 1;
    char name[16] = "test_platform";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

}  // namespace

TEST(ApplicationMessagePump, WakesForATimerAndRunsIt)
{
    Application application;
    TMessagePump& pump = ApplicationMessagePump();
    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    // The wait may take a few rounds: other events of the start-up can wake it first.
    const int64_t start = pump.TickCount();
    while (!fired && pump.TickCount() - start < 5000) pump.WaitForMessage(5000);
    EXPECT_TRUE(fired);
}

TEST(ApplicationMessagePump, ReportsATimeOutWhenNothingArrives)
{
    Application application;
    TMessagePump& pump = ApplicationMessagePump();
    // Drains what start-up queued, so the waits below see only what arrives later.
    pump.ProcessMessages();
    const int64_t start = pump.TickCount();
    bool arrived = true;
    while (arrived && pump.TickCount() - start < 1000) arrived = pump.WaitForMessage(20);
    EXPECT_FALSE(arrived);
    EXPECT_GE(pump.TickCount() - start, 20);
}

TEST(ApplicationMessagePump, NoticesAQuitWhileTheLoopStillRuns)
{
    bool before = true;
    bool after = false;
    for (int round = 0; round < 2; ++round) {  // a second application starts afresh
        Application application;
        TMessagePump& pump = ApplicationMessagePump();
        QTimer::singleShot(0, [&] {
            before = pump.Terminating();
            QCoreApplication::quit();
            after = pump.Terminating();
        });
        application.app.exec();
        EXPECT_FALSE(before) << round;
        EXPECT_TRUE(after) << round;
    }
}
