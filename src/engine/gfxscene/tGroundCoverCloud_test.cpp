/*
 * Checks which cells a ground-cover cloud draws as the camera moves, and how settings, split
 * screen and dev vars change or stop that. The fixture writes a small terrain scene to memory,
 * loads it in place, spawns it and keeps the cloud found under the terrain. Its tests move the
 * camera through fPrepareAt, then read back the window, the cell flags and the layer buffers.
 * Split screen, distance override and grass setting are static and outlive a cloud, so the
 * destructor sets them after each test. The last test needs no cloud and checks the buffer sizing
 * rule alone.
 */
#include "engine/gfxscene/tGroundCoverCloud.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfxscene/tHeightFieldChunkEntity.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/world/tSpawnContext.hpp"
#include "scenec/HeightFieldWriter.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
using Math::tVec3f;

// A flat 4 x 4 terrain with a 4 x 4 cloud of unit cells over it: one element, one instance at
// the centre of every cell, the cloud centred on the terrain.
class GroundCoverCloud : public ::testing::Test
{
protected:
    // A constructor cannot use gtest's fatal assertions, so a failed load or a missing cloud
    // leaves mCloud null and each fixture test asserts on it first.
    GroundCoverCloud()
    {
        fRegisterHeightFieldEntityDef();
        Tools::tHeightFieldSource source;
        source.mLengthX = source.mLengthZ = 4.f;
        source.mResX = source.mResZ = 4;
        source.mChunkQuadsX = source.mChunkQuadsZ = 4;
        Tools::tGroundCoverSource cover;
        cover.mUnitSize = 1.f;
        cover.mDimX = cover.mDimZ = 4;
        cover.mFadeDist = 1.f;
        cover.mElements = {"levels\\props\\grass.ekrb"};
        for (u32 z = 0; z < 4; ++z)
        {
            for (u32 x = 0; x < 4; ++x)
            {
                Math::tMat3f m = Math::tMat3f::cIdentity;
                // Cell centres of a grid that spans -2 to 2: x = 0 gives -1.5 and x = 3 gives 1.5.
                m.fSetTranslation(tVec3f(static_cast<f32>(x) - 1.5f, 0.f, static_cast<f32>(z) - 1.5f));
                cover.mInstances.push_back({m});
            }
        }
        source.mGroundCover.push_back(cover);
        mImage = lip::OwnedImage(Tools::fHeightFieldSceneImage(source));
        EXPECT_EQ(fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cSceneGraphFileType, mPins),
                  lip::tLoadResult::cOk);
        const auto& scene = *reinterpret_cast<const lip::tSceneGraphFile*>(mImage.fData());
        fSpawn(*scene.mObjects[0].get(), tSpawnRequest{mRoot.fGetRawPtr(), nullptr, nullptr});
        // The children are searched only when the spawn put exactly one entity under the root.
        tEntity* terrain = mRoot->fChildCount() == 1 ? mRoot->fChild(0) : nullptr;
        for (u32 i = 0; terrain != nullptr && i < terrain->fChildCount(); ++i)
        {
            // Keeps the first child that casts to a cloud; later children do not replace it.
            mCloud = mCloud != nullptr ? mCloud : fLogicCast<tGroundCoverCloud>(terrain->fChild(i));
        }
        if (mCloud != nullptr)
        {
            // Outside a scene graph nothing is spawned: the cloud builds its cells when told.
            mCloud->fOnSpawn();
            mTemplate->fSetFlags(tRenderableEntity::cFlagCreation2, true);
            mCloud->fAddTemplate(0, *mTemplate);
        }
    }
    // The spawned entities go before the file is unloaded, because they were made from definitions
    // inside mImage.
    ~GroundCoverCloud() override
    {
        tGroundCoverCloud::fSetSplitScreen(false);
        tGroundCoverCloud::fSetDistanceOverride(-1.f);
        tGroundCoverCloud::fApplyGrassDistanceSetting(3);
        mRoot->fClearChildren();
        fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(mImage.fData()), mPins);
    }
    void fPrepareAt(const tVec3f& eye)
    {
        Gfx::tTripod tripod;
        tripod.mEye = eye;
        // The look-at point is kept one unit along z from the eye, so the view direction is the
        // same at every position and only the eye changes the window.
        tripod.mLookAt = eye + tVec3f(0.f, 0.f, 1.f);
        mCloud->fPrepareForCamera(Gfx::tCamera(Gfx::tLens(), tripod));
    }
    u32 fActiveCells() const
    {
        u32 active = 0;
        for (u32 c = 0; c < mCloud->fCellCount(); ++c)
        {
            active += mCloud->fCellActive(c) ? 1u : 0u;
        }
        return active;
    }
    // Adds up the counts of all callback calls, so the result does not depend on how the cloud
    // groups its renderables. The lambda captures nothing and reaches the counter through the user
    // pointer.
    u32 fCollected(bool shadowPass)
    {
        u32 count = 0;
        mCloud->fCollectRenderables([](void* user, tRenderableEntity* const*, u32 n)
                                    { *static_cast<u32*>(user) += n; },
                                    &count, shadowPass);
        return count;
    }

    lip::OwnedImage mImage;
    tPinList mPins;
    tRefCounterPtr<tEntity> mRoot{new tEntity()};
    tRefCounterPtr<tRenderableEntity> mTemplate{new tRenderableEntity()};
    // Not owned: the entity tree under mRoot holds the cloud, so the pointer is dead once the
    // root's children are cleared.
    tGroundCoverCloud* mCloud = nullptr;
};

