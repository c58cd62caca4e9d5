#include "platform/MessagePump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Notices a request to quit. QCoreApplication::quit() delivers a Quit event to the application object; a
// filter sees it even while a wait runs inside a handler and the main loop cannot yet return.
class TQuitWatcher : public QObject {
public:
    explicit TQuitWatcher(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) FQuitting = true;
        return false;
    }
    std::atomic<bool> FQuitting{false};
};

class TApplicationMessagePump final : public TMessagePump {
public:
    TApplicationMessagePump() { FClock.start(); }

    int64_t TickCount() override { return FClock.elapsed(); }

    void ProcessMessages() override
    {
        if (WatchApplication()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    bool WaitForMessage(int64_t ms) override
    {
        if (ms <= 0) return false;
        if (!WatchApplication()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return false;
        }
        // A single-shot timer bounds the sleep; the wait ends with the first batch of events, ours or others.
        bool timedOut = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&timedOut] { timedOut = true; });
        timer.start(static_cast<int>(std::min<int64_t>(ms, INT32_MAX)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return !timedOut;
    }

    bool Terminating() override
    {
        WatchApplication();
        return QCoreApplication::closingDown() || (FWatcher && FWatcher->FQuitting);
    }

private:
    // The watcher lives as a child of the application it watches, so it goes with it; the next application
    // (tests make one after another) gets a new one.
    bool WatchApplication()
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return false;
        if (!FWatcher || FWatcher->parent() != application) {
            FWatcher = new TQuitWatcher(application);
            application->installEventFilter(FWatcher);
            QObject::connect(application, &QCoreApplication::aboutToQuit, FWatcher,
                             [watcher = FWatcher.data()] { watcher->FQuitting = true; });
        }
        return true;
    }

    QElapsedTimer FClock;
    QPointer<TQuitWatcher> FWatcher;
};

}  // namespace

TMessagePump& ApplicationMessagePump()
{
    static TApplicationMessagePump pump;
    return pump;
}

void WaitMilliseconds(int64_t ms, TMessagePump& pump)
{
    const int64_t start = pump.TickCount();
    for (;;) {
        pump.ProcessMessages();
        const int64_t elapsed = pump.TickCount() - start;
        if (elapsed >= ms) return;
        pump.WaitForMessage(ms - elapsed);
    }
}

// Sleeping until the next message, rather than polling the clock, keeps the wait from using a whole core.
void DelayWithMessages(int64_t ms, TMessagePump& pump)
{
    const int64_t start = pump.TickCount();
    int64_t remaining = ms;
    while (remaining >= 1) {
        if (!pump.WaitForMessage(remaining)) return;
        pump.ProcessMessages();
        if (pump.Terminating()) return;
        remaining = start + ms - pump.TickCount();
    }
}
