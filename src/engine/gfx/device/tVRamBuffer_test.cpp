/*
 * Checks vertex, index and ring buffers against a recording device, by comparing the text of the
 * calls made on its immediate context and the bytes it holds. Each test starts from a new device;
 * fMark sets where the comparison begins and fCalls returns what followed, without moving the
 * mark. A call reads as its name and arguments, so "Map 0 4 0" maps sub-resource 0 with type 4, a
 * discard; type 5 maps without overwriting and type 2 is a plain write. Some tests cover the
 * device itself: its thread contexts, resources and frame callbacks.
 */
#include "engine/gfx/device/tVRamBuffer.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

// A recording device; `fCalls` gives what the immediate context recorded since `fMark`.
class VRamBuffer : public ::testing::Test
{
protected:
    VRamBuffer()
    {
        D3d::fResetMachine();
        mDevice = new tDevice();
    }
    ~VRamBuffer() override
    {
        // The device goes before the machine is reset. Buffers local to a test body are already
        // gone by then, so their release still finds a device.
        mDevice.fRelease();
        D3d::fResetMachine();
    }
    void fMark() { mMark = mDevice->fImmediateContext()->fRecordedCalls().size(); }
    std::vector<std::string> fCalls() const
    {
        const std::vector<std::string> all = mDevice->fImmediateContext()->fRecordedCalls();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(mMark), all.end());
    }
    // The bytes the recording device holds for a buffer.
    std::vector<u8> fDeviceBytes(const tVRamBuffer& buffer) const
    {
        // The handle is read without a test, so the buffer must have been allocated first.
        std::vector<u8> bytes;
        u32 pitch = 0;
        mDevice->fImmediateContext()->ReadBack(buffer.fPlatformHandle()->mBuffer, 0, &bytes, &pitch);
        return bytes;
    }

    tRefCounterPtr<tDevice> mDevice;
    std::size_t mMark = 0;
};

TEST_F(VRamBuffer, DeviceStartsWithThreeRenderContexts)
{
    // Checked before any frame has begun: the remembered state is all ones, so a zero-filled
    // context would fail.
    for (u32 i = 0; i < tDevice::cThreadContextCount; ++i)
    {
        const tRenderContext& context = mDevice->fRenderContext(i);
        EXPECT_EQ(context.mIndex, static_cast<s32>(i));
        EXPECT_EQ(context.mStateInvalid, 1u);
        EXPECT_EQ(context.mLastRenderState, tRenderState::fAllOnes());
        EXPECT_EQ(context.mLastRenderState.mFlags, 0xFFFFFFFFu);
        EXPECT_EQ(context.mBoundPass, nullptr);
        EXPECT_EQ(context.mRingOffset, 0u);
    }
    EXPECT_EQ(mDevice->fThreadContextIndex(), 0) << "the constructing thread is the main thread";
    EXPECT_EQ(mDevice->fFrameNumber(), 0u);
}

TEST_F(VRamBuffer, SystemQuad)
{
    ASSERT_TRUE(mDevice->fCreateSystemResources());
    const std::vector<u8> positions = fDeviceBytes(mDevice->fSysGeometry());
    const f32 expected[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    // The size is asserted first because the comparison reads sizeof(expected) bytes: four
    // vertices of three floats, 48 bytes.
    ASSERT_EQ(positions.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(positions.data(), expected, sizeof(expected)), 0);
    const std::vector<u8> indices = fDeviceBytes(mDevice->fSysIndices());
    // Two triangles share the diagonal from vertex 0 to vertex 2; six indices in a triangle list
    // make the two primitives expected below.
    const u16 expectedIndices[6] = {0, 2, 1, 0, 3, 2};
    ASSERT_EQ(indices.size(), sizeof(expectedIndices));
    EXPECT_EQ(std::memcmp(indices.data(), expectedIndices, sizeof(expectedIndices)), 0);
    EXPECT_EQ(mDevice->fSysIndices().fFormat(), tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList));
    EXPECT_EQ(mDevice->fSysIndices().fNumPrimitives(), 2u);
    EXPECT_EQ(mDevice->fSysGeometry().fStride(), 12u);
}

