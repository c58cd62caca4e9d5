#pragma once
// Self-registering server modules: shared objects exporting DllRegisterServer and DllUnregisterServer, each
// returning a 32-bit result code that is negative on failure.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

using THResult = int32_t;
using TServerEntry = THResult (*)();

// What a worker reports when the entry point left by an exception instead of returning.
constexpr THResult kUnexpectedFailure = THResult(0x8000FFFFu);

// A loaded module, unloaded when its last owner lets go. Its constructors and destructors run on the thread
// that loads it and the thread that drops the last reference.
class TServerModule {
public:
    // nullptr when path is not absolute or the file cannot be loaded. A bare name would make the loader
    // search its library path, which can put another module in place of the one asked for.
    // reason, when given, receives the loader's own words for a file it refused ("invalid ELF header").
    static std::shared_ptr<TServerModule> Load(const std::string& path, std::string* reason = nullptr);
    ~TServerModule();
    TServerModule(const TServerModule&) = delete;
    TServerModule& operator=(const TServerModule&) = delete;

    TServerEntry EntryPoint(const char* name) const;

private:
    explicit TServerModule(void* handle) : FHandle(handle) {}
    void* FHandle;
};

enum class TCallState { csReturned, csNotStarted, csTimedOut };

struct TServerCall {
    TCallState State = TCallState::csNotStarted;
    THResult Result = 0;
};

// Runs entry on a worker thread of its own and blocks for at most wait. The worker owns a reference to the
// module, so a call that outlives the wait keeps its code loaded and unloads it when it finally returns; a
// worker cannot be stopped safely, so it is left to run.
TServerCall CallOnWorker(std::shared_ptr<TServerModule> module, TServerEntry entry,
                         std::chrono::milliseconds wait);
