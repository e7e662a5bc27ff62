// The proving levels played through the game by people with gamepads of their own (scripted
// pads of the input layer), frame by frame of 1/60 s: the first person joins with a press on his
// pad, a second with start on his.
//
// The gunner field: each is given the sample hero by a door of the jeep; with their pads' enter
// buttons the first climbs into the driver's seat and the second into the gunner's, the gunner's
// trigger fires the gun of his seat at the soldier ahead, the driver drives on with him, and both
// climb out again: the driver first, whose seat the gunner then takes, then the gunner, after
// whom the abandoned jeep's expiry runs.

#include "game/app/tGameApp.hpp"
#include "game/app/tHeadlessMatch.hpp"
#include "game/app/tTestGameApp_test.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/cursor/tRtsCursorLogic.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/player/tBarrageController.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/controls/tBaseInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/projectile/tProjectileLogic.hpp"
#include "game/projectile/tWeaponShots.hpp"
#include "game/turret/tLevelPlayerBotWorld.hpp"
#include "game/world/tTargetedBarrage.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "engine/ui/tFuiPlayer.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/flash/FlashPlayer.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/steam/SteamApps.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/user/MessageBox.hpp"
#include "platform/window/Window.hpp"
#include "platform/xinput/XInput.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Named apart from the other tests of the area, which the build compiles together.
namespace Gav::PadsPlay
{
namespace
{
constexpr char cPadsRootDrive = 'y';
constexpr Ekr::f32 cFrame = 1.0f / 60.0f;
// The gun of each seat (PROVING_JEEP_GUN, datatables/weapons.tab: the hero rifle aiming on
// screen): a clip of 50, a hit of 50, no spread in
// a player's hands.
constexpr Ekr::u32 cClip = 50;
constexpr Ekr::f32 cHit = 50.0f;
// The soldier's hit points (PROVING_TARGET).
constexpr Ekr::f32 cTargetHitPoints = 1000.0f;
// An abandoned vehicle's countdown (Gameplay_Vehicle_ExpireTime's default).
constexpr Ekr::f32 cExpireTime = 15.0f;

Platform::eMessageBoxAnswer fAnswerNo(const Platform::tMessageBoxRequest&)
{
    return Platform::eMessageBoxAnswer::cNo;
}

// What one play of the field saw, for the comparison of two runs: the frames at which each
// step's effect came and the match's state hash once a second.
struct tGunnerRun
{
    std::vector<Ekr::u32> mFrames;
    std::vector<std::uint64_t> mHashes;
    bool operator==(const tGunnerRun&) const = default;
};

void PrintTo(const tGunnerRun& run, std::ostream* out)
{
    *out << "frames";
    for (const Ekr::u32 frame : run.mFrames)
    {
        *out << " " << frame;
    }
    *out << " hashes";
    for (const std::uint64_t hash : run.mHashes)
    {
        *out << " " << std::hex << hash << std::dec;
    }
}

class GameAppPads : public ::testing::Test
{
protected:
    GameAppPads() : mWorkingDirectory(Platform::fWorkingDirectory())
    {
        ::unsetenv(Platform::Steam::cUnavailableVariable);
        Platform::Steam::Test::fReset();
        Platform::Steam::Test::fResetApps();
        Platform::D3d11::fResetMachine();
        Platform::fTranslatePath(Platform::cLocalAppDataPath, mLocalFolder);
        Platform::fSetDriveFolder(Platform::cLocalAppDataDrive, mFolder.fPathOf("local"));
        mPreviousBoxHook = Platform::fSetMessageBoxHook(&fAnswerNo);
        Platform::XInput::Test::fReset();
    }
    ~GameAppPads() override
    {
        Platform::XInput::Test::fReset();
        Platform::fSetMessageBoxHook(mPreviousBoxHook);
        Platform::fSetHeadlessCloseAfterFrames(0);
        Platform::fSetWorkingDirectory(mWorkingDirectory);
        Platform::fSetDriveFolder(Platform::cLocalAppDataDrive, mLocalFolder);
        Platform::fSetDriveFolder(cPadsRootDrive, "");
        Platform::Steam::Test::fResetApps();
        Platform::Steam::Test::fReset();
        Platform::D3d11::fResetMachine();
    }

    void fPlay(const std::string& folder, tGunnerRun& run);

