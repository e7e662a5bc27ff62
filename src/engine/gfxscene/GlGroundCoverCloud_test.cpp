// Ground cover drawn on the OpenGL back end: a cloud of two cells with one instance each, whose
// template is a full-bright square of half size 0.25 in the xy plane with a one-texel map. The
// cloud's render instance draws the template once per instance matrix in one instanced draw from
// its own instance buffer, so each instance's square shows the texel where its matrix puts it and
// nothing stands where the template itself is. The Phong fixture draws a Phong square instead,
// its diffuse map the same texel.

#include "engine/gfxscene/tGroundCoverCloud.hpp"

#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "engine/gfxscene/tHeightFieldChunkEntity.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/world/tSpawnContext.hpp"
#include "platform/gfx/ImageFile.hpp"
#include "scenec/HeightFieldWriter.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;
using Math::tVec3f;

const u8 cCoverTexel[4] = {200, 120, 40, 255};

struct tCoverVertex
{
    f32 mP[3];
    u32 mColour;
    f32 mUv[2];
};

struct tLitVertex
{
    f32 mP[3];
    f32 mN[3];
};

class GlGroundCoverCloud : public tGlFrameTest
{
protected:
    void SetUp() override
    {
        tGlFrameTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        tDevice::fInstance() = mDevice;
        mFile = std::make_unique<tPlacedMaterialFile>(fCompileEngineMaterial("fullbright.mtlml"));
        ASSERT_EQ(mFile->fResult(), lip::tLoadResult::cOk);
        ASSERT_TRUE(fBuildMaterialFileRuntime(mFile->fFile(), *mDevice));

        D3d::ImageFile::tImage image;
        image.mWidth = 1;
        image.mHeight = 1;
        // The writer takes B8G8R8A8.
        image.mSubresources.push_back({cCoverTexel[2], cCoverTexel[1], cCoverTexel[0], cCoverTexel[3]});
        std::vector<u8> png;
        std::string error;
        ASSERT_TRUE(D3d::ImageFile::fWrite(image, D3d::cImageFilePng, png, error)) << error;
        ASSERT_EQ(mTexture.fLoadFromMemory(*mDevice, png.data(), png.size(), cTextureUsageDefault), D3d::cOk);

        mMaterial = new tFullBrightMaterial();
        mMaterial->fSetMaterialFile(&mFile->fFile());
        mMaterial->mRenderState = tRenderState::fEngineDefault();
        mMaterial->mRenderState.mFlags |= tRenderState::cNoCulling;
        mMaterial->mColorMap.fSetPlatformHandle(mTexture.fHandle());
        mMaterial->mColorMap.fSetSampler(cFilterPoint, cAddressModeClamp);

        const tCoverVertex vertices[4] = {{{-0.25f, -0.25f, 0.f}, 0xFFFFFFFFu, {0.f, 0.f}},
                                          {{0.25f, -0.25f, 0.f}, 0xFFFFFFFFu, {1.f, 0.f}},
                                          {{0.25f, 0.25f, 0.f}, 0xFFFFFFFFu, {1.f, 1.f}},
                                          {{-0.25f, 0.25f, 0.f}, 0xFFFFFFFFu, {0.f, 1.f}}};
        mVertices.fSetFormat(VertexFormats::fPositionColorTexCoord(), 4, 0);
        ASSERT_TRUE(mVertices.fCreateFromFormat(*mDevice, vertices));
        const tRefCounterPtr<tRenderBatch> square =
            fSquareBatch(*mDevice, *mMaterial, mMaterial->mRenderState, mVertices, mIndices);
        ASSERT_TRUE(square);
        mTemplate =
            new tRenderableEntity(square.fGetRawPtr(),
                                  Math::tAabbf(tVec3f(-0.25f, -0.25f, 0.f), tVec3f(0.25f, 0.25f, 0.f)));

        // Two cells side by side, the first instance at (0.5, 0.5, 0), the second at
        // (-0.5, -0.5, 0).
        fRegisterHeightFieldEntityDef();
        Tools::tHeightFieldSource source;
        source.mLengthX = source.mLengthZ = 4.f;
        source.mResX = source.mResZ = 4;
        source.mChunkQuadsX = source.mChunkQuadsZ = 4;
        Tools::tGroundCoverSource cover;
        cover.mUnitSize = 1.f;
        cover.mDimX = 2;
        cover.mDimZ = 1;
        cover.mFadeDist = 10.f;
        cover.mElements = {"levels\\props\\grass.ekrb"};
        // Tints only once a colour map is given.
        cover.mColorFactors = {0.5f};
        for (const f32 at : {0.5f, -0.5f})
        {
            Math::tMat3f m = Math::tMat3f::cIdentity;
            m.fSetTranslation(tVec3f(at, at, 0.f));
            cover.mInstances.push_back({m});
        }
        source.mGroundCover.push_back(cover);
        mImage = lip::OwnedImage(Tools::fHeightFieldSceneImage(source));
        ASSERT_EQ(fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cSceneGraphFileType, mPins),
                  lip::tLoadResult::cOk);
        mLoaded = true;
        const auto& scene = *reinterpret_cast<const lip::tSceneGraphFile*>(mImage.fData());
        fSpawn(*scene.mObjects[0].get(), tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
        tEntity* terrain = mRoot->fChildCount() == 1 ? mRoot->fChild(0) : nullptr;
        for (u32 i = 0; terrain != nullptr && i < terrain->fChildCount(); ++i)
        {
            mCloud = mCloud != nullptr ? mCloud : fLogicCast<tGroundCoverCloud>(terrain->fChild(i));
        }
        ASSERT_NE(mCloud, nullptr);
        // Outside a scene graph nothing is spawned: the cloud builds its cells when told.
        mCloud->fOnSpawn();
        if (mPhong)
        {
            fMakePhongTemplate();
        }
        mCloud->fAddTemplate(0, mPhong ? *mPhongTemplate : *mTemplate);
        fLookAlongZ(0.0f);
    }
    // The same square lit (Phong), its diffuse map the full-bright one's texel.
    void fMakePhongTemplate()
    {
        mPhongFile = std::make_unique<tPlacedMaterialFile>(fCompileEngineMaterial("phong.mtlml"));
        ASSERT_EQ(mPhongFile->fResult(), lip::tLoadResult::cOk);
        ASSERT_TRUE(fBuildMaterialFileRuntime(mPhongFile->fFile(), *mDevice));
        mPhongMaterial = new tPhongMaterial();
        mPhongMaterial->fSetMaterialFile(&mPhongFile->fFile());
        mPhongMaterial->mRenderState = mMaterial->mRenderState;
        mPhongMaterial->mDiffuseMap = mMaterial->mColorMap;
        const tLitVertex vertices[4] = {{{-0.25f, -0.25f, 0.f}, {0.f, 0.f, -1.f}},
                                        {{0.25f, -0.25f, 0.f}, {0.f, 0.f, -1.f}},
                                        {{0.25f, 0.25f, 0.f}, {0.f, 0.f, -1.f}},
                                        {{-0.25f, 0.25f, 0.f}, {0.f, 0.f, -1.f}}};
        mLitVertices.fSetFormat(VertexFormats::fPositionNormal(), 4, 0);
        ASSERT_TRUE(mLitVertices.fCreateFromFormat(*mDevice, vertices));
        tRenderBatchDesc desc = mTemplate->fRenderBatch()->fDesc();
        desc.mState = &mPhongMaterial->mRenderState;
        desc.mMaterial = mPhongMaterial.fGetRawPtr();
        desc.mVertexFormat = &mLitVertices.fFormat();
        desc.mVertexBuffer = &mLitVertices;
        mPhongTemplate = new tRenderableEntity(tRenderBatch::fCreate(desc).fGetRawPtr(), mTemplate->fObjectSpaceBox());
    }
    void TearDown() override
    {
        tGroundCoverCloud::fSetDistanceOverride(-1.f);
        mRoot->fClearChildren();
        if (mLoaded)
        {
            fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(mImage.fData()), mPins);
        }
        mTemplate.fRelease();
        mPhongTemplate.fRelease();
        mMaterial.fRelease();
        mPhongMaterial.fRelease();
        mLitVertices.fDeallocate();
        mPhongFile.reset();
        mColorMap.fReleaseTexture();
        mVertices.fDeallocate();
        mIndices.fDeallocate();
        mFile.reset();
        tDevice::fInstance().fRelease();
        tGlFrameTest::TearDown();
    }
    // Clears the target to blue and draws what the cloud hands out in the colour pass (or
    // another pass kind: the deferred ones' first target is the frame's).
    void fDraw(u32 passKind = 0)
    {
        fBindTarget();
        const f32 blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), blue);
        tRenderableLists lists;
        struct tFiling
        {
            const tViewport& mViewport;
            tRenderableLists& mLists;
        } filing{*mViewport, lists};
        mCloud->fCollectRenderables(
            [](void* user, tRenderableEntity* const* instances, u32 count)
            {
                auto& into = *static_cast<tFiling*>(user);
                for (u32 i = 0; i < count; ++i)
                {
                    instances[i]->fAddToRenderLists(into.mViewport, into.mLists);
                }
            },
            &filing, false);
        lists.fSort();
        mPass.mPassKind = passKind;
        fRenderAll(lists, *mDevice, mPass);
        mDevice->fSetBoundPass(nullptr);
    }

    // The cloud covers x -1..1 (two cells of 1): a colour map of two texels gives the instance at
    // x = 0.5 (map u 0.75) the right texel (255, 255, 0) and the one at x = -0.5 (u 0.25) the left
    // one (51, 102, 255). At colour factor 0.5 the texel (200, 120, 40) is multiplied by
    // 0.5 + 0.5 x map: (1, 1, 0.5) gives (200, 120, 20); (0.6, 0.7, 1) gives (120, 84, 40).
    void fExpectTintedInstances()
    {
        for (const u32 at : {12u, 16u, 20u})
        {
            EXPECT_TRUE(fNear(fPixel(nullptr, at, 16), {200, 120, 20, 255})) << at << ", 16";
            EXPECT_TRUE(fNear(fPixel(nullptr, at + 32, 48), {120, 84, 40, 255})) << at + 32 << ", 48";
        }
        EXPECT_EQ(fPixel(nullptr, 32, 32), (std::vector<u8>{0, 0, 255, 255}));
    }

    // The colour map of two texels, left (51, 102, 255) and right (255, 255, 0).
    void fLoadTwoTexelColourMap()
    {
        D3d::ImageFile::tImage image;
        image.mWidth = 2;
        image.mHeight = 1;
        image.mSubresources.push_back({255, 102, 51, 255, 0, 255, 255, 255});
        std::vector<u8> png;
        std::string error;
        ASSERT_TRUE(D3d::ImageFile::fWrite(image, D3d::cImageFilePng, png, error)) << error;
        ASSERT_EQ(mColorMap.fLoadFromMemory(*mDevice, png.data(), png.size(), cTextureUsageDefault), D3d::cOk);
        tTextureReference map;
        map.fSetPlatformHandle(mColorMap.fHandle());
        map.fSetSampler(cFilterPoint, cAddressModeClamp);
        mCloud->fSetColorMap(map);
    }

    std::unique_ptr<tPlacedMaterialFile> mFile;
    tPlatformTexture mTexture;
    tPlatformTexture mColorMap;
    tRefCounterPtr<tFullBrightMaterial> mMaterial;
    tGeometryBufferVRam mVertices;
    tIndexBufferVRam mIndices;
    tRefCounterPtr<tRenderableEntity> mTemplate;
    bool mPhong = false;
    std::unique_ptr<tPlacedMaterialFile> mPhongFile;
    tRefCounterPtr<tPhongMaterial> mPhongMaterial;
    tGeometryBufferVRam mLitVertices;
    tRefCounterPtr<tRenderableEntity> mPhongTemplate;
    lip::OwnedImage mImage;
    tPinList mPins;
    bool mLoaded = false;
    tRefCounterPtr<tEntity> mRoot{new tEntity()};
    tGroundCoverCloud* mCloud = nullptr;
};