TEST_F(VRamBuffer, RingAllocationStopsAtTheEndWithoutAdvancing)
{
    EXPECT_EQ(mDevice->fAllocateRingVertices(1), -1) << "no ring before the first frame";
    mDevice->fBeginFrame();
    ASSERT_NE(mDevice->fCurrentRingBuffer(), nullptr);
    EXPECT_EQ(mDevice->fCurrentRingBuffer()->fNumVerts(), tDevice::cRingVertexCount);
    EXPECT_EQ(mDevice->fCurrentRingBuffer()->fStride(), 48u);
    // The offset now stands at 90100. A request for 13 is refused and must leave it there, or the
    // 12 that fill the buffer exactly would not start at 90100.
    EXPECT_EQ(mDevice->fAllocateRingVertices(90100), 0);
    EXPECT_EQ(mDevice->fAllocateRingVertices(13), -1);
    EXPECT_EQ(mDevice->fAllocateRingVertices(12), 90100) << "exactly the rest fits";
    EXPECT_EQ(mDevice->fRenderContext(0).mRingOffset, tDevice::cRingVertexCount);
    EXPECT_EQ(mDevice->fAllocateRingVertices(1), -1);
    EXPECT_EQ(mDevice->fRenderContext(0).mRingOffset, tDevice::cRingVertexCount);

    const tGeometryBufferVRam* first = mDevice->fCurrentRingBuffer();
    mDevice->fBeginFrame();
    EXPECT_NE(mDevice->fCurrentRingBuffer(), first) << "the other parity's buffer";
    EXPECT_EQ(mDevice->fAllocateRingVertices(5), 0);
    EXPECT_EQ(mDevice->fFrameNumber(), 2u);
}

TEST_F(VRamBuffer, RingBufferDiscardsOncePerFrame)
{
    mDevice->fBeginFrame();
    tGeometryBufferVRam* ring = mDevice->fCurrentRingBuffer();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->fAllocFlags(), 5u);
    fMark();
    // The first pass runs at frame 1 and the second at frame 3, when the handle still holds 1. So
    // the first lock of each pass discards and stores the new number, and the second finds it
    // equal and keeps the contents.
    for (int frame = 0; frame < 2; ++frame)
    {
        for (int lock = 0; lock < 2; ++lock)
        {
            ASSERT_NE(ring->fLock(), nullptr);
            // The range has no effect on a mapped buffer: no update appears in the expected calls.
            ring->fUnlock(3, 4);
        }
        // Two frames on, the same parity's buffer comes round again.
        mDevice->fBeginFrame();
        mDevice->fBeginFrame();
    }
    const std::vector<std::string> expected = {"Map 0 4 0", "Unmap 0", "Map 0 5 0", "Unmap 0",
                                               "Map 0 4 0", "Unmap 0", "Map 0 5 0", "Unmap 0"};
    EXPECT_EQ(fCalls(), expected);
}

TEST_F(VRamBuffer, LockUnlockAndCopyFollowTheFlags)
{
    const f32 vertex[4] = {1, 2, 3, 4};
    // Lockable, not dynamic: the CPU copy is the lock address; unlocks send ranges.
    tGeometryBufferVRam copy;
    ASSERT_TRUE(copy.fAllocate(*mDevice, VertexFormats::fPositionColor(), 10, tVRamBuffer::cLockable));
    fMark();
    u8* const address = copy.fLock();
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(copy.fLock(), address);
    EXPECT_TRUE(fCalls().empty()) << "locking the copy touches no device";
    // Vertex 7 lies at byte 112 of the copy, as each vertex takes 16 bytes; the device gets it
    // only with the unlock.
    std::memcpy(copy.fGetVertex(7), vertex, 16);
    copy.fUnlock(7, 0);
    EXPECT_EQ(fCalls(), std::vector<std::string>{"UpdateSubresource 0 112,0,0,160,1,1 0 0"})
        << "vertex 7 to the end";
    EXPECT_EQ(std::memcmp(fDeviceBytes(copy).data() + 112, vertex, 16), 0);

    // Dynamic: a copy into an unlocked buffer leaves it unlocked; into a locked one, locked.
    tGeometryBufferVRam dynamic;
    ASSERT_TRUE(dynamic.fAllocate(*mDevice, VertexFormats::fPositionColor(), 10,
                                  tVRamBuffer::cLockable | tVRamBuffer::cDynamic));
    fMark();
    // This copy maps and unmaps by itself. The one at vertex 3 below runs inside the test's own
    // lock and adds no calls, which leaves two pairs in total.
    EXPECT_TRUE(dynamic.fCopyVertices(vertex, 1, 2));
    EXPECT_FALSE(dynamic.fLocked());
    ASSERT_NE(dynamic.fLock(), nullptr);
    EXPECT_TRUE(dynamic.fCopyVertices(vertex, 1, 3));
    EXPECT_TRUE(dynamic.fLocked());
    dynamic.fUnlock(5, 1);
    const std::vector<std::string> expected = {"Map 0 4 0", "Unmap 0", "Map 0 4 0", "Unmap 0"};
    EXPECT_EQ(fCalls(), expected);

    // Not lockable: copies go straight from the source; a copy never runs past the end.
    tGeometryBufferVRam fixed;
    ASSERT_TRUE(fixed.fAllocate(*mDevice, VertexFormats::fPositionColor(), 2, 0));
    fMark();
    // The map is still tried, which is why the expected calls begin with a type 2 map.
    EXPECT_EQ(fixed.fLock(), nullptr) << "a default-usage buffer cannot be mapped";
    const f32 three[12] = {};
    // Three vertices from vertex 1 of a two-vertex buffer are cut to one, bytes 16 to 32. The
    // count of 0 after it returns false and sends nothing.
    EXPECT_TRUE(fixed.fCopyVertices(three, 3, 1));
    EXPECT_FALSE(fixed.fCopyVertices(three, 0, 0));
    EXPECT_EQ(fCalls(), (std::vector<std::string>{"Map 0 2 0", "UpdateSubresource 0 16,0,0,32,1,1 0 0"}));

    fixed.fDeallocate();
    EXPECT_EQ(fixed.fPlatformHandle(), nullptr);
    EXPECT_EQ(fixed.fNumVerts(), 0u);
    // Deallocating has to work without any allocation before it.
    tGeometryBufferVRam never;
    never.fDeallocate();
}

