// The recording back end's switch for its record of calls: while it is off nothing is kept, yet
// every call still does what it does.

#include "platform/gfx/RecordingDevice.hpp"

#include "platform/gfx/BoundState.hpp"
#include "platform/gfx/RecordingTestDevice_test.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
namespace D3d11
{
namespace
{
// Both records of calls outlive a single step of the test, so they are emptied around each test
// and the comparisons at its end can name whole lists.
class RecordingCalls : public tRecordingTestDevice
{
protected:
    void SetUp() override
    {
        tRecordingTestDevice::SetUp();
        // Cleared only after the device exists, so that lines from making it don't count as the
        // test's own.
        fClearRecordedCalls();
    }
    void TearDown() override
    {
        tRecordingTestDevice::TearDown();
        // The base class calls ClearState on a recording context, so clearing has to come after
        // it.
        fClearRecordedCalls();
    }
};

TEST_F(RecordingCalls, OffKeepsNoLineButTheCallsStillTakeEffectAndOnRecordsAgain)
{
    ASSERT_TRUE(fRecordingCalls()) << "on at start";
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    tRef<tBuffer> buffer;
    {
        // The switch is off just for this block; the scope's destructor turns it back on, which
        // the check after the block relies on.
        const tRecordingCallsScope off(false);
        EXPECT_FALSE(fRecordingCalls());

        tBufferDesc desc;
        desc.mByteWidth = static_cast<std::uint32_t>(bytes.size());
        desc.mBindFlags = cBindVertexBuffer;
        tBuffer* made = nullptr;
        ASSERT_EQ(mDevice->CreateBuffer(desc, nullptr, &made), cOk);
        // The reference from CreateBuffer is taken over, not added to, so the buffer is let go
        // exactly once.
        buffer = tRef<tBuffer>::fAdopt(made);
        mContext->UpdateSubresource(made, 0, nullptr, bytes.data(), 0, 0);
        const std::uint32_t stride = 4;
        const std::uint32_t offset = 0;
        tBuffer* const buffers[] = {made};
        mContext->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        mContext->IASetPrimitiveTopology(cTopologyTriangleList);
        tViewport viewport;
        viewport.mWidth = 320.0f;
        viewport.mHeight = 200.0f;
        mContext->RSSetViewports(1, &viewport);
        mContext->Draw(3, 0);
        // A line handed straight to fRecordCall must be dropped too, not just those from device
        // and context calls.
        fRecordCall("a line of a back end");

        EXPECT_TRUE(fRecordedCalls().empty());
        EXPECT_TRUE(mContext->fRecordedCalls().empty());
        // What the calls did stays done.
        EXPECT_EQ(buffer->fStorage(0), bytes);
        const tBoundState& state = mContext->fBoundState();
        EXPECT_EQ(state.mVertexStreams[0].mBuffer.fGet(), made);
        EXPECT_EQ(state.mVertexStreams[0].mStride, 4u);
        EXPECT_EQ(state.mTopology, cTopologyTriangleList);
        ASSERT_EQ(state.mViewportCount, 1u);
        EXPECT_EQ(state.mViewports[0].mWidth, 320.0f);
        EXPECT_EQ(state.mViewports[0].mHeight, 200.0f);
    }
    EXPECT_TRUE(fRecordingCalls()) << "the scope puts the switch back";

    mContext->Draw(3, 0);
    // The shared record names the context before the call, the context's own record does not. One
    // line in each also shows that nothing from the silent block turned up late.
    EXPECT_EQ(fRecordedCalls(), std::vector<std::string>{"immediate.Draw 3 0"});
    EXPECT_EQ(mContext->fRecordedCalls(), std::vector<std::string>{"Draw 3 0"});
}
} // namespace
} // namespace D3d11
} // namespace Platform
