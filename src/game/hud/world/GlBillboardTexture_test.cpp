// The billboard drawn on the OpenGL back end: after its pre-render pass it faces its owner's
// camera, which looks straight down from 5 above the origin through a 2 x 2 window, and shows
// its white texel in the middle of the owner's viewport (1) and nowhere in viewport 0.

#include "game/hud/world/tBillboardTexture.hpp"

#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/tDefaultAllocatorsFrameTest_test.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using namespace Ekr;

// The scene is built with the fixture object, but the billboard is made in the test body, since
// its constructor reads the full-bright material file that SetUp puts into the default allocators.
class GlBillboardTexture : public Gfx::tDefaultAllocatorsFrameTest
{
protected:
    void SetUp() override
    {
        tDefaultAllocatorsFrameTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before anything is built on it.
        if (HasFatalFailure())
        {
            return;
        }
        fMakeAllocators({{Gfx::tDefaultAllocators::cFullBrightFile, "fullbright"}});
    }
    void TearDown() override
    {
        // The billboard and the scene's entities go before the base fixture takes down what they
        // were drawn with.
        mBillboard.fRelease();
        if (mScene)
        {
            mScene->fClear();
        }
        tDefaultAllocatorsFrameTest::TearDown();
    }
    // Hides the base fDraw and calls it with a callback that offers the billboard to the
    // viewport's lists. The view mask is thus tested by the same path as the drawing.
    void fDraw(const Gfx::tViewport& viewport)
    {
        tDefaultAllocatorsFrameTest::fDraw([&](Gfx::tRenderableLists& lists)
                                           { mBillboard->fAddToRenderLists(viewport, lists); });
    }

    tRefCounterPtr<tSceneGraph> mScene{new tSceneGraph(new tLogicThreadPool(0))};
    tRefCounterPtr<tBillboardTexture> mBillboard;
};

TEST_F(GlBillboardTexture, ItShowsInItsOwnersViewportFacingItsCamera)
{
    const Gfx::tCamera camera(Gfx::tLens::fOrthographic(0.1f, 10.0f, 2.0f, 2.0f),
                              Gfx::tTripod{Math::tVec3f(0.0f, 5.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 0.0f),
                                           Math::tVec3f(0.0f, 0.0f, 1.0f)});
    mCameraMatrices.mWorldToProjection = camera.fWorldToProjection();
    mPass.mCamera = &mCameraMatrices;
    const tRefCounterPtr<Gfx::tViewport> other(new Gfx::tViewport(0, nullptr));
    const tRefCounterPtr<Gfx::tViewport> own(new Gfx::tViewport(1, nullptr));
    // Both viewports get the same camera, so the mask alone can make the two draws differ.
    other->fSetCamera(camera);
    own->fSetCamera(camera);
    const tRefCounterPtr<tUser> owner(new tUser(false));
    owner->fSetViewport(nullptr, own.fGetRawPtr());

    // Half the window wide, standing on the origin.
    mBillboard = new tBillboardTexture(1.0f, Math::tVec3f(1.0f, 0.0f, 0.0f), Math::tVec3f(0.0f, -1.0f, 0.0f));
    mBillboard->fAttachAndSpawn(&mScene->fRootEntity());
    // The cast holds because the constructor installs a full-bright material. The handle is put
    // straight into its colour map, so no texture file has to load.
    static_cast<Gfx::tFullBrightMaterial*>(mBillboard->fMaterial())
        ->mColorMap.fSetPlatformHandle(mTexture.fHandle());
    // The owner must be set before the pass, which would otherwise leave the mask at 0.
    mBillboard->fSetOwner(owner.fGetRawPtr());
    mBillboard->fPreRenderST(0.0f);
    ASSERT_NE(mBillboard->fRenderBatch(), nullptr);
    EXPECT_EQ(mBillboard->fViewMask(), 2u);
    Gfx::fBeginFrameAllAllocators();
    Gfx::fBeginFrameAllIndexAllocators();

    fDraw(*own);
    EXPECT_EQ(fPixel(nullptr, 32, 32), (std::vector<u8>{255, 255, 255, 255})) << "the square's middle";
    // The square spans -0.5 to 0.5 of a window that spans -1 to 1, so a pixel near the corner
    // keeps the background.
    EXPECT_EQ(fPixel(nullptr, 2, 2), (std::vector<u8>{0, 0, 0, 255})) << "outside the square";
    fDraw(*other);
    EXPECT_EQ(fPixel(nullptr, 32, 32), (std::vector<u8>{0, 0, 0, 255})) << "not in another viewport";
    // The billboard holds a reference to the owner until TearDown, longer than the local viewports
    // live, so the owner lets go of its viewport here.
    owner->fSetViewport(nullptr, nullptr);
}
} // namespace
} // namespace Gav
