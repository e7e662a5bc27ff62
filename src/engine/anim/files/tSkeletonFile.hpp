#pragma once

// The compiled skeleton (".sklb", compiled from ".sklml"): one rig's bones with their bind
// poses and hierarchy, the order in which bones are evaluated (every parent before its
// children), and skeleton maps that let animations made for another rig drive this one. Used
// where it lies in the loaded image; the by-name index of the bones is a side object built
// when the file has loaded, in the room the file reserves for it.
//
// Loading refuses a file that breaks what the skeleton's readers trust: a parent, child, root,
// evaluation-order or map index outside its array (an unmapped bone and an uncorrected one say
// so with 0xFFFFFFFF), or an evaluation order that lists a bone twice or before its parent.

#include "engine/math/MathDescriptors.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tPRSXform.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"

namespace Ekr
{
class tResource;
class tStringPtr;
namespace Anim
{
class tNameIndex;
} // namespace Anim

namespace lip
{
namespace Runtime
{
struct tBoneMapStorage;
} // namespace Runtime

// Retargeting of animations authored for another skeleton (the source) onto this one.
struct tSkeletonMap
{
    static constexpr u32 cNone = 0xFFFFFFFF;

    struct tBoneMap
    {
        // The bone of this skeleton that the source bone drives; cNone: none.
        u32 mTargetBoneIndex;
        // The correction transform of the bone; cNone: none.
        u32 mSrc2TgtXformIndex;
    };

    // The source skeleton's resource path: the key of the map.
    Ptr<tLoadInPlaceStringPtr> mSrcSkeletonPath;
    // One entry per master bone of the source skeleton.
    Array<tBoneMap> mSrc2TgtBones;
    Array<Math::tPRSXformf> mSrc2TgtXforms;
};

struct tSkeletonFile
{
    struct tBone
    {
        s32 mMasterIndex;
        Ptr<tLoadInPlaceStringPtr> mName;
        // -1: none.
        s32 mParent;
        // The bind pose in model space and its inverse; a bone's skinning matrix is its
        // evaluated model-space matrix times the inverse.
        Math::tMat3f mRefPose;
        Math::tMat3f mRefPoseInv;
        // The bind pose relative to the parent.
        Math::tPRSXformf mRefLocalPose;
        Array<s32> mChildren;

        // The name's interned id (0 without a name).
        u32 fNameId() const noexcept;
    };

    tLoadInPlaceFileBase base;
    tBone mReferenceFrame;
    Array<tBone> mMasterBoneList;
    // The by-name index (a side object) in the room of the original's in-place map.
    RuntimeObject<Runtime::tBoneMapStorage, 48> mBonesByName;
    // Master bone indices, every parent before its children.
    Array<u16> mPreOrderTraversal;
    Array<tSkeletonMap> mSkeletonMaps;
    // The root bone's master index.
    s32 mRoot;

    u32 fBoneCount() const noexcept { return mMasterBoneList.fCount(); }
    // The bone of that name (of two with one name, the later one), or null.
    const tBone* fFindBone(const tStringPtr& name) const noexcept;
    // Its master index, or -1.
    s32 fFindBoneIndex(const tStringPtr& name) const noexcept;
    // The first map whose source path equals the key, or null.
    const tSkeletonMap* fFindSkeletonMap(const tStringPtr& key) const noexcept;
    // The index built at load; null before and after.
    const Anim::tNameIndex* fBoneIndex() const noexcept;

    // The checks loading makes (read after relocation only).
    bool fIsSound() const noexcept;
};

static_assert(sizeof(tSkeletonMap::tBoneMap) == 8 && alignof(tSkeletonMap::tBoneMap) == 4 &&
              offsetof(tSkeletonMap::tBoneMap, mSrc2TgtXformIndex) == 4);
static_assert(sizeof(tSkeletonMap) == 20 && alignof(tSkeletonMap) == 4 &&
              offsetof(tSkeletonMap, mSrc2TgtBones) == 4 && offsetof(tSkeletonMap, mSrc2TgtXforms) == 12);
static_assert(sizeof(tSkeletonFile::tBone) == 164 && alignof(tSkeletonFile::tBone) == 4);
static_assert(offsetof(tSkeletonFile::tBone, mName) == 4 && offsetof(tSkeletonFile::tBone, mParent) == 8 &&
              offsetof(tSkeletonFile::tBone, mRefPose) == 12 &&
              offsetof(tSkeletonFile::tBone, mRefPoseInv) == 60 &&
              offsetof(tSkeletonFile::tBone, mRefLocalPose) == 108 &&
              offsetof(tSkeletonFile::tBone, mChildren) == 156);
static_assert(sizeof(tSkeletonFile) == Rtti::FixedSize::tSkeletonFile && alignof(tSkeletonFile) == 4);
static_assert(offsetof(tSkeletonFile, mReferenceFrame) == 96 &&
              offsetof(tSkeletonFile, mMasterBoneList) == 260 &&
              offsetof(tSkeletonFile, mBonesByName) == 268 &&
              offsetof(tSkeletonFile, mPreOrderTraversal) == 316 &&
              offsetof(tSkeletonFile, mSkeletonMaps) == 324 && offsetof(tSkeletonFile, mRoot) == 332);
} // namespace lip
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tSkeletonMap)
EKR_RTTI_DECLARE(Ekr::lip::tSkeletonMap::tBoneMap)
EKR_RTTI_DECLARE(Ekr::lip::tSkeletonFile)
EKR_RTTI_DECLARE(Ekr::lip::tSkeletonFile::tBone)

namespace Ekr
{
namespace lip
{
inline constexpr u32 cSkeletonFileVersion = 1;
inline const tLoadInPlaceFileType cSkeletonFileType{Rtti::FixedId::tSkeletonFile, cSkeletonFileVersion,
                                                    cSkeletonFileVersion,
                                                    &Rtti::fDescriptorOf<tSkeletonFile>};
} // namespace lip

// The skeleton file a resource holds once loaded, else null.
const lip::tSkeletonFile* fLoadedSkeletonFile(const tResource* resource) noexcept;
} // namespace Ekr
