#include "game/weapon/bank/tWeaponStation.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSpatialTestEntity_test.hpp"
#include "engine/user/tCameraController.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tFakeUnit_test.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/weapon/bank/tPlayerScreenView.hpp"
#include "game/weapon/desc/tFakeWeaponServices_test.hpp"
#include "game/weapon/tFakeWeaponShotServices_test.hpp"
#include "game/weapon/tFakeWeaponTargetServices_test.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Gav
{
namespace
{
using namespace Ekr;

constexpr u32 cTank = 3;
constexpr u32 cSoldier = 4;

// The player's screen as a table: where each entity projects (absent: behind the camera) and
// the level's unit lists by team and unit type.
class tTableView final : public tScreenTargetingView
{
public:
    bool fProject(tEntity& entity, f32& x, f32& y) override
    {
        const auto found = mPositions.find(&entity);
        if (found == mPositions.end())
        {
            return false;
        }
        x = found->second.first;
        y = found->second.second;
        return true;
    }
    void fUnits(u32 team, u32 unitType, std::vector<tEntity*>& out) override
    {
        const auto found = mLists.find({team, unitType});
        if (found != mLists.end())
        {
            out = found->second;
        }
    }

    // Every screen point looks down +z, 10 long, from the origin.
    bool fRayThroughScreenPoint(f32, f32, Math::tVec3f& origin, Math::tVec3f& direction) override
    {
        origin = Math::tVec3f(0.0f, 0.0f, 0.0f);
        direction = Math::tVec3f(0.0f, 0.0f, 10.0f);
        return true;
    }
    f32 fRaycast(const Math::tVec3f& origin, const Math::tVec3f& direction, const tEntity*,
                 tEntity*& hit) override
    {
        mCasts.push_back({origin, direction});
        hit = mHit;
        return mHitFraction;
    }

    std::vector<std::pair<Math::tVec3f, Math::tVec3f>> mCasts;
    f32 mHitFraction = 1e10f;
    tEntity* mHit = nullptr;
    std::map<const tEntity*, std::pair<f32, f32>> mPositions;
    std::map<std::pair<u32, u32>, std::vector<tEntity*>> mLists;
};

// A turret of team 0 whose station a local player holds, with a HUD whose boxes around the
// reticle centre (100, 100) are: targeting 200 x 200, auto-aim 100 x 100, reticle 20 x 20,
// lock 60 x 60. Its weapons target tanks and soldiers and lock onto tanks.
class StationTargets : public ::testing::Test
{
protected:
    StationTargets()
    {
        mOwner->fAcquireLogic(mOwnerUnit);
        mStation = new tWeaponStation(mOwnerUnit);
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());
    }
    ~StationTargets() override
    {
        mStation->fReleaseControl();
        mUser->fSetViewport(nullptr, nullptr);
    }

    tWeaponDesc& fDesc(u16 locks)
    {
        mDescs.push_back(tWeaponDesc::fCreate());
        tWeaponDesc& desc = *mDescs.back();
        desc.mClipSize = 10;
        desc.mAIClipSize = 10;
        desc.mPoolSize = 100;
        desc.mLockCount = locks;
        desc.mTargetUnitTypes = {cTank, cSoldier};
        desc.mLockUnitTypes = {cTank};
        return desc;
    }
    // One weapon per bank; then the player takes the station and its HUD gets the boxes.
    void fTakeStation(const std::vector<u16>& bankLocks)
    {
        for (u32 i = 0; i < bankLocks.size(); ++i)
        {
            ASSERT_NE(mStation->fEnsureBank(i)->fAddWeapon(fDesc(bankLocks[i]), tStringPtr(), false),
                      nullptr);
        }
        mStation->fRecomputeSummary();
        mStation->fSetPlayer(mPlayer.fGetRawPtr());
        mHud = mStation->fWeaponUI();
        ASSERT_NE(mHud, nullptr);
        mHud->fSetBoxSizes({200.0f, 200.0f}, {100.0f, 100.0f}, {20.0f, 20.0f}, {60.0f, 60.0f});
        mStation->fSetReticleCentre(100.0f, 100.0f);
        mStation->fSetScreenView(&mView);
    }
    // A unit listed under its team and type, seen at the point.
    tEntity* fUnit(u32 team, u32 type, f32 x, f32 y, s32 entityTeam = -1)
    {
        mEntities.emplace_back(new tEntity());
        tEntity* entity = mEntities.back().fGetRawPtr();
        entity->fAcquireLogic(new tFakeUnit(static_cast<s32>(type), 1.0f, static_cast<s32>(team)));
        entity->fSetEnumValue(1, entityTeam >= 0 ? entityTeam : static_cast<s32>(team));
        mView.mLists[{team, type}].push_back(entity);
        mView.mPositions[entity] = {x, y};
        return entity;
    }
    std::vector<const tEntity*> fTargetEntities() const
    {
        std::vector<const tEntity*> out;
        for (const tScreenTargetPtr& target : mStation->fScreenTargets())
        {
            out.push_back(target->mEntity.fGetEntity());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    const tEntity* fCurrent() const
    {
        return mStation->fCurrentTarget() != nullptr ? mStation->fCurrentTarget()->mEntity.fGetEntity()
                                                     : nullptr;
    }
    size_t fCallCount(const char* name) const
    {
        return static_cast<size_t>(std::count_if(mHud->fCalls().begin(), mHud->fCalls().end(),
                                                 [name](const tWeaponUI::tCall& call)
                                                 { return call.mName == name; }));
    }
    void fFrame()
    {
        mStation->fUpdatePlayerTargeting();
        mStation->fUpdate(0.1f);
    }

    tFakeWeaponShotServices mShots;
    tFakeWeaponServices mWeapons;
    tRefCounterPtr<tEntity> mOwner{new tEntity()};
    tFakeUnit* mOwnerUnit = new tFakeUnit(1, 1.0f, 0);
    tWeaponStationPtr mStation;
    tRefCounterPtr<tUser> mUser{new tUser(false)};
    tPlayerPtr mPlayer{new tPlayer(mUser)};
    tRefCounterPtr<Gfx::tViewport> mViewport{new Gfx::tViewport(0, nullptr)};
    tWeaponUI* mHud = nullptr;
    tTableView mView;
    std::vector<tWeaponDescPtr> mDescs;
    std::vector<tRefCounterPtr<tEntity>> mEntities;
};

// Box bounds belong to the box; the owner's team, team 2 and an entity whose own team is the
// owner's are never targets; a soldier (no bank locks soldiers) is a target the HUD is not
// told about, and it can be the current target.
TEST_F(StationTargets, EnemiesInsideTheTargetingBoxBecomeTargets)
{
    fTakeStation({1});
    tEntity* onEdge = fUnit(1, cTank, 200.0f, 100.0f);
    tEntity* inCorner = fUnit(1, cSoldier, 0.0f, 0.0f);
    fUnit(1, cTank, 200.5f, 100.0f);
    fUnit(0, cTank, 100.0f, 100.0f);
    fUnit(2, cTank, 100.0f, 100.0f);
    fUnit(1, cTank, 100.0f, 100.0f, 0);
    tEntity* behind = fUnit(1, cTank, 0.0f, 0.0f);
    mView.mPositions.erase(behind);
    mHud->fClearCalls();

    ASSERT_TRUE(mStation->fUpdatePlayerTargeting());
    std::vector<const tEntity*> expected{onEdge, inCorner};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fTargetEntities(), expected);
    EXPECT_EQ(fCallCount("AddTarget"), 1u);
    EXPECT_EQ(fCurrent(), nullptr) << "nothing in the reticle box";

    mView.mPositions[inCorner] = {110.0f, 90.0f};
    mStation->fUpdatePlayerTargeting();
    EXPECT_EQ(fCurrent(), inCorner);

    // Leaving the targeting box drops it (the HUD hears it) and clears it as current.
    mView.mPositions[onEdge] = {100.0f, 201.0f};
    mView.mPositions[inCorner] = {100.0f, -1.0f};
    mStation->fUpdatePlayerTargeting();
    EXPECT_TRUE(mStation->fScreenTargets().empty());
    EXPECT_EQ(fCallCount("RemoveTarget"), 2u);
    EXPECT_EQ(fCurrent(), nullptr);
}

// The current target stays while inside the auto-aim box unless another target is in the
// reticle box, which the first such target in list order then takes.
TEST_F(StationTargets, TheCurrentTargetHoldsInTheAutoAimBoxUntilAnotherIsUnderTheReticle)
{
    fTakeStation({0});
    tEntity* first = fUnit(1, cTank, 100.0f, 100.0f);
    tEntity* second = fUnit(1, cTank, 170.0f, 100.0f);
    tEntity* third = fUnit(1, cTank, 30.0f, 100.0f);
    mStation->fUpdatePlayerTargeting();
    ASSERT_EQ(fCurrent(), first);

    mView.mPositions[first] = {150.0f, 100.0f};
    mStation->fUpdatePlayerTargeting();
    EXPECT_EQ(fCurrent(), first) << "on the auto-aim box's edge";

    mView.mPositions[second] = {95.0f, 105.0f};
    mView.mPositions[third] = {105.0f, 95.0f};
    mStation->fUpdatePlayerTargeting();
    EXPECT_EQ(fCurrent(), second);

    mView.mPositions[second] = {151.0f, 100.0f};
    mStation->fUpdatePlayerTargeting();
    EXPECT_EQ(fCurrent(), third) << "left the auto-aim box";
}

// Two banks of one lock each with LockTimer 0: a target is locked once, onto the first bank;
// a second target entering the lock box later locks onto the second bank.
TEST_F(StationTargets, LockOnsFillTheBanksOneTargetAtATime)
{
    fTakeStation({1, 1});
    mStation->fBankPtr(0)->fSetShowLockOnText(true);
    ASSERT_TRUE(mStation->fBankPtr(0)->fBeginLockVolley());
    ASSERT_TRUE(mStation->fBankPtr(1)->fBeginLockVolley());
    tEntity* first = fUnit(1, cTank, 120.0f, 80.0f);
    tEntity* second = fUnit(1, cTank, 190.0f, 100.0f);
    mHud->fClearCalls();

    fFrame();
    fFrame();
    EXPECT_EQ(mStation->fBankPtr(0)->fLockCount(), 1u);
    EXPECT_EQ(mStation->fBankPtr(1)->fLockCount(), 0u);
    EXPECT_EQ(fCallCount("AddLock"), 1u);
    EXPECT_EQ(mStation->fLastLockOnState(), 3);

    mView.mPositions[second] = {130.0f, 130.0f};
    fFrame();
    EXPECT_EQ(mStation->fBankPtr(1)->fLockCount(), 1u);
    EXPECT_EQ(fCallCount("AddLock"), 2u);
    for (const tScreenTargetPtr& target : mStation->fScreenTargets())
    {
        EXPECT_EQ(target->mLockedBank, target->mEntity.fGetEntity() == first ? 0 : 1);
    }

    // The volley fires at the locks and the station lets them go.
    mStation->fBankPtr(0)->fEndFire();
    EXPECT_EQ(fCallCount("RemoveLock"), 1u);
}

// Handing the station to its own player again releases and re-attaches it: the HUD hears
// "UserControl" off, "ClearTargets", then "UserControl" on, and targets and locks are gone;
// a null player changes nothing.
TEST_F(StationTargets, TheSamePlayerAgainClearsTargetsAndLocks)
{
    fTakeStation({1});
    ASSERT_TRUE(mStation->fBankPtr(0)->fBeginLockVolley());
    fUnit(1, cTank, 100.0f, 100.0f);
    fFrame();
    ASSERT_EQ(mStation->fBankPtr(0)->fLockCount(), 1u);

    mStation->fSetPlayer(nullptr);
    EXPECT_EQ(mStation->fPlayer(), mPlayer.fGetRawPtr());
    EXPECT_EQ(mStation->fScreenTargets().size(), 1u);

    mHud->fClearCalls();
    mStation->fSetPlayer(mPlayer.fGetRawPtr());
    std::vector<std::string> names;
    for (const tWeaponUI::tCall& call : mHud->fCalls())
    {
        if (call.mName == "UserControl" || call.mName == "ClearTargets")
        {
            names.push_back(call.mName + "(" + call.mArguments + ")");
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"UserControl(0, player)", "ClearTargets()",
                                               "UserControl(1, player)"}));
    EXPECT_TRUE(mStation->fScreenTargets().empty());
    EXPECT_EQ(mStation->fCurrentTarget(), nullptr);
    EXPECT_EQ(mStation->fBankPtr(0)->fLockCount(), 0u);
    EXPECT_EQ(mStation->fLockCooldown(), -1.0f);
}

// The hand-over centres the reticle on the player's viewport (the right half of the top half
// of the 1280 x 720 frame: centre 960, 180); the release turns the lock-on text off.
TEST_F(StationTargets, TheHandOverCentresTheReticleOnTheViewport)
{
    mViewport->fSetRect(Math::tRect(0.5f, 0.0f, 0.5f, 0.5f));
    fTakeStation({1});
    mStation->fSetPlayer(mPlayer.fGetRawPtr());
    EXPECT_EQ(mStation->fReticleX(), 960.0f);
    EXPECT_EQ(mStation->fReticleY(), 180.0f);
    mStation->fBankPtr(0)->fSetShowLockOnText(true);
    fFrame();
    EXPECT_EQ(mStation->fLastLockOnState(), 1) << "searching";
    mStation->fReleaseControl();
    EXPECT_EQ(mStation->fLastLockOnState(), 0);
}

// Under WeaponStation_DisableScreenTargetting the update makes no ammunition, reticle, target
// or lock call, and the lock-on text hears state 0.
TEST_F(StationTargets, DisabledScreenTargetingLeavesTheHudAlone)
{
    fTakeStation({1});
    mStation->fBankPtr(0)->fSetShowLockOnText(true);
    ASSERT_TRUE(mStation->fBankPtr(0)->fBeginLockVolley());
    fUnit(1, cTank, 100.0f, 100.0f);
    mStation->fUpdatePlayerTargeting();
    mHud->fClearCalls();
    const tScopedDevVar off("WeaponStation_DisableScreenTargetting", "true");
    mStation->fUpdate(0.1f);
    EXPECT_TRUE(mHud->fCalls().empty());
    EXPECT_EQ(mStation->fBankPtr(0)->fLockCount(), 0u);
    EXPECT_EQ(mStation->fLastLockOnState(), 0);
}

// The aim point: three quarters along the reticle ray (moved level with the reference) when
// nothing is hit, the hit along it, or the current target's position. In the long-range mode
// a miss makes the next first stage 26 long (1 + 25), and a hit in the first stage at 0.5
// aims along that stage and makes the next 0.5 x 26 + 25.
TEST_F(StationTargets, TheAimPointFollowsTheReticleRayOrTheCurrentTarget)
{
    fTakeStation({0});
    const Math::tVec3f reference(0.0f, 5.0f, 4.0f);
    Math::tVec3f point;
    tEntity* hit = mOwner.fGetRawPtr();
    ASSERT_TRUE(mStation->fComputeAimPoint(reference, point, hit));
    EXPECT_EQ(point, Math::tVec3f(0.0f, 0.0f, 11.5f));
    EXPECT_EQ(hit, nullptr);

    tEntity* wall = new tEntity();
    mEntities.emplace_back(wall);
    mView.mHit = wall;
    mView.mHitFraction = 0.5f;
    ASSERT_TRUE(mStation->fComputeAimPoint(reference, point, hit));
    EXPECT_EQ(point, Math::tVec3f(0.0f, 0.0f, 9.0f));
    EXPECT_EQ(hit, wall);

    {
        const tScopedDevVar longRange("WeaponStation_LongRangeRC_Raycaster", "true");
        mView.mHitFraction = 1e10f;
        mView.mCasts.clear();
        ASSERT_TRUE(mStation->fComputeAimPoint(reference, point, hit));
        EXPECT_EQ(mView.mCasts.size(), 2u) << "both stages";
        EXPECT_EQ(mStation->fLongRangeRayLength(), 26.0f);
        EXPECT_EQ(hit, nullptr);
        mView.mHitFraction = 0.5f;
        ASSERT_TRUE(mStation->fComputeAimPoint(reference, point, hit));
        EXPECT_EQ(point, Math::tVec3f(0.0f, 0.0f, 17.0f));
        EXPECT_EQ(mStation->fLongRangeRayLength(), 38.0f);
    }

    tEntity* tank = fUnit(1, cTank, 100.0f, 100.0f);
    Math::tMat3f placed = Math::tMat3f::cIdentity;
    placed.fSetTranslation(Math::tVec3f(3.0f, 2.0f, 1.0f));
    tank->fMoveToXForm(placed);
    mStation->fUpdatePlayerTargeting();
    ASSERT_TRUE(mStation->fComputeAimPoint(reference, point, hit));
    EXPECT_EQ(point, Math::tVec3f(3.0f, 2.0f, 1.0f));
    EXPECT_EQ(hit, tank);
    {
        // The point is the one the unit offers its hunters (here its target offset raises it).
        tFakeWeaponTargetServices raised;
        raised.mTargetPoint = [](tLogic& unit, Math::tVec3f& at, Math::tVec3f& velocity)
        {
            at = unit.fOwnerEntity()->fGetPosition() + Math::tVec3f(0.0f, 1.5f, 0.0f);
            velocity = Math::tVec3f(0.0f, 0.0f, 0.0f);
        };
        ASSERT_TRUE(mStation->fComputeAimPoint(reference, point, hit));
        EXPECT_EQ(point, Math::tVec3f(3.0f, 3.5f, 1.0f));
    }

    // The station's targeting hands the point to its player's weapons whose descriptors aim on
    // screen (column 18).
    const tScopedDevVar always("Perf_Weapons_AlwaysPlayerCast", "true");
    mDescs[0]->mScreenAim = 1;
    mStation->fUpdateWeaponTargeting(0.1f);
    const tWeapon& gun = mStation->fBankPtr(0)->fWeapon(0);
    EXPECT_TRUE(gun.fScreenAim());
    EXPECT_EQ(gun.fScreenAimPoint(), Math::tVec3f(3.0f, 2.0f, 1.0f));
    EXPECT_EQ(gun.fScreenTarget(), tank);
}

// A weapon whose descriptor leaves the screen aim off (the flag's default, 0) takes no point
// from the reticle, though its station has a screen and a player (its shots then follow its
// barrel). One that turns it on beside it in the same station aims at the reticle's point, three
// quarters along the ray (0, 0, 10) from the origin with nothing hit: (0, 0, 7.5).
TEST_F(StationTargets, OnlyAWeaponWhoseDescriptorAimsOnScreenTakesTheReticlesPoint)
{
    fTakeStation({0, 0});
    mDescs[1]->mScreenAim = 1;
    const tScopedDevVar always("Perf_Weapons_AlwaysPlayerCast", "true");
    mStation->fUpdateWeaponTargeting(0.1f);
    const tWeapon& barrel = mStation->fBankPtr(0)->fWeapon(0);
    const tWeapon& onScreen = mStation->fBankPtr(1)->fWeapon(0);
    EXPECT_FALSE(barrel.fScreenAim());
    EXPECT_EQ(barrel.fScreenAimPoint(), Math::tVec3f(0.0f, 0.0f, 0.0f)) << "left as it was made";
    EXPECT_TRUE(onScreen.fScreenAim());
    EXPECT_EQ(onScreen.fScreenAimPoint(), Math::tVec3f(0.0f, 0.0f, 7.5f));
}

// Each shot of a local player's weapon adds one rumble to the player's pad, none while
// WeaponStation_EnableRumble is off, while the player's viewport is virtual, or once the weapon
// is the AI's again.
TEST_F(StationTargets, EachShotOfAPlayersWeaponRumblesThePad)
{
    const tRefCounterPtr<tGamepad> pad(new tGamepad(nullptr, 2));
    pad->fSetConnected(true);
    ASSERT_TRUE(mUser->fBindGamepad(pad.fGetRawPtr()));
    fTakeStation({0});
    tWeapon& gun = mStation->fBankPtr(0)->fWeapon(0);
    gun.fFire(nullptr);
    gun.fFire(nullptr);
    EXPECT_EQ(pad->fRumble().fEventCount(), 2u);
    {
        const tScopedDevVar off("WeaponStation_EnableRumble", "false");
        gun.fFire(nullptr);
    }
    mViewport->fSetVirtual(true);
    gun.fFire(nullptr);
    EXPECT_EQ(pad->fRumble().fEventCount(), 2u) << "a virtual viewport";
    mViewport->fSetVirtual(false);
    mStation->fReleaseControl();
    gun.fFire(nullptr);
    EXPECT_EQ(pad->fRumble().fEventCount(), 2u);
    mUser->fBindGamepad(nullptr);
}

// The ammunition an overcharged weapon shows is -1; a bank without weapons shows a fill of 0.
TEST_F(StationTargets, OverchargedWeaponsShowUnlimitedAndEmptyBanksAFillOfZero)
{
    fTakeStation({0});
    mStation->fBankPtr(0)->fWeapon(0).fInstanceParams().mOvercharged = 1;
    mStation->fEnsureBank(1);
    mStation->fUpdate(0.1f);
    ASSERT_EQ(mStation->fAmmoHud().size(), 2u);
    EXPECT_EQ(mStation->fAmmoHud()[0].mAmmo, -1);
    EXPECT_EQ(mStation->fAmmoHud()[1].mFill, 0.0f);
    EXPECT_EQ(mStation->fAmmoHud()[1].mAmmo, 0);
}

// A host whose level is loaded, so that a local player gets its in-game HUD.
class tLevelHost final : public tPlayerHost
{
public:
    bool fLevelLoaded() const override { return true; }
    tScoped mInstalled{*this};
};

// The player's in-game HUD shows the charge meter while the player holds a station whose
// chosen bank charges, hears the lock-on state of each update, and hears 0 as the player lets
// go, with the charge meter hidden.
TEST_F(StationTargets, TheInGameHudShowsTheChargeMeterAndTheLockOnState)
{
    const tLevelHost host;
    mPlayer->fOnLevelReady();
    tInGameMenu* const menu = mPlayer->fInGameMenu();
    ASSERT_NE(menu, nullptr);
    fDesc(1).mChargeRate = 1.0f;
    ASSERT_NE(mStation->fEnsureBank(0)->fAddWeapon(*mDescs.back(), tStringPtr(), false), nullptr);
    mStation->fRecomputeSummary();
    mStation->fBankPtr(0)->fSetShowLockOnText(true);
    menu->fClearCalls();
    mStation->fSetPlayer(mPlayer.fGetRawPtr());
    mStation->fUpdate(0.1f);
    mStation->fReleaseControl();
    EXPECT_EQ(menu->fCalls(), (std::vector<tInGameMenu::tCall>{{"tInGameRoot.fChargeShow", ""},
                                                               {"tInGameRoot.UpdateLockOn", "1"},
                                                               {"tInGameRoot.fChargeHide", ""},
                                                               {"tInGameRoot.UpdateLockOn", "0"}}));
}

// Each update tells the player whether a weapon of the station reloads.
TEST_F(StationTargets, ThePlayerHearsWhetherTheStationReloads)
{
    fTakeStation({0});
    mDescs[0]->mPlayerReloadTime = 2.0f;
    tWeapon& gun = mStation->fBankPtr(0)->fWeapon(0);
    mStation->fUpdate(0.1f);
    EXPECT_FALSE(mPlayer->fWeaponReloading());
    for (u32 shot = 0; shot < 10; ++shot)
    {
        gun.fFire(nullptr);
    }
    ASSERT_EQ(gun.fAmmoCount(), 0);
    gun.fStartReload();
    mStation->fUpdate(0.1f);
    EXPECT_TRUE(mPlayer->fWeaponReloading());
}

// A camera that only stands where it is put.
class tStillCamera final : public tCameraController
{
public:
    using tCameraController::tCameraController;
    void fOnTick(f32) override {}
};

// The station's own view of its player's screen: the viewport's camera (eye at the origin
// looking down +z, near 1, far 101) projects a point on its axis to the middle of the 1280 x
// 720 frame and a point behind the eye nowhere; the reticle ray runs from the near to the far
// plane once the player's top camera is active for the player's user, and the ray through a
// projected point passes through that point (within the pixel's rounding).
TEST_F(StationTargets, TheStationsOwnViewSeesThroughThePlayersCamera)
{
    ASSERT_NE(mStation->fEnsureBank(0)->fAddWeapon(fDesc(0), tStringPtr(), false), nullptr);
    mStation->fRecomputeSummary();
    mStation->fSetPlayer(mPlayer.fGetRawPtr());
    tScreenTargetingView* const view = mStation->fScreenView();
    ASSERT_NE(view, nullptr);
    Gfx::tTripod tripod;
    mViewport->fSetCamera(Gfx::tCamera(Gfx::tLens::fPerspective(1.0f, 101.0f, 16.0f / 9.0f, 1.0f), tripod));

    tRefCounterPtr<tEntity> ahead(new tEntity());
    Math::tMat3f placed = Math::tMat3f::cIdentity;
    placed.fSetTranslation(Math::tVec3f(0.0f, 0.0f, 10.0f));
    ahead->fMoveToXForm(placed);
    f32 x = 0.0f;
    f32 y = 0.0f;
    ASSERT_TRUE(view->fProject(*ahead, x, y));
    EXPECT_EQ(x, 640.0f);
    EXPECT_EQ(y, 360.0f);
    placed.fSetTranslation(Math::tVec3f(0.0f, 0.0f, -10.0f));
    ahead->fMoveToXForm(placed);
    EXPECT_FALSE(view->fProject(*ahead, x, y));

    Math::tVec3f origin;
    Math::tVec3f direction;
    EXPECT_FALSE(view->fRayThroughScreenPoint(640.0f, 360.0f, origin, direction)) << "no camera";
    Math::tVec3f point;
    tEntity* hit = nullptr;
    EXPECT_FALSE(mStation->fComputeAimPoint(Math::tVec3f(0.0f, 0.0f, 0.0f), point, hit));
    tRefCounterPtr<tStillCamera> camera(new tStillCamera(mViewport.fGetRawPtr()));
    mPlayer->fPushCamera(camera.fGetRawPtr());
    camera->fSetActive(true);
    EXPECT_FALSE(view->fRayThroughScreenPoint(640.0f, 360.0f, origin, direction)) << "not the user's";
    camera->fAddUser(mUser.fGetRawPtr());
    ASSERT_TRUE(view->fRayThroughScreenPoint(640.0f, 360.0f, origin, direction));
    // The inverse projection carries a float's rounding over the 100 units.
    for (const auto& [actual, expected] : {std::pair{origin, Math::tVec3f(0.0f, 0.0f, 1.0f)},
                                           std::pair{direction, Math::tVec3f(0.0f, 0.0f, 100.0f)}})
    {
        EXPECT_LT((actual - expected).fLength(), 0.01f);
    }

    const Math::tVec3f aside(3.0f, 2.0f, 10.0f);
    placed.fSetTranslation(aside);
    ahead->fMoveToXForm(placed);
    ASSERT_TRUE(view->fProject(*ahead, x, y));
    ASSERT_TRUE(view->fRayThroughScreenPoint(x, y, origin, direction));
    const Math::tVec3f d = direction / direction.fLength();
    const Math::tVec3f off = (aside - origin) - d * d.fDot(aside - origin);
    EXPECT_LT(off.fLength(), 0.02f);
    mPlayer->fPopCamera();
}

class StationReticleRay : public SceneTest::tSpatialSceneTest
{
protected:
    // A box around the z axis at the depth, answering the fraction.
    SceneTest::tTestSpatialEntity* fAt(f32 z, f32 fraction, tEntity* parent = nullptr)
    {
        tRefCounterPtr<SceneTest::tTestSpatialEntity> entity(
            new SceneTest::tTestSpatialEntity(SceneTest::fBox(-1.0f, -1.0f, z - 0.5f, 1.0f, 1.0f, z + 0.5f),
                                              tShapeEntity::fShapeSpatialSetIndex()));
        entity->mRayFraction = fraction;
        entity->fAttachAndSpawn(parent != nullptr ? parent : &mSceneGraph->fRootEntity());
        return entity.fGetRawPtr();
    }
};

// The reticle ray through the scene's spatial trees keeps the nearest hit, passing over
// dummies, entities that let bullets through and the ignored entity with what hangs below it.
TEST_F(StationReticleRay, KeepsTheNearestHitPastTheIgnoredAndThePassedOver)
{
    tRefCounterPtr<tEntity> owner(new tEntity());
    owner->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    fAt(1.0f, 0.1f, owner.fGetRawPtr());
    fAt(2.0f, 0.2f)->fAddGameTags(0x1000);
    fAt(2.5f, 0.25f)->fAddGameTags(0x4);
    fAt(6.0f, 0.6f);
    SceneTest::tTestSpatialEntity* const wall = fAt(4.0f, 0.4f);

    const Math::tVec3f origin(0.0f, 0.0f, 0.0f);
    const Math::tVec3f direction(0.0f, 0.0f, 10.0f);
    tEntity* hit = nullptr;
    EXPECT_EQ(
        tPlayerScreenView::fRaycastSpatialTrees(*mSceneGraph, origin, direction, owner.fGetRawPtr(), hit),
        0.4f);
    EXPECT_EQ(hit, wall);
    EXPECT_EQ(tPlayerScreenView::fRaycastSpatialTrees(*mSceneGraph, origin, direction, nullptr, hit), 0.1f)
        << "nothing ignored";
    // The quick reject asks only entities whose box the segment crosses: none of them upwards.
    const tScopedDevVar quick("WeaponStation_LongRangeRC_QuickReject", "true");
    EXPECT_EQ(tPlayerScreenView::fRaycastSpatialTrees(*mSceneGraph, origin, Math::tVec3f(0.0f, 10.0f, 0.0f),
                                                      nullptr, hit),
              1e10f);
    EXPECT_EQ(hit, nullptr);
}

// With the quick reject on, a ray that starts inside an entity's box (and ends inside it, so that
// no face is crossed) still gets the entity's own ray test.
TEST_F(StationReticleRay, TheQuickRejectTestsARayStartingInsideTheBox)
{
    const tScopedDevVar quick("WeaponStation_LongRangeRC_QuickReject", "true");
    SceneTest::tTestSpatialEntity* const around = fAt(0.0f, 0.5f);
    tEntity* hit = nullptr;
    EXPECT_EQ(tPlayerScreenView::fRaycastSpatialTrees(*mSceneGraph, Math::tVec3f(0.0f, 0.0f, -0.1f),
                                                      Math::tVec3f(0.0f, 0.0f, 0.2f), nullptr, hit),
              0.5f);
    EXPECT_EQ(hit, around);
    EXPECT_EQ(around->mRayCalls, 1);
}

// Of two hits at the same fraction the first one offered stays (the walk offers the entities of
// one node in the order they joined it).
TEST_F(StationReticleRay, AnEqualFractionDoesNotReplaceTheHit)
{
    SceneTest::tTestSpatialEntity* const first = fAt(3.0f, 0.3f);
    SceneTest::tTestSpatialEntity* const second = fAt(3.0f, 0.3f);
    tEntity* hit = nullptr;
    EXPECT_EQ(tPlayerScreenView::fRaycastSpatialTrees(*mSceneGraph, Math::tVec3f(0.0f, 0.0f, 0.0f),
                                                      Math::tVec3f(0.0f, 0.0f, 10.0f), nullptr, hit),
              0.3f);
    EXPECT_EQ(first->mRayCalls, 1);
    EXPECT_EQ(second->mRayCalls, 1);
    EXPECT_EQ(hit, first);
}
} // namespace
} // namespace Gav
