// The billboard drawn on the OpenGL back end: after its pre-render pass it faces its owner's
// camera, which looks straight down from 5 above the origin through a 2 x 2 window, and shows
// its white texel in the middle of the owner's viewport (1) and nowhere in viewport 0.

#include "game/hud/world/tBillboardTexture.hpp"

#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/textures/TextureFixtures_test.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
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

class GlBillboardTexture : public Gfx::tDeviceFileTest<Gfx::tGlFrameTest>
{
protected:
    void SetUp() override
    {
        tDeviceFileTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Gfx::fRegisterMaterialFileClasses();
        Gfx::tDefaultAllocators& allocators = Gfx::tDefaultAllocators::fInstance();
        const std::vector<u8> image = Gfx::fCompileEngineMaterial("fullbright.mtlml");
        ASSERT_FALSE(image.empty());
        fWriteRaw("data/shaders/engine/fullbright.mtlb", std::string(image.begin(), image.end()));
        tResourcePtr file =
            mDepot->fQuery({Rtti::FixedId::tMaterialFile, tFilePathPtr("shaders\\engine\\fullbright.mtlb")});
        file->fLoadDefault(nullptr);
        file->fBlockUntilLoaded();
        ASSERT_TRUE(file->fIsLoaded()) << fLoadFailureReason(file.fGetRawPtr());
        allocators.mMaterialFiles[Gfx::tDefaultAllocators::cFullBrightFile] = file;
        Gfx::fSetPendingUploadsEnabled(true);
        const Gfx::tDefaultAllocatorSizes sizes{0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f};
        allocators.fCreateAllocators(*mDevice, sizes);
        const u8 white[4] = {255, 255, 255, 255};
        ASSERT_TRUE(Gfx::fLoadTexels(mTexture, *mDevice, white, 1));
    }
    void TearDown() override
    {
        mBillboard.fRelease();
        if (mScene)
        {
            mScene->fClear();
        }
        if (mDevice)
        {
            mDevice->fSetBoundPass(nullptr);
        }
        Gfx::tDefaultAllocators& allocators = Gfx::tDefaultAllocators::fInstance();
        allocators.fDestroyAllocators();
        Gfx::fSetPendingUploadsEnabled(false);
        for (tResourcePtr& file : allocators.mMaterialFiles)
        {
            file.fRelease();
        }
        tDeviceFileTest::TearDown();
    }
    void fDraw(const Gfx::tViewport& viewport)
    {
        fBindTarget();
        const f32 black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), black);
        Gfx::tRenderableLists lists;
        mBillboard->fAddToRenderLists(viewport, lists);
        lists.fSort();
        Gfx::fRenderAll(lists, *mDevice, mPass);
    }

    tRefCounterPtr<tSceneGraph> mScene{new tSceneGraph(new tLogicThreadPool(0))};
    Gfx::tPlatformTexture mTexture;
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
    other->fSetCamera(camera);
    own->fSetCamera(camera);
    const tRefCounterPtr<tUser> owner(new tUser(false));
    owner->fSetViewport(nullptr, own.fGetRawPtr());

    // Half the window wide, standing on the origin.
    mBillboard = new tBillboardTexture(1.0f, Math::tVec3f(1.0f, 0.0f, 0.0f), Math::tVec3f(0.0f, -1.0f, 0.0f));
    mBillboard->fAttachAndSpawn(&mScene->fRootEntity());
    static_cast<Gfx::tFullBrightMaterial*>(mBillboard->fMaterial())->mColorMap.fSetPlatformHandle(mTexture.fHandle());
    mBillboard->fSetOwner(owner.fGetRawPtr());
    mBillboard->fPreRenderST(0.0f);
    ASSERT_NE(mBillboard->fRenderBatch(), nullptr);
    EXPECT_EQ(mBillboard->fViewMask(), 2u);
    Gfx::fBeginFrameAllAllocators();
    Gfx::fBeginFrameAllIndexAllocators();

    fDraw(*own);
    EXPECT_EQ(fPixel(nullptr, 32, 32), (std::vector<u8>{255, 255, 255, 255})) << "the square's middle";
    EXPECT_EQ(fPixel(nullptr, 2, 2), (std::vector<u8>{0, 0, 0, 255})) << "outside the square";
    fDraw(*other);
    EXPECT_EQ(fPixel(nullptr, 32, 32), (std::vector<u8>{0, 0, 0, 255})) << "not in another viewport";
    owner->fSetViewport(nullptr, nullptr);
}
} // namespace
} // namespace Gav
