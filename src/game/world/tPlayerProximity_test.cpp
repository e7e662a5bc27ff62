#include "game/world/tPlayerProximity.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

// Players of the game's list, each with a unit of its own that the test places.
class PlayerProximity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHostScope.emplace(mHost);
        mServices.mPlayerCount = [this] { return static_cast<Ekr::u32>(mPlayers.size()); };
        mServices.mPlayerAt = [this](Ekr::u32 index)
        { return index < mPlayers.size() ? mPlayers[index].fGetRawPtr() : nullptr; };
        Ekr::tRandom::fSeedObjectiveRand(7);
    }
    void TearDown() override
    {
        mSensor.reset();
        mPlayers.clear();
        mUnits.clear();
        mHostScope.reset();
    }
    // A player whose current unit of the type stands at the point.
    tPlayer* fPlayer(const tVec3f& at, Ekr::s32 type = UNIT_TYPE_INFANTRY)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tUnitLogic* unit = new tUnitLogic();
        unit->fSetUnitType(type);
        entity->fAcquireLogic(unit);
        entity->fMoveTo(at);
        mUnits.push_back(entity);
        mPlayers.emplace_back(new tPlayer());
        mPlayers.back()->fSetCurrentUnitLogic(unit);
        return mPlayers.back().fGetRawPtr();
    }
    static std::vector<tPlayer*> fRaw(const tPlayerProximity::tPlayers& list)
    {
        std::vector<tPlayer*> out;
        for (const auto& player : list)
        {
            out.push_back(player.fGetRawPtr());
        }
        return out;
    }

    tPlayerHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    tFakeUnitServices mServices;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mUnits;
    std::vector<Ekr::tRefCounterPtr<tPlayer>> mPlayers;
    std::unique_ptr<tPlayerProximity> mSensor = std::make_unique<tPlayerProximity>();
};

// Radius 2 about (10, 0, 10): exactly 2 away along x is outside, 1.99 inside, straight above at
// any height inside, and a player without a unit never.
TEST_F(PlayerProximity, TheFirstUpdateScansAndTheGroundPlaneCircleExcludesItsBoundary)
{
    tPlayerProximity& sensor = *mSensor;
    sensor.fSetSphere(tVec3f(10.0f, 0.0f, 10.0f), 4.0f);
    tPlayer* boundary = fPlayer(tVec3f(12.0f, 0.0f, 10.0f));
    tPlayer* near = fPlayer(tVec3f(10.0f, 0.0f, 8.01f));
    tPlayer* above = fPlayer(tVec3f(10.0f, 500.0f, 10.0f));
    mPlayers.emplace_back(new tPlayer());
    EXPECT_TRUE(sensor.fUpdate(0.0f));
    EXPECT_EQ(fRaw(sensor.fInside()), (std::vector<tPlayer*>{near, above}));
    EXPECT_EQ(fRaw(sensor.fEntered()), (std::vector<tPlayer*>{near, above}));
    EXPECT_TRUE(sensor.fExited().empty());
    (void)boundary;
}

TEST_F(PlayerProximity, ScansComeAQuarterSecondApartGiveOrTakeTheJitter)
{
    tPlayerProximity& sensor = *mSensor;
    sensor.fSetInterval(0.25f);
    sensor.fSetSphere(tVec3f(0.0f, 0.0f, 0.0f), 100.0f);
    fPlayer(tVec3f(0.0f, 0.0f, 0.0f));
    const f32 dt = 0.01f;
    std::vector<int> scanFrames;
    for (int frame = 0; frame < 1000; ++frame)
    {
        if (sensor.fUpdate(dt))
        {
            scanFrames.push_back(frame);
        }
        else
        {
            EXPECT_TRUE(sensor.fEntered().empty()) << frame;
            EXPECT_TRUE(sensor.fExited().empty()) << frame;
        }
    }
    ASSERT_GT(scanFrames.size(), 28u);
    bool shortGap = false;
    bool longGap = false;
    for (std::size_t i = 1; i < scanFrames.size(); ++i)
    {
        const int gap = scanFrames[i] - scanFrames[i - 1];
        // 0.15 to 0.35 s in whole frames of 0.01 s.
        EXPECT_GE(gap, 15) << i;
        EXPECT_LE(gap, 36) << i;
        shortGap = shortGap || gap < 22;
        longGap = longGap || gap > 28;
    }
    EXPECT_TRUE(shortGap && longGap) << "the jitter spreads the scans both ways";
}

