/*
 * Resolves a mesh's bone names to skeleton bone indexes once, at construction, and afterwards
 * serves matrix lookups from that table without searching names.
 */
#include "engine/anim/skeleton/tSkinMap.hpp"

#include "engine/anim/files/tSkeletonFile.hpp"

namespace Ekr::Anim
{
tSkinMap::tSkinMap(tAnimatedSkeleton* skeleton, const tStringPtr* meshBones, u32 count) : mSkeleton(skeleton)
{
    const lip::tSkeletonFile* file = skeleton != nullptr ? skeleton->fSkeletonFile() : nullptr;
    mTable.fResize(count);
    for (u32 i = 0; i < count; ++i)
    {
        const s32 bone = file != nullptr ? file->fFindBoneIndex(meshBones[i]) : -1;
        mTable[i] = bone;
        mAllFound = mAllFound && bone >= 0;
        // Since -1 equals no index, a missing bone clears both flags; an empty list leaves both
        // true.
        mIsIdentity = mIsIdentity && bone == static_cast<s32>(i);
    }
}

const Math::tMat3f* tSkinMap::fSkinningMatrix(u32 meshBone) const noexcept
{
    const s32 bone = fSkeletonBone(meshBone);
    // The table is never refreshed, so the index is checked against the array's present size.
    if (bone < 0 || !mSkeleton || static_cast<u32>(bone) >= mSkeleton->fBoneMatrices().fCount())
    {
        return nullptr;
    }
    return &mSkeleton->fBoneMatrices()[static_cast<u32>(bone)];
}
} // namespace Ekr::Anim