    Platform::D3d11::tRecordingCallsScope mNoRecordedCalls{false};
    TestSupport::tTempFolder mFolder{"gavrolt-pads"};
    std::string mWorkingDirectory;
    std::string mLocalFolder;
    Ekr::tScopedDevVar mQuitBeforeCrash{"Hack_QuitBeforeCrash", "false"};
    // Room for two people on the machine.
    Ekr::tScopedDevVar mTwoLocalUsers{"Gameplay_MaxLocalUsers", "2"};
    Platform::tMessageBoxHook mPreviousBoxHook = nullptr;
};

// A pad's reading: its buttons, its right trigger and its left stick's forward push.
Platform::XInput::tGamepad fPad(std::uint16_t buttons, std::uint8_t trigger = 0, std::int16_t forward = 0)
{
    Platform::XInput::tGamepad pad;
    pad.mButtons = buttons;
    pad.mRightTrigger = trigger;
    pad.mThumbLY = forward;
    return pad;
}

template <class tLogicType>
tLogicType* fLogicOf(Ekr::tEntity* entity)
{
    return entity != nullptr ? Ekr::fLogicCast<tLogicType>(entity->fLogic()) : nullptr;
}

tWeapon& fGun(tVehicleLogic& jeep, Ekr::u32 station)
{
    return jeep.fWeaponStation(station)->fBankPtr(0)->fWeapon(0);
}

// A game on a copy of the sample tree, started on a level of the Dev table with both pads
// plugged in, stepped a frame at a time; the match's state hash is taken once a second of the
// level's time.
struct tPadsSession
{
    tPadsSession(const std::string& root, const char* level) : mApp(root, cPadsRootDrive)
    {
        std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, root, std::filesystem::copy_options::recursive);
        Platform::XInput::Test::fSetConnected(0, true);
        Platform::XInput::Test::fSetConnected(1, true);
        tUnitLogic::fRandom().fSetState(3);
        mApp.fSetStartLevel(level);
    }
    void fStep()
    {
        mApp.fStep(cFrame);
        ++mFrame;
        mLevel = mApp.fCurrentLevel().fGetRawPtr();
        if (mLevel != nullptr && mApp.fCurrentLevelLoadInfo().mMapType == 5 && !mApp.fLevelLoadState())
        {
            const Ekr::s64 now = static_cast<Ekr::s64>(mLevel->fMatchTime());
            if (now > mSecond)
            {
                mSecond = now;
                mHashes.push_back(
                    tHeadlessMatch::fCaptureState(mApp, *mLevel, static_cast<Ekr::s32>(now)).fHash());
            }
        }
    }
    void fSteps(Ekr::u32 count)
    {
        for (Ekr::u32 i = 0; i < count; ++i)
        {
            fStep();
        }
    }
    // Frames until the condition holds, at most the limit; the frame it held at, or 0.
    Ekr::u32 fUntil(const std::function<bool()>& done, Ekr::u32 limit)
    {
        for (Ekr::u32 i = 0; i < limit; ++i)
        {
            if (done())
            {
                return mFrame;
            }
            fStep();
        }
        return done() ? mFrame : 0u;
    }
    // A button pressed for a frame on a pad, then let go.
    void fPress(Ekr::u32 pad, std::uint16_t button)
    {
        Platform::XInput::Test::fSetGamepad(pad, fPad(button));
        fStep();
        Platform::XInput::Test::fSetGamepad(pad, fPad(0));
        fStep();
    }
    // The first person presses A on his pad in the front end: he joins, and the level starts.
    // The frames are counted from the level's first; false when it does not come.
    bool fJoinAndPlay()
    {
        if (!mApp.fInitOnly("gavrolt"))
        {
            return false;
        }
        Platform::XInput::Test::fSetGamepad(0, fPad(Ekr::GAMEPAD_BUTTON_A));
        const bool joined = fUntil([&] { return mApp.fLocalPlayerCount() == 1; }, 600) != 0;
        Platform::XInput::Test::fSetGamepad(0, fPad(0));
        const bool playing = joined && fUntil(
                                           [&]
                                           {
                                               return mApp.fCurrentLevelLoadInfo().mMapType == 5 &&
                                                      !mApp.fLevelLoadState() &&
                                                      mApp.fPendingState() == nullptr && mLevel != nullptr;
                                           },
                                           1200) != 0;
        mFrame = 1;
        mRoot = mApp.fLevelEntity();
        return playing && mRoot != nullptr;
    }
    Ekr::tEntity* fNamed(const char* name) const
    {
        return mRoot != nullptr ? mRoot->fFirstChildWithName(Ekr::tStringPtr(name), true) : nullptr;
    }

