/*
 * Checks a loaded skeleton, answers lookups of its bones and retargeting maps, and registers the
 * type with the resource system. A static object at the end registers the record class with
 * cSkeletonFileOps, the table that supplies the content check and the hooks that build and destroy
 * the bone index. Lookups by bone name go through that index and find nothing while it is absent.
 * The descriptors in between give the members of each stored struct by name and type.
 */
#include "engine/anim/files/tSkeletonFile.hpp"

#include "engine/anim/files/tNameIndex.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

#include <vector>

namespace Ekr
{
namespace lip
{
namespace
{
// An index into an array of `count`, or the "none" mark.
bool fInRangeOrNone(u32 index, u32 count) noexcept
{
    // With a count of 10, indices 0 to 9 pass and 10 fails; 0xFFFFFFFF passes as the mark for no
    // entry.
    return index < count || index == tSkeletonMap::cNone;
}

bool fChildrenInRange(const tSkeletonFile::tBone& bone, u32 count) noexcept
{
    for (const s32 child : bone.mChildren)
    {
        // A child list has no "none" value: -1 is refused here, although it is valid for mParent
        // and mRoot.
        if (child < 0 || static_cast<u32>(child) >= count)
        {
            return false;
        }
    }
    return true;
}
} // namespace

// The 0 of a nameless bone is also what the index builder skips, so such a bone cannot be found by
// name.
u32 tSkeletonFile::tBone::fNameId() const noexcept
{
    const tLoadInPlaceStringPtr* name = mName.get();
    return name != nullptr ? name->fStringId() : 0;
}

const Anim::tNameIndex* tSkeletonFile::fBoneIndex() const noexcept
{
    return Anim::fNameIndexIn(mBonesByName);
}

s32 tSkeletonFile::fFindBoneIndex(const tStringPtr& name) const noexcept
{
    const Anim::tNameIndex* index = fBoneIndex();
    if (index == nullptr || name.fNull())
    {
        return -1;
    }
    const u32 found = index->fFind(name);
    // This one comparison also covers a failed search, because cNotFound is 0xFFFFFFFF and no u32
    // count is greater than that.
    return found < fBoneCount() ? static_cast<s32>(found) : -1;
}

// Searches the master bone list only; mReferenceFrame is not part of the index. The result points
// into the loaded file.
const tSkeletonFile::tBone* tSkeletonFile::fFindBone(const tStringPtr& name) const noexcept
{
    const s32 index = fFindBoneIndex(name);
    return index >= 0 ? &mMasterBoneList[static_cast<u32>(index)] : nullptr;
}

const tSkeletonMap* tSkeletonFile::fFindSkeletonMap(const tStringPtr& key) const noexcept
{
    for (const tSkeletonMap& map : mSkeletonMaps)
    {
        const tLoadInPlaceStringPtr* path = map.mSrcSkeletonPath.get();
        // Compares interned ids, not text. A map without a source path is passed over, so it
        // cannot match a key whose id is 0.
        if (path != nullptr && path->fStringId() == key.fId())
        {
            return &map;
        }
    }
    return nullptr;
}

// The order of the checks matters: parents are proved to be in range first, because the
// evaluation-order pass uses them to index its own table.
bool tSkeletonFile::fIsSound() const noexcept
{
    const u32 count = fBoneCount();
    // A root of -1 means none and is accepted, while -2 is refused. With no bones at all, -1 is
    // the only root that passes.
    if (mRoot < -1 || (mRoot >= 0 && static_cast<u32>(mRoot) >= count) ||
        !fChildrenInRange(mReferenceFrame, count))
    {
        return false;
    }
    for (u32 i = 0; i < count; ++i)
    {
        const tBone& bone = mMasterBoneList[i];
        // Refuses a bone that is its own parent. Two bones naming each other as parent pass this
        // loop, but neither can then appear in the evaluation order, as each would have to come
        // after the other.
        if (bone.mParent < -1 || (bone.mParent >= 0 && static_cast<u32>(bone.mParent) >= count) ||
            bone.mParent == static_cast<s32>(i) || !fChildrenInRange(bone, count))
        {
            return false;
        }
    }
    // The evaluation order composes each bone with its parent's finished matrix: every bone at
    // most once, and after its parent.
    std::vector<bool> placed(count, false);
    for (const u16 entry : mPreOrderTraversal)
    {
        // The range test comes first so that placed is not read past its end.
        if (entry >= count || placed[entry])
        {
            return false;
        }
        const s32 parent = mMasterBoneList[entry].mParent;
        // If bone 1 has parent 0, the order 0, 1 passes, while 1, 0 fails at its first entry
        // because bone 0 is not placed yet.
        if (parent >= 0 && !placed[static_cast<u32>(parent)])
        {
            return false;
        }
        placed[entry] = true;
    }
    for (const tSkeletonMap& map : mSkeletonMaps)
    {
        for (const tSkeletonMap::tBoneMap& entry : map.mSrc2TgtBones)
        {
            // The two indices have different bounds: the target is a bone of this skeleton, the
            // transform an entry in the map's own array.
            if (!fInRangeOrNone(entry.mTargetBoneIndex, count) ||
                !fInRangeOrNone(entry.mSrc2TgtXformIndex, map.mSrc2TgtXforms.fCount()))
            {
                return false;
            }
        }
    }
    return true;
}

namespace
{
tSkeletonFile& fSkeletonOf(tLoadInPlaceFileBase& file) noexcept
{
    // The cast relies on base being the first member of tSkeletonFile, so both share one address.
    return reinterpret_cast<tSkeletonFile&>(file);
}

bool fSkeletonCheckContents(const tLoadInPlaceFileBase& file)
{
    return reinterpret_cast<const tSkeletonFile&>(file).fIsSound();
}

// After the load: the bone index, sized for 2n + 1 names.
void fBuildBoneIndex(tLoadInPlaceFileBase& file, tResource*)
{
    // Index positions are master bone indices. When two bones share a name, the later one replaces
    // the earlier.
    tSkeletonFile& skeleton = fSkeletonOf(file);
    Anim::fBuildNameIndexIn(skeleton.mBonesByName, skeleton.fBoneCount(),
                            [&skeleton](u32 i) { return skeleton.mMasterBoneList[i].fNameId(); });
}

void fClearBoneIndex(tLoadInPlaceFileBase& file, tResource*)
{
    // This also sets the room's handle word to 0, so lookups report no index and a later build is
    // not skipped as already done.
    Anim::fDestroyNameIndexIn(fSkeletonOf(file).mBonesByName);
}

// The hooks are matched by position, so each must keep its place among the null entries.
constexpr tLoadInPlaceFileOps cSkeletonFileOps{
    nullptr, &fBuildBoneIndex, nullptr, nullptr, &fClearBoneIndex, nullptr, nullptr, &fSkeletonCheckContents};
} // namespace
} // namespace lip

namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tSkeletonMap::tBoneMap>::fDescriptor()
{
    using T = tSkeletonMap::tBoneMap;
    // The empty entry ends the list; alone, as here, it means the struct has no base.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mTargetBoneIndex, "u32"), EKR_RTTI_MEMBER(T, mSrc2TgtXformIndex, "u32"), {}};
    return fBuildClassDescriptor<T>("tSkeletonMap::tBoneMap", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tSkeletonMap>::fDescriptor()
{
    using T = tSkeletonMap;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The strings are the type names recorded for the members and are separate from the C++
    // declarations, so a changed member type needs its string changed here too.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mSrcSkeletonPath, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mSrc2TgtBones, "tDynamicArray<tBoneMap>"),
        EKR_RTTI_MEMBER(T, mSrc2TgtXforms, "tDynamicArray<Math::tPRSXformf>"),
        {}};
    return fBuildClassDescriptor<T>("tSkeletonMap", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tSkeletonFile::tBone>::fDescriptor()
{
    using T = tSkeletonFile::tBone;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mMasterIndex, "s32"),
                                                     EKR_RTTI_MEMBER(T, mName, "tLoadInPlaceStringPtr*"),
                                                     EKR_RTTI_MEMBER(T, mParent, "s32"),
                                                     EKR_RTTI_MEMBER(T, mRefPose, "Math::tMat3f"),
                                                     EKR_RTTI_MEMBER(T, mRefPoseInv, "Math::tMat3f"),
                                                     EKR_RTTI_MEMBER(T, mRefLocalPose, "Math::tPRSXformf"),
                                                     EKR_RTTI_MEMBER(T, mChildren, "tChildList"),
                                                     {}};
    return fBuildClassDescriptor<T>("tBone", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tSkeletonFile>::fDescriptor()
{
    using T = tSkeletonFile;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mReferenceFrame, "tBone"),
        EKR_RTTI_MEMBER(T, mMasterBoneList, "tMasterBoneArray"),
        EKR_RTTI_MEMBER(T, mBonesByName, "tBoneMapStorage"),
        EKR_RTTI_MEMBER(T, mPreOrderTraversal, "tPreOrderTraversal"),
        EKR_RTTI_MEMBER(T, mSkeletonMaps, "tSkeletonMapArray"),
        EKR_RTTI_MEMBER(T, mRoot, "s32"),
        {}};
    // Unlike the nested structs, whose ids come from fRunTime, the file type uses a fixed id, the
    // same one it is registered under below.
    return fBuildClassDescriptor<T>("tSkeletonFile", tClassIdSource::fFixed(FixedId::tSkeletonFile), 1,
                                    cBases, cMembers);
}

namespace
{
// The constructor does the registering, so defining the one static object is enough to make the
// type known during static initialization.
struct tSkeletonFileRegister
{
    tSkeletonFileRegister() noexcept
    {
        fRegisterRecordClass(FixedId::tSkeletonFile, fFileRecordClass<tSkeletonFile>(&cSkeletonFileOps));
        fRegisterLoadInPlaceResourceType(FixedId::tSkeletonFile, cSkeletonFileType);
    }
} const cSkeletonFileRegister;
} // namespace
} // namespace Rtti

const lip::tSkeletonFile* fLoadedSkeletonFile(const tResource* resource) noexcept
{
    // The null test must come first, since the loaded state is read through the pointer.
    return resource != nullptr && resource->fIsLoaded()
               ? resource->fFileAs<lip::tSkeletonFile>(Rtti::FixedId::tSkeletonFile)
               : nullptr;
}
} // namespace Ekr
