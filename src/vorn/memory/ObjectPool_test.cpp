/*
 * Checks the pool's layout, chunk movement and limit through its counters, then the typed pools
 * built on it and sharing between two threads. Each test frees what it takes before its pool goes.
 * The expected figures follow from the rounding in Create, so a change there shows in the geometry
 * table.
 */
#include "vorn/memory/ObjectPool.hpp"

#include "vorn/memory/TypedPool.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <thread>
#include <vector>

namespace Vorn
{
namespace
{
using ObjectPoolTest = Testing::LeakChecked;

TEST_F(ObjectPoolTest, Geometry)
{
    struct Case
    {
        U32 blockSize, alignment, perChunk, maximum;
        F32 fraction;
        U32 extra;
        U32 slotSize, slotPadding, blocksPerChunk, maximumChunks, preallocatedChunks;
    };
    // Slot size is the block (at least 4) plus the extra bytes; bodies are padded to the alignment.
    const Case cases[] = {
        {2, 1, 16, 100, 0.0f, 0, 4, 0, 16, 7, 0},
        {2, 1, 16, 100, 0.0f, 3, 7, 0, 16, 7, 0},
        {1024, 4, 16, 100, 0.33f, 0, 1024, 0, 16, 7, 3},                          // ceil(7 x 0.33) = 3
        {1024, 1, 16, ObjectPool::NO_LIMIT, 0.33f, 0, 1024, 0, 16, 268435455, 0}, // no limit: nothing made
        {6, 8, 16, 10, 1.0f, 0, 6, 6, 16, 1, 1}, // one chunk holds everything
        {100, 8, 4, 10, 0.5f, 0, 100, 0, 4, 3, 2},
    };
    // In the fifth row 6 bytes plus the index make 10, padded by 6 to a stride of 16, and a
    // maximum of 10 rounds up to a single chunk of 16. The last row needs 3 chunks for 10 blocks,
    // and half of 3 rounds up to 2.
    for (const Case& c : cases)
    {
        ObjectPool pool(c.blockSize, c.alignment);
        pool.Create(c.perChunk, c.maximum, c.fraction, c.extra);
        EXPECT_EQ(pool.GetSlotSize(), c.slotSize);
        EXPECT_EQ(pool.GetSlotPadding(), c.slotPadding);
        EXPECT_EQ(pool.GetBlocksPerChunk(), c.blocksPerChunk);
        EXPECT_EQ(pool.GetMaximumChunks(), c.maximumChunks);
        EXPECT_EQ(pool.GetChunkCount(), c.preallocatedChunks);
        EXPECT_EQ(pool.GetFreeBlocks(), c.preallocatedChunks * c.blocksPerChunk);
        // Rows that preallocate nothing make their first chunk here, so alignment is checked for
        // them too.
        void* block = pool.Allocate();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
        pool.Free(block);
    }
}

TEST_F(ObjectPoolTest, ChunksMoveToTheBackWhenFullAndEmptyOnesBecomeTheSpare)
{
    ObjectPool pool(16, 4);
    pool.Create(4, 12, 0.0f, 0);
    std::vector<void*> first;
    for (int i = 0; i < 4; ++i)
        first.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    EXPECT_EQ(pool.GetFreeBlocks(), 0u);
    // The last slot of a fresh chunk is handed out first.
    EXPECT_LT(first[1], first[0]);
    // The only chunk is full, so a second is made: 2 x 4 blocks less 3 free gives 5 in use.
    void* second = pool.Allocate();
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_EQ(pool.GetInUseCount(), 5u);

    // The fourth free empties the first chunk, which leaves the list and the chunk count to become
    // the spare.
    for (void* block : first)
        pool.Free(block);
    EXPECT_TRUE(pool.HasSpare());
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    // Emptying a second chunk while a spare exists releases it.
    pool.Free(second);
    // The older spare is the one released; the chunk just emptied takes its place, so a spare
    // remains while both counts are zero.
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    EXPECT_TRUE(pool.HasSpare());
    EXPECT_EQ(pool.GetFreeBlocks(), 0u);
    // The spare comes back before anything is allocated.
    const U32 live = MemDebug::Install().GetLiveCount();
    void* again = pool.Allocate();
    EXPECT_EQ(MemDebug::Install().GetLiveCount(), live);
    EXPECT_FALSE(pool.HasSpare());
    pool.Free(again);
}

TEST_F(ObjectPoolTest, LimitIsKept)
{
    ObjectPool pool(8, 8);
    pool.Create(2, 4, 0.0f, 0);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(pool.Allocate());
    // Two chunks of 2 reach the maximum of 4, so the fifth request gets null.
    EXPECT_EQ(pool.Allocate(), nullptr);
    for (void* block : blocks)
        pool.Free(block);
}

struct Message
{
    explicit Message(int v) : value(v) {}
    ~Message() { value = -1; }
    int value;
    double payload[3] = {};
};

TEST_F(ObjectPoolTest, TypedPoolsCountWhatIsInUse)
{
    // The maximum of 5 is ignored, so 40 objects fit: two chunks of 32 less 24 free blocks.
    FixedSizeAllocator<Message> messages("Message", 0, 5, -1);
    EXPECT_EQ(messages.GetPool().GetBlocksPerChunk(), 32u); // 0 becomes 32; no maximum
    std::vector<Message*> taken;
    for (int i = 0; i < 40; ++i)
        taken.push_back(messages.Acquire(i));
    EXPECT_EQ(messages.GetInUseCount(), 40u);
    EXPECT_EQ(taken[39]->value, 39);
    for (Message* m : taken)
        messages.Release(m);
    EXPECT_EQ(messages.GetInUseCount(), 0u);

    FixedSizePool<Message> pool(4, 4, "Small");
    Message* m = pool.Acquire(7);
    EXPECT_EQ(pool.GetInUseCount(), 1u);
    pool.Release(m);
}

TEST_F(ObjectPoolTest, ThreadsShareAPool)
{
    FixedSizeAllocator<Message> pool("Shared", 16, 0, -1);
    auto work = [&pool]
    {
        for (int round = 0; round < 2000; ++round)
        {
            Message* a = pool.Acquire(round);
            Message* b = pool.Acquire(round + 1);
            // The two values differ, so a block given to both pointers shows as a wrong value; one
            // shared with the other thread can show too.
            if (a->value != round || b->value != round + 1)
                ADD_FAILURE() << "block handed out twice";
            pool.Release(a);
            pool.Release(b);
        }
    };
    std::thread t1(work);
    std::thread t2(work);
    t1.join();
    t2.join();
    EXPECT_EQ(pool.GetInUseCount(), 0u);
}
} // namespace
} // namespace Vorn