    tTestGameApp mApp;
    Ekr::u32 mFrame = 0;
    tLevelLogic* mLevel = nullptr;
    Ekr::tEntity* mRoot = nullptr;
    Ekr::s64 mSecond = -1;
    std::vector<std::uint64_t> mHashes;
};

void GameAppPads::fPlay(const std::string& folder, tGunnerRun& run)
{
    tPadsSession session(mFolder.fPathOf(folder), "proving_gunner");
    tTestGameApp& app = session.mApp;
    const auto fStep = [&] { session.fStep(); };
    const auto fUntil = [&](const std::function<bool()>& done, Ekr::u32 limit)
    { return session.fUntil(done, limit); };
    const auto fPress = [&](Ekr::u32 pad, std::uint16_t button) { session.fPress(pad, button); };
    ASSERT_TRUE(session.fJoinAndPlay());
    Ekr::tEntity* const levelRoot = session.mRoot;
    Ekr::tEntity* const jeepEntity =
        levelRoot->fFirstChildWithName(Ekr::tStringPtr("proving_gunner_jeep"), true);
    tVehicleLogic* const jeep = jeepEntity != nullptr ? tVehicleLogic::fFromEntity(jeepEntity) : nullptr;
    ASSERT_NE(jeep, nullptr);
    tUnitLogic* const target =
        fLogicOf<tUnitLogic>(levelRoot->fFirstChildWithName(Ekr::tStringPtr("proving_gunner_target"), true));
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(jeep->fSeats().size(), 2u);
    ASSERT_EQ(jeep->fWeaponStationCount(), 2u);
    EXPECT_FLOAT_EQ(target->fHitPoints(), cTargetHitPoints);

    // The second person presses start on his own pad: he joins the field under way.
    Platform::XInput::Test::fSetGamepad(1, fPad(Ekr::GAMEPAD_BUTTON_START));
    run.mFrames.push_back(fUntil([&] { return app.fLocalPlayerCount() == 2; }, 60));
    ASSERT_NE(run.mFrames.back(), 0u) << "start on a second pad brings in a second player";
    Platform::XInput::Test::fSetGamepad(1, fPad(0));
    tPlayer* const driver = app.fPlayer(0);
    tPlayer* const gunner = app.fPlayer(1);
    ASSERT_TRUE(driver != nullptr && gunner != nullptr);
    EXPECT_TRUE(gunner->fIsLocalUser());
    EXPECT_NE(driver->fUserPtr(), gunner->fUserPtr());

    // Each is given his hero by a door and takes it.
    const auto fHero = [&](Ekr::u32 i) -> tUserControllableCharacterLogic*
    {
        return fLogicOf<tUserControllableCharacterLogic>(levelRoot->fFirstChildWithName(
            Ekr::tStringPtr(("proving_gunner_hero_" + std::to_string(i)).c_str()), true));
    };
    run.mFrames.push_back(fUntil(
        [&]
        {
            return fHero(0) != nullptr && fHero(1) != nullptr && fHero(0)->fUnderUserControl() &&
                   fHero(1)->fUnderUserControl();
        },
        300));
    ASSERT_NE(run.mFrames.back(), 0u) << "both heroes taken";
    tUserControllableCharacterLogic* const driverHero = fHero(0);
    tUserControllableCharacterLogic* const gunnerHero = fHero(1);
    EXPECT_EQ(driverHero->fOwningPlayerPtr(), driver);
    EXPECT_EQ(gunnerHero->fOwningPlayerPtr(), gunner);
    EXPECT_FALSE(jeep->fSeatOccupied(0));
    EXPECT_FALSE(jeep->fSeatOccupied(1));

    // The driver's enter button: his hero takes the seat by its door, the driver's, and with it
    // both seats' guns (every station below the seat count goes to the driver).
    // The first player came in as the primary player, whose controls follow the device he last
    // used (keyboard and mouse at first): a touch of his pad (the pad's down, which a soldier
    // does not answer) makes them the pad's.
    fPress(0, Ekr::GAMEPAD_BUTTON_DPAD_DOWN);
    EXPECT_TRUE(driver->fGameController().fIsUsingGamePad());
    EXPECT_TRUE(gunner->fGameController().fIsUsingGamePad());

    fPress(0, Ekr::GAMEPAD_BUTTON_RSHOULDER);
    run.mFrames.push_back(fUntil([&] { return jeep->fSeatOccupied(0); }, 30));
    ASSERT_NE(run.mFrames.back(), 0u) << "the driver's enter button seats his hero";
    EXPECT_EQ(jeep->fSeatPlayer(0), driver);
    EXPECT_FALSE(jeep->fSeatOccupied(1));
    EXPECT_EQ(jeep->fWeaponStation(0)->fPlayer(), driver);
    EXPECT_EQ(jeep->fWeaponStation(1)->fPlayer(), driver);
    EXPECT_EQ(driverHero->fVehicle(), jeepEntity);
    EXPECT_EQ(driverHero->fSeatIndex(), 0);
    EXPECT_EQ(jeep->fExpiryTimer(), nullptr);

    // The gunner's: the driver's seat is taken, his hero takes the gunner's by his door, and
    // the gun of that seat goes to him.
    fPress(1, Ekr::GAMEPAD_BUTTON_RSHOULDER);
    run.mFrames.push_back(fUntil([&] { return jeep->fSeatOccupied(1); }, 30));
    ASSERT_NE(run.mFrames.back(), 0u) << "the gunner's enter button seats his hero";
    EXPECT_EQ(jeep->fSeatPlayer(1), gunner);
    EXPECT_EQ(jeep->fSeatPlayer(0), driver);
    EXPECT_EQ(jeep->fWeaponStation(0)->fPlayer(), driver);
    EXPECT_EQ(jeep->fWeaponStation(1)->fPlayer(), gunner);
    EXPECT_EQ(gunnerHero->fVehicle(), jeepEntity);
    EXPECT_EQ(gunnerHero->fSeatIndex(), 1);
    // Settled: neither moves on.
    for (Ekr::u32 i = 0; i < 10; ++i)
    {
        fStep();
    }
    EXPECT_EQ(jeep->fSeatPlayer(0), driver);
    EXPECT_EQ(jeep->fSeatPlayer(1), gunner);
    // A gun on a vehicle without a turret aims where its player looks: the jeep's guns aim on
    // screen, each at the point under its player's reticle, ahead of the jeep (not along the
    // jeep's heading lowered by the barrel's lowest pitch, as a turretless mount would shoot).
    EXPECT_TRUE(fGun(*jeep, 1).fScreenAim()) << "the gunner's gun takes his reticle's point";
    EXPECT_TRUE(fGun(*jeep, 0).fScreenAim()) << "the driver's gun takes his";
    EXPECT_GT(fGun(*jeep, 1).fScreenAimPoint().z, fGun(*jeep, 1).fFirstMuzzlePosition().z) << "ahead";

    // The gunner pulls his trigger three times, 40 frames apart (a shot a pull, at most one
    // every 0.5 s): the gun of his seat fires at the soldier ahead, each round taking a hit of 50
    // off him; the driver's gun stays silent.
    EXPECT_EQ(fGun(*jeep, 1).fAmmoCount(), cClip);
    for (Ekr::u32 pull = 0; pull < 3; ++pull)
    {
        Platform::XInput::Test::fSetGamepad(1, fPad(0, 255));
        for (Ekr::u32 i = 0; i < 5; ++i)
        {
            fStep();
        }
        Platform::XInput::Test::fSetGamepad(1, fPad(0));
        for (Ekr::u32 i = 0; i < 35; ++i)
        {
            fStep();
        }
    }
    EXPECT_EQ(fGun(*jeep, 1).fAmmoCount(), cClip - 3);
    EXPECT_EQ(fGun(*jeep, 0).fAmmoCount(), cClip) << "the driver pulled no trigger";
    EXPECT_FLOAT_EQ(target->fHitPoints(), cTargetHitPoints - 3.0f * cHit);
    run.mFrames.push_back(fGun(*jeep, 1).fAmmoCount());

    // The driver pulls his stick back: the jeep carries both south.
    const Ekr::f32 before = jeepEntity->fGetPosition().z;
    Platform::XInput::Test::fSetGamepad(0, fPad(0, 0, -32767));
    for (Ekr::u32 i = 0; i < 20; ++i)
    {
        fStep();
    }
    Platform::XInput::Test::fSetGamepad(0, fPad(0));
    for (Ekr::u32 i = 0; i < 60; ++i)
    {
        fStep();
    }
    EXPECT_LT(jeepEntity->fGetPosition().z - before, -0.2f) << "driven south";
    EXPECT_EQ(jeep->fSeatPlayer(0), driver);
    EXPECT_EQ(jeep->fSeatPlayer(1), gunner);

    // The driver climbs out: the gunner moves into the driver's seat, with every gun, and the
    // jeep, still driven, starts no countdown.
    fPress(0, Ekr::GAMEPAD_BUTTON_RSHOULDER);
    run.mFrames.push_back(fUntil([&] { return driverHero->fVehicle() == nullptr; }, 30));
    ASSERT_NE(run.mFrames.back(), 0u) << "the driver's enter button takes his hero out";
    EXPECT_EQ(jeep->fSeatPlayer(0), gunner);
    EXPECT_FALSE(jeep->fSeatOccupied(1));
    EXPECT_EQ(jeep->fWeaponStation(0)->fPlayer(), gunner);
    EXPECT_EQ(jeep->fWeaponStation(1)->fPlayer(), gunner);
    EXPECT_EQ(jeep->fExpiryTimer(), nullptr);
    EXPECT_EQ(driverHero->fOwnerEntity()->fParent(), levelRoot) << "back on the level";
    EXPECT_NEAR(driverHero->fOwnerEntity()->fGetMatrix().fYAxis().y, 1.0f, 1e-4f) << "upright";

    // The gunner climbs out: nobody is left in the jeep, its guns go, and its expiry runs.
    fPress(1, Ekr::GAMEPAD_BUTTON_RSHOULDER);
    run.mFrames.push_back(fUntil([&] { return gunnerHero->fVehicle() == nullptr; }, 30));
    ASSERT_NE(run.mFrames.back(), 0u) << "the gunner's enter button takes his hero out";
    EXPECT_FALSE(jeep->fSeatOccupied(0));
    EXPECT_FALSE(jeep->fSeatOccupied(1));
    EXPECT_EQ(jeep->fWeaponStation(0)->fPlayer(), nullptr);
    EXPECT_EQ(jeep->fWeaponStation(1)->fPlayer(), nullptr);
    ASSERT_NE(jeep->fExpiryTimer(), nullptr);
    EXPECT_LE(jeep->fExpiryTimer()->fTimeLeft(), cExpireTime);
    EXPECT_GT(jeep->fExpiryTimer()->fTimeLeft(), cExpireTime - 0.2f);
    EXPECT_EQ(gunnerHero->fOwnerEntity()->fParent(), levelRoot);

    // The heroes' climbing mode is a program-wide setting that later vehicles read: put back.
    driverHero->fSetExtraMode(0);
    run.mHashes = session.mHashes;
    app.fShutdown();
}

TEST_F(GameAppPads, TwoPeopleWithTwoPadsDriveAndManTheJeepsGunAndLeaveItAlikeInTwoRuns)
{
    tGunnerRun first;
    fPlay("first", first);
    if (HasFatalFailure())
    {
        return;
    }
    tGunnerRun second;
    fPlay("second", second);
    EXPECT_EQ(first, second);
    EXPECT_GE(first.mHashes.size(), 5u);
}
// Where the projectiles of the level are, each frame: every entity below the level's root
// whose logic is a projectile.
std::vector<Ekr::Math::tVec3f> fProjectilesBelow(Ekr::tEntity& root)
{
    std::vector<Ekr::Math::tVec3f> found;
    const std::function<void(Ekr::tEntity&)> fVisit = [&](Ekr::tEntity& entity)
    {
        if (fLogicOf<tProjectileLogic>(&entity) != nullptr)
        {
            found.push_back(entity.fGetPosition());
        }
        entity.fForEachChild([&](Ekr::tEntity& child) { fVisit(child); });
    };
    fVisit(root);
    return found;
}

// A second person comes into the dev level with start on his own pad, as a guest of the
// machine: his strategy camera and cursor show his half of the screen, and the cursor, at the
// middle of his view, rests on the build site before both players' first look-at point. His A
// opens his purchase menu there, which offers the loadout of his hero, the sample hero
// (DEV_HERO, the heroes table's first row, which a new profile selects): its one turret,
// DEV_SITE_TURRET, at its price of 100 (datatables/dev_hero.tab); a second A buys it, from his
// money alone, and the turret stands on the site as his.
TEST_F(GameAppPads, AGuestsPurchaseMenuOffersHisHerosTurretAndHisMoneyBuysIt)
{
    tPadsSession session(mFolder.fPathOf("guest"), "dev_level");
    tTestGameApp& app = session.mApp;
    ASSERT_TRUE(session.fJoinAndPlay());
    Platform::XInput::Test::fSetGamepad(1, fPad(Ekr::GAMEPAD_BUTTON_START));
    ASSERT_NE(session.fUntil([&] { return app.fLocalPlayerCount() == 2; }, 60), 0u);
    Platform::XInput::Test::fSetGamepad(1, fPad(0));
    tPlayer* const first = app.fPlayer(0);
    tPlayer* const guest = app.fPlayer(1);
    ASSERT_TRUE(first != nullptr && guest != nullptr);
    ASSERT_TRUE(guest->fIsLocalUser());
    EXPECT_TRUE(guest->fUser()->fIsGuest());
    // His view is the right half of the 1280 x 720 layout.
    ASSERT_NE(guest->fUser()->fViewport(), nullptr);
    EXPECT_EQ(guest->fUser()->fViewport()->fVirtualRect().mLeft, 640.0f);
    EXPECT_EQ(first->fUser()->fViewport()->fVirtualRect().mRight, 640.0f);
    // Each has the split-screen HUD in his half: the first player's was made again for his.
    for (tPlayer* const player : {first, guest})
    {
        ASSERT_NE(player->fInGameMenu(), nullptr);
        EXPECT_STREQ(player->fInGameMenu()->fMovie(), "gui/flash/ingamesplitscreenroot.swf");
    }
    EXPECT_EQ(guest->fGetUserProfile()->fSelectedHeroKey(), Ekr::tStringPtr("DEV_HERO"));
    // Each view's strategy lens is the split screen's: 60 degrees (Cameras_Defaults_RTSFOV) times
    // 0.8 (Cameras_Defaults_SplitScreenScale) at the half's 640 x 720 aspect, the first
    // player's camera too, made while he had the screen alone in a level of one player.
    session.fSteps(2);
    for (tPlayer* const player : {first, guest})
    {
        const Ekr::Gfx::tLens& lens = player->fUser()->fViewport()->fCamera().fLens();
        EXPECT_NEAR(lens.mFieldOfView, 48.0f * 3.14159265f / 180.0f, 1e-5f) << player->fPlayerId();
        EXPECT_NEAR((lens.mRight - lens.mLeft) / (lens.mTop - lens.mBottom), 640.0f / 720.0f, 1e-4f)
            << player->fPlayerId();
    }

    Ekr::tEntity* const site = session.fNamed("dev_site");
    ASSERT_NE(site, nullptr);
    const auto fCursorOf = [](tPlayer& player) -> tRtsCursorLogic*
    {
        return player.fCursorLogic() != nullptr ? Ekr::fLogicCast<tRtsCursorLogic>(player.fCursorLogic())
                                                : nullptr;
    };
    // The first player's cursor holds the site while it rests there (a hovered site is held for
    // one player): he looks away, his camera moved 20 to the east.
    ASSERT_NE(first->fTopCameraSlot(), nullptr);
    tRTSCamera* const firstCamera = first->fTopCameraSlot()->fCast<tRTSCamera>();
    ASSERT_NE(firstCamera, nullptr);
    firstCamera->fTranslate(Ekr::Math::tVec3f(20.0f, 0.0f, 0.0f));
    ASSERT_NE(session.fUntil(
                  [&] { return fCursorOf(*guest) != nullptr && fCursorOf(*guest)->fHovered() == site; }, 300),
              0u)
        << "the guest's cursor rests on the site";
    EXPECT_NE(fCursorOf(*first)->fHovered(), site);
    const Ekr::s32 firstMoney = first->fMoney();
    const Ekr::s32 guestMoney = guest->fMoney();
    ASSERT_GE(guestMoney, 100);

    session.fPress(1, Ekr::GAMEPAD_BUTTON_A);
    tRtsCursorLogic* const cursor = fCursorOf(*guest);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(cursor->fPurchaseMenu(), nullptr) << "the guest's A opens his purchase menu";
    EXPECT_EQ(cursor->fState(), tRtsCursorLogic::cStatePurchaseMenu);
    EXPECT_EQ(cursor->fOfferUnitId(0), Ekr::tStringPtr("DEV_SITE_TURRET"));
    EXPECT_EQ(cursor->fOfferPrice(0), 100);
    EXPECT_NE(cursor->fGhost(), nullptr) << "the offer's ghost stands on the site";
    EXPECT_EQ(fCursorOf(*first)->fPurchaseMenu(), nullptr) << "the first player's menu stays shut";

    session.fPress(1, Ekr::GAMEPAD_BUTTON_A);
    ASSERT_NE(session.fUntil([&] { return tLevelPlayerBotWorld::fInstance().fSiteOccupied(*site); }, 30), 0u)
        << "the guest's second A buys the turret";
    EXPECT_EQ(guest->fMoney(), guestMoney - 100);
    EXPECT_EQ(first->fMoney(), firstMoney);
    app.fShutdown();
}

// The first player opens his hero-purchase panel and is shown a message ("MATCH_BEGINS", whose
// line is "The match begins"); a second person then joins the level under way. The first
// player's HUD goes to the split-screen movie of his half and keeps what it showed: the panel
// still open (his input still goes to it), the message still on his half, told once more, and
// his money and the level's wave count.
TEST_F(GameAppPads, TheFirstPlayersOpenPanelAndMessageOutlastASecondPersonsJoin)
{
    tPadsSession session(mFolder.fPathOf("keep"), "dev_level");
    tTestGameApp& app = session.mApp;
    ASSERT_TRUE(session.fJoinAndPlay());
    tPlayer* const first = app.fPlayer(0);
    ASSERT_TRUE(first != nullptr && first->fInGameMenu() != nullptr);
    // His HUD's menu, whichever it is at the time.
    const auto fMenu = [&]() -> tInGameMenu& { return *first->fInGameMenu(); };
    const auto fMovieOf = [&]() { return fMenu().fBase()->fMovie()->fHandle(); };
    const auto fShown = [&](std::string_view path)
    {
        Platform::Flash::Test::tObjectState state;
        return Platform::Flash::Test::fObjectState(fMovieOf(), path, state) && state.mShown;
    };
    // The message line while the message clip plays its frames 1..89 (frame 90 shows nothing).
    const auto fMessage = [&]()
    {
        const Ekr::u32 frame = Platform::Flash::Test::fClipFrame(fMovieOf(), "hud.message");
        std::u16string line;
        if (frame < 1 || frame > 89 || !Platform::Flash::Test::fReadWide(fMovieOf(), "hud.message", line))
        {
            return std::string();
        }
        return std::string(line.begin(), line.end());
    };
    EXPECT_STREQ(fMenu().fMovie(), "gui/flash/ingameroot.swf");
    fMenu().fShowHeroPurchaseOptions(1);
    fMenu().fShowMessage(Ekr::tStringPtr("MATCH_BEGINS"));
    session.fSteps(2);
    ASSERT_TRUE(fShown("hud.heroPurchase"));
    ASSERT_EQ(fMessage(), "The match begins");
    // His money and the level's wave count as his HUD shows them.
    const auto fNumber = [&](std::string_view path)
    {
        double value = -1.0;
        Platform::Flash::Test::fReadNumber(fMovieOf(), path, value);
        return value;
    };
    const double money = fNumber("hud.money");
    const double waves = fNumber("hud.waveCount");
    EXPECT_EQ(money, static_cast<double>(first->fMoney()));
    EXPECT_GT(waves, 0.0);

    // The join comes well inside the message's three seconds (180 frames of 1/60 s).
    Platform::XInput::Test::fSetGamepad(1, fPad(Ekr::GAMEPAD_BUTTON_START));
    ASSERT_NE(session.fUntil([&] { return app.fLocalPlayerCount() == 2; }, 60), 0u);
    Platform::XInput::Test::fSetGamepad(1, fPad(0));
    session.fSteps(2);
    ASSERT_NE(first->fInGameMenu(), nullptr);
    EXPECT_STREQ(fMenu().fMovie(), "gui/flash/ingamesplitscreenroot.swf");
    EXPECT_TRUE(fShown("hud"));
    EXPECT_TRUE(fShown("hud.heroPurchase")) << "the open panel stays open";
    EXPECT_TRUE(fMenu().fInputCaptured());
    EXPECT_EQ(fMessage(), "The match begins") << "the message stays";
    EXPECT_EQ(fNumber("hud.money"), money);
    EXPECT_EQ(fNumber("hud.waveCount"), waves);
    app.fShutdown();
}

// What the first player's HUD movie shows, whichever movie his menu plays at the time.
struct tHudOf
{
    const tPlayer& mPlayer;
    Platform::Flash::tPlayer fMovie() const { return mPlayer.fInGameMenu()->fBase()->fMovie()->fHandle(); }
    Platform::Flash::Test::tObjectState fState(std::string_view path) const
    {
        Platform::Flash::Test::tObjectState state;
        state.mShown = false;
        Platform::Flash::Test::fObjectState(fMovie(), path, state);
        return state;
    }
    double fNumber(std::string_view path) const
    {
        double value = -1.0;
        Platform::Flash::Test::fReadNumber(fMovie(), path, value);
        return value;
    }
    std::string fText(std::string_view path) const
    {
        std::string text;
        std::u16string wide;
        if (Platform::Flash::Test::fReadString(fMovie(), path, text))
        {
            return text;
        }
        Platform::Flash::Test::fReadWide(fMovie(), path, wide);
        return std::string(wide.begin(), wide.end());
    }
};

// The first player's HUD is told of the displays the game and the level's scripts switch and
// fill: the action meter and its hint switched on, the goal box's panel off, a timer of 42 s, a
// boss bar (the warlord, two fifths of his health, then stage 2 begun with half of it left: the
// fill the stage's value gives, at half opacity), the meter's fill,
// multiplier, item, achievement and the action made available, and a name plate ("Ada" of his
// own team, at 100, 200). A second person then joins the level under way: the first player's
// split-screen movie shows all of it as the full-screen one did (a movie loaded anew shows
// none), and the plate's next move reaches the new movie. The guest's own HUD shows the boss's
// bar too, as every local HUD shows the level's bosses.
TEST_F(GameAppPads, TheFirstPlayersSwitchesTimerBossBarMeterAndPlatesOutlastASecondPersonsJoin)
{
    tPadsSession session(mFolder.fPathOf("displays"), "dev_level");
    tTestGameApp& app = session.mApp;
    ASSERT_TRUE(session.fJoinAndPlay());
    tPlayer* const first = app.fPlayer(0);
    ASSERT_TRUE(first != nullptr && first->fInGameMenu() != nullptr);
    const tHudOf hud{*first};
    const auto fMenu = [&]() -> tInGameMenu& { return *first->fInGameMenu(); };
    EXPECT_STREQ(fMenu().fMovie(), "gui/flash/ingameroot.swf");
    fMenu().fSetIsVisibleActionMeter(true);
    fMenu().fSetIsVisibleActionMeterHint(true);
    fMenu().fSetIsVisibleToyBoxHealth(false);
    fMenu().fTimer_Show(42);
    fMenu().fShowBossHealthBar(Ekr::tStringPtr("gui/icons/warlord.png"), u"Warlord", 3);
    fMenu().fUpdateBossHealth(0.4f);
    fMenu().fUpdateBossStage(1, 0.5f);
    fMenu().fUpdateBossHealthColor(1.0f, 0.0f, 0.0f, 0.5f);
    fMenu().fActionMeterUpdateMultiplier(3);
    fMenu().fActionMeterAddItem(Ekr::tStringPtr("jeep.png"), 0.5f);
    fMenu().fActionMeterAddAchievement(Ekr::tStringPtr("tank.png"));
    fMenu().fNotifyActionAvailable(Ekr::tStringPtr("Barrage"), Ekr::tStringPtr("barrage.png"));
    const tNamePlatePtr plate =
        fMenu().fAddNamePlate({u"Ada", Ekr::tStringPtr("gui/icons/hero.png"), first->fTeam()});
    ASSERT_NE(plate, nullptr);
    const std::string platePath = "hud.namePlates.plate" + std::to_string(plate->fId());
    ASSERT_LT(plate->fId(), 8) << "the movie has eight plates";
    plate->fUpdate(100.0f, 200.0f, 1.0f);
    session.fSteps(2);

    // What the full-screen movie shows, read as the split one is.
    struct tShown
    {
        bool mMeter, mHint, mGoalBox, mTimer, mBoss, mPlate;
        double mSeconds, mStage, mMultiplier;
        float mBossHealth, mBossAlpha, mFill;
        std::string mBossName, mItem, mAchievement, mAvailable, mPlateName;
        Ekr::u32 mPlateFrame;
    };
    const auto fRead = [&]
    {
        return tShown{hud.fState("hud.actionMeter").mShown,
                      hud.fState("hud.actionMeterHint").mShown,
                      hud.fState("hud.goalBox").mShown,
                      hud.fState("hud.timerText").mShown,
                      hud.fState("hud.bossBar").mShown,
                      hud.fState(platePath).mShown,
                      hud.fNumber("hud.timer"),
                      hud.fNumber("hud.bossStage"),
                      hud.fNumber("hud.multiplier"),
                      hud.fState("hud.bossBar.bossHealth").mScaleX,
                      hud.fState("hud.bossBar.bossHealth").mAlpha,
                      hud.fState("hud.actionMeter.actionMeterBar").mScaleX,
                      hud.fText("hud.bossName"),
                      hud.fText("hud.actionItem"),
                      hud.fText("hud.achievement"),
                      hud.fText("hud.actionAvailable"),
                      hud.fState(platePath + ".label").mText,
                      Platform::Flash::Test::fClipFrame(hud.fMovie(), platePath)};
    };
    const tShown before = fRead();
    EXPECT_TRUE(before.mMeter && before.mHint && before.mTimer && before.mBoss && before.mPlate);
    EXPECT_FALSE(before.mGoalBox);
    EXPECT_EQ(before.mSeconds, 42.0);
    EXPECT_EQ(before.mStage, 2.0);
    EXPECT_FLOAT_EQ(before.mBossHealth, 0.5f);
    EXPECT_FLOAT_EQ(before.mBossAlpha, 0.5f);
    EXPECT_EQ(before.mBossName, "Warlord");
    EXPECT_EQ(before.mItem, "jeep.png");
    EXPECT_EQ(before.mAchievement, "tank.png");
    EXPECT_EQ(before.mAvailable, "Barrage");
    EXPECT_EQ(before.mPlateName, "Ada");
    EXPECT_EQ(before.mPlateFrame, 2u) << "of his own team";

    Platform::XInput::Test::fSetGamepad(1, fPad(Ekr::GAMEPAD_BUTTON_START));
    ASSERT_NE(session.fUntil([&] { return app.fLocalPlayerCount() == 2; }, 60), 0u);
    Platform::XInput::Test::fSetGamepad(1, fPad(0));
    EXPECT_STREQ(fMenu().fMovie(), "gui/flash/ingamesplitscreenroot.swf");
    // The unit that holds the plate moves it on its next frame.
    plate->fUpdate(150.0f, 250.0f, 1.0f);
    session.fSteps(2);
    const tShown after = fRead();
    EXPECT_TRUE(after.mMeter) << "the action meter stays switched on";
    EXPECT_TRUE(after.mHint);
    EXPECT_FALSE(after.mGoalBox) << "the goal box's panel stays switched off";
    EXPECT_TRUE(after.mTimer);
    EXPECT_EQ(after.mSeconds, before.mSeconds);
    EXPECT_TRUE(after.mBoss) << "the boss bar stays";
    EXPECT_EQ(after.mBossName, before.mBossName);
    EXPECT_EQ(after.mStage, before.mStage);
    EXPECT_FLOAT_EQ(after.mBossHealth, before.mBossHealth);
    EXPECT_FLOAT_EQ(after.mBossAlpha, before.mBossAlpha);
    // The meter's fill and multiplier as the game last told them, before and after.
    EXPECT_FLOAT_EQ(after.mFill, before.mFill);
    EXPECT_EQ(after.mMultiplier, before.mMultiplier);
    EXPECT_EQ(after.mItem, before.mItem);
    EXPECT_EQ(after.mAchievement, before.mAchievement);
    EXPECT_EQ(after.mAvailable, before.mAvailable);
    EXPECT_TRUE(after.mPlate) << "the plate shows on the new movie";
    EXPECT_EQ(after.mPlateName, "Ada");
    EXPECT_EQ(after.mPlateFrame, 2u);
    const Platform::Flash::Test::tObjectState moved = hud.fState(platePath);
    EXPECT_FLOAT_EQ(moved.mX, 150.0f);
    EXPECT_FLOAT_EQ(moved.mY, 250.0f);

    // The guest's HUD, made as he came, shows the boss's bar as the first player's does.
    const tPlayer* const guest = app.fPlayer(1);
    ASSERT_TRUE(guest != nullptr && guest->fInGameMenu() != nullptr &&
                guest->fInGameMenu()->fBase() != nullptr);
    const tHudOf guestHud{*guest};
    EXPECT_TRUE(guestHud.fState("hud.bossBar").mShown) << "the guest sees the boss's bar";
    EXPECT_EQ(guestHud.fText("hud.bossName"), "Warlord");
    EXPECT_EQ(guestHud.fNumber("hud.bossStage"), 2.0);
    EXPECT_FLOAT_EQ(guestHud.fState("hud.bossBar.bossHealth").mScaleX, 0.5f);
    EXPECT_FLOAT_EQ(guestHud.fState("hud.bossBar.bossHealth").mAlpha, 0.5f);
    app.fShutdown();
}

// A round of the jeep's gun aimed at a point of the ground 5 to the side and 1 ahead of the
// muzzle, away from the soldier: the field's ground is a box whose top is at height 0, so the
// round ends there, on the box's top, after its flight of about 5.3 at 100 a second; it never
// goes on below the ground, not even in the act steps between the hit's finding and its end.
TEST_F(GameAppPads, ARoundAimedAtTheGroundEndsOnTheGroundBox)
{
    tPadsSession session(mFolder.fPathOf("ground"), "proving_gunner");
    ASSERT_TRUE(session.fJoinAndPlay());
    Ekr::tEntity* const jeepEntity = session.fNamed("proving_gunner_jeep");
    tVehicleLogic* const jeep = jeepEntity != nullptr ? tVehicleLogic::fFromEntity(jeepEntity) : nullptr;
    ASSERT_NE(jeep, nullptr);
    tWeapon& gun = fGun(*jeep, 0);
    const Ekr::Math::tVec3f muzzle = gun.fFirstMuzzlePosition();
    ASSERT_GT(muzzle.y, 0.5f) << "the muzzle is above the ground";
    const Ekr::Math::tVec3f point(muzzle.x + 5.0f, 0.0f, muzzle.z + 1.0f);
    const Ekr::f32 flight = (point - muzzle).fLength();
    ASSERT_TRUE(fProjectilesBelow(*session.mRoot).empty());
    gun.fSetScreenAim(true);
    gun.fSetScreenAimPoint(point);
    tWeaponShots::fFire(gun, nullptr);
    gun.fSetScreenAim(false);
    ASSERT_EQ(fProjectilesBelow(*session.mRoot).size(), 1u) << "the round flies";
    Ekr::Math::tVec3f last = muzzle;
    Ekr::f32 lowest = muzzle.y;
    Ekr::u32 frames = 0;
    for (; frames < 60; ++frames)
    {
        const std::vector<Ekr::Math::tVec3f> rounds = fProjectilesBelow(*session.mRoot);
        if (rounds.empty())
        {
            break;
        }
        last = rounds.front();
        lowest = std::min(lowest, last.y);
        session.fStep();
    }
    EXPECT_GE(lowest, -1e-3f) << "never below the ground's top";
    EXPECT_NEAR(last.y, 0.0f, 1e-3f) << "it ends on the ground";
    EXPECT_NEAR(last.x, point.x, 0.05f);
    EXPECT_NEAR(last.z, point.z, 0.05f);
    // Its flight in frames of 1/60 s at 100 a second; then a frame in which the hit is found, the
    // act step that holds a projectile's first hit, the one that handles it and its deletion.
    EXPECT_LE(frames, static_cast<Ekr::u32>(std::ceil(flight / 100.0f * 60.0f)) + 4u);
    session.mApp.fShutdown();
}
// The launch field's aimed barrage (one shell of 100, PROVING_SHELL, from the gun 30 over the
// hero's place; aiming for 1 s) given at tick 420 while the player is in the sample hero: the
// aiming camera blends in from the player's view, over the hero, and once its blend has passed
// half way (its input threshold, 0.5) the player's A (SELECT of the strategy camera) confirms
// the aim at the camera's look-at point in that very frame. The enemy's soldier, put on that
// point, takes the shell's 100 once it has flown the 30 down (0.3 s at 100 a second); the
// player's hero, a metre off, takes nothing.
TEST_F(GameAppPads, APadsSelectConfirmsTheAimAndTheShellHitsThePointAimedAt)
{
    tPadsSession session(mFolder.fPathOf("aim"), "proving_launch");
    ASSERT_TRUE(session.fJoinAndPlay());
    tPlayer* const player = session.mApp.fPlayer(0);
    ASSERT_NE(player, nullptr);
    // The primary player's controls follow the pad once it is touched.
    session.fPress(0, Ekr::GAMEPAD_BUTTON_DPAD_DOWN);
    ASSERT_TRUE(player->fGameController().fIsUsingGamePad());
    const auto fAim = [&]() -> tTargetedArtilleryBarrage*
    {
        const tBarrageController* const controller = player->fBarrageControllerPtr();
        return controller != nullptr
                   ? dynamic_cast<tTargetedArtilleryBarrage*>(controller->fCurrent().fNative())
                   : nullptr;
    };
    ASSERT_NE(session.fUntil([&] { return fAim() != nullptr && fAim()->fIsTargeting(); }, 600), 0u);
    tTargetedArtilleryBarrage* const aim = fAim();
    tRTSCamera* const camera = aim->fCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->fViewport(), nullptr) << "the aim's camera is on the player's view";
    EXPECT_FALSE(camera->fInputEnabled());
    // Blending in (a pan of about 28 closing at 2 % to 20 % a frame), it passes half way well
    // within the aim's second.
    ASSERT_NE(session.fUntil([&] { return camera->fInputEnabled(); }, 45), 0u) << "taken over";
    EXPECT_EQ(camera->fBlendState(), tUseUnitCamera::cBlendingIn) << "before its blend's end";
    EXPECT_TRUE(aim->fIsTargeting());

