#include "game/vehicle/tVehicleLogic.hpp"

#include "game/world/path/tRoadTestLevel_test.hpp"

#include "engine/fx/tFxSystem.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

// A vehicle whose body moves at a set velocity everywhere, with top speed 10.
class tMovingVehicle : public tVehicleLogic
{
public:
    tVec3f fVelocity() const override { return mMoving; }
    tVec3f fVelocityAtPoint(const tVec3f&) const override { return mMoving; }
    f32 fTopSpeed() const override { return 10.0f; }
    tVec3f mMoving{0.0f, 0.0f, 0.0f};
};

class VehicleSteps : public tRoadTestLevel
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        mUnitHost.mPostAudioEvent = [this](tUnitLogic&, u32 id) { mAudio.push_back(id); };
        mUnitHost.mInsideTeamArea = [this](Ekr::s32, const tVec3f& at) { return at.x < mAreaEdge; };
    }
    void TearDown() override
    {
        mVehicles.clear();
        tRoadTestLevel::TearDown();
    }

    // A live vehicle of team 1 at the point, with the game tags, its nose along +x when asked;
    // each motion list named gets an effect system child.
    tMovingVehicle& fVehicle(const tVec3f& at, u32 tags = 0, bool noseAlongX = false,
                             std::initializer_list<Ekr::s32> motionFx = {})
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tMat3f xform = tMat3f::cIdentity;
        if (noseAlongX)
        {
            xform.fSetOrientation(tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f));
        }
        xform.fSetTranslation(at);
        entity->fMoveToXForm(xform);
        entity->fAddGameTags(tags);
        for (const Ekr::s32 list : motionFx)
        {
            Ekr::tRefCounterPtr<Ekr::Effects::tFxSystem> fx(new Ekr::Effects::tFxSystem());
            fx->fSetEnumValue(tVehicleLogic::cEnumVehicleMotionFx, list);
            fx->fReparent(entity.fGetRawPtr());
        }
        tMovingVehicle* vehicle = new tMovingVehicle();
        vehicle->fSetTeam(1);
        entity->fAcquireLogic(vehicle);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        vehicle->fSetHitPoints(10.0f);
        mVehicles.push_back(entity);
        return *vehicle;
    }
    static f32 fEmission(const tVehicleLogic& vehicle, Ekr::s32 list)
    {
        return vehicle.fMotionFx(static_cast<u32>(list))[0]->fEmissionPercent();
    }
    static void fFrame(tVehicleLogic& vehicle, f32 dt)
    {
        vehicle.fActST(dt);
        vehicle.fCollideMT(dt);
        vehicle.fPhysicsMT(dt);
        vehicle.fMoveST(dt);
        vehicle.fThinkST(dt);
    }

    std::vector<u32> mAudio;
    f32 mAreaEdge = 1000.0f;
    tFakeUnitServices mUnitHost;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mVehicles;
};
} // namespace

// A parking point's name is its wait in whole seconds; any other name ends the road.
TEST(VehicleParking, OnlyANameOfDigitsIsAWait)
{
    const struct
    {
        const char* mName;
        f32 mSeconds;
    } cases[] = {{"12", 12.0f}, {"007", 7.0f}, {"0", 0.0f},  {"1.5", -1.0f},
                 {"x", -1.0f},  {"", -1.0f},   {"-3", -1.0f}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(tVehicleLogic::fParkSeconds(c.mName), c.mSeconds) << c.mName;
    }
    EXPECT_EQ(tVehicleLogic::fParkSeconds(nullptr), -1.0f);
}

// At a FLAG_PARK_VEHICLE point named "12" the path waits 12 s and the vehicle's home moves
// there; then it drives on. A point named "x" ends the road.
TEST_F(VehicleSteps, AParkingPointStopsTheRoadForItsSecondsAndMovesTheHome)
{
    Ekr::tPathEntity* a = fPoint("a", {0, 0, 0});
    Ekr::tPathEntity* park = fPoint("12", {0, 0, 10});
    Ekr::tPathEntity* c = fPoint("c", {0, 0, 20});
    park->fAddGameTags(tVehicleLogic::cTagParkVehicle);
    a->fLinkNext(*park);
    park->fLinkNext(*c);
    tMovingVehicle& vehicle = fVehicle(tVec3f(3.0f, 0.0f, 4.0f));
    EXPECT_EQ(vehicle.fHomeXForm().fTranslation(), tVec3f(3.0f, 0.0f, 4.0f));
    tUnitPath& path = *vehicle.fUnitPath();
    path.fAppendSegment(fEntry(a));
    path.fStartPathSequence();
    ASSERT_EQ(path.fPathMode(), tUnitPath::PATH_MODE_FOLLOW);

    vehicle.fOwnerEntity()->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));
    vehicle.fOnWaypointReached(park, nullptr);
    EXPECT_EQ(path.fPathMode(), tUnitPath::PATH_MODE_STOP);
    EXPECT_EQ(vehicle.fParkTimeLeft(), 12.0f);
    EXPECT_EQ(vehicle.fHomeXForm().fTranslation(), tVec3f(0.0f, 0.0f, 10.0f));
    // 11.5 s in steps of 0.5: still parked; the 24th half second ends the wait.
    for (u32 i = 0; i < 23; ++i)
    {
        vehicle.fActST(0.5f);
    }
    EXPECT_EQ(path.fPathMode(), tUnitPath::PATH_MODE_STOP);
    vehicle.fActST(0.5f);
    EXPECT_EQ(path.fPathMode(), tUnitPath::PATH_MODE_FOLLOW);
    EXPECT_GT(path.fRingCount(), 0u);
    // The same point again, right after: handled once, it parks no more.
    vehicle.fOnWaypointReached(park, nullptr);
    EXPECT_EQ(vehicle.fParkTimeLeft(), 0.0f);
    EXPECT_EQ(path.fPathMode(), tUnitPath::PATH_MODE_FOLLOW);

    // A parking point without a number ends the road where it stands.
    Ekr::tPathEntity* end = fPoint("x", {0, 0, 30});
    end->fAddGameTags(tVehicleLogic::cTagParkVehicle);
    vehicle.fOnWaypointReached(end, nullptr);
    EXPECT_EQ(path.fPathMode(), tUnitPath::PATH_MODE_STOP);
    EXPECT_EQ(path.fRingCount(), 0u);
    EXPECT_EQ(vehicle.fParkTimeLeft(), 0.0f);
}

