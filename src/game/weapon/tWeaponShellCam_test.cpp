#include "game/weapon/tWeapon.hpp"

#include "LoadedTable.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/user/tUser.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/desc/WeaponTableFixture_test.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/tWeaponUI.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using namespace Ekr;

// Shell-camera weapons (column 118) with a 0.5 s delay (120) and the blend (119);
// "mortar" is of type 2 (21), "lobber" fires in muzzle mode 2 (77).
class WeaponShellCam : public ::testing::Test
{
protected:
    WeaponShellCam()
        : mLoaded(Testing::fWeaponsSource({
              {"shell", {{118, "1"}, {119, "0.5"}, {120, "0.5"}, {45, "5"}}},
              {"mortar", {{118, "1"}, {120, "0.5"}, {21, "2"}, {45, "5"}}},
              {"lobber", {{118, "1"}, {120, "0.5"}, {77, "2"}, {45, "5"}}},
          }))
    {
        if (mLoaded.fOk())
        {
            mDescs.fLoadTable(mLoaded.fFile().fTable(0));
        }
        mPlayer->fUser()->fSetViewport(nullptr, mViewport.fGetRawPtr());
    }

    // A weapon in the player's hands whose last shot opened the chance for one shell.
    tWeaponPtr fFired(const char* id)
    {
        tWeaponDesc* desc = mDescs.fDesc(tStringPtr(id));
        EXPECT_NE(desc, nullptr) << id << " " << mLoaded.fError();
        const tWeaponPtr weapon(new tWeapon(*desc, {}));
        weapon->fTakePlayer(mPlayer.fGetRawPtr());
        weapon->fAddToVolley(mShell.fGetRawPtr());
        weapon->fMarkShellCamEligible();
        return weapon;
    }

    Ekr::Testing::tLoadedTable mLoaded;
    tWeaponDescTable mDescs;
    tRefCounterPtr<Gfx::tViewport> mViewport{new Gfx::tViewport(0, nullptr)};
    tPlayerPtr mPlayer{new tPlayer(tRefCounterPtr<tUser>(new tUser(false)))};
    tRefCounterPtr<tLogic> mShell{new tLogic()};
};

tShellCamera* fTopShellCamera(tPlayer& player)
{
    const tCameraControllerPtr top = player.fCameraStack().fTop();
    return top.fGetRawPtr() != nullptr ? top->fCast<tShellCamera>() : nullptr;
}

// A level that keeps the tutorial events it is told.
struct tTutorialLevel : tLevelLogic
{
    bool fHandleLogicEvent(const tLogicEvent& event) override
    {
        if (const tTutorialEvent* tutorial = event.fContextAs<tTutorialEvent>())
        {
            mEvents.push_back(*tutorial);
        }
        return true;
    }
    std::vector<tTutorialEvent> mEvents;
};

// With the trigger held the camera starts once the delay has passed, blocks fire while it
// runs, and ends with the trigger's release, freeing the weapon; its start tells the tutorial
// (kind 0, value 35, extra value 5).
TEST_F(WeaponShellCam, TheCameraStartsAfterTheDelayAndEndsWithTheTrigger)
{
    const tRefCounterPtr<tEntity> levelEntity(new tEntity());
    tTutorialLevel* level = new tTutorialLevel();
    levelEntity->fAcquireLogic(level);
    const tWeaponPtr weapon = fFired("shell");
    ASSERT_TRUE(weapon->fCanFire());
    weapon->fSetTriggerHeld(true);
    weapon->fUpdateShellCam(0.25f);
    EXPECT_EQ(fTopShellCamera(*mPlayer), nullptr);
    weapon->fUpdateShellCam(0.25f);
    ASSERT_NE(fTopShellCamera(*mPlayer), nullptr);
    EXPECT_EQ(fTopShellCamera(*mPlayer)->fShellCount(), 1u);
    EXPECT_TRUE(weapon->fShellCamActive());
    EXPECT_FALSE(weapon->fCanFire()) << "no fire under the shell camera";
    weapon->fUpdateShellCam(1.0f);
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 1u) << "one camera per volley";
    ASSERT_EQ(level->mEvents.size(), 1u);
    EXPECT_EQ(level->mEvents[0].mEventId, 0);
    EXPECT_EQ(level->mEvents[0].mEventValue, 35);
    EXPECT_FLOAT_EQ(level->mEvents[0].mExtra, 5.0f);

    mPlayer->fCameraStack().fTick(0.1f);
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 1u);
    weapon->fSetTriggerHeld(false);
    mPlayer->fCameraStack().fTick(0.1f);
    EXPECT_TRUE(mPlayer->fCameraStack().fEmpty());
    EXPECT_FALSE(weapon->fShellCamActive());
    EXPECT_FALSE(weapon->fShellCamRequested());
    EXPECT_TRUE(weapon->fCanFire());
    levelEntity->fAcquireLogic(static_cast<tLogic*>(nullptr));
}

