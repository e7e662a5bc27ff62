/*
 * Finds mappings and pack resources in a loaded anim map, and checks a map's contents when it is
 * loaded. A static object near the end registers the file class with its operations, through which
 * loading reaches fIsSound. The lookups then read the arrays where they lie in the image and
 * compare names by interned id. The descriptors give the run-time type system the members of each
 * record. Code that holds only a resource gets to the map through fLoadedAniMapFile.
 */
#include "engine/anim/files/tAniMapFile.hpp"

#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

#include <unordered_set>
#include <vector>

namespace Ekr
{
namespace lip
{
// A null name is answered here, before its id is asked for.
const tAniMapFile::tMapping* tAniMapFile::fFindMapping(const tStringPtr& name) const noexcept
{
    return name.fNull() ? nullptr : fFindMapping(name.fId());
}

// Linear search in file order, so the first of several mappings with the same name wins. Only ids
// are compared, so the map's names must have been interned. Id 0 is turned away first, or it could
// match a mapping whose name has no id.
const tAniMapFile::tMapping* tAniMapFile::fFindMapping(u32 nameId) const noexcept
{
    if (nameId == 0)
    {
        return nullptr;
    }
    for (const tMapping& mapping : mMappings)
    {
        const tLoadInPlaceStringPtr* mappingName = mapping.mName.get();
        // fIsSound doesn't require a mapping to have a name, so nameless ones are skipped.
        if (mappingName != nullptr && mappingName->fStringId() == nameId)
        {
            return &mapping;
        }
    }
    return nullptr;
}

// A candidate may lack a pack, as loading doesn't refuse that; the result is then null.
tResource* tAniMapFile::fPackResource(const tAnimRef& ref) const noexcept
{
    const tLoadInPlaceResourcePtr* entry = ref.mAnimPack.get();
    return entry != nullptr ? fSubResource(base, *entry) : nullptr;
}

// Walks each tree with its own stack instead of recursion, so the depth of a bad file can't
// exhaust the call stack. The first fault ends the check. A map without mappings, or a mapping
// without a root, passes.
bool tAniMapFile::fIsSound() const noexcept
{
    const u32 contexts = mContexts.fCount();
    // Every node of every tree once; a selector node's branches are context nodes, whose index
    // names a context.
    struct tPending
    {
        const tContextSwitch* mNode;
        // Tells how to read mIndex: a context node's must lie within mContexts, while a selector
        // node's may be any value, 0xFFFFFFFF included.
        bool mIsContextNode;
        // Selection walks the tree recursively.
        u32 mDepth;
    };
    // Shared by all mappings, so a node used by two trees is refused too. It also ends the walk on
    // a cycle.
    std::unordered_set<const tContextSwitch*> seen;
    std::vector<tPending> pending;
    for (const tMapping& mapping : mMappings)
    {
        for (const u32 index : mapping.mContextsIndexed)
        {
            // With 3 contexts, index 2 passes and 3 is refused; with none, every index is.
            if (index >= contexts)
            {
                return false;
            }
        }
        if (mapping.mRoot.get() != nullptr)
        {
            pending.push_back({mapping.mRoot.get(), false, 1});
        }
        while (!pending.empty())
        {
            const tPending node = pending.back();
            pending.pop_back();
            // The insertion comes first and fails for a node met before. Depth 256 still passes,
            // 257 doesn't.
            if (!seen.insert(node.mNode).second || node.mDepth > cMaxDepth ||
                (node.mIsContextNode && node.mNode->mIndex >= contexts))
            {
                return false;
            }
            for (const Ptr<tContextSwitch>& branch : node.mNode->mBranches)
            {
                if (branch.get() == nullptr)
                {
                    return false;
                }
                // The role flips at each level: root selector, its branches context nodes, their
                // branches selectors again. Null branches were refused above, so a popped node can
                // be read without a check.
                pending.push_back({branch.get(), !node.mIsContextNode, node.mDepth + 1});
            }
            // Only the entries themselves are checked; a candidate's pack and name may still be
            // null.
            for (const Ptr<tAnimRef>& leaf : node.mNode->mLeaves)
            {
                if (leaf.get() == nullptr)
                {
                    return false;
                }
            }
        }
    }
    return true;
}

namespace
{
// The cast holds because base is the first member of tAniMapFile, at offset 0.
bool fAniMapCheckContents(const tLoadInPlaceFileBase& file)
{
    return reinterpret_cast<const tAniMapFile&>(file).fIsSound();
}

constexpr tLoadInPlaceFileOps cAniMapFileOps{nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, &fAniMapCheckContents};
} // namespace
} // namespace lip

namespace Rtti
{
using namespace lip;

// The empty entry closes each list, so a record without a base has a list of just that entry.
template <>
const tClassDescriptor& tDescribe<tAniMapFile::tContextRef>::fDescriptor()
{
    using T = tAniMapFile::tContextRef;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mEnumTypeValue, "u32"), {}};
    return fBuildClassDescriptor<T>("tAniMapFile::tContextRef", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tAniMapFile::tAnimRef>::fDescriptor()
{
    using T = tAniMapFile::tAnimRef;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mAnimPack, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mAnimName, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mTimeScale, "f32"),
        EKR_RTTI_MEMBER(T, mSelectionWeight, "f32"),
        {}};
    return fBuildClassDescriptor<T>("tAniMapFile::tAnimRef", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tAniMapFile::tContextSwitch>::fDescriptor()
{
    using T = tAniMapFile::tContextSwitch;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Member types are given as text, which lets the record name itself as the type of its
    // branches.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mIndex, "u32"),
        EKR_RTTI_MEMBER(T, mBranches, "tDynamicArray<tLoadInPlacePtrWrapper<tContextSwitch> >"),
        EKR_RTTI_MEMBER(T, mLeaves, "tDynamicArray<tLoadInPlacePtrWrapper<tAnimRef> >"),
        {}};
    return fBuildClassDescriptor<T>("tAniMapFile::tContextSwitch", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tAniMapFile::tMapping>::fDescriptor()
{
    using T = tAniMapFile::tMapping;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mName, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mRoot, "tContextSwitch*"),
        EKR_RTTI_MEMBER(T, mContextsIndexed, "tDynamicArray<u32>"),
        {}};
    return fBuildClassDescriptor<T>("tAniMapFile::tMapping", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

// The file class takes a fixed id, the one it is registered and looked up by; the records inside
// it get theirs at run time.
template <>
const tClassDescriptor& tDescribe<tAniMapFile>::fDescriptor()
{
    using T = tAniMapFile;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mMappings, "tDynamicArray<tMapping>"),
        EKR_RTTI_MEMBER(T, mContexts, "tDynamicArray<tContextRef>"),
        {}};
    return fBuildClassDescriptor<T>("tAniMapFile", tClassIdSource::fFixed(FixedId::tAniMapFile), 1, cBases,
                                    cMembers);
}

namespace
{
// Registers during static initialisation, through the constructor of the constant below.
// cAniMapFileType is defined in the included header, ahead of that constant, so it is already
// initialised when read here.
struct tAniMapFileRegister
{
    tAniMapFileRegister() noexcept
    {
        fRegisterRecordClass(FixedId::tAniMapFile, fFileRecordClass<tAniMapFile>(&cAniMapFileOps));
        fRegisterLoadInPlaceResourceType(FixedId::tAniMapFile, cAniMapFileType);
    }
} const cAniMapFileRegister;
} // namespace
} // namespace Rtti

// Accepts null, and asks for the file only once the resource is loaded.
const lip::tAniMapFile* fLoadedAniMapFile(const tResource* resource) noexcept
{
    return resource != nullptr && resource->fIsLoaded()
               ? resource->fFileAs<lip::tAniMapFile>(Rtti::FixedId::tAniMapFile)
               : nullptr;
}
} // namespace Ekr
