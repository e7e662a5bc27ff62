#pragma once

// A capsule: its core segment along the local y axis, placed by the capsule's frame, with the
// radius as margin. The + end is vertex 0, the - end vertex 1.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/math/tCapsule.hpp"
#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr
{
class tPointCapsuleSupportMapping : public tSupportMapping,
                                    public tPooledObject<tPointCapsuleSupportMapping, 64, 1, true>
{
public:
    static constexpr const char* cPoolName = "tPointCapsuleSupportMapping";
    static const tSupportMappingClassToken cClassToken;

    tSupportMapping* fQueryClass(const tSupportMappingClassToken& token) noexcept override;

    // An empty handle when the pool gives no memory.
    static tRefCounterPtr<tPointCapsuleSupportMapping> fCreate(const Math::tCapsulef& capsule) noexcept;

    // The transform becomes parent × the capsule's frame.
    void fSetTransform(const Math::tMat3f& parent) noexcept override;
    // The - end when the direction points against the axis, else the + end.
    tSupportPoint fLocalSupport(const Math::tVec3f& direction) const noexcept override;
    void fLocalVertex(tSupportPoint& point) const noexcept override;

    // The core segment's + and - end in the world, as last placed.
    Math::tVec3f fPlusEnd() const noexcept { return mTransform.fXformPoint(mHalfAxis); }
    Math::tVec3f fMinusEnd() const noexcept { return mTransform.fXformPoint(-mHalfAxis); }

    // Takes a changed capsule (the transform follows at the next fSetTransform).
    void fRebuild(const Math::tCapsulef& capsule) noexcept;

private:
    explicit tPointCapsuleSupportMapping(const Math::tCapsulef& capsule) noexcept : tSupportMapping(0.f)
    {
        fRebuild(capsule);
    }

    Math::tVec3f mHalfAxis;
    Math::tMat3f mLocalTransform;
};
} // namespace Ekr
