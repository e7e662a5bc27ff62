#include "game/hud/t3DUI.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/textures/TextureFixtures_test.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"

#include <gtest/gtest.h>

namespace Gav::Gui
{
namespace
{
using Ekr::Math::tVec4f;

class ThreeDUI : public Ekr::Gfx::tDeviceFileTest<Ekr::Gfx::tRecordingDeviceTest>
{
protected:
    void SetUp() override
    {
        tDeviceFileTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Ekr::Gfx::fRegisterTextureFileClasses();
        fWriteRaw("data/ui/portrait.pngb", Ekr::Gfx::fFlatTextureFile(32, 16));
        Ekr::Gfx::tScreenCreateOpts options;
        options.mWidth = 64;
        options.mHeight = 64;
        options.mDepot = mDepot.get();
        mScreen = new Ekr::Gfx::tScreen(mDevice.fGetRawPtr(), nullptr, options);
    }
    void TearDown() override
    {
        if (mScreen)
        {
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        tDeviceFileTest::TearDown();
    }

    Ekr::tRefCounterPtr<Ekr::Gfx::tScreen> mScreen;
};
} // namespace

TEST_F(ThreeDUI, ShownItRendersIntoItsTextureUntilHidden)
{
    const Ekr::tRefCounterPtr<t3DUI> element(
        new t3DUI(Ekr::tResourcePtr(), Ekr::tFilePathPtr("ui\\portrait.png")));
    EXPECT_FALSE(element->fShown());
    element->fShow(*mScreen);
    ASSERT_TRUE(element->fShown());
    const Ekr::Gfx::t3DUIRenderView& view = *element->fView();
    ASSERT_TRUE(view.mTarget);
    EXPECT_EQ(view.mTarget->fWidth(), 32u);
    // The identity transform: the camera at the origin along +z, the texture's aspect.
    EXPECT_EQ(view.mCamera.fTripod().mLookAt, Ekr::Math::tVec3f(0, 0, 1));
    EXPECT_NEAR(view.mCamera.fLens().fAspect(), 2.0f, 1e-6f);
    EXPECT_EQ(view.mBackgroundColor, tVec4f(0, 0, 0, 0));
    ASSERT_EQ(t3DUI::fShownViews().size(), 1u);
    EXPECT_EQ(t3DUI::fShownViews()[0].fGetRawPtr(), &view);

    element->fShow(*mScreen);
    EXPECT_EQ(element->fView(), &view) << "shown once";
    element->fHide();
    EXPECT_FALSE(element->fShown());
    EXPECT_TRUE(t3DUI::fShownViews().empty());
}

TEST_F(ThreeDUI, TheDebugBackgroundIsHalfTransparentRed)
{
    const Ekr::tScopedDevVar background("Game_UI_3D_ShowBackground", "true");
    const Ekr::tRefCounterPtr<t3DUI> element(
        new t3DUI(Ekr::tResourcePtr(), Ekr::tFilePathPtr("ui\\portrait.png")));
    element->fShow(*mScreen);
    ASSERT_TRUE(element->fShown());
    EXPECT_EQ(element->fView()->mBackgroundColor, tVec4f(1.0f, 0.0f, 0.0f, 0.5f));
}
} // namespace Gav::Gui
