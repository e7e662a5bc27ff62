/*
 * Keeps a ring of trail points and builds a ribbon of textured quads from them, ending at mHead. A
 * capacity must be set before points are pushed, or they are dropped. fUpdate rewrites the
 * vertices and bounds from the ring, and fRender then hands those bounds and the geometry on, so
 * it relies on an earlier fUpdate. The static helpers compute smoothed points between given ones
 * and do not touch the ring.
 */
#include "engine/fx/tFxQuadTrail.hpp"

#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/resource/depot/tResource.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Effects
{
namespace
{
using Math::tVec3f;

// Runs from a1 at t = 0 to a2 at t = 1; a0 and a3 only shape the slopes, each half the difference
// of the neighbours. Values 0, 1, 2, 3 at t = 0.5 give 1.5.
f32 fCatmullRom(f32 a0, f32 a1, f32 a2, f32 a3, f32 t) noexcept
{
    const f32 t2 = t * t;
    const f32 t3 = t2 * t;
    return (t3 - 2.0f * t2 + t) * (a2 - a0) * 0.5f + (2.0f * t3 - 3.0f * t2 + 1.0f) * a1 +
           (3.0f * t2 - 2.0f * t3) * a2 + (t3 - t2) * (a3 - a1) * 0.5f;
}

tVec3f fCatmullRom(const tVec3f& a0, const tVec3f& a1, const tVec3f& a2, const tVec3f& a3, f32 t) noexcept
{
    return tVec3f(fCatmullRom(a0.x, a1.x, a2.x, a3.x, t), fCatmullRom(a0.y, a1.y, a2.y, a3.y, t),
                  fCatmullRom(a0.z, a1.z, a2.z, a3.z, t));
}

// Normalised, or the vector as it is when its length is within 1e-6 of 0.
tVec3f fUnitOrSelf(const tVec3f& v) noexcept
{
    const f32 length = v.fLength();
    return length > 0.000001f ? v / length : v;
}

u32 fWithAlpha(u32 colour, f32 alpha) noexcept
{
    // NaN fails the first comparison and becomes 0, keeping the integer conversion in range. The
    // colour's own top byte is discarded; an alpha of 0.5 stores 127.
    const f32 clamped = alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f;
    return (colour & 0x00FFFFFFu) | (static_cast<u32>(clamped * 255.0f) << 24);
}
} // namespace

tFxQuadTrail::tFxQuadTrail(tResource* texture, u32 colour, bool crossed, tResource* materialFile)
    : mTexture(texture), mColour(colour), mCrossed(crossed)
{
    if (texture != nullptr)
    {
        // Construction blocks until the texture's load ends. The second test runs after this wait,
        // so a texture that still is not loaded is requested again. A null texture skips both.
        if (texture->fIsLoading())
        {
            texture->fBlockUntilLoaded();
        }
        if (!texture->fIsLoaded())
        {
            texture->fLoadDefault(this);
            texture->fBlockUntilLoaded();
        }
    }
    Gfx::tTextureReference reference;
    reference.fSetResource(texture);
    Gfx::tDefaultAllocators& allocators = Gfx::tDefaultAllocators::fInstance();
    if (materialFile == nullptr)
    {
        materialFile = allocators.mMaterialFiles[Gfx::tDefaultAllocators::cFullBrightFile].fGetRawPtr();
    }
    fSetup(nullptr, reference, materialFile, allocators.mFullBrightVerts.fGetRawPtr(),
           allocators.mIndices.fGetRawPtr());
}

tFxQuadTrail::~tFxQuadTrail() = default;

// Discards the stored points, since their slots are meaningless under another modulus.
void tFxQuadTrail::fSetCapacity(u32 capacity)
{
    mRing.fSetCount(capacity);
    mCapacity = capacity;
    mStart = 0;
    mEnd = 0;
    mCount = 0;
}

// mStart equals mEnd both when empty and when full, so mCount tells them apart. With capacity 3, a
// fourth push drops the oldest, writes slot 0 and leaves both indices at 1 with a count of 3.
void tFxQuadTrail::fPushPoint(const tTrailPoint& point)
{
    if (mCapacity == 0)
    {
        return;
    }
    if (mCount == mCapacity)
    {
        fPopOldest();
    }
    mRing[mEnd] = point;
    mEnd = (mEnd + 1) % mCapacity;
    ++mCount;
}

void tFxQuadTrail::fPopOldest()
{
    if (mCount == 0)
    {
        return;
    }
    mStart = (mStart + 1) % mCapacity;
    --mCount;
}

void tFxQuadTrail::fPopNewest()
{
    if (mCount == 0)
    {
        return;
    }
    // Adding the capacity first avoids unsigned wrap below zero: an end of 0 in a ring of 4 steps
    // back to 3.
    mEnd = (mEnd + mCapacity - 1) % mCapacity;
    --mCount;
}

void tFxQuadTrail::fGrowCapacity(u32 capacity)
{
    tGrowableArray<tTrailPoint> points;
    // The points are copied out before fSetCapacity empties the ring, then pushed back oldest
    // first. If the new capacity is smaller, the newest points survive.
    for (u32 i = 0; i < mCount; ++i)
    {
        points.fPushBack(fRingPoint(i));
    }
    fSetCapacity(capacity);
    for (const tTrailPoint& point : points)
    {
        fPushPoint(point);
    }
}

void tFxQuadTrail::fWriteQuad(u32 quad, const tVec3f& c0, const tVec3f& s0, f32 a0, f32 va, const tVec3f& c1,
                              const tVec3f& s1, f32 a1, f32 vb)
{
    const u32 colour0 = fWithAlpha(mColour, a0);
    const u32 colour1 = fWithAlpha(mColour, a1);
    // The corners go round the outline, not across it. The side vector is half the width, so a
    // side of length 1 makes a ribbon 2 wide.
    const struct
    {
        tVec3f mPosition;
        u32 mColour;
        f32 mU;
        f32 mV;
    } corners[4] = {{c0 - s0, colour0, 1.0f, va},
                    {c0 + s0, colour0, 0.0f, va},
                    {c1 + s1, colour1, 0.0f, vb},
                    {c1 - s1, colour1, 1.0f, vb}};
    for (u32 k = 0; k < 4; ++k)
    {
        tVertex& vertex = fVertex(4 * quad + k);
        vertex.mX = corners[k].mPosition.x;
        vertex.mY = corners[k].mPosition.y;
        vertex.mZ = corners[k].mPosition.z;
        vertex.mColour = corners[k].mColour;
        vertex.mU = corners[k].mU;
        vertex.mV = corners[k].mV;
        mBounds.fGrow(corners[k].mPosition);
    }
}

void tFxQuadTrail::fUpdate()
{
    const u32 perSegment = mCrossed ? 3 : 1;
    if (mCount == 0)
    {
        return;
    }
    // Each point starts one segment and the newest joins mHead, so ten points make ten quads, or
    // thirty when crossed.
    fSetQuadCount(mCount * perSegment);
    // Starts inside out so that the first corner written sets both limits.
    mBounds = Math::tAabbf(tVec3f(1e10f, 1e10f, 1e10f), tVec3f(-1e10f, -1e10f, -1e10f));
    for (u32 i = 0; i < mCount; ++i)
    {
        const tTrailPoint& p = fRingPoint(i);
        const tTrailPoint& q = i + 1 == mCount ? mHead : fRingPoint(i + 1);
        const f32 a0 = p.mFade * p.mAlpha;
        const f32 a1 = q.mFade * q.mAlpha;
        // V follows the faded alpha, pinned to 1 at the tail and 0 at the head. Two points at 0.25
        // and 0.75 give V from 1 to 0.25, then 0.25 to 0, so neighbouring segments meet without a
        // jump.
        const f32 va = i == 0 ? 1.0f : 1.0f - a0;
        const f32 vb = i + 1 == mCount ? 0.0f : 1.0f - a1;
        u32 quad = i * perSegment;
        fWriteQuad(quad++, p.mCentre, p.mSide, a0, va, q.mCentre, q.mSide, a1, vb);
        if (!mCrossed)
        {
            continue;
        }
        const tVec3f d = q.mCentre - p.mCentre;
        // The side turned a quarter about the segment, at the side's length.
        const auto fNormal = [&d](const tVec3f& side)
        {
            const tVec3f cross = side.fCross(d);
            const f32 length = cross.fLength();
            // A segment of no length, or one parallel to the side, has no usable cross product, so
            // world Y stands in.
            return (length > 0.000001f ? cross / length : tVec3f(0.0f, 1.0f, 0.0f)) * side.fLength();
        };
        const tVec3f np = fNormal(p.mSide);
        const tVec3f nq = fNormal(q.mSide);
        // Blending past the normal swings the side beyond it: for a side square to the segment,
        // 0.5 turns it 45 degrees and 1.5 about 108. Blending changes the length, so the original
        // one is restored.
        for (const f32 turn : {0.5f, 1.5f})
        {
            const tVec3f sp = fUnitOrSelf(p.mSide + (np - p.mSide) * turn) * p.mSide.fLength();
            const tVec3f sq = fUnitOrSelf(q.mSide + (nq - q.mSide) * turn) * q.mSide.fLength();
            fWriteQuad(quad++, p.mCentre, sp, a0, va, q.mCentre, sq, a1, vb);
        }
    }
}

void tFxQuadTrail::fRender()
{
    fSetObjectSpaceBox(mBounds);
    fRebuildGeometry();
}

void tFxQuadTrail::fDestroy()
{
    // The batch is detached before deletion is requested.
    fSetRenderBatch(nullptr);
    fDelete();
}

// Only centre, side and fade are interpolated; the remaining fields, mAlpha among them, keep their
// defaults.
tTrailPoint tFxQuadTrail::fCatmullRomPoint(const tTrailPoint& p0, const tTrailPoint& p1, const tTrailPoint& p2,
                                           const tTrailPoint& p3, f32 t) noexcept
{
    tTrailPoint point;
    point.mCentre = fCatmullRom(p0.mCentre, p1.mCentre, p2.mCentre, p3.mCentre, t);
    point.mSide = fCatmullRom(p0.mSide, p1.mSide, p2.mSide, p3.mSide, t);
    point.mFade = fCatmullRom(p0.mFade, p1.mFade, p2.mFade, p3.mFade, t);
    return point;
}

tTrailPoint tFxQuadTrail::fExtrapolatedPoint(const tTrailPoint& p0, const tTrailPoint& p1, const tTrailPoint& p2,
                                             f32 t) noexcept
{
    tTrailPoint p3 = p2;
    // Invents the missing fourth point by repeating the last stride: centres at 4 and 6 put it at
    // 8. Its side and fade repeat those of p2.
    p3.mCentre = p2.mCentre + (p2.mCentre - p1.mCentre);
    tTrailPoint point = fCatmullRomPoint(p0, p1, p2, p3, t);
    // Marks the result as a guess, so it can be told from points with a real successor.
    point.mExtrapolated = 1;
    return point;
}
} // namespace Ekr::Effects
