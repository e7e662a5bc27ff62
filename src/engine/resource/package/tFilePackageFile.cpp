#include "engine/resource/package/tFilePackageFile.hpp"

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tFileHeader>::fDescriptor()
{
    using T = tFileHeader;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mLastModifiedTimeStamp, "u64"),
                                                     EKR_RTTI_MEMBER(T, mFileName, "tDynamicArray<char>"),
                                                     EKR_RTTI_MEMBER(T, mClassId, "Rtti::tClassId"),
                                                     EKR_RTTI_MEMBER(T, mFlags, "u32"),
                                                     EKR_RTTI_MEMBER(T, mRawFileOffset, "u64"),
                                                     EKR_RTTI_MEMBER(T, mNumRawFileBytes, "u64"),
                                                     EKR_RTTI_MEMBER(T, mNumRawFileBytesUncompressed, "u64"),
                                                     EKR_RTTI_MEMBER(T, _reserved_u64, "u64"),
                                                     EKR_RTTI_MEMBER(T, mFileNameStableHashValue, "u32"),
                                                     EKR_RTTI_MEMBER(T, _reserved_u32, "u32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tFilePackageFile::tFileHeader", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tFilePackageFile>::fDescriptor()
{
    using T = tFilePackageFile;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mHeaderTableSize, "u32"),
        EKR_RTTI_MEMBER(T, _pad0, "u32"),
        EKR_RTTI_MEMBER(T, mFileHeaders, "tDynamicArray<tFileHeader>"),
        {}};
    return fBuildClassDescriptor<T>("tFilePackageFile", tClassIdSource::fFixed(FixedId::tFilePackageFile), 1,
                                    cBases, cMembers);
}

namespace
{
struct tFilePackageFileRegistrar
{
    tFilePackageFileRegistrar() noexcept
    {
        fRegisterRecordClass(FixedId::tFilePackageFile, fFileRecordClass<tFilePackageFile>());
    }
} const cFilePackageFileRegistrar;
} // namespace
} // namespace Ekr::Rtti
