#include "game/character/tUserControllableCharacterLogic.hpp"

#include "game/camera/tCharacterCamera.hpp"
#include "game/camera/tCharacterUseCamera.hpp"

#include "game/character/tCharacterServices.hpp"
#include "game/character/tUserCharacterGoal.hpp"
#include "game/controls/tGameController.hpp"
#include "game/level/net/tNetSyncComponent.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/player/match/tBarrage.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"
#include "game/unit/tHitPointSyncComponent.hpp"
#include "game/world/tCoverLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/scene/world/tDebugFocus.hpp"
#include "engine/scene/world/tMotionMapInstance.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/scene/events/tEventContext.hpp"
#include "engine/scene/goals/tGoal.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tVec2f;

// The units row HERO: battery life 10 s (column 33), wait 2 s (column 34); STILL: neither.
std::string fHeroRows()
{
    std::string header = "row";
    std::string hero = "HERO";
    std::string still = "STILL";
    for (int column = 0; column <= 34; ++column)
    {
        header += " | c" + std::to_string(column) + ":n";
        hero += column == 33 ? " | 10" : column == 34 ? " | 2" : " | 0";
        still += " | 0";
    }
    return "[table USA]\n" + header + "\n" + hero + "\n" + still + "\n";
}

// Counts the sprint requests the hero's entity hears (as its master goal, which hears first).
class tSprintRequests : public Ekr::AI::tGoal
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mEvents.push_back(event.mId);
        mFull.push_back(event);
        return false;
    }
    u32 fCount(u32 id) const { return static_cast<u32>(std::count(mEvents.begin(), mEvents.end(), id)); }
    std::vector<u32> mEvents;
    std::vector<Ekr::tLogicEvent> mFull;
};

class Heroes : public tRoadTestLevel, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        ASSERT_TRUE(fLoad(fHeroRows().c_str()));
        mHost.mUnitTables = [this] { return &mTables; };
        mPlayer->fSetPlayerId(0);
        mHost.mPlayerAt = [this](Ekr::s32 index) { return index == 0 ? mPlayer.fGetRawPtr() : nullptr; };
    }
    void TearDown() override
    {
        mRequests->mFull.clear();
        mHeroes.clear();
        tRoadTestLevel::TearDown();
        fUnload();
    }
    // A spawned hero of the row for team 1, owned by player 0, with 10 hit points.
    tUserControllableCharacterLogic& fHero(const char* row = "HERO")
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fAddGameTags(tUnitLogic::cTagSelectable);
        auto* hero = new tUserControllableCharacterLogic();
        hero->fSetUnitID(Ekr::tStringPtr(row));
        hero->fSetCountry(Ekr::tStringPtr("USA"));
        hero->fSetTeam(1);
        entity->fAcquireLogic(hero);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        hero->fSetHitPoints(10.0f);
        hero->fSetOwningPlayer(0);
        hero->fSetMasterGoal(Ekr::AI::tGoalRef(mRequests));
        mHeroes.push_back(entity);
        return *hero;
    }

    tFakeUnitServices mHost{tFakeUnitServices::cOverInstalled};
    tPlayerPtr mPlayer{new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)))};
    tSprintRequests* mRequests = new tSprintRequests();
    // Holds the recorder in the tests that make no hero.
    Ekr::AI::tGoalRef mRequestsHold{mRequests};
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mHeroes;
};

