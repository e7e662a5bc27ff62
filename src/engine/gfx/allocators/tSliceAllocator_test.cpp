/*
 * Exercises the slice allocator on a real buffer object: which range a request gets, how ranges
 * split and merge, what becomes of slices from an earlier allocation, and when written ranges
 * reach the device. Most tests start from a free list laid out by hand, so that the choice of
 * range can be followed by number. The upload test compares the device context's recorded calls
 * before and after a frame walk.
 */
#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"

#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;
using tSlice = tGeometryBufferVRamSlice;

class SliceAllocator : public ::testing::Test
{
protected:
    SliceAllocator()
    {
        D3d::fResetMachine();
        fSetPendingUploadsEnabled(false);
        mDevice = new tDevice();
        mAllocator = new tGeometryBufferVRamAllocator();
        mAllocator->fAllocate(*mDevice, VertexFormats::fPositionColor(), 200, tVRamBuffer::cLockable);
    }
    // The switch is turned off again because one test turns it on and it would stay on for
    // whatever runs next in the process. The allocator and the device are released before the
    // machine they live on is reset.
    ~SliceAllocator() override
    {
        mAllocator.fRelease();
        mDevice.fRelease();
        fSetPendingUploadsEnabled(false);
        D3d::fResetMachine();
    }
    // Replaces the free list by the given ranges (taking everything, then freeing them).
    void fFreeList(const std::vector<tSliceRange>& ranges)
    {
        // Taking all 200 vertices is an exact fit, which removes the only entry and leaves the
        // list empty. This works only while the buffer is still one free range.
        tSlice all = mAllocator->fAllocSlice(200);
        ASSERT_EQ(all.mCount, 200u);
        for (const tSliceRange& range : ranges)
        {
            // The slices are made by hand and need the current generation, or fFreeSlice would
            // only empty them. They enter the list in the order given, and vertices not named stay
            // counted as in use.
            tSlice slice{mAllocator, range.mFirst, range.mCount, all.mGeneration};
            mAllocator->fFreeSlice(slice);
        }
    }
    // Returns a copy, so that a test can keep the list as it was and compare it after a further
    // call.
    std::vector<tSliceRange> fRanges() const
    {
        const tGrowableArray<tSliceRange>& ranges = mAllocator->fFreeRanges();
        return std::vector<tSliceRange>(ranges.begin(), ranges.end());
    }

    tRefCounterPtr<tDevice> mDevice;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mAllocator;
};

TEST_F(SliceAllocator, SplitAndMergeBack)
{
    mAllocator->fAllocate(*mDevice, VertexFormats::fPositionColor(), 100, tVRamBuffer::cLockable);
    tSlice slice = mAllocator->fAllocSlice(30);
    EXPECT_EQ(slice.mFirst, 0u);
    EXPECT_EQ(slice.mCount, 30u);
    EXPECT_EQ(slice.mAllocator.fGetRawPtr(), mAllocator.fGetRawPtr());
    EXPECT_EQ(fRanges(), (std::vector<tSliceRange>{{30, 70}}));
    EXPECT_EQ(mAllocator->fBytesInUse(), 30u * 16u);
    mAllocator->fFreeSlice(slice);
    EXPECT_EQ(slice.mCount, 0u);
    EXPECT_EQ(slice.mAllocator.fGetRawPtr(), mAllocator.fGetRawPtr())
        << "an emptied slice keeps its allocator";
    // Until this call the list holds {30, 70} and {0, 30} as two entries; the merge at the frame's
    // end makes them one.
    mAllocator->fEndFrame();
    EXPECT_EQ(fRanges(), (std::vector<tSliceRange>{{0, 100}}));
    EXPECT_EQ(mAllocator->fBytesInUse(), 0u);
}

TEST_F(SliceAllocator, ExactFitFirstThenTheSmallestLargerRange)
{
    fFreeList({{0, 50}, {60, 10}, {80, 30}});
    // {0, 50} comes first and would be large enough, but the search goes on and finds the range of
    // exactly 10.
    const tSlice exact = mAllocator->fAllocSlice(10);
    EXPECT_EQ(exact.mFirst, 60u);
    EXPECT_EQ(exact.mCount, 10u);
    // Both {0, 50} and {80, 30} are larger than 20. The smaller of them is split and leaves {100,
    // 10}.
    const tSlice split = mAllocator->fAllocSlice(20);
    EXPECT_EQ(split.mFirst, 80u);
    EXPECT_EQ(split.mCount, 20u);
    EXPECT_EQ(fRanges(), (std::vector<tSliceRange>{{0, 50}, {100, 10}}));
}

TEST_F(SliceAllocator, TheSearchStopsAfterTenLargerRanges)
{
    // Eleven larger ranges, the smallest among the first ten at 40, then an exact fit.
    fFreeList({{0, 9},
               {10, 8},
               {20, 7},
               {30, 9},
               {40, 6},
               {50, 8},
               {60, 9},
               {70, 7},
               {80, 8},
               {90, 9},
               {100, 6},
               {110, 5}});
    // The range at 90 is the tenth larger one, so the search ends there and neither of the last
    // two entries is looked at. The 6 vertices at 40 are the smallest seen, and one of them
    // remains free.
    const tSlice slice = mAllocator->fAllocSlice(5);
    EXPECT_EQ(slice.mFirst, 40u) << "the exact fit at 110 is never seen; the first of equal smallest wins";
    EXPECT_EQ(slice.mCount, 5u);
}

