#include "engine/base/containers/tRingBuffer.hpp"

#include "engine/base/core/tRefCounter.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr
{
namespace
{
// Counts the objects alive, so that a slot keeping or losing a reference shows.
class tRingItem : public tRefCounter
{
public:
    explicit tRingItem(u32 id) : mId(id) { ++sLive; }
    ~tRingItem() override { --sLive; }

    const u32 mId;
    static inline s32 sLive = 0;
};
using tRingItemPtr = tRefCounterPtr<tRingItem>;

tRingItemPtr fItem(u32 id)
{
    return tRingItemPtr(new tRingItem(id));
}

std::vector<u32> fIds(const tRingBuffer<tRingItemPtr>& ring)
{
    std::vector<u32> ids;
    for (u32 i = 0; i < ring.fCount(); ++i)
    {
        ids.push_back(ring[i]->mId);
    }
    return ids;
}

// Each slot owns one reference: pops hand it out, drops and frees release it, and the ring
// keeps its order across the wrap.
TEST(RingBuffer, CountedSlotsHoldOneReferenceEach)
{
    {
        tRingBuffer<tRingItemPtr> ring(3);
        EXPECT_EQ(ring.fPushBack(fItem(1)), &ring.fFront());
        ring.fPushBack(fItem(2));
        ring.fPushBack(fItem(3));
        EXPECT_TRUE(ring.fIsFull());
        EXPECT_FALSE(ring.fTryPushBack(fItem(9))) << "a full ring refuses";
        EXPECT_EQ(fIds(ring), (std::vector<u32>{1, 2, 3}));
        EXPECT_EQ(tRingItem::sLive, 3);

        // A push into the full ring drops the oldest, and its reference goes with it.
        tRingItem* const newest = ring.fPushBack(fItem(4))->fGetRawPtr();
        EXPECT_EQ(tRingItem::sLive, 3);
        EXPECT_EQ(fIds(ring), (std::vector<u32>{2, 3, 4}));
        EXPECT_EQ(ring.fBack().fGetRawPtr(), newest);
        EXPECT_EQ(ring.fFront()->mId, 2u);
        EXPECT_EQ(ring.fAt(1)->mId, 3u);

        tRingItemPtr taken;
        ASSERT_TRUE(ring.fPopFront(taken));
        EXPECT_EQ(taken->mId, 2u);
        EXPECT_EQ(taken->fRefCount(), 1) << "the emptied slot let go";
        taken.fRelease();
        EXPECT_EQ(tRingItem::sLive, 2);
        ring.fPopFront();
        EXPECT_EQ(tRingItem::sLive, 1);
        EXPECT_TRUE(ring.fTryPushBack(fItem(5)));
        EXPECT_TRUE(ring.fTryPushBack(fItem(6)));
        EXPECT_EQ(fIds(ring), (std::vector<u32>{4, 5, 6})) << "wrapped past the end of the slots";
    }
    EXPECT_EQ(tRingItem::sLive, 0) << "freeing the storage releases every slot";

    tRingBuffer<tRingItemPtr> empty;
    tRingItemPtr out = fItem(7);
    EXPECT_FALSE(empty.fTryPopFront(out));
    EXPECT_FALSE(out) << "an empty ring empties the item";
    EXPECT_EQ(empty.fPushBack(fItem(8)), nullptr) << "no slots, nothing stored";
    EXPECT_EQ(tRingItem::sLive, 0);
}

// Shrinking below the count keeps the newest items in order and releases the others; growing
// keeps everything, and a full ring's write position wraps to the start.
TEST(RingBuffer, CapacityChangesKeepTheNewest)
{
    {
        tRingBuffer<tRingItemPtr> ring;
        for (u32 id = 1; id <= 5; ++id)
        {
            ring.fReserve(1);
            ring.fPushBack(fItem(id));
        }
        EXPECT_EQ(ring.fCapacity(), 6u) << "0, 2, 6";
        ring.fPopFront();
        ring.fPushBack(fItem(6));
        ring.fPushBack(fItem(7));
        EXPECT_EQ(fIds(ring), (std::vector<u32>{2, 3, 4, 5, 6, 7}));

        ring.fSetCapacity(3);
        EXPECT_EQ(fIds(ring), (std::vector<u32>{5, 6, 7}));
        EXPECT_EQ(tRingItem::sLive, 3);
        ring.fPushBack(fItem(8));
        EXPECT_EQ(fIds(ring), (std::vector<u32>{6, 7, 8})) << "full after the shrink: the next push drops";

        tRingBuffer<tRingItemPtr> other(1);
        other.fPushBack(fItem(9));
        ring.fSwap(other);
        EXPECT_EQ(fIds(ring), (std::vector<u32>{9}));
        EXPECT_EQ(fIds(other), (std::vector<u32>{6, 7, 8}));
        EXPECT_EQ(ring.fCapacity(), 1u);

        tRingItemPtr slots[3];
        const tRingItemPtr shared = fItem(10);
        tRingBuffer<tRingItemPtr>::fFill(slots, 3, shared);
        EXPECT_EQ(shared->fRefCount(), 4);
        tRingBuffer<tRingItemPtr>::fFill(slots, 3, tRingItemPtr());
        EXPECT_EQ(shared->fRefCount(), 1);
    }
    EXPECT_EQ(tRingItem::sLive, 0);
}
} // namespace
} // namespace Ekr
