/*
 * Keeps a count per kind of debug shape under one lock; the base adders drop the geometry and
 * colours. The object in use is found through an atomic pointer that owns nothing, so the
 * installer keeps the object alive while it is installed. Axes are built from another shape: they
 * go out as three calls of the virtual fAddLine, so an override of that sees them.
 */
#include "engine/scene/render/tDebugGeometry.hpp"

#include "engine/base/threads/tScopedLock.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
std::atomic<tDebugGeometry*> gInstance{nullptr};
} // namespace

tDebugGeometry* tDebugGeometry::fInstance() noexcept
{
    return gInstance.load(std::memory_order_acquire);
}

void tDebugGeometry::fSetInstance(tDebugGeometry* geometry) noexcept
{
    gInstance.store(geometry, std::memory_order_release);
}

void tDebugGeometry::fSetup(tResourceDepot* depot, tDevice* device) noexcept
{
    tScopedLock lock(mLock);
    mDepot = depot;
    mDevice = device;
}

void tDebugGeometry::fSetFontSource(tFontSource source) noexcept
{
    tScopedLock lock(mLock);
    mFontSource = source;
}

tDebugGeometry::tFontSource tDebugGeometry::fFontSource() const noexcept
{
    tScopedLock lock(mLock);
    return mFontSource;
}

void tDebugGeometry::fAddAabb(const Math::tAabbf&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mBoxes;
}

void tDebugGeometry::fAddShapeRenderable(const Math::tObbf&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mOrientedBoxes;
}

void tDebugGeometry::fAddSphere(const Math::tSpheref&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mSpheres;
}

void tDebugGeometry::fAddLine(const Math::tVec3f&, const Math::tVec3f&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mLines;
}

void tDebugGeometry::fAddAxes(const Math::tMat3f& matrix, f32 length, f32 alpha)
{
    // No lock is taken here, since fAddLine locks for each line.
    const Math::tVec3f origin = matrix.fTranslation();
    for (int i = 0; i < 3; ++i)
    {
        Math::tVec4f colour(0.f, 0.f, 0.f, alpha);
        // Axis 1 with alpha 0.5 gives (0, 1, 0, 0.5), green.
        colour[i] = 1.f;
        fAddLine(origin, origin + matrix.fColumn(i) * length, colour);
    }
}

void tDebugGeometry::fAddPlane(const Math::tVec3f&, const Math::tVec3f&, f32, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mPlanes;
}

tDebugGeometry::tCounts tDebugGeometry::fCounts() const
{
    tScopedLock lock(mLock);
    return mCounts;
}

void tDebugGeometry::fClear()
{
    tScopedLock lock(mLock);
    // Zeroes the tally alone; depot, device and font source stay as set.
    mCounts = tCounts();
}
} // namespace Ekr
