/*
 * Throws debris pieces in a small test scene and checks their seeding, flight, bounces,
 * suspension, deletion and repeatability. A frame runs the serial lists first and the co-render
 * list second, so motion worked out by the workers in one frame reaches the entity in the next.
 * The fixture seeds the objective generator before each test, because a piece draws its own seed
 * from it. Tests that wait for a deletion hold a counted reference to the entity, so it can still
 * be asked whether it has left the scene.
 */
#include "engine/scene/breakables/tDebrisPieceLogic.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/breakables/tBreakableTestScene_test.hpp"
#include "engine/sync/SyncCompare.hpp"
#include "engine/sync/tSync.hpp"

#include <cmath>

namespace Ekr
{
namespace
{
using Math::tVec3f;

// The ground plane y = 0 in the renderer's first set, answering segments that cross it downwards.
class tFloor : public tSpatialEntity
{
public:
    tFloor() : tSpatialEntity(Math::tAabbf(tVec3f(-100.f, -1.f, -100.f), tVec3f(100.f, 0.f, 100.f)), 0xFFFF)
    {
        // Bit 0x1 is part of the default collision mask 0x409, so a piece's segment walk takes the
        // floor into account.
        fAddGameTags(0x1);
    }
    s32 fSpatialSetIndex() const override { return tSceneGraph::fEngineSpatialSets().mRendered[0]; }
    void fRayCast(const Math::tRayf& ray, tRayCastHit& hit) override
    {
        // Counts before the plane test, so a ray that misses counts too. A count of zero then
        // shows that no collision test reached the floor.
        ++mRayCalls;
        // The strict test on the extent also keeps the division from zero. From y = 0.5 with an
        // extent of -2 the fraction is 0.25.
        if (ray.mOrigin.y >= 0.f && ray.mExtent.y < 0.f)
        {
            hit.mFraction = -ray.mOrigin.y / ray.mExtent.y;
            hit.mNormal = tVec3f(0.f, 1.f, 0.f);
        }
    }
    u32 mRayCalls = 0;
};

class Debris : public BreakableTest::tBreakableScene
{
protected:
    void SetUp() override
    {
        tBreakableScene::SetUp();
        tRandom::fSeedObjectiveRand(188);
    }
    // A unit cube piece at the height, thrown with the impulse.
    tDebrisPieceLogic* fThrow(f32 height, const tVec3f& impulse = tVec3f(0.f))
    {
        tEntity* mesh = BreakableTest::fMesh(*mOwner, BreakableTest::fBox(0, 0, 0, 1, 1, 1), 0x1);
        // The move has to come before the launch, which takes the piece's start from the entity's
        // placement.
        mesh->fMoveTo(tVec3f(0.f, height, 0.f));
        return fLaunchDebris(*mesh, mSceneGraph->fRootEntity(), impulse);
    }
    // One frame: the serial lists, then the co-render list.
    void fFrame(f32 step)
    {
        mSceneGraph->fTick(step);
        mSceneGraph->fStartCoRender();
        // The workers write the piece's state, so the test may read it only after this join.
        mSceneGraph->fJoinCoRender();
    }
    tFloor* fAddFloor()
    {
        auto* floor = new tFloor;
        floor->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return floor;
    }
};

TEST(DebrisSegment, MeetsABoxByAnEndInsideOrAFractionWithinTheSegment)
{
    // With the unit box, the segment from x = -1 along 3 enters at fraction 1/3 and leaves at 2/3.
    // Along 0.5 it would enter only at fraction 2, past its end. The one starting at x = 2 and
    // moving away has both fractions negative, -1 and -2.
    const Math::tAabbf box(tVec3f(0.f), tVec3f(1.f));
    const struct
    {
        tVec3f mStart;
        tVec3f mDelta;
        bool mMeets;
    } cases[] = {
        {tVec3f(0.5f), tVec3f(5.f, 0.f, 0.f), true},                   // starts inside
        {tVec3f(-1.f, 0.5f, 0.5f), tVec3f(1.5f, 0.f, 0.f), true},      // ends inside
        {tVec3f(-1.f, 0.5f, 0.5f), tVec3f(3.f, 0.f, 0.f), true},       // passes through
        {tVec3f(-1.f, 0.5f, 0.5f), tVec3f(0.5f, 0.f, 0.f), false},     // stops short
        {tVec3f(-1.f, 2.f, 0.5f), tVec3f(3.f, 0.f, 0.f), false},       // passes above
        {tVec3f(-1.f, -1.f, 0.5f), tVec3f(3.f, 3.f, 0.f), true},       // crosses diagonally
        {tVec3f(2.f, 0.5f, 0.5f), tVec3f(1.f, 0.f, 0.f), false},       // moves away
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tDebrisPieceLogic::fSegmentMeetsBox(c.mStart, c.mDelta, box), c.mMeets)
            << c.mStart.x << " " << c.mStart.y << " " << c.mDelta.x << " " << c.mDelta.y;
    }
}

TEST_F(Debris, APieceSeedsFromTheObjectiveDrawAndFallsWithItsSpin)
{
    // A second generator with the fixture's seed repeats the draw that the piece takes.
    tRandom objective(188);
    const f32 r = objective.fFloatZeroToOne();
    // The draw is scaled by 2^32 and rounded, so 0.5 gives 2147483648. The step through 64 bits
    // leaves room for a rounded result of 2^32 itself, which then wraps to 0.
    const u32 seed = static_cast<u32>(static_cast<u64>(std::llround(static_cast<f64>(r) * 4294967296.0)));
    const tDebrisPieceLogic* still = fThrow(5.f);
    EXPECT_EQ(still->fSeed(), seed);
    // Equal states show that making and throwing the piece took one objective draw and no more.
    EXPECT_EQ(tRandom::fObjectiveRand().fState(), objective.fState());

    // No impulse, no scatter: it falls straight down.
    EXPECT_EQ(still->fVelocity(), tVec3f(0.f));
    EXPECT_NEAR(still->fSpin().fLength(), 0.5f, 1e-6f);
    fFrame(0.125f);
    EXPECT_EQ(still->fVelocity(), tVec3f(0.f, -19.6f * 0.125f, 0.f));

    // The scatter is across the throw: along it the speed is the quarter of the impulse.
    const tDebrisPieceLogic* thrown = fThrow(5.f, tVec3f(4.f, 0.f, 0.f));
    EXPECT_EQ(thrown->fLaunchVelocity(), tVec3f(4.f, 0.f, 0.f));
    // The impulse of 4 times the throw scale of 0.25 gives 1. No frame has run yet, so gravity has
    // not touched the velocity, and y and z hold scatter alone.
    EXPECT_FLOAT_EQ(thrown->fVelocity().x, 1.f);
    EXPECT_LE(std::fabs(thrown->fVelocity().y), 0.5f);
    EXPECT_LE(std::fabs(thrown->fVelocity().z), 0.5f);
    EXPECT_NE(thrown->fVelocity(), tVec3f(1.f, 0.f, 0.f));
    EXPECT_EQ(tDebrisPieceLogic::fLiveCount(), 2u);
}

TEST_F(Debris, BouncesShrinkTheTestRadiusThenThePieceFallsThroughAndGoes)
{
    tFloor* floor = fAddFloor();
    tDebrisPieceLogic* piece = fThrow(1.f);
    tEntity* entity = piece->fOwnerEntity();
    const tRefCounterPtr<tEntity> keep(entity);

    // A first motion of 19.6 x 0.01² is under the 0.003 that a test needs.
    fFrame(0.01f);
    EXPECT_EQ(floor->mRayCalls, 0u);

    std::vector<f32> factors;
    for (u32 frame = 0; frame < 2000 && piece->fIsActive(); ++frame)
    {
        // Read before the frame, since a bounce raises the count that the factor depends on. The
        // factor drops by a fifth per bounce, from 1 with no bounces to 0 after five.
        const f32 factor = piece->fRadiusFactor();
        const u32 before = piece->fBounceCount();
        fFrame(1.f / 60.f);
        if (piece->fBounceCount() != before)
        {
            factors.push_back(factor);
            EXPECT_TRUE(piece->fBounced());
            EXPECT_GE(piece->fVelocity().y, 0.f);
            EXPECT_LE(piece->fVelocity().fLength(), 1.f + 1e-5f);
        }
    }
    EXPECT_GT(floor->mRayCalls, 0u);
    // An assertion that stops the test, because the loop below indexes six entries.
    ASSERT_EQ(factors.size(), 6u);
    const f32 expected[] = {1.f, 0.8f, 0.6f, 0.4f, 0.2f, 0.f};
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(factors[i], expected[i], 1e-6f) << i;
    }
    EXPECT_FALSE(piece->fIsActive());
    // Below its floor (the hit less twice the largest half extent) it is deleted.
    for (u32 frame = 0; frame < 200 && entity->fSceneGraph() != nullptr; ++frame)
    {
        fFrame(1.f / 60.f);
    }
    EXPECT_EQ(entity->fSceneGraph(), nullptr);
    EXPECT_EQ(tDebrisPieceLogic::fLiveCount(), 0u);
}