TEST_F(GlGroundCoverCloud, EveryInstanceIsDrawnWhereItsMatrixPutsIt)
{
    // Every cell at once (the forever distance).
    tGroundCoverCloud::fSetDistanceOverride(0.f);
    mCloud->fPrepareForCamera(mViewport->fRenderCamera());
    ASSERT_EQ(mCloud->fRenderInstances().fCount(), 1u);
    const tGeometryBufferVRam* buffer = mCloud->fInstanceBuffer(0, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->fNumInstances(), 2u);
    // Two instances take a buffer for 2 x 5 / 4 = 2.
    EXPECT_EQ(buffer->fNumVerts(), 2u);
    fDraw();
    // World (x, y) is the target's normalised (-x, y), so (0.5, 0.5) is pixel (16, 16) and the
    // squares of half size 0.25 cover 8 pixels each way; (-0.5, -0.5) is pixel (48, 48).
    const std::vector<u8> texel(cCoverTexel, cCoverTexel + 4);
    const std::vector<u8> blue{0, 0, 255, 255};
    for (const u32 at : {10u, 16u, 22u})
    {
        EXPECT_EQ(fPixel(nullptr, at, 16), texel) << at << ", 16";
        EXPECT_EQ(fPixel(nullptr, 16, at), texel) << "16, " << at;
        EXPECT_EQ(fPixel(nullptr, at + 32, 48), texel) << at + 32 << ", 48";
    }
    EXPECT_EQ(fPixel(nullptr, 32, 32), blue) << "nothing where the template stands";
    EXPECT_EQ(fPixel(nullptr, 48, 16), blue);
    EXPECT_EQ(fPixel(nullptr, 16, 48), blue);

    // Cells leaving the window empty the layer: nothing is handed out or drawn.
    tGroundCoverCloud::fSetDistanceOverride(-1.f);
    tTripod far;
    far.mEye = tVec3f(500.f, 0.f, 0.f);
    far.mLookAt = tVec3f(500.f, 0.f, 1.f);
    mCloud->fPrepareForCamera(tCamera(tLens(), far));
    EXPECT_EQ(mCloud->fRenderInstances().fCount(), 0u);
    fDraw();
    EXPECT_EQ(fPixel(nullptr, 16, 16), blue);
}

