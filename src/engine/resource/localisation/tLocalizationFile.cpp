/*
 * Gives a loaded localisation table its look-ups from id to text and from id to path. The load
 * hook builds two hash maps beside the image and stores their handle in `mStringMap`; each search
 * goes through that handle, and the unload hook destroys the maps. The maps hold pointers into the
 * image, so an image must outlive the maps that point at it, including another table's maps after
 * `fMerge`. Ids without a text are answered from a locked, process-wide cache, which also
 * remembers which misses were reported. Static objects at the end register the type and its hooks
 * before the program loads a table.
 */
#include "engine/resource/localisation/tLocalizationFile.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/debug/ScriptCallStack.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tEnumNames.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

#include <mutex>
#include <string>
#include <unordered_map>

namespace Ekr::lip
{
// The maps of one table, from an id's interned word to its entry.
struct tLocalizationFile::tMaps
{
    // The key is the id's interned word, so a search compares integers and not characters. The
    // values point into a loaded image and own nothing.
    std::unordered_map<u32, const tStringEntry*> mStrings;
    std::unordered_map<u32, const tPathEntry*> mPaths;
};
} // namespace Ekr::lip

namespace Ekr
{
namespace
{
using lip::tLocalizationFile;

tDevVarBool gShowIds("Resources_Localization_ShowIdsInsteadOfStrings", false);
tDevVarBool gShowCallstacks("Resources_Localization_Errors_ShowCallstacks", true);

// An entry without an id gives 0. The searches turn a null id away before they look in a map.
u32 fIdWord(const lip::Ptr<lip::tLoadInPlaceStringPtr>& id) noexcept
{
    const lip::tLoadInPlaceStringPtr* entry = id.get();
    return entry != nullptr ? entry->fStringId() : 0;
}

// One handle, in `mStringMap`, leads to both maps. The result may be null, and each caller checks
// for that before it searches or fills.
tLocalizationFile::tMaps* fMapsOf(const tLocalizationFile& file) noexcept
{
    return tHandleTable::fInstance().fGet<tLocalizationFile::tMaps>(file.mStringMap.fWord());
}

// Fills the maps from the file's entries; `replace` lets a later entry win.
void fFill(tLocalizationFile::tMaps& maps, const tLocalizationFile& file, bool replace)
{
    // The address of the entry itself is stored, not that of a copy, so the array must stay where
    // it is while the maps exist.
    for (const tLocalizationFile::tStringEntry& entry : file.mRawStrings)
    {
        if (replace)
        {
            maps.mStrings[fIdWord(entry.mId)] = &entry;
        }
        else
        {
            // `emplace` leaves an existing key alone, so of two entries with the same id the
            // earlier one stays.
            maps.mStrings.emplace(fIdWord(entry.mId), &entry);
        }
    }
    for (const tLocalizationFile::tPathEntry& entry : file.mRawPaths)
    {
        if (replace)
        {
            maps.mPaths[fIdWord(entry.mId)] = &entry;
        }
        else
        {
            maps.mPaths.emplace(fIdWord(entry.mId), &entry);
        }
    }
}

// Both maps are made here, before any look-up can succeed. The cast relies on `base` being the
// first member of `tLocalizationFile`.
void fOnLoad(lip::tLoadInPlaceFileBase& base, tResource*)
{
    auto& file = reinterpret_cast<tLocalizationFile&>(base);
    const u32 handle = tHandleTable::fInstance().fCreate<tLocalizationFile::tMaps>();
    file.mStringMap.fSetWord(handle);
    if (tLocalizationFile::tMaps* maps = fMapsOf(file))
    {
        // Room for twice the entries keeps the maps from rehashing while they fill: 100 strings
        // reserve 201. The added 1 keeps the request above zero for an empty table.
        maps->mStrings.reserve(2 * file.mRawStrings.fCount() + 1);
        maps->mPaths.reserve(2 * file.mRawPaths.fCount() + 1);
        fFill(*maps, file, false);
    }
}

void fOnUnload(lip::tLoadInPlaceFileBase& base, tResource*)
{
    auto& file = reinterpret_cast<tLocalizationFile&>(base);
    // The handle must be read before the word is cleared. Clearing it afterwards keeps a stale
    // handle out of the image.
    tHandleTable::fInstance().fDestroy(file.mStringMap.fWord());
    file.mStringMap.fSetWord(0);
}

// The registrar at the end of the file hands out this object's address. It is defined earlier in
// the same file, so it is initialised first.
const tLoadInPlaceFileOps cOps = []
{
    tLoadInPlaceFileOps ops;
    ops.mOnLoadAccepted = &fOnLoad;
    ops.mOnFileUnload = &fOnUnload;
    return ops;
}();

// Texts made for ids no table had, kept for the process. Each entry holds its id, so that the
// id is never handed out again for another text while its entry answers for it.
struct tMissingText
{
    tStringPtr mId;
    std::u16string mText;
    // Whether a miss of the id was reported: each missing id is named once.
    bool mReported = false;
};
struct tMissingTexts
{
    // Guards the map and the reported flags. The texts are read outside it, which works because a
    // text is not changed once it is stored.
    std::mutex mLock;
    std::unordered_map<u32, tMissingText> mTexts;
};

// The cache is never destroyed, since views into its texts may still be in use while other static
// objects are torn down.
tMissingTexts& fMissing()
{
    static tNeverDestroyed<tMissingTexts> missing;
    return missing.fGet();
}

tDevVarEnum& fNoSuchLocStringReport()
{
    // The position in this list is the variable's value: 0 is silent, 1 logs the bare line, and 2,
    // the default, or higher adds "Warning: " in front.
    static const char* const cLevels[] = {"None", "Log", "Warning", "Assert"};
    static const tEnumNames levels("", cLevels, 4);
    static tDevVarEnum report("Resources_Localization_Errors_NoSuchLocString", 2, levels);
    return report;
}

// Calling the function during static initialisation creates the variable at start-up, not at the
// first missing string.
[[maybe_unused]] const bool gNoSuchLocStringRegistered = (fNoSuchLocStringReport(), true);

// One report of an id the table lacks, at the level of its error-report variable.
void fReportMissingText(const tStringPtr& id)
{
    const u32 level = fNoSuchLocStringReport();
    if (level == 0)
    {
        return;
    }
    fLogRaw(LOG_GROUP_LOCALIZATION, "%sno localised string \"%s\"\n", level >= 2 ? "Warning: " : "",
            id.fNull() ? "" : id.fCStr());
}

// The text made for a missing id ("@id@"). `firstMiss` is set when the call is a miss (not a
// text shown in place of the id) and the id's first.
std::u16string_view fMissingText(const tStringPtr& id, bool miss, bool& firstMiss)
{
    // The returned view outlives the lock: an `unordered_map` does not move its elements when it
    // grows, and no entry is erased here.
    tMissingTexts& missing = fMissing();
    std::lock_guard lock(missing.mLock);
    auto found = missing.mTexts.find(id.fId());
    if (found == missing.mTexts.end())
    {
        std::u16string text(u"@");
        for (const char c : id.fView())
        {
            // Each byte becomes one UTF-16 unit. The step through `u8` stops a negative `char`
            // from being sign-extended: byte 0xE9 gives 0x00E9, not 0xFFE9.
            text += static_cast<char16_t>(static_cast<u8>(c));
        }
        text += u'@';
        found = missing.mTexts.emplace(id.fId(), tMissingText{id, std::move(text), false}).first;
    }
    // This must be worked out before the flag is updated on the next line. A text shown in place
    // of an id passes `miss` as false and leaves the flag alone, so a later real miss is still
    // reported.
    firstMiss = miss && !found->second.mReported;
    found->second.mReported = found->second.mReported || miss;
    return found->second.mText;
}

// Stops at the first zero or at the stored count, whichever comes first, so an unterminated text
// is not read past its end. A count of 4 holding "abc" and a zero gives length 3.
std::u16string_view fTextOf(const tLocalizationFile::tStringEntry& entry) noexcept
{
    const char16_t* text = entry.mText.base.fBegin();
    const u32 count = entry.mText.base.fCount();
    u32 length = 0;
    while (text != nullptr && length < count && text[length] != 0)
    {
        ++length;
    }
    return {text, length};
}
} // namespace

s32 fFindStringIndex(const tLocalizationFile& file, const tStringPtr& id) noexcept
{
    const tLocalizationFile::tMaps* maps = fMapsOf(file);
    if (maps == nullptr || id.fNull())
    {
        return -1;
    }
    const auto found = maps->mStrings.find(id.fId());
    // After `fMerge` a found entry may lie in the other table's array, so its address is checked
    // against this table's range before it is turned into an index.
    if (found == maps->mStrings.end() || !file.mRawStrings.fBegin() ||
        found->second < file.mRawStrings.fBegin() || found->second >= file.mRawStrings.fEnd())
    {
        // Merged entries of another table have no index here.
        return -1;
    }
    // Pointer subtraction counts whole entries: with 12-byte entries, an address 36 bytes in is
    // index 3.
    return static_cast<s32>(found->second - file.mRawStrings.fBegin());
}

std::u16string_view fStringAt(const tLocalizationFile& file, s32 index) noexcept
{
    if (index < 0 || static_cast<u32>(index) >= file.mRawStrings.fCount())
    {
        return {};
    }
    return fTextOf(file.mRawStrings[static_cast<u32>(index)]);
}

// Tries the show-ids switch, then the maps, then the missing-text cache, so the caller gets
// something to display even for an unloaded table or an unknown id.
std::u16string_view fLocalizedText(const tLocalizationFile& file, const tStringPtr& id)
{
    bool firstMiss = false;
    if (gShowIds)
    {
        return fMissingText(id, false, firstMiss);
    }
    if (const tLocalizationFile::tMaps* maps = fMapsOf(file); maps != nullptr && !id.fNull())
    {
        if (const auto found = maps->mStrings.find(id.fId()); found != maps->mStrings.end())
        {
            return fTextOf(*found->second);
        }
    }
    // The cache's lock is released when this call returns, so neither the log nor the call stack
    // is written while it is held.
    const std::u16string_view text = fMissingText(id, true, firstMiss);
    if (firstMiss)
    {
        fReportMissingText(id);
    }
    // The call stack, a developer's switch, is written at every miss.
    if (gShowCallstacks)
    {
        fDumpScriptCallStack();
    }
    return text;
}

// Works as `fFindStringIndex` does, for paths: an entry merged in from another table answers -1.
s32 fFindPathIndex(const tLocalizationFile& file, const tStringPtr& id) noexcept
{
    const tLocalizationFile::tMaps* maps = fMapsOf(file);
    if (maps == nullptr || id.fNull())
    {
        return -1;
    }
    const auto found = maps->mPaths.find(id.fId());
    if (found == maps->mPaths.end() || found->second < file.mRawPaths.fBegin() ||
        found->second >= file.mRawPaths.fEnd())
    {
        return -1;
    }
    return static_cast<s32>(found->second - file.mRawPaths.fBegin());
}

tFilePathPtr fPath(const tLocalizationFile& file, const tStringPtr& id) noexcept
{
    const tLocalizationFile::tMaps* maps = fMapsOf(file);
    if (maps == nullptr || id.fNull())
    {
        return {};
    }
    const auto found = maps->mPaths.find(id.fId());
    // An entry that exists but carries no path is answered like an unknown id, with the null path.
    if (found == maps->mPaths.end() || found->second->mPath.get() == nullptr)
    {
        return {};
    }
    return tFilePathPtr::fShareId(found->second->mPath.get()->fPathId());
}

tFilePathPtr fPathAt(const tLocalizationFile& file, s32 index) noexcept
{
    // The sign is tested first, because a negative index cast to `u32` would become a large
    // number.
    if (index < 0 || static_cast<u32>(index) >= file.mRawPaths.fCount())
    {
        return {};
    }
    const lip::tLoadInPlaceResourceId* path = file.mRawPaths[static_cast<u32>(index)].mPath.get();
    return path != nullptr ? tFilePathPtr(tFilePathPtr::fShareId(path->fPathId())) : tFilePathPtr();
}

tStringPtr fPathIdAt(const tLocalizationFile& file, s32 index) noexcept
{
    if (index < 0 || static_cast<u32>(index) >= file.mRawPaths.fCount())
    {
        return {};
    }
    const u32 word = fIdWord(file.mRawPaths[static_cast<u32>(index)].mId);
    return word != 0 ? tStringPtr(tStringPtr::fShareId(word)) : tStringPtr();
}

void fMerge(tLocalizationFile& file, const tLocalizationFile& other)
{
    tLocalizationFile::tMaps* maps = fMapsOf(file);
    if (maps == nullptr)
    {
        return;
    }
    // The maps are emptied first so that entries from an earlier merge do not remain; a table
    // holds the result of its latest merge only.
    maps->mStrings.clear();
    maps->mPaths.clear();
    maps->mStrings.reserve(2 * (file.mRawStrings.fCount() + other.mRawStrings.fCount()) + 1);
    maps->mPaths.reserve(2 * (file.mRawPaths.fCount() + other.mRawPaths.fCount()) + 1);
    // The order decides the winner. With "A" in both tables, this call stores the file's own entry
    // and the next one overwrites it with the other's.
    fFill(*maps, file, true);
    fFill(*maps, other, true);
}
} // namespace Ekr

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tLocalizationFile::tStringEntry>::fDescriptor()
{
    using T = tLocalizationFile::tStringEntry;
    // An array cannot have zero elements in C++, so a type without a base still lists one empty
    // descriptor.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mId, "tLoadInPlaceStringPtr*"), EKR_RTTI_MEMBER(T, mText, "tLocalizedString"), {}};
    return fBuildClassDescriptor<T>("tLocalizationFile::tStringEntry", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tLocalizationFile::tPathEntry>::fDescriptor()
{
    using T = tLocalizationFile::tPathEntry;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mId, "tLoadInPlaceStringPtr*"),
                                                     EKR_RTTI_MEMBER(T, mPath, "tLoadInPlaceResourceId*"),
                                                     {}};
    return fBuildClassDescriptor<T>("tLocalizationFile::tPathEntry", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tLocalizationFile>::fDescriptor()
{
    using T = tLocalizationFile;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mRawStrings, "tStringArray"),
                                                     EKR_RTTI_MEMBER(T, mStringMap, "tStringMapStorage"),
                                                     EKR_RTTI_MEMBER(T, mRawPaths, "tPathArray"),
                                                     EKR_RTTI_MEMBER(T, mPathMap, "tPathMapStorage"),
                                                     {}};
    // The file type uses a fixed class id, the same one it is registered under below, while its
    // two entry types take ids made at run time.
    return fBuildClassDescriptor<T>("tLocalizationFile", tClassIdSource::fFixed(FixedId::tLocalizationFile),
                                    1, cBases, cMembers);
}

namespace
{
// The constructor of the one static instance does the registration: first the record class with
// the load and unload hooks, then the resource type with its version and descriptor.
struct tLocalizationFileRegistrar
{
    tLocalizationFileRegistrar() noexcept
    {
        fRegisterRecordClass(FixedId::tLocalizationFile, Ekr::fFileRecordClass<tLocalizationFile>(&cOps));
        fRegisterLoadInPlaceResourceType(FixedId::tLocalizationFile,
                                         {FixedId::tLocalizationFile, cLocalizationFileVersion,
                                          cLocalizationFileVersion, &fDescriptorOf<tLocalizationFile>});
    }
} const cLocalizationFileRegistrar;
} // namespace
} // namespace Ekr::Rtti