TEST_F(SliceAllocator, ARequestTooLargeGetsAnEmptySlice)
{
    fFreeList({{0, 50}, {60, 10}});
    const u32 bytes = mAllocator->fBytesInUse();
    // 60 vertices are free in total, but a slice is one continuous range and the longest has 50.
    const tSlice slice = mAllocator->fAllocSlice(51);
    EXPECT_EQ(slice.mCount, 0u);
    EXPECT_EQ(slice.mAllocator.fGetRawPtr(), mAllocator.fGetRawPtr());
    EXPECT_EQ(mAllocator->fBytesInUse(), bytes);
    tSlice empty = slice;
    const std::vector<tSliceRange> before = fRanges();
    mAllocator->fFreeSlice(empty);
    EXPECT_EQ(fRanges(), before) << "freeing an empty slice frees nothing";
}

TEST_F(SliceAllocator, SlicesFromBeforeAReleaseAreOnlyEmptied)
{
    // The slice belongs to generation 2, since the fixture's own fAllocate raised the counter from
    // 1. The release and the new allocation raise it to 4, so freeing the slice must not add {0,
    // 40} to a list that already holds {0, 60}.
    tSlice old = mAllocator->fAllocSlice(40);
    mAllocator->fReleaseSlices();
    EXPECT_EQ(mAllocator->fNumVerts(), 0u);
    mAllocator->fAllocate(*mDevice, VertexFormats::fPositionColor(), 60, tVRamBuffer::cLockable);
    mAllocator->fFreeSlice(old);
    EXPECT_EQ(old.mCount, 0u);
    EXPECT_EQ(fRanges(), (std::vector<tSliceRange>{{0, 60}})) << "the new free list is untouched";
}

TEST_F(SliceAllocator, WrittenRangesReachTheDeviceOncePerFrameOnceEnabled)
{
    const tSlice slice = mAllocator->fAllocSlice(8);
    const u8 colour[16] = {1, 2, 3};
    mAllocator->fCopyVertices(colour, 1, 2);
    mAllocator->fCopyVertices(colour, 1, 2);
    mAllocator->fCopyVertices(colour, 0, 5);
    mAllocator->fGetVertex(4, 2);
    // The copy of 0 vertices is not noted, which leaves three ranges from four calls.
    EXPECT_EQ(mAllocator->fPendingWrites().fCount(), 3u);
    const std::vector<std::string> before = mDevice->fImmediateContext()->fRecordedCalls();
    // The walk with the switch off must also keep the ranges queued, because the second walk is
    // expected to send them.
    fBeginFrameAllAllocators();
    EXPECT_EQ(mDevice->fImmediateContext()->fRecordedCalls(), before) << "nothing before the first UI movie";
    fEnablePendingUploads();
    fBeginFrameAllAllocators();
    const std::vector<std::string> after = mDevice->fImmediateContext()->fRecordedCalls();
    const std::vector<std::string> sent(after.begin() + static_cast<std::ptrdiff_t>(before.size()),
                                        after.end());
    // The six numbers are the box: left, top, front, right, bottom, back. For a buffer left and
    // right are bytes, so vertex 2 of 16 bytes gives 32 to 48, and vertices 4 and 5 give 64 to 96.
    const std::vector<std::string> expected = {"UpdateSubresource 0 32,0,0,48,1,1 0 0",
                                               "UpdateSubresource 0 32,0,0,48,1,1 0 0",
                                               "UpdateSubresource 0 64,0,0,96,1,1 0 0"};
    EXPECT_EQ(sent, expected) << "a range written twice is sent twice";
    EXPECT_EQ(mAllocator->fPendingWrites().fCount(), 0u);
    (void)slice;
}

TEST_F(SliceAllocator, IndexTwin)
{
    tRefCounterPtr<tIndexBufferVRamAllocator> indices(new tIndexBufferVRamAllocator());
    indices->fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 30, 10,
                       tVRamBuffer::cLockable);
    tIndexBufferVRamSlice slice = indices->fAllocSlice(12);
    EXPECT_EQ(slice.mCount, 12u);
    // Indices of 16 bits take 2 bytes each, so 12 of them are 24 bytes.
    EXPECT_EQ(indices->fBytesInUse(), 24u);
    const u16 values[3] = {0, 1, 2};
    EXPECT_TRUE(indices->fCopyIndices(values, 3, 9));
    EXPECT_EQ(indices->fPendingWrites().fCount(), 1u);
    indices->fFreeSlice(slice);
    // Goes through the registry and not through the allocator, which shows that the constructor
    // listed it. {12, 18} and the freed {0, 12} join to the full 30.
    fEndFrameAllIndexAllocators();
    EXPECT_EQ(indices->fFreeRanges().fCount(), 1u);
    EXPECT_EQ(indices->fFreeRanges()[0], (tSliceRange{0, 30}));
}
} // namespace
} // namespace Ekr::Gfx
