#pragma once

// A localisation table (".locb"): the display texts of string ids and the file paths of path
// ids, loaded in place. After load two hash maps from id to entry are built beside the image
// (a side object); they are the only way the entries are searched. Look-ups answer views into
// the image, valid while the table is loaded. A string id no table has answers "@id@" from a
// process-wide cache, valid until exit. Main thread only.
//
// The records are never freed one by one: they lie in the loaded image, which the resource
// buffer frees whole; unloading destroys only the maps.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"

#include <string_view>

namespace Ekr::lip
{
struct tLocalizationFile
{
    struct tStringEntry
    {
        Ptr<tLoadInPlaceStringPtr> mId;
        tLocalizedString mText;
    };
    struct tPathEntry
    {
        Ptr<tLoadInPlaceStringPtr> mId;
        Ptr<tLoadInPlaceResourceId> mPath;
    };
    struct tMaps;

    static const char* fCompiledExtension() noexcept { return ".locb"; }

    tLoadInPlaceFileBase base;
    Array<tStringEntry> mRawStrings;
    RuntimeObject<tMaps, 48> mStringMap;
    Array<tPathEntry> mRawPaths;
    RuntimeObject<tMaps, 48> mPathMap;
};

static_assert(sizeof(tLocalizationFile) == Rtti::FixedSize::tLocalizationFile &&
              alignof(tLocalizationFile) == 4);
static_assert(offsetof(tLocalizationFile, mRawStrings) == 96 &&
              offsetof(tLocalizationFile, mStringMap) == 104 &&
              offsetof(tLocalizationFile, mRawPaths) == 152 && offsetof(tLocalizationFile, mPathMap) == 160);
static_assert(sizeof(tLocalizationFile::tStringEntry) == 12 && sizeof(tLocalizationFile::tPathEntry) == 8);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tLocalizationFile)
EKR_RTTI_DECLARE(Ekr::lip::tLocalizationFile::tStringEntry)
EKR_RTTI_DECLARE(Ekr::lip::tLocalizationFile::tPathEntry)

namespace Ekr
{
inline constexpr u32 cLocalizationFileVersion = 1;

// The index of the first entry with the id, or -1.
s32 fFindStringIndex(const lip::tLocalizationFile& file, const tStringPtr& id) noexcept;
// The entry's text without its terminating zero; empty for an index out of range.
std::u16string_view fStringAt(const lip::tLocalizationFile& file, s32 index) noexcept;
// The id's text, or "@id@" for an id the table lacks (every text, while
// "Resources_Localization_ShowIdsInsteadOfStrings" is set).
std::u16string_view fLocalizedText(const lip::tLocalizationFile& file, const tStringPtr& id);

s32 fFindPathIndex(const lip::tLocalizationFile& file, const tStringPtr& id) noexcept;
// The id's path, or the null path.
tFilePathPtr fPath(const lip::tLocalizationFile& file, const tStringPtr& id) noexcept;
tFilePathPtr fPathAt(const lip::tLocalizationFile& file, s32 index) noexcept;
tStringPtr fPathIdAt(const lip::tLocalizationFile& file, s32 index) noexcept;

// Rebuilds the file's maps over its own entries and then the other's, a later entry replacing
// an earlier one: the other table's texts win. The other table must stay loaded while this
// one's maps are used.
void fMerge(lip::tLocalizationFile& file, const lip::tLocalizationFile& other);
} // namespace Ekr
