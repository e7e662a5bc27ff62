/*
 * Shapes, fades and draws one lightning bolt as a quad trail. The ring holds the start of each
 * segment and the trail's head holds the end point. Updates lay all points out anew from the
 * bolt's own generator, while the think step moves the alpha towards its target and renders. The
 * power must be set before the spawn for the first layout to have any segments.
 */
#include "game/effects/tLightningBolt.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
const Ekr::tLogicClassToken tLightningBolt::cClassToken{"tLightningBolt"};

namespace
{
// Off, updates no longer rebuild the points, so the bolt keeps its shape.
Ekr::tDevVarBool gFracture("Debug_Lightning_Fracture", true);
// On, each rebuild replaces the bolt's own power with gFracs; at 3 that makes 8 segments.
Ekr::tDevVarBool gFracsOverride("Debug_Lightning_FracsOverride", false);
Ekr::tDevVarS32 gFracs("Debug_Lightning_Fracs", 3, 0, 12);
} // namespace

// The first component lands in the lowest byte: {1, 0.5, 0, 1} gives 255, 127, 0 and 255, packed
// as 0xFF007FFF.
Ekr::u32 tLightningBolt::fByteColour(const Ekr::f32 (&colour)[4]) noexcept
{
    Ekr::u32 bytes = 0;
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        const Ekr::f32 scaled = std::clamp(colour[i] * 255.0f, 0.0f, 255.0f);
        bytes |= Ekr::fTruncateSaturated<Ekr::u32>(scaled) << (8 * i);
    }
    return bytes;
}

Ekr::u32 tLightningBolt::fSeedFrom(Ekr::f32 value) noexcept
{
    return Ekr::tRandom::fSeedFromDrawSingle(value);
}

// Each bolt made takes a value from the shared objective generator, so peers stay alike only if
// they make their bolts in the same order.
tLightningBolt::tLightningBolt(const tLightningTrailDesc& description)
    : tFxQuadTrail(description.mTexture.fGetRawPtr(), fByteColour(description.mColour), description.mCrossed != 0),
      mRandom(fSeedFrom(Ekr::tRandom::fObjectiveRand().fFloatZeroToOne())),
      mDescription(const_cast<tLightningTrailDesc*>(&description))
{
}

tLightningBolt::~tLightningBolt() = default;

Ekr::tLogic* tLightningBolt::fQueryDerived(const Ekr::tLogicClassToken& token)
{
    // Tokens are compared by address, not by name.
    return &token == &cClassToken ? this : tFxQuadTrail::fQueryDerived(token);
}

void tLightningBolt::fOnSpawn()
{
    tFxQuadTrail::fOnSpawn();
    fOnPause(0);
    fUpdate(0.0001f);
    fThinkST(0.0001f);
    // Lays the points out even when gFracture is off and fUpdate has skipped it.
    fRebuild();
}

void tLightningBolt::fOnPause(Ekr::u32 pauseMask)
{
    tFxQuadTrail::fOnPause(pauseMask);
    fRunListInsertOrRemove(Ekr::cRunListEffectsMT, pauseMask != 0);
    fRunListInsertOrRemove(Ekr::cRunListThinkST, pauseMask != 0);
    fRunListInsertOrRemove(Ekr::cRunListCoRenderMT, pauseMask != 0);
}

void tLightningBolt::fEffectsMT(Ekr::f32 dt)
{
    // This test and its opposite in fCoRenderMT ensure that only one of the two lists updates the
    // bolt.
    if (mDescription->mUpdateInEffects != 0)
    {
        fUpdate(dt);
    }
}

void tLightningBolt::fCoRenderMT(Ekr::f32 dt)
{
    if (mDescription->mUpdateInEffects == 0)
    {
        fUpdate(dt);
    }
}

// With a target of 1 the alpha goes 0, 0.2, 0.36, 0.488; writing it to each point lets a bolt fade
// without being rebuilt.
void tLightningBolt::fThinkST(Ekr::f32)
{
    // Not scaled by the frame time: a fifth of the way each call.
    mAlpha += (mTargetAlpha - mAlpha) * 0.2f;
    for (Ekr::u32 i = 0; i < fCount(); ++i)
    {
        fRingPoint(i).mAlpha = mAlpha;
    }
    fHead().mAlpha = mAlpha;
    fRender();
}