TEST_F(GroundCoverCloud, TheWindowFollowsTheCameraAndClampsToTheGrid)
{
    ASSERT_NE(mCloud, nullptr);
    EXPECT_EQ(mCloud->fCellCount(), 16u);
    // From the centre, 1 unit each way: u = v = 2.5, cells 1 to 3 on both axes.
    fPrepareAt(tVec3f(0.f, 0.f, 0.f));
    // The upper bounds are exclusive: 1 to 4 on both axes is 3 x 3 = 9 cells, with one instance
    // each. The buffer gets a quarter more than its count, 9 + 9 / 4 = 11.
    EXPECT_EQ(mCloud->fWindow(), (tGroundCoverCloud::tWindow{1, 1, 4, 4}));
    EXPECT_EQ(fActiveCells(), 9u);
    EXPECT_EQ(mCloud->fLayerTotal(0), 9u);
    EXPECT_EQ(mCloud->fLayerBuffer(0).size(), 9u);
    EXPECT_EQ(mCloud->fLayerCapacity(0), 11u);
    EXPECT_FLOAT_EQ(mCloud->fDrawDistance(), 1.f);
    // At the corner: cells 0 and 1; far outside: nothing.
    fPrepareAt(tVec3f(-2.f, 0.f, -2.f));
    EXPECT_EQ(mCloud->fWindow(), (tGroundCoverCloud::tWindow{0, 0, 2, 2}));
    EXPECT_EQ(fActiveCells(), 4u);
    EXPECT_EQ(mCloud->fLayerTotal(0), 4u);
    fPrepareAt(tVec3f(100.f, 0.f, 0.f));
    EXPECT_EQ(fActiveCells(), 0u);
    EXPECT_EQ(mCloud->fRenderInstances().fCount(), 0u);
}

TEST_F(GroundCoverCloud, DistanceOverridesAndSettingsChooseTheWholeGridOrNothing)
{
    ASSERT_NE(mCloud, nullptr);
    // Forever: every cell, drawn out to 1,000,000; the disabling setting is not looked at.
    tGroundCoverCloud::fApplyGrassDistanceSetting(0);
    tGroundCoverCloud::fSetDistanceOverride(0.f);
    fPrepareAt(tVec3f(500.f, 0.f, 0.f));
    EXPECT_EQ(fActiveCells(), 16u);
    ASSERT_EQ(mCloud->fRenderInstances().fCount(), 1u);
    EXPECT_FLOAT_EQ(mCloud->fRenderInstances()[0]->fFarFadeOutDistance(), 1000000.f);
    // Grass distance 0 without the override: an empty window, nothing drawn.
    tGroundCoverCloud::fSetDistanceOverride(-1.f);
    fPrepareAt(tVec3f(0.f, 0.f, 0.f));
    EXPECT_EQ(fActiveCells(), 0u);
    EXPECT_EQ(mCloud->fRenderInstances().fCount(), 0u);
    // The short setting scales the distance by 0.25.
    tGroundCoverCloud::fApplyGrassDistanceSetting(1);
    // The cover's fade distance of 1 times 0.25.
    EXPECT_FLOAT_EQ(tGroundCoverCloud::fViewDistance(mCloud->fDefinition()), 0.25f);
}

TEST_F(GroundCoverCloud, SplitScreenAndTheSwitchMakeCloudsInactive)
{
    ASSERT_NE(mCloud, nullptr);
    fPrepareAt(tVec3f(0.f, 0.f, 0.f));
    EXPECT_EQ(fCollected(false), 1u);
    EXPECT_EQ(fCollected(true), 0u) << "no shadows unless asked for";
    {
        // The dev var holds only inside this block, so the shadow pass is asked for here alone.
        tScopedDevVar shadows("Renderer_GroundCover_DisableShadows", "false");
        EXPECT_EQ(fCollected(true), 1u);
        mTemplate->fSetFlags(tRenderableEntity::cFlagCreation2, false);
    }
    tGroundCoverCloud::fSetSplitScreen(true);
    EXPECT_FALSE(mCloud->fIsActive());
    EXPECT_EQ(fCollected(false), 0u);
    // At this corner an active cloud would go down to 4 cells; the 9 from the first preparation
    // show that the call changed nothing.
    fPrepareAt(tVec3f(-2.f, 0.f, -2.f));
    EXPECT_EQ(fActiveCells(), 9u) << "no preparation while inactive";
    // Split screen is switched off first, so that the dev var is the only reason left for the
    // cloud to be inactive.
    tGroundCoverCloud::fSetSplitScreen(false);
    tScopedDevVar disable("Renderer_GroundCover_Disable", "true");
    EXPECT_FALSE(mCloud->fIsActive());
}

TEST(GroundCoverBuffers, InstanceBuffersKeepTheirSizeWithinTwiceTheCount)
{
    struct tCase
    {
        u32 mCapacity, mTotal, mExpected;
    };
    // A buffer is kept while it holds the total and is at most twice as large: 126 for 63 stays.
    // Otherwise the new size is the total plus a quarter, rounded down: 101 + 25 = 126, 62 + 15 =
    // 77, 16 + 4 = 20.
    const tCase cases[] = {{100, 101, 126}, {126, 63, 126}, {126, 62, 77}, {0, 16, 20}, {20, 20, 20}};
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tGroundCoverCloud::fInstanceCapacity(c.mCapacity, c.mTotal), c.mExpected) << c.mTotal;
    }
}
} // namespace
} // namespace Ekr::Gfx
