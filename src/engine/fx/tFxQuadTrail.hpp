#pragma once

// A ribbon through a ring of trail points, drawn as textured quads with the full-bright
// material: each point has a centre and a half-width side vector, and consecutive points are
// joined by a quad from centre - side to centre + side. A crossed trail draws every segment as
// three ribbons turned about it, so it reads from any angle. The owner (the effects' trail
// entity, the game's visual-effect logic) adds, ages and removes points in the ring, moves the
// head, and calls the update and render.

#include "engine/gfxscene/tQuadListEntity.hpp"
#include "engine/math/tAabb.hpp"

namespace Ekr::Effects
{
struct tTrailPoint
{
    f32 mTime = 0.0f;
    f32 mFade = 1.0f;
    f32 mAlpha = 1.0f;
    u32 mExtrapolated = 0;
    Math::tVec3f mCentre{0.0f, 0.0f, 0.0f};
    Math::tVec3f mSide{0.0f, 1.0f, 0.0f};
};

class tFxQuadTrail : public Gfx::tQuadListEntity
{
public:
    // `colour` is RGBA8 (r in the low byte); its alpha byte is replaced per vertex. The texture
    // is loaded (waited for) on the trail's behalf; the full-bright material file and the
    // default allocators' full-bright vertices and indices draw it.
    tFxQuadTrail(tResource* texture, u32 colour, bool crossed, tResource* materialFile = nullptr);
    ~tFxQuadTrail() override;

    // Rebuilds every quad from the ring and the head; an empty ring keeps the previous quads.
    void fUpdate();
    // Gives the entity the trail's box and draws the quads.
    void fRender();
    // Leaves the renderer, its spatial set and its run lists, and marks itself for removal.
    void fDestroy();

    // The ring of `capacity` points, emptied.
    void fSetCapacity(u32 capacity);
    // Appends a point after the newest (the oldest is dropped when the ring is full).
    void fPushPoint(const tTrailPoint& point);
    // Drops the oldest point; nothing when the ring is empty.
    void fPopOldest();
    // Drops the newest point; nothing when the ring is empty.
    void fPopNewest();
    // A larger ring keeping the points, in order (the oldest dropped beyond `capacity`).
    void fGrowCapacity(u32 capacity);
    u32 fCapacity() const noexcept { return mCapacity; }
    void fSetColour(u32 colour) noexcept { mColour = colour; }
    u32 fColour() const noexcept { return mColour; }
    tTrailPoint& fRingPoint(u32 i) noexcept { return mRing[(mStart + i) % mCapacity]; }
    u32 fCount() const noexcept { return mCount; }
    bool fIsEmpty() const noexcept { return mCount == 0; }
    tTrailPoint& fHead() noexcept { return mHead; }
    const Math::tAabbf& fBounds() const noexcept { return mBounds; }
    bool fCrossed() const noexcept { return mCrossed; }

    // A point between p1 and p2 at t on the Catmull-Rom curves of centre, side and fade.
    static tTrailPoint fCatmullRomPoint(const tTrailPoint& p0, const tTrailPoint& p1, const tTrailPoint& p2,
                                        const tTrailPoint& p3, f32 t) noexcept;
    // As above with p3 a copy of p2 continuing the last step; marked extrapolated.
    static tTrailPoint fExtrapolatedPoint(const tTrailPoint& p0, const tTrailPoint& p1, const tTrailPoint& p2,
                                          f32 t) noexcept;

private:
    void fWriteQuad(u32 quad, const Math::tVec3f& c0, const Math::tVec3f& s0, f32 a0, f32 va,
                    const Math::tVec3f& c1, const Math::tVec3f& s1, f32 a1, f32 vb);

    tResourcePtr mTexture;
    tTrailPoint mHead;
    tGrowableArray<tTrailPoint> mRing;
    u32 mCapacity = 0;
    u32 mEnd = 0;
    u32 mStart = 0;
    u32 mCount = 0;
    u32 mColour = 0;
    Math::tAabbf mBounds{Math::tVec3f(-0.1f, -0.1f, -0.1f), Math::tVec3f(0.1f, 0.1f, 0.1f)};
    bool mCrossed = false;
};
} // namespace Ekr::Effects
