/*
 * Checks how a tDynamicGeometry turns ranges of a shared vertex buffer and a shared index buffer
 * into a render batch, and how it gives them back. The tests hand the fixture's two allocators to
 * a geometry with fResetDeviceObjects, allocate, and then compare the batch's description with the
 * allocators' byte counts and pending writes. The buffers are small on purpose of the numbers used
 * here: 100 vertices and 60 indices are the limits that the failing requests exceed by one.
 */
#include "engine/gfx/allocators/tDynamicGeometry.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::Gfx
{
namespace
{
class DynamicGeometry : public ::testing::Test
{
protected:
    // Machine state and the upload switch are shared by the whole process, so both are set to a
    // known start before the device exists. With the switch off, a frame walk leaves recorded
    // writes in their queue.
    DynamicGeometry()
    {
        Platform::D3d11::fResetMachine();
        fSetPendingUploadsEnabled(false);
        mDevice = new tDevice();
        mVertices = new tGeometryBufferVRamAllocator();
        // 16-byte vertices.
        mVertices->fAllocate(*mDevice, VertexFormats::fPositionColor(), 100, tVRamBuffer::cLockable);
        mIndices = new tIndexBufferVRamAllocator();
        mIndices->fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveLineList), 60, 30,
                            tVRamBuffer::cLockable);
        mMaterial = new tMaterial();
    }
    // The pointers are released by hand because members are destroyed only after this body has
    // run, which would be after the machine was reset. The device goes last of the four, behind
    // the buffers made from it.
    ~DynamicGeometry() override
    {
        mMaterial.fRelease();
        mVertices.fRelease();
        mIndices.fRelease();
        mDevice.fRelease();
        Platform::D3d11::fResetMachine();
    }

    tRefCounterPtr<tDevice> mDevice;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mVertices;
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndices;
    tRefCounterPtr<tMaterial> mMaterial;
};

TEST_F(DynamicGeometry, BatchDescribesTheRanges)
{
    tDynamicGeometry geometry(0x10);
    geometry.fResetDeviceObjects(mVertices.fGetRawPtr(), mIndices.fGetRawPtr());
    // Something ahead of it in both buffers, so that the ranges start past 0.
    tGeometryBufferVRamSlice before = mVertices->fAllocSlice(5);
    tIndexBufferVRamSlice beforeIndices = mIndices->fAllocSlice(7);
    // The vertices land behind the 5 taken above and the indices behind the 7, so the batch has to
    // carry the starts 5 and 7. Ten indices make the 5 separate lines.
    ASSERT_TRUE(geometry.fAllocateGeometry(mMaterial.fGetRawPtr(), 4, 10, 5));
    const tRenderBatchDesc& desc = geometry.fBatch()->fDesc();
    EXPECT_EQ(desc.mState, &mMaterial->mRenderState);
    EXPECT_EQ(desc.mMaterial, mMaterial.fGetRawPtr());
    EXPECT_EQ(desc.mVertexFormat, &mVertices->fFormat());
    EXPECT_EQ(desc.mVertexBuffer, mVertices.fGetRawPtr());
    EXPECT_EQ(desc.mInstanceBuffer, nullptr);
    EXPECT_EQ(desc.mIndexBuffer, mIndices.fGetRawPtr());
    EXPECT_EQ(desc.mFirstIndex, 7u);
    EXPECT_EQ(desc.mVertexCount, 4u);
    // The top byte and the rest of the word are separate values: the sort byte 0x10 from the
    // constructor sits over first vertex 5. The primitive word below is built alike, type 2 over 5
    // primitives, and its top byte becomes 3 once line strips are set.
    EXPECT_EQ(desc.mFirstVertexAndSort, 0x10000005u);
    // The index buffer's line lists.
    EXPECT_EQ(desc.mPrimitivesAndType, 0x02000005u);
    EXPECT_EQ(mVertices->fBytesInUse(), 9u * 16u);

    // An override state and primitive type reach later batches.
    const tRenderState state = tRenderState::fAllOnes();
    // The description keeps the state's address, not its contents, so the state has to outlive the
    // batches that name it. The checks after the refresh ask for fBatch() again, since the
    // reference taken above points into the earlier batch.
    geometry.fSetRenderStateOverride(&state);
    geometry.fSetPrimitiveType(cPrimitiveLineStrip);
    geometry.fRefreshBatch(mMaterial.fGetRawPtr());
    EXPECT_EQ(geometry.fBatch()->fDesc().mState, &state);
    EXPECT_EQ(geometry.fBatch()->fDesc().mPrimitivesAndType, 0x03000005u);

    // Releasing gives both ranges back and keeps the allocators as the source.
    geometry.fReleaseRanges();
    EXPECT_EQ(geometry.fBatch(), nullptr);
    // Only the slices taken by the test itself are left: 5 vertices of 16 bytes and 7 indices of 2
    // bytes.
    EXPECT_EQ(mVertices->fBytesInUse(), 5u * 16u);
    EXPECT_EQ(mIndices->fBytesInUse(), 7u * 2u);
    EXPECT_TRUE(geometry.fAllocateVertices(mMaterial.fGetRawPtr(), 3, true));
    // A slice has no destructor that returns its range; dropping it only drops the reference to
    // the allocator. Ranges taken directly therefore go back through fFreeSlice.
    mVertices->fFreeSlice(before);
    mIndices->fFreeSlice(beforeIndices);
}