// Script makes the character itself: an entity given the instance runs that native character,
// which outlives the script's reference as long as the entity holds it.
TEST_F(Heroes, ScriptMakesTheCharacterAndItsEntityRunsIt)
{
    tCharacterLogic::fExportScriptInterface(fVm());
    tUserControllableCharacterLogic::fExportScriptInterface(fVm());
    ASSERT_TRUE(fRun("class Hero extends UserControllableCharacterLogic {}"
                     "made <- Hero();"));
    auto* const made = Ekr::fScriptInstancePointer<tUserControllableCharacterLogic>(
        fVm().fRootTable().fGetSlot("made"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(fEval<bool>("made instanceof CharacterLogic && made.IsUserControllable()"));
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fAcquireLogic(Ekr::tLogicHolder(fVm().fRootTable().fGetSlot("made")));
    EXPECT_EQ(entity->fLogic(), made);
    ASSERT_TRUE(fRun("made = null;"));
    EXPECT_EQ(tUnitLogic::fFromEntity(entity.fGetRawPtr()), made) << "the entity still holds it";
    entity->fAcquireLogic(nullptr);
}

// A player who sees through a viewport follows the hero he takes with its third-person camera on
// top of his stack; giving the hero back pops it.
TEST_F(Heroes, TakingTheHeroPushesItsCharacterCamera)
{
    tUserControllableCharacterLogic& hero = fHero();
    hero.fSetExtraMode(1);
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    mPlayer->fUser()->fSetViewport(nullptr, viewport.fGetRawPtr());
    ASSERT_TRUE(hero.fTryToUse(mPlayer.fGetRawPtr()));
    ASSERT_NE(mPlayer->fTopCameraSlot(), nullptr);
    const tCharacterCamera* const camera = mPlayer->fTopCameraSlot()->fCast<tCharacterCamera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fTargetUnit(), &hero);
    EXPECT_EQ(camera->fBlendState(), tUseUnitCamera::cSteady) << "pushed following: no move-in";
    EXPECT_TRUE(camera->fInputEnabled());
    EXPECT_TRUE(hero.fEndUse(mPlayer.fGetRawPtr()));
    EXPECT_EQ(mPlayer->fTopCameraSlot(), nullptr);
    mPlayer->fUser()->fSetViewport(nullptr, nullptr);
}

// Giving the unit back takes every use camera of its kinds off the player's stack wherever it
// stands, and leaves the others in their order: the hero's third-person camera only for a hero
// (extra mode not 0), the soldier's use camera always. A soldier a local player takes is
// followed by the soldier's use camera.
TEST_F(Heroes, GivingTheUnitBackRemovesItsUseCamerasOnly)
{
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    mPlayer->fUser()->fSetViewport(nullptr, viewport.fGetRawPtr());
    for (const Ekr::s32 mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        tUserControllableCharacterLogic& unit = fHero();
        unit.fSetExtraMode(mode);
        Ekr::Gfx::tViewport* const view = viewport.fGetRawPtr();
        tCameraControllerStack& stack = mPlayer->fCameraStack();
        Ekr::tCameraController* const bottom = new tUseUnitCamera(view, mPlayer.fGetRawPtr());
        mPlayer->fPushCamera(bottom);
        mPlayer->fPushCamera(new tCharacterCamera(view, mPlayer.fGetRawPtr(), &unit));
        mPlayer->fPushCamera(new tCharacterUseCamera(view, mPlayer.fGetRawPtr(), &unit));
        Ekr::tCameraController* const middle = new tUseUnitCamera(view, mPlayer.fGetRawPtr());
        mPlayer->fPushCamera(middle);
        ASSERT_TRUE(unit.fTryToUse(mPlayer.fGetRawPtr()));
        ASSERT_EQ(stack.fCount(), 5u);
        if (mode == 0)
        {
            EXPECT_NE(stack[4]->fCast<tCharacterUseCamera>(), nullptr);
        }
        else
        {
            EXPECT_NE(stack[4]->fCast<tCharacterCamera>(), nullptr);
        }
        EXPECT_TRUE(unit.fEndUse(mPlayer.fGetRawPtr()));
        if (mode == 0)
        {
            ASSERT_EQ(stack.fCount(), 3u);
            EXPECT_EQ(stack[0], bottom);
            EXPECT_NE(stack[1]->fCast<tCharacterCamera>(), nullptr);
            EXPECT_EQ(stack[2], middle);
        }
        else
        {
            ASSERT_EQ(stack.fCount(), 2u);
            EXPECT_EQ(stack[0], bottom);
            EXPECT_EQ(stack[1], middle);
        }
        stack.fClear();
    }
    mPlayer->fUser()->fSetViewport(nullptr, nullptr);
}

// Giving the hero back starts its expiry unless it waits or has no hit points; taking it again
// removes a running expiry.
TEST_F(Heroes, LeavingStartsTheExpiryUnlessTheHeroWaitsOrIsDown)
{
    tUserControllableCharacterLogic& hero = fHero();
    ASSERT_TRUE(hero.fTryToUse(mPlayer.fGetRawPtr()));
    EXPECT_TRUE(hero.fUserControlBegan());
    EXPECT_EQ(hero.fControllingPlayer(), mPlayer->fPlayerId());
    EXPECT_FALSE(hero.fTryToUse(mPlayer.fGetRawPtr())) << "under control already";
    EXPECT_TRUE(hero.fEndUse(mPlayer.fGetRawPtr()));
    ASSERT_NE(hero.fExpireTimer(), nullptr);
    EXPECT_FLOAT_EQ(hero.fExpireTimer()->fTimeLeft(), 15.0f);
    ASSERT_TRUE(hero.fTryToUse(mPlayer.fGetRawPtr()));
    EXPECT_EQ(hero.fExpireTimer(), nullptr) << "taken again";

    hero.fShowWaitTimer(true);
    hero.fEndUse(mPlayer.fGetRawPtr());
    EXPECT_EQ(hero.fExpireTimer(), nullptr) << "waiting";

    tUserControllableCharacterLogic& down = fHero();
    ASSERT_TRUE(down.fTryToUse(mPlayer.fGetRawPtr()));
    down.fSetHitPoints(0.0f);
    down.fEndUse(mPlayer.fGetRawPtr());
    EXPECT_EQ(down.fExpireTimer(), nullptr) << "no hit points";
}

namespace
{
class tUseBarrage : public tBarrage
{
public:
    bool fOnUnitUsed(Ekr::tLogic& unit, bool taken, tPlayer& player) override
    {
        mUses.emplace_back(&unit, taken);
        mPlayer = &player;
        return true;
    }
    std::vector<std::pair<Ekr::tLogic*, bool>> mUses;
    tPlayer* mPlayer = nullptr;
};
} // namespace

// The player's current barrage hears him take the hero and give it back; without a current
// barrage nobody is told.
TEST_F(Heroes, ThePlayersBarrageHearsTheHeroTakenAndGivenBack)
{
    tBarrage::fExportScriptInterface(Ekr::tScriptVm::fInstance());
    tUseBarrage* barrage = new tUseBarrage();
    const tBarrageRef held(barrage);
    // A player without a user of this machine: his barrage has no HUD to spin.
    const tPlayerPtr other(new tPlayer());
    tUserControllableCharacterLogic& hero = fHero();
    ASSERT_TRUE(hero.fTryToUse(other.fGetRawPtr()));
    hero.fEndUse(other.fGetRawPtr());
    EXPECT_TRUE(barrage->mUses.empty()) << "no current barrage";

    other->fBarrageControllerPtr()->fAddBarrage(held);
    other->fBarrageControllerPtr()->fGiveBarrage(0, false);
    ASSERT_EQ(other->fBarrageControllerPtr()->fCurrent().fNative(), barrage);
    ASSERT_TRUE(hero.fTryToUse(other.fGetRawPtr()));
    hero.fEndUse(other.fGetRawPtr());
    EXPECT_EQ(barrage->mUses, (std::vector<std::pair<Ekr::tLogic*, bool>>{{&hero, true}, {&hero, false}}));
    EXPECT_EQ(barrage->mPlayer, other.fGetRawPtr());
}

// While the wait timer of the row's 2 s runs the hero cannot be selected and takes no damage;
// a row without a wait time starts none.
TEST_F(Heroes, WhileWaitingTheHeroIsNeitherSelectableNorDamaged)
{
    tUserControllableCharacterLogic& hero = fHero();
    EXPECT_TRUE(hero.fSelectionEnabled());
    hero.fShowWaitTimer(true);
    ASSERT_NE(hero.fWaitTimer(), nullptr);
    EXPECT_FLOAT_EQ(hero.fWaitTimer()->fTimeLeft(), 2.0f);
    EXPECT_FALSE(hero.fSelectionEnabled());
    EXPECT_FALSE(hero.fTakesDamage());
    hero.fShowWaitTimer(false);
    EXPECT_EQ(hero.fWaitTimer(), nullptr);
    EXPECT_TRUE(hero.fSelectionEnabled());
    EXPECT_TRUE(hero.fTakesDamage());

    tUserControllableCharacterLogic& still = fHero("STILL");
    still.fShowWaitTimer(true);
    EXPECT_EQ(still.fWaitTimer(), nullptr);
    EXPECT_TRUE(still.fTakesDamage());
}

// A battery of 10 s: a charge of exactly 0 survives, below 0 destroys (where the hit points are
// decided); a battery life of 0 never drains; a peer that does not decide lets it fall below 0.
TEST_F(Heroes, TheBatteryDestroysOnlyBelowZeroAndOnlyWhereItIsDecided)
{
    tUserControllableCharacterLogic& hero = fHero();
    hero.fSetPowerLevel(0.1f);
    hero.fTickBattery(1.0f, true);
    EXPECT_FLOAT_EQ(hero.fPowerLevel(), 0.0f);
    EXPECT_FALSE(hero.fIsDestroyed()) << "exactly 0";
    hero.fTickBattery(0.5f, true);
    EXPECT_TRUE(hero.fIsDestroyed());
    EXPECT_FLOAT_EQ(hero.fPowerLevel(), 1.0f);

    tUserControllableCharacterLogic& remote = fHero();
    remote.fSetPowerLevel(0.05f);
    remote.fTickBattery(1.0f, false);
    EXPECT_FLOAT_EQ(remote.fPowerLevel(), -0.05f);
    EXPECT_FALSE(remote.fIsDestroyed());

    tUserControllableCharacterLogic& still = fHero("STILL");
    still.fSetPowerLevel(0.5f);
    still.fTickBattery(100.0f, true);
    EXPECT_FLOAT_EQ(still.fPowerLevel(), 0.5f);
}

// Once the idle hero destroyed itself outside its team's area, its expiry never destroys.
TEST_F(Heroes, AfterTheIdleSelfDestructTheExpiryIsDisarmed)
{
    tUserControllableCharacterLogic& hero = fHero();
    ASSERT_TRUE(hero.fTryToUse(mPlayer.fGetRawPtr()));
    hero.fEndUse(mPlayer.fGetRawPtr());
    ASSERT_NE(hero.fExpireTimer(), nullptr);
    mHost.mInsideTeamArea = [](Ekr::s32, const Ekr::Math::tVec3f&) { return false; };
    hero.fThinkST(1.0f);
    EXPECT_FALSE(hero.fExpireArmed());
    EXPECT_FALSE(hero.fSelectionEnabled());
    const f32 left = hero.fExpireTimer()->fTimeLeft();
    hero.fThinkST(20.0f);
    ASSERT_NE(hero.fExpireTimer(), nullptr) << "no longer ticked";
    EXPECT_FLOAT_EQ(hero.fExpireTimer()->fTimeLeft(), left);
}

// "Respawn" restores the hit points and the spawn placement only.
TEST_F(Heroes, RespawnRestoresHitPointsAndPlacementOnly)
{
    tUserControllableCharacterLogic& hero = fHero();
    ASSERT_TRUE(hero.fTryToUse(mPlayer.fGetRawPtr()));
    hero.fShowWaitTimer(true);
    hero.fSetHitPoints(1.0f);
    hero.fOwnerEntity()->fMoveTo(Ekr::Math::tVec3f(5.0f, 0.0f, 5.0f));
    hero.fRespawn();
    EXPECT_FLOAT_EQ(hero.fHitPoints(), hero.fMaxHitPoints());
    EXPECT_FLOAT_EQ(hero.fOwnerEntity()->fGetMatrix().fTranslation().x, 0.0f);
    EXPECT_NE(hero.fWaitTimer(), nullptr);
    EXPECT_TRUE(hero.fUnderUserControl());
}

// The stick ends a sprint when shorter than 0.35 or more than 90 degrees from straight ahead.
TEST(HeroSprint, TheStickTestEndsShortOrBackwardSticks)
{
    const struct
    {
        tVec2f mMove;
        bool mEnds;
    } cases[] = {
        {tVec2f(0.0f, 0.35f), false}, {tVec2f(0.0f, 0.3499f), true}, {tVec2f(1.0f, 0.0f), false},
        {tVec2f(-1.0f, 0.0f), false}, {tVec2f(1.0f, -0.01f), true},  {tVec2f(0.0f, -1.0f), true},
        {tVec2f(0.7f, 0.7f), false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tUserControllableCharacterLogic::fSprintStickTest(c.mMove), c.mEnds)
            << c.mMove.x << ", " << c.mMove.y;
    }
}

// Gamepad: a press asks for the sprint, the stick or a second press ends it. Keyboard: a tap
// under 0.5 s never asks; holding past 0.5 s asks (each frame until sprinting); release ends.
TEST_F(Heroes, TheSprintButtonByGamepadAndByKeyboard)
{
    tUserControllableCharacterLogic& hero = fHero();
    const tVec2f ahead(0.0f, 1.0f);
    const u32 begin = tUserControllableCharacterLogic::GAME_EVENT_SPRINT;
    const u32 end = tUserControllableCharacterLogic::GAME_EVENT_END_SPRINT;
    hero.fSprintInput(0.1f, true, true, true, tVec2f(0.0f, 0.0f));
    EXPECT_EQ(mRequests->fCount(begin), 1u) << "at rest the stick does not apply";
    hero.fSetSprinting(true);
    hero.fSprintInput(0.1f, true, false, true, tVec2f(0.0f, 0.3499f));
    EXPECT_EQ(mRequests->fCount(end), 1u);
    hero.fSprintInput(0.1f, true, true, true, ahead);
    EXPECT_EQ(mRequests->fCount(end), 2u) << "second press";
    hero.fSetSprinting(false);

    mRequests->mEvents.clear();
    for (int frame = 0; frame < 4; ++frame)
    {
        hero.fSprintInput(0.1f, false, frame == 0, true, ahead);
    }
    hero.fSprintInput(0.1f, false, false, false, ahead);
    EXPECT_EQ(mRequests->fCount(begin), 0u) << "a tap of 0.4 s";
    for (int frame = 0; frame < 7; ++frame)
    {
        hero.fSprintInput(0.1f, false, frame == 0, true, ahead);
    }
    EXPECT_EQ(mRequests->fCount(begin), 2u) << "past 0.5 s: frames 6 and 7";
    hero.fSetSprinting(true);
    hero.fSprintInput(0.1f, false, false, false, ahead);
    EXPECT_EQ(mRequests->fCount(end), 1u);
}

// Not sprinting, the soldier faces where the camera looks and the stick moves it in that frame:
// with the camera turned to +x, a forward stick is forward in the soldier's own frame.
TEST_F(Heroes, TheSoldierFacesTheCameraAndTheStickMovesInItsFrame)
{
    tUserControllableCharacterLogic& hero = fHero();
    Ekr::Math::tMat3f east = Ekr::Math::tMat3f::cIdentity;
    east.fSetOrientation(Ekr::Math::tVec3f(1.0f, 0.0f, 0.0f), Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f));
    hero.mCamera.fSetFromMatrix(east);
    for (int frame = 0; frame < 2; ++frame)
    {
        hero.fMoveAndAim(tVec2f(0.0f, 1.0f), tVec2f(0.0f, 0.0f), 1.0f / 30.0f, false);
    }
    EXPECT_NEAR(hero.mFacing.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hero.mFacing.z, 0.0f, 1e-4f);
    EXPECT_NEAR(hero.fLocalMoveDirection().z, 1.0f, 1e-4f);
    EXPECT_NEAR(hero.fLocalMoveDirection().x, 0.0f, 1e-4f);
    EXPECT_NEAR(hero.fMoveInputMagnitude(), 1.0f, 1e-4f);
    hero.fMoveAndAim(tVec2f(0.0f, -0.5f), tVec2f(0.0f, 0.0f), 1.0f / 30.0f, false);
    EXPECT_NEAR(hero.fMoveInputMagnitude(), -0.5f, 1e-4f) << "backwards";
}

