/*
 * Supplies the localisation manager with languages, string tables and fonts from a resource depot,
 * and with the user's locale and Steam language from the platform. Language queries work by row: a
 * name is first turned into a row, and the row is then read one column at a time, with empty or
 * false answers when it is out of range. String tables leave as objects holding their own resource
 * reference, while fonts stay referenced in this object's slots. From construction to destruction
 * it observes the depot, passing reloads to the manager only while it is the manager's current
 * source.
 */
#include "engine/resource/localisation/tLocResourceSources.hpp"

#include "engine/resource/localisation/tLocalizationFile.hpp"
#include "engine/resource/lip/tByteFile.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "platform/kernel/UserLocale.hpp"
#include "platform/steam/SteamApps.hpp"

namespace Ekr
{
namespace
{
// A loaded localisation file as the manager reads it; the reference keeps it loaded.
class tLocFileTable final : public tLocMgr::tStringTable
{
public:
    explicit tLocFileTable(tResourcePtr resource) : mResource(std::move(resource)) {}

    bool fIsLoaded() const override { return fFile() != nullptr; }
    bool fFind(const tStringPtr& id, std::u16string_view& text) const override
    {
        const lip::tLocalizationFile* file = fFile();
        // A file that is not loaded takes the same path as an unknown id: index -1, result false,
        // and text left as it was.
        const s32 index = file != nullptr ? fFindStringIndex(*file, id) : -1;
        if (index < 0)
        {
            return false;
        }
        text = fStringAt(*file, index);
        return true;
    }
    // Unlike fFind, it cannot tell the caller that the id was missing: fLocalizedText decides what
    // such an id yields, and a file that is not loaded yields empty text.
    std::u16string_view fFindOrReport(const tStringPtr& id) const override
    {
        const lip::tLocalizationFile* file = fFile();
        return file != nullptr ? fLocalizedText(*file, id) : std::u16string_view();
    }
    u32 fPathCount() const override
    {
        const lip::tLocalizationFile* file = fFile();
        // Counting 0 paths for an unloaded file makes a loop over them end at once.
        return file != nullptr ? file->mRawPaths.fCount() : 0;
    }
    tStringPtr fPathId(u32 index) const override
    {
        const lip::tLocalizationFile* file = fFile();
        return file != nullptr ? fPathIdAt(*file, static_cast<s32>(index)) : tStringPtr();
    }
    tFilePathPtr fPath(u32 index) const override
    {
        const lip::tLocalizationFile* file = fFile();
        return file != nullptr ? fPathAt(*file, static_cast<s32>(index)) : tFilePathPtr();
    }

private:
    // Asks the resource afresh on each call and caches no pointer, so the readers above follow its
    // present state. They all test for null, which covers both an empty reference and a resource
    // that is not loaded.
    const lip::tLocalizationFile* fFile() const
    {
        if (!mResource || !mResource->fIsLoaded())
        {
            return nullptr;
        }
        return mResource->fFileAs<lip::tLocalizationFile>(Rtti::FixedId::tLocalizationFile);
    }

