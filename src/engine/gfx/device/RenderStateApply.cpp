/*
 * Turns a packed render state into D3D11 state objects and binds them on the calling thread's
 * context. fApplyForPass adapts the state and hands it to fApply, which drops it if the thread
 * already has it; otherwise fApplyToPipeline builds descriptions, creates objects and binds them.
 * The thread's tRenderContext carries the memory between calls, and it must still hold the
 * previous state while the pipeline step runs. fSetColorWriteMask stands apart: it edits whatever
 * blend state is bound, without going through that memory.
 */
#include "engine/gfx/device/RenderStateApply.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/device/tDevice.hpp"

#include <cmath>

namespace Ekr::Gfx::RenderStateApply
{
namespace D3d = Platform::D3d11;

namespace
{
// Multiplies both the constant and the slope bias. It is not part of the compared render state, so
// a new value takes effect with the next state that passes fApply's filter.
tDevVarU32 gDepthBiasStep("Renderer_Settings_DepthBiasStep", 100);
tDevVarBool gFlipShadowFaces("Renderer_Shadows_FlipFaces", false);

// 2^-24.
constexpr f32 cDepthBiasUnit = 5.9604645e-8f;

// Colour and alpha need separate entries because D3D11 does not accept colour factors such as
// source colour in the alpha slots.
struct tFactors
{
    u32 mColor;
    u32 mAlpha;
};

// The index is the code packed into the state's blend byte, so the order is part of the encoding.
// The low four bits are the source and the high four the destination: 0x32 gives entry 2, source
// alpha, and entry 3, inverse source alpha. Reordering the rows changes the meaning of every
// stored state.
constexpr tFactors cFactors[12] = {
    {D3d::cBlendOne, D3d::cBlendOne},
    {D3d::cBlendZero, D3d::cBlendZero},
    {D3d::cBlendSrcAlpha, D3d::cBlendSrcAlpha},
    {D3d::cBlendInvSrcAlpha, D3d::cBlendInvSrcAlpha},
    {D3d::cBlendSrcColor, D3d::cBlendSrcAlpha},
    {D3d::cBlendInvSrcColor, D3d::cBlendInvSrcAlpha},
    {D3d::cBlendDestAlpha, D3d::cBlendDestAlpha},
    {D3d::cBlendInvDestAlpha, D3d::cBlendInvDestAlpha},
    {D3d::cBlendDestColor, D3d::cBlendDestAlpha},
    {D3d::cBlendInvDestColor, D3d::cBlendInvDestAlpha},
    {D3d::cBlendSrc1Alpha, D3d::cBlendZero},
    {D3d::cBlendInvSrc1Alpha, D3d::cBlendDestAlpha},
};

// The masked bits are compared as one value, not tested one by one, so a pattern without a case of
// its own, zero included, blends by adding.
u32 fBlendOp(u32 flags) noexcept
{
    switch (flags & tRenderState::cBlendOpMask)
    {
        case tRenderState::cBlendOpSubtract:
            return D3d::cBlendOpSubtract;
        case tRenderState::cBlendOpRevSubtract:
            return D3d::cBlendOpRevSubtract;
        case tRenderState::cBlendOpMin:
            return D3d::cBlendOpMin;
        case tRenderState::cBlendOpMax:
            return D3d::cBlendOpMax;
        default:
            return D3d::cBlendOpAdd;
    }
}

template <typename T>
void fRelease(T*& object) noexcept
{
    if (object != nullptr)
    {
        object->Release();
        object = nullptr;
    }
}
} // namespace

u32 fColorFactor(u8 code) noexcept
{
    // The table ends at 11, so the range test has to come before the lookup.
    return code < 12 ? cFactors[code].mColor : D3d::cBlendOne;
}

u32 fAlphaFactor(u8 code) noexcept
{
    return code < 12 ? cFactors[code].mAlpha : D3d::cBlendOne;
}

D3d::tRasterizerDesc fRasterizerDesc(const tRenderState& state, u32 passKind)
{
    D3d::tRasterizerDesc desc;
    desc.mFillMode = (state.mFlags & tRenderState::cWireframe) != 0 ? D3d::cFillWireframe : D3d::cFillSolid;
    desc.mFrontCounterClockwise = 0;
    if ((state.mFlags & tRenderState::cNoCulling) != 0)
    {
        desc.mCullMode = D3d::cCullNone;
    }
    else
    {
        bool clockwise = (state.mFlags & tRenderState::cFrontClockwise) != 0;
        // Back faces stay the culled ones; turning the winding around swaps which triangles count
        // as back. With cFrontClockwise clear, clockwise goes from false to true and
        // mFrontCounterClockwise from 1 to 0.
        if (gFlipShadowFaces && passKind == tRenderState::cPassDepthOnly)
        {
            clockwise = !clockwise;
        }
        desc.mCullMode = D3d::cCullBack;
        desc.mFrontCounterClockwise = clockwise ? 0 : 1;
    }
    const f32 step = static_cast<f32>(gDepthBiasStep.fValue());
    // Truncated toward zero, as the float-to-integer conversion does.
    desc.mDepthBias = fTruncateSaturated<s32>(static_cast<f32>(state.mDepthBias) * step * cDepthBiasUnit);
    // Kept as a float, so small values survive: a slope bias of 2 at step 100 gives about 1.19e-5.
    desc.mSlopeScaledDepthBias = static_cast<f32>(state.mSlopeScaleBias) * step * cDepthBiasUnit;
    desc.mDepthBiasClamp = 0.0f;
    // With clipping off, geometry beyond the near or far plane is still rasterized and its depth
    // is clamped to the viewport's range.
    desc.mDepthClipEnable = 0;
    desc.mScissorEnable = (state.mFlags & tRenderState::cScissor) != 0 ? 1 : 0;
    desc.mMultisampleEnable = 0;
    desc.mAntialiasedLineEnable = 0;
    return desc;
}

D3d::tBlendDesc fBlendDesc(const tRenderState& state)
{
    D3d::tBlendDesc desc;
    // Just target 0 is filled in; the other targets keep what the description starts with.
    D3d::tRenderTargetBlendDesc& target = desc.mRenderTarget[0];
    target.mBlendEnable = state.fBlendEnabled() ? 1 : 0;
    target.mSrcBlend = fColorFactor(state.fSrcFactor());
    target.mDestBlend = fColorFactor(state.fDstFactor());
    target.mSrcBlendAlpha = fAlphaFactor(state.fSrcFactor());
    target.mDestBlendAlpha = fAlphaFactor(state.fDstFactor());
    target.mBlendOp = fBlendOp(state.mFlags);
    target.mBlendOpAlpha = target.mBlendOp;
    target.mRenderTargetWriteMask =
        (state.mFlags & tRenderState::cColorWrites) != 0 ? D3d::cColorWriteAll : 0;
    return desc;
}

D3d::tDepthStencilDesc fDepthStencilDesc(const tRenderState& state)
{
    D3d::tDepthStencilDesc desc;
    desc.mDepthEnable = (state.mFlags & tRenderState::cDepthTest) != 0 ? 1 : 0;
    desc.mDepthWriteMask =
        (state.mFlags & tRenderState::cDepthWrites) != 0 ? D3d::cDepthWriteAll : D3d::cDepthWriteZero;
    // The two comparisons treat equal depth differently: less-equal lets a surface drawn again at
    // the same depth pass, greater rejects it.
    desc.mDepthFunc =
        (state.mFlags & tRenderState::cDepthGreater) != 0 ? D3d::cCompareGreater : D3d::cCompareLessEqual;
    desc.mStencilEnable = (state.mFlags & tRenderState::cStencil) != 0 ? 1 : 0;
    desc.mStencilReadMask = 0;
    desc.mStencilWriteMask = 0;
    desc.mFrontFace = D3d::tDepthStencilOpDesc{0, 0, 0, 0};
    desc.mBackFace = D3d::tDepthStencilOpDesc{0, 0, 0, 0};
    return desc;
}

void fApplyForPass(tDevice& device, const tRenderState& state, u32 passKind, u32 fillOverride)
{
    // The adapted state is what gets compared and remembered, so one engine state drawn in two
    // passes can count as a change.
    fApply(device, state.fAdaptedForPass(passKind, fillOverride), passKind);
}

void fApply(tDevice& device, const tRenderState& state, u32 passKind)
{
    tRenderContext* const context = device.fThreadContext();
    // The invalid flag overrides the comparison, because after a command list the remembered state
    // may equal the new one while the context holds something else. A thread without a render
    // context applies nothing.
    if (context == nullptr || (context->mStateInvalid == 0 && context->mLastRenderState == state))
    {
        return;
    }
    // Must come before the assignment below: fApplyToPipeline compares against mLastRenderState,
    // and storing the new state first would make the blend and depth-stencil parts look unchanged.
    fApplyToPipeline(device, state, passKind);
    context->mLastRenderState = state;
    context->mStateInvalid = 0;
}

void fApplyToPipeline(tDevice& device, const tRenderState& state, u32 passKind)
{
    D3d::tDevice* const d3d = device.fD3DDevice();
    D3d::tDeviceContext* const context = device.fContextForThread();
    const tRenderContext* const thread = device.fThreadContext();
    if (d3d == nullptr || context == nullptr || thread == nullptr)
    {
        return;
    }
    const tRenderState& last = thread->mLastRenderState;
    const bool invalid = thread->mStateInvalid != 0;

    D3d::tRasterizerState* rasterizer = nullptr;
    d3d->CreateRasterizerState(fRasterizerDesc(state, passKind), &rasterizer);
    context->RSSetState(rasterizer);
    // The context holds its own reference to what is bound, so the local one is dropped at once.
    // Had creation left the pointer null, the bind above would have selected D3D11's default
    // rasterizer state.
    fRelease(rasterizer);

    const u32 blendBits = tRenderState::cBlendOpMask;
    // The colour-write bit belongs in this test because the write mask is a field of the blend
    // description, not a state of its own.
    if (invalid || last.mSrcDstBlend != state.mSrcDstBlend || last.fBlendEnabled() != state.fBlendEnabled() ||
        (last.mFlags & blendBits) != (state.mFlags & blendBits) ||
        (last.mFlags & tRenderState::cColorWrites) != (state.mFlags & tRenderState::cColorWrites))
    {
        D3d::tBlendState* blend = nullptr;
        d3d->CreateBlendState(fBlendDesc(state), &blend);
        context->OMSetBlendState(blend, nullptr, 0xFFFFFFFFu);
        fRelease(blend);
    }

    const u32 depthBits = tRenderState::cDepthTest | tRenderState::cDepthWrites | tRenderState::cStencil |
                          tRenderState::cDepthGreater;
    if (invalid || (last.mFlags & depthBits) != (state.mFlags & depthBits))
    {
        D3d::tDepthStencilState* depth = nullptr;
        d3d->CreateDepthStencilState(fDepthStencilDesc(state), &depth);
        context->OMSetDepthStencilState(depth, 0xFFFFFFFFu);
        fRelease(depth);
    }
}

void fSetColorWriteMask(tDevice& device, bool enable)
{
    D3d::tDevice* const d3d = device.fD3DDevice();
    D3d::tDeviceContext* const context = device.fContextForThread();
    if (d3d == nullptr || context == nullptr)
    {
        return;
    }
    // The remembered render state is left alone here, so the new mask lasts until a blend state is
    // bound again, by this function or by an apply that rebuilds blending.
    D3d::tBlendState* current = nullptr;
    f32 factor[4] = {};
    u32 sampleMask = 0;
    context->OMGetBlendState(&current, factor, &sampleMask);
    // With no blend state bound the getter yields null, and a default description is the starting
    // point.
    D3d::tBlendDesc desc = current != nullptr ? current->GetDesc() : D3d::tBlendDesc();
    for (D3d::tRenderTargetBlendDesc& target : desc.mRenderTarget)
    {
        target.mRenderTargetWriteMask = enable ? D3d::cColorWriteAll : 0;
    }
    D3d::tBlendState* changed = nullptr;
    d3d->CreateBlendState(desc, &changed);
    // The blend factor and sample mask just read are passed back, so the write mask is the one
    // thing that changes.
    context->OMSetBlendState(changed, factor, sampleMask);
    fRelease(changed);
    // OMGetBlendState adds a reference for the caller, which has to be given back here.
    fRelease(current);
}
} // namespace Ekr::Gfx::RenderStateApply
