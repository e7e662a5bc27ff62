#include "engine/gfx/drawing/tProjCursorMaterial.hpp"

#include "engine/gfx/formats/VertexFormats.hpp"

#include <cmath>

namespace Ekr::Gfx
{
tProjCursorMaterial::tProjCursorMaterial() noexcept
{
    mPassFlags |= cPassFlags;
}

const tVertexFormat* tProjCursorMaterial::fVertexFormat() const noexcept
{
    return &VertexFormats::fPosition();
}

void tProjCursorMaterial::fSetShape(u32 first, f32 halfWidth, f32 last) noexcept
{
    mFirstValue = first;
    mHalfWidth = halfWidth;
    mLastValue = last;
}

void tProjCursorMaterial::fSetFullRing() noexcept
{
    mMiddleSin = 1.0f;
    mMiddleCos = 0.0f;
    mHalfArcCos = -1.0f;
    mZero = 0.0f;
    mStartSin = mStartCos = mEndSin = mEndCos = 0.0f;
}

void tProjCursorMaterial::fSetSector(f32 start, f32 arc) noexcept
{
    if (arc <= 0.0f)
    {
        fSetFullRing();
        return;
    }
    const f32 middle = start + arc * 0.5f;
    mMiddleSin = std::sin(middle);
    mMiddleCos = std::cos(middle);
    mHalfArcCos = std::cos(arc * 0.5f);
    mZero = 0.0f;
    mStartSin = std::sin(start);
    mStartCos = std::cos(start);
    mEndSin = std::sin(start + arc);
    mEndCos = std::cos(start + arc);
}

bool tProjCursorMaterial::fHasSector() const noexcept
{
    return std::fabs(mStartSin) > 1e-5f || std::fabs(mStartCos) > 1e-5f || std::fabs(mEndSin) > 1e-5f ||
           std::fabs(mEndCos) > 1e-5f;
}
} // namespace Ekr::Gfx
