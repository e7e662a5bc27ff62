/*
 * Builds stored-material images in memory, relocates them in place, converts the root with
 * fMakeMaterial and compares the native material with the numbers written. Fields are written at
 * raw byte offsets from the start of a record, so a change of a record's layout has to be followed
 * here by hand. The record classes are registered before the first record is written. Every
 * conversion passes a null depot, so these tests cover values and nesting, not the lookup of
 * textures or material files. The last two tests feed a cyclic chain and damaged bytes.
 */
#include "engine/gfx/drawing/StoredMaterials.hpp"

#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/tGroundCoverMaterial.hpp"
#include "engine/gfx/drawing/tProjCursorMaterial.hpp"
#include "engine/gfx/materials/MaterialRecords.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tRelocator.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
using lip::ImageWriter;
using lip::OwnedImage;

// A ground-cover material at the root wrapping a Phong material.
std::vector<u8> fGroundCoverOverPhong(u32* phongAt = nullptr)
{
    // Registering here as well lets CorruptCopiesFailCleanly, which calls only this builder, find
    // the classes.
    fRegisterMaterialRecordClasses();
    ImageWriter writer;
    const u32 root = writer.fRoot<lip::tGroundCoverMaterial>();
    writer.fWrite<u32>(root + 12, 0x10);                                     // material flags
    // The first and third values, 0x874 and 0x32, come back on the native material twice: inside
    // mRenderState and on their own as mPassFlags and mBlendMode.
    writer.fWrite<lip::tRenderState>(root + 24, {0x874, 0x40, 0x32, -2, 3}); // blended, own list
    writer.fWrite<Math::tVec2f>(root + 52, Math::tVec2f(10.0f, -20.0f));
    writer.fWrite<Math::tVec2f>(root + 60, Math::tVec2f(64.0f, 32.0f));
    writer.fWrite<f32>(root + 68, 0.75f);
    writer.fWrite<f32>(root + 72, 0.25f);
    const u32 phong = writer.fRecords<lip::tPhongMaterial>();
    // The pointer at +76 is what makes the Phong record the wrapped material; the native side
    // holds its conversion in mWrapped.
    writer.fPoint(root + 76, phong);
    // Each shader pair takes four bytes: the one at +36 becomes mLighting (7, 44) and the one at
    // +40 becomes mShadow (3, 5).
    writer.fWrite<lip::tMaterialPassShaders>(phong + 36, {7, 44});
    writer.fWrite<lip::tMaterialPassShaders>(phong + 40, {3, 5});
    writer.fWrite<Math::tVec4f>(phong + 176, Math::tVec4f(0.5f, 8.0f, 0.9f, -1.0f));
    // The offset also holds in the finished bytes, so a test can overwrite the Phong record's
    // class id there.
    if (phongAt != nullptr)
    {
        *phongAt = phong;
    }
    return writer.fFinish();
}

// Relocates the image and gives its first bytes as the material. The pointer is set whatever the
// result, so callers use it only after cOk, and it points into the image, which has to outlive it.
lip::tLoadResult fLoad(OwnedImage& image, lip::tMaterial*& root)
{
    tPinList pins;
    const lip::tLoadResult result =
        lip::fFixupLoadInPlaceFile(image.fData(), image.fSize(), Rtti::fDescriptorOf<lip::tMaterial>(), pins);
    root = reinterpret_cast<lip::tMaterial*>(image.fData());
    return result;
}

TEST(StoredMaterials, GroundCoverOverPhongBecomesNative)
{
    OwnedImage image(fGroundCoverOverPhong());
    lip::tMaterial* root = nullptr;
    ASSERT_EQ(fLoad(image, root), lip::tLoadResult::cOk);
    const tRefCounterPtr<tMaterial> material = fMakeMaterial(*root, nullptr);
    auto* cover = dynamic_cast<tGroundCoverMaterial*>(material.fGetRawPtr());
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->mFlags, 0x10u);
    EXPECT_TRUE(cover->fWantsOpaqueVariant());
    EXPECT_EQ(cover->mRenderState, (tRenderState{0x874, 0x40, 0x32, -2, 3}));
    EXPECT_EQ(cover->mPassFlags, 0x874u);
    EXPECT_EQ(cover->mBlendMode, 0x32);
    EXPECT_TRUE(cover->fIsTransparentOrBlending());
    // The two-value vector at +52 is split into centre X and Z, the one at +60 into width and
    // depth.
    EXPECT_EQ(cover->mCentreX, 10.0f);
    EXPECT_EQ(cover->mCentreZ, -20.0f);
    EXPECT_EQ(cover->mWidth, 64.0f);
    EXPECT_EQ(cover->mDepth, 32.0f);
    EXPECT_EQ(cover->mColorFactor, 0.75f);
    EXPECT_EQ(cover->mWindParameter, 0.25f);

    // Converting the cover converts the material behind its pointer too, down to its own kind.
    auto* phong = dynamic_cast<tPhongMaterial*>(cover->mWrapped.fGetRawPtr());
    ASSERT_NE(phong, nullptr);
    EXPECT_EQ(phong->mLighting.mVS, 7);
    EXPECT_EQ(phong->mLighting.mPS, 44);
    EXPECT_EQ(phong->mShadow.mVS, 3);
    EXPECT_EQ(phong->mShadow.mPS, 5);
    EXPECT_EQ(phong->mSurface, Math::tVec4f(0.5f, 8.0f, 0.9f, -1.0f));
    // A zero render state in the file is a state of its own, not the all-ones placeholder.
    EXPECT_EQ(phong->mRenderState, tRenderState{});
}

