/*
 * Tests the sync from both ends on a small road of three points. The owner case steps a walker,
 * serializes after each step and reads the bytes back to see when a record goes out and what it
 * carries. The copy case builds a record by hand, feeds it in and checks the segment, progress and
 * facing that reach the walker's path, then feeds damaged records and expects no change.
 */
#include "game/world/net/tNetUnitPathSync.hpp"

#include "game/level/net/tNetSyncBytes_test.hpp"
#include "game/level/net/tNetSyncArray.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tVec3f;
using NetSyncBytes::tBytes;

struct tPathSent
{
    f32 mDistance = 0.0f;
    // Empty when the record reports drift alone, which is how the owner test tells the two sorts
    // of send apart.
    std::vector<tNetWaypointRecord> mWaypoints;
};

// What a send wrote, read back; false when nothing was sent.
bool fSendPath(tNetSyncComponent& sync, tPathSent& sent, tBytes* bytes = nullptr)
{
    Ekr::tBinaryStream out;
    if (!sync.fSerialize(out))
    {
        // fSerialize returns false before it writes, so a refused send leaves the stream empty.
        EXPECT_EQ(out.fBuffer().fCount(), 0u);
        return false;
    }
    Ekr::tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
    tArchiveReader archive(in);
    archive.fF32(sent.mDistance);
    EXPECT_TRUE(fReadCountedArray(archive, sent.mWaypoints));
    if (bytes != nullptr)
    {
        bytes->assign(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
    }
    return true;
}


class NetUnitPath : public tRoadTestLevel
{
protected:
    void TearDown() override
    {
        // Each sync is linked to a walker, so the syncs are released before the base fixture tears
        // down.
        mSyncs.clear();
        tRoadTestLevel::TearDown();
    }
    // A walker at s on the path s -> e -> f, its path started, with a path component.
    tRoadWalker* fWalkerOnPath(bool authority)
    {
        tRoadWalker* walker = fWalker(tVec3f(0.0f, 0.0f, 0.0f));
        walker->mPath.fAppendSegment(fEntry(mS));
        // fAttach only links the unit when the path has no current waypoint, so the path must be
        // started before the sync is attached.
        walker->mPath.fStartPathSequence();
        mSyncs.emplace_back(new tNetUnitPathSync(authority, 1));
        mSyncs.back()->fAttach(*walker, 7);
        return walker;
    }
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        mS = fPoint("s", {0, 0, 0});
        mE = fPoint("e", {20, 0, 0});
        mF = fPoint("f", {20, 0, 20});
        mS->fLinkNext(*mE);
        mE->fLinkNext(*mF);
    }
    Ekr::tPathEntity* mS = nullptr;
    Ekr::tPathEntity* mE = nullptr;
    Ekr::tPathEntity* mF = nullptr;
    std::vector<Ekr::tRefCounterPtr<tNetUnitPathSync>> mSyncs;
};

TEST_F(NetUnitPath, TheOwnerSendsPerUnitOfProgressAndAtOnceAtAWaypoint)
{
    // The distance is one global value that fAttach also copies into the path as its drift, so it
    // is set before the walker is made.
    tNetUnitPathSync::fSetSyncDistance(1.0f);
    tRoadWalker* walker = fWalkerOnPath(true);
    tNetUnitPathSync& sync = *mSyncs.back();
    const f32 step = 0.3f;
    f32 last = 0.0f;
    u32 drifts = 0;
    bool passedE = false;
    // 120 steps of 0.3 cover 36 units, enough to pass e at 20; the bound ends the loop if the path
    // never moves on.
    for (int i = 0; i < 120 && !passedE; ++i)
    {
        const tVec3f before = walker->mPath.fTargetPosition();
        walker->fStep(10.0f, step / 10.0f);
        const bool movedOn = !walker->mPath.fTargetPosition().fEqual(before, 1e-5f);
        tPathSent sent;
        const bool wrote = fSendPath(sync, sent);
        if (movedOn && before.fEqual(tVec3f(20.0f, 0.0f, 0.0f), 1e-5f))
        {
            // Past e: sent at once, whatever the drift, with e's successor as the new waypoint.
            ASSERT_TRUE(wrote) << i;
            // The new segment starts at e, which the sync already holds as its current record, so
            // fSerialize skips the start and queues f alone.
            ASSERT_EQ(sent.mWaypoints.size(), 1u);
            EXPECT_TRUE(sent.mWaypoints[0].mPosition.fEqual(tVec3f(20.0f, 0.0f, 20.0f), 1e-5f));
            passedE = true;
        }
        else if (wrote && sent.mWaypoints.empty())
        {
            // A drift send: more than one unit, and by at most one step more, since the last.
            EXPECT_GT(sent.mDistance - last, 1.0f) << i;
            // The drift must exceed 1: after three steps it is 0.9 and nothing goes out, after the
            // fourth it is 1.2. The 1e-4 allows for rounding.
            EXPECT_LE(sent.mDistance - last, 1.0f + step + 1e-4f) << i;
            ++drifts;
        }
        if (wrote)
        {
            // Sends with waypoints count here too, because fSerialize measures the next drift from
            // whichever distance it wrote last.
            last = sent.mDistance;
        }
    }
    EXPECT_TRUE(passedE);
    // Twenty units at 0.3 a step, a send every 1.2: sixteen drift sends along s -> e.
    EXPECT_GE(drifts, 15u);
    EXPECT_LE(drifts, 17u);
}

