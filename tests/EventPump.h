#pragma once
// A message pump for tests that runs the application's events but keeps a clock of its own, so that a wait
// ends as soon as the time it asks for is counted, never after that time has really passed.

#include <QCoreApplication>
#include <cstdint>
#include <functional>

#include "platform/MessagePump.h"

class TEventPump : public TMessagePump {
public:
    int64_t TickCount() override { return FTicks += TickStep; }
    void ProcessMessages() override
    {
        if (OnPump) OnPump();
        QCoreApplication::processEvents();
    }
    bool WaitForMessage(int64_t ms) override
    {
        FTicks += ms;
        WaitedMs += ms;
        ProcessMessages();
        return false;
    }
    bool Terminating() override { return false; }

    // Sees every turn of the pump.
    std::function<void()> OnPump;
    // The time every wait asked for, together.
    int64_t WaitedMs = 0;
    // How far the clock moves each time it is read, so that a loop that only reads it ends too.
    int64_t TickStep = 0;

private:
    int64_t FTicks = 0;
};
