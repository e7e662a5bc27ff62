#pragma once

// The material of the strategy cursor's box volume: it paints a ring inside the box, limited to
// a sector when one is set. The volume hands it three shape values (a first value passed on
// unchanged, the half width of the box and a last value) and the sector as sines and cosines of
// its middle, start and end angles and the cosine of half its arc. The full ring is middle sine 1,
// middle cosine 0, half-arc cosine -1 and zero start and end values. It draws position-only
// vertices and is filed among the special materials of the renderable lists.

#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tTextureReference.hpp"

namespace Ekr::Gfx
{
class tProjCursorMaterial : public tMaterial
{
public:
    static constexpr u32 cPassFlags = cPassSpecialB | 0x200 | 0x1;

    tProjCursorMaterial() noexcept;

    const tVertexFormat* fVertexFormat() const noexcept override;

    void fSetShape(u32 first, f32 halfWidth, f32 last) noexcept;
    void fSetFullRing() noexcept;
    // Angles in radians; an arc of 0 or less is the full ring.
    void fSetSector(f32 start, f32 arc) noexcept;
    // Whether any of the start and end values differs from 0 by more than 1e-5.
    bool fHasSector() const noexcept;

    tTextureReference mRingMap;
    tTextureReference mFalloffMap;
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
