#pragma once

// A fixture with the engine's device on the recording back end: a fresh machine and record, and
// a check at the end that every object of the layer the test made was released.

#include "engine/gfx/device/tDevice.hpp"

#include "platform/gfx/BoundState.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::Gfx
{
class tRecordingDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::D3d11::fResetMachine();
        mLiveBefore = Platform::D3d11::fLiveObjectCount();
        mDevice = new tDevice();
        ASSERT_TRUE(mDevice->fUsable());
        Platform::D3d11::fClearRecordedCalls();
    }
    void TearDown() override
    {
        mDevice->fImmediateContext()->ClearState();
        mDevice.fRelease();
        Platform::D3d11::fResetMachine();
        EXPECT_EQ(Platform::D3d11::fLiveObjectCount(), mLiveBefore)
            << "every object of the layer is released";
    }

    const Platform::D3d11::tBoundState& fBound() const { return mDevice->fImmediateContext()->fBoundState(); }
    // The record's lines that begin with the text.
    static std::vector<std::string> fCalls(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& call : Platform::D3d11::fRecordedCalls())
        {
            if (call.rfind(prefix, 0) == 0)
            {
                found.push_back(call);
            }
        }
        return found;
    }

    tRefCounterPtr<tDevice> mDevice;
    s32 mLiveBefore = 0;
};
} // namespace Ekr::Gfx
