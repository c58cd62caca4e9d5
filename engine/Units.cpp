#include "engine/Units.h"

#include <mutex>

#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/dtpShape.h"
#include "engine/effects/dtpBlurEffects.h"
#include "engine/effects/dtpColorEffects.h"
#include "engine/effects/dtpEmbossEffects.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpMaskEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/effects/dtpTextureEffects.h"
#include "engine/resources/dtpBitmapResource.h"
#include "engine/resources/dtpResource.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpExposedMetafile.h"
#include "engine/shapes/dtpFreehandShape.h"
#include "engine/shapes/dtpLineShape.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpProjectiveText.h"
#include "engine/shapes/dtpTextShape.h"
#include "imaging/dtpRasterEMF.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterGIF.h"
#include "imaging/dtpRasterIco.h"
#include "imaging/dtpRasterJ2K.h"
#include "imaging/dtpRasterPNG.h"
#include "imaging/dtpRasterTIF.h"
#include "imaging/dtpRasterZpk.h"

void InitializeUnits()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Each subsystem registers its classes here, lowest layer first.
        // Raster formats, in the order the registry searches them: BMP, JPEG, ZPK, metafiles, JPEG 2000,
        // TIFF, PNG, GIF, icons. JPEG 2000 and TIFF register between the metafiles and PNG.
        RegisterBmpFormat();
        RegisterJpgFormat();
        RegisterZpkFormat();
        RegisterEmfFormat();
        RegisterJ2KFormat();
        RegisterTifFormat();
        RegisterPngFormat();
        RegisterGifFormat();
        RegisterIcoFormat();
        // Shape classes: the base, the page, then the effect shape and the group.
        RegisterShapeClass<TdtpShape>();
        RegisterShapeClass<TdtpPage>();
        RegisterShapeClass<TdtpEffectShape>();
        RegisterShapeClass<TdtpGroupShape>();
        // The polygon shape and its presets.
        RegisterShapeClass<TdtpPolygonShape>();
        RegisterShapeClass<TdtpEllipseShape>();
        RegisterShapeClass<TdtpRectangleShape>();
        RegisterShapeClass<TdtpRoundRectShape>();
        RegisterShapeClass<TdtpTriangleShape>();
        RegisterShapeClass<TdtpPentagonShape>();
        RegisterShapeClass<TdtpStarShape>();
        RegisterShapeClass<TdtpTrapezoidShape>();
        RegisterShapeClass<TdtpRhombusShape>();
        RegisterShapeClass<TdtpSonyShape>();
        // The text shapes.
        RegisterShapeClass<TdtpTextShape>();
        RegisterShapeClass<TdtpMemoShape>();
        // Polygon text: straight, curved, wavy and outline text, the polygon memo, then projective text.
        RegisterShapeClass<TdtpPolygonText>();
        RegisterShapeClass<TdtpCurvedText>();
        RegisterShapeClass<TdtpWavyText>();
        RegisterShapeClass<TdtpOutLineText>();
        RegisterShapeClass<TdtpPolyMemo>();
        RegisterShapeClass<TdtpProjectiveText>();
        // Picture shapes.
        RegisterBitmapShapes();
        // Clip-art metafiles.
        RegisterShapeClass<TdtpExposedMetafile>();
        // Freehand drawings, then lines with arrow heads.
        RegisterShapeClass<TdtpFreehandShape>();
        RegisterShapeClass<TdtpLineShape>();
        // Effects: the base class first; each effect unit then registers its concrete classes.
        RegisterEffectClass<TdtpEffect>(0);
        // In the order of a shape's effect stack: fills, shadow, texture, frame, blur, colour adjustments,
        // emboss, mask.
        RegisterGradientEffects();
        RegisterEffectClass<TdtpShadowEffect>(1);
        RegisterTextureEffect();
        RegisterEffectClass<TdtpFrameEffect>(1);
        RegisterEffectClass<TdtpBlurEffect>(1);
        RegisterColorEffects();
        RegisterEmbossEffect();
        // The mask effect, then its masks.
        RegisterMaskEffects();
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
