#include "engine/Units.h"

#include <mutex>

#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/dtpShape.h"

void InitializeUnits()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Each subsystem registers its classes here, lowest layer first.
        RegisterShapeClass<TdtpShape>();
        RegisterShapeClass<TdtpPage>();
        RegisterShapeClass<TdtpEffectShape>();
        RegisterShapeClass<TdtpGroupShape>();
    });
}

void FinalizeUnits() {}
