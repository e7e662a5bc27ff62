/*
 * Answers box queries in the box's own frame with the corner helpers the axis-aligned mapping
 * shares, so ids and faces mean the same in both. The placed transform is the owner's transform
 * times the box's frame, and the owner's part is not stored by itself. A rebuild therefore has to
 * recover it from the placed transform before the frame is replaced.
 */
#include "engine/physics/support/tObbSupportMapping.hpp"

#include "engine/physics/support/tAabbSupportMapping.hpp"

namespace Ekr
{
const tSupportMappingClassToken tObbSupportMapping::cClassToken{"tObbSupportMapping"};

tSupportMapping* tObbSupportMapping::fQueryClass(const tSupportMappingClassToken& token) noexcept
{
    return &token == &cClassToken ? this : tSupportMapping::fQueryClass(token);
}

tRefCounterPtr<tObbSupportMapping> tObbSupportMapping::fCreate(const Math::tObbf& box, f32 margin) noexcept
{
    return tRefCounterPtr<tObbSupportMapping>(new tObbSupportMapping(box, margin));
}

void tObbSupportMapping::fSetTransform(const Math::tMat3f& parent) noexcept
{
    mTransform = parent * mLocalTransform;
}

tSupportPoint tObbSupportMapping::fLocalSupport(const Math::tVec3f& direction) const noexcept
{
    return fBoxSupport(mHalfExtents, direction);
}

void tObbSupportMapping::fLocalVertex(tSupportPoint& point) const noexcept
{
    point.mPoint = fBoxCorner(mHalfExtents, point.mId);
}

u32 tObbSupportMapping::fLocalSupportFace(const Math::tVec3f& direction, Math::tVec3f* corners,
                                          Math::tVec3f& normal) const noexcept
{
    return fBoxFace(mHalfExtents, direction, corners, normal);
}

void tObbSupportMapping::fRebuild(const Math::tObbf& box) noexcept
{
    // A degenerate old frame inverts to zeros, and the mapping collapses to the new frame's
    // image under a zero parent until it is placed again.
    const Math::tMat3f parent = mTransform * mLocalTransform.fInverse();
    // These fields may change only once the parent has been worked out, because that step needs
    // the old frame.
    mHalfExtents = box.mExtents;
    mLocalTransform = box.fToMatrix();
    fSetTransform(parent);
}
} // namespace Ekr
