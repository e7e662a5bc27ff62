/*
 * Spawns zones at the origin of a test level, steps them by calling fActST directly and checks
 * their totals, leader, colours and sensor. A scan is worth 0.25 s per player, so the expected
 * scan counts follow from dividing 5.0 s by what a team earns per scan.
 */
#include "game/world/tCaptureZoneLogic.hpp"

#include "game/world/tPlayerUnitsLevel_test.hpp"

#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tSphereEntity.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tAabbf;
using Ekr::Math::tVec3f;
using Ekr::Math::tVec4f;

class CaptureZones : public tPlayerUnitsLevel
{
protected:
    // A zone at the origin whose "capture" child is a box of half sizes 3, 1, 4 (or the shape
    // given), with a flag per team of the list.
    tCaptureZoneLogic* fZone(std::vector<Ekr::s32> flagTeams = {}, Ekr::tEntity* volume = nullptr,
                             bool withVolume = true)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        // A volume passed along with withVolume false is not used.
        if (withVolume)
        {
            Ekr::tEntity* shape =
                volume != nullptr ? volume
                                  : new Ekr::tBoxEntity(tAabbf(tVec3f(-3.0f, -1.0f, -4.0f), tVec3f(3.0f, 1.0f, 4.0f)), false);
            shape->fSetName(Ekr::tStringPtr("capture"));
            entity->fAddChild(shape);
        }
        for (const Ekr::s32 team : flagTeams)
        {
            Ekr::tEntity* flag = new Ekr::tEntity();
            flag->fSetName(Ekr::tStringPtr("captureFlag"));
            flag->fSetEnumValue(1, team);
            mFlags.push_back(new tAnimFlagLogic());
            flag->fAcquireLogic(mFlags.back());
            entity->fAddChild(flag);
        }
        tCaptureZoneLogic* zone = new tCaptureZoneLogic();
        entity->fAcquireLogic(zone);
        // Attached last, because the zone looks through its children only once, at the spawn.
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mEntities.push_back(entity);
        return zone;
    }
    // Scans until the zone is captured or the limit passes; the number of scans run. Every act
    // step of a whole second scans.
    static int fScansToCapture(tCaptureZoneLogic& zone, int limit = 100)
    {
        int scans = 0;
        // The limit ends the loop for a zone that nobody captures, so a result equal to it does
        // not prove a capture.
        while (zone.mCapturedTeam == -1 && scans < limit)
        {
            zone.fActST(1.0f);
            ++scans;
        }
        return scans;
    }

    // The flags of all fZone calls in one test, in the order of the team lists.
    std::vector<tAnimFlagLogic*> mFlags;
};