TEST_F(Debris, TooManyPiecesSuspendEveryFlyingOne)
{
    tDebrisPieceLogic* a = fThrow(50.f);
    tDebrisPieceLogic* b = fThrow(60.f);
    {
        // Two live pieces meet a limit of 2, as the limit is reached at equality. The variable is
        // restored at the end of this block, and the frame after it lets the pieces fly again.
        const tScopedDevVar limit("Perf_Debris_MaxDebrisUber", "2");
        EXPECT_TRUE(tDebrisPieceLogic::fDebrisLimitReached());
        fFrame(0.1f);
        EXPECT_TRUE(a->fIsSuspended() && b->fIsSuspended());
        EXPECT_FALSE(a->fIsActive() || b->fIsActive());
        // A suspended piece does not age.
        const f32 aged = a->fActiveTime();
        fFrame(0.1f);
        EXPECT_EQ(a->fActiveTime(), aged);
    }
    fFrame(0.1f);
    EXPECT_FALSE(a->fIsSuspended());
    EXPECT_TRUE(a->fIsActive() && b->fIsActive());
}

TEST_F(Debris, TenSecondsOfFlightDeleteThePiece)
{
    // Ten seconds of fall at 19.6 cover about 980 units, which a start at 1000 leaves room for.
    tDebrisPieceLogic* piece = fThrow(1000.f);
    tEntity* entity = piece->fOwnerEntity();
    const tRefCounterPtr<tEntity> keep(entity);
    for (u32 frame = 0; frame < 80; ++frame)
    {
        // 80 steps of 0.125 add up to exactly 10 seconds without rounding, and the piece is still
        // in the scene. The next two frames take it past the limit and out.
        fFrame(0.125f);
    }
    EXPECT_NE(entity->fSceneGraph(), nullptr);
    fFrame(0.125f);
    fFrame(0.125f);
    EXPECT_EQ(entity->fSceneGraph(), nullptr);
}