TEST(StoredMaterials, ShadeMaterialValues)
{
    fRegisterMaterialRecordClasses();
    ImageWriter writer;
    // In the arrays below, fArray takes the offset of the array field inside the root and returns
    // the offset of the elements, which is where the values go.
    const u32 root = writer.fRoot<lip::tShadeMaterial>();
    // Position and colour.
    const u32 elements = writer.fArray<lip::tVertexElement>(root + 32, 2);
    writer.fWrite<lip::tVertexElement>(elements, {0, 2, 0, 0, 0, 12});
    // Vertex elements are 8 bytes each, so this is the second one.
    writer.fWrite<lip::tVertexElement>(elements + 8, {3, 4, 0, 0, 12, 4});
    const u32 features = writer.fArray<u8>(root + 40, 5);
    for (u32 i = 0; i < 5; ++i)
    {
        // The values 1 to 5 all differ, so a lost or reordered feature shows up in the comparison.
        writer.fWrite<u8>(features + i, static_cast<u8>(i + 1));
    }
    const u32 samplers = writer.fArray<lip::tShadeTextureGlue>(root + 48, 1);
    writer.fWrite<u32>(samplers, 2);
    // Within a sampler record the texture source is at +0 and the texture reference at +4. Its
    // address mode V is byte 18 of the reference, so byte 22 of the record, ahead of the vector at
    // +24.
    writer.fWrite<u8>(samplers + 4 + 18, 3); // address mode V
    writer.fWrite<Math::tVec4f>(samplers + 24, Math::tVec4f(4, 2, 1, 0));
    const u32 vectors = writer.fArray<Math::tVec4f>(root + 56, 2);
    // Only the second vector, 16 bytes in, is written; finding it at index 1 checks the step
    // between elements.
    writer.fWrite<Math::tVec4f>(vectors + 16, Math::tVec4f(1, 2, 3, 4));
    const u32 strings = writer.fArray<lip::Str>(root + 64, 1);
    writer.fSetStr(strings, "gWindTime");
    writer.fWrite<f32>(root + 72, -1.0f);
    // This is the dynamic-constants switch, read back as mUseDynamicConstants.
    writer.fWrite<u32>(root + 76, 1);
    OwnedImage image(writer.fFinish());
    lip::tMaterial* record = nullptr;
    tPinList pins;
    ASSERT_EQ(
        lip::fFixupLoadInPlaceFile(image.fData(), image.fSize(), Rtti::fDescriptorOf<lip::tMaterial>(), pins),
        lip::tLoadResult::cOk);
    record = reinterpret_cast<lip::tMaterial*>(image.fData());

    const tRefCounterPtr<tMaterial> material = fMakeMaterial(*record, nullptr);
    auto* shade = dynamic_cast<tShadeMaterial*>(material.fGetRawPtr());
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->mBaseFeatures, (std::vector<u8>{1, 2, 3, 4, 5}));
    ASSERT_NE(shade->fVertexFormat(), nullptr);
    // Both stored elements have to reach the vertex format, which the material builds from its
    // record rather than taking an engine format.
    ASSERT_EQ(shade->fVertexFormat()->fCount(), 2u);
    // Dynamic constants rule instancing out (so does the third feature, 3 here).
    EXPECT_FALSE(shade->fSupportsInstancing());
    EXPECT_TRUE(shade->fIsLit());
    const tShadeMaterialGlueValues& values = shade->mValues;
    ASSERT_EQ(values.mSamplers.size(), 1u);
    EXPECT_EQ(values.mSamplers[0].mTexSrc, 2u);
    EXPECT_EQ(values.mSamplers[0].mTexRef.fAddressV(), 3);
    EXPECT_EQ(values.mSamplers[0].mInfo, Math::tVec4f(4, 2, 1, 0));
    ASSERT_EQ(values.mVectors.size(), 2u);
    EXPECT_EQ(values.mVectors[1], Math::tVec4f(1, 2, 3, 4));
    ASSERT_EQ(values.mStrings.size(), 1u);
    EXPECT_EQ(values.mStrings[0], tStringPtr("gWindTime"));
    EXPECT_EQ(values.mBackFaceFlip, -1.0f);
    EXPECT_EQ(values.mUseDynamicConstants, 1u);
}

