/*
 * Describes the records that hold a file's references, each by its bases and its members with
 * their type names, and registers all five during static initialisation. The four table records
 * pair raw text with a word filled at load, while tResourceId holds its path directly. Their ids
 * come from the run-time source, not from the fixed list.
 */
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tLoadInPlaceStringPtr>::fDescriptor()
{
    using T = tLoadInPlaceStringPtr;
    // A record without a base still has a list, holding just the empty entry that ends the other
    // lists too.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mStringPtr, "tLoadInPlaceRuntimeObject<tStringPtr>"),
        EKR_RTTI_MEMBER(T, mRawString, "tLoadInPlaceString"),
        {}};
    return fBuildClassDescriptor<T>("tLoadInPlaceStringPtr", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

// Has the same 12-byte layout as the string record but stays a type of its own, since its text is
// interned as a path and its word holds a path id.
template <>
const tClassDescriptor& tDescribe<tLoadInPlaceFilePathPtr>::fDescriptor()
{
    using T = tLoadInPlaceFilePathPtr;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mFilePathPtr, "tLoadInPlaceRuntimeObject<tFilePathPtr>"),
        EKR_RTTI_MEMBER(T, mRawString, "tLoadInPlaceString"),
        {}};
    return fBuildClassDescriptor<T>("tLoadInPlaceFilePathPtr", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tLoadInPlaceResourceId>::fDescriptor()
{
    using T = tLoadInPlaceResourceId;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The class id in front moves the path word to offset 4 and the raw text to offset 8.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mClassId, "Rtti::tClassId"),
        EKR_RTTI_MEMBER(T, mFilePathPtr, "tLoadInPlaceRuntimeObject<tFilePathPtr>"),
        EKR_RTTI_MEMBER(T, mRawPath, "tLoadInPlaceString"),
        {}};
    return fBuildClassDescriptor<T>("tLoadInPlaceResourceId", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tLoadInPlaceResourcePtr>::fDescriptor()
{
    using T = tLoadInPlaceResourcePtr;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceResourceId"), {}};
    // The base supplies the first 16 bytes, so only the word at offset 16 is listed. Despite its
    // type name, that word receives a place in the file's sub-resource list counted from 1: the
    // first resource gives 1, and 0 means none.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mResourcePtr, "tLoadInPlaceRuntimeObject<tResourcePtr>"), {}};
    return fBuildClassDescriptor<T>("tLoadInPlaceResourcePtr", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tResourceId>::fDescriptor()
{
    using T = tResourceId;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mCid, "Rtti::tClassId"), EKR_RTTI_MEMBER(T, mPath, "tFilePathPtr"), {}};
    return fBuildClassDescriptor<T>("tResourceId", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

namespace
{
// A record described above must also stand in this list, or the registration below does not
// include it.
constexpr tDescriptorAccessor cLoadInPlaceReferencesDescribed[] = {
    &fDescriptorOf<tLoadInPlaceStringPtr>,
    &fDescriptorOf<tLoadInPlaceFilePathPtr>,
    &fDescriptorOf<tLoadInPlaceResourceId>,
    &fDescriptorOf<tLoadInPlaceResourcePtr>,
    &fDescriptorOf<tResourceId>,
};
const tRegistration cLoadInPlaceReferencesRegistration(cLoadInPlaceReferencesDescribed);
} // namespace
} // namespace Ekr::Rtti
