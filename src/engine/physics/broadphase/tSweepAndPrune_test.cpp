/*
 * Drives the broad phase through its public calls: proxies go in singly or in batches, boxes move,
 * fUpdatePairs brings the pair lists up to date, and the listed and active pairs are then read
 * back. Flags raised by a move take effect only in that update, so a check on settled pairs has to
 * come after it. Small fixed scenes pin down key order, bucket placement, the pairing rules,
 * refused boxes and id renumbering. A seeded random run then compares the pairs and ray query
 * results with a plain test of the same boxes. The tests hold counted references to their proxies,
 * since they go on reading ids and boxes between calls.
 */
#include "engine/physics/broadphase/tSweepAndPrune.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/math/tRandom.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace Ekr
{
namespace
{
using Math::tAabbf;
using Math::tVec3f;

// Bodies are only compared by the broad phase: any distinct addresses serve.
struct tFakeBodies
{
    // One byte for each body, so an index must stay below 64; the random test draws body numbers
    // up to 40.
    char mSlots[64] = {};
    // The result points at a char and not at a real body, so it may be compared but never
    // dereferenced. Equal indices give equal addresses, which is how a case puts two proxies on
    // one body.
    tBody* fBody(u32 index) { return reinterpret_cast<tBody*>(&mSlots[index]); }
};

tAabbf fBox(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1)
{
    return tAabbf(tVec3f(x0, y0, z0), tVec3f(x1, y1, z1));
}

// Collects the keys of all listed pairs, active or not. A set would silently swallow a pair listed
// twice, so the result of each insertion is checked here before the caller compares the set or its
// size.
std::set<u64> fListedPairs(const tSweepAndPrune& broadPhase)
{
    std::set<u64> keys;
    for (const tCollisionPair& pair : broadPhase.fPairList().fPairs())
    {
        EXPECT_TRUE(keys.insert(pair.fKey()).second) << "a pair listed twice";
    }
    return keys;
}

TEST(SweepAndPrune, KeysKeepTheOrderOfFloats)
{
    // Ascending, with -0 directly before +0. Those two compare equal as floats, yet their keys
    // must differ for the strict check below to hold.
    const f32 values[] = {-std::numeric_limits<f32>::infinity(), -1e10f, -1.5f, -0.f, 0.f, 1e-30f, 2.f, 1e10f,
                          std::numeric_limits<f32>::infinity()};
    for (u32 i = 0; i < std::size(values); ++i)
    {
        // The sign is compared apart from the value because -0 == 0 is true: the value check alone
        // would pass if the round trip lost the sign of zero.
        EXPECT_EQ(std::signbit(tSweepAndPrune::fValue(tSweepAndPrune::fKey(values[i]))),
                  std::signbit(values[i]));
        EXPECT_EQ(tSweepAndPrune::fValue(tSweepAndPrune::fKey(values[i])), values[i]);
        if (i > 0)
        {
            EXPECT_LT(tSweepAndPrune::fKey(values[i - 1]), tSweepAndPrune::fKey(values[i])) << values[i];
        }
    }
}

TEST(SweepAndPrune, EndpointsLieInTheBucketsOfTheirCoordinates)
{
    tSweepAndPrune broadPhase;
    // With the default extents of 1000 the x buckets run -1e10, -1000, -800 ... 400, 600, 1e10.
    EXPECT_EQ(broadPhase.fBucket(0, 8).mLowKey, tSweepAndPrune::fKey(400.f));
    // Neighbouring buckets share a boundary: 600 is the low key of bucket 9 and closes bucket 8,
    // so a coordinate of exactly 600 belongs to bucket 9.
    EXPECT_EQ(broadPhase.fBucket(0, 9).mLowKey, tSweepAndPrune::fKey(600.f));
    EXPECT_EQ(broadPhase.fBucket(0, 9).mHighKey, tSweepAndPrune::fKey(1e10f));
    EXPECT_EQ(broadPhase.fBucket(0, 0).mHighKey, tSweepAndPrune::fKey(-1000.f));

    tFakeBodies bodies;
    tRefCounterPtr<tSweepProxy> proxy(new tSweepProxy(nullptr, bodies.fBody(0)));
    // Between the two outer buckets each one is 200 wide, so bucket 8 covers 400 to 600 and bucket
    // 9 starts at 600: the x endpoints 500 and 700 land in 8 and 9. On y, -5 falls in bucket 5
    // (-200 to 0) and 5 in bucket 6 (0 to 200). On z, -2000 and 2000 lie beyond the extents and go
    // to the outer buckets 0 and 9.
    broadPhase.fInsert(proxy.fGetRawPtr(), false, fBox(500.f, -5.f, -2000.f, 700.f, 5.f, 2000.f));
    EXPECT_EQ(broadPhase.fBucketIndex(*proxy, 0), 8u);
    EXPECT_EQ(broadPhase.fBucketIndex(*proxy, 3), 9u);
    EXPECT_EQ(broadPhase.fBucketIndex(*proxy, 1), 5u);
    EXPECT_EQ(broadPhase.fBucketIndex(*proxy, 4), 6u);
    EXPECT_EQ(broadPhase.fBucketIndex(*proxy, 2), 0u);
    EXPECT_EQ(broadPhase.fBucketIndex(*proxy, 5), 9u);

    // Moving across whole buckets puts the endpoints where a fresh insertion would.
    broadPhase.fUpdateBox(proxy.fGetRawPtr(), fBox(-900.f, 0.f, 0.f, -850.f, 1.f, 1.f));
    // Both -900 and -850 lie between -1000 and -800, so the minimum and the maximum now share
    // bucket 1, seven and eight buckets away from where they were.
    EXPECT_EQ(broadPhase.fBucketIndex(*proxy, 0), 1u);
    EXPECT_EQ(broadPhase.fBucketIndex(*proxy, 3), 1u);
    // A coordinate of exactly 0 sits on the boundary of buckets 5 and 6 and belongs to the upper
    // one, because the low key is inclusive.
    EXPECT_EQ(broadPhase.fBucketIndex(*proxy, 1), 6u);
}

TEST(SweepAndPrune, PairRules)
{
    tFakeBodies bodies;
    struct tCase
    {
        const char* mName;
        u32 mBodyA;
        bool mStaticA;
        tAabbf mBoxA;
        u32 mBodyB;
        bool mStaticB;
        bool mSleepB;
        tAabbf mBoxB;
        bool mPaired;
    };
    const tAabbf unit = fBox(0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    // Touching counts as overlap: a maximum of 1 against a minimum of 1 makes a pair, while a
    // minimum of 1.01 does not. The last three cases use identical boxes, so only the body and the
    // static flags decide them.
    const tCase cases[] = {
        {"overlapping", 0, false, unit, 1, false, false, fBox(0.5f, 0.5f, 0.5f, 2.f, 2.f, 2.f), true},
        {"touching", 0, false, unit, 1, false, false, fBox(1.f, 0.f, 0.f, 2.f, 1.f, 1.f), true},
        {"apart", 0, false, unit, 1, false, false, fBox(1.01f, 0.f, 0.f, 2.f, 1.f, 1.f), false},
        {"one body", 0, false, unit, 0, false, false, unit, false},
        {"two statics", 0, true, unit, 1, true, false, unit, false},
        {"static and dynamic", 0, true, unit, 1, false, false, unit, true},
    };
    for (const tCase& test : cases)
    {
        // A new broad phase for each case, so that the active count can only come from the two
        // proxies of that case.
        tSweepAndPrune broadPhase;
        tRefCounterPtr<tSweepProxy> a(new tSweepProxy(nullptr, bodies.fBody(test.mBodyA)));
        tRefCounterPtr<tSweepProxy> b(new tSweepProxy(nullptr, bodies.fBody(test.mBodyB)));
        broadPhase.fInsert(a.fGetRawPtr(), test.mStaticA, test.mBoxA);
        broadPhase.fInsert(b.fGetRawPtr(), test.mStaticB, test.mBoxB);
        broadPhase.fUpdatePairs();
        EXPECT_EQ(broadPhase.fActivePairs().fCount(), test.mPaired ? 1u : 0u) << test.mName;
    }

    // A sleeping proxy and a static one: no pair is made, and a pair made while the sleeper was
    // awake stays listed but leaves the active list until it wakes.
    tSweepAndPrune broadPhase;
    tRefCounterPtr<tSweepProxy> ground(new tSweepProxy(nullptr, bodies.fBody(0)));
    tRefCounterPtr<tSweepProxy> resting(new tSweepProxy(nullptr, bodies.fBody(1)));
    tRefCounterPtr<tSweepProxy> sleeper(new tSweepProxy(nullptr, bodies.fBody(2)));
    broadPhase.fInsert(ground.fGetRawPtr(), true, unit);
    broadPhase.fInsert(resting.fGetRawPtr(), false, unit);
    broadPhase.fSetSleeping(sleeper.fGetRawPtr(), true);
    tSweepAndPrune::tBatch batch;
    broadPhase.fAddToBatch(batch, sleeper.fGetRawPtr(), false, unit);
    // The sleeping flag has to be set by the time the batch goes in, because insertion tests each
    // new proxy for its pairs; an awake sleeper would be paired with the ground there.
    broadPhase.fSetSleeping(sleeper.fGetRawPtr(), true);
    broadPhase.fInsertBatch(batch);
    broadPhase.fUpdatePairs();
    // ground-resting and resting-sleeper; ground-sleeper is never made.
    EXPECT_EQ(broadPhase.fPairList().fPairs().fCount(), 2u);
    EXPECT_EQ(broadPhase.fPairList().fFind(*ground, *sleeper), nullptr);
    // Now neither pair has an awake moving proxy: one is a sleeper with a static, the other two
    // sleepers. Both stay listed, so waking one proxy brings them back without any box having
    // moved.
    broadPhase.fSetSleeping(resting.fGetRawPtr(), true);
    broadPhase.fUpdatePairs();
    EXPECT_EQ(broadPhase.fPairList().fPairs().fCount(), 2u);
    EXPECT_EQ(broadPhase.fActivePairs().fCount(), 0u);
    broadPhase.fSetSleeping(resting.fGetRawPtr(), false);
    broadPhase.fUpdatePairs();
    EXPECT_EQ(broadPhase.fActivePairs().fCount(), 2u);

    // An inverted box changes nothing; a box that stops overlapping keeps its pair, flagged,
    // until the next update.
    tCollisionPair* pair = broadPhase.fPairList().fFind(*ground, *resting);
    ASSERT_NE(pair, nullptr);
    // The x minimum 5 is above the maximum 4, so the whole box is refused: the old box stays and
    // no pair is flagged.
    broadPhase.fUpdateBox(resting.fGetRawPtr(), fBox(5.f, 0.f, 0.f, 4.f, 1.f, 1.f));
    EXPECT_EQ(resting->fBox(), unit);
    EXPECT_EQ(pair->mRetest, 0);
    broadPhase.fUpdateBox(resting.fGetRawPtr(), fBox(5.f, 0.f, 0.f, 6.f, 1.f, 1.f));
    // Looked up again to show that the move itself does not drop the pair, although the boxes are
    // now 4 apart on x. Only the following fUpdatePairs re-tests the flagged pair and removes it.
    pair = broadPhase.fPairList().fFind(*ground, *resting);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->mRetest, 1);
    broadPhase.fUpdatePairs();
    EXPECT_EQ(broadPhase.fPairList().fFind(*ground, *resting), nullptr);

    // A minimum that comes down onto another box's maximum touches it.
    broadPhase.fUpdateBox(resting.fGetRawPtr(), fBox(1.f, 0.f, 0.f, 2.f, 1.f, 1.f));
    broadPhase.fUpdatePairs();
    // The minimum came down from 5 to exactly 1, the ground's maximum. Equal coordinates must
    // therefore still make a candidate, or this contact would be missed.
    EXPECT_NE(broadPhase.fPairList().fFind(*ground, *resting), nullptr);
}

TEST(SweepAndPrune, BoxesOutOfRangeAreRefusedUntilTheyFit)
{
    tFakeBodies bodies;
    tSweepAndPrune broadPhase;
    tRefCounterPtr<tSweepProxy> inside(new tSweepProxy(nullptr, bodies.fBody(0)));
    broadPhase.fInsert(inside.fGetRawPtr(), false, fBox(0.f, 0.f, 0.f, 1.f, 1.f, 1.f));
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // One box for each way of failing: a NaN, a maximum exactly on the limit (the range excludes
    // 1e10 itself), a minimum below -1e10, and an infinity.
    const tAabbf refused[] = {fBox(nan, 0.f, 0.f, 1.f, 1.f, 1.f), fBox(0.f, 0.f, 0.f, 1.f, 1e10f, 1.f),
                              fBox(-2e10f, 0.f, 0.f, 1.f, 1.f, 1.f),
                              fBox(0.f, 0.f, 0.f, std::numeric_limits<f32>::infinity(), 1.f, 1.f)};
    for (const tAabbf& box : refused)
    {
        tLogCapture log;
        // The warning is given once per proxy and not once per broad phase, so each pass needs a
        // new proxy to see it again.
        tRefCounterPtr<tSweepProxy> proxy(new tSweepProxy(nullptr, bodies.fBody(1)));
        broadPhase.fInsert(proxy.fGetRawPtr(), false, box);
        EXPECT_NE(log.fText().find("Warning: broad phase refused a box"), std::string::npos);
        EXPECT_FALSE(proxy->fIsInserted());
        EXPECT_EQ(broadPhase.fProxyCount(), 1u);
        // A further out-of-range box says nothing more; a box that fits inserts it.
        log.fClear();
        broadPhase.fUpdateBox(proxy.fGetRawPtr(), fBox(0.f, 0.f, 0.f, 1.f, 2e10f, 1.f));
        EXPECT_EQ(log.fText(), "");
        // This box reaches from 0.5 to 2 and overlaps the unit box of the inside proxy, so the
        // late insertion must also find its pair, which the active count below confirms.
        broadPhase.fUpdateBox(proxy.fGetRawPtr(), fBox(0.5f, 0.5f, 0.5f, 2.f, 2.f, 2.f));
        EXPECT_TRUE(proxy->fIsInserted());
        broadPhase.fUpdatePairs();
        EXPECT_EQ(broadPhase.fActivePairs().fCount(), 1u);
        EXPECT_EQ(broadPhase.fRemove(proxy.fGetRawPtr()), 1u);
        // A second removal finds nothing and returns 0. The first one left only the inside proxy,
        // which the count of 1 in the next pass relies on.
        EXPECT_EQ(broadPhase.fRemove(proxy.fGetRawPtr()), 0u);
    }
}

TEST(SweepAndPrune, IdsNeverRepeatWhenTheCounterRunsOut)
{
    tFakeBodies bodies;
    tSweepAndPrune broadPhase;
    std::vector<tRefCounterPtr<tSweepProxy>> proxies;
    for (u32 i = 0; i < 4; ++i)
    {
        proxies.emplace_back(new tSweepProxy(nullptr, bodies.fBody(i)));
    }
    const tAabbf unit = fBox(0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    broadPhase.fInsert(proxies[0].fGetRawPtr(), false, unit);
    // 0xFFFFFFFE is the last id that can be given out, so the next insertion takes it and the one
    // after that has to renumber.
    broadPhase.fSetNextId(0xFFFFFFFEu);
    broadPhase.fInsert(proxies[1].fGetRawPtr(), false, unit);
    EXPECT_EQ(proxies[1]->fId(), 0xFFFFFFFEu);
    // The counter is out: the live proxies are numbered again and numbering goes on after them.
    broadPhase.fInsert(proxies[2].fGetRawPtr(), false, unit);
    broadPhase.fInsert(proxies[3].fGetRawPtr(), false, unit);
    std::set<u32> ids;
    for (const tRefCounterPtr<tSweepProxy>& proxy : proxies)
    {
        EXPECT_TRUE(ids.insert(proxy->fId()).second) << proxy->fId();
        // Renumbering gives the two live proxies 0 and 1 in array order, and the two later
        // insertions take 2 and 3.
        EXPECT_LT(proxy->fId(), 4u);
    }
    broadPhase.fUpdatePairs();
    // Four proxies with the same box on four bodies give 4 * 3 / 2 = 6 pairs.
    EXPECT_EQ(broadPhase.fActivePairs().fCount(), 6u);
    EXPECT_EQ(fListedPairs(broadPhase).size(), 6u);
    for (u32 i = 0; i < 4; ++i)
    {
        for (u32 j = i + 1; j < 4; ++j)
        {
            // The pair of the first two proxies was made under ids 0 and 0xFFFFFFFE. It can be
            // found under 0 and 1 only if renumbering also brought the listed pairs over to the
            // new ids.
            EXPECT_NE(broadPhase.fPairList().fFind(*proxies[i], *proxies[j]), nullptr) << i << " " << j;
        }
    }
}

// Inserts in batches, moves (small steps and jumps across buckets) and removals, with fixed
// seeds; after each round the listed pairs are exactly those a test of every two boxes finds.
TEST(SweepAndPrune, RandomWorkLeavesExactlyTheBruteForcePairs)
{
    struct tEntry
    {
        tRefCounterPtr<tSweepProxy> mProxy;
        tAabbf mBox;
        bool mStatic;
        u32 mBody;
    };
    tFakeBodies bodies;
    for (u32 seed : {1u, 2u, 3u})
    {
        tRandom random(seed);
        tSweepAndPrune broadPhase;
        std::vector<tEntry> live;
        // With a spread of 1500, centres on x and z go past the extents of 1000, so the outer
        // buckets are used too. The y range is a fifth of that, which crowds the boxes together so
        // that more of them overlap.
        const auto randomBox = [&random](f32 spread)
        {
            const tVec3f centre(random.fFloat(-spread, spread), random.fFloat(-spread * 0.2f, spread * 0.2f),
                                random.fFloat(-spread, spread));
            const tVec3f half(random.fFloat(0.1f, 40.f), random.fFloat(0.1f, 40.f),
                              random.fFloat(0.1f, 40.f));
            return tAabbf(centre - half, centre + half);
        };
        for (u32 round = 0; round < 40; ++round)
        {
            const u32 inserts = static_cast<u32>(random.fInt(0, 6));
            tSweepAndPrune::tBatch batch;
            for (u32 i = 0; i < inserts; ++i)
            {
                tEntry entry;
                // Several proxies can draw the same body, which exercises the rule that proxies of
                // one body never pair.
                entry.mBody = static_cast<u32>(random.fInt(0, 40));
                entry.mProxy = new tSweepProxy(nullptr, bodies.fBody(entry.mBody));
                entry.mStatic = random.fFloatZeroToOne() < 0.2f;
                entry.mBox = randomBox(1500.f);
                broadPhase.fAddToBatch(batch, entry.mProxy.fGetRawPtr(), entry.mStatic, entry.mBox);
                // The batch holds bare pointers, so this copy keeps the proxy referenced once
                // entry goes out of scope, before the batch is inserted.
                live.push_back(entry);
            }
            broadPhase.fInsertBatch(batch);
            for (tEntry& entry : live)
            {
                // Half of the boxes shift by at most 30 on an axis, far less than a bucket's 200,
                // so the neighbour swaps do the work. A tenth jump to a new random place, and the
                // rest stay put, so their pairs must survive untouched. Static proxies move as
                // well, which makes their tree out of date.
                const f32 choice = random.fFloatZeroToOne();
                if (choice < 0.5f)
                {
                    const tVec3f step(random.fFloat(-30.f, 30.f), random.fFloat(-30.f, 30.f),
                                      random.fFloat(-30.f, 30.f));
                    entry.mBox = tAabbf(entry.mBox.mMin + step, entry.mBox.mMax + step);
                }
                else if (choice < 0.6f)
                {
                    entry.mBox = randomBox(1500.f);
                }
                else
                {
                    continue;
                }
                broadPhase.fUpdateBox(entry.mProxy.fGetRawPtr(), entry.mBox);
            }
            const u32 removals = live.empty() ? 0 : static_cast<u32>(random.fInt(0, 3));
            for (u32 i = 0; i < removals && !live.empty(); ++i)
            {
                const u32 index = static_cast<u32>(random.fInt(0, static_cast<s32>(live.size()) - 1));
                // Must return 1 for every live proxy: the random boxes stay far inside the 1e10
                // limit, so none was refused on insertion.
                EXPECT_EQ(broadPhase.fRemove(live[index].mProxy.fGetRawPtr()), 1u);
                live.erase(live.begin() + index);
            }
            broadPhase.fUpdatePairs();

            std::set<u64> expected;
            for (u32 i = 0; i < live.size(); ++i)
            {
                for (u32 j = i + 1; j < live.size(); ++j)
                {
                    // The pairing rules written out over every two live entries: different bodies,
                    // not both static, boxes overlapping. Sleeping is left out because no proxy
                    // sleeps in this test.
                    if (live[i].mBody != live[j].mBody && !(live[i].mStatic && live[j].mStatic) &&
                        tCollisionPairList::fOverlap(live[i].mBox, live[j].mBox))
                    {
                        expected.insert(fPairKey(live[i].mProxy->fId(), live[j].mProxy->fId()));
                    }
                }
            }
            ASSERT_EQ(fListedPairs(broadPhase), expected) << "seed " << seed << " round " << round;
            // With no sleepers, every listed pair must also be active, so the two counts agree.
            ASSERT_EQ(broadPhase.fActivePairs().fCount(), expected.size());
            ASSERT_EQ(broadPhase.fProxyCount(), live.size());

            // A ray query names exactly the proxies whose boxes the segment crosses, static
            // ones (through their tree, built again after the round's changes) and others alike.
            for (u32 ray = 0; ray < 8; ++ray)
            {
                const tVec3f start(random.fFloat(-1600.f, 1600.f), random.fFloat(-400.f, 400.f),
                                   random.fFloat(-1600.f, 1600.f));
                const tVec3f end(random.fFloat(-1600.f, 1600.f), random.fFloat(-400.f, 400.f),
                                 random.fFloat(-1600.f, 1600.f));
                const Math::tRayf segment(start, end);
                // A multiset, so that a proxy the query appends twice shows up as a difference; a
                // set would hide it.
                std::multiset<u32> wanted;
                for (const tEntry& entry : live)
                {
                    // The box's own segment test is the reference, applied to each live entry with
                    // no regard to whether it is static. The query has to agree with it both
                    // through the tree and through its list of moving proxies.
                    if (entry.mBox.fTestRay(segment))
                    {
                        wanted.insert(entry.mProxy->fId());
                    }
                }
                tGrowableArray<tSweepProxy*> found;
                broadPhase.fQueryRay(segment, found);
                std::multiset<u32> named;
                for (tSweepProxy* proxy : found)
                {
                    named.insert(proxy->fId());
                }
                ASSERT_EQ(named, wanted) << "seed " << seed << " round " << round << " ray " << ray;
            }
        }
    }
}
} // namespace
} // namespace Ekr
