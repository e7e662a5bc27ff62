/*
 * Tallies debug shapes by kind: an adder drops the geometry and colour it is given and moves a
 * counter in mCounts under mLock, so several threads may add at once. Rays, triangles, meshes and
 * axes are counted as lines. A convex hull is broken into triangles sent through the virtual
 * fAddTriangle, so an override there receives hull faces too. Callers find the installed object
 * through an atomic pointer.
 */
#include "engine/scene/render/tDebugDraw.hpp"

#include "engine/base/threads/tScopedLock.hpp"
#include "engine/resource/lip/tConvexHull.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
std::atomic<tDebugDraw*> gInstance{nullptr};
} // namespace

tDebugDraw* tDebugDraw::fInstance() noexcept
{
    // Pairs with the release store in fSetInstance, so a thread that sees the pointer also sees
    // the object as it was built before being installed.
    return gInstance.load(std::memory_order_acquire);
}

void tDebugDraw::fSetInstance(tDebugDraw* geometry) noexcept
{
    gInstance.store(geometry, std::memory_order_release);
}

void tDebugDraw::fSetup(tResourceDepot* depot, tDevice* device) noexcept
{
    tScopedLock lock(mLock);
    mDepot = depot;
    mDevice = device;
}

void tDebugDraw::fSetFontSource(tFontSource source) noexcept
{
    tScopedLock lock(mLock);
    mFontSource = source;
}

tDebugDraw::tFontSource tDebugDraw::fFontSource() const noexcept
{
    tScopedLock lock(mLock);
    return mFontSource;
}

void tDebugDraw::fAddBox(const Math::tAabbf&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mBoxes;
}

void tDebugDraw::fAddShapeRenderable(const Math::tObbf&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mOrientedBoxes;
}

void tDebugDraw::fAddSphere(const Math::tSpheref&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mSpheres;
}

void tDebugDraw::fAddLine(const Math::tVec3f&, const Math::tVec3f&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mLines;
}

void tDebugDraw::fAddPlane(const Math::tVec3f&, const Math::tVec3f&, f32, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mPlanes;
}

void tDebugDraw::fAddRay(const Math::tRayf&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mLines;
}

void tDebugDraw::fAddTriangle(const Math::tTrianglef&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    mCounts.mLines += 3;
}

void tDebugDraw::fAddTriangleMesh(const Math::tTrianglef*, u32 count, const Math::tMat3f&,
                                  const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    // Three edges and one normal line per triangle: a mesh of 12 adds 48. The array is never read,
    // and a count of 0 adds nothing.
    mCounts.mLines += 4 * count;
}

// Holds no lock itself: fAddTriangle takes mLock for each face, so another thread's shapes or an
// fClear can land between two faces of one hull.
void tDebugDraw::fAddConvexHull(const lip::tConvexHull& hull, const Math::tMat3f& matrix,
                                const Math::tVec4f& colour)
{
    const u32 corners = hull.mVerts.fCount();
    // With 8 corners, indices 0 to 7 pass and a face naming 8 is left out.
    for (const lip::tConvexHull::tFace& face : hull.mFaces)
    {
        // A loaded hull names only corners it has; anything else is skipped, never read.
        if (face.mA >= corners || face.mB >= corners || face.mC >= corners)
        {
            continue;
        }
        fAddTriangle(Math::tTrianglef(matrix.fXformPoint(hull.mVerts[face.mA]),
                                      matrix.fXformPoint(hull.mVerts[face.mB]),
                                      matrix.fXformPoint(hull.mVerts[face.mC])),
                     colour);
    }
}

void tDebugDraw::fAddAxes(const Math::tMat3f&, f32, f32)
{
    tScopedLock lock(mLock);
    mCounts.mLines += 3;
}

void tDebugDraw::fAddOrientedSphere(const Math::tSpheref&, const Math::tMat3f&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mSpheres;
}

void tDebugDraw::fAddCapsule(const Math::tCapsulef&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mOthers;
}

void tDebugDraw::fAddCylinder(const Math::tCylinderf&, const Math::tVec4f&)
{
    tScopedLock lock(mLock);
    ++mCounts.mOthers;
}

void tDebugDraw::fRender(const Gfx::tViewport&, Gfx::tRenderableLists&) {}

tDebugDraw::tCounts tDebugDraw::fCounts() const
{
    tScopedLock lock(mLock);
    // The copy is made before the lock is released, so its counters all belong to one moment.
    return mCounts;
}

void tDebugDraw::fClear()
{
    tScopedLock lock(mLock);
    // Depot, device and font source survive a clear.
    mCounts = tCounts();
}
} // namespace Ekr
