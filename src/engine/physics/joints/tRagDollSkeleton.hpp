#pragma once

// What rag dolls need of an animated skeleton: its bones by name, each bone's parent and the
// matrix the skeleton keeps with it, and the bone's current animated matrix. The animation
// system answers for its skeletons; physics knows them through this interface only.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"

namespace Ekr
{
class tRagDollSkeleton
{
public:
    virtual ~tRagDollSkeleton() = default;

    virtual u32 fBoneCount() const noexcept = 0;
    // The index of the bone of that name, or -1.
    virtual s32 fFindBone(const tStringPtr& name) const noexcept = 0;
    // The parent's index, or -1 for a root.
    virtual s32 fParent(s32 bone) const noexcept = 0;
    // The matrix the skeleton keeps with the bone.
    virtual Math::tMat3f fBoneMatrix(s32 bone) const noexcept = 0;
    // The bone's matrix in the current animated pose.
    virtual Math::tMat3f fPoseMatrix(s32 bone) const noexcept = 0;
};
} // namespace Ekr
