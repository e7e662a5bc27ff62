#pragma once

// Where debug shapes go to be drawn this frame: boxes and spheres that any thread adds (run-list
// workers draw too), kept under one lock until the renderer has drawn the frame and cleared
// them. The application installs its debug geometry while its screen exists; with none
// installed debug drawing does nothing. The adding members are virtual so that a test can
// record what is drawn. Its text takes its fonts from a source the application installs.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr
{
class tDevice;
class tResource;
class tResourceDepot;

class tDebugGeometry
{
public:
    struct tCounts
    {
        u32 mBoxes = 0;
        u32 mOrientedBoxes = 0;
        u32 mSpheres = 0;
        u32 mLines = 0;
        u32 mPlanes = 0;
    };

    tDebugGeometry() = default;
    virtual ~tDebugGeometry() = default;
    tDebugGeometry(const tDebugGeometry&) = delete;
    tDebugGeometry& operator=(const tDebugGeometry&) = delete;

    virtual void fAddAabb(const Math::tAabbf& box, const Math::tVec4f& colour);
    virtual void fAddShapeRenderable(const Math::tObbf& box, const Math::tVec4f& colour);
    virtual void fAddSphere(const Math::tSpheref& sphere, const Math::tVec4f& colour);
    virtual void fAddLine(const Math::tVec3f& from, const Math::tVec3f& to, const Math::tVec4f& colour);
    // A square patch of the half size centred on the point, facing along the normal, and a line
    // from the point along the normal.
    virtual void fAddPlane(const Math::tVec3f& normal, const Math::tVec3f& point, f32 halfSize,
                           const Math::tVec4f& colour);
    // The three axes of the matrix as red, green and blue lines of the length, from its origin.
    void fAddAxes(const Math::tMat3f& matrix, f32 length, f32 alpha);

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
    void fClear();

    // The installed debug geometry, or null.
    static tDebugGeometry* fInstance() noexcept;
    static void fSetInstance(tDebugGeometry* geometry) noexcept;

private:
    mutable tCriticalSection mLock;
    tCounts mCounts;
    tResourceDepot* mDepot = nullptr;
    tDevice* mDevice = nullptr;
    tFontSource mFontSource = nullptr;
};
} // namespace Ekr