TEST_F(CaptureZones, OneSoldierCapturesAfterTwentyScansAndTwoInHalfTheTime)
{
    tCaptureZoneLogic* zone = fZone({0, 1});
    fSoldierPlayer(0, tVec3f(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(fScansToCapture(*zone), 20);
    EXPECT_EQ(zone->mCapturedTeam, 0);
    EXPECT_FLOAT_EQ(zone->mProgress, 1.0f);
    EXPECT_FLOAT_EQ(mFlags[0]->mProgress, 1.0f);
    EXPECT_FLOAT_EQ(mFlags[1]->mProgress, 0.0f);
    // Captured for good: no more scans, nothing grows.
    zone->fActST(1.0f);
    EXPECT_FLOAT_EQ(zone->fTeamSeconds(0), 5.0f);

    // Many short frames: the step is the scan interval, not the time between scans.
    mPlayers.clear();
    // This zone stands at the same origin as the first, so the earlier player is dropped before
    // the next one is placed.
    tCaptureZoneLogic* slow = fZone();
    fSoldierPlayer(0, tVec3f(0.0f));
    int frames = 0;
    while (slow->mCapturedTeam == -1 && frames < 10000)
    {
        slow->fActST(0.01f);
        ++frames;
    }
    EXPECT_FLOAT_EQ(slow->fTeamSeconds(0), 5.0f);
    // The bound is 285 frames, or 2.85 s of stepped time; if every frame scanned, 20 frames would
    // be enough.
    EXPECT_GT(frames, 20 * 15 - 15);

    mPlayers.clear();
    tCaptureZoneLogic* pair = fZone();
    fSoldierPlayer(0, tVec3f(0.0f));
    fSoldierPlayer(0, tVec3f(2.0f, 0.0f, 0.0f));
    // Two players earn 0.5 s a scan, so 5.0 s take 10 scans.
    EXPECT_EQ(fScansToCapture(*pair), 10);
}

TEST_F(CaptureZones, TeamsCountApartAndTheLowerLeadsOnEqualTotals)
{
    tCaptureZoneLogic* zone = fZone();
    // Team 1 is placed first, so a lead for team 0 comes from the team index and not from the
    // order of placing.
    fSoldierPlayer(1, tVec3f(0.0f));
    fSoldierPlayer(0, tVec3f(1.0f, 0.0f, 0.0f));
    zone->fActST(1.0f);
    EXPECT_EQ(zone->mLeadingTeam, 0);
    EXPECT_FLOAT_EQ(zone->fTeamSeconds(1), 0.25f);
    EXPECT_EQ(fScansToCapture(*zone), 19);
    EXPECT_EQ(zone->mCapturedTeam, 0);
    // Both teams get their time for the scan before the capture is decided, so the losing team
    // also ends on 5.0.
    EXPECT_FLOAT_EQ(zone->fTeamSeconds(1), 5.0f);
}

TEST_F(CaptureZones, TeamTimeStaysWhileItsPlayersAreAwayAndOnlyFootSoldiersEarn)
{
    tCaptureZoneLogic* zone = fZone();
    tPlayer* soldier = fSoldierPlayer(0, tVec3f(0.0f));
    tUnitLogic* tank = fUnit("TANK", tVec3f(0.0f));
    fPlayer(1, tank);
    for (int scan = 0; scan < 8; ++scan)
    {
        zone->fActST(1.0f);
    }
    EXPECT_FLOAT_EQ(zone->fTeamSeconds(0), 2.0f);
    EXPECT_FLOAT_EQ(zone->fTeamSeconds(1), 0.0f) << "a tank earns nothing";
    // Away for five scans (outside the ground-plane radius 5), then back.
    Ekr::tEntity* body = soldier->fCurrentUnitLogic()->fOwnerEntity();
    // The squared distance is 16 + 12.25 = 28.25, more than the squared radius of 25.
    body->fMoveTo(tVec3f(4.0f, 0.0f, 3.5f));
    for (int scan = 0; scan < 5; ++scan)
    {
        zone->fActST(1.0f);
    }
    // The exit is handled before time is added, so even the first scan away earns nothing.
    EXPECT_FLOAT_EQ(zone->fTeamSeconds(0), 2.0f);
    EXPECT_EQ(zone->fTeamPlayerCount(0), 0u);
    EXPECT_EQ(zone->mLeadingTeam, 0);
    body->fMoveTo(tVec3f(0.0f));
    // The 2.0 s kept leave 3.0 s to earn, which is 12 scans.
    EXPECT_EQ(fScansToCapture(*zone), 12);
}

TEST_F(CaptureZones, TheFirstPlayersTeamIsTheAllyColour)
{
    // Placed before the zone, since the colours are settled at the zone's spawn; at x = 50 it is
    // outside the circle and earns nothing.
    fSoldierPlayer(1, tVec3f(50.0f, 0.0f, 0.0f));
    tCaptureZoneLogic* zone = fZone();
    const auto& colours = tCaptureZoneLogic::fTeamColours();
    EXPECT_EQ(colours[1], tVec4f(1.0f, 3.0f, 1.0f, 1.0f));
    EXPECT_EQ(colours[0], tVec4f(3.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(colours[2], tVec4f(3.0f, 3.0f, 3.0f, 1.0f));
    EXPECT_EQ(zone->fColour(), colours[2]) << "nobody leads";
    fSoldierPlayer(0, tVec3f(0.0f));
    zone->fActST(1.0f);
    // Team 0 now leads, and it is the enemy of a first player on team 1.
    EXPECT_EQ(zone->fColour(), colours[0]);
}

TEST_F(CaptureZones, AFlagsProgressDrivesItsDownUpInput)
{
    Ekr::tRefCounterPtr<Ekr::Anim::tMotionMapInstance> map(new Ekr::Anim::tMotionMapInstance());
    Ekr::Anim::tBlendInput& downUp = map->fAddBlendInput(Ekr::tStringPtr("DownUp"), false);
    tCaptureZoneLogic* zone = fZone({0});
    // Set after the spawn, so the binding has to come from fAnimateMT.
    mFlags[0]->fAnimatable()->fSetMotionMapInstance(map.fGetRawPtr());
    mFlags[0]->fAnimateMT(0.0f);
    EXPECT_EQ(downUp.mValueSource, &mFlags[0]->mProgress);
    fSoldierPlayer(0, tVec3f(0.0f));
    for (int scan = 0; scan < 4; ++scan)
    {
        zone->fActST(1.0f);
    }
    EXPECT_FLOAT_EQ(*downUp.mValueSource, 0.2f) << "1.0 s of 5.0";
    // The map is held by a local, so it is taken off the flag before that goes out of scope.
    mFlags[0]->fAnimatable()->fSetMotionMapInstance(nullptr);
}

// A box gives its centre and its half-diagonal in the ground plane (3, 4: radius 5); a sphere
// its centre and radius; without a "capture" child the zone makes a box over its own entity.
TEST_F(CaptureZones, TheSensorCircleComesFromTheVolume)
{
    const tCaptureZoneLogic* box = fZone();
    EXPECT_FLOAT_EQ(box->fSensor().fRadiusSquared(), 25.0f);
    EXPECT_EQ(box->fSensor().mUnitTypeFilter, UNIT_TYPE_INFANTRY);

    Ekr::tSphereEntity* ball = new Ekr::tSphereEntity(Ekr::Math::tSpheref(tVec3f(1.0f, 2.0f, 3.0f), 2.5f), false);
    const tCaptureZoneLogic* sphere = fZone({}, ball);
    // The sphere's own radius is squared, 2.5 to 6.25, with no half-diagonal involved.
    EXPECT_FLOAT_EQ(sphere->fSensor().fRadiusSquared(), 6.25f);
    EXPECT_FLOAT_EQ(sphere->fSensor().fCentre().z, 3.0f);

    const tCaptureZoneLogic* made = fZone({}, nullptr, false);
    ASSERT_NE(made->fCaptureVolume(), nullptr);
    EXPECT_EQ(made->fCaptureVolume()->fParent(), made->fOwnerEntity());
    EXPECT_TRUE(made->fCaptureVolume()->fHasAnyGameTag(tUnitLogic::cTagDummy));
}
} // namespace
} // namespace Gav
