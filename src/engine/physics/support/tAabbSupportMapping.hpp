#pragma once

// An axis-aligned box centred on the mapping's origin. A corner's id is its sign mask: bit 0
// (1) for negative x, bit 1 (2) for negative y, bit 2 (4) for negative z.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr
{
// The corner of a box of half extents farthest along the direction, a zero component taking the
// positive side; its id is the sign mask. Shared by both box mappings.
tSupportPoint fBoxSupport(const Math::tVec3f& halfExtents, const Math::tVec3f& direction) noexcept;
// The corner a sign mask names.
Math::tVec3f fBoxCorner(const Math::tVec3f& halfExtents, s32 mask) noexcept;
// The face of a box of half extents whose normal lies closest to the direction: four corners
// in order round it and its unit normal. Returns 4.
u32 fBoxFace(const Math::tVec3f& halfExtents, const Math::tVec3f& direction, Math::tVec3f* corners,
             Math::tVec3f& normal) noexcept;

class tAabbSupportMapping : public tSupportMapping, public tPooledObject<tAabbSupportMapping, 64, 1, true>
{
public:
    static constexpr const char* cPoolName = "tAabbSupportMapping";
    static const tSupportMappingClassToken cClassToken;

    tSupportMapping* fQueryClass(const tSupportMappingClassToken& token) noexcept override;

    // An empty handle when the pool gives no memory.
    static tRefCounterPtr<tAabbSupportMapping> fCreate(const Math::tVec3f& halfExtents, f32 margin) noexcept;

    tSupportPoint fLocalSupport(const Math::tVec3f& direction) const noexcept override;
    void fLocalVertex(tSupportPoint& point) const noexcept override;
    u32 fLocalSupportFace(const Math::tVec3f& direction, Math::tVec3f* corners,
                          Math::tVec3f& normal) const noexcept override;

    const Math::tVec3f& fHalfExtents() const noexcept { return mHalfExtents; }

protected:
    tAabbSupportMapping(const Math::tVec3f& halfExtents, f32 margin) noexcept
        : tSupportMapping(margin), mHalfExtents(halfExtents)
    {
    }

    Math::tVec3f mHalfExtents;
};
} // namespace Ekr