// Ending the user-control goal of a local player ends his control of the hero.
TEST_F(Heroes, EndingTheUserControlGoalEndsTheControl)
{
    mHost.mIsLocalUser = [](Ekr::s32 player) { return player == 0; };
    tUserControllableCharacterLogic& hero = fHero();
    ASSERT_TRUE(hero.fTryToUse(mPlayer.fGetRawPtr()));
    auto* goal = new tInfantryUnderUserControlGoal();
    const Ekr::AI::tGoalRef ref(goal);
    goal->fOnInsertion(&hero);
    goal->fOnActivate();
    EXPECT_EQ(goal->fCharacter(), &hero);
    goal->fOnProcess(ref, 1.0f / 30.0f);
    EXPECT_TRUE(hero.fUnderUserControl());
    goal->fOnSuspend();
    EXPECT_FALSE(hero.fUnderUserControl());
    EXPECT_NE(hero.fExpireTimer(), nullptr);
}

// Buying a vehicle: the hero stands on the pad taking no damage, then rides the vehicle's
// driver seat, no longer selectable.
TEST_F(Heroes, BuyingAVehicleStandsOnThePadThenRidesTheDriverSeat)
{
    tUserControllableCharacterLogic& hero = fHero();
    Ekr::tRefCounterPtr<Ekr::tEntity> pad(new Ekr::tEntity());
    pad->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    hero.fPurchaseVehicleStart(pad.fGetRawPtr());
    EXPECT_TRUE(hero.fPurchasingVehicle());
    EXPECT_FALSE(hero.fTakesDamage());
    EXPECT_EQ(hero.fOwnerEntity()->fParent(), pad.fGetRawPtr());

    Ekr::tRefCounterPtr<Ekr::tEntity> truck(new Ekr::tEntity());
    Ekr::tEntity* seat = new Ekr::tEntity();
    seat->fSetName(Ekr::tStringPtr("driver_seat"));
    truck->fAddChild(seat);
    truck->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    hero.fPurchaseVehicleEnd(truck.fGetRawPtr());
    EXPECT_FALSE(hero.fPurchasingVehicle());
    EXPECT_EQ(hero.fOwnerEntity()->fParent(), seat);
    EXPECT_FALSE(hero.fSelectionEnabled());
    mHeroes.push_back(pad);
    mHeroes.push_back(truck);
}