// The level's box has no ceiling; a vehicle found outside it is destroyed, a selectable one in
// the act step that follows, any other in the think step after that, one kept from instant
// destruction never.
TEST_F(VehicleSteps, AVehicleOutOfTheLevelsBoundsIsDestroyed)
{
    const tVec3f lo(-10.0f, -1.0f, -20.0f);
    const tVec3f hi(10.0f, 5.0f, 20.0f);
    const struct
    {
        tVec3f mAt;
        bool mOut;
    } cases[] = {{{0, 1000, 0}, false}, {{10, 5, 20}, false},  {{-10, -1, -20}, false},
                 {{0, -1.5f, 0}, true}, {{10.5f, 0, 0}, true}, {{-10.5f, 0, 0}, true},
                 {{0, 0, 20.5f}, true}, {{0, 0, -20.5f}, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(tVehicleLogic::fOutsideLevelBounds(c.mAt, lo, hi), c.mOut)
            << c.mAt.x << " " << c.mAt.y << " " << c.mAt.z;
    }

    // The level's own box is (-500, -100, -500) .. (500, 100, 500).
    tMovingVehicle& high = fVehicle(tVec3f(0.0f, 400.0f, 0.0f));
    tMovingVehicle& sunk = fVehicle(tVec3f(0.0f, -101.0f, 0.0f));
    tMovingVehicle& selectable = fVehicle(tVec3f(501.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    tMovingVehicle& kept = fVehicle(tVec3f(0.0f, 0.0f, -501.0f));
    kept.fSetDontInstaDestroyOFB(true);
    for (tMovingVehicle* vehicle : {&high, &sunk, &selectable, &kept})
    {
        vehicle->fCollideMT(0.1f);
        vehicle->fActST(0.1f);
    }
    EXPECT_FALSE(high.fOutOfBounds());
    EXPECT_FALSE(high.fIsDestroyed());
    EXPECT_TRUE(selectable.fIsDestroyed());
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->fTeamUnitList(0).fCount(), 1u) << "only the selectable one joins list 0";
    EXPECT_EQ(level->fTeamUnitList(0)[0].fGetEntity(), selectable.fOwnerEntity());
    EXPECT_FALSE(sunk.fIsDestroyed());
    EXPECT_TRUE(sunk.fDestroyPending());
    EXPECT_TRUE(kept.fOutOfBounds());
    EXPECT_FALSE(kept.fDestroyPending());
    for (tMovingVehicle* vehicle : {&high, &sunk, &kept})
    {
        vehicle->fThinkST(0.1f);
    }
    EXPECT_TRUE(sunk.fIsDestroyed());
    EXPECT_FALSE(high.fIsDestroyed());
    EXPECT_FALSE(kept.fIsDestroyed());
}

// A destroyed vehicle lets its driver out; without FLAG_PARK_VEHICLE it does not come back.
// A selectable vehicle nobody drives, without a road and outside its team's area, goes.
TEST_F(VehicleSteps, DestructionEjectsTheDriverAndAnAbandonedVehicleOutsideItsAreaGoes)
{
    tMovingVehicle& jeep = fVehicle(tVec3f(0.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    const tPlayerPtr driver(new tPlayer());
    ASSERT_TRUE(jeep.fTryToUse(driver.fGetRawPtr()));
    jeep.fDestroy(true);
    EXPECT_EQ(jeep.fSeatOfPlayer(driver.fGetRawPtr()), -1);
    EXPECT_EQ(jeep.fControllingPlayer(), -1);
    EXPECT_TRUE(jeep.fNoRespawn());

    mAreaEdge = 50.0f;
    tMovingVehicle& inside = fVehicle(tVec3f(49.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    tMovingVehicle& outside = fVehicle(tVec3f(51.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    tMovingVehicle& wave = fVehicle(tVec3f(51.0f, 0.0f, 0.0f));
    tMovingVehicle& driven = fVehicle(tVec3f(51.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    const tPlayerPtr other(new tPlayer());
    ASSERT_TRUE(driven.fTryToUse(other.fGetRawPtr()));
    for (tMovingVehicle* vehicle : {&inside, &outside, &wave, &driven})
    {
        vehicle->fThinkST(0.1f);
    }
    EXPECT_FALSE(inside.fIsDestroyed());
    EXPECT_TRUE(outside.fIsDestroyed());
    EXPECT_FALSE(wave.fIsDestroyed()) << "not selectable";
    EXPECT_FALSE(driven.fIsDestroyed()) << "driven";

    // A copy of a vehicle another machine decides: neither left outside nor run out of time
    // does it go here.
    tMovingVehicle& copy = fVehicle(tVec3f(51.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    const tUnitNetSyncPtr sync(new tUnitNetSync(false));
    sync->fInterpolator().fReset(tVec3f(51.0f, 0.0f, 0.0f), Ekr::Math::tQuatf::cIdentity);
    copy.fSetNetSync(sync);
    copy.fThinkST(0.1f);
    EXPECT_FALSE(copy.fIsDestroyed());
    ASSERT_TRUE(copy.fTryToUse(other.fGetRawPtr()));
    copy.fEndUse(*other);
    ASSERT_NE(copy.fExpiryTimer(), nullptr);
    copy.fTickExpiry(20.0f);
    EXPECT_FALSE(copy.fIsDestroyed());
}

// The engine's start sounds play once; shutting down plays the stop sounds, and reaching a goal
// box shuts down. The running effects emit while the engine runs; the motion effects emit by
// the velocity along the vehicle's axes over its top speed.
TEST_F(VehicleSteps, TheEngineSoundsAndTheMotionEffectsFollowTheVehicle)
{
    tMovingVehicle& tank =
        fVehicle(tVec3f(0.0f, 0.0f, 0.0f), 0, true,
                 {tVehicleLogic::VEHICLE_MOTION_FX_PLUS_Z, tVehicleLogic::VEHICLE_MOTION_FX_MINUS_Z,
                  tVehicleLogic::VEHICLE_MOTION_FX_MINUS_Y, tVehicleLogic::VEHICLE_MOTION_FX_RUNNING});
    ASSERT_TRUE(tank.fHasDirectionalFx());
    EXPECT_EQ(tank.fMotionFx(tVehicleLogic::VEHICLE_MOTION_FX_PLUS_Y).fCount(), 0u);
    EXPECT_EQ(fEmission(tank, tVehicleLogic::VEHICLE_MOTION_FX_RUNNING), 0.0f);

    mAudio.clear();
    tank.fStartup(true);
    tank.fStartup(true);
    EXPECT_EQ(mAudio,
              (std::vector<u32>{tVehicleLogic::cAudioEngineStart, tVehicleLogic::cAudioExhaustStart}));
    EXPECT_TRUE(tank.fStarted());
    EXPECT_EQ(fEmission(tank, tVehicleLogic::VEHICLE_MOTION_FX_RUNNING), 1.0f);
    mAudio.clear();
    tank.fShutDown(false);
    EXPECT_TRUE(mAudio.empty());
    EXPECT_TRUE(tank.fStarted());
    tank.fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_REACHED_GOAL_BOX));
    EXPECT_EQ(mAudio, (std::vector<u32>{tVehicleLogic::cAudioEngineStop, tVehicleLogic::cAudioExhaustStop}));
    EXPECT_FALSE(tank.fStarted());
    EXPECT_EQ(fEmission(tank, tVehicleLogic::VEHICLE_MOTION_FX_RUNNING), 0.0f);

    // Nose along +x: 5 along x is half the top speed forward; then 20 down and 3 backward.
    tank.mMoving = tVec3f(5.0f, 0.0f, 0.0f);
    tank.fPhysicsMT(0.1f);
    EXPECT_FLOAT_EQ(fEmission(tank, tVehicleLogic::VEHICLE_MOTION_FX_PLUS_Z), 0.5f);
    EXPECT_FLOAT_EQ(fEmission(tank, tVehicleLogic::VEHICLE_MOTION_FX_MINUS_Z), 0.0f);
    EXPECT_FLOAT_EQ(fEmission(tank, tVehicleLogic::VEHICLE_MOTION_FX_MINUS_Y), 0.0f);
    tank.mMoving = tVec3f(-3.0f, -20.0f, 7.0f);
    tank.fPhysicsMT(0.1f);
    EXPECT_FLOAT_EQ(fEmission(tank, tVehicleLogic::VEHICLE_MOTION_FX_PLUS_Z), 0.0f);
    EXPECT_FLOAT_EQ(fEmission(tank, tVehicleLogic::VEHICLE_MOTION_FX_MINUS_Z), 0.3f);
    EXPECT_FLOAT_EQ(fEmission(tank, tVehicleLogic::VEHICLE_MOTION_FX_MINUS_Y), 1.0f) << "2 clamped to 1";

    // Removed, the engine stops first (the unit's own removal sounds follow).
    mAudio.clear();
    tank.fOwnerEntity()->fDeleteImmediate();
    ASSERT_GE(mAudio.size(), 2u);
    EXPECT_EQ(std::vector<u32>(mAudio.begin(), mAudio.begin() + 2),
              (std::vector<u32>{tVehicleLogic::cAudioEngineStop, tVehicleLogic::cAudioExhaustStop}));
}

// The crusher volumes crush only while the vehicle moves at 0.05 or more.
TEST_F(VehicleSteps, TheCrusherWorksFromTheMinimumCrushSpeed)
{
    tMovingVehicle& tank = fVehicle(tVec3f(0.0f, 0.0f, 0.0f));
    tank.fSetShouldUpdateCrusherVolumes(true);
    tank.fMoveST(0.1f);
    EXPECT_FALSE(tank.fCrusherEnabled()) << "standing still";
    tank.mMoving = tVec3f(0.0f, 0.0f, 0.05f);
    tank.fMoveST(0.1f);
    EXPECT_TRUE(tank.fCrusherEnabled());
    tank.mMoving = tVec3f(0.0f, 0.0f, 0.049f);
    tank.fMoveST(0.1f);
    EXPECT_FALSE(tank.fCrusherEnabled());

    // A boost lasts Gameplay_Vehicle_BoostTime (1 s) of think steps.
    EXPECT_EQ(tank.fBoostFraction(), 0.0f);
    tank.fStartBoostTime();
    EXPECT_EQ(tank.fBoostFraction(), 1.0f);
    fFrame(tank, 0.25f);
    EXPECT_FLOAT_EQ(tank.fBoostFraction(), 0.75f);
    fFrame(tank, 1.0f);
    EXPECT_EQ(tank.fBoostFraction(), 0.0f);
}
} // namespace Gav

#include "game/world/breakable/tBreakableLogic.hpp"

#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tDriveThroughBoxEntity.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"

namespace Gav
{
namespace
{
// Records what the collision test hands it.
class tCollidingVehicle : public tMovingVehicle
{
public:
    tVec3f fCollisionResponse(tUnitLogic* hit, const Ekr::Physics::tContact&, f32 strength,
                              bool& handled) override
    {
        mResponses.push_back(hit);
        mStrength = strength;
        handled = false;
        return tVec3f(0.0f, 0.0f, 0.0f);
    }
    void fOnBlockingContact(f32, const Ekr::Physics::tContact&) override { ++mBlocking; }
    std::vector<tUnitLogic*> mResponses;
    f32 mStrength = 0.0f;
    u32 mBlocking = 0;
};
} // namespace

// The box side a contact meets: x when |z / x| <= 0.95, else z, each signed.
TEST(VehicleCollision, AContactTakesTheBoxSideItMeets)
{
    const tVec3f x(1.0f, 0.0f, 0.0f);
    const tVec3f z(0.0f, 0.0f, 1.0f);
    const struct
    {
        f32 mX;
        f32 mZ;
        tVec3f mNormal;
    } cases[] = {{1.0f, 0.5f, x}, {0.5f, 1.0f, z},  {-1.0f, 0.2f, -x}, {0.2f, -1.0f, -z},
                 {0.0f, 1.0f, z}, {1.0f, 0.95f, x}, {1.0f, 0.96f, z},  {-1.0f, -0.9f, -x}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(tVehicleLogic::fBoxSideNormal(c.mX, c.mZ, x, z), c.mNormal) << c.mX << " " << c.mZ;
    }
}

// The box (-1, -1, -2) .. (1, 1, 2) moving at 10 along z for 0.1 s reaches 3 and meets a wall
// from 2.5 on: only when the test is on and asked for (AI check or a driver). A wall of the
// vehicle's own UNIT_TYPE is passed over; a pickup is only listed, a breakable only remembered;
// with a driver the unanswered contact blocks.
TEST_F(VehicleSteps, TheSweptBoxMeetsWhatLiesOnItsWay)
{
    tCollidingVehicle* vehicle = new tCollidingVehicle();
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    vehicle->fSetUnitType(UNIT_TYPE_VEHICLE);
    entity->fAcquireLogic(vehicle);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    entity->fSetEnumValue(2, UNIT_TYPE_VEHICLE);
    mVehicles.push_back(entity);
    vehicle->fCollisionBox() = Ekr::Math::tAabbf(tVec3f(-1.0f, -1.0f, -2.0f), tVec3f(1.0f, 1.0f, 2.0f));
    vehicle->mMoving = tVec3f(0.0f, 0.0f, 10.0f);

    const auto fWall = [&](f32 x, Ekr::tEntity* parent)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> wall(new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(tVec3f(x - 0.5f, -1.0f, 2.5f), tVec3f(x + 0.5f, 1.0f, 3.5f)), false));
        wall->fAttachAndSpawn(parent != nullptr ? parent : &mSceneGraph->fRootEntity());
        mKept.push_back(wall);
        return wall.fGetRawPtr();
    };
    Ekr::tEntity* const plain = fWall(0.0f, nullptr);
    vehicle->fCollideMT(0.1f);
    EXPECT_TRUE(vehicle->fLastContacts().empty()) << "the test is off";
    vehicle->fScriptFlags().mDoCollisionTest = true;
    vehicle->fCollideMT(0.1f);
    EXPECT_TRUE(vehicle->fLastContacts().empty()) << "nobody asked for the query";
    vehicle->fScriptFlags().mAICheckForCollisions = true;
    vehicle->mMoving = tVec3f(0.0f, 0.0f, 0.0f);
    vehicle->fCollideMT(0.1f);
    EXPECT_TRUE(vehicle->fLastContacts().empty()) << "standing, 0.5 short even with the 0.25";
    vehicle->mMoving = tVec3f(0.0f, 0.0f, 10.0f);
    vehicle->fCollideMT(0.1f);
    ASSERT_EQ(vehicle->fLastContacts().size(), 1u);
    EXPECT_EQ(vehicle->fLastContacts()[0].mNormal, tVec3f(0.0f, 0.0f, -1.0f))
        << "the front, back into the box";
    ASSERT_EQ(vehicle->mResponses.size(), 1u);
    EXPECT_EQ(vehicle->mResponses[0], nullptr) << "a wall is no unit";
    EXPECT_EQ(vehicle->mStrength, 10.0f);
    EXPECT_EQ(vehicle->mBlocking, 0u) << "nobody drives";
    plain->fAddGameTags(tVehicleLogic::cTagStopAI);
    vehicle->fCollideMT(0.1f);
    EXPECT_EQ(vehicle->mBlocking, 1u) << "a FLAG_STOP_AI wall blocks the AI's vehicle too";
    plain->fRemoveGameTagsRecursive(tVehicleLogic::cTagStopAI);
    vehicle->mBlocking = 0;

    // A second vehicle's wall, a pickup and a breakable side by side.
    Ekr::tEntity* same = fWall(0.0f, nullptr);
    same->fSetEnumValue(2, UNIT_TYPE_VEHICLE);
    const auto fUnitWall = [&](f32 x, tUnitLogic* unit)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> holder(new Ekr::tEntity());
        holder->fAcquireLogic(unit);
        holder->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKept.push_back(holder);
        fWall(x, holder.fGetRawPtr());
    };
    tUnitLogic* pickup = new tUnitLogic();
    pickup->fSetUnitType(UNIT_TYPE_PICKUP);
    fUnitWall(0.5f, pickup);
    fUnitWall(-0.5f, new tBreakableLogic());
    vehicle->mResponses.clear();
    vehicle->fCollideMT(0.1f);
    EXPECT_EQ(vehicle->fLastContacts().size(), 3u) << "the plain wall, the pickup, the breakable";
    EXPECT_EQ(vehicle->mResponses.size(), 1u) << "only the plain wall";
    ASSERT_EQ(vehicle->fUnitsMet().size(), 1u);
    EXPECT_EQ(vehicle->fUnitsMet()[0].fGetEntity()->fLogic(), pickup);
    EXPECT_EQ(vehicle->fTouchedBreakables().size(), 1u);

    // A wall kept for driven vehicles: passed over by the AI, met by a driver; one kept for
    // infantry is never met.
    Ekr::tEntity* forDrivers = fWall(0.0f, nullptr);
    forDrivers->fSetEnumValue(101, FILTERED_COLLISION_VEHICLE);
    Ekr::tEntity* forInfantry = fWall(0.0f, nullptr);
    forInfantry->fSetEnumValue(101, FILTERED_COLLISION_INFANTRY);
    vehicle->fCollideMT(0.1f);
    EXPECT_EQ(vehicle->fLastContacts().size(), 3u) << "under AI neither kept wall";

    const tPlayerPtr driver(new tPlayer());
    vehicle->fScriptFlags().mAICheckForCollisions = false;
    vehicle->fSetHitPoints(10.0f);
    ASSERT_TRUE(vehicle->fTryToUse(driver.fGetRawPtr()));
    vehicle->mResponses.clear();
    vehicle->fCollideMT(0.1f);
    EXPECT_EQ(vehicle->fLastContacts().size(), 4u) << "the drivers' wall too";
    EXPECT_EQ(vehicle->mResponses.size(), 2u);
    EXPECT_EQ(vehicle->mBlocking, 2u);
}

// A fence that gives way, its front at 1.8, inside the box (-1, -1, -2) .. (1, 1, 2) swept
// for 0.1 s: driven through at 10 it takes the velocity once and is no obstacle; at 1.0 (at
// most 2.0) it is disturbed and still met as a wall.
TEST_F(VehicleSteps, AShapeThatGivesWayIsDisturbedAndOnlyBlocksACrawl)
{
    // Each run on a lane of its own.
    const auto fRun = [&](f32 speed, f32 lane)
    {
        tCollidingVehicle* vehicle = new tCollidingVehicle();
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(tVec3f(lane, 0.0f, 0.0f));
        entity->fAcquireLogic(vehicle);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mVehicles.push_back(entity);
        vehicle->fCollisionBox() = Ekr::Math::tAabbf(tVec3f(-1.0f, -1.0f, -2.0f), tVec3f(1.0f, 1.0f, 2.0f));
        vehicle->fScriptFlags().mDoCollisionTest = true;
        vehicle->fScriptFlags().mAICheckForCollisions = true;
        vehicle->mMoving = tVec3f(0.0f, 0.0f, speed);
        Ekr::tDriveThroughBoxEntity* fence = new Ekr::tDriveThroughBoxEntity(
            Ekr::Math::tAabbf(tVec3f(lane - 0.5f, -1.0f, 1.8f), tVec3f(lane + 0.5f, 1.0f, 2.8f)), false);
        Ekr::tRefCounterPtr<Ekr::tEntity> held(fence);
        Ekr::tRefCounterPtr<Ekr::tEntity> plank(new Ekr::tEntity());
        plank->fReparent(fence);
        fence->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKept.push_back(held);
        vehicle->fCollideMT(0.1f);
        vehicle->fCollideMT(0.1f);
        return std::make_pair(vehicle, fence);
    };
    const auto [fast, fastFence] = fRun(10.0f, 0.0f);
    EXPECT_TRUE(fastFence->fHit());
    EXPECT_EQ(fastFence->fHitVelocity(), tVec3f(0.0f, 0.0f, 10.0f));
    ASSERT_EQ(fastFence->fDisturbedParts().size(), 1u) << "the first velocity only";
    EXPECT_TRUE(fast->fLastContacts().empty());
    EXPECT_TRUE(fast->mResponses.empty());

    const auto [slow, slowFence] = fRun(1.0f, 100.0f);
    EXPECT_EQ(slowFence->fHitVelocity(), tVec3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(slow->fLastContacts().size(), 1u);
    EXPECT_EQ(slow->mResponses.size(), 2u) << "once per test";
}

// The test's debug drawing, only while Debug_Vehicle_DrawCollisionDetection is on: an AI vehicle
// with the forward probe meeting one wall draws the probe, the swept box and two lines for the
// contact.
TEST_F(VehicleSteps, TheCollisionTestDrawsItsProbeBoxAndContactsWhenAsked)
{
    tCollidingVehicle* vehicle = new tCollidingVehicle();
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fAcquireLogic(vehicle);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mVehicles.push_back(entity);
    vehicle->fCollisionBox() = Ekr::Math::tAabbf(tVec3f(-1.0f, -1.0f, -2.0f), tVec3f(1.0f, 1.0f, 2.0f));
    vehicle->fScriptFlags().mDoCollisionTest = true;
    vehicle->fScriptFlags().mAICheckForCollisions = true;
    vehicle->fSetForwardProbe(true);
    vehicle->mMoving = tVec3f(0.0f, 0.0f, 10.0f);
    Ekr::tRefCounterPtr<Ekr::tEntity> wall(
        new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-0.5f, -1.0f, 2.5f), tVec3f(0.5f, 1.0f, 3.5f)), false));
    wall->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mKept.push_back(wall);

    Ekr::tDebugDraw draw;
    Ekr::tDebugDraw* const before = Ekr::tDebugDraw::fInstance();
    Ekr::tDebugDraw::fSetInstance(&draw);
    vehicle->fCollideMT(0.1f);
    EXPECT_EQ(draw.fCounts().mLines + draw.fCounts().mSpheres + draw.fCounts().mOrientedBoxes, 0u);
    {
        const Ekr::tScopedDevVar on("Debug_Vehicle_DrawCollisionDetection", "true");
        vehicle->fCollideMT(0.1f);
    }
    Ekr::tDebugDraw::fSetInstance(before);
    ASSERT_EQ(vehicle->fLastContacts().size(), 1u);
    EXPECT_EQ(draw.fCounts().mSpheres, 1u);
    EXPECT_EQ(draw.fCounts().mOrientedBoxes, 1u);
    EXPECT_EQ(draw.fCounts().mLines, 2u);
    EXPECT_EQ(vehicle->fDebugColour().w, 0.75f);
}

// The swept box (as above) meets a soldier's wall ahead, far from the crusher volume at the
// back: the soldier goes to the crusher entity list and to the collision response. Below
// Gameplay_Vehicles_MinCrushVelocity the act step crushes nobody; moving at 10 it destroys the
// soldier (no crusher weapon); a vehicle without crusher volumes crushes nobody at any speed.
// Each act step leaves the list empty.
TEST_F(VehicleSteps, TheUnitsTheSweptBoxMeetsGoToTheCrusher)
{
    const auto fTank = [&](bool volumes)
    {
        tCollidingVehicle* vehicle = new tCollidingVehicle();
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        if (volumes)
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> crusher(new Ekr::tEntity());
            crusher->fSetName(Ekr::tStringPtr("crusher"));
            crusher->fMoveTo(tVec3f(0.0f, 0.0f, -2.0f));
            crusher->fReparent(entity.fGetRawPtr());
        }
        vehicle->fSetTeam(1);
        entity->fAcquireLogic(vehicle);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        vehicle->fSetHitPoints(10.0f);
        mVehicles.push_back(entity);
        vehicle->fCollisionBox() = Ekr::Math::tAabbf(tVec3f(-1.0f, -1.0f, -2.0f), tVec3f(1.0f, 1.0f, 2.0f));
        vehicle->fScriptFlags().mDoCollisionTest = true;
        vehicle->fScriptFlags().mAICheckForCollisions = true;
        return vehicle;
    };
    const auto fSoldier = [&]()
    {
        tUnitLogic* soldier = new tUnitLogic();
        soldier->fSetUnitType(UNIT_TYPE_INFANTRY);
        soldier->fSetTeam(2);
        Ekr::tRefCounterPtr<Ekr::tEntity> holder(new Ekr::tEntity());
        holder->fAcquireLogic(soldier);
        holder->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        soldier->fSetHitPoints(10.0f);
        Ekr::tRefCounterPtr<Ekr::tEntity> wall(new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(tVec3f(-0.5f, -1.0f, 2.5f), tVec3f(0.5f, 1.0f, 3.5f)), false));
        wall->fAttachAndSpawn(holder.fGetRawPtr());
        mKept.push_back(holder);
        return std::pair<tUnitLogic*, Ekr::tEntity*>(soldier, holder.fGetRawPtr());
    };
    const auto fRunInto = [](tCollidingVehicle& tank, f32 speed)
    {
        tank.mMoving = tVec3f(0.0f, 0.0f, speed);
        tank.fMoveST(0.1f);
        tank.mMoving = tVec3f(0.0f, 0.0f, 10.0f);
        tank.fCollideMT(0.1f);
    };

    tCollidingVehicle& tank = *fTank(true);
    const auto [soldier, soldierEntity] = fSoldier();
    fRunInto(tank, 0.049f);
    ASSERT_EQ(tank.fCrusherEntities().size(), 1u);
    EXPECT_EQ(tank.fCrusherEntities()[0].fGetEntity(), soldierEntity);
    ASSERT_EQ(tank.mResponses.size(), 1u);
    EXPECT_EQ(tank.mResponses[0], soldier) << "a soldier on his feet is a collision too";
    tank.fActST(0.1f);
    EXPECT_EQ(soldier->fHitPoints(), 10.0f) << "too slow to crush";
    EXPECT_TRUE(tank.fCrusherEntities().empty());

    tCollidingVehicle& truck = *fTank(false);
    fRunInto(truck, 10.0f);
    ASSERT_EQ(truck.fCrusherEntities().size(), 1u);
    truck.fActST(0.1f);
    EXPECT_EQ(soldier->fHitPoints(), 10.0f) << "no crusher volumes";
    EXPECT_TRUE(truck.fCrusherEntities().empty());

    fRunInto(tank, 10.0f);
    ASSERT_TRUE(tank.fCrusherEnabled());
    tank.fActST(0.1f);
    EXPECT_LE(soldier->fHitPoints(), 0.0f) << "run over";
    EXPECT_TRUE(tank.fCrusherEntities().empty());
}
} // namespace Gav

#include "game/level/tTestUnitTables_test.hpp"
#include "game/wave/tFakeWaveServices_test.hpp"
#include "game/wave/tWaveSpawn.hpp"

namespace Gav
{
namespace
{
class VehicleRespawn : public VehicleSteps, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        VehicleSteps::SetUp();
        // JEEP's scene is units/jeep.ekrb and it charges for 10 s (column 34).
        std::string header = "row";
        std::string jeep = "JEEP";
        for (int column = 0; column <= 34; ++column)
        {
            header += column == 0 ? " | c0:f" : " | c" + std::to_string(column) + ":n";
            jeep += column == 0 ? " | units/jeep.ekrb" : column == 34 ? " | 10" : " | 0";
        }
        ASSERT_TRUE(fLoad(("[table USA]\n" + header + "\n" + jeep + "\n").c_str()));
        mRespawnUnitHost.mUnitTables = [this] { return &mTables; };
        mSpawnHost.mSpawnScene = [this](Ekr::tEntity& level, const Ekr::tFilePathPtr& path) -> Ekr::tEntity*
        {
            mPaths.push_back(path.fCStr());
            Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
            tVehicleLogic* vehicle = new tVehicleLogic();
            vehicle->fSetUnitID(Ekr::tStringPtr("JEEP"));
            vehicle->fSetCountry(Ekr::tStringPtr("USA"));
            entity->fAcquireLogic(vehicle);
            entity->fAttachAndSpawn(&level);
            mSpawned.push_back(entity);
            return entity.fGetRawPtr();
        };
    }
    void TearDown() override
    {
        mSpawned.clear();
        VehicleSteps::TearDown();
        fUnload();
    }
    tFakeUnitServices mRespawnUnitHost;
    std::vector<std::string> mPaths;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mSpawned;
    tFakeWaveServices mSpawnHost{tFakeWaveServices::cOverInstalled};
};
} // namespace

// A destroyed selectable parking vehicle comes back: its scene spawned below the level, named as
// it was, at its home, selectable and parking, of its team, its empty battery charging.
TEST_F(VehicleRespawn, ADestroyedPlayerVehicleComesBackHomeWithAnEmptyBattery)
{
    tMovingVehicle& jeep =
        fVehicle(tVec3f(3.0f, 0.0f, 4.0f), tUnitLogic::cTagSelectable | tVehicleLogic::cTagParkVehicle);
    jeep.fSetUnitID(Ekr::tStringPtr("JEEP"));
    jeep.fSetCountry(Ekr::tStringPtr("USA"));
    jeep.fOwnerEntity()->fSetName(Ekr::tStringPtr("jeep1"));
    jeep.fOwnerEntity()->fMoveTo(tVec3f(9.0f, 0.0f, 9.0f));
    jeep.fDestroy(true);
    EXPECT_FALSE(jeep.fNoRespawn());
    ASSERT_EQ(mPaths, (std::vector<std::string>{Ekr::tFilePathPtr("units/jeep.ekrb").fCStr()}));
    Ekr::tEntity* back = mSpawned.at(0).fGetRawPtr();
    EXPECT_EQ(back->fParent(), mLevel->fOwnerEntity());
    EXPECT_EQ(back->fGetNameStr(), Ekr::tStringPtr("jeep1"));
    EXPECT_EQ(back->fGetPosition(), tVec3f(3.0f, 0.0f, 4.0f));
    EXPECT_TRUE(back->fHasAllGameTags(tUnitLogic::cTagSelectable | tVehicleLogic::cTagParkVehicle));
    EXPECT_FALSE(jeep.fOwnerEntity()->fHasAnyGameTag(tUnitLogic::cTagSelectable));
    tVehicleLogic* fresh = tVehicleLogic::fFromEntity(back);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->fTeam(), 1);
    EXPECT_EQ(fresh->fPowerLevel(), 0.0f);
    ASSERT_TRUE(fresh->fHasChargeTimer());
    EXPECT_FLOAT_EQ(fresh->fChargeTimer()->fDuration(), 10.0f);

    // Without FLAG_PARK_VEHICLE, or while the tutorial forbids it, none comes back.
    tMovingVehicle& plain = fVehicle(tVec3f(0.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    plain.fSetUnitID(Ekr::tStringPtr("JEEP"));
    plain.fDestroy(true);
    EXPECT_TRUE(plain.fNoRespawn());
    mLevel->mTutDisableVehicleRespawn = 1;
    tMovingVehicle& held =
        fVehicle(tVec3f(0.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable | tVehicleLogic::cTagParkVehicle);
    held.fSetUnitID(Ekr::tStringPtr("JEEP"));
    held.fDestroy(true);
    EXPECT_TRUE(held.fNoRespawn());
    EXPECT_EQ(mPaths.size(), 1u);
}

// A minigame's vehicle comes back as one and is full at once: it never waits
// for its battery, whatever its charge time.
TEST_F(VehicleRespawn, AMinigameVehicleComesBackAsOneWithAFullBattery)
{
    tMovingVehicle& jeep = fVehicle(tVec3f(3.0f, 0.0f, 4.0f), tUnitLogic::cTagSelectable |
                                                                  tVehicleLogic::cTagParkVehicle |
                                                                  tVehicleLogic::cTagMinigameUnit);
    jeep.fSetUnitID(Ekr::tStringPtr("JEEP"));
    jeep.fSetCountry(Ekr::tStringPtr("USA"));
    jeep.fDestroy(true);
    ASSERT_EQ(mSpawned.size(), 1u);
    Ekr::tEntity* back = mSpawned[0].fGetRawPtr();
    EXPECT_TRUE(back->fHasAnyGameTag(tVehicleLogic::cTagMinigameUnit));
    tVehicleLogic* fresh = tVehicleLogic::fFromEntity(back);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->fHasChargeTimer());
    EXPECT_EQ(fresh->fPowerLevel(), 1.0f);

    // Without the tag the same row charges for its 10 s.
    tMovingVehicle& plain = fVehicle(tVec3f(0.0f, 0.0f, 0.0f));
    plain.fSetUnitID(Ekr::tStringPtr("JEEP"));
    plain.fSetCountry(Ekr::tStringPtr("USA"));
    plain.fSetPowerLevel(0.0f);
    plain.fStartChargeWait();
    EXPECT_TRUE(plain.fHasChargeTimer());
}

// A FLAG_FOCAL_PROMPT point triggers the unit's focal prompt, the focus item its row names
// (column 43), once; a unit without a row naming one has no prompt, and an untagged point none.
TEST_F(VehicleSteps, AFocalPromptPointFocusesOnTheUnitOnce)
{
    tTestUnitTables tables;
    std::string header = "row";
    std::string jeep = "JEEP";
    for (int column = 0; column <= 43; ++column)
    {
        header += " | c" + std::to_string(column) + (column == 43 ? ":s" : ":n");
        jeep += column == 43 ? " | JEEP_FOCUS" : " | 0";
    }
    ASSERT_TRUE(tables.fLoad(("[table USA]\n" + header + "\n" + jeep + "\n").c_str()));
    mUnitHost.mUnitTables = [&tables] { return &tables.mTables; };
    std::vector<std::pair<const tUnitLogic*, std::string>> focused;
    mUnitHost.mFocusTarget = [&focused](tUnitLogic& unit, const Ekr::tStringPtr& item)
    { focused.emplace_back(&unit, item.fCStr()); };

    Ekr::tPathEntity* plain = fPoint("a", {0, 0, 0});
    Ekr::tPathEntity* prompt = fPoint("b", {0, 0, 10});
    Ekr::tPathEntity* again = fPoint("c", {0, 0, 20});
    prompt->fAddGameTags(tVehicleLogic::cTagFocalPrompt);
    again->fAddGameTags(tVehicleLogic::cTagFocalPrompt);
    tMovingVehicle& vehicle = fVehicle(tVec3f(0.0f, 0.0f, 0.0f));
    vehicle.fSetUnitID(Ekr::tStringPtr("JEEP"));
    vehicle.fSetCountry(Ekr::tStringPtr("USA"));
    tMovingVehicle& none = fVehicle(tVec3f(5.0f, 0.0f, 0.0f));
    none.fSetUnitID(Ekr::tStringPtr("TANK"));
    none.fSetCountry(Ekr::tStringPtr("USA"));

    vehicle.fOnWaypointReached(plain, nullptr);
    EXPECT_TRUE(focused.empty()) << "an untagged point";
    vehicle.fOnWaypointReached(prompt, nullptr);
    vehicle.fOnWaypointReached(again, nullptr);
    none.fOnWaypointReached(prompt, nullptr);
    ASSERT_EQ(focused.size(), 1u) << "once, and only for a unit with a prompt";
    EXPECT_EQ(focused[0].first, &vehicle);
    EXPECT_EQ(focused[0].second, "JEEP_FOCUS");
    tables.fUnload();
}
} // namespace Gav

#include "game/vehicle/tVehicleGoals.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

namespace Gav
{
// The control goals: waiting for a player ends at once (no level holds its vehicles), waiting
// for shutdown ends below 2.5 above the ground, AI control holds the guns of a vehicle that did
// not come with the level and lets go when suspended, user control lets the players out when
// suspended.
TEST_F(VehicleSteps, TheControlGoalsWorkTheirVehicle)
{
    tMovingVehicle& tank = fVehicle(tVec3f(0.0f, 0.0f, 0.0f));
    tank.fWeaponStation(0);
    tank.fWeaponStation(1);
    ASSERT_EQ(tank.fWeaponStationCount(), 2u);
    const Ekr::AI::tGoalRef self;

    tVehicleWaitForUserInput wait;
    wait.fOnInsertion(&tank);
    wait.fOnActivate();
    EXPECT_TRUE(wait.fIsCompleted());
    EXPECT_EQ(wait.fVehicle(), &tank);
    tVehicleWaitingForShutdown shutdown;
    shutdown.fOnInsertion(&tank);
    shutdown.fOnActivate();
    EXPECT_TRUE(shutdown.fIsCompleted()) << "0 above the ground";

    // Placed in the level: the guns are left alone.
    tVehicleUnderAiControlGoal placed;
    placed.fOnInsertion(&tank);
    placed.fOnActivate();
    placed.fOnProcess(self, 0.1f);
    EXPECT_FALSE(tank.fWeaponStation(0)->fTriggerHeld());
    tank.fSetCreationType(tUnitLogic::cCreationFromGenerator);
    tVehicleUnderAiControlGoal ai;
    ai.fOnInsertion(&tank);
    ai.fOnActivate();
    EXPECT_TRUE(tank.fWeaponStation(0)->fTriggerHeld());
    EXPECT_TRUE(tank.fWeaponStation(1)->fTriggerHeld());
    ai.fOnProcess(self, 0.1f);
    EXPECT_TRUE(tank.fWeaponStation(1)->fTriggerHeld());
    ai.fOnSuspend();
    EXPECT_FALSE(tank.fWeaponStation(0)->fTriggerHeld());
    EXPECT_FALSE(tank.fWeaponStation(1)->fTriggerHeld());

    const tPlayerPtr driver(new tPlayer());
    ASSERT_TRUE(tank.fTryToUse(driver.fGetRawPtr()));
    tVehicleUnderUserControlGoal user;
    user.fOnInsertion(&tank);
    user.fOnActivate();
    user.fOnProcess(self, 0.1f);
    EXPECT_EQ(tank.fSeatOfPlayer(driver.fGetRawPtr()), 0);
    user.fOnSuspend();
    EXPECT_EQ(tank.fSeatOfPlayer(driver.fGetRawPtr()), -1);
}
} // namespace Gav

namespace Gav
{
// A vehicle another machine drives follows the transform its replicator receives; one this
// machine drives keeps its own. The replicator hears every logic event first.
TEST_F(VehicleSteps, AVehicleDrivenElsewhereFollowsItsReplicatedTransform)
{
    struct tCase
    {
        bool mAuthority;
        f32 mXAfterHalf;
        f32 mXAfterAll;
    };
    // A glide of 0.2 s over (4, 0, 0): a quarter after 0.05 s, three quarters after 0.15 s.
    tNetTransformInterpolator::fSetGlideTime(0.2f);
    for (const tCase& c : {tCase{false, 2.0f, 4.0f}, tCase{true, 1.0f, 1.0f}})
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(tVec3f(1.0f, 0.0f, 0.0f));
        tMovingVehicle* vehicle = new tMovingVehicle();
        const tUnitNetSyncPtr sync(new tUnitNetSync(c.mAuthority));
        vehicle->fSetNetSync(sync);
        entity->fAcquireLogic(vehicle);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        vehicle->fSetHitPoints(10.0f);
        mVehicles.push_back(entity);
        EXPECT_EQ(vehicle->fHasNetAuthority(), c.mAuthority);
        EXPECT_FLOAT_EQ(sync->fInterpolator().fPosition().x, 1.0f) << "it starts at home";

        sync->fInterpolator().fSetTarget(tVec3f(5.0f, 0.0f, 0.0f), Ekr::Math::tQuatf::cIdentity);
        vehicle->fThinkST(0.05f);
        EXPECT_NEAR(entity->fGetPosition().x, c.mXAfterHalf, 1e-5f) << c.mAuthority;
        vehicle->fThinkST(0.1f);
        EXPECT_NEAR(entity->fGetPosition().x, c.mXAfterAll, 1e-5f) << c.mAuthority;

        vehicle->fHandleLogicEvent(Ekr::tLogicEvent(tVehicleLogic::GAME_EVENT_USER_CONTROL_BEGIN));
        ASSERT_FALSE(sync->fEvents().empty());
        EXPECT_EQ(sync->fEvents().back(), tVehicleLogic::GAME_EVENT_USER_CONTROL_BEGIN);
    }
}
} // namespace Gav

