// The cannon arc drawn on the OpenGL back end for two viewports of the same view: its ribbon
// and edges go into the lists of the viewport its mask names and of no other. The engine's
// full-bright and solid-colour material files are compiled from their sources and loaded
// through the depot, the ribbon samples a white texel, and the camera looks straight down from
// 5 above the origin through a 2 x 2 window.

#include "game/weapon/tCannonArc.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/allocators/tSliceAllocator.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/tDefaultAllocatorsFrameTest_test.hpp"
#include "engine/gfxscene/tLineListEntity.hpp"
#include "engine/gfxscene/tQuadListEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using namespace Ekr;

class GlCannonArc : public Gfx::tDefaultAllocatorsFrameTest
{
protected:
    void SetUp() override
    {
        tDefaultAllocatorsFrameTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        fMakeAllocators({{Gfx::tDefaultAllocators::cFullBrightFile, "fullbright"},
                         {Gfx::tDefaultAllocators::cSolidColorFile, "solidcolor"}});
    }
    void TearDown() override
    {
        mArc.fRelease();
        if (mScene)
        {
            mScene->fClear();
        }
        tDefaultAllocatorsFrameTest::TearDown();
    }
    // What the viewport shows of the arc: the frame cleared to black, then its lists drawn.
    void fDraw(const Gfx::tViewport& viewport)
    {
        tDefaultAllocatorsFrameTest::fDraw(
            [&](Gfx::tRenderableLists& lists)
            {
                mArc->fRibbon().fAddToRenderLists(viewport, lists);
                mArc->fEdge(0).fAddToRenderLists(viewport, lists);
                mArc->fEdge(1).fAddToRenderLists(viewport, lists);
            });
    }

    tRefCounterPtr<tSceneGraph> mScene{new tSceneGraph(new tLogicThreadPool(0))};
    tCannonArcPtr mArc;
};

// A straight trajectory from (0, 0, -0.9) to (0, 0, 0.9) of half-width 0.5, with no gap before the
// impact and a barrel as wide as the body (0.25): the ribbon covers the centre of the picture in
// viewport 1, whose bit the mask holds, in white; viewport 0 shows nothing at all.
TEST_F(GlCannonArc, TheRibbonShowsInItsPlayersViewportAndInNoOther)
{
    const tScopedDevVar height("Gameplay_Weapon_CannonArc_HeightAboveTerrain", "0");
    const tScopedDevVar arrow("Gameplay_Weapon_CannonArc_ArrowLength", "0.4");
    const tScopedDevVar barrel("Gameplay_Weapon_CannonArc_BarrelWidth", "0.25");
    mArc = new tCannonArc(mScene->fRootEntity());
    static_cast<Gfx::tFullBrightMaterial*>(mArc->fRibbon().fMaterial())
        ->mColorMap.fSetPlatformHandle(mTexture.fHandle());
    const Math::tVec3f points[3] = {Math::tVec3f(0.0f, 0.0f, -0.9f), Math::tVec3f(0.0f, 0.0f, 0.0f),
                                    Math::tVec3f(0.0f, 0.0f, 0.9f)};
    mArc->fBuild(points, 3, 0.5f);
    mArc->fSetViewportMask(1u << 1);
    mArc->fSetHidden(false);
    ASSERT_NE(mArc->fRibbon().fRenderBatch(), nullptr);
    Gfx::fBeginFrameAllAllocators();
    Gfx::fBeginFrameAllIndexAllocators();

    const Gfx::tCamera camera(Gfx::tLens::fOrthographic(0.1f, 10.0f, 2.0f, 2.0f),
                              Gfx::tTripod{Math::tVec3f(0.0f, 5.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 0.0f),
                                           Math::tVec3f(0.0f, 0.0f, 1.0f)});
    mCameraMatrices.mWorldToProjection = camera.fWorldToProjection();
    mPass.mCamera = &mCameraMatrices;
    const tRefCounterPtr<Gfx::tViewport> other(new Gfx::tViewport(0, nullptr));
    const tRefCounterPtr<Gfx::tViewport> own(new Gfx::tViewport(1, nullptr));
    other->fSetCamera(camera);
    own->fSetCamera(camera);

    fDraw(*own);
    EXPECT_EQ(fPixel(nullptr, 32, 32), (std::vector<u8>{255, 255, 255, 255})) << "the ribbon's middle";
    EXPECT_EQ(fPixel(nullptr, 2, 32), (std::vector<u8>{0, 0, 0, 255})) << "beside the ribbon";
    fDraw(*other);
    for (u32 row = 0; row < Gfx::tGlFrameTest::cSize; row += 4)
    {
        for (u32 column = 0; column < Gfx::tGlFrameTest::cSize; column += 4)
        {
            ASSERT_EQ(fPixel(nullptr, column, row), (std::vector<u8>{0, 0, 0, 255})) << column << ", " << row;
        }
    }
}
} // namespace
} // namespace Gav
