#include "engine/Units.h"

#include <mutex>

#include "imaging/dtpRasterZpk.h"

void InitializeUnits()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Each subsystem registers its classes here, lowest layer first.
        // Raster formats, in the order the registry searches them: BMP, JPEG, then ZPK.
        RegisterZpkFormat();
    });
}

void FinalizeUnits() {}
