/*
 * Checks render-state application and shader-pass binding against a D3D11 layer that records each
 * call as a line of text. The fixture resets that layer around every test and owns one device.
 * Tests that compare calls first empty the record with fTakeCalls, run the operation, then take
 * what was added and compare its count, order and text. The description and pass-adaptation tests
 * look at returned values instead and need no recorded calls.
 */
#include "engine/gfx/device/RenderStateApply.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/device/tShaderPass.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

// Construction runs on the test's own thread, which makes it the device's main thread, so binds
// appear in the record with the prefix "immediate.".
class RenderState : public ::testing::Test
{
protected:
    RenderState()
    {
        // The reset comes before the device is made, so no state or injected failure from an
        // earlier test reaches its creation.
        D3d::fResetMachine();
        mDevice = new tDevice();
    }
    ~RenderState() override
    {
        // The device goes first because its destructor still calls into the layer to clear and
        // release contexts; resetting before that would pull the layer away from under it.
        mDevice.fRelease();
        D3d::fResetMachine();
    }
    // The state-object lines of the device and the immediate context since the last call.
    std::vector<std::string> fTakeCalls()
    {
        std::vector<std::string> found;
        const std::vector<std::string> all = D3d::fRecordedCalls();
        for (std::size_t i = mSeen; i < all.size(); ++i)
        {
            found.push_back(all[i]);
        }
        // Moving the mark to the end makes each call return just the new lines; calling it and
        // ignoring the result discards the setup's calls.
        mSeen = all.size();
        return found;
    }

    tRefCounterPtr<tDevice> mDevice;
    // Initialized before the constructor's body runs, so it does not cover the device's creation
    // calls. Tests that count calls therefore take once before they start.
    std::size_t mSeen = D3d::fRecordedCalls().size();
};

TEST_F(RenderState, ARepeatedStateMakesNoDeviceCall)
{
    // Bits 0x10, 0x20 and 0x40 are colour writes, depth test and depth writes. Blend byte 0x32
    // names its factors although blending itself is off.
    const tRenderState state{0x70, 0, 0x32, 0, 0};
    fTakeCalls();
    RenderStateApply::fApply(*mDevice, state, 0);
    EXPECT_EQ(fTakeCalls().size(), 6u) << "three states made and set";
    RenderStateApply::fApply(*mDevice, state, 0);
    EXPECT_TRUE(fTakeCalls().empty());

    // Invalid again (a worker finished its list): all three are rebuilt.
    mDevice->fSetStateInvalid(1);
    // The state is the same as before, so the invalid flag alone gets it past the filter and
    // forces the blend and depth-stencil parts too.
    RenderStateApply::fApply(*mDevice, state, 0);
    const std::vector<std::string> calls = fTakeCalls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].rfind("CreateRasterizerState", 0), 0u);
    EXPECT_EQ(calls[1], "immediate.RSSetState set");
    EXPECT_EQ(calls[2].rfind("CreateBlendState", 0), 0u);
    EXPECT_EQ(calls[3], "immediate.OMSetBlendState set none 0xFFFFFFFF");
    EXPECT_EQ(calls[4].rfind("CreateDepthStencilState", 0), 0u);
    // The stencil reference is printed in decimal: 4294967295 is 0xFFFFFFFF.
    EXPECT_EQ(calls[5], "immediate.OMSetDepthStencilState set 4294967295");

    // Only the depth writes change: the blend state stays, the rasterizer is always rebuilt.
    RenderStateApply::fApply(*mDevice, tRenderState{0x30, 0, 0x32, 0, 0}, 0);
    const std::vector<std::string> changed = fTakeCalls();
    // Going from 0x70 to 0x30 clears 0x40. That makes a create and a bind for the rasterizer and
    // the same for depth-stencil, four lines, with the depth description at index 2.
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[2], "CreateDepthStencilState depth=1 write=0 func=4 stencil=0");
    // Colour writes off alone must reach the blend state.
    RenderStateApply::fApply(*mDevice, tRenderState{0x20, 0, 0x32, 0, 0}, 0);
    const std::vector<std::string> masked = fTakeCalls();
    ASSERT_EQ(masked.size(), 4u);
    // The factors are filled in even while enable is 0: 5 is source alpha and 6 inverse source
    // alpha, both from 0x32.
    EXPECT_EQ(masked[2], "CreateBlendState enable=0 src=5 dst=6 op=1 srcA=5 dstA=6 opA=1 mask=0");
}

