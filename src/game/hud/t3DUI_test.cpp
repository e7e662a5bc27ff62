/*
 * Runs t3DUI elements through spawning, deletion and lookup against a recording graphics device.
 * The fixture supplies what a view needs, namely a texture file, a screen reached through the HUD
 * services and a scene graph, and fSpawn puts an element into that graph. The element and view
 * lists are process-wide, so the exact sizes checked here hold only while no earlier test leaves
 * an element or a view behind.
 */
#include "game/hud/t3DUI.hpp"

#include "game/hud/base/tHudServices.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/textures/TextureFixtures_test.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Gav::Gui
{
namespace
{
using Ekr::Math::tVec4f;

// Answers with whatever screen the fixture has set; null until SetUp has made one.
class tScreenServices final : public tHudServices
{
public:
    Ekr::Gfx::tScreen* fAppScreen() const override { return mScreen; }
    Ekr::Gfx::tScreen* mScreen = nullptr;
};

class ThreeDUI : public Ekr::Gfx::tDeviceFileTest<Ekr::Gfx::tRecordingDeviceTest>
{
protected:
    void SetUp() override
    {
        tDeviceFileTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before the device is used.
        if (HasFatalFailure())
        {
            return;
        }
        Ekr::Gfx::fRegisterTextureFileClasses();
        // The sides differ on purpose: 32 by 16 gives the width of 32 and the aspect of 2 that the
        // first test expects.
        fWriteRaw("data/ui/portrait.pngb", Ekr::Gfx::fFlatTextureFile(32, 16));
        Ekr::Gfx::tScreenCreateOpts options;
        options.mWidth = 64;
        options.mHeight = 64;
        options.mDepot = mDepot.get();
        mScreen = new Ekr::Gfx::tScreen(mDevice.fGetRawPtr(), nullptr, options);
        mServices.mScreen = mScreen.fGetRawPtr();
        // The services must know the screen before anything spawns, because fCreateRenderItem
        // makes no view without one.
        tHudServices::fInstall(mServices);
        mSceneGraph = new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0));
    }
    void TearDown() override
    {
        // The scene graph goes first, while the services and the screen that its elements may use
        // still exist.
        mSceneGraph.fRelease();
        tHudServices::fUninstall(mServices);
        // The screen is null when SetUp returned early.
        if (mScreen)
        {
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        tDeviceFileTest::TearDown();
    }

    // An element of that path attached to a new entity under the scene graph's root, spawned.
    Ekr::tRefCounterPtr<Ekr::tEntity> fSpawn(const char* path, t3DUIPtr* element = nullptr)
    {
        const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        mSceneGraph->fRootEntity().fAddChild(entity.fGetRawPtr());
        const t3DUIPtr logic(new t3DUI());
        // The path has to be set before the entity takes the logic: the entity is already under
        // the root, and fOnSpawn reads the path once.
        logic->fSetTexturePath(Ekr::tFilePathPtr(path));
        entity->fAcquireLogic(logic.fGetRawPtr());
        if (element != nullptr)
        {
            *element = logic;
        }
        return entity;
    }

    tScreenServices mServices;
    Ekr::tRefCounterPtr<Ekr::Gfx::tScreen> mScreen;
    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mSceneGraph;
};
} // namespace

TEST_F(ThreeDUI, SpawnedItRendersIntoItsTextureUntilDeleted)
{
    t3DUIPtr element;
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity = fSpawn("ui\\portrait.png", &element);
    ASSERT_NE(element->fRenderItem(), nullptr);
    const Ekr::Gfx::t3DUIRenderView& view = *element->fRenderItem();
    ASSERT_TRUE(view.mTarget);
    EXPECT_EQ(view.mTarget->fWidth(), 32u);
    // The identity transform: the camera at the origin along +z, the texture's aspect.
    EXPECT_EQ(view.mCamera.fTripod().mLookAt, Ekr::Math::tVec3f(0, 0, 1));
    EXPECT_NEAR(view.mCamera.fLens().fAspect(), 2.0f, 1e-6f);
    EXPECT_EQ(view.mBackgroundColor, tVec4f(0, 0, 0, 0));
    ASSERT_EQ(t3DUI::fRenderItems().size(), 1u);
    EXPECT_EQ(t3DUI::fRenderItems()[0].fGetRawPtr(), &view);

    // The test's own reference keeps the element alive, which shows that deletion, not
    // destruction, drops the view. The reference named view must not be read after this.
    entity->fDeleteImmediate();
    EXPECT_EQ(element->fRenderItem(), nullptr);
    EXPECT_TRUE(t3DUI::fRenderItems().empty());
}

TEST_F(ThreeDUI, TheDebugBackgroundIsHalfTransparentRed)
{
    // Set before the spawn, since the colour is chosen when the view is made.
    const Ekr::tScopedDevVar background("Game_UI_3D_ShowBackground", "true");
    t3DUIPtr element;
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity = fSpawn("ui\\portrait.png", &element);
    ASSERT_NE(element->fRenderItem(), nullptr);
    EXPECT_EQ(element->fRenderItem()->mBackgroundColor, tVec4f(1.0f, 0.0f, 0.0f, 0.5f));
}

TEST_F(ThreeDUI, WithoutAPathNoItemIsMadeAndDeletingLeavesTheScreenAlone)
{
    t3DUIPtr shown, empty;
    const Ekr::tRefCounterPtr<Ekr::tEntity> first = fSpawn("ui\\portrait.png", &shown);
    const Ekr::tRefCounterPtr<Ekr::tEntity> second = fSpawn("", &empty);
    EXPECT_EQ(empty->fRenderItem(), nullptr);
    ASSERT_EQ(t3DUI::fRenderItems().size(), 1u);

    // An element without a view must not take another element's entry out of the list.
    second->fDeleteImmediate();
    ASSERT_EQ(t3DUI::fRenderItems().size(), 1u);
    EXPECT_EQ(t3DUI::fRenderItems()[0].fGetRawPtr(), shown->fRenderItem());
    // The destructor runs fRemoveRenderItem as well, and without a view that too must leave the
    // list alone.
    empty.fRelease();
    ASSERT_EQ(t3DUI::fRenderItems().size(), 1u) << "destroying an element without an item";
}

TEST_F(ThreeDUI, FindGivesTheFirstListedWithThePath)
{
    const Ekr::tFilePathPtr path("ui\\portrait.png");
    // The constructor alone lists an element, so nothing is spawned here. The declarators run left
    // to right, which makes the list [other, first, second].
    t3DUIPtr other(new t3DUI()), first(new t3DUI()), second(new t3DUI());
    other->fSetTexturePath(Ekr::tFilePathPtr("ui\\other.png"));
    first->fSetTexturePath(path);
    second->fSetTexturePath(path);
    EXPECT_EQ(t3DUI::fFind(path), first.fGetRawPtr());
    EXPECT_EQ(t3DUI::fFind(Ekr::tFilePathPtr("ui\\none.png")), nullptr);
    // Removing the first listed moves the last into its place, ahead of the others.
    other.fRelease();
    ASSERT_EQ(t3DUI::fAll().size(), 2u);
    EXPECT_EQ(t3DUI::fAll()[0], second.fGetRawPtr());
    EXPECT_EQ(t3DUI::fFind(path), second.fGetRawPtr());
}
} // namespace Gav::Gui