TEST_F(DynamicGeometry, FailedAllocationHoldsNoRange)
{
    tDynamicGeometry geometry;
    // Without allocators nothing can be had.
    EXPECT_FALSE(geometry.fAllocateVertices(mMaterial.fGetRawPtr(), 1, true));
    EXPECT_FALSE(geometry.fAllocateGeometry(mMaterial.fGetRawPtr(), 1, 1, 1));

    geometry.fResetDeviceObjects(mVertices.fGetRawPtr(), mIndices.fGetRawPtr());
    // The vertices fit, the indices do not: neither range stays and the batch draws nothing.
    EXPECT_FALSE(geometry.fAllocateGeometry(mMaterial.fGetRawPtr(), 40, 61, 20));
    // 40 of 100 vertices could be had, but 61 indices exceed the 60 there are. Half a geometry is
    // of no use, so the byte count must show no vertices in use either.
    EXPECT_EQ(geometry.fVertexSlice().mCount, 0u);
    EXPECT_EQ(geometry.fIndexSlice().mCount, 0u);
    EXPECT_EQ(mVertices->fBytesInUse(), 0u);
    // After failed indices there is still a batch, with zero counts. After failed vertices,
    // further down, there is none, so callers have to allow for both outcomes.
    ASSERT_NE(geometry.fBatch(), nullptr);
    EXPECT_EQ(geometry.fBatch()->fDesc().mVertexCount, 0u);
    EXPECT_EQ(geometry.fBatch()->fDesc().fPrimitiveCount(), 0u);

    // A vertex range that cannot be had also lets go of a batch that was there.
    ASSERT_TRUE(geometry.fAllocateGeometry(mMaterial.fGetRawPtr(), 40, 60, 20));
    // 101 is one more than the whole buffer holds, so this fails whatever else is free. The index
    // range goes too, although only vertices were asked for.
    EXPECT_FALSE(geometry.fAllocateVertices(mMaterial.fGetRawPtr(), 101, true));
    EXPECT_EQ(geometry.fBatch(), nullptr);
    EXPECT_EQ(geometry.fIndexSlice().mCount, 0u);
    EXPECT_EQ(mIndices->fBytesInUse(), 0u);
}

TEST_F(DynamicGeometry, LettingGoBeforeTheFirstRangeKeepsTheAllocators)
{
    tDynamicGeometry geometry;
    geometry.fResetDeviceObjects(mVertices.fGetRawPtr(), mIndices.fGetRawPtr());
    // No slice has been taken yet, so there is nothing to give back; the allocators set just
    // before must survive the call for the allocation below to succeed.
    geometry.fReleaseRanges();
    EXPECT_TRUE(geometry.fAllocateGeometry(mMaterial.fGetRawPtr(), 4, 6, 2));
}