TEST(StoredMaterials, HeightFieldTerrainValues)
{
    fRegisterMaterialRecordClasses();
    ImageWriter writer;
    const u32 root = writer.fRoot<lip::tHeightFieldMaterial>();
    // A stored 32-bit 1 here becomes the true of mUseCompressedVerts.
    writer.fWrite<u32>(root + 176, 1);
    writer.fWrite<u32>(root + 180, 3);
    writer.fWrite<Math::tVec2f>(root + 184, Math::tVec2f(128, 64));
    writer.fWrite<Math::tVec2f>(root + 224, Math::tVec2f(4, 2));
    const u32 props = writer.fArray<lip::tTerrainMaterialProperties>(root + 232, 2);
    // A property record is eight 4-byte values, 32 bytes, so this fills the second one. Its
    // seventh value is read back as mPullResponse and its eighth as mOrder, the latter as an
    // integer.
    writer.fWrite<lip::tTerrainMaterialProperties>(props + 32, {1, 2, 3, 4, 5, 6, 7, 8});
    OwnedImage image(writer.fFinish());
    lip::tMaterial* record = nullptr;
    ASSERT_EQ(fLoad(image, record), lip::tLoadResult::cOk);
    const tRefCounterPtr<tMaterial> material = fMakeMaterial(*record, nullptr);
    auto* terrain = dynamic_cast<tHeightFieldMaterial*>(material.fGetRawPtr());
    ASSERT_NE(terrain, nullptr);
    EXPECT_TRUE(terrain->mUseCompressedVerts);
    EXPECT_EQ(terrain->mDamageLayerIndex, 3u);
    EXPECT_EQ(terrain->mWorldSpaceDims, Math::tVec2f(128, 64));
    EXPECT_EQ(terrain->mAtlasCount, Math::tVec2f(4, 2));
    ASSERT_EQ(terrain->mMaterialProps.size(), 2u);
    EXPECT_EQ(terrain->mMaterialProps[1].mPullResponse, 7.0f);
    EXPECT_EQ(terrain->mMaterialProps[1].mOrder, 8u);
}

TEST(StoredMaterials, ProjectedCursorValues)
{
    fRegisterMaterialRecordClasses();
    ImageWriter writer;
    const u32 root = writer.fRoot<lip::tProjCursorMaterial>();
    // The depth buffer's sampler: filter 2, clamped.
    writer.fWrite<u8>(root + 52 + 16, 2);
    for (u32 axis = 0; axis < 3; ++axis)
    {
        // Bytes 17 to 19 of a texture reference are its three address modes, following the filter
        // at byte 16; V is the middle one, at 18.
        writer.fWrite<u8>(root + 52 + 17 + axis, 1);
    }
    writer.fWrite<Math::tVec4f>(root + 72, Math::tVec4f(1.5f, 4.0f, 0.5f, 0.0f));
    writer.fWrite<Math::tVec4f>(root + 88, Math::tVec4f(0.6f, 0.8f, 0.5f, 0.0f));
    writer.fWrite<Math::tVec4f>(root + 104, Math::tVec4f(0.1f, 0.2f, 0.3f, 0.4f));
    OwnedImage image(writer.fFinish());
    lip::tMaterial* record = nullptr;
    ASSERT_EQ(fLoad(image, record), lip::tLoadResult::cOk);
    const tRefCounterPtr<tMaterial> material = fMakeMaterial(*record, nullptr);
    auto* cursor = dynamic_cast<tProjCursorMaterial*>(material.fGetRawPtr());
    ASSERT_NE(cursor, nullptr);
    // The first value keeps the stored bits: 1.5 is 0x3FC00000.
    EXPECT_EQ(cursor->mFirstValue, 0x3FC00000u);
    EXPECT_EQ(cursor->mHalfWidth, 4.0f);
    EXPECT_EQ(cursor->mLastValue, 0.5f);
    EXPECT_EQ(cursor->mHalfArcCos, 0.5f);
    EXPECT_EQ(cursor->mEndCos, 0.4f);
    EXPECT_TRUE(cursor->fHasSector());
    // The range turns the kept bits back into a float, so the whole vector written at +72 returns,
    // 1.5 included.
    EXPECT_EQ(cursor->fRange(), Math::tVec4f(1.5f, 4.0f, 0.5f, 0.0f));
    EXPECT_EQ(cursor->mDepthBuffer.fFilterMode(), 2);
    EXPECT_EQ(cursor->mDepthBuffer.fAddressV(), 1);
    // The colour map's reference was left unwritten, so a filter of 0 shows that the depth
    // buffer's modes did not land in it.
    EXPECT_EQ(cursor->mColorMap.fFilterMode(), 0);
}