namespace Gav
{
// The driver's out-of-bounds indicator: inside the team's area nothing is asked; past its edge
// the think step shows it once (not again the next frame); back inside it is hidden; an
// aircraft never shows it; a driver leaving outside the area has his hidden.
TEST_F(VehicleSteps, TheDriverIsWarnedOutsideHisTeamsArea)
{
    std::vector<std::pair<Ekr::s32, bool>> shown;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mShowOutOfBounds = [&shown](const tPlayer& player, bool show)
    { shown.emplace_back(player.fPlayerId(), show); };
    tMovingVehicle& jeep = fVehicle(tVec3f(100.0f, 0.0f, 0.0f));
    const tPlayerPtr driver(new tPlayer());
    driver->fSetPlayerId(3);
    ASSERT_TRUE(jeep.fTryToUse(driver.fGetRawPtr()));
    jeep.fThinkST(1.0f / 30.0f);
    EXPECT_TRUE(shown.empty());
    mAreaEdge = 50.0f;
    jeep.fThinkST(1.0f / 30.0f);
    jeep.fThinkST(1.0f / 30.0f);
    EXPECT_EQ(shown, (std::vector<std::pair<Ekr::s32, bool>>{{3, true}}));
    mAreaEdge = 1000.0f;
    jeep.fThinkST(1.0f / 30.0f);
    EXPECT_EQ(shown.back(), std::make_pair(3, false));
    jeep.fSetUnitType(UNIT_TYPE_AIR);
    mAreaEdge = 50.0f;
    jeep.fThinkST(1.0f / 30.0f);
    EXPECT_EQ(shown.size(), 2u) << "an aircraft is not warned";
    jeep.fSetUnitType(UNIT_TYPE_VEHICLE);
    jeep.fThinkST(1.0f / 30.0f);
    ASSERT_EQ(shown.size(), 3u);
    jeep.fEndUse(*driver);
    EXPECT_EQ(shown, (std::vector<std::pair<Ekr::s32, bool>>{{3, true}, {3, false}, {3, true}, {3, false}}));
}
} // namespace Gav

