#pragma once

// What rag dolls need of an animated skeleton: its bones by name, each bone's parent, its bind
// pose in the character's space and the inverse, and its current skinning matrix (the animated
// matrix times the inverse bind pose, so the identity in the bind pose). The animation system
// answers for its skeletons; physics knows them through this interface only.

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
    virtual Math::tMat3f fBindPose(s32 bone) const noexcept = 0;
    virtual Math::tMat3f fInverseBindPose(s32 bone) const noexcept = 0;
    virtual Math::tMat3f fPoseMatrix(s32 bone) const noexcept = 0;
};
} // namespace Ekr
