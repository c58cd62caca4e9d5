/*
 * Loads a shared library by absolute path and runs one of its entry points on a worker thread with
 * a time limit. TServerModule closes its dlopen handle when the last shared_ptr to it goes. The
 * worker holds one, so a call that outlives its wait keeps the library loaded until the entry
 * returns.
 */
#include "kestrel/ComServer.h"

#include <dlfcn.h>

#include <future>
#include <system_error>
#include <thread>

std::shared_ptr<TServerModule> TServerModule::Load(const std::string& path, std::string* reason)
{
    // Only absolute paths are accepted, so the module loaded never depends on the search path or
    // the working directory.
    if (path.empty() || path.front() != '/') {
        if (reason) *reason = "not an absolute path";
        return nullptr;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (reason) {
            // The loader starts its message with the path, which the report names already.
            const char* text = ::dlerror();
            std::string message = text ? text : "the loader gave no reason";
            if (message.starts_with(path + ": ")) message.erase(0, path.size() + 2);
            *reason = message;
        }
        return nullptr;
    }
    return std::shared_ptr<TServerModule>(new TServerModule(handle));
}

TServerModule::~TServerModule()
{
    ::dlclose(FHandle);
}

TServerEntry TServerModule::EntryPoint(const char* name) const
{
    // Null when the library has no such symbol.
    return reinterpret_cast<TServerEntry>(::dlsym(FHandle, name));
}

TServerCall CallOnWorker(std::shared_ptr<TServerModule> module, TServerEntry entry,
                         std::chrono::milliseconds wait)
{
    std::promise<THResult> promise;
    std::future<THResult> future = promise.get_future();
    std::thread worker;
    try {
        worker = std::thread([module = std::move(module), entry, promise = std::move(promise)]() mutable {
            THResult result = kUnexpectedFailure;
            try {
                // An exception from the entry is swallowed and reported as kUnexpectedFailure.
                result = entry();
            } catch (...) {
            }
            // Unload before reporting, so that a caller who saw the call end in time finds the module gone.
            module.reset();
            promise.set_value(result);
        });
    } catch (const std::system_error&) {
        return {TCallState::csNotStarted, 0};
    }
    if (future.wait_for(wait) != std::future_status::ready) {
        // The thread keeps running with its module reference.
        worker.detach();
        return {TCallState::csTimedOut, 0};
    }
    worker.join();
    return {TCallState::csReturned, future.get()};
}