TEST_F(VRamBuffer, EqualFormatsShareOneHandle)
{
    tGeometryBufferVRam a;
    tGeometryBufferVRam b;
    // The vertex counts differ, yet the handle is shared, because the formats are equal.
    a.fAllocate(*mDevice, VertexFormats::fDecal(), 4, 0);
    b.fAllocate(*mDevice, VertexFormats::fDecal(), 8, 0);
    ASSERT_NE(a.fFormat().fHandle(), nullptr);
    EXPECT_EQ(a.fFormat().fHandle(), b.fFormat().fHandle());
    EXPECT_EQ(a.fFormat().fHandle()->fRefCount(), 2);
    // Counted while both buffers hold the format, so other cached formats do not matter; the entry
    // has to go with its last user.
    const u32 entries = tCachedFormat::fCacheCount();
    a.fDeallocate();
    b.fDeallocate();
    EXPECT_EQ(tCachedFormat::fCacheCount(), entries - 1);
}

TEST_F(VRamBuffer, IndexDrawsByPrimitiveType)
{
    tIndexBufferVRam indices;
    ASSERT_TRUE(indices.fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 300,
                                  100, 0, 0));
    EXPECT_EQ(indices.fSizeInBytes(), 600u);
    struct tCase
    {
        u32 mType;
        u32 mTopology;
        u32 mIndices;
    };
    // Ten primitives take 10 + 2 indices as a triangle strip (type 1), 10 + 1 as a line strip (3),
    // 10 * 3 as a triangle list (0) and 10 * 2 as a line list (2).
    const tCase cases[] = {{1, 5, 12}, {3, 3, 11}, {0, 4, 30}, {2, 2, 20}};
    for (const tCase& test : cases)
    {
        fMark();
        // The last argument packs the type into the top byte, above the primitive count; it
        // decides the topology, although the buffer was made as a triangle list.
        indices.fDraw(*mDevice, 7, test.mType << 24 | 10);
        const std::vector<std::string> expected = {"IASetPrimitiveTopology " + std::to_string(test.mTopology),
                                                   "DrawIndexed " + std::to_string(test.mIndices) + " 7 0"};
        EXPECT_EQ(fCalls(), expected) << "type " << test.mType;
    }
    fMark();
    indices.fDraw(*mDevice, 0, 4u << 24 | 10);
    indices.fDraw(*mDevice, 0, 200u << 24 | 10);
    indices.fDraw(*mDevice, 0, 0);
    indices.fDrawInstanced(*mDevice, 0, 5u << 24 | 10, 3);
    EXPECT_TRUE(fCalls().empty()) << "no primitives, or a type above 3, draw nothing";
    // Type 0 with no primitives: start index 2 and three instances still reach the device, with an
    // index count of 0.
    indices.fDrawInstanced(*mDevice, 2, 0, 3);
    EXPECT_EQ(fCalls(),
              (std::vector<std::string>{"IASetPrimitiveTopology 4", "DrawIndexedInstanced 0 3 2 0 0"}))
        << "an instanced draw of no primitives is still issued";
}