TEST_F(RenderState, Descriptions)
{
    // Blend byte 0x12 with blending: source alpha, destination zero.
    const D3d::tBlendDesc blend = RenderStateApply::fBlendDesc(tRenderState{0x14, 0, 0x12, 0, 0});
    // Bit 0x4 turns blending on; 0x10 is the colour-write bit behind the mask of 15 below.
    EXPECT_EQ(blend.mRenderTarget[0].mBlendEnable, 1);
    EXPECT_EQ(blend.mRenderTarget[0].mSrcBlend, D3d::cBlendSrcAlpha);
    EXPECT_EQ(blend.mRenderTarget[0].mDestBlend, D3d::cBlendZero);
    EXPECT_EQ(blend.mRenderTarget[0].mRenderTargetWriteMask, 15);
    // Codes 10 and 11 differ between colour and alpha; unknown codes are one.
    EXPECT_EQ(RenderStateApply::fAlphaFactor(11), D3d::cBlendDestAlpha);
    EXPECT_EQ(RenderStateApply::fColorFactor(11), D3d::cBlendInvSrc1Alpha);
    EXPECT_EQ(RenderStateApply::fColorFactor(12), D3d::cBlendOne);
    EXPECT_EQ(
        RenderStateApply::fBlendDesc(tRenderState{0x40000000u | 0x800, 0, 0, 0, 0}).mRenderTarget[0].mBlendOp,
        D3d::cBlendOpMin);

    // Bias -3 at step 100: the integer bias truncates to 0, the slope keeps -3 x 100 x 2^-24.
    const D3d::tRasterizerDesc biased = RenderStateApply::fRasterizerDesc(tRenderState{0, 0, 0, -3, -3}, 0);
    EXPECT_EQ(biased.mDepthBias, 0);
    // 16777216 is 2^24, so the expected slope is about -1.79e-5.
    EXPECT_FLOAT_EQ(biased.mSlopeScaledDepthBias, -3.0f * 100.0f / 16777216.0f);
    EXPECT_EQ(biased.mDepthClipEnable, 0);
    EXPECT_EQ(biased.mCullMode, D3d::cCullBack);
    EXPECT_EQ(biased.mFrontCounterClockwise, 1) << "bit 0 clear: front faces counter-clockwise";
    {
        tScopedDevVar flip("Renderer_Shadows_FlipFaces", "true");
        // With the flag on, kind 1, the depth-only pass, turns from 1 to 0, while kind 0 keeps the
        // normal winding.
        EXPECT_EQ(RenderStateApply::fRasterizerDesc(tRenderState{}, 1).mFrontCounterClockwise, 0);
        EXPECT_EQ(RenderStateApply::fRasterizerDesc(tRenderState{}, 0).mFrontCounterClockwise, 1);
    }
    // One value carries no culling, wireframe and scissor together, which shows that each bit is
    // read without disturbing the others.
    EXPECT_EQ(RenderStateApply::fRasterizerDesc(tRenderState{0x1102, 0, 0, 0, 0}, 0).mCullMode,
              D3d::cCullNone);
    EXPECT_EQ(RenderStateApply::fRasterizerDesc(tRenderState{0x1102, 0, 0, 0, 0}, 0).mFillMode,
              D3d::cFillWireframe);
    EXPECT_EQ(RenderStateApply::fRasterizerDesc(tRenderState{0x1102, 0, 0, 0, 0}, 0).mScissorEnable, 1);

    // All four depth-stencil bits are set: 0x2E0 is 0x200 + 0x80 + 0x40 + 0x20.
    const D3d::tDepthStencilDesc depth = RenderStateApply::fDepthStencilDesc(tRenderState{0x2E0, 0, 0, 0, 0});
    EXPECT_EQ(depth.mDepthEnable, 1);
    EXPECT_EQ(depth.mDepthWriteMask, D3d::cDepthWriteAll);
    EXPECT_EQ(depth.mDepthFunc, D3d::cCompareGreater);
    EXPECT_EQ(depth.mStencilEnable, 1);
}

