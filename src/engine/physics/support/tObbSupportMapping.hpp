#pragma once

// An oriented box: the box's axes and centre form its local transform. Corner ids are sign
// masks as for the axis-aligned box.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/math/tObb.hpp"
#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr
{
class tObbSupportMapping : public tSupportMapping, public tPooledObject<tObbSupportMapping, 512, 12, true>
{
public:
    static constexpr const char* cPoolName = "tObbSupportMapping";
    static const tSupportMappingClassToken cClassToken;

    tSupportMapping* fQueryClass(const tSupportMappingClassToken& token) noexcept override;

    // The transform starts as the box's own frame. An empty handle when the pool gives no memory.
    static tRefCounterPtr<tObbSupportMapping> fCreate(const Math::tObbf& box, f32 margin) noexcept;

    // The transform becomes parent × the box's frame.
    void fSetTransform(const Math::tMat3f& parent) noexcept override;
    tSupportPoint fLocalSupport(const Math::tVec3f& direction) const noexcept override;
    void fLocalVertex(tSupportPoint& point) const noexcept override;
    u32 fLocalSupportFace(const Math::tVec3f& direction, Math::tVec3f* corners,
                          Math::tVec3f& normal) const noexcept override;

    // Of the core, without the margin.
    const Math::tVec3f& fHalfExtents() const noexcept { return mHalfExtents; }

    // Takes a changed box, keeping the parent transform the mapping was last placed with.
    void fRebuild(const Math::tObbf& box) noexcept;

protected:
    tObbSupportMapping(const Math::tObbf& box, f32 margin) noexcept
        : tSupportMapping(margin), mHalfExtents(box.mExtents), mLocalTransform(box.fToMatrix())
    {
        mTransform = mLocalTransform;
    }

    Math::tVec3f mHalfExtents;
    Math::tMat3f mLocalTransform;
};
} // namespace Ekr
