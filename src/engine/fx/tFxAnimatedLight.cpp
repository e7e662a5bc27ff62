/*
 * Builds a point light from an effect definition, then recolours and resizes it at each fSample
 * from the definition's graphs and the tint held in gGlobalTint. The base class needs the radii
 * before mGraphs exists, so the constructor reads them through a temporary graph list. The front
 * colour stays white until the first fSample, and a new global tint reaches a light at its next
 * fSample.
 */
#include "engine/fx/tFxAnimatedLight.hpp"

#include "engine/fx/EffectRandom.hpp"
#include "engine/fx/tAnimatedLightDef.hpp"

#include <utility>

namespace Ekr::Effects
{
namespace
{
// Set on the main thread, read by the effect updates there.
Math::tVec3f gGlobalTint{1.0f, 1.0f, 1.0f};

Gfx::tLight fPointLightOf(const tGraphList& graphs)
{
    // The radii at the start draw no random offset: the cursor is not seeded yet.
    tRandomTable none;
    Gfx::tLight light;
    light.fSetTypePoint(Math::tVec2f(graphs.fF32(2, none, 0.0f), graphs.fF32(3, none, 0.0f)),
                        Math::tVec2f(180.0f, 0.0f));
    return light;
}
} // namespace

const tLogicClassToken tFxAnimatedLight::cClassToken{"Effects::tFxAnimatedLight"};

tFxAnimatedLight::tFxAnimatedLight(const lip::tAnimatedLightDef& def)
    : Gfx::tLightEntity(def.base.base.mObjectToLocal, fPointLightOf(tGraphList(def.mBinaryData.mGraphs)),
                        nullptr),
      mGraphs(def.mBinaryData.mGraphs), mFlags(def.mBinaryData.mFlags), mRandom(fDrawSeed())
{
    fSetColor(Gfx::tLight::cColorTypeFront, Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}

tLogic* tFxAnimatedLight::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are matched by address; the string inside takes no part.
    return &token == &cClassToken ? this : Gfx::tLightEntity::fQueryDerived(token);
}

void tFxAnimatedLight::fSetGlobalTint(const Math::tVec3f& tint) noexcept
{
    gGlobalTint = tint;
}

Math::tVec3f tFxAnimatedLight::fGlobalTint() noexcept
{
    return gGlobalTint;
}

void tFxAnimatedLight::fSample(f32 t)
{
    mColour = mGraphs.fV3(0, mRandom, t);
    mIntensity = mGraphs.fF32(1, mRandom, t);
    mInnerRadius = mGraphs.fF32(2, mRandom, t);
    mOuterRadius = mGraphs.fF32(3, mRandom, t);
    // Graphs that give 5 inside and 2 outside leave 2 and 5, so fSetRadii gets them in ascending
    // order.
    if (mOuterRadius < mInnerRadius)
    {
        std::swap(mInnerRadius, mOuterRadius);
    }
    fSetRadii(mInnerRadius, mOuterRadius);
    const Math::tVec3f tint = gGlobalTint;
    // mColour and mIntensity keep their untinted values. Intensity 2, red 0.5 and tint 0.5 give a
    // red of 0.5.
    fSetColor(Gfx::tLight::cColorTypeFront,
              Math::tVec4f(mIntensity * mColour.x * tint.x, mIntensity * mColour.y * tint.y,
                           mIntensity * mColour.z * tint.z, 1.0f));
}
} // namespace Ekr::Effects
