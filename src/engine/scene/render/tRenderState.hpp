#pragma once

// The whole fixed-function state of a draw in 8 bytes: flags (culling and winding, fill,
// scissor, blending, colour writes, depth test and writes, stencil), a reference byte (the
// alpha cut-out threshold), the blend factors (source in the low nibble, destination in the
// high one) and two signed depth biases. Materials carry one, batches point at one, render
// lists file by its bits; the renderer turns it into device states.

#include "engine/base/core/Types.hpp"

namespace Ekr::Gfx
{
struct tRenderState
{
    enum : u32
    {
        // Front faces are clockwise.
        cFrontClockwise = 0x1,
        cNoCulling = 0x2,
        cBlend = 0x4,
        // Not opaque for filing and sorting even without blending.
        cTransparent = 0x8,
        cColorWrites = 0x10,
        cDepthTest = 0x20,
        cDepthWrites = 0x40,
        cStencil = 0x80,
        cWireframe = 0x100,
        // Depth comparison greater instead of less-or-equal.
        cDepthGreater = 0x200,
        // Blending too; the instances go to a list of their own.
        cBlendOwnList = 0x800,
        cScissor = 0x1000,
        cOwnList = 0x2000,
        cBlendOpMask = 0xF0000000u,
        cBlendOpSubtract = 0x10000000u,
        cBlendOpRevSubtract = 0x20000000u,
        cBlendOpMin = 0x40000000u,
        cBlendOpMax = 0x80000000u,
    };

    // Pass kinds the state reacts to.
    static constexpr u32 cPassDepthOnly = 1;
    static constexpr u32 cPassUnchanged = 8;
    static constexpr u32 cPassAdditive = 9;
    // Fill overrides of the pass.
    static constexpr u32 cFillNone = 0;
    static constexpr u32 cFillSolid = 1;
    static constexpr u32 cFillWireframe = 2;
    static constexpr u32 cFillWireframeOverlay = 3;

    u32 mFlags = 0;
    u8 mCutOutThreshold = 0;
    u8 mSrcDstBlend = 0;
    s8 mDepthBias = 0;
    s8 mSlopeScaleBias = 0;

    constexpr bool operator==(const tRenderState& other) const noexcept = default;

    // The engine's default: opaque, depth tested and written, colour written, back faces culled,
    // factors one and zero.
    static constexpr tRenderState fEngineDefault() noexcept
    {
        return tRenderState{cColorWrites | cDepthTest | cDepthWrites, 0, 0x10, 0, 0};
    }
    // Both words set: differs from every state a material holds.
    static constexpr tRenderState fAllOnes() noexcept { return tRenderState{~0u, 0xFF, 0xFF, -1, -1}; }
    // Blending, colour writes and depth test without depth writes, factors one and one.
    static constexpr tRenderState fWireframeOverlayState() noexcept { return tRenderState{0x34, 0, 0, 0, 0}; }

    constexpr u8 fSrcFactor() const noexcept { return mSrcDstBlend & 0xF; }
    constexpr u8 fDstFactor() const noexcept { return static_cast<u8>(mSrcDstBlend >> 4); }
    constexpr bool fBlendEnabled() const noexcept { return (mFlags & (cBlend | cBlendOwnList)) != 0; }

    // A copy adapted to a pass: kind 1 (depth only) drops colour writes and ignores the fill
    // override; kind 8 ignores it; kind 9 blends additively without depth writes; kinds 0 and 4
    // drop depth writes. Then the fill override: 1 solid, 2 wireframe, 3 the wireframe overlay
    // state in wireframe.
    constexpr tRenderState fAdaptedForPass(u32 passKind, u32 fillOverride) const noexcept
    {
        tRenderState state = *this;
        switch (passKind)
        {
            case cPassDepthOnly:
                state.mFlags &= ~u32(cColorWrites);
                return state;
            case cPassUnchanged:
                return state;
            case cPassAdditive:
                state.mSrcDstBlend = 0;
                state.mFlags = (state.mFlags | cBlend) & ~u32(cDepthWrites);
                break;
            case 0:
            case 4:
                state.mFlags &= ~u32(cDepthWrites);
                break;
            default:
                break;
        }
        switch (fillOverride)
        {
            case cFillSolid:
                state.mFlags &= ~u32(cWireframe);
                break;
            case cFillWireframe:
                state.mFlags |= cWireframe;
                break;
            case cFillWireframeOverlay:
                state = fWireframeOverlayState();
                state.mFlags |= cWireframe;
                break;
            default:
                break;
        }
        return state;
    }
};
static_assert(sizeof(tRenderState) == 8 && alignof(tRenderState) == 4);
} // namespace Ekr::Gfx
