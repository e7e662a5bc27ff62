#pragma once

// A fixture with a device of the graphics layer's recording back end at level 11.0 and its
// immediate context, made from a machine reset to its defaults; both are let go after the test,
// what the context binds first.

#include "platform/gfx/D3d11.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace Platform
{
namespace D3d11
{
class tRecordingTestDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fResetMachine();
        const std::uint32_t levels[] = {cLevel11_0};
        tDevice* device = nullptr;
        tDeviceContext* context = nullptr;
        ASSERT_EQ(D3D11CreateDevice(nullptr, cDriverHardware, nullptr, 0, levels, 1, cSdkVersion, &device,
                                    nullptr, &context),
                  cOk);
        mDevice = tRef<tDevice>::fAdopt(device);
        mContext = tRef<tDeviceContext>::fAdopt(context);
    }
    void TearDown() override
    {
        // What is bound holds the device through its objects.
        if (mContext)
        {
            mContext->ClearState();
        }
        mContext.fReset();
        mDevice.fReset();
        fResetMachine();
    }

    tRef<tDevice> mDevice;
    tRef<tDeviceContext> mContext;
};
} // namespace D3d11
} // namespace Platform