TEST_F(GlGroundCoverCloud, TheColourMapTintsEachInstanceWhereItStands)
{
    fLoadTwoTexelColourMap();
    tGroundCoverCloud::fSetDistanceOverride(0.f);
    mCloud->fPrepareForCamera(mViewport->fRenderCamera());
    fDraw();
    fExpectTintedInstances();
}

class GlGroundCoverCloudPhong : public GlGroundCoverCloud
{
protected:
    void SetUp() override
    {
        mPhong = true;
        GlGroundCoverCloud::SetUp();
    }
};

// A Phong prop is tinted alike, unlit in the colour pass (no lights given) and as the diffuse
// colour its deferred pass writes for the light pass.
TEST_F(GlGroundCoverCloudPhong, TheColourMapTintsLitPropsInTheColourAndDeferredPasses)
{
    fLoadTwoTexelColourMap();
    tGroundCoverCloud::fSetDistanceOverride(0.f);
    mCloud->fPrepareForCamera(mViewport->fRenderCamera());
    ASSERT_EQ(mCloud->fRenderInstances().fCount(), 1u);
    for (const u32 passKind : {0u, 4u})
    {
        SCOPED_TRACE(passKind);
        fDraw(passKind);
        fExpectTintedInstances();
    }
}
} // namespace
} // namespace Ekr::Gfx
