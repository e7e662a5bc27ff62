/*
 * Keeps the shape of a projected cursor and hands it to the shaders as three vectors. fSetShape,
 * fSetSector, fSetFullRing and fSetConstants change the stored values; fRange, fLimitAxis1 and
 * fLimitAxis2 pack them, and fApplyForBatch writes the packed vectors once its shaders are bound.
 * Directions are stored as a sine followed by a cosine, from angles in radians.
 */
#include "engine/gfx/drawing/tProjCursorMaterial.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"

#include <bit>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
const tShaderConstant& fConstant(const char* name)
{
    // The lookup result is dereferenced unchecked, so the name must be a known shader global.
    // Callers keep the result in a static, so each name is looked up once.
    return fShaderGlobalConstant(*fFindShaderGlobal(name));
}
} // namespace

tProjCursorMaterial::tProjCursorMaterial() noexcept
{
    // Adds to the flags the base class has set instead of replacing them.
    mPassFlags |= cPassFlags;
}

const tVertexFormat* tProjCursorMaterial::fVertexFormat() const noexcept
{
    return &VertexFormats::fPosition();
}

void tProjCursorMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    // If the shaders cannot be applied, the constants are left as they were.
    if (!fApplyShaders(0, 0, 0, 1, device, pass, batch))
    {
        return;
    }
    static const tShaderConstant& colourMap = fConstant("gColorMap");
    static const tShaderConstant& depthBuffer = fConstant("gDepthBuffer");
    static const tShaderConstant& range = fConstant("gProjCursorRange");
    static const tShaderConstant& limitAxis1 = fConstant("gLimitAxis1");
    static const tShaderConstant& limitAxis2 = fConstant("gLimitAxis2");
    tMaterialConstantBlock& block = *fConstantsForThread();
    block.fSetSamplerState(colourMap, mColorMap);
    block.fSetSamplerState(depthBuffer, mDepthBuffer);
    block.fSetVector4(range, fRange());
    block.fSetVector4(limitAxis1, fLimitAxis1());
    block.fSetVector4(limitAxis2, fLimitAxis2());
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
    // -1 is the cosine of half a full turn, so the arc spans the whole circle and the middle
    // direction no longer matters.
    mHalfArcCos = -1.0f;
    mZero = 0.0f;
    // Zeroed edges mark the full ring; fHasSector tests for them.
    mStartSin = mStartCos = mEndSin = mEndCos = 0.0f;
}

void tProjCursorMaterial::fSetSector(f32 start, f32 arc) noexcept
{
    // An empty or negative arc means the whole ring, not an invisible cursor.
    if (arc <= 0.0f)
    {
        fSetFullRing();
        return;
    }
    // Start 0 with an arc of pi puts the middle at pi / 2: middle (1, 0), half-arc cosine 0, start
    // edge (0, 1) and end edge (0, -1), up to rounding.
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
    // The sine and cosine of one angle are never both near zero, so a real sector always passes
    // and only zeroed edges fail.
    return std::fabs(mStartSin) > 1e-5f || std::fabs(mStartCos) > 1e-5f || std::fabs(mEndSin) > 1e-5f ||
           std::fabs(mEndCos) > 1e-5f;
}

Math::tVec4f tProjCursorMaterial::fRange() const noexcept
{
    // The integer's bits travel unchanged in a float slot. The value 1 does not become 1.0f, so it
    // must be read back as bits.
    return Math::tVec4f(std::bit_cast<f32>(mFirstValue), mHalfWidth, mLastValue, 0.0f);
}

Math::tVec4f tProjCursorMaterial::fLimitAxis1() const noexcept
{
    return Math::tVec4f(mMiddleSin, mMiddleCos, mHalfArcCos, mZero);
}

Math::tVec4f tProjCursorMaterial::fLimitAxis2() const noexcept
{
    return Math::tVec4f(mStartSin, mStartCos, mEndSin, mEndCos);
}

void tProjCursorMaterial::fSetConstants(const Math::tVec4f& range, const Math::tVec4f& limitAxis1,
                                        const Math::tVec4f& limitAxis2) noexcept
{
    // Reverses the three packing methods, taking the integer back from its bits. The w of range is
    // ignored, as fRange writes 0 there, but the w of limitAxis1 is kept.
    mFirstValue = std::bit_cast<u32>(range.x);
    mHalfWidth = range.y;
    mLastValue = range.z;
    mMiddleSin = limitAxis1.x;
    mMiddleCos = limitAxis1.y;
    mHalfArcCos = limitAxis1.z;
    mZero = limitAxis1.w;
    mStartSin = limitAxis2.x;
    mStartCos = limitAxis2.y;
    mEndSin = limitAxis2.z;
    mEndCos = limitAxis2.w;
}
} // namespace Ekr::Gfx