TEST_F(VRamBuffer, IndexBufferLifeCycleAndNames)
{
    tIndexBufferVRam indices;
    EXPECT_EQ(indices.fDebugName(), "Null");
    // The name is not kept for later: after the allocation below the buffer is unnamed.
    indices.fSetDebugName("ignored");
    EXPECT_EQ(indices.fDebugName(), "Null");
    indices.fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage32, cPrimitiveLineStrip), 12, 11,
                      tVRamBuffer::cLockable, 0);
    EXPECT_EQ(indices.fDebugName(), "Unnamed");
    indices.fSetDebugName("level.geob indices 2");
    EXPECT_EQ(indices.fDebugName(), "level.geob indices 2");

    // Drops the device buffer alone, unlike fDeallocate below, which also resets the format,
    // counts and flags.
    indices.fReleaseDeviceBuffer();
    EXPECT_EQ(indices.fPlatformHandle(), nullptr);
    EXPECT_EQ(indices.fNumIndices(), 12u) << "format and counts stay";
    EXPECT_EQ(indices.fFormat().mStorageType, cIndexStorage32);

    indices.fDeallocate();
    EXPECT_EQ(indices.fFormat(), tIndexFormat());
    EXPECT_EQ(indices.fNumIndices(), 0u);
    EXPECT_EQ(indices.fNumPrimitives(), 0u);
    EXPECT_EQ(indices.fAllocFlags(), 0u);
    EXPECT_EQ(indices.fPermaLockAddress(), nullptr);
}

TEST_F(VRamBuffer, FailedCreationsStayNullAndAreLoggedOnce)
{
    tLogCapture log;
    // One failure for each of the two allocations below.
    D3d::fInjectCreateFailures(D3d::eCreate::cBuffer, 2);
    tGeometryBufferVRam a;
    tIndexBufferVRam b;
    // The flags matter: a mapped buffer has no CPU copy, so without a device buffer its lock is
    // null. With cLockable alone the lock would return the copy.
    EXPECT_FALSE(
        a.fAllocate(*mDevice, VertexFormats::fPosition(), 4, tVRamBuffer::cLockable | tVRamBuffer::cDynamic));
    EXPECT_FALSE(
        b.fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 3, 1, 0, 0));
    EXPECT_EQ(a.fLock(), nullptr) << "callers test the lock address";
    EXPECT_FALSE(a.fCopyVertices("abcdefghijkl", 1, 0));
    b.fDraw(*mDevice, 0, 1);
    // A handle exists, but the name follows the device buffer, which is null.
    EXPECT_EQ(a.fDebugName(), "Null");
    // Once per process: this test may not be the first to meet a failure.
    const std::string text = log.fText();
    const std::size_t first = text.find("could not be made");
    EXPECT_TRUE(first == std::string::npos || text.find("could not be made", first + 1) == std::string::npos)
        << text;
}

TEST_F(VRamBuffer, ADeviceClearsItsResourcesWhenItGoes)
{
    struct tResource final : tDeviceResource
    {
        void fReleaseDeviceObjects() override { ++mReleased; }
        void fRestoreDeviceObjects(tDevice&) override { ++mRestored; }
        u32 mReleased = 0;
        u32 mRestored = 0;
    };
    tResource resource;
    resource.fSetDevice(mDevice.fGetRawPtr());
    EXPECT_EQ(mDevice->fResourceCount(), 1u);
    mDevice->fReleaseResourceObjects();
    mDevice->fRestoreResourceObjects();
    EXPECT_EQ(resource.mReleased, 1u);
    EXPECT_EQ(resource.mRestored, 1u);
    // The resource outlives the device here, so its pointer to the device has to be cleared when
    // the device goes.
    mDevice.fRelease();
    EXPECT_EQ(resource.fDevice(), nullptr);
}

TEST_F(VRamBuffer, FrameCallbacksRunOnceTwoFramesLater)
{
    std::vector<int> ran;
    auto callback = [](void* data) { static_cast<std::vector<int>*>(data)->push_back(1); };
    // Queued at frame 0: frame 1 must not run it, frame 2 runs it once, and the repeated run in
    // that frame finds nothing left.
    mDevice->fQueueFrameCallback(callback, &ran);
    mDevice->fBeginFrame();
    mDevice->fRunFrameCallbacks();
    EXPECT_TRUE(ran.empty());
    mDevice->fBeginFrame();
    mDevice->fRunFrameCallbacks();
    mDevice->fRunFrameCallbacks();
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(VRamBuffer, ClearingShaderResourcesTouchesOnlyTheCallingThread)
{
    fMark();
    std::vector<std::string> workerCalls;
    std::thread worker(
        [&]
        {
            mDevice->fBindWorkerThread(0);
            mDevice->fClearShaderResources();
            // Read on the worker, because fContextForThread answers for the thread that calls it;
            // the join makes the result visible to the test thread.
            workerCalls = mDevice->fContextForThread()->fRecordedCalls();
        });
    worker.join();
    EXPECT_TRUE(fCalls().empty());
    const std::string nulls =
        "null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null";
    const std::vector<std::string> expected = {"PSSetShaderResources 0 " + nulls,
                                               "VSSetShaderResources 0 " + nulls};
    EXPECT_EQ(workerCalls, expected);
}
} // namespace
} // namespace Ekr::Gfx
