/*
 * Eases a set of layer weights and blends the layers' colours over a base to get one tint. The
 * stack's tick advances each layer in turn and gathers their results in a flag that stays up until
 * it is taken. Ticks move the weights, timers and flash clocks, while the colour functions only
 * read them. The pulse layer sets its intensity from the cursors before it runs the ordinary layer
 * tick.
 */
#include "game/unit/tUnitTints.hpp"

#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr f32 cTwoPi = 6.28318530718f;
constexpr f32 cFlashWeight = 0.05f;
const char* const cColourNames[4] = {"R", "G", "B", "A"};
constexpr f32 cColourMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr f32 cColourMax[4] = {10.0f, 10.0f, 10.0f, 1.0f};
} // namespace

tTintColourVar::tTintColourVar(const char* name, const f32 (&rgba)[4])
    : tDevVarVector4(name, rgba, cColourMin, cColourMax, 2, cColourNames)
{
}

bool tUnitTintLayer::fTick(f32 dt)
{
    const f32 before = mWeight;
    // A negative timer means no countdown, so the target then holds until something else changes
    // it.
    if (mTimer >= 0.0f)
    {
        mTimer -= dt;
        if (mTimer < 0.0f)
        {
            mTimer = -1.0f;
            mTarget = 0.0f;
        }
    }
    // The blend is a fraction per call and is not scaled by dt: with blend 0.2 and target 1, the
    // weight goes 0, 0.2, 0.36.
    mWeight += (mTarget - mWeight) * std::clamp(mBlend, 0.0f, 1.0f);
    // Snapping ends the ever smaller steps, so a settled layer stops reporting a change.
    if (std::fabs(mTarget - mWeight) < 0.001f)
    {
        mWeight = mTarget;
    }
    const bool flashing = mFlashRate > 0.0f && mWeight > cFlashWeight;
    if (flashing)
    {
        mFlashTime += dt;
    }
    return flashing || mWeight != before;
}

Math::tVec4f tUnitTintLayer::fCurrentColour() const noexcept
{
    if (mFlashRate > 0.0f && mWeight > cFlashWeight)
    {
        // The rate is a period in seconds: at rate 1 the pulse is 1 at time 0, 0 at 0.5 and 1
        // again at 1. Alpha is scaled too.
        const f32 pulse = 0.5f + 0.5f * std::cos(cTwoPi * mFlashTime / mFlashRate);
        return mColour * pulse;
    }
    return mColour;
}

tUnitSelectionPulse::tUnitSelectionPulse(tUnitLogic& unit, f32 maxDistance)
    : tUnitTintLayer(Math::tVec4f(0.3f, 0.75f, 0.3f, 1.0f), 0.2f, 1.0f), mUnit(unit),
      mMaxDistance(maxDistance), mMaxDistanceSquared(maxDistance * maxDistance)
{
    mTarget = 1.0f;
    mWeight = 1.0f;
}

f32 tUnitSelectionPulse::fAmplitude(f32 distanceSquared, f32 maxDistance) noexcept
{
    // Also keeps a zero maximum out of the division below.
    if (maxDistance <= 0.0f || distanceSquared >= maxDistance * maxDistance)
    {
        return 0.0f;
    }
    // Squared distance 25 with maximum 10 gives ratio 0.5 and amplitude 0.75.
    const f32 ratio = std::sqrt(distanceSquared) / maxDistance;
    return 1.0f - ratio * ratio;
}

bool tUnitSelectionPulse::fTickWithCursors(f32 dt, const std::vector<tCursor>& cursors)
{
    bool changed = false;
    if (mWeight > cFlashWeight)
    {
        // This start value stays when a player controls the unit or no cursor matches, which
        // normally leads to the out-of-range branch.
        f32 nearest = 1e10f;
        if (mUnit.fControllingPlayer() < 0)
        {
            const tEntity* owner = mUnit.fOwnerEntity();
            const Math::tVec3f position =
                owner != nullptr ? owner->fGetMatrix().fTranslation() : Math::tVec3f(0.0f, 0.0f, 0.0f);
            for (const tCursor& cursor : cursors)
            {
                if (cursor.mTeam == mUnit.fTeam() && cursor.mCountry == mUnit.fCountry())
                {
                    nearest = std::min(nearest, (cursor.mPosition - position).fLengthSquared());
                }
            }
        }
        if (nearest < mMaxDistanceSquared)
        {
            mIntensity = fAmplitude(nearest, mMaxDistance);
            mOutOfRange = false;
            changed = true;
        }
        else
        {
            mIntensity = 0.0f;
            changed = !mOutOfRange;
            mOutOfRange = true;
        }
    }
    // The base tick stands first so that short-circuiting cannot skip it.
    return tUnitTintLayer::fTick(dt) || changed;
}

bool tUnitSelectionPulse::fTick(f32 dt)
{
    tUnitServices& host = tUnitServices::fGet();
    std::vector<tCursor> cursors;
    host.fRtsCursors(cursors);
    return fTickWithCursors(dt, cursors);
}

void tUnitTintStack::fSetLayer(u32 index, const tUnitTintLayerPtr& layer)
{
    if (index >= mLayers.size())
    {
        mLayers.resize(index + 1);
    }
    mLayers[index] = layer;
    mChanged = true;
}

bool tUnitTintStack::fTick(f32 dt)
{
    bool changed = false;
    for (const tUnitTintLayerPtr& layer : mLayers)
    {
        if (layer)
        {
            changed = layer->fTick(dt) || changed;
        }
    }
    mChanged = mChanged || changed;
    return changed;
}

Math::tVec4f tUnitTintStack::fColour() const noexcept
{
    Math::tVec4f colour = mBase;
    for (const tUnitTintLayerPtr& layer : mLayers)
    {
        if (layer)
        {
            // Layers apply in index order, so a later one at full strength hides those before it.
            const f32 t = std::clamp(layer->fWeight() * layer->mIntensity, 0.0f, 1.0f);
            colour = colour + (layer->fCurrentColour() - colour) * t;
        }
    }
    return colour;
}
} // namespace Gav
