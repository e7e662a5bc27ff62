#pragma once

// The engine's localisation manager: the language, region and locale of the running game, the
// string tables of the chosen language and the look-up of localised texts by id (the last
// loaded table first), the five localised fonts, localised dates, and the number separators of
// the locale. Main thread only.
//
// The files themselves belong to the resource system, which the base cannot see: it installs
// a `tLocMgr::tSources` that loads the language table, the string tables and the fonts. Until
// tables are loaded every look-up answers the empty text.

#include "engine/base/localisation/Languages.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
class tLocalizedString;
// The fonts are resources, which the resource system (above this one) loads and counts.
class tResource;
using tFontResourcePtr = tRefCounterPtr<tResource>;
namespace Time
{
class tDateTime;
}

// The slots of the localised fonts and the ids their paths have in the "res" table.
enum eFontSlot : s32
{
    FONT_FIXED_SMALL = 0,
    FONT_SIMPLE_SMALL = 1,
    FONT_SIMPLE_MED = 2,
    FONT_FANCY_MED = 3,
    FONT_FANCY_LARGE = 4,
    FONT_COUNT = 5,
};

// The language of a Windows locale id: its primary language (bits 0 to 9) and, for Chinese,
// its sub-language (bits 10 to 15); English for every language the game lacks.
s32 fLanguageFromLcid(u32 lcid) noexcept;
// The sales region of a Windows nation id; the rest of the world for every id not listed.
s32 fRegionFromNationId(s32 nationId) noexcept;

class tLocMgr
{
public:
    // One loaded localisation table as the manager reads it.
    class tStringTable : public tRefCounter
    {
    public:
        virtual bool fIsLoaded() const = 0;
        // The id's text; false when the table lacks it. Reports nothing.
        virtual bool fFind(const tStringPtr& id, std::u16string_view& text) const = 0;
        // The id's text, or "@id@" after a report of the missing id.
        virtual std::u16string_view fFindOrReport(const tStringPtr& id) const = 0;
        // The path entries, in table order.
        virtual u32 fPathCount() const = 0;
        virtual tStringPtr fPathId(u32 index) const = 0;
        virtual tFilePathPtr fPath(u32 index) const = 0;
    };
    using tStringTablePtr = tRefCounterPtr<tStringTable>;

    // What the manager needs of the resource system, the platform and the UI layer.
    class tSources
    {
    public:
        virtual ~tSources() = default;
        // Loads "DataTables/Languages.tab", blocking, and reads its "Languages" table from then on.
        virtual void fLoadLanguageTable() = 0;
        // Cells of the "Languages" row of a language value; empty when there is no such row.
        virtual tStringPtr fLanguageIso(s32 row) = 0;
        virtual tFilePathPtr fLocalizationDirectory(s32 row) = 0;
        virtual bool fIsWideLanguage(s32 row) = 0;
        virtual bool fIsAsianLanguage(s32 row) = 0;
        // The index of the "Languages" row of that name, -1 when absent.
        virtual s32 fLanguageRow(const tStringPtr& rowName) = 0;
        // The "QuorvelLanguage" of the "SteamLanguageMap" row of a Steam language name; null
        // when there is no such row.
        virtual tStringPtr fSteamLanguageTarget(const tStringPtr& steamName) = 0;
        // Whether a provider can supply the compiled file.
        virtual bool fTableExists(const tFilePathPtr& compiledPath) = 0;
        // Loads a compiled localisation table, blocking; null when nothing could be loaded.
        virtual tStringTablePtr fLoadTable(const tFilePathPtr& compiledPath) = 0;
        // Loads the font of a slot from its source path (".fntml", ".ttf" or ".otf"), installs a
        // TrueType font in the UI player under the slot's name, and keeps it until the next call
        // for that slot; false for any other kind of file.
        virtual bool fLoadFont(s32 slot, const tStringPtr& name, const tFilePathPtr& path) = 0;
        virtual void fReleaseFonts() = 0;
        // The font loaded into a slot (0 to FONT_COUNT - 1), null when none.
        virtual const tFontResourcePtr& fFont(s32 slot) const = 0;
        // The platform's answers: the user's locale id and nation id, and the Steam client's
        // language for the game (empty without a client).
        virtual u32 fUserDefaultLcid() = 0;
        virtual s32 fUserNationId() = 0;
        virtual std::string fSteamGameLanguage() = 0;
    };

    // The one manager, made on first use and kept for the whole process.
    static tLocMgr& fInstance();

    // Installs the sources (not owned; null removes them). Nothing is loaded without them.
    void fSetSources(tSources* sources) noexcept { mSources = sources; }
    tSources* fSources() const noexcept { return mSources; }

    // Chooses language and region, then loads the string tables and the "res" table.
    void fLoadStringTables();
    // Loads the five fonts named by the "res" table's path entries.
    void fLoadFonts();
    // The font of a slot, as its counted resource: null for a slot out of range, a slot the
    // "res" table names no font for, or without sources. The debug geometry's text takes its
    // fonts from here.
    const tFontResourcePtr& fFontForIndex(s32 slot) const;
    // Called by the depot when resources were reloaded: loads the string tables again.
    void fOnResourcesReloaded();
    // Drops every table and font (the state after construction).
    void fUnload();

    void fChooseLanguage();
    void fChooseRegion();

    s32 fLanguage() const noexcept { return mLanguage; }
    s32 fRegion() const noexcept { return mRegion; }
    s32 fLocale() const noexcept { return mLocale; }
    // The code of the current language ("en").
    const tStringPtr& fLanguageCode() const noexcept { return Ekr::fLanguageCode(mLanguage); }

    // The digit-group separator of the current locale: a space for France, a full stop for
    // most of continental Europe and South America, a comma elsewhere.
    char fThousandsSeparator() const noexcept;
    // A comma where the digit groups are separated by a space or a full stop, else a full stop.
    char fDecimalSeparator() const noexcept;

    bool fIsWideLanguage() const;
    bool fIsAsianLanguage() const;
    // The language's folder of string tables; "loc/en" when the table names none.
    tFilePathPtr fLocalizationDirectory() const;

    // The text of an id, from the last loaded table that has it; the first table reports a
    // missing id and answers "@id@"; the empty text while no table is loaded.
    tLocalizedString fLocString(const tStringPtr& id) const;
    // The same without a report: false when no table has the id.
    bool fFindLocString(const tStringPtr& id, tLocalizedString& text) const;
    bool fLocStringExists(const tStringPtr& id) const;
    // The text of the format id with the tokens {MM}, {DD}, {YY}, {YYYY}, {HH}, {hh}, {mm}, {ss}
    // and {AMPM} replaced by the fields of the date.
    void fFormatDate(const Time::tDateTime& date, const tStringPtr& formatId, tLocalizedString& out) const;

    // The loaded tables in load order, and the "res" table.
    const std::vector<tStringTablePtr>& fStringTables() const noexcept { return mStringTables; }
    const tStringTablePtr& fResTable() const noexcept { return mResTable; }

    s32 mLanguage = LANGUAGE_ENGLISH;
    s32 mRegion = REGION_REST_OF_WORLD;
    s32 mLocale = LOCALE_NO_LOCALE;

private:
    tSources* mSources = nullptr;
    tStringTablePtr mResTable;
    std::vector<tStringTablePtr> mStringTables;
};

// The name a font slot has in the "res" table and in the UI player ("FONT_SIMPLE_MED").
const char* fFontSlotName(s32 slot) noexcept;
} // namespace Ekr