// Each scan's next interval counts from when it was due, not from the frame that found it, and
// the jitter comes from the sensor's own stream, which the game's shared generator seeds with one
// draw at the first scan: over 10 s the scans are those due by then at every frame step (within
// one where a due time and a frame's end nearly meet), and the shared generator steps once.
TEST_F(PlayerProximity, ScansKeepTheirGameTimesAtEveryFrameStepAndStepTheSharedStreamOnce)
{
    fPlayer(tVec3f(0.0f, 0.0f, 0.0f));
    for (const int perSecond : {100, 40, 20})
    {
        SCOPED_TRACE(perSecond);
        const f32 step = 1.0f / static_cast<f32>(perSecond);
        // The due times: the first at the first frame, each next one an interval of 0.25 s
        // give or take the jitter of 0.1 s later, drawn from the seeded stream.
        Ekr::tRandom seeding(7);
        Ekr::tRandom own(Ekr::tRandom::fSeedFromDraw(seeding.fFloatZeroToOne()));
        int due = 0;
        for (double at = step; at <= 10.0; at += 0.25 + 0.1 * (2.0 * own.fFloatZeroToOne() - 1.0))
        {
            ++due;
        }
        Ekr::tRandom::fSeedObjectiveRand(7);
        tPlayerProximity sensor;
        sensor.fSetInterval(0.25f);
        sensor.fSetSphere(tVec3f(0.0f, 0.0f, 0.0f), 100.0f);
        int scans = 0;
        for (int frame = 0; frame < 10 * perSecond; ++frame)
        {
            scans += sensor.fUpdate(step) ? 1 : 0;
        }
        EXPECT_NEAR(scans, due, 1);
        Ekr::tRandom once(7);
        once.fNext();
        EXPECT_EQ(Ekr::tRandom::fObjectiveRand().fState(), once.fState());
    }
}

TEST_F(PlayerProximity, APlayerLeavingOrLosingItsUnitIsListedAsExitedAtTheNextScan)
{
    tPlayerProximity& sensor = *mSensor;
    sensor.fSetSphere(tVec3f(0.0f, 0.0f, 0.0f), 25.0f);
    tPlayer* walker = fPlayer(tVec3f(1.0f, 0.0f, 0.0f));
    tPlayer* ejected = fPlayer(tVec3f(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(sensor.fUpdate(0.0f));
    ASSERT_EQ(sensor.fInside().size(), 2u);
    mUnits[0]->fMoveTo(tVec3f(6.0f, 0.0f, 0.0f));
    ejected->fSetCurrentUnitLogic(nullptr);
    ASSERT_TRUE(sensor.fUpdate(1.0f));
    EXPECT_TRUE(sensor.fInside().empty());
    EXPECT_EQ(fRaw(sensor.fExited()), (std::vector<tPlayer*>{walker, ejected}));
    EXPECT_TRUE(sensor.fEntered().empty());
    sensor.fClear();
    EXPECT_TRUE(sensor.fExited().empty());
}

TEST_F(PlayerProximity, TheInfantryFilterLeavesOutADriverAtTheCentre)
{
    tPlayerProximity& sensor = *mSensor;
    sensor.fSetSphere(tVec3f(0.0f, 0.0f, 0.0f), 25.0f);
    sensor.mUnitTypeFilter = UNIT_TYPE_INFANTRY;
    fPlayer(tVec3f(0.0f, 0.0f, 0.0f), UNIT_TYPE_VEHICLE);
    tPlayer* soldier = fPlayer(tVec3f(1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(sensor.fUpdate(0.0f));
    EXPECT_EQ(fRaw(sensor.fInside()), (std::vector<tPlayer*>{soldier}));
}
} // namespace
} // namespace Gav
