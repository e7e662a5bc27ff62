#pragma once

// The material of the strategy cursor's box volume: it paints a ring on the scene inside the
// box, limited to a sector when one is set. The volume hands it three shape values (a first
// value passed on unchanged, the half width of the box and a last value) and the sector as
// sines and cosines of its middle, start and end angles and the cosine of half its arc. The
// full ring is middle sine 1, middle cosine 0, half-arc cosine -1 and zero start and end
// values. It draws position-only vertices with the first pair of its file, which reads the
// colour map ("gColorMap"), the scene's depth ("gDepthBuffer"), the shape values
// ("gProjCursorRange", the first value's bits as a float) and the sector ("gLimitAxis1",
// "gLimitAxis2"). It is filed among the special materials of the renderable lists.

#include "engine/gfx/drawing/tFileMaterial.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tTextureReference.hpp"

namespace Ekr::Gfx
{
class tProjCursorMaterial : public tFileMaterial
{
public:
    static constexpr u32 cPassFlags = cPassSpecialB | 0x200 | 0x1;

    tProjCursorMaterial() noexcept;

    const tVertexFormat* fVertexFormat() const noexcept override;
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;

    void fSetShape(u32 first, f32 halfWidth, f32 last) noexcept;
    void fSetFullRing() noexcept;
    // Angles in radians; an arc of 0 or less is the full ring.
    void fSetSector(f32 start, f32 arc) noexcept;
    // Whether any of the start and end values differs from 0 by more than 1e-5.
    bool fHasSector() const noexcept;

    // The three constants as the shaders read them; the range's fourth component is 0.
    Math::tVec4f fRange() const noexcept;
    Math::tVec4f fLimitAxis1() const noexcept;
    Math::tVec4f fLimitAxis2() const noexcept;
    // Takes the stored range and limit axes back apart.
    void fSetConstants(const Math::tVec4f& range, const Math::tVec4f& limitAxis1,
                       const Math::tVec4f& limitAxis2) noexcept;

    tTextureReference mColorMap;
    tTextureReference mDepthBuffer;
    u32 mFirstValue = 0;
    f32 mHalfWidth = 0.0f;
    f32 mLastValue = 1.0f;
    f32 mMiddleSin = 1.0f;
    f32 mMiddleCos = 0.0f;
    f32 mHalfArcCos = -1.0f;
    f32 mZero = 0.0f;
    f32 mStartSin = 0.0f;
    f32 mStartCos = 0.0f;
    f32 mEndSin = 0.0f;
    f32 mEndCos = 0.0f;
};
} // namespace Ekr::Gfx
