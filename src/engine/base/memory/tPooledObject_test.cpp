/*
 * Checks that a class's pool takes exactly the objects that fit its slots, and that a locked pool
 * keeps its count right under several threads. Both tests compare the live count with the one read
 * at their start, because the pool outlives each test.
 */
#include "engine/base/memory/tPooledObject.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
class tPooledThing : public tPooledObject<tPooledThing, 4, 1>
{
public:
    static constexpr const char* cPoolName = "tPooledThing";
    // Being virtual, it makes a delete through the base pass the size of the real object, so the
    // release goes the same way, pool or heap, as the allocation did.
    virtual ~tPooledThing() = default;
    u32 mValue = 1;
};

// A pool that threads share.
class tSharedThing : public tPooledObject<tSharedThing, 8, 1, true>
{
public:
    static constexpr const char* cPoolName = "tSharedThing";
    u32 mValue = 3;
};

// Bigger than a slot of its base's pool.
class tBiggerThing : public tPooledThing
{
public:
    u8 mMore[256] = {};
};
} // namespace

TEST(PooledObject, ObjectsComeFromThePoolAndBiggerDerivedOnesFromTheHeap)
{
    tObjectPool& pool = tPooledThing::fPool();
    const s32 before = pool.fLiveCount();
    tPooledThing* thing = new tPooledThing;
    EXPECT_EQ(pool.fLiveCount(), before + 1);
    tPooledThing* bigger = new tBiggerThing;
    EXPECT_EQ(pool.fLiveCount(), before + 1) << "a bigger object never takes a slot";
    bigger->mValue = 2;
    static_cast<tBiggerThing*>(bigger)->mMore[255] = 7;
    delete bigger;
    delete thing;
    EXPECT_EQ(pool.fLiveCount(), before);
}

TEST(PooledObject, ALockedPoolServesManyThreadsAtOnce)
{
    tObjectPool& pool = tSharedThing::fPool();
    const s32 before = pool.fLiveCount();
    std::vector<std::thread> threads;
    for (u32 t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t]
            {
                tSharedThing* held[16] = {};
                for (u32 round = 0; round < 500; ++round)
                {
                    // Each thread holds up to 16 objects, so four may need 64 slots where a page
                    // has 8. The first 16 rounds delete null, the later ones a live object.
                    tSharedThing*& slot = held[round % 16];
                    delete slot;
                    slot = new tSharedThing;
                    slot->mValue = t;
                }
                for (tSharedThing* thing : held)
                {
                    EXPECT_EQ(thing->mValue, t);
                    delete thing;
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(pool.fLiveCount(), before);
}
} // namespace Ekr
