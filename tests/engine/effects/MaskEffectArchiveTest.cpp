// A picture mask whose picture lives in the document's archive travels with its shape through copy and
// paste, into another document and into the same one, and outlives the shape it was copied from.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/effects/dtpMaskEffects.h"
#include "engine/resources/kxStorage.h"
#include "tests/engine/resources/ResourceTestSupport.h"

using namespace resource_test;

namespace {

class MaskEffectArchiveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    // A selected shape of the document with a mask effect holding one picture mask.
    static TdtpBitmapMask& AddMaskedShape(TdtpDocument& document, const TBitmap32& picture)
    {
        auto shape = std::make_unique<TdtpEffectShape>();
        shape->SetDocBounds(5, 5, 20, 10);
        TdtpEffectShape* added = shape.get();
        document.AddShape(std::move(shape));
        auto effect = std::make_unique<TdtpMaskEffect>();
        TdtpMaskEffect* maskEffect = effect.get();
        added->AddEffect(std::move(effect));
        auto mask = std::make_unique<TdtpBitmapMask>();
        TdtpBitmapMask& bitmapMask = *mask;
        maskEffect->AddMask(std::move(mask));
        bitmapMask.Image().SetBitmap(&picture);
        bitmapMask.Image().SetStorage(rsArchive);
        added->SetSelected(true);
        return bitmapMask;
    }

    static TdtpBitmapMask* MaskOf(TdtpShape* shape)
    {
        auto* effectShape = dynamic_cast<TdtpEffectShape*>(shape);
        if (!effectShape) return nullptr;
        auto* effect = dynamic_cast<TdtpMaskEffect*>(effectShape->GetEffect(0));
        return effect ? dynamic_cast<TdtpBitmapMask*>(effect->GetMask(0)) : nullptr;
    }

    static void ExpectPicture(TdtpBitmapMask* mask, const TBitmap32& picture)
    {
        ASSERT_NE(mask, nullptr);
        mask->Image().ReleaseMemory();
        EXPECT_EQ(mask->Image().GetLevel(), 0) << "read back from the archive";
        const auto bitmap = mask->Image().Bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(SamePixels(*bitmap, picture));
    }

    TdtpResourceThread list;
    TResourceListScope scope{list};
};

TEST_F(MaskEffectArchiveTest, ThePictureTravelsWithCopyAndPaste)
{
    const TBitmap32 picture = Picture(6, 4);
    TdtpDocument source;
    TdtpBitmapMask& original = AddMaskedShape(source, picture);
    const std::string name = original.Image().ArchiveName();
    ASSERT_TRUE(TkxStorage::IsTempName(name));
    std::vector<std::string> names;
    source.GetShape(0)->CollectArchiveNames(names);
    EXPECT_EQ(names, std::vector<std::string>{name});
    const std::string clip = source.GetSelectionXml();

    TdtpDocument target;
    ASSERT_EQ(target.InsertSelectionXml(clip), 1);
    TdtpBitmapMask* pasted = MaskOf(target.GetShape(0));
    ExpectPicture(pasted, picture);
    EXPECT_TRUE(target.Archive()->StreamExists(pasted->Image().ArchiveName()));

    // Into the same document: the copy gets a stream of its own and keeps it when the original goes.
    ASSERT_EQ(source.InsertSelectionXml(clip), 1);
    TdtpBitmapMask* copy = MaskOf(source.GetShape(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->Image().ArchiveName(), name);
    source.DeleteShape(0);
    EXPECT_FALSE(source.Archive()->StreamExists(name));
    ExpectPicture(copy, picture);
}

}  // namespace
