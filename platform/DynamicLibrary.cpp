/*
 * Opens a shared library with dlopen, binding every symbol at once and keeping its symbols local,
 * and holds the handle until destruction or until a move hands it on. A failed open keeps
 * dlerror's text, or a message naming the library. ProgramFolder reads the /proc/self/exe link to
 * find the executable's folder.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <utility>

TDynamicLibrary::TDynamicLibrary(const std::string& name)
{
    FHandle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        const char* message = dlerror();
        FError = message ? message : "Cannot load " + name;
    }
}

TDynamicLibrary::~TDynamicLibrary()
{
    if (FHandle) dlclose(FHandle);
}

TDynamicLibrary::TDynamicLibrary(TDynamicLibrary&& other) noexcept
    : FHandle(std::exchange(other.FHandle, nullptr)), FError(std::move(other.FError))
{
}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& other) noexcept
{
    if (this != &other) {
        if (FHandle) dlclose(FHandle);
        FHandle = std::exchange(other.FHandle, nullptr);
        FError = std::move(other.FError);
    }
    return *this;
}

void* TDynamicLibrary::Symbol(const char* name) const
{
    return FHandle ? dlsym(FHandle, name) : nullptr;
}

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // A link that cannot be read gives the current folder.
    if (error) return "./";
    return exe.parent_path().string() + "/";
}