namespace Gav
{
// A player vehicle the player adopts (entering one nobody owns) or buys is his own: destroyed,
// it is not replaced. One taken from its parking place through "TryToUse" and left there
// belongs to nobody again and is replaced. Either way the end transition of its death is on.
TEST_F(VehicleRespawn, AnAdoptedOrBoughtPlayerVehicleIsNotReplaced)
{
    const u32 player = tUnitLogic::cTagSelectable | tVehicleLogic::cTagParkVehicle;
    const tPlayerPtr driver(new tPlayer());
    driver->fSetPlayerId(2);

    tMovingVehicle& taken = fVehicle(tVec3f(0.0f, 0.0f, 0.0f), player);
    taken.fSetUnitID(Ekr::tStringPtr("JEEP"));
    taken.fSetCountry(Ekr::tStringPtr("USA"));
    EXPECT_TRUE(taken.fUseDefaultEndTransition());
    ASSERT_TRUE(taken.fTryToUse(driver.fGetRawPtr()));
    EXPECT_EQ(taken.fOwningPlayer(), 2);
    EXPECT_FALSE(taken.fPurchased());
    taken.fEndUse(*driver);
    EXPECT_EQ(taken.fOwningPlayer(), -1);
    taken.fDestroy(true);
    EXPECT_FALSE(taken.fNoRespawn());
    EXPECT_TRUE(taken.fEndTransitionAtDeath());

    tMovingVehicle& adopted = fVehicle(tVec3f(0.0f, 0.0f, 0.0f), player);
    adopted.fSetUnitID(Ekr::tStringPtr("JEEP"));
    ASSERT_TRUE(adopted.fEnterSeat(*driver, 0));
    EXPECT_EQ(adopted.fOwningPlayer(), 2);
    EXPECT_TRUE(adopted.fPurchased());
    adopted.fDestroy(true);
    EXPECT_TRUE(adopted.fNoRespawn());

    tMovingVehicle& bought = fVehicle(tVec3f(0.0f, 0.0f, 0.0f), player);
    bought.fSetUnitID(Ekr::tStringPtr("JEEP"));
    bought.fSetPurchased(true);
    bought.fDestroy(true);
    EXPECT_TRUE(bought.fNoRespawn());
    EXPECT_EQ(mPaths.size(), 1u);
}

// A selectable vehicle destroyed for leaving the level's bounds dies in the name of whoever hit
// it last (plainly when nobody did), without the end transition.
TEST_F(VehicleSteps, AVehicleOutOfBoundsFallsToItsLastAttackerWithoutAnEndTransition)
{
    std::vector<Ekr::s32> killers;
    mUnitHost.mKillCredit = [&killers](Ekr::s32 team, const tHitRecord&, f32, tUnitLogic&)
    { killers.push_back(team); };
    tMovingVehicle& hit = fVehicle(tVec3f(501.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    hit.fDealDamage(1.0f, 0);
    tMovingVehicle& untouched = fVehicle(tVec3f(501.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    killers.clear();
    for (tMovingVehicle* vehicle : {&hit, &untouched})
    {
        vehicle->fCollideMT(0.1f);
        vehicle->fActST(0.1f);
        EXPECT_TRUE(vehicle->fIsDestroyed());
        EXPECT_FALSE(vehicle->fEndTransitionAtDeath());
    }
    EXPECT_EQ(killers, (std::vector<Ekr::s32>{0, TEAM_NONE}));
}

namespace
{
// A wave's record whose list keeps its units' AI from firing.
class tHoldFireSpawn : public tWaveSpawnRecord
{
public:
    bool fWaveDisablesAIFire() const override { return true; }
};
} // namespace

// A player vehicle's own AI stops when it parks for the players and while nobody sits in it
// after a player left; a vehicle that is not selectable parks with its AI on. A vehicle whose
// wave keeps its AI from firing does not have its guns held by the AI goal.
TEST_F(VehicleSteps, APlayerVehiclesAIStopsWhenParkedOrLeftAndAWaveMayHoldItsFire)
{
    Ekr::tPathEntity* park = fPoint("5", {0, 0, 10});
    park->fAddGameTags(tVehicleLogic::cTagParkVehicle);
    tMovingVehicle& selectable = fVehicle(tVec3f(0.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    tMovingVehicle& wave = fVehicle(tVec3f(0.0f, 0.0f, 0.0f));
    selectable.fOnWaypointReached(park, nullptr);
    wave.fOnWaypointReached(park, nullptr);
    EXPECT_TRUE(selectable.fAIDisabled());
    EXPECT_FALSE(wave.fAIDisabled());

    const tPlayerPtr driver(new tPlayer());
    ASSERT_TRUE(wave.fTryToUse(driver.fGetRawPtr()));
    EXPECT_FALSE(wave.fAIDisabled());
    wave.fEndUse(*driver);
    EXPECT_TRUE(wave.fAIDisabled());

    tMovingVehicle& held = fVehicle(tVec3f(0.0f, 0.0f, 0.0f));
    held.fWeaponStation(0);
    held.fSetCreationType(tUnitLogic::cCreationFromGenerator);
    const tWaveSpawnRecordPtr spawn(new tHoldFireSpawn());
    held.fSetWaveSpawn(spawn.fGetRawPtr());
    tVehicleUnderAiControlGoal ai;
    ai.fOnInsertion(&held);
    ai.fOnActivate();
    EXPECT_FALSE(held.fWeaponStation(0)->fTriggerHeld());
    held.fSetWaveSpawn(nullptr);
}
} // namespace Gav

#include "game/camera/tRTSCamera.hpp"

#include "engine/scene/render/tViewport.hpp"

namespace Gav
{
// A destroyed vehicle's driver, as he is let out: the strategy camera on his stack looks at his
// team's orientation (its place, the eye behind it along its forward axis at the distance and
// height it had) and is marked to resume there. Without an orientation of his team it stays.
TEST_F(VehicleSteps, ADestroyedVehiclesDriverLooksAtHisTeamsSide)
{
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    const tPlayerPtr driver(new tPlayer());
    driver->fSetTeam(1);
    const Ekr::tRefCounterPtr<tRTSCamera> camera(new tRTSCamera(viewport.fGetRawPtr(), nullptr, false));
    driver->fCameraStack().fPush(camera.fGetRawPtr());
    const Ekr::Gfx::tTripod before = camera->fTripod();

    tMovingVehicle& plain = fVehicle(tVec3f(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(plain.fTryToUse(driver.fGetRawPtr()));
    plain.fDestroy(true);
    EXPECT_EQ(camera->fTripod().mLookAt, before.mLookAt) << "no orientation of team 1 yet";

    Ekr::tRefCounterPtr<Ekr::tEntity> side(new Ekr::tEntity());
    side->fSetEnumValue(tLevelLogic::cEnumTeam, 1);
    side->fMoveTo(tVec3f(40.0f, 2.0f, -20.0f));
    ASSERT_TRUE(mLevel->fSetTeamOrientation(side.fGetRawPtr()));
    tMovingVehicle& jeep = fVehicle(tVec3f(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(jeep.fTryToUse(driver.fGetRawPtr()));
    const Ekr::Gfx::tTripod held = camera->fTripod();
    const f32 distance = std::hypot(held.mLookAt.x - held.mEye.x, held.mLookAt.z - held.mEye.z);
    jeep.fDestroy(true);
    EXPECT_EQ(camera->fTripod().mLookAt, tVec3f(40.0f, 2.0f, -20.0f));
    EXPECT_NEAR(camera->fTripod().mEye.z, -20.0f - distance, 1e-3f) << "behind along +z";
    EXPECT_NEAR(camera->fTripod().mEye.y - 2.0f, held.mEye.y - held.mLookAt.y, 1e-3f);
    EXPECT_NE(camera->mReactivateFlags & tRTSCamera::cKeepPlacement, 0);
    EXPECT_EQ(jeep.fSeatOfPlayer(driver.fGetRawPtr()), -1);
    driver->fCameraStack().fClear();
}
} // namespace Gav

#include "game/player/match/tBarrage.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
namespace
{
// Hears which units its player takes and leaves.
class tUseBarrage : public tBarrage
{
public:
    bool fOnUnitUsed(Ekr::tLogic& unit, bool entering, tPlayer&) override
    {
        mUses.emplace_back(&unit, entering);
        return true;
    }
    std::vector<std::pair<Ekr::tLogic*, bool>> mUses;
};
} // namespace

// The seated player's current barrage hears that he took the seat and that he left it; a
// player without a current barrage tells nobody.
TEST_F(VehicleSteps, TheDriversBarrageHearsHimEnterAndLeave)
{
    tBarrage::fExportScriptInterface(Ekr::tScriptVm::fInstance());
    tUseBarrage* barrage = new tUseBarrage();
    const tBarrageRef held(barrage);
    const tPlayerPtr driver(new tPlayer());
    tMovingVehicle& jeep = fVehicle(tVec3f(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(jeep.fTryToUse(driver.fGetRawPtr()));
    jeep.fEndUse(*driver);
    EXPECT_TRUE(barrage->mUses.empty()) << "no current barrage";

    driver->fBarrageControllerPtr()->fAddBarrage(held);
    driver->fBarrageControllerPtr()->fGiveBarrage(0, false);
    ASSERT_EQ(driver->fBarrageControllerPtr()->fCurrent().fNative(), barrage);
    ASSERT_TRUE(jeep.fTryToUse(driver.fGetRawPtr()));
    jeep.fEndUse(*driver);
    EXPECT_EQ(barrage->mUses, (std::vector<std::pair<Ekr::tLogic*, bool>>{{&jeep, true}, {&jeep, false}}));
}
} // namespace Gav

#include "game/player/stats/SessionStatIds.hpp"

namespace Gav
{
// This machine knows the other machine's player by his seat only: the seat carries his own
// machine's id (0, as this machine's first player does here). A vehicle he gets into is his by
// his seat, not this machine's player 0's: its distance (3-4-5 m/s for 0.5 s, 2.5 m), the hit
// that destroys it while he drives and its loss count for his seat, and the vehicle keeps his
// team. This machine's own driver counts by his index.
TEST_F(VehicleSteps, TheOtherMachinesDriverCountsHisDistanceAndLossForHisSeat)
{
    const tPlayerPtr local(new tPlayer());
    local->fSetPlayerId(0);
    const tPlayerPtr seat(new tPlayer());
    seat->fSetPlayerId(0);
    seat->fSetTeam(1);
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mPlayerCount = [] { return 1u; };
    host.mPlayerAt = [&local](Ekr::s32 index) { return index == 0 ? local.fGetRawPtr() : nullptr; };
    host.mPlayerTeam = [](Ekr::s32 index) { return index == 0 ? 0 : -1; };
    host.mTeamSeat = [&seat](Ekr::s32 team) { return team == 1 ? seat.fGetRawPtr() : nullptr; };
    std::vector<std::pair<Ekr::s32, std::string>> byIndex;
    host.mCountStat = [&byIndex](Ekr::s32 player, const Ekr::tStringPtr& stat, f32)
    { byIndex.emplace_back(player, stat.fCStr()); };
    host.mCountDistance = [&byIndex](Ekr::s32 player, Ekr::s32, const tVec3f& velocity, f32 dt)
    { byIndex.emplace_back(player, "distance " + std::to_string(velocity.fLength() * dt)); };

    tMovingVehicle& theirs = fVehicle(tVec3f(0.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    theirs.fSetUnitType(UNIT_TYPE_VEHICLE);
    theirs.mMoving = tVec3f(3.0f, 0.0f, 4.0f);
    ASSERT_TRUE(theirs.fEnterSeat(*seat, 0));
    EXPECT_EQ(theirs.fOwningPlayer(), -1);
    EXPECT_EQ(theirs.fOwningSeat(), seat.fGetRawPtr());
    EXPECT_EQ(theirs.fTeam(), 1);
    theirs.fMoveST(0.5f);
    theirs.fDestroy(true);
    EXPECT_FLOAT_EQ(seat->fStats().fStat(SessionStatIds::fDistanceTraveledVehicle()), 2.5f);
    EXPECT_FLOAT_EQ(seat->fStats().fStat(SessionStatIds::fHitsTaken()), 1.0f);
    EXPECT_FLOAT_EQ(seat->fStats().fStat(SessionStatIds::fVehiclesLost()), 1.0f);
    EXPECT_TRUE(byIndex.empty());

    tMovingVehicle& ours = fVehicle(tVec3f(0.0f, 0.0f, 0.0f), tUnitLogic::cTagSelectable);
    ours.fSetUnitType(UNIT_TYPE_VEHICLE);
    ours.mMoving = tVec3f(3.0f, 0.0f, 4.0f);
    ASSERT_TRUE(ours.fEnterSeat(*local, 0));
    EXPECT_EQ(ours.fOwningPlayer(), 0);
    EXPECT_EQ(ours.fTeam(), 0);
    ours.fMoveST(0.5f);
    ours.fDestroy(true);
    EXPECT_EQ(byIndex, (std::vector<std::pair<Ekr::s32, std::string>>{{0, "distance " + std::to_string(2.5f)},
                                                                      {0, "SESSION_STATS_HITS_TAKEN"},
                                                                      {0, "SESSION_STATS_VEHICLES_LOST"}}));
    EXPECT_FLOAT_EQ(seat->fStats().fStat(SessionStatIds::fVehiclesLost()), 1.0f);
}
} // namespace Gav
