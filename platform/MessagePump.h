#pragma once
// What a wait on the user-interface thread needs of the window system: a millisecond clock and a way to let
// pending messages (events, timers, input) run. Waits take it as an argument so that they can be driven by a
// scripted clock in tests; ApplicationMessagePump() is the one of the running application.

#include <cstdint>

class TMessagePump {
public:
    virtual ~TMessagePump() = default;
    // Milliseconds since some fixed start; never goes back.
    virtual int64_t TickCount() = 0;
    // Runs every message that is pending now and returns.
    virtual void ProcessMessages() = 0;
    // Sleeps until a message arrives (True) or ms milliseconds have passed (False). Messages that arrive may
    // already have been run when it returns.
    virtual bool WaitForMessage(int64_t ms) = 0;
    // True once the application has been asked to quit.
    virtual bool Terminating() = 0;
};

// The pump of the application's event loop. Without an application object it only sleeps.
TMessagePump& ApplicationMessagePump();

// Lets messages run until at least ms milliseconds have passed; messages run at least once.
void WaitMilliseconds(int64_t ms, TMessagePump& pump = ApplicationMessagePump());
// Sleeps for about ms milliseconds, running messages as they arrive; returns early once the application has
// been asked to quit.
void DelayWithMessages(int64_t ms, TMessagePump& pump = ApplicationMessagePump());
