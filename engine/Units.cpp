#include "engine/Units.h"

#include <mutex>

#include "engine/dtpBitmapResource.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/dtpResource.h"
#include "engine/dtpShape.h"
#include "imaging/dtpRasterZpk.h"

void InitializeUnits()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Each subsystem registers its classes here, lowest layer first.
        // Raster formats, in the order the registry searches them: BMP, JPEG, then ZPK.
        RegisterZpkFormat();
        // Shape classes: the base, the page, then the effect shape and the group.
        RegisterShapeClass<TdtpShape>();
        RegisterShapeClass<TdtpPage>();
        RegisterShapeClass<TdtpEffectShape>();
        RegisterShapeClass<TdtpGroupShape>();
        // Resource classes; the resource unit also starts the thread that purges them.
        RegisterResourceClass<TdtpResource>();
        StartResourceThread();
        RegisterBitmapResource();
    });
}

void FinalizeUnits()
{
    StopResourceThread();
}