// The weapon HUD shows the shell-camera view while the camera runs: entered as it starts (the
// shell-camera effect), left with the effect kept once the last shell is gone, and left with the
// normal effect back as the camera ends. The player's screen notification is hidden meanwhile
// (a text spawned then is dropped) and shown again after.
TEST_F(WeaponShellCam, TheWeaponHudShowsTheShellCameraViewWhileItRuns)
{
    mPlayer->fOnLevelSpawned();
    Gui::tScreenSpaceNotification* const notification = mPlayer->fScreenNotificationPtr();
    ASSERT_NE(notification, nullptr) << "a local player's";
    EXPECT_TRUE(notification->fVisible());
    const tWeaponPtr weapon = fFired("shell");
    const tWeaponUIPtr hud(new tWeaponUI());
    hud->fSetViewportIndex(0);
    hud->fUserControl(true, mPlayer.fGetRawPtr());
    weapon->fSetWeaponUI(hud.fGetRawPtr());
    weapon->fSetTriggerHeld(true);
    weapon->fUpdateShellCam(0.5f);
    tShellCamera* const camera = fTopShellCamera(*mPlayer);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->fOverlayShown());
    EXPECT_EQ(hud->fScreenEffect(), tWeaponUI::cScreenEffectShellCam);
    EXPECT_FALSE(notification->fVisible());
    notification->fSpawnText("hidden", Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(notification->fTexts().empty());
    const std::vector<tWeaponUI::tCall> entered = {{"ShowControls", "1"},
                                                   {"HideControls", "0"},
                                                   {"ShowShellCamOverlay", "1, null, player"}};
    EXPECT_EQ(std::vector<tWeaponUI::tCall>(hud->fCalls().end() - 3, hud->fCalls().end()), entered);
    camera->fRemoveShell(mShell.fGetRawPtr());
    EXPECT_EQ(hud->fCalls().back(), (tWeaponUI::tCall{"ShowShellCamOverlay", "0, null, player"}));
    EXPECT_EQ(hud->fScreenEffect(), tWeaponUI::cScreenEffectShellCam) << "kept until the camera ends";
    hud->fClearCalls();
    weapon->fSetTriggerHeld(false);
    mPlayer->fCameraStack().fTick(0.1f);
    EXPECT_TRUE(mPlayer->fCameraStack().fEmpty());
    EXPECT_EQ(hud->fScreenEffect(), tWeaponUI::cScreenEffectNormal);
    const std::vector<tWeaponUI::tCall> left = {{"FadeOutControls", "1"}, {"ShowShellCamOverlay", "0, null, player"}};
    EXPECT_EQ(hud->fCalls(), left);
    EXPECT_TRUE(notification->fVisible());
    mPlayer->fOnLevelEnd();
    EXPECT_EQ(mPlayer->fScreenNotificationPtr(), nullptr);
}

// Without the trigger the chance stays open for 0.25 s (lost at once for type 2); muzzle mode 2
// needs no trigger at all.
TEST_F(WeaponShellCam, TheChanceLapsesWithoutTheTrigger)
{
    const tWeaponPtr shell = fFired("shell");
    shell->fUpdateShellCam(0.125f);
    shell->fUpdateShellCam(0.125f);
    EXPECT_TRUE(shell->fShellCamEligible()) << "0.25 s is still within the chance";
    shell->fUpdateShellCam(0.125f);
    EXPECT_FALSE(shell->fShellCamEligible());
    shell->fSetTriggerHeld(true);
    shell->fUpdateShellCam(0.5f);
    EXPECT_TRUE(mPlayer->fCameraStack().fEmpty()) << "a lapsed chance does not come back";

    const tWeaponPtr mortar = fFired("mortar");
    mortar->fUpdateShellCam(0.01f);
    EXPECT_FALSE(mortar->fShellCamEligible());

    const tWeaponPtr lobber = fFired("lobber");
    lobber->fUpdateShellCam(0.5f);
    ASSERT_NE(fTopShellCamera(*mPlayer), nullptr);
    mPlayer->fCameraStack().fTick(0.1f);
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 1u) << "mode 2 keeps the camera without the trigger";
    lobber->fReleasePlayer();
    EXPECT_TRUE(mPlayer->fCameraStack().fEmpty()) << "leaving the weapon removes its camera";
    EXPECT_FALSE(lobber->fShellCamActive());
}
} // namespace
} // namespace Gav
