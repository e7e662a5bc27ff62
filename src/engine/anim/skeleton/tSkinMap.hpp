#pragma once

// How a skinned mesh finds its bones in the skeleton it was handed: a table from the mesh's
// bone names, in the mesh's order, to the skeleton's bones, and the skeleton itself, whose
// skinning matrices the mesh draws with. Made when the skeleton is handed down to the mesh.

#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr::Anim
{
class tSkinMap
{
public:
    // -1 in the table: the skeleton has no bone of that name.
    tSkinMap(tAnimatedSkeleton* skeleton, const tStringPtr* meshBones, u32 count);

    tAnimatedSkeleton* fSkeleton() const noexcept { return mSkeleton.fGetRawPtr(); }
    s32 fSkeletonBone(u32 meshBone) const noexcept
    {
        return meshBone < mTable.fCount() ? mTable[meshBone] : -1;
    }
    // The skeleton's skinning matrices in the skeleton's bone order, and their count (null and 0
    // without a skeleton).
    const Math::tMat3f* fMatrices() const noexcept
    {
        return mSkeleton ? mSkeleton->fBoneMatrices().begin() : nullptr;
    }
    u32 fMatrixCount() const noexcept { return mSkeleton ? mSkeleton->fBoneMatrices().fCount() : 0; }
    // The skinning matrix of a mesh bone; null for a bone the skeleton lacks.
    const Math::tMat3f* fSkinningMatrix(u32 meshBone) const noexcept;
    // Every mesh bone was found; the table maps each mesh bone to the skeleton bone of its index.
    bool fAllFound() const noexcept { return mAllFound; }
    bool fIsIdentity() const noexcept { return mIsIdentity; }

private:
    tRefCounterPtr<tAnimatedSkeleton> mSkeleton;
    tDynamicArray<s32> mTable;
    bool mAllFound = true;
    bool mIsIdentity = true;
};
} // namespace Ekr::Anim