TEST_F(NetUnitPath, ACopyTakesTheLastOfTwoWaypointsAndBlendsItsFacing)
{
    tRoadWalker* walker = fWalkerOnPath(false);
    tNetUnitPathSync& sync = *mSyncs.back();
    EXPECT_TRUE(walker->mPath.fNetDriven()) << "a copy's path is driven from the network";

    tNetWaypointRecord a;
    a.mPosition = tVec3f(0.0f, 0.0f, 10.0f);
    a.mFacing = tVec3f(1.0f, 0.0f, 0.0f);
    tNetWaypointRecord b;
    b.mPosition = tVec3f(10.0f, 0.0f, 10.0f);
    b.mFacing = tVec3f(0.0f, 0.0f, 1.0f);
    // Only the current record's flag decides on blending, so b carries it and a does not.
    b.mBlend = 1;
    b.mKind = 3;
    Ekr::tBinaryStream out;
    {
        tArchiveWriter archive(out);
        // The segment from a to b is 10 long, so a distance of 5 gives a blend of 0.5.
        f32 halfway = 5.0f;
        archive.fF32(halfway);
        std::vector<tNetWaypointRecord> two{a, b};
        fWriteCountedArray(archive, two);
    }
    const tBytes record(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
    // The waypoints are applied in order: a becomes current, then b replaces it and a becomes
    // previous.
    NetSyncBytes::fGive(sync, record);
    EXPECT_TRUE(sync.fCurrent().mPosition.fEqual(b.mPosition, 0.0f));
    EXPECT_TRUE(sync.fPrevious().mPosition.fEqual(a.mPosition, 0.0f));
    EXPECT_EQ(sync.fCurrent().mKind, 3u);
    EXPECT_TRUE(walker->mPath.fNetStart().fEqual(a.mPosition, 0.0f));
    EXPECT_TRUE(walker->mPath.fNetEnd().fEqual(b.mPosition, 0.0f));
    EXPECT_FLOAT_EQ(walker->mPath.fNetProgress(), 5.0f);
    // Halfway from (1, 0, 0) to (0, 0, 1), made unit.
    const f32 half = std::sqrt(0.5f);
    EXPECT_NEAR(walker->mPath.fNetFacing().x, half, 1e-6f);
    EXPECT_NEAR(walker->mPath.fNetFacing().z, half, 1e-6f);
    tPathSent nothing;
    EXPECT_FALSE(fSendPath(sync, nothing)) << "a copy never sends";

    // A record cut short or with a waypoint that is not finite changes nothing.
    tBytes cut(record.begin(), record.end() - 1);
    tBytes infinite = record;
    // The distance takes bytes 0 to 3 and the count byte 4, so bytes 5 to 8 are a's x.
    // Little-endian 00 00 80 7f is 0x7f800000, positive infinity.
    infinite[5] = 0x00;
    infinite[6] = 0x00;
    infinite[7] = 0x80;
    infinite[8] = 0x7f;
    for (const tBytes& bad : {cut, infinite})
    {
        // fDeserialize reads the whole array into a local vector and checks the archive before it
        // touches its own records, so even the intact waypoint of a bad record is dropped.
        NetSyncBytes::fGive(sync, bad);
        EXPECT_TRUE(sync.fCurrent().mPosition.fEqual(b.mPosition, 0.0f));
        EXPECT_TRUE(sync.fPrevious().mPosition.fEqual(a.mPosition, 0.0f));
    }
}
} // namespace
} // namespace Gav