    tResourcePtr mResource;
};

// Lowers only the letters of text, and only A to Z, so end must be given in lower case: "MENU.TTF"
// matches ".ttf", but no text matches ".TTF".
bool fEndsWithNoCase(std::string_view text, std::string_view end)
{
    if (text.size() < end.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < end.size(); ++i)
    {
        // Lines the two ends up: for "ab.ttf" (6) and ".ttf" (4), i = 0 reads index 2, the dot.
        // The size check above keeps this subtraction from wrapping.
        const char a = text[text.size() - end.size() + i];
        if ((a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) != end[i])
        {
            return false;
        }
    }
    return true;
}
} // namespace

tLocResourceSources::tLocResourceSources(tResourceDepot& depot)
    : mDepot(depot), mReloadObserver{this, &fOnDepotReloaded}
{
    // The observer carries this object's address, so the object must stay where it is until the
    // destructor removes it.
    mDepot.fAddDepotObserver(mReloadObserver);
}

tLocResourceSources::~tLocResourceSources()
{
    // Removed first, so that no reload reaches an object being torn down.
    mDepot.fRemoveDepotObserver(mReloadObserver);
    tLocMgr& manager = tLocMgr::fInstance();
    // Another source may have been set in the meantime; the manager's state is then not ours to
    // unload.
    if (manager.fSources() == this)
    {
        // The manager's tables and fonts belong to this depot.
        manager.fUnload();
        manager.fSetSources(nullptr);
    }
    // Runs whether or not the manager used this object; emptying slots that are already empty does
    // nothing.
    fReleaseFonts();
}

// The untyped pointer is the one stored in mReloadObserver at construction.
void tLocResourceSources::fOnDepotReloaded(void* sources, tResourceDepot&)
{
    tLocMgr& manager = tLocMgr::fInstance();
    if (manager.fSources() == sources)
    {
        manager.fOnResourcesReloaded();
    }
}

// Must run before the language queries, which until then answer empty, false or -1. Both views
// read the same file, one table each, and are made even if it failed to load, so a non-null
// mLanguages does not show that there are rows.
void tLocResourceSources::fLoadLanguageTable()
{
    const tResourceId id{Rtti::FixedId::tDataTableFile, tFilePathPtr("datatables\\languages.tabb")};
    mLanguageFile = mDepot.fQueryLoadBlock(id, this);
    fWarnUnlessLoaded(mLanguageFile.fGetRawPtr(), id.mPath, "the language is chosen without it");
    mLanguages = std::make_unique<tLanguageTableView>(mLanguageFile, tStringPtr("Languages"));
    mSteamMap = std::make_unique<tLanguageMapView>(mLanguageFile, tStringPtr("SteamLanguageMap"));
}

// Returns the whole column, which the caller then indexes with the same row, or null.
const lip::tDataTableCellArray* tLocResourceSources::fLanguageCell(tLanguageTableView::eColumn column,
                                                                   s32 row)
{
    // The sign is tested before the cast, since -1 would become 4294967295. With 12 rows, 11
    // passes and 12 gives null.
    if (!mLanguages || row < 0 || static_cast<u32>(row) >= mLanguages->fTable().fRowCount())
    {
        return nullptr;
    }
    return mLanguages->fTable().fColumn(mLanguages->fColumn(column));
}

// The -1 that fLanguageRow gives without a table can be passed straight in and yields an empty
// string.
tStringPtr tLocResourceSources::fLanguageIso(s32 row)
{
    const lip::tDataTableCellArray* cells = fLanguageCell(tLanguageTableView::cLanguageIso, row);
    return cells != nullptr ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr();
}

tFilePathPtr tLocResourceSources::fLocalizationDirectory(s32 row)
{
    const lip::tDataTableCellArray* cells = fLanguageCell(tLanguageTableView::cLocalizationDirectory, row);
    return cells != nullptr ? cells->fReadFilePathPtr(static_cast<u32>(row)) : tFilePathPtr();
}

// A missing table, row or column reads as false, the same as a stored false.
bool tLocResourceSources::fIsWideLanguage(s32 row)
{
    const lip::tDataTableCellArray* cells = fLanguageCell(tLanguageTableView::cIsWideLanguage, row);
    return cells != nullptr && cells->fReadBool(static_cast<u32>(row));
}

bool tLocResourceSources::fIsAsianLanguage(s32 row)
{
    const lip::tDataTableCellArray* cells = fLanguageCell(tLanguageTableView::cIsAsianLanguage, row);
    return cells != nullptr && cells->fReadBool(static_cast<u32>(row));
}

s32 tLocResourceSources::fLanguageRow(const tStringPtr& rowName)
{
    return mLanguages ? mLanguages->fTable().fRowIndex(rowName) : -1;
}

tStringPtr tLocResourceSources::fSteamLanguageTarget(const tStringPtr& steamName)
{
    if (!mSteamMap)
    {
        return {};
    }
    const lip::tDataTable& table = mSteamMap->fTable();
    const s32 row = table.fRowIndex(steamName);
    // A name that is not in the map gives a negative row, which must skip the read below because
    // it casts the row to u32.
    const lip::tDataTableCellArray* cells = row >= 0 ? table.fColumn(mSteamMap->fColumn()) : nullptr;
    return cells != nullptr ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr();
}

bool tLocResourceSources::fTableExists(const tFilePathPtr& compiledPath)
{
    return mDepot.fFileExists(compiledPath);
}

// Null means the depot gave no resource at all. A resource that exists but did not load still gets
// a table, whose fIsLoaded is false, so callers have to check both.
tLocMgr::tStringTablePtr tLocResourceSources::fLoadTable(const tFilePathPtr& compiledPath)
{
    tResourcePtr resource =
        mDepot.fQueryLoadBlock({Rtti::FixedId::tLocalizationFile, compiledPath}, &tLocMgr::fInstance());
    fWarnUnlessLoaded(resource.fGetRawPtr(), compiledPath, "its texts are missing");
    if (!resource)
    {
        return {};
    }
    return tLocMgr::tStringTablePtr(new tLocFileTable(std::move(resource)));
}

// True means that the slot and the extension were accepted, not that the font loaded: a failed
// load is reported and still returns true. On false the slot keeps the font it had.
bool tLocResourceSources::fLoadFont(s32 slot, const tStringPtr& name, const tFilePathPtr& path)
{
    if (slot < 0 || slot >= FONT_COUNT)
    {
        return false;
    }
    const std::string_view text = path.fView();
    // A bitmap font's compiled path: its "ml" becomes "b" (".fntml" to ".fntb").
    if (fEndsWithNoCase(text, ".fntml"))
    {
        const tFilePathPtr compiled = fReplaceMlWithB(path);
        mFonts[slot] = mDepot.fQueryLoadBlock({Rtti::FixedId::tFont, compiled}, this);
        fWarnUnlessLoaded(mFonts[slot].fGetRawPtr(), compiled);
        return true;
    }
    if (!fEndsWithNoCase(text, ".ttf") && !fEndsWithNoCase(text, ".otf"))
    {
        return false;
    }
    // Here the "b" is appended, not swapped in: "menu.ttf" becomes "menu.ttfb".
    const tFilePathPtr compiled(std::string(text) + "b");
    mFonts[slot] = mDepot.fQueryLoadBlock({Rtti::FixedId::tTtfFile, compiled}, this);
    fWarnUnlessLoaded(mFonts[slot].fGetRawPtr(), compiled);
    const lip::tTtfFile* file = mFonts[slot] && mFonts[slot]->fIsLoaded()
                                    ? mFonts[slot]->fFileAs<lip::tTtfFile>(Rtti::FixedId::tTtfFile)
                                    : nullptr;
    // A font whose bytes did not load keeps its slot but is not installed.
    if (file != nullptr)
    {
        // Recorded even when no install callback is set. Bitmap fonts return earlier and are not
        // listed.
        mInstalled.push_back(name);
        if (mInstallFont)
        {
            // The bytes passed lie inside the loaded file, which the reference in mFonts[slot]
            // holds.
            mInstallFont(name, file->base.mData.fBegin(), file->base.mData.fCount());
        }
    }
    return true;
}

void tLocResourceSources::fReleaseFonts()
{
    for (tResourcePtr& font : mFonts)
    {
        // Drops the reference but keeps the slot, so fLoadFont can fill it again.
        font = tResourcePtr();
    }
}

// Nothing is cached here or in the next two methods; each call asks the platform layer again.
u32 tLocResourceSources::fUserDefaultLcid()
{
    return Platform::fUserDefaultLcid();
}

s32 tLocResourceSources::fUserNationId()
{
    return Platform::fUserNationId();
}

std::string tLocResourceSources::fSteamGameLanguage()
{
    return Platform::Steam::fCurrentGameLanguage();
}
} // namespace Ekr
