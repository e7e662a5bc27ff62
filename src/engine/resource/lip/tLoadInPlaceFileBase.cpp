/*
 * Turns a file's bytes into a usable record where they lie, and takes it down again at unload. A
 * load checks size and header, relocates the image, interns and pins the text of four tables, then
 * lets the file's class refuse or complete it. It runs either in one call or in two: the
 * preparation stops after the tables and keeps its outcomes and pins, and the second
 * fLoadInPlaceFile takes those over and ends through the same fFinishLoad. The last part describes
 * the two head records and registers them during static initialisation.
 */
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"

#include "engine/base/files/tInternMemo.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"

#include <cstring>
#include <string_view>

namespace Ekr
{
bool fIsValidHeader(const lip::tBinaryFileBase& header, Rtti::tClassId expectedType, u32 minVersion,
                    u32 maxVersion) noexcept
{
    // The comparison covers all eight signature bytes, the closing zero included, where a string
    // comparison would stop short of it. Both ends of the version range are accepted: with 3 to 5,
    // version 5 passes and 6 does not.
    return std::memcmp(header.mSignature.mItems, lip::cSignature, sizeof(lip::cSignature)) == 0 &&
           header.mFileType == expectedType && header.mVersion >= minVersion && header.mVersion <= maxVersion;
}

namespace
{
using lip::tLoadResult;

// The text a table entry stores: its characters up to the zero byte, which must lie in its
// run; a null or empty run gives the empty text.
bool fRawText(const lip::tLoadInPlaceString& raw, std::string_view& text) noexcept
{
    // Cleared first, so the caller holds an empty view on the failing path too.
    text = {};
    if (raw.fCount() != 0 && raw.fBegin() != nullptr)
    {
        // The search is bounded by the run's own count, so it cannot read beyond it. Characters
        // after the first zero byte are ignored: a run of four holding a, b, zero, c gives a text
        // of length 2.
        const void* end = std::memchr(raw.fBegin(), 0, raw.fCount());
        if (end == nullptr)
        {
            return false;
        }
        text = std::string_view(raw.fBegin(),
                                static_cast<std::size_t>(static_cast<const char*>(end) - raw.fBegin()));
    }
    return true;
}

// Interns the raw text of a table entry into its run-time word and pins it, as the handle of
// the text would (a path normalised first), without making one. Text without its zero byte
// refuses the file.
template <typename tWord>
tLoadResult fInternString(const lip::tLoadInPlaceString& raw, tWord& word, tPinList& pins) noexcept
{
    tInternTable& table = fStringInternTable();
    u32 id = tInternTable::cNullId;
    if (raw.fCount() == 0 || raw.fBegin() == nullptr)
    {
        // A null or empty run gives the empty text.
        id = table.fIntern({});
    }
    else if (!table.fInternTerminated(raw.fBegin(), raw.fCount(), id))
    {
        return tLoadResult::cBadText;
    }
    // The id is pinned before it is written, so an entry is never given an id that the pin list
    // has not taken.
    if (!pins.fPinStringId(id))
    {
        return tLoadResult::cOutOfMemory;
    }
    word.fSetWord(id);
    return tLoadResult::cOk;
}

// The path counterpart of fInternString. The text is cut at its zero byte beforehand, because both
// ways of interning a path below take a view and not a raw run.
template <typename tWord>
tLoadResult fInternPath(const lip::tLoadInPlaceString& raw, tWord& word, tPinList& pins) noexcept
{
    std::string_view text;
    if (!fRawText(raw, text))
    {
        return tLoadResult::cBadText;
    }
    // A path met before in the same run of loads comes from the run's memo.
    tInternMemo* memo = tInternMemo::fActive();
    const u32 id = memo != nullptr ? memo->fInternPath(text) : tFilePathPtr::fInternId(text);
    if (!pins.fPinPathId(id))
    {
        return tLoadResult::cOutOfMemory;
    }
    word.fSetWord(id);
    return tLoadResult::cOk;
}

// Hands each record the table points to to `intern`, passing over null pointers. The first failure
// stops the walk and is returned; an empty table gives cOk. Records handled before a failure keep
// the words already written.
template <typename tEntry, typename tIntern>
tLoadResult fForEachEntry(const lip::Array<lip::Ptr<tEntry>>& table, tIntern&& intern) noexcept
{
    for (const lip::Ptr<tEntry>& entry : table)
    {
        if (tEntry* record = entry.get())
        {
            const tLoadResult result = intern(*record);
            if (result != tLoadResult::cOk)
            {
                return result;
            }
        }
    }
    return tLoadResult::cOk;
}

// Takes the tables one after another, each only when those before it succeeded, so the result is
// that of the first failure. It releases no pins itself: both callers do that when the result is
// not cOk.
tLoadResult fInitRuntimeTables(lip::tLoadInPlaceFileBase& file, tPinList& pins) noexcept
{
    tLoadResult result = fForEachEntry(file.mStringPtrTable, [&](lip::tLoadInPlaceStringPtr& entry)
                                       { return fInternString(entry.mRawString, entry.mStringPtr, pins); });
    if (result == tLoadResult::cOk)
    {
        result = fForEachEntry(file.mFilePathPtrTable, [&](lip::tLoadInPlaceFilePathPtr& entry)
                               { return fInternPath(entry.mRawString, entry.mFilePathPtr, pins); });
    }
    if (result == tLoadResult::cOk)
    {
        result = fForEachEntry(file.mResourceIdTable, [&](lip::tLoadInPlaceResourceId& entry)
                               { return fInternPath(entry.mRawPath, entry.mFilePathPtr, pins); });
    }
    if (result == tLoadResult::cOk)
    {
        // A resource reference begins with a whole resource id, so its text and its path word are
        // reached through `base`.
        result = fForEachEntry(file.mResourcePtrTable, [&](lip::tLoadInPlaceResourcePtr& entry)
                               { return fInternPath(entry.base.mRawPath, entry.base.mFilePathPtr, pins); });
    }
    return result;
}
} // namespace

namespace
{
// The checks before anything in the block changes: size and header.
tLoadResult fCheckImage(const u8* block, u64 size, const tLoadInPlaceFileType& type) noexcept
{
    const Rtti::tClassDescriptor& root = type.mRoot();
    // The size comes first because the header is read from the block right after. The file base
    // takes 96 bytes, so a block of 95 is refused unread; a root record of 120 bytes also refuses
    // a block of 100.
    if (size < sizeof(lip::tLoadInPlaceFileBase) || size < root.mSize)
    {
        return tLoadResult::cTruncated;
    }
    const auto& header = *reinterpret_cast<const lip::tBinaryFileBase*>(block);
    static const Rtti::tClassDescriptor& cFileBase = Rtti::fDescriptorOf<lip::tLoadInPlaceFileBase>();
    // The fIsA test concerns the registered type, not the bytes: the later steps cast the block to
    // tLoadInPlaceFileBase, which holds only when the root record derives from it.
    if (!root.fIsA(cFileBase) || !fIsValidHeader(header, type.mFileType, type.mMinVersion, type.mMaxVersion))
    {
        return tLoadResult::cBadHeader;
    }
    return tLoadResult::cOk;
}

// The steps after the relocation: the four tables (interned here, or ahead with `tables` their
// outcome), the class's check, the class's hook. The check reads the image as it stays: the
// tables' interning writes into their entries, which a record could share with them.
tLoadResult fFinishLoad(lip::tLoadInPlaceFileBase& file, tPinList& pins, tResource* owner,
                        const tLoadResult* tables) noexcept
{
    // A prepared image has had its tables interned already, so only the recorded outcome is read;
    // a recorded failure ends the load just as one met here does.
    const tLoadResult result = tables != nullptr ? *tables : fInitRuntimeTables(file, pins);
    if (result != tLoadResult::cOk)
    {
        // The list is shared with the relocation, so this drops the pins of the image's own string
        // and path fields as well as those of the tables.
        pins.fReleaseAll();
        return result;
    }
    const tLoadInPlaceFileOps* ops = fFileOps(file);
    if (ops != nullptr && ops->mCheckContents != nullptr && !ops->mCheckContents(file))
    {
        pins.fReleaseAll();
        return tLoadResult::cBadContents;
    }
    // Runs last, so the hook never sees an image that the contents check refused. It returns
    // nothing and cannot fail the load.
    if (ops != nullptr && ops->mOnRuntimeTablesReady != nullptr)
    {
        ops->mOnRuntimeTablesReady(file, owner);
    }
    return tLoadResult::cOk;
}
} // namespace

lip::tLoadResult fLoadInPlaceFile(u8* block, u64 size, const tLoadInPlaceFileType& type, tPinList& pins,
                                  tResource* owner) noexcept
{
    tLoadResult result = fCheckImage(block, size, type);
    if (result != tLoadResult::cOk)
    {
        return result;
    }
    // From here on the block is changed in place: after a failure it must be freed, not tried
    // again.
    result = lip::fFixupLoadInPlaceFile(block, size, type.mRoot(), pins);
    if (result != tLoadResult::cOk)
    {
        return result;
    }
    return fFinishLoad(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(block), pins, owner, nullptr);
}

bool fCanPrepareLoadInPlaceFile() noexcept
{
    // The relocation constructs through the load-in-place table; a record class's factory
    // does only what its hook does.
    return !Rtti::fAnyRecordClassConstructs() && !Rtti::fAnyLoadInPlaceFactoryBeyondRecords();
}

// Records two outcomes that must be read in order. When the check or the relocation fails, mTables
// keeps its initial cOk, so it means something only once mRelocated is cOk.
void fPrepareLoadInPlaceFile(u8* block, u64 size, const tLoadInPlaceFileType& type,
                             tPreparedLoadInPlaceFile& prepared) noexcept
{
    prepared.mBlock = block;
    prepared.mRelocated = fCheckImage(block, size, type);
    if (prepared.mRelocated == tLoadResult::cOk)
    {
        prepared.mRelocated = lip::fFixupLoadInPlaceFile(block, size, type.mRoot(), prepared.mPins);
    }
    if (prepared.mRelocated == tLoadResult::cOk)
    {
        prepared.mTables =
            fInitRuntimeTables(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(block), prepared.mPins);
        if (prepared.mTables != tLoadResult::cOk)
        {
            // The load fails whatever the class's check says: nothing of it stays pinned.
            prepared.mPins.fReleaseAll();
        }
    }
}

lip::tLoadResult fLoadInPlaceFile(tPreparedLoadInPlaceFile& prepared, tPinList& pins,
                                  tResource* owner) noexcept
{
    // Covers a refused header as well as a failed relocation; no hook has run and the caller's
    // pins are unchanged.
    if (prepared.mRelocated != tLoadResult::cOk)
    {
        return prepared.mRelocated;
    }
    // The pins change owner before the class's check and hook run, so that a refusal in
    // fFinishLoad releases them from the caller's list. When the move fails they are released from
    // the prepared list instead.
    if (!pins.fTakeOver(prepared.mPins))
    {
        prepared.mPins.fReleaseAll();
        return tLoadResult::cOutOfMemory;
    }
    return fFinishLoad(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(prepared.mBlock), pins, owner,
                       &prepared.mTables);
}

// The hook comes before the release, so the file's strings and paths are still pinned while its
// side objects are destroyed. Sub-resources are left to the caller.
void fUnloadInPlaceFile(lip::tLoadInPlaceFileBase& file, tPinList& pins, tResource* owner) noexcept
{
    if (const tLoadInPlaceFileOps* ops = fFileOps(file); ops != nullptr && ops->mOnFileUnload != nullptr)
    {
        ops->mOnFileUnload(file, owner);
    }
    pins.fReleaseAll();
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
    // The list starts at mSignature, offset 4; the class id word ahead of it is not listed as a
    // member.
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
    // The type names are descriptive text and need not match the C++ spelling: mOwnerResource is a
    // Slot here but is described as a tLoadInPlaceRuntimePtr. The zeroed counters matter because
    // their sum is compared with the number of sub-resources: a stored success count of 2 would
    // make a file with two of them look finished before either had loaded.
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
// Its constructor enters both records in the class table. tBinaryFileBase gets a descriptor alone,
// while tLoadInPlaceFileBase joins the file family with null hooks, so fFileOps gives null for it
// and the load steps skip their hook calls.
struct tLoadInPlaceFileBaseRegistrar
{
    tLoadInPlaceFileBaseRegistrar() noexcept
    {
        fRegisterRecordClass(FixedId::tBinaryFileBase,
                             {&fDescriptorOf<tBinaryFileBase>, nullptr, nullptr, nullptr});
        fRegisterRecordClass(FixedId::tLoadInPlaceFileBase, fFileRecordClass<tLoadInPlaceFileBase>());
    }
} const cLoadInPlaceFileBaseRegistrar;
} // namespace
} // namespace Ekr::Rtti