// Sprinting inhibits the scope; an unbalanced "ScopeInhibit" keeps it inhibited until balanced.
TEST_F(Heroes, SprintingInhibitsTheScopeAndAnUnbalancedReleaseKeepsItSo)
{
    tUserControllableCharacterLogic& hero = fHero();
    hero.fSetSprinting(true);
    EXPECT_TRUE(hero.fScopeInhibited());
    hero.fSetSprinting(false);
    EXPECT_FALSE(hero.fScopeInhibited());
    hero.fSetScopeInhibit(false);
    EXPECT_TRUE(hero.fScopeInhibited()) << "wrapped below 0";
    hero.fSetScopeInhibit(true);
    EXPECT_FALSE(hero.fScopeInhibited());
}

// What the select button reaches besides cover: the purchase target first, else a build site.
class tInteractions : public tCharacterServices
{
public:
    void fSetActionPrompt(tPlayer& /*player*/, Ekr::s32 state) override { mPrompt = state; }
    bool fOpenPurchaseMenu(tPlayer& /*player*/) override
    {
        mPurchases += mHasTarget ? 1 : 0;
        return mHasTarget;
    }
    bool fUseNearbyBuildSite(tPlayer& /*player*/) override
    {
        ++mBuilds;
        return true;
    }
    bool fOneManArmy() const override { return mOneManArmy; }
    bool mOneManArmy = false;
    bool mHasTarget = false;
    int mPurchases = 0;
    int mBuilds = 0;
    Ekr::s32 mPrompt = -2;
};

// The dive-roll button rolls and locks the facing; no second roll starts before
// "ExitCoverCompleted" frees it. Away from cover the prompt shows none and select opens the
// purchase menu of a target, else uses a build site.
TEST_F(Heroes, TheDiveRollWaitsForTheFacingAndSelectReachesPurchaseOrBuildSite)
{
    tInteractions host;
    tCharacterServices::tScoped scoped(host);
    tUserControllableCharacterLogic& hero = fHero();
    Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(nullptr, 2));
    pad->fSetConnected(true);
    ASSERT_TRUE(mPlayer->fUser()->fBindGamepad(pad.fGetRawPtr()));
    tGameController& controller = mPlayer->fGameController();
    using tHero = tUserControllableCharacterLogic;
    controller.fSetGamepadBinding(tHero::cInputSet, tHero::GAME_CONTROLS_DIVE_ROLL, 1);
    controller.fSetGamepadBinding(tHero::cInputSet, tHero::GAME_CONTROLS_SELECT, 2);
    const auto press = [&](u32 buttons)
    {
        Ekr::tGamepadState state;
        pad->fPushState(state);
        state.mButtons = buttons;
        pad->fPushState(state);
        hero.fCoverInput(*mPlayer, controller, tVec2f(1.0f, 0.0f));
    };
    const u32 exitCover = tHero::GAME_EVENT_EXIT_COVER;
    press(1u);
    EXPECT_EQ(mRequests->fCount(exitCover), 1u);
    EXPECT_EQ(hero.mCoverMove, 7);
    EXPECT_TRUE(hero.fFacingLocked());
    EXPECT_EQ(hero.fCoverState(), 1);
    press(1u);
    EXPECT_EQ(mRequests->fCount(exitCover), 1u) << "the facing is still locked";
    hero.fExitCoverCompleted();
    press(1u);
    EXPECT_EQ(mRequests->fCount(exitCover), 2u);
    hero.fExitCoverCompleted();

    press(2u);
    EXPECT_EQ(host.mPrompt, -1);
    EXPECT_EQ(host.mBuilds, 1);
    host.mHasTarget = true;
    press(2u);
    EXPECT_EQ(host.mPurchases, 1);
    EXPECT_EQ(host.mBuilds, 1);
    mPlayer->fUser()->fBindGamepad(nullptr);
}

// Asking for a seat names it to the entity's script: {"SeatIndex" = the seat}.
TEST_F(Heroes, ASeatRequestNamesTheSeatToScript)
{
    tUserControllableCharacterLogic& hero = fHero();
    hero.fRequestSeat(2);
    EXPECT_EQ(hero.fSeatIndex(), 2);
    ASSERT_EQ(mRequests->fCount(tUserControllableCharacterLogic::GAME_EVENT_ENTER_VEHICLE), 1u);
    const auto* table = mRequests->mFull.back().fContextAs<Ekr::tObjectEventContext>();
    ASSERT_NE(table, nullptr);
    const HSQOBJECT seat = table->mValue.fGetSlot("SeatIndex").fGetObject();
    ASSERT_EQ(seat._type, OT_INTEGER);
    EXPECT_EQ(seat._unVal.nInteger, 2);
}