TEST_F(DynamicGeometry, SortByteAndRebuilds)
{
    tDynamicGeometry geometry(1);
    geometry.fResetDeviceObjects(mVertices.fGetRawPtr(), mIndices.fGetRawPtr());
    ASSERT_TRUE(geometry.fAllocateGeometry(mMaterial.fGetRawPtr(), 4, 6, 3));
    // This counted reference keeps the first batch alive through the rebuild, so that its address
    // stays valid for the comparisons and its old sort byte can still be read.
    const tRefCounterPtr<tRenderBatch> first(geometry.fBatch());
    geometry.fSetSortByte(1);
    EXPECT_EQ(geometry.fBatch(), first.fGetRawPtr()) << "the same sort byte does not rebuild";

    // A new byte rebuilds with the batch's own material even when another is passed around.
    geometry.fSetSortByte(0x12);
    ASSERT_NE(geometry.fBatch(), first.fGetRawPtr());
    EXPECT_EQ(geometry.fBatch()->fDesc().fSortByte(), 0x12u);
    EXPECT_EQ(geometry.fBatch()->fMaterial(), mMaterial.fGetRawPtr());
    EXPECT_EQ(geometry.fBatch()->fDesc().mVertexCount, 4u);
    // The replaced batch lives on for its holder.
    EXPECT_EQ(first->fDesc().fSortByte(), 1u);

    // Allocating again with rebuild keeps the other count.
    ASSERT_TRUE(geometry.fAllocateIndices(mMaterial.fGetRawPtr(), 12, 6, true));
    // The index call passes no vertex count, so the 4 must come from the earlier allocation. In
    // the same way the 6 primitives must survive the vertex call that follows.
    EXPECT_EQ(geometry.fBatch()->fDesc().mVertexCount, 4u);
    EXPECT_EQ(geometry.fBatch()->fDesc().fPrimitiveCount(), 6u);
    ASSERT_TRUE(geometry.fAllocateVertices(mMaterial.fGetRawPtr(), 8, true));
    EXPECT_EQ(geometry.fBatch()->fDesc().mVertexCount, 8u);
    EXPECT_EQ(geometry.fBatch()->fDesc().fPrimitiveCount(), 6u);

    // Clones with a state are shared through the batch table.
    const tRenderState state = tRenderState::fAllOnes();
    const tRefCounterPtr<tRenderBatch> a = geometry.fCloneBatchWithState(&state);
    const tRefCounterPtr<tRenderBatch> b = geometry.fCloneBatchWithState(&state);
    // Equal addresses, not just equal contents, show that the second request found the first
    // clone. Both references are held, so the first one cannot have gone in between.
    EXPECT_EQ(a.fGetRawPtr(), b.fGetRawPtr());
    EXPECT_EQ(a->fDesc().mState, &state);
    EXPECT_EQ(a->fDesc().mVertexCount, 8u);
}

TEST_F(DynamicGeometry, CopiesStayInsideTheRanges)
{
    tDynamicGeometry geometry;
    geometry.fResetDeviceObjects(mVertices.fGetRawPtr(), mIndices.fGetRawPtr());
    ASSERT_TRUE(geometry.fAllocateGeometry(mMaterial.fGetRawPtr(), 2, 3, 1));
    // Five vertices are offered to a range of two. The allocator limits a copy only by the end of
    // the whole buffer, so the limit to the range has to come from the geometry.
    std::vector<u8> source(16 * 5, 0xAB);
    geometry.fCopyVertices(source.data(), 5);
    const u8* vertices = mVertices->fPermaLockAddress();
    // Two vertices of 16 bytes cover bytes 0 to 31: byte 31 is the last one written and byte 32
    // belongs to the next vertex.
    EXPECT_EQ(vertices[2 * 16 - 1], 0xAB);
    EXPECT_EQ(vertices[2 * 16], 0x00) << "the vertex after the range is untouched";
    const std::vector<u16> indices{1, 2, 3, 4, 5};
    geometry.fCopyIndices(indices.data(), 5);
    const auto* written = reinterpret_cast<const u16*>(mIndices->fPermaLockAddress());
    EXPECT_EQ(written[2], 3);
    EXPECT_EQ(written[3], 0);
    // The writes wait for the next upload, range by range.
    ASSERT_EQ(mVertices->fPendingWrites().fCount(), 1u);
    // The noted count is the shortened one, 2 and not 5; otherwise the upload would also cover
    // elements that belong to other slices.
    EXPECT_EQ(mVertices->fPendingWrites()[0], (tSliceRange{0, 2}));
    ASSERT_EQ(mIndices->fPendingWrites().fCount(), 1u);
    EXPECT_EQ(mIndices->fPendingWrites()[0], (tSliceRange{0, 3}));
}

TEST_F(DynamicGeometry, EqualContentsGiveEqualDescriptions)
{
    tDynamicGeometry a(3);
    tDynamicGeometry b(3);
    a.fResetDeviceObjects(mVertices.fGetRawPtr(), mIndices.fGetRawPtr());
    b.fResetDeviceObjects(mVertices.fGetRawPtr(), mIndices.fGetRawPtr());
    ASSERT_TRUE(a.fAllocateGeometry(mMaterial.fGetRawPtr(), 4, 6, 2));
    // Held so that the description can still be compared after fReleaseRanges has let go of the
    // geometry's own reference.
    const tRefCounterPtr<tRenderBatch> first(a.fBatch());
    a.fReleaseRanges();
    // The same ranges again, for the other geometry.
    mVertices->fEndFrame();
    // Merging joins {4, 96} with {0, 4} for the vertices and {6, 54} with {0, 6} for the indices.
    // Each list is one whole range again, and the next request is cut from its front, at 0, as the
    // first geometry's was.
    mIndices->fEndFrame();
    ASSERT_TRUE(b.fAllocateGeometry(mMaterial.fGetRawPtr(), 4, 6, 2));
    EXPECT_EQ(b.fBatch()->fDesc(), first->fDesc());
}
} // namespace
} // namespace Ekr::Gfx
