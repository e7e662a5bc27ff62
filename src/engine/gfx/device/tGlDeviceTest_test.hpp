/*
 * Runs each test against a real OpenGL device and lets it judge the pixels that come out. SetUp
 * builds the device, a colour target with its view and a vertex shader that needs no vertex data;
 * a test then compiles a pixel shader, binds a target, draws, and compares what fPixel reads back
 * through fNear. The helpers work on the device's immediate context, so bindings carry over from
 * one call to the next until TearDown clears them.
 */
#pragma once

// A fixture with the engine's device on the OpenGL back end (Mesa's software rasteriser, pinned
// with one thread), a 64 x 64 RGBA8 target, GLSL shaders from bodies under the binding preamble,
// a full-screen triangle, and the read-back of the target's pixels.

#include "engine/gfx/device/tDevice.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/scene/render/tRenderBatchDesc.hpp"

#include "platform/gfx/BoundState.hpp"
#include "platform/gfx/GlBindings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace Ekr::Gfx
{
class tGlDeviceTest : public ::testing::Test
{
public:
    static constexpr u32 cSize = 64;

protected:
    // Runs once before the first test's SetUp, so the variables are in place before a device is
    // made. The last argument 1 replaces values already set in the environment.
    static void SetUpTestSuite()
    {
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        ::setenv("LP_NUM_THREADS", "0", 1);
    }
    void SetUp() override
    {
        namespace D3d = Platform::D3d11;
        D3d::fResetMachine();
        // The back end is switched only around the construction of the device, which picks it up
        // there. Putting the recording one back straight away, ahead of the first assertion, means
        // that a failed SetUp cannot leave OpenGL selected.
        D3d::fSetBackEnd(D3d::eBackEnd::cOpenGL);
        mDevice = new tDevice();
        D3d::fSetBackEnd(D3d::eBackEnd::cRecording);
        ASSERT_TRUE(mDevice->fUsable()) << "no OpenGL device";
        D3d::tTexture2DDesc desc;
        desc.mWidth = cSize;
        desc.mHeight = cSize;
        desc.mFormat = D3d::cFormatR8G8B8A8Unorm;
        desc.mBindFlags = D3d::cBindRenderTarget;
        D3d::tTexture2D* target = nullptr;
        ASSERT_EQ(mDevice->fD3DDevice()->CreateTexture2D(desc, nullptr, &target), D3d::cOk);
        // The reference takes over the object that the create call handed out, so no separate
        // release is needed. The raw pointer stays usable below because mTarget keeps the texture
        // alive.
        mTarget = D3d::tRef<D3d::tTexture2D>::fAdopt(target);
        D3d::tView* view = nullptr;
        ASSERT_EQ(mDevice->fD3DDevice()->CreateRenderTargetView(target, nullptr, &view), D3d::cOk);
        mTargetView = D3d::tRef<D3d::tView>::fAdopt(view);
        // The corners come from the vertex number alone: 0, 1 and 2 give (0,0), (2,0) and (0,2),
        // which become (-1,-1), (3,-1) and (-1,3). The triangle reaches beyond the target on two
        // sides, so it covers every pixel without a diagonal seam.
        mFullScreen = fShader(D3d::eShaderStage::cVertex, R"(
void main()
{
    // One triangle over the whole target.
    const vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)");
        ASSERT_TRUE(mFullScreen);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion ended SetUp early, so the members may still be
        // empty here.
        if (mDevice)
        {
            // Unbinds everything first, so that the context no longer holds the views and shaders
            // released below. The device goes after the objects made from it, and the machine is
            // reset last.
            mDevice->fImmediateContext()->ClearState();
        }
        mFullScreen.fReset();
        mTargetView.fReset();
        mTarget.fReset();
        mDevice.fRelease();
        Platform::D3d11::fResetMachine();
    }

    Platform::D3d11::tRef<Platform::D3d11::tShader> fShader(Platform::D3d11::eShaderStage stage,
                                                            const char* body)
    {
        namespace D3d = Platform::D3d11;
        // The body must not repeat what the preamble declares. Stages other than vertex are
        // compiled as pixel shaders.
        const std::string text = D3d::GlBindings::fPreamble(stage) + body;
        D3d::tShader* shader = nullptr;
        if (stage == D3d::eShaderStage::cVertex)
        {
            mDevice->fD3DDevice()->CreateVertexShader(text.data(), text.size(), &shader);
        }
        else
        {
            mDevice->fD3DDevice()->CreatePixelShader(text.data(), text.size(), &shader);
        }
        // The result code of the create call is not passed on, so callers test the returned
        // reference, as SetUp does with mFullScreen.
        return D3d::tRef<D3d::tShader>::fAdopt(shader);
    }

    // Binds a colour view (the 64 x 64 target when none is given) and a viewport of its size.
    void fBindTarget(Platform::D3d11::tView* view = nullptr, u32 size = cSize)
    {
        // The size is not read from the view: a caller with its own view of another size has to
        // pass that size too, or the viewport stays 64 x 64.
        Platform::D3d11::tView* views[1] = {view != nullptr ? view : mTargetView.fGet()};
        mDevice->fImmediateContext()->OMSetRenderTargets(1, views, nullptr);
        const Platform::D3d11::tViewport viewport{0.0f, 0.0f, static_cast<f32>(size), static_cast<f32>(size),
                                                  0.0f, 1.0f};
        mDevice->fImmediateContext()->RSSetViewports(1, &viewport);
    }

    // A full-screen triangle with the pixel shader, no culling, on whatever targets are bound.
    void fDrawFullScreen(Platform::D3d11::tShader* pixel)
    {
        namespace D3d = Platform::D3d11;
        D3d::tDeviceContext* const context = mDevice->fImmediateContext();
        // No layout and no vertex buffer are needed, as the shader derives its positions from the
        // vertex number.
        context->IASetInputLayout(nullptr);
        context->IASetPrimitiveTopology(D3d::cTopologyTriangleList);
        context->VSSetShader(mFullScreen.fGet());
        context->PSSetShader(pixel);
        mDevice->fApplyDefaultRasterizerState();
        context->Draw(3, 0);
    }

    // The RGBA bytes of one pixel of a read-back subresource (x right, y down).
    std::vector<u8> fPixel(Platform::D3d11::tResource* resource, u32 x, u32 y, u32 subresource = 0)
    {
        std::vector<u8> bytes;
        u32 pitch = 0;
        // Row y must be present in full. With a pitch of 256, pixel (2, 3) needs 1024 bytes and
        // starts at 3 * 256 + 2 * 4 = 776. The pitch comes from the read-back because rows may be
        // padded. x must lie inside the row, and the format must have four bytes per pixel.
        if (mDevice->fImmediateContext()->ReadBack(resource != nullptr ? resource : mTarget.fGet(),
                                                   subresource, &bytes, &pitch) != Platform::D3d11::cOk ||
            bytes.size() < static_cast<std::size_t>(pitch) * (y + 1))
        {
            // An empty result makes fNear fail with "no pixel" instead of comparing stray bytes.
            return {};
        }
        const u8* at = bytes.data() + y * pitch + x * 4;
        return std::vector<u8>(at, at + 4);
    }

    // Within `tolerance` of the expected bytes.
    static ::testing::AssertionResult fNear(const std::vector<u8>& pixel, const std::vector<f32>& expected,
                                            f32 tolerance = 1.0f)
    {
        if (pixel.size() != 4)
        {
            return ::testing::AssertionFailure() << "no pixel";
        }
        for (u32 i = 0; i < 4; ++i)
        {
            // The limit itself still passes. An expected 127.5 with tolerance 1 accepts 127 and
            // 128, which absorbs either way of rounding. `expected` must hold four values.
            if (std::fabs(static_cast<f32>(pixel[i]) - expected[i]) > tolerance)
            {
                return ::testing::AssertionFailure()
                       << "channel " << i << " is " << u32(pixel[i]) << ", expected " << expected[i];
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The device's two-triangle quad drawn with the material, as a shared batch.
    tRefCounterPtr<tRenderBatch> fQuadBatch(tMaterial& material)
    {
        const tGeometryBufferVRam& quad = mDevice->fSysGeometry();
        tRenderBatchDesc desc;
        desc.mState = &material.mRenderState;
        desc.mMaterial = &material;
        desc.mVertexFormat = &quad.fFormat();
        desc.mVertexBuffer = &quad;
        desc.mIndexBuffer = &mDevice->fSysIndices();
        // Four shared corners; the two triangles reach them through six indices.
        desc.mVertexCount = 4;
        desc.fSetPrimitives(2, cPrimitiveTriangleList);
        return tRenderBatch::fFindOrCreate(desc);
    }

    tRefCounterPtr<tDevice> mDevice;
    Platform::D3d11::tRef<Platform::D3d11::tTexture2D> mTarget;
    Platform::D3d11::tRef<Platform::D3d11::tView> mTargetView;
    Platform::D3d11::tRef<Platform::D3d11::tShader> mFullScreen;
};
} // namespace Ekr::Gfx
