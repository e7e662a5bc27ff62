/*
 * Turns an entity's motion into a fading ribbon. fSample reads the entity's matrix and walks from
 * the last stored transform to the new one, and at each step fSubStep moves the head, emits points
 * and ages them; fThink then colours, updates and renders the result. The mLast members carry the
 * transform from one sample to the next and are also what fSubStep reads. Once the entity is gone
 * no point is emitted, and fThink destroys the trail when its ring is empty.
 */
#include "engine/fx/tFxAttachedTrail.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/render/tSceneLightingSettings.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Ekr::Effects
{
namespace
{
using Math::tVec3f;

// Relaxed order is enough, as this is a plain count that guards no other data.
std::atomic<s32> gLiveTrails{0};

constexpr u32 cTrailRunLists[] = {cRunListEffectsMT, cRunListThinkST, cRunListCoRenderMT};

u32 fColourBytes(const Math::tVec4f& colour) noexcept
{
    const auto fByte = [](f32 value)
    {
        // Clamped before the conversion, because a float outside the range of u32 has no defined
        // result. 0.5 gives 127.5 and so the byte 127; a NaN fails the first test and gives 0.
        const f32 scaled = value * 255.0f;
        return static_cast<u32>(scaled > 0.0f ? (scaled < 255.0f ? scaled : 255.0f) : 0.0f);
    };
    return fByte(colour.x) | (fByte(colour.y) << 8) | (fByte(colour.z) << 16) | (fByte(colour.w) << 24);
}

bool fAlive(const tEntity* entity) noexcept
{
    // The trail's counted reference can keep an entity in memory after it has left the scene, so a
    // non-null pointer alone does not mean it is alive.
    return entity != nullptr && entity->fSceneGraph() != nullptr;
}

// Position, unit rotation and per-axis scale (the column lengths) of a world matrix.
void fSplit(const Math::tMat3f& m, tVec3f& position, Math::tQuatf& rotation, tVec3f& scale)
{
    position = m.fTranslation();
    scale = tVec3f(m.fXAxis().fLength(), m.fYAxis().fLength(), m.fZAxis().fLength());
    Math::tMat3f unit = Math::tMat3f::cIdentity;
    // An axis of length zero falls back to the matching unit axis instead of dividing by zero. A
    // column (0, 3, 0) splits into scale 3 and direction (0, 1, 0).
    unit.fSetXAxis(scale.x > 0.0f ? m.fXAxis() / scale.x : tVec3f(1.0f, 0.0f, 0.0f));
    unit.fSetYAxis(scale.y > 0.0f ? m.fYAxis() / scale.y : tVec3f(0.0f, 1.0f, 0.0f));
    unit.fSetZAxis(scale.z > 0.0f ? m.fZAxis() / scale.z : tVec3f(0.0f, 0.0f, 1.0f));
    rotation = Math::tQuatf(unit);
    rotation.fNormalize();
}
} // namespace

s32 tFxAttachedTrail::fLiveCount() noexcept
{
    return gLiveTrails.load(std::memory_order_relaxed);
}

tFxAttachedTrail::tFxAttachedTrail(tEntity* entity, const tRefCounterPtr<tFxAttachedTrailDesc>& desc)
    : tFxQuadTrail(desc->mTexture.fGetRawPtr(), 0xFFFFFFFFu, desc->mCrossed), mEntity(entity), mDesc(desc)
{
    tRandom& random = tRandom::fSubjectiveRand();
    // The rate has a size between 0.5 and 1.5 and either sign, so trails with the same settings
    // spin differently.
    mSpinRate = 0.5f + random.fFloatZeroToOne();
    if (random.fFloatZeroToOne() >= 0.5f)
    {
        mSpinRate = -mSpinRate;
    }
    fSplit(entity != nullptr ? entity->fGetMatrix() : Math::tMat3f::cIdentity, mLastPosition, mLastRotation,
           mLastScale);
    gLiveTrails.fetch_add(1, std::memory_order_relaxed);
}

tFxAttachedTrail::~tFxAttachedTrail()
{
    gLiveTrails.fetch_sub(1, std::memory_order_relaxed);
}

void tFxAttachedTrail::fJoinRunLists(bool join)
{
    fRunListsInsertOrRemove(cTrailRunLists, 3, !join);
}

void tFxAttachedTrail::fOnSpawn()
{
    tFxQuadTrail::fOnSpawn();
    fJoinRunLists(true);
    // A full interval is already on the clock, so the tiny forced sample below emits the first
    // point at once for a live entity.
    mSinceEmission = mDesc->mInterval;
    fSample(0.0001f, true);
    fThink();
}

void tFxAttachedTrail::fOnDelete()
{
    mEntity.fRelease();
    tFxQuadTrail::fOnDelete();
}

void tFxAttachedTrail::fOnPause(u32 pauseMask)
{
    fJoinRunLists(pauseMask == 0);
    tFxQuadTrail::fOnPause(pauseMask);
}

void tFxAttachedTrail::fEffectsMT(f32 dt)
{
    // The trail is on both sampling run lists; this test and its opposite in fCoRenderMT let just
    // one of them sample, or time would advance twice a frame.
    if (mDesc->mSampleInEffects)
    {
        fSample(dt, false);
    }
}

void tFxAttachedTrail::fCoRenderMT(f32 dt)
{
    if (!mDesc->mSampleInEffects)
    {
        fSample(dt, false);
    }
}

void tFxAttachedTrail::fThinkST(f32)
{
    fThink();
}

void tFxAttachedTrail::fThink()
{
    // Both conditions are needed: points left by a lost entity still have to fade, and a live
    // entity may emit again.
    if (!fAlive(mEntity.fGetRawPtr()) && fIsEmpty())
    {
        fDestroy();
        return;
    }
    const Math::tVec4f& tint = Gfx::tSceneLightingSettings::fInstance().mTrailTint;
    const Math::tVec4f& colour = mDesc->mColour;
    fSetColour(fColourBytes(
        Math::tVec4f(colour.x * tint.x, colour.y * tint.y, colour.z * tint.z, colour.w * tint.w)));
    fUpdate();
    fRender();
}

void tFxAttachedTrail::fSample(f32 dt, bool forced)
{
    const bool alive = fAlive(mEntity.fGetRawPtr());
    tVec3f position;
    Math::tQuatf rotation;
    tVec3f scale;
    fSplit(alive ? mEntity->fGetMatrix() : Math::tMat3f::cIdentity, position, rotation, scale);
    const u32 steps = forced || !alive || mDesc->mSubSteps == 0 ? 1u : mDesc->mSubSteps;
    // Copies of the start, because the loop overwrites the mLast members that fSubStep reads.
    const tVec3f lastPosition = mLastPosition;
    const Math::tQuatf lastRotation = mLastRotation;
    const tVec3f lastScale = mLastScale;
    for (u32 i = 1; i <= steps; ++i)
    {
        const f32 t = static_cast<f32>(i) / static_cast<f32>(steps);
        if (alive)
        {
            // Scale is blended by ratio, not by difference: halfway from 1 to 4 is 2.
            const auto fScaleAxis = [t](f32 from, f32 to) { return std::pow(from, 1.0f - t) * std::pow(to, t); };
            mLastPosition = lastPosition + (position - lastPosition) * t;
            mLastRotation = Math::tQuatf::fSlerp(lastRotation, rotation, t);
            mLastScale = tVec3f(fScaleAxis(lastScale.x, scale.x), fScaleAxis(lastScale.y, scale.y),
                                fScaleAxis(lastScale.z, scale.z));
        }
        fSubStep(dt / static_cast<f32>(steps), t);
    }
    // Stores the exact end transform, so rounding in the blend is not carried into the next
    // sample.
    if (alive)
    {
        mLastPosition = position;
        mLastRotation = rotation;
        mLastScale = scale;
    }
}

void tFxAttachedTrail::fSubStep(f32 dt, f32)
{
    const tFxAttachedTrailDesc& desc = *mDesc;
    // A lifetime and interval from outside may ask for any count: held to 2^16 points.
    const u32 capacity =
        std::min(fTruncateSaturated<u32>(std::floor(desc.mLifetime / desc.mInterval)), 65535u) + 1;
    // The ring only grows here. A lifetime of 2 and an interval of 0.5 ask for 5 points.
    if (capacity > fCapacity())
    {
        fGrowCapacity(capacity);
    }
    tTrailPoint& head = fHead();
    if (fAlive(mEntity.fGetRawPtr()))
    {
        mSpin += mSpinRate * desc.mSpinSpeed * dt;
        head.mTime = 0.0f;
        head.mFade = 1.0f;
        head.mCentre = mLastPosition + mLastRotation.fRotate(tVec3f(0.0f, 0.0f, 1.0f)) * desc.mOffset;
        // The side turns in the entity's x-y plane, so it stays at right angles to the forward
        // axis used for the centre.
        head.mSide = mLastRotation.fRotate(tVec3f(std::cos(mSpin), std::sin(mSpin), 0.0f)) * desc.mWidth;
        mSinceEmission += dt;
        if (mSinceEmission >= desc.mInterval)
        {
            // Subtracting keeps the remainder for the next point, and a sub-step emits at most
            // once however large dt is.
            mSinceEmission -= desc.mInterval;
            if (desc.mSmooth && fCount() > 2)
            {
                // Copied by value, since the pop and pushes below change the ring. The newest
                // point gives way to two curve points and then the head, a net gain of two; fewer
                // than three points would make the first index wrap.
                const tTrailPoint p0 = fRingPoint(fCount() - 3);
                const tTrailPoint p1 = fRingPoint(fCount() - 2);
                const tTrailPoint p2 = fRingPoint(fCount() - 1);
                fPopNewest();
                fPushPoint(fCatmullRomPoint(p0, p1, p2, head, 0.333f));
                fPushPoint(fCatmullRomPoint(p0, p1, p2, head, 0.666f));
            }
            fPushPoint(head);
        }
    }
    else
    {
        // With no entity the head stays where it was and ages like the emitted points.
        head.mTime += dt;
        head.mFade = std::clamp(1.0f - head.mTime / desc.mLifetime, 0.0f, 1.0f);
    }
    for (u32 i = 0; i < fCount(); ++i)
    {
        tTrailPoint& point = fRingPoint(i);
        point.mTime += dt;
        point.mFade = std::clamp(1.0f - point.mTime / desc.mLifetime, 0.0f, 1.0f);
    }
    // A point is fully faded at one lifetime but stays in the ring until two have passed. The
    // oldest is at index 0, so the loop can stop at the first one young enough.
    while (!fIsEmpty() && fRingPoint(0).mTime >= 2.0f * desc.mLifetime)
    {
        fPopOldest();
    }
}
} // namespace Ekr::Effects
