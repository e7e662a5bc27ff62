/*
 * Checks that a motion map's track tree is well formed, describes its records to the run-time type
 * system and makes the file type known to the load-in-place resources. The check is handed over
 * through a table of file operations, which a static object registers along with the record class
 * and the resource type during static initialization. Registration, class descriptor and typed
 * access share one fixed id, so these must change together. Other code gets from a resource to the
 * typed file through the accessor at the end.
 */
#include "engine/anim/files/tMotionMapFile.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

#include <unordered_set>
#include <utility>
#include <vector>

namespace Ekr
{
namespace lip
{
// Walks the tree with an explicit stack instead of recursion and tallies each kind of node against
// the totals stored in the file. Without a root the walk is skipped, so the file passes only if
// all three totals are 0.
bool tMotionMapFile::fIsSound() const noexcept
{
    // With this bound, every index below the group count is also below cNoRandomGroup, so a valid
    // group never coincides with that value.
    if (mNumRandomGroups > cNoRandomGroup)
    {
        return false;
    }
    u32 stacks = 0;
    u32 blends = 0;
    u32 leaves = 0;
    // Keyed by address: a track reached a second time, through a shared child or a cycle, rejects
    // the file, which also guarantees that the walk ends.
    std::unordered_set<const tTrack*> seen;
    // Each node with its depth: the instance builds the tree recursively.
    std::vector<std::pair<const tTrack*, u32>> pending;
    if (mRoot.get() != nullptr)
    {
        pending.push_back({mRoot.get(), 1});
    }
    while (!pending.empty())
    {
        // The pair is copied, not bound by reference, because pop_back destroys the element.
        const auto [track, depth] = pending.back();
        pending.pop_back();
        // The root has depth 1, so cMaxDepth levels pass; a child one level deeper is still pushed
        // and fails here when popped.
        if (!seen.insert(track).second || depth > cMaxDepth)
        {
            return false;
        }
        if (track->fIsLeaf())
        {
            const tAnimTrackData& anim = *track->mAnim.get();
            // Only tracks in a random group have their index checked: with 2 groups, 0 and 1 pass
            // and 2 fails.
            if (anim.fInRandomGroup() && anim.mRandomGroupIndex >= mNumRandomGroups)
            {
                return false;
            }
            ++leaves;
            continue;
        }
        // The conditional selects the counter itself, so exactly one of the two is incremented.
        ++(track->fIsBlend() ? blends : stacks);
        for (const Ptr<tTrack>& child : track->mChildren)
        {
            // Refused before the push, since a popped track is dereferenced without a further
            // test.
            if (child.get() == nullptr)
            {
                return false;
            }
            pending.push_back({child.get(), depth + 1});
        }
    }
    // A stack root holding one blend with two leaves needs stored totals of exactly 1, 1 and 2.
    return stacks == mNumStackTracks && blends == mNumBlendTracks && leaves == mNumAnimTracks;
}

namespace
{
bool fMotionMapCheckContents(const tLoadInPlaceFileBase& file)
{
    // The cast neither checks the type nor adjusts the address, so this function may only be
    // registered for tMotionMapFile.
    return reinterpret_cast<const tMotionMapFile&>(file).fIsSound();
}

// The slots are filled by position, so the check must stay in line with its member in
// tLoadInPlaceFileOps.
constexpr tLoadInPlaceFileOps cMotionMapFileOps{nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, &fMotionMapCheckContents};
} // namespace
} // namespace lip

namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tMotionMapFile::tAnimTrackData>::fDescriptor()
{
    using T = tMotionMapFile::tAnimTrackData;
    // An empty entry closes each table, so a record without bases still has a table of one entry.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mName, "tLoadInPlaceStringPtr*"),
                                                     EKR_RTTI_MEMBER(T, mTimeScaleMin, "f32"),
                                                     EKR_RTTI_MEMBER(T, mTimeScaleMax, "f32"),
                                                     EKR_RTTI_MEMBER(T, mRandomGroupIndex, "u16"),
                                                     EKR_RTTI_MEMBER(T, mRandomGroupStart, "b8"),
                                                     EKR_RTTI_MEMBER(T, mRandomGroupEnd, "b8"),
                                                     {}};
    return fBuildClassDescriptor<T>("tMotionMapFile::tAnimTrackData", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tMotionMapFile::tBlendTrackData>::fDescriptor()
{
    using T = tMotionMapFile::tBlendTrackData;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mName, "tLoadInPlaceStringPtr*"),
                                                     EKR_RTTI_MEMBER(T, mBlendInTime, "f32"),
                                                     EKR_RTTI_MEMBER(T, mBlendOutStart, "f32"),
                                                     EKR_RTTI_MEMBER(T, mBlendOutTime, "f32"),
                                                     EKR_RTTI_MEMBER(T, mACurve, "f32"),
                                                     EKR_RTTI_MEMBER(T, mBCurve, "f32"),
                                                     EKR_RTTI_MEMBER(T, mTimeScale, "f32"),
                                                     EKR_RTTI_MEMBER(T, mDigitalThresold, "f32"),
                                                     EKR_RTTI_MEMBER(T, mDigital, "b8"),
                                                     EKR_RTTI_MEMBER(T, mOneShot, "b8"),
                                                     {}};
    return fBuildClassDescriptor<T>("tMotionMapFile::tBlendTrackData", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tMotionMapFile::tTrack>::fDescriptor()
{
    using T = tMotionMapFile::tTrack;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mChildren, "tDynamicArray<tLoadInPlacePtrWrapper<tTrack> >"),
        EKR_RTTI_MEMBER(T, mAnim, "tAnimTrackData*"),
        EKR_RTTI_MEMBER(T, mBlend, "tBlendTrackData*"),
        {}};
    return fBuildClassDescriptor<T>("tMotionMapFile::tTrack", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tMotionMapFile>::fDescriptor()
{
    using T = tMotionMapFile;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mRoot, "tTrack*"),        EKR_RTTI_MEMBER(T, mNumStackTracks, "u32"),
        EKR_RTTI_MEMBER(T, mNumBlendTracks, "u32"),  EKR_RTTI_MEMBER(T, mNumAnimTracks, "u32"),
        EKR_RTTI_MEMBER(T, mNumRandomGroups, "u32"), {}};
    return fBuildClassDescriptor<T>("tMotionMapFile", tClassIdSource::fFixed(FixedId::tMotionMapFile), 1,
                                    cBases, cMembers);
}

namespace
{
struct tMotionMapFileRegister
{
    tMotionMapFileRegister() noexcept
    {
        // The operations table is constexpr and therefore ready before any constructor runs,
        // whatever the order of static initialization.
        fRegisterRecordClass(FixedId::tMotionMapFile, fFileRecordClass<tMotionMapFile>(&cMotionMapFileOps));
        fRegisterLoadInPlaceResourceType(FixedId::tMotionMapFile, cMotionMapFileType);
    }
} const cMotionMapFileRegister;
} // namespace
} // namespace Rtti

// Gives null for a null resource or one that is not loaded; the null test must come first, as the
// next one dereferences the pointer.
const lip::tMotionMapFile* fLoadedMotionMapFile(const tResource* resource) noexcept
{
    return resource != nullptr && resource->fIsLoaded()
               ? resource->fFileAs<lip::tMotionMapFile>(Rtti::FixedId::tMotionMapFile)
               : nullptr;
}
} // namespace Ekr
