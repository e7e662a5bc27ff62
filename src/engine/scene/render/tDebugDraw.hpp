#pragma once

// Where debug lines and shapes go to be drawn this frame, from any thread (run-list workers
// draw too). The scene, physics, navigation and animation draw through this interface; the
// renderer's collector (tDebugGeometry) implements it, keeps what was added under its lock until
// each viewport has drawn it, and is cleared once per scene-graph tick unless a pause is
// requested. With nothing installed debug drawing does nothing; this base only counts what it
// is given, so that a test can record what is drawn. Its text takes its fonts from a source the
// application installs.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tCapsule.hpp"
#include "engine/math/tCylinder.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tPlane.hpp"
#include "engine/math/tRay.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/math/tTriangle.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
class tRenderableLists;
class tViewport;
} // namespace Ekr::Gfx

namespace Ekr::lip
{
struct tConvexHull;
} // namespace Ekr::lip

namespace Ekr
{
class tDevice;
class tResource;
class tResourceDepot;

class tDebugDraw
{
public:
    struct tCounts
    {
        u32 mBoxes = 0;
        u32 mOrientedBoxes = 0;
        u32 mSpheres = 0;
        u32 mLines = 0;
        u32 mPlanes = 0;
        u32 mOthers = 0;
    };

    tDebugDraw() = default;
    virtual ~tDebugDraw() = default;
    tDebugDraw(const tDebugDraw&) = delete;
    tDebugDraw& operator=(const tDebugDraw&) = delete;

    virtual void fAddBox(const Math::tAabbf& box, const Math::tVec4f& colour);
    virtual void fAddShapeRenderable(const Math::tObbf& box, const Math::tVec4f& colour);
    virtual void fAddSphere(const Math::tSpheref& sphere, const Math::tVec4f& colour);
    virtual void fAddLine(const Math::tVec3f& from, const Math::tVec3f& to, const Math::tVec4f& colour);
    // A square of the half size centred on the point, in the plane of the normal, drawn as the
    // edges of two triangles.
    virtual void fAddPlane(const Math::tVec3f& normal, const Math::tVec3f& point, f32 halfSize,
                           const Math::tVec4f& colour);
    // The half-space's boundary plane drawn about a point of it (the navigation graph's corridor
    // sides): its normal's square of the given half size.
    void fAddHalfSpace(const Math::tPlanef& plane, const Math::tVec3f& point, f32 halfSize,
                       const Math::tVec4f& colour)
    {
        fAddPlane(plane.fNormal(), point, halfSize, colour);
    }
    // A line from the ray's origin to its end.
    virtual void fAddRay(const Math::tRayf& ray, const Math::tVec4f& colour);
    // The three edges.
    virtual void fAddTriangle(const Math::tTrianglef& triangle, const Math::tVec4f& colour);
    // Each triangle carried by the matrix, with its normal as a green line of length 1 from its
    // centroid.
    virtual void fAddTriangleMesh(const Math::tTrianglef* triangles, u32 count, const Math::tMat3f& matrix,
                                  const Math::tVec4f& colour);
    // Red, green and blue lines along the matrix's first three columns from its translation.
    virtual void fAddAxes(const Math::tMat3f& matrix, f32 length, f32 alpha);
    // The faces of a stored convex hull carried by the matrix, each as a triangle's edges;
    // nothing for a hull without faces.
    void fAddConvexHull(const lip::tConvexHull& hull, const Math::tMat3f& matrix, const Math::tVec4f& colour);
    virtual void fAddOrientedSphere(const Math::tSpheref& sphere, const Math::tMat3f& orientation,
                                    const Math::tVec4f& colour);
    virtual void fAddCapsule(const Math::tCapsulef& capsule, const Math::tVec4f& colour);
    virtual void fAddCylinder(const Math::tCylinderf& cylinder, const Math::tVec4f& colour);

    // The depot and device to draw with; both null detach it from the renderer.
    void fSetup(tResourceDepot* depot, tDevice* device) noexcept;
    tDevice* fDevice() const noexcept { return mDevice; }
    tResourceDepot* fDepot() const noexcept { return mDepot; }

    // Where its text finds the font of a slot: the counted font resource, null when none.
    using tFontSource = const tRefCounterPtr<tResource>& (*)(s32 slot);
    // Null: text has no fonts.
    void fSetFontSource(tFontSource source) noexcept;
    tFontSource fFontSource() const noexcept;

    tCounts fCounts() const;
    // Forgets what was added this frame.
    virtual void fClear();
    // Files what was collected into a viewport's lists; the screen calls it for each viewport
    // after the viewport's scene renderables. Nothing here.
    virtual void fRender(const Gfx::tViewport& viewport, Gfx::tRenderableLists& lists);

    // The installed debug geometry, or null.
    static tDebugDraw* fInstance() noexcept;
    static void fSetInstance(tDebugDraw* geometry) noexcept;

private:
    mutable tCriticalSection mLock;
    tCounts mCounts;
    tResourceDepot* mDepot = nullptr;
    tDevice* mDevice = nullptr;
    tFontSource mFontSource = nullptr;
};
} // namespace Ekr