// Out of a seat the soldier stands upright where the seat left him, facing its forward on the
// level, moving as the vehicle did; a seat looking straight up leaves him facing +z.
TEST_F(Heroes, OutOfASeatTheSoldierStandsUprightWithTheVehiclesVelocity)
{
    tUserControllableCharacterLogic& hero = fHero();
    struct tCase
    {
        Ekr::Math::tVec3f mForward, mUp, mExpected;
    };
    const f32 r = 1.0f / std::sqrt(2.0f);
    const tCase cases[] = {
        {{r, r, 0.0f}, {-r, r, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const tCase& c : cases)
    {
        Ekr::Math::tMat3f seat = Ekr::Math::tMat3f::cIdentity;
        seat.fSetOrientation(c.mForward, c.mUp);
        seat.fSetTranslation(Ekr::Math::tVec3f(3.0f, 2.0f, -1.0f));
        hero.fPlaceUpright(seat, Ekr::Math::tVec3f(0.0f, 0.0f, 5.0f));
        const Ekr::Math::tMat3f& placed = hero.fOwnerEntity()->fGetMatrix();
        EXPECT_NEAR(placed.fYAxis().y, 1.0f, 1e-5f);
        EXPECT_NEAR(placed.fZAxis().x, c.mExpected.x, 1e-5f);
        EXPECT_NEAR(placed.fZAxis().z, c.mExpected.z, 1e-5f);
        EXPECT_NEAR(placed.fTranslation().x, 3.0f, 1e-5f);
        EXPECT_NEAR(placed.fTranslation().y, 2.0f, 1e-5f);
        EXPECT_NEAR(hero.fPhysics().mVelocity.z, 5.0f, 1e-6f);
    }
}

// A hero that has fallen out of the level's bounds.
class tFallenHero : public tUserControllableCharacterLogic
{
public:
    void fFallOut() noexcept { mOutOfBoundsKill = 1; }
};

// A hero put into cover by hand.
class tCoveredHero : public tUserControllableCharacterLogic
{
public:
    void fTakeCover(const tCoverSpotPtr& spot) { mCover = spot; }
    const tCoverSpot* fNextCover() const noexcept { return mCoverNext.fGetRawPtr(); }
};

// In cover, a push along it toward an overlapping cover makes that the next cover, whose box the
// debug view shows; without a next cover nothing is drawn.
TEST_F(Heroes, TheNextCoverIsDrawnInTheDebugView)
{
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> covers;
    for (const f32 x : {0.0f, 3.0f})
    {
        const Ekr::Math::tVec3f centre(x, 0.5f, 0.0f);
        Ekr::tRefCounterPtr<Ekr::tEntity> box(
            new Ekr::tBoxEntity(Ekr::Math::tAabbf(centre - Ekr::Math::tVec3f(2.0f, 0.5f, 0.5f),
                                                  centre + Ekr::Math::tVec3f(2.0f, 0.5f, 0.5f)),
                                false));
        box->fAcquireLogic(new tCoverLogic());
        box->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        covers.push_back(box);
    }
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    auto* hero = new tCoveredHero();
    entity->fAcquireLogic(hero);
    entity->fMoveTo(Ekr::Math::tVec3f(1.5f, 0.0f, -1.5f));
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mHeroes.push_back(entity);
    const tCoverSpotPtr first = tCoverSpot::fFindAt(entity->fGetPosition(), nullptr);
    ASSERT_TRUE(first);
    hero->fTakeCover(first);

    Ekr::tDebugDraw draw;
    Ekr::tDebugDraw* const installed = Ekr::tDebugDraw::fInstance();
    Ekr::tDebugDraw::fSetInstance(&draw);
    tGameController& controller = mPlayer->fGameController();
    hero->fCoverInput(*mPlayer, controller, tVec2f(0.0f, 0.0f));
    EXPECT_EQ(draw.fCounts().mOrientedBoxes, 0u) << "no push, no next cover";
    hero->fCoverInput(*mPlayer, controller, tVec2f(1.0f, 0.0f));
    EXPECT_EQ(draw.fCounts().mOrientedBoxes, 1u);
    Ekr::tDebugDraw::fSetInstance(installed);
    ASSERT_NE(hero->fNextCover(), nullptr);
    EXPECT_NE(hero->fNextCover()->mCoverEntity.fGetRawPtr(), first->mCoverEntity.fGetRawPtr());
    for (const auto& box : covers)
    {
        box->fDelete();
    }
}

// Out of bounds, the "OneManArmy" hero goes home and stays; any other is deleted.
TEST_F(Heroes, OutOfBoundsTheHeroGoesHomeInOneManArmyElseIsDeleted)
{
    tInteractions host;
    tCharacterServices::tScoped scoped(host);
    for (const bool oneManArmy : {true, false})
    {
        host.mOneManArmy = oneManArmy;
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        auto* hero = new tFallenHero();
        hero->fSetCreationType(1);
        entity->fAcquireLogic(hero);
        entity->fMoveTo(Ekr::Math::tVec3f(0.0f, -500.0f, 0.0f));
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mHeroes.push_back(entity);
        hero->mHomeXForm.fSetTranslation(Ekr::Math::tVec3f(4.0f, 1.0f, 2.0f));
        hero->fFallOut();
        hero->fActST(1.0f / 30.0f);
        EXPECT_FALSE(hero->fOutOfBoundsKill());
        EXPECT_EQ(entity->fIsDeletedOrQueued(), !oneManArmy);
        if (oneManArmy)
        {
            EXPECT_NEAR(entity->fGetPosition().x, 4.0f, 1e-6f);
            EXPECT_NEAR(entity->fGetPosition().y, 1.0f, 1e-6f);
        }
    }
}

// Out of cover the parameters follow the move, the aim pose, the scope and the pitch; a move
// of no length leaves the move parameters in their middle.
TEST_F(Heroes, TheAnimationParametersFollowMoveAimAndPitch)
{
    using tHero = tUserControllableCharacterLogic;
    tHero& hero = fHero();
    hero.mLocalMoveDirection = Ekr::Math::tVec3f(2.0f, 0.0f, 0.0f);
    hero.mAimBlend = 0.6f;
    hero.mAiming = true;
    hero.mAimPitch = 0.5f;
    hero.fUpdateAnimParams();
    EXPECT_FLOAT_EQ(hero.mAnimParams[tHero::cAnimMoveLeftRight], 0.0f);
    EXPECT_FLOAT_EQ(hero.mAnimParams[tHero::cAnimMoveFrontBack], 0.5f);
    EXPECT_FLOAT_EQ(hero.mAnimParams[tHero::cAnimIdleRun], 2.0f);
    EXPECT_FLOAT_EQ(hero.mAnimParams[tHero::cAnimAim], 0.6f);
    EXPECT_FLOAT_EQ(hero.mAnimParams[tHero::cAnimScoped], 1.0f);
    EXPECT_FLOAT_EQ(hero.mAnimParams[tHero::cAnimAimUpDown], 0.25f);
    hero.mLocalMoveDirection = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    hero.mAiming = false;
    hero.fUpdateAnimParams();
    EXPECT_FLOAT_EQ(hero.mAnimParams[tHero::cAnimMoveLeftRight], 0.5f);
    EXPECT_FLOAT_EQ(hero.mAnimParams[tHero::cAnimMoveFrontBack], 0.5f);
    EXPECT_FLOAT_EQ(hero.mAnimParams[tHero::cAnimScoped], 0.0f);
}

// A replicated state that records what its hero tells it and, asked to advance, hands back the
// placement it was given.
class tRecordingSync : public tNetSyncComponent
{
public:
    using tNetSyncComponent::tNetSyncComponent;
    void fOnOwnerLogicEvent(const Ekr::tLogicEvent& event) override { mEvents.push_back(event.mId); }
    void fInitPlacement(const Ekr::Math::tQuatf& rotation, const Ekr::Math::tVec3f& position) override
    {
        mInitRotation = rotation;
        mInitPosition = position;
    }
    bool fAdvancePlacement(f32 dt, Ekr::Math::tQuatf& rotation, Ekr::Math::tVec3f& position) override
    {
        mAdvanced += dt;
        rotation = mRotation;
        position = mPosition;
        return true;
    }
    std::vector<u32> mEvents;
    Ekr::Math::tQuatf mInitRotation{0.0f, 0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mInitPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tQuatf mRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    f32 mAdvanced = 0.0f;
};

// The replicated state learns the spawn placement and hears every event and weapon switch; the
// authority's hero stays where its own steps put it, a copy goes where the state says and faces
// along it.
TEST_F(Heroes, TheReplicatedStateHearsTheHeroAndACopyTakesItsPlacement)
{
    const f32 h = std::sqrt(0.5f);
    Ekr::tRefCounterPtr<tRecordingSync> sync(new tRecordingSync(true));
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    auto* hero = new tUserControllableCharacterLogic();
    hero->fSetNetSync(Ekr::tRefCounterPtr<tNetSyncComponent>(sync.fGetRawPtr()));
    entity->fAcquireLogic(hero);
    // A quarter turn about +y: the forward axis becomes +x.
    Ekr::Math::tMat3f start = Ekr::Math::tMat3f::cIdentity;
    start.fSetOrientation(Ekr::Math::tVec3f(1.0f, 0.0f, 0.0f), Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f));
    start.fSetTranslation(Ekr::Math::tVec3f(3.0f, 0.0f, 4.0f));
    entity->fMoveToXForm(start);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mHeroes.push_back(entity);
    EXPECT_NEAR(std::fabs(sync->mInitRotation.fDot(Ekr::Math::tQuatf(0.0f, h, 0.0f, h))), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(sync->mInitPosition.x, 3.0f);
    EXPECT_FLOAT_EQ(sync->mInitPosition.z, 4.0f);

    hero->fHandleLogicEvent(Ekr::tLogicEvent(tUserControllableCharacterLogic::GAME_EVENT_USER_CONTROL_BEGIN));
    hero->fSwitchWeapons();
    EXPECT_EQ(sync->mEvents, (std::vector<u32>{tUserControllableCharacterLogic::GAME_EVENT_USER_CONTROL_BEGIN,
                                               tUserControllableCharacterLogic::GAME_EVENT_SWITCH_WEAPONS}));

    // A half turn about +y at (7, 1, 2): forward -z.
    sync->mRotation = Ekr::Math::tQuatf(0.0f, 1.0f, 0.0f, 0.0f);
    sync->mPosition = Ekr::Math::tVec3f(7.0f, 1.0f, 2.0f);
    hero->fMoveST(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(sync->mAdvanced, 0.0f) << "the authority moves itself";
    EXPECT_NEAR(entity->fGetPosition().x, 3.0f, 1e-5f);
    EXPECT_NEAR(hero->mFacing.x, 1.0f, 1e-5f);
    sync->fSetAuthority(false);
    hero->fMoveST(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(sync->mAdvanced, 1.0f / 30.0f);
    EXPECT_NEAR(entity->fGetPosition().x, 7.0f, 1e-5f);
    EXPECT_NEAR(entity->fGetPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(entity->fGetPosition().z, 2.0f, 1e-5f);
    EXPECT_NEAR(hero->mFacing.z, -1.0f, 1e-5f);
    EXPECT_NEAR(hero->mFacing.x, 0.0f, 1e-5f);
}

// At spawn the secondary and grenade banks get their reserves (30 here) while the primary keeps
// its unlimited one; the debug switch makes the hero the debug focus.
TEST_F(Heroes, SpawnGivesBanksOneAndTwoTheirReservesAndMayTakeTheDebugFocus)
{
    const Ekr::tScopedDevVar focus("Gameplay_Character_AlwaysDebugHero", "true");
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mClipSize = 5;
    desc->mPoolSize = 30;
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    auto* hero = new tUserControllableCharacterLogic();
    entity->fAcquireLogic(hero);
    tWeaponStation& station = *hero->fWeaponStation(0);
    for (u32 b = 0; b < 3; ++b)
    {
        tWeaponBank* bank = station.fEnsureBank(b);
        ASSERT_NE(bank->fAddWeapon(*desc, Ekr::tStringPtr(), false), nullptr);
        bank->fWeapon(0).fSetPool(tWeapon::cUnlimitedPool);
    }
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mHeroes.push_back(entity);
    EXPECT_EQ(Ekr::tDebugFocus::fEntity(), entity.fGetRawPtr());
    Ekr::tDebugFocus::fSetEntity(nullptr);
    ASSERT_EQ(station.fBankCount(), 3u);
    EXPECT_FLOAT_EQ(station.fBankPtr(0)->fWeapon(0).fPoolCount(), tWeapon::cUnlimitedPool);
    EXPECT_FLOAT_EQ(station.fBankPtr(1)->fWeapon(0).fPoolCount(), 30.0f);
    EXPECT_FLOAT_EQ(station.fBankPtr(2)->fWeapon(0).fPoolCount(), 30.0f);
}

// Switching weapons sets the aim pitch limits to +-45 degrees and hands the camera the current
// weapon's camera tuning, word for word; without a weapon the camera keeps its aim values.
TEST_F(Heroes, SwitchingWeaponsHandsTheCameraTheWeaponsTuning)
{
    constexpr f32 deg = 3.14159265f / 180.0f;
    tUserControllableCharacterLogic& hero = fHero();
    hero.mCamera.mParams.mKickDuration = 0.5f;
    hero.fSwitchWeapons();
    EXPECT_NEAR(hero.mCamera.mPitchMin, -45.0f * deg, 1e-6f);
    EXPECT_NEAR(hero.mCamera.mPitchMax, 45.0f * deg, 1e-6f);
    EXPECT_FLOAT_EQ(hero.mCamera.mParams.mKickDuration, 0.5f) << "no weapon, no tuning";

    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    tUnitCameraTuning& tuning = desc->mCamera;
    for (u32 k = 0; k < 4; ++k)
    {
        tuning.mFirstBlock[k] = Ekr::Math::tVec2f(1.0f + k, 11.0f + k);
        tuning.mSecondBlock[k] = Ekr::Math::tVec2f(21.0f + k, 31.0f + k);
    }
    tuning.mThirdPair = Ekr::Math::tVec2f(41.0f, 42.0f);
    tuning.mFourthPair = Ekr::Math::tVec2f(43.0f, 44.0f);
    tuning.mTailAngles = Ekr::Math::tVec4f(-0.1f, -0.2f, 0.3f, 0.4f);
    tuning.mTailValue = 0.75f;
    tuning.mTailCount = 1;
    // The switch goes from the first bank, of a plain weapon, to the second, of the tuned one.
    tWeaponDescPtr plain = tWeaponDesc::fCreate();
    ASSERT_NE(hero.fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*plain, Ekr::tStringPtr(), false), nullptr);
    ASSERT_NE(hero.fWeaponStation(0)->fEnsureBank(1)->fAddWeapon(*desc, Ekr::tStringPtr(), false), nullptr);
    hero.fSwitchWeapons();
    ASSERT_EQ(hero.fCurrentWeapon(), &hero.fWeaponStation(0)->fBankPtr(1)->fWeapon(0));
    const tUnitAimParams& aim = hero.mCamera.mParams;
    const auto pairs = [](const tUnitAimParams::tBlock& b) {
        return std::vector<f32>{b.mTurnRate.mYaw,     b.mTurnRate.mPitch,     b.mMaxTurnRate.mYaw,
                                b.mMaxTurnRate.mPitch, b.mAcceleration.mYaw, b.mAcceleration.mPitch,
                                b.mQuadratic.mYaw,    b.mQuadratic.mPitch};
    };
    EXPECT_EQ(pairs(aim.mBlocks[0]), (std::vector<f32>{1, 11, 2, 12, 3, 13, 4, 14}));
    EXPECT_EQ(pairs(aim.mBlocks[1]), (std::vector<f32>{21, 31, 22, 32, 23, 33, 24, 34}));
    EXPECT_EQ((std::vector<f32>{aim.mSway[0].mAmplitude, aim.mSway[0].mFrequency, aim.mSway[1].mAmplitude,
                                aim.mSway[1].mFrequency}),
              (std::vector<f32>{41, 42, 43, 44}));
    EXPECT_EQ((std::vector<f32>{aim.mKickMin.mYaw, aim.mKickMin.mPitch, aim.mKickMax.mYaw, aim.mKickMax.mPitch}),
              (std::vector<f32>{-0.1f, -0.2f, 0.3f, 0.4f}));
    EXPECT_FLOAT_EQ(aim.mKickDuration, 0.75f);
    EXPECT_EQ(aim.mKickCumulative, 1);
    EXPECT_NEAR(hero.mCamera.mPitchMax, 45.0f * deg, 1e-6f);
}

// The motion map's weapon switch follows the current weapon's animation kind and clears to -1;
// the hero's radial menu is the options menu set up with the unit and the player.
TEST_F(Heroes, TheWeaponSwitchFollowsTheWeaponAndTheMenuIsSetUpForThePlayer)
{
    tUserControllableCharacterLogic& hero = fHero();
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mAnimKind = 3;
    tWeaponBank* bank = hero.fWeaponStation(0)->fEnsureBank(0);
    ASSERT_NE(bank->fAddWeapon(*desc, Ekr::tStringPtr(), false), nullptr);
    Ekr::Anim::tMotionContext weaponKind(tUserControllableCharacterLogic::cWeaponSwitchId);
    hero.mWeaponSwitch = &weaponKind;
    hero.fRefreshWeaponEnables();
    EXPECT_EQ(weaponKind.fValue(), 3);
    hero.fClearWeaponEnables();
    EXPECT_EQ(weaponKind.fValue(), -1);
    hero.mWeaponSwitch = nullptr;

    bool asked = false;
    mHost.mOptionsMenuScript = [&]
    {
        asked = true;
        return Ekr::tResourcePtr();
    };
    const Gui::tRadialMenuPtr menu = hero.fCreateMenu(*mPlayer);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(asked);
    EXPECT_EQ(menu->fController(), &mPlayer->fGameController());
    EXPECT_EQ(menu->fCallText(), "DefaultSetup(object)");
}

// A jump leaves the ground upward at 5.8 on top of the velocity, the controller probing for no
// ground for 0.1 s; the leg targets are made planting the feet.
TEST_F(Heroes, AJumpLeavesTheGroundAndTheLegsStartPlanted)
{
    tUserControllableCharacterLogic& hero = fHero();
    EXPECT_TRUE(hero.fIKLegs().fEnabled());
    hero.fPhysics().mVelocity = Ekr::Math::tVec3f(2.0f, 0.0f, 0.0f);
    hero.fRequestJump();
    const f32 dt = 1.0f / 30.0f;
    hero.fPhysicsMT(dt);
    EXPECT_FALSE(hero.fJumpRequested());
    const Ekr::Physics::tCharacter& physics = hero.fPhysics();
    EXPECT_FLOAT_EQ(physics.mGroundCheckDelay, 0.1f);
    EXPECT_TRUE(physics.fTestFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_FALLING));
    EXPECT_NEAR(physics.mVelocity.y, 5.8f + physics.mGravity * dt, 1e-4f);
    EXPECT_NEAR(physics.mVelocity.x, 2.0f, 1e-5f);
}

// A unit whose velocity is fixed: the vehicle base in the tests below.
class tMovingBase : public tUnitLogic
{
public:
    Ekr::Math::tVec3f fVelocity() const override { return Ekr::Math::tVec3f(4.0f, 0.0f, -2.0f); }
};

// The vehicle side of the base: what it is told, and a camera looking 30 degrees up and a hover
// push of 10 along +z while ridden.
class tBaseSide : public tCharacterServices
{
public:
    void fMarkVehicleBase(Ekr::tEntity& base) override { mMarked = &base; }
    void fStartVehicleBaseRide(Ekr::tEntity& /*base*/, tPlayer* player, const Ekr::Math::tMat3f& placement,
                               const Ekr::Math::tMat3f& /*facing*/) override
    {
        mRider = player;
        mPlacementY = placement.fTranslation().y;
    }
    void fEndVehicleBaseRide(Ekr::tEntity& /*base*/, tPlayer* /*player*/) override { mRider = nullptr; }
    tBaseSide()
    {
        // 30 degrees up: a turn by -30 degrees about x.
        const f32 up = 30.0f * 3.14159265f / 180.0f;
        mCamera.mOutMatrix.fSetOrientation(Ekr::Math::tVec3f(0.0f, std::sin(up), std::cos(up)),
                                           Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f));
        mCamera.mYaw = 0.75f;
    }
    tUnitCameraState* fVehicleBaseCamera(Ekr::tEntity& /*base*/) override { return &mCamera; }
    bool fVehicleBaseAcceleration(const Ekr::tEntity& /*base*/, f32 dt,
                                  Ekr::Math::tVec3f& acceleration) override
    {
        mDt = dt;
        acceleration = Ekr::Math::tVec3f(0.0f, 0.0f, 10.0f);
        return true;
    }
    void fClearVehicleBaseRequest(Ekr::tEntity& base) override
    {
        mCleared += &base == mMarked ? 1u : 0u;
    }
    tUnitCameraState mCamera;
    f32 mDt = 0.0f;
    Ekr::u32 mCleared = 0;
    Ekr::tEntity* mMarked = nullptr;
    tPlayer* mRider = nullptr;
    f32 mPlacementY = 0.0f;
};

// Carried, the base hangs at the mount and follows it; a request rides it (the soldier under the
// base, both told, physics off, half the base's velocity, the aim pitch and the smoothed push from
// the base), the next one ends the ride (back on the level, facing the base's forward flattened,
// physics on). A jump request is the ride's then.
TEST_F(Heroes, TheVehicleBaseIsCarriedAtItsMountAndARequestRidesIt)
{
    tBaseSide side;
    tCharacterServices::tScoped scoped(side);
    tUserControllableCharacterLogic& hero = fHero();
    Ekr::tEntity* const owner = hero.fOwnerEntity();
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    tWeapon* const weapon =
        hero.fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(), false);
    ASSERT_NE(weapon, nullptr);
    Ekr::tRefCounterPtr<Ekr::tEntity> mount(new Ekr::tEntity());
    mount->fSetName(Ekr::tStringPtr("targetOffset"));
    mount->fAttachAndSpawn(owner);
    Ekr::Math::tMat3f above = Ekr::Math::tMat3f::cIdentity;
    above.fSetTranslation(Ekr::Math::tVec3f(0.0f, 2.0f, 0.0f));
    mount->fSetParentRelativeXForm(above);

    Ekr::tRefCounterPtr<Ekr::tEntity> base(new Ekr::tEntity());
    base->fAcquireLogic(new tMovingBase());
    base->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mHeroes.push_back(base);
    // Tipped forward and down: its forward flattened is +z.
    Ekr::Math::tMat3f tipped = Ekr::Math::tMat3f::cIdentity;
    const f32 h = std::sqrt(0.5f);
    tipped.fSetOrientation(Ekr::Math::tVec3f(0.0f, -h, h), Ekr::Math::tVec3f(0.0f, h, h));
    owner->fMoveTo(Ekr::Math::tVec3f(5.0f, 0.0f, 1.0f));
    hero.fCarryVehicleBase(base.fGetRawPtr());
    ASSERT_NE(hero.fVehicleBase(), nullptr);
    EXPECT_EQ(side.mMarked, base.fGetRawPtr());
    EXPECT_NEAR(base->fGetPosition().y, 2.0f, 1e-5f);
    owner->fMoveTo(Ekr::Math::tVec3f(6.0f, 0.0f, 1.0f));
    hero.fThinkST(1.0f / 30.0f);
    EXPECT_NEAR(base->fGetPosition().x, 6.0f, 1e-5f) << "the carried base follows its mount";

    hero.fRequestJump();
    hero.fPhysicsMT(1.0f / 30.0f);
    EXPECT_TRUE(hero.fJumpRequested()) << "the ride's request waits for the think step";
    hero.fThinkST(1.0f / 30.0f);
    EXPECT_TRUE(hero.fVehicleBaseStarted());
    EXPECT_EQ(owner->fParent(), base.fGetRawPtr());
    EXPECT_NEAR(hero.mParentRelativeXform.fTranslation().y, -2.0f, 1e-5f);
    EXPECT_EQ(mRequests->fCount(tUserControllableCharacterLogic::GAME_EVENT_CONTROL_OVERRIDE_BEGIN), 1u);
    EXPECT_TRUE(hero.fPhysics().fTestFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_DISABLE));
    EXPECT_NEAR(hero.fPhysics().mVelocity.x, 2.0f, 1e-5f);
    EXPECT_NEAR(hero.fPhysics().mVelocity.z, -1.0f, 1e-5f);
    EXPECT_EQ(weapon->fInstanceParams().mOwnerEntity.fGetEntity(), base.fGetRawPtr())
        << "fires from the base";
    EXPECT_EQ(side.mRider, mPlayer.fGetRawPtr());
    EXPECT_NEAR(side.mPlacementY, 2.0f, 1e-5f);
    // 30 degrees up of a 45 degree limit; 0.2 of the push of 10.
    EXPECT_NEAR(hero.fAimPitch(), -30.0f / 45.0f, 1e-4f);
    EXPECT_NEAR(hero.fParentSprungMass().z, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(side.mDt, 1.0f / 30.0f);
    EXPECT_EQ(side.mCleared, 2u) << "the base's request flag is cleared every think step";

    base->fMoveToXForm(tipped);
    hero.fRequestJump();
    hero.fThinkST(1.0f / 30.0f);
    EXPECT_FALSE(hero.fVehicleBaseStarted());
    EXPECT_NE(owner->fParent(), base.fGetRawPtr());
    EXPECT_EQ(mRequests->fCount(tUserControllableCharacterLogic::GAME_EVENT_CONTROL_OVERRIDE_END), 1u);
    EXPECT_FALSE(hero.fPhysics().fTestFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_DISABLE));
    EXPECT_NEAR(hero.mFacing.z, 1.0f, 1e-5f);
    EXPECT_NEAR(hero.mFacing.y, 0.0f, 1e-5f);
    EXPECT_EQ(weapon->fInstanceParams().mOwnerEntity.fGetEntity(), owner);
    EXPECT_EQ(side.mRider, nullptr);
    EXPECT_FLOAT_EQ(hero.mCamera.mYaw, 0.75f) << "the soldier's camera takes the base's";
    hero.fSetVehicleBaseSpawned(false);
    EXPECT_EQ(hero.fVehicleBase(), nullptr);
    EXPECT_EQ(hero.fVehicleBaseEntity(), nullptr);
}
} // namespace
} // namespace Gav