TEST_F(Debris, TwoRunsThrowAlikeAndOneChangedImpulseIsFound)
{
    const tScopedDevVar enabled("Debug_SyncEnabled", "true");
    tSync sync;
    sync.fRegisterThread(false);
    // Three pieces bouncing on the floor; every frame the test logs their positions.
    const auto run = [&](f32 lastImpulse)
    {
        // A clear takes the owner too.
        mSceneGraph->fClear();
        mOwner = new tEntity();
        mOwner->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        fAddFloor();
        // Seeding again before the throws gives the three pieces the same seeds in every run, so
        // only the last impulse can tell the runs apart.
        tRandom::fSeedObjectiveRand(7);
        sync.fStart(tFilePathPtr(), tFilePathPtr());
        tGrowableArray<tDebrisPieceLogic*> pieces;
        pieces.fPushBack(fThrow(2.f, tVec3f(3.f, 1.f, 0.f)));
        pieces.fPushBack(fThrow(3.f, tVec3f(0.f, 2.f, -3.f)));
        pieces.fPushBack(fThrow(4.f, tVec3f(lastImpulse, 0.f, 1.f)));
        std::vector<tSyncFrame> frames(30);
        for (tSyncFrame& frame : frames)
        {
            fFrame(1.f / 30.f);
            for (const tDebrisPieceLogic* piece : pieces)
            {
                // The labels and the line number given here are what the expected report text
                // below is made of.
                sync.fLog(piece->fFrame().fTranslation(), "piece", "debris", "fRun", 1, 0);
            }
            sync.fEndFrame(&frame, true);
        }
        sync.fStop();
        return frames;
    };
    const std::vector<tSyncFrame> first = run(1.f);
    const std::vector<tSyncFrame> second = run(1.f);
    const std::vector<tSyncFrame> changed = run(1.5f);
    sync.fUnregisterThread();
    for (u32 i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(first[i].mHash, second[i].mHash) << i;
    }
    std::string report;
    // The first frame is enough: a quarter of 1.5 instead of 1 already moves the third piece
    // differently. The two pieces logged before it agree, which gives the two matching events in
    // the report.
    ASSERT_FALSE(fCompareSyncFrames(first[0], changed[0], report, tFilePathPtr()));
    // The third piece's position is the first event that differs.
    const std::string head = "Frames failed comparison:\n\tSync Event - File: debris Line: 1 Function: fRun "
                             "Type: Math::tVec3f Context: piece Value: (";
    EXPECT_EQ(report.substr(0, head.size()), head);
    EXPECT_NE(report.find("Last 2 matching events:"), std::string::npos) << report;
}
} // namespace
} // namespace Ekr