TEST_F(RenderState, AdaptingToThePass)
{
    // One row per adaptation rule; mName is printed on a mismatch, since the loop would otherwise
    // not tell which row failed.
    struct tCase
    {
        const char* mName;
        tRenderState mState;
        u32 mPassKind;
        u32 mFill;
        tRenderState mExpected;
    };
    // In the first row 0x50 loses depth writes (0x40) and gains blending (0x4), giving 0x14, and
    // blend byte 0 means one plus one. In the last row neither the input flags nor the factors nor
    // the biases survive: fill 3 replaces the whole state.
    const tCase cases[] = {
        {"kind 9 is additive without depth writes", {0x50, 0, 0x21, 0, 0}, 9, 0, {0x14, 0, 0, 0, 0}},
        {"kind 9 on depth writes alone", {0x40, 0, 0x21, 0, 0}, 9, 0, {0x4, 0, 0, 0, 0}},
        {"kind 1 drops colour writes and ignores the fill", {0x50, 0, 0, 0, 0}, 1, 2, {0x40, 0, 0, 0, 0}},
        {"kind 8 changes nothing", {0x150, 7, 0x32, 1, 2}, 8, 1, {0x150, 7, 0x32, 1, 2}},
        {"kinds 0 and 4 drop depth writes", {0x70, 0, 0, 0, 0}, 4, 0, {0x30, 0, 0, 0, 0}},
        {"fill 1 is solid", {0x150, 0, 0, 0, 0}, 2, 1, {0x50, 0, 0, 0, 0}},
        {"fill 2 is wireframe", {0x50, 0, 0, 0, 0}, 2, 2, {0x150, 0, 0, 0, 0}},
        {"fill 3 is the overlay state", {0x2F73, 9, 0x32, 5, 5}, 2, 3, {0x134, 0, 0, 0, 0}},
    };
    for (const tCase& test : cases)
    {
        EXPECT_EQ(test.mState.fAdaptedForPass(test.mPassKind, test.mFill), test.mExpected) << test.mName;
    }
}

TEST_F(RenderState, ColourWriteMaskKeepsTheBoundBlend)
{
    RenderStateApply::fApply(*mDevice, tRenderState{0x14, 0, 0x32, 0, 0}, 0);
    // Drops the apply's own lines, so the count below covers the mask change alone.
    fTakeCalls();
    RenderStateApply::fSetColorWriteMask(*mDevice, false);
    const std::vector<std::string> calls = fTakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "CreateBlendState enable=1 src=5 dst=6 op=1 srcA=5 dstA=6 opA=1 mask=0");
    // fApply bound the blend state with a null factor, which D3D11 reads as four ones; they are
    // read back and bound again here.
    EXPECT_EQ(calls[1], "immediate.OMSetBlendState set 1,1,1,1 0xFFFFFFFF");
}

TEST_F(RenderState, ShaderPassBindingOnTheRecordingDevice)
{
    const char vertex[] = "vertex code";
    const char pixel[] = "pixel code";
    tShaderPass pass(*mDevice, vertex, sizeof(vertex), pixel, sizeof(pixel));
    ASSERT_EQ(pass.fBuildError(), 0);
    tGeometryBufferVRam buffer;
    buffer.fAllocate(*mDevice, VertexFormats::fPositionColor(), 4, 0);
    fTakeCalls();
    EXPECT_EQ(mDevice->fApplyShaderPass(&pass, buffer.fFormat()), 0);
    EXPECT_EQ(mDevice->fBoundPass(), &pass);
    // The layout is made once per format and shader.
    mDevice->fApplyShaderPass(&pass, buffer.fFormat());
    // Two applies give nine lines: one layout creation and twice four binds, since binding is not
    // filtered. In the layout, format 6 is three floats, so the colour, format 28, starts at byte
    // 12.
    const std::vector<std::string> expected = {
        "CreateInputLayout 2 POSITION0:6:0:0:0:0 COLOR0:28:0:12:0:0",
        "immediate.IASetInputLayout set",
        "immediate.VSSetShader set",
        "immediate.PSSetShader set",
        "immediate.CSSetShader null",
        "immediate.IASetInputLayout set",
        "immediate.VSSetShader set",
        "immediate.PSSetShader set",
        "immediate.CSSetShader null",
    };
    EXPECT_EQ(fTakeCalls(), expected);

    // A pass whose build failed unbinds the shaders and answers its error.
    D3d::fInjectCreateFailures(D3d::eCreate::cPixelShader, 1);
    tShaderPass failed(*mDevice, vertex, sizeof(vertex), pixel, sizeof(pixel));
    fTakeCalls();
    EXPECT_EQ(mDevice->fApplyShaderPass(&failed, buffer.fFormat()), D3d::cFail);
    const std::vector<std::string> unbound = {"immediate.IASetInputLayout null", "immediate.VSSetShader null",
                                              "immediate.PSSetShader null", "immediate.CSSetShader null"};
    EXPECT_EQ(fTakeCalls(), unbound);
}
} // namespace
} // namespace Ekr::Gfx
