/*
 * Gives each test its own device, context, colour target and depth target, made in SetUp and
 * released in TearDown. A test gets its shaders from fShader, binds the targets with fBindTarget,
 * draws through mContext, and compares fPixel with a value packed by fRgba. The back end and the
 * log hook are set outside the fixture, so SetUp changes the first only around device creation and
 * TearDown puts the earlier hook back.
 */
#pragma once

// A fixture with an OpenGL device of the graphics layer on Mesa's software rasteriser (pinned,
// with a fixed thread count), a 64 x 64 RGBA8 target with a 32-bit depth target, and the read
// back of single pixels. The layer's log lines are kept for the test to read.

#include "platform/gfx/BoundState.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/gfx/GlBindings.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace Platform
{
namespace D3d11
{
class tGlTestDevice : public ::testing::Test
{
public:
    static constexpr std::uint32_t cSize = 64;

    static std::vector<std::string>& fLoggedLines()
    {
        // One list for the whole program, created on the first call; it outlives the fixtures,
        // which is why SetUp empties it.
        static std::vector<std::string> lines;
        return lines;
    }

protected:
    void SetUp() override
    {
        // The same rasteriser and the same number of its threads on every machine.
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        ::setenv("LP_NUM_THREADS", "0", 1);
        fLoggedLines().clear();
        // Installed before the device is made, so what its creation logs is kept too.
        mPreviousHook = fSetLogHook(&fKeepLine);
        fSetBackEnd(eBackEnd::cOpenGL);
        const std::uint32_t levels[] = {cLevel11_0};
        tDevice* device = nullptr;
        tDeviceContext* context = nullptr;
        const tResult result = D3D11CreateDevice(nullptr, cDriverHardware, nullptr, 0, levels, 1, cSdkVersion,
                                                 &device, nullptr, &context);
        // Switched before the assertion: a failed ASSERT_EQ leaves SetUp at once, and the OpenGL
        // choice would stay for later tests.
        fSetBackEnd(eBackEnd::cRecording);
        ASSERT_EQ(result, cOk) << "no OpenGL device";
        mDevice = tRef<tDevice>::fAdopt(device);
        mContext = tRef<tDeviceContext>::fAdopt(context);

        tTexture2DDesc desc;
        desc.mWidth = cSize;
        desc.mHeight = cSize;
        desc.mFormat = cFormatR8G8B8A8Unorm;
        desc.mBindFlags = cBindRenderTarget | cBindShaderResource;
        tTexture2D* target = nullptr;
        ASSERT_EQ(mDevice->CreateTexture2D(desc, nullptr, &target), cOk);
        mTarget = tRef<tTexture2D>::fAdopt(target);
        tRenderTargetView* view = nullptr;
        ASSERT_EQ(mDevice->CreateRenderTargetView(target, nullptr, &view), cOk);
        mTargetView = tRef<tRenderTargetView>::fAdopt(view);

        desc.mFormat = cFormatD32Float;
        desc.mBindFlags = cBindDepthStencil;
        tTexture2D* depth = nullptr;
        ASSERT_EQ(mDevice->CreateTexture2D(desc, nullptr, &depth), cOk);
        mDepth = tRef<tTexture2D>::fAdopt(depth);
        tDepthStencilView* depthView = nullptr;
        ASSERT_EQ(mDevice->CreateDepthStencilView(depth, nullptr, &depthView), cOk);
        mDepthView = tRef<tDepthStencilView>::fAdopt(depthView);
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, when the context may still
        // be empty.
        if (mContext)
        {
            mContext->ClearState();
        }
        // Views go before their textures and the device goes last. The hook is put back after
        // that, so lines logged during the release are still kept.
        mDepthView.fReset();
        mDepth.fReset();
        mTargetView.fReset();
        mTarget.fReset();
        mContext.fReset();
        mDevice.fReset();
        fSetLogHook(mPreviousHook);
    }

    // The target (and, when asked, the depth target) over the whole 64 x 64 viewport.
    void fBindTarget(tDeviceContext& context, bool withDepth = false)
    {
        tRenderTargetView* view = mTargetView.fGet();
        context.OMSetRenderTargets(1, &view, withDepth ? mDepthView.fGet() : nullptr);
        const tViewport viewport{0.0f, 0.0f, static_cast<float>(cSize), static_cast<float>(cSize),
                                 0.0f, 1.0f};
        context.RSSetViewports(1, &viewport);
    }

    tRef<tShader> fShader(eShaderStage stage, const char* body)
    {
        const std::string text = GlBindings::fPreamble(stage) + body;
        tShader* shader = nullptr;
        if (stage == eShaderStage::cVertex)
        {
            mDevice->CreateVertexShader(text.data(), text.size(), &shader);
        }
        else
        {
            mDevice->CreatePixelShader(text.data(), text.size(), &shader);
        }
        // The create call's result is dropped and the pointer starts null, so a caller has to test
        // the returned reference.
        return tRef<tShader>::fAdopt(shader);
    }

    static std::uint32_t fRgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
    {
        // Red lands in the lowest byte: fRgba(255, 0, 0, 128) is 0x800000FF. Arguments above 255
        // would spill into the next channel.
        return r | g << 8 | b << 16 | a << 24;
    }

    // One pixel of the target (x right, y down) as fRgba packs it.
    std::uint32_t fPixel(std::uint32_t x, std::uint32_t y)
    {
        std::vector<std::uint8_t> bytes;
        std::uint32_t pitch = 0;
        if (mContext->ReadBack(mTarget.fGet(), 0, &bytes, &pitch) != cOk || bytes.size() < pitch * cSize)
        {
            // ASSERT macros need a void function, so the failure is recorded here and 0 returned.
            ADD_FAILURE() << "no read-back";
            return 0;
        }
        // Rows may be longer than 64 x 4 bytes, so y steps by the pitch: with a pitch of 256,
        // pixel (3, 2) starts at byte 524. Both coordinates have to be below cSize.
        const std::uint8_t* at = bytes.data() + y * pitch + x * 4;
        return fRgba(at[0], at[1], at[2], at[3]);
    }

    tRef<tDevice> mDevice;
    tRef<tDeviceContext> mContext;
    tRef<tTexture2D> mTarget;
    tRef<tRenderTargetView> mTargetView;
    tRef<tTexture2D> mDepth;
    tRef<tDepthStencilView> mDepthView;

private:
    // Static, so that it can be a plain callback; having no fixture at hand, it writes to the
    // static list. The lock orders lines that arrive from several threads.
    static void fKeepLine(const char* line)
    {
        static std::mutex lock;
        std::lock_guard<std::mutex> guard(lock);
        fLoggedLines().emplace_back(line);
    }

    tLogHook mPreviousHook = nullptr;
};
} // namespace D3d11
} // namespace Platform