    Ekr::tEntity* const targetEntity = session.fNamed("proving_launch_target");
    tUnitLogic* const target = fLogicOf<tUnitLogic>(targetEntity);
    tUnitLogic* const hero = fLogicOf<tUnitLogic>(session.fNamed("proving_hero"));
    ASSERT_TRUE(target != nullptr && hero != nullptr);
    const Ekr::Math::tVec3f point = camera->fTripod().mLookAt;
    const Ekr::Math::tVec3f heroAt = hero->fOwnerEntity()->fGetPosition();
    EXPECT_GT((Ekr::Math::tVec3f(point.x, 0.0f, point.z) - heroAt).fLength(), 0.8f)
        << "the aim is off the hero";
    Ekr::Math::tMat3f stand = targetEntity->fGetMatrix();
    stand.fSetTranslation(Ekr::Math::tVec3f(point.x, 0.0f, point.z));
    targetEntity->fMoveToXForm(stand);
    const Ekr::f32 heroHitPoints = hero->fHitPoints();

    Platform::XInput::Test::fSetGamepad(0, fPad(Ekr::GAMEPAD_BUTTON_A));
    session.fStep();
    const Ekr::u32 confirmed = session.mFrame;
    EXPECT_TRUE(aim->fHasTarget()) << "A confirms the aim in its frame";
    EXPECT_FALSE(aim->fIsTargeting());
    Platform::XInput::Test::fSetGamepad(0, fPad(0));
    const Ekr::u32 hit = session.fUntil([&] { return target->fHitPoints() < cTargetHitPoints; }, 60);
    ASSERT_NE(hit, 0u) << "the shell falls on the point aimed at";
    // 29.7 of flight at 100 a second: 18 frames, give or take the frames of its spawn and hit.
    EXPECT_GE(hit - confirmed, 16u);
    EXPECT_LE(hit - confirmed, 21u);
    EXPECT_FLOAT_EQ(target->fHitPoints(), cTargetHitPoints - 100.0f);
    session.fSteps(60);
    EXPECT_FLOAT_EQ(target->fHitPoints(), cTargetHitPoints - 100.0f) << "one shell";
    EXPECT_FLOAT_EQ(hero->fHitPoints(), heroHitPoints);
    session.mApp.fShutdown();
}
} // namespace
} // namespace Gav::PadsPlay