TEST(StoredMaterials, KindsWithoutValuesOfTheirOwn)
{
    fRegisterMaterialRecordClasses();
    struct tCase
    {
        Rtti::tClassId mId;
        // Whether the native material is a tDefaultMaterial or derives from it.
        bool mDefaultKind;
    };
    for (const tCase& test :
         {tCase{Rtti::FixedId::tDefaultMaterial, true}, tCase{Rtti::FixedId::tSolidColorMaterial, true},
          tCase{Rtti::FixedId::tDecalMaterial, true},
          tCase{Rtti::FixedId::tHeightFieldTransitionMaterial, false}})
    {
        ImageWriter writer;
        // Room for the largest of them.
        const u32 root = writer.fRoot<lip::tHeightFieldTransitionMaterial>();
        // The class id alone selects the kind, so replacing it on one record layout serves all
        // four cases.
        writer.fSetClassId(root, test.mId);
        // The flags at +12 carry the billboard mode, a value shared by every kind; 5 has to come
        // back as mode 5.
        writer.fWrite<u32>(root + 12, 5);
        OwnedImage image(writer.fFinish());
        lip::tMaterial* record = nullptr;
        ASSERT_EQ(fLoad(image, record), lip::tLoadResult::cOk) << std::hex << test.mId;
        const tRefCounterPtr<tMaterial> material = fMakeMaterial(*record, nullptr);
        ASSERT_NE(material.fGetRawPtr(), nullptr) << std::hex << test.mId;
        EXPECT_EQ(material->fBillboardMode(), 5u);
        // Comparing with the expected flag checks both directions: the transition material must
        // not turn out to be a default material.
        EXPECT_EQ(dynamic_cast<tDefaultMaterial*>(material.fGetRawPtr()) != nullptr, test.mDefaultKind);
    }
}

TEST(StoredMaterials, ALoopOfGroundCoverIsRefused)
{
    fRegisterMaterialRecordClasses();
    ImageWriter writer;
    const u32 root = writer.fRoot<lip::tGroundCoverMaterial>();
    const u32 inner = writer.fRecords<lip::tGroundCoverMaterial>();
    writer.fPoint(root + 76, inner);
    // Back to the root (walked as the root) through a pointer that does not own it.
    writer.fMarkEmbedded(root);
    // The chain now runs root, inner, root and so on without end.
    writer.fPoint(inner + 76, root);
    OwnedImage image(writer.fFinish());
    lip::tMaterial* record = nullptr;
    // The relocator accepts the loop, so the refusal has to come from fMakeMaterial, which gives
    // null once the nesting is too deep instead of recursing forever.
    ASSERT_EQ(fLoad(image, record), lip::tLoadResult::cOk);
    EXPECT_EQ(fMakeMaterial(*record, nullptr).fGetRawPtr(), nullptr);
}

TEST(StoredMaterials, CorruptCopiesFailCleanly)
{
    u32 phong = 0;
    const std::vector<u8> bytes = fGroundCoverOverPhong(&phong);
    // The wrapped material of a class that is no material, or of none at all.
    for (const u32 id : {0u, Rtti::FixedId::tMaterialFile, 0x12345678u})
    {
        std::vector<u8> corrupt = bytes;
        // A record starts with its four-byte class id, so this changes the kind of the wrapped
        // material and nothing else.
        std::memcpy(corrupt.data() + phong, &id, 4);
        OwnedImage image(corrupt);
        lip::tMaterial* record = nullptr;
        // The load itself refuses these ids, before fMakeMaterial could see the record.
        EXPECT_EQ(fLoad(image, record), lip::tLoadResult::cBadClassId) << std::hex << id;
    }
    // Fixed-seed mutations: refused, or built without reading outside the image.
    u32 built = 0;
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        OwnedImage image(lip::fMutatedCopy(bytes, seed));
        lip::tMaterial* record = nullptr;
        // The size is tested first because the root is read as a whole tMaterial; a smaller copy
        // would be read past its end.
        if (image.fSize() >= sizeof(lip::tMaterial) && fLoad(image, record) == lip::tLoadResult::cOk)
        {
            // A null material is an accepted outcome here, since a mutation may load and still not
            // convert.
            built += fMakeMaterial(*record, nullptr) ? 1 : 0;
        }
    }
    // Without at least one built material the loop could pass while never exercising a successful
    // conversion.
    EXPECT_GT(built, 0u);
}
} // namespace
} // namespace Ekr::Gfx
