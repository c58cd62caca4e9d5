#pragma once
// A shared library opened at run time and closed with its owner. Optional codecs are bound this way so that
// the program starts, and its other formats work, on a system that lacks them.

#include <string>

class TDynamicLibrary {
public:
    TDynamicLibrary() = default;
    // Opens the library by soname or path with every symbol bound at once; Loaded() tells whether it worked
    // and Error() why not.
    explicit TDynamicLibrary(const std::string& name);
    ~TDynamicLibrary();
    TDynamicLibrary(TDynamicLibrary&& other) noexcept;
    TDynamicLibrary& operator=(TDynamicLibrary&& other) noexcept;
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

    bool Loaded() const { return FHandle != nullptr; }
    const std::string& Error() const { return FError; }

    // The address of an exported symbol, nullptr when the library lacks it or is not loaded.
    void* Symbol(const char* name) const;

    // Binds a function pointer of type F by name; returns whether it resolved.
    template <class F>
    bool Bind(F& function, const char* name) const
    {
        function = reinterpret_cast<F>(Symbol(name));
        return function != nullptr;
    }

private:
    void* FHandle = nullptr;
    std::string FError;
};

// The folder of the running executable with a trailing "/", where the program's own plug-in libraries lie.
std::string ProgramFolder();