void tLightningBolt::fUpdate(Ekr::f32)
{
    if (gFracture)
    {
        fRebuild();
    }
    tFxQuadTrail::fUpdate();
}

void tLightningBolt::fSetPower(Ekr::s32 power)
{
    mPower = power;
    // A power of 3 gives 8 segments and 0 gives one straight segment; a negative power truncates
    // to 0 segments, which fRebuild leaves alone.
    mSegmentCount = Ekr::fTruncateSaturated<Ekr::u32>(std::pow(2.0f, static_cast<Ekr::f32>(power)));
    if (fCapacity() == mSegmentCount && fCount() == mSegmentCount)
    {
        return;
    }
    fSetCapacity(mSegmentCount);
    for (Ekr::u32 i = 0; i < mSegmentCount; ++i)
    {
        fPushPoint(Ekr::Effects::tTrailPoint());
    }
}

void tLightningBolt::fRebuild()
{
    if (gFracsOverride)
    {
        fSetPower(gFracs.mValue);
    }
    if (mSegmentCount == 0)
    {
        return;
    }
    // The inner points move along the bolt's own Y axis and its parent's X axis. Without a parent,
    // the bolt starts at the origin.
    const Ekr::Math::tVec3f u = fGetMatrix().fYAxis();
    const Ekr::tEntity* effect = fParent();
    const Ekr::Math::tVec3f v = effect != nullptr ? effect->fGetMatrix().fXAxis() : Ekr::Math::tVec3f(1, 0, 0);
    const Ekr::Math::tVec3f o = effect != nullptr ? effect->fGetPosition() : Ekr::Math::tVec3f(0, 0, 0);
    Ekr::Effects::tTrailPoint& end = fHead();
    end = Ekr::Effects::tTrailPoint();
    end.mCentre = mEndPoint;
    end.mSide = u * mDescription->mWidthFactor;
    end.mAlpha = mAlpha;
    fDisplace(o, mEndPoint, u, v, mPower, cAmplitude, 0, mSegmentCount);
}

// Splits the range at a displaced midpoint until one segment is left. With power 2, the range 0 to
// 4 becomes 0 to 2 and 2 to 4, then four single segments that fill slots 0 to 3. The range is
// 2^level long, so each halving is exact.
void tLightningBolt::fDisplace(const Ekr::Math::tVec3f& a, const Ekr::Math::tVec3f& b, const Ekr::Math::tVec3f& u,
                               const Ekr::Math::tVec3f& v, Ekr::s32 level, Ekr::f32 amplitude, Ekr::u32 first,
                               Ekr::u32 last)
{
    if (level > 0)
    {
        Ekr::Math::tVec3f m = (a + b) * 0.5f;
        // Each offset lies between -amplitude and +amplitude, and the amplitude halves per level:
        // 10, 5, 2.5. The order of draws and recursive calls fixes the shape a seed gives.
        const Ekr::f32 s = amplitude * 2.0f * mRandom.fFloatZeroToOne() - amplitude;
        const Ekr::f32 t = amplitude * 2.0f * mRandom.fFloatZeroToOne() - amplitude;
        m += u * s + v * t;
        const Ekr::u32 mid = first + (last - first) / 2;
        fDisplace(a, m, u, v, level - 1, amplitude / 2.0f, first, mid);
        fDisplace(m, b, u, v, level - 1, amplitude / 2.0f, mid, last);
        return;
    }
    // The ring starts at its first slot: the point of segment `last - 1`.
    Ekr::Effects::tTrailPoint& point = fRingPoint((last + fCapacity() - 1) % fCapacity());
    point = Ekr::Effects::tTrailPoint();
    // Only the segment's start is stored; its end is the next slot's point or, for the last
    // segment, the head.
    point.mCentre = a;
    point.mSide = u * mDescription->mWidthFactor;
    point.mAlpha = mAlpha;
}
} // namespace Gav
