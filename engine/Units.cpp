#include "engine/Units.h"

#include <mutex>

void InitializeUnits()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Each subsystem registers its classes here, lowest layer first.
    });
}

void FinalizeUnits() {}
