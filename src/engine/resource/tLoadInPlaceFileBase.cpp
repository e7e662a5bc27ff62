/*
 * Decides whether a loaded file's header may be used, and describes the two base records of
 * load-in-place files to the run-time type system. Each descriptor function builds its description
 * from constant tables of bases and members. A static object at the end registers both record
 * classes under their fixed ids during static initialisation, handing over the descriptor function
 * for one and a full file record class for the other.
 */
#include "engine/resource/tLoadInPlaceFileBase.hpp"

#include <cstring>

namespace Ekr
{
bool fIsValidHeader(const lip::tBinaryFileBase& header, Rtti::tClassId expectedType, u32 minVersion,
                    u32 maxVersion) noexcept
{
    // The signature is compared first, over its whole length. The type must be equal, so a header
    // of a derived type is refused, and both version bounds are inclusive: with 2 and 4, versions
    // 2, 3 and 4 pass. A minimum above the maximum lets no file through.
    return std::memcmp(header.mSignature.mItems, lip::cSignature, sizeof(lip::cSignature)) == 0 &&
           header.mFileType == expectedType && header.mVersion >= minVersion && header.mVersion <= maxVersion;
}
} // namespace Ekr

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tBinaryFileBase>::fDescriptor()
{
    using T = tBinaryFileBase;
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tSerializableBaseClass>(0, "Rtti::tSerializableBaseClass"), {}};
    // The table ends with an empty entry, so a new member goes before it.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mSignature, "tSignature"),
                                                     EKR_RTTI_MEMBER(T, mFileType, "Rtti::tClassId"),
                                                     EKR_RTTI_MEMBER(T, mVersion, "u32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tBinaryFileBase", tClassIdSource::fFixed(FixedId::tBinaryFileBase), 1,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tLoadInPlaceFileBase>::fDescriptor()
{
    using T = tLoadInPlaceFileBase;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tBinaryFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mStringPtrTable, "tStringPtrTable"),
        EKR_RTTI_MEMBER(T, mFilePathPtrTable, "tFilePathPtrTable"),
        EKR_RTTI_MEMBER(T, mResourceIdTable, "tResourceIdTable"),
        EKR_RTTI_MEMBER(T, mResourcePtrTable, "tResourcePtrTable"),
        EKR_RTTI_MEMBER(T, mTotalSubResourcePtrTable,
                        "tLoadInPlaceRuntimeObject<tGrowableArray<tResourcePtr> >"),
        EKR_RTTI_MEMBER(T, mOnSubResourceLoaded,
                        "tLoadInPlaceRuntimeObject<tResource::tOnLoadComplete::tObserver>"),
        EKR_RTTI_MEMBER(T, mOwnerResource, "tLoadInPlaceRuntimePtr<tResource>"),
        // The counters are the loader's: zeroed at load whatever the file holds.
        EKR_RTTI_MEMBER_AS(T, mNumSubResourcesLoadedSuccess, "u32", tMemberKind::cRuntime),
        EKR_RTTI_MEMBER_AS(T, mNumSubResourcesLoadedFailed, "u32", tMemberKind::cRuntime),
        {}};
    return fBuildClassDescriptor<T>(
        "tLoadInPlaceFileBase", tClassIdSource::fFixed(FixedId::tLoadInPlaceFileBase), 1, cBases, cMembers);
}

namespace
{
struct tRegister
{
    tRegister() noexcept
    {
        // This record gets a descriptor only; its other three entries are null.
        fRegisterRecordClass(FixedId::tBinaryFileBase,
                             {&fDescriptorOf<tBinaryFileBase>, nullptr, nullptr, nullptr});
        fRegisterRecordClass(FixedId::tLoadInPlaceFileBase, fFileRecordClass<tLoadInPlaceFileBase>());
    }
} const cRegister;
} // namespace
} // namespace Ekr::Rtti
