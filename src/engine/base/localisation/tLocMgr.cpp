/*
 * Picks the language and region of the running game and loads the matching string tables, then
 * answers look-ups by id from them. Control starts in fLoadStringTables, which chooses the
 * language first because the folder of tables depends on it, and then fills the table list and the
 * "res" table. Look-ups walk that list from the back, so a later table overrides an earlier one.
 * fLoadFonts reads the "res" table and therefore has work only after the string tables were
 * loaded. Everything outside this class is reached through mSources, and each use of it allows for
 * null.
 */
#include "engine/base/localisation/tLocMgr.hpp"

#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/localisation/tDateTime.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/devvars/tDevVar.hpp"

#include <cstdio>
#include <utility>

namespace Ekr
{
namespace
{
// How a locale writes numbers: 1 234,5 (France), 1.234,5 or 1,234.5.
enum class eNumberStyle
{
    cCommaGroups,
    cStopGroups,
    cSpaceGroups,
};

// Maps a locale to one of three styles; a locale without a case, LOCALE_NO_LOCALE included, gets
// comma groups. Both separator methods read this one choice, so the group and decimal marks cannot
// come out the same.
eNumberStyle fNumberStyle(s32 locale) noexcept
{
    switch (locale)
    {
        case LOCALE_FRANCE:
            return eNumberStyle::cSpaceGroups;
        case LOCALE_AUSTRIA:
        case LOCALE_BELGIUM:
        case LOCALE_BRAZIL:
        case LOCALE_CHILE:
        case LOCALE_COLOMBIA:
        case LOCALE_CZECH_REPUBLIC:
        case LOCALE_DENMARK:
        case LOCALE_FINLAND:
        case LOCALE_GERMANY:
        case LOCALE_GREECE:
        case LOCALE_HUNGARY:
        case LOCALE_ITALY:
        case LOCALE_NETHERLANDS:
        case LOCALE_NORWAY:
        case LOCALE_POLAND:
        case LOCALE_PORTUGAL:
        case LOCALE_SLOVAK_REPUBLIC:
        case LOCALE_SOUTH_AFRICA:
        case LOCALE_SPAIN:
        case LOCALE_SWEDEN:
        case LOCALE_RUSSIAN_FEDERATION:
            return eNumberStyle::cStopGroups;
        default:
            return eNumberStyle::cCommaGroups;
    }
}
// Each override is a pair: the number counts only while its switch is true, so 0 remains usable as
// a real choice.
tDevVarBool gOverrideDoLanguage("Localization_Override_DoLanguage", false);
tDevVarU32 gOverrideLanguage("Localization_Override_Language", 0, 0, 11);
tDevVarBool gOverrideDoRegion("Localization_Override_DoValue", false);
tDevVarU32 gOverrideRegion("Localization_Override_Value", 0, 0, 7);

// Indexed by eFontSlot, so the order must follow that enum. fLoadFonts compares these names
// exactly, case included, with the path ids of the "res" table.
const char* const cLocFontNames[FONT_COUNT] = {"Font_Fixed_Small", "Font_Simple_Small", "Font_Simple_Med",
                                               "Font_Fancy_Med", "Font_Fancy_Large"};

// The compiled name of a table in the language's folder.
tFilePathPtr fLocTablePath(const tFilePathPtr& directory, const std::string& name)
{
    std::string path(directory.fView());
    // Adds a separator only where one is lacking: "loc\de" and "text_1" give "loc\de\text_1.locb".
    // An empty directory gives the bare file name instead of a path from the root.
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
    {
        path += '\\';
    }
    return tFilePathPtr(path + name + ".locb");
}

// The decimal text of a value, padded on the left with "0" to at least two characters.
std::string fTwoDigits(s32 value)
{
    // Sixteen characters hold any 32-bit value: the longest, -2147483648, takes eleven and the
    // closing null.
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", value);
    return text;
}

tLocalizedString fLocText(std::u16string_view text)
{
    tLocalizedString result;
    // The length is passed along because a view need not end in a null.
    result.fSet(text.data(), static_cast<s32>(text.size()));
    return result;
}
} // namespace

s32 fLanguageFromLcid(u32 lcid) noexcept
{
    // The low ten bits are the primary language, so regional variants fold together: 0x0407 and
    // 0x0C07 both leave 0x07, German.
    switch (lcid & 0x3FF)
    {
        case 0x07:
            return LANGUAGE_GERMAN;
        case 0x0A:
            return LANGUAGE_SPANISH;
        case 0x0C:
            return LANGUAGE_FRENCH;
        case 0x10:
            return LANGUAGE_ITALIAN;
        case 0x11:
            return LANGUAGE_JAPANESE;
        case 0x12:
            return LANGUAGE_KOREAN;
        case 0x16:
            return LANGUAGE_PORTUGUESE;
        case 0x19:
            return LANGUAGE_RUSSIAN;
        case 0x04:
            // Chinese needs the sub-language to tell the scripts apart: 0x0804 >> 10 is 2,
            // simplified, and 0x0C04 >> 10 is 3, traditional. A sub-language outside 1 to 5 ends
            // in English.
            switch ((lcid >> 10) & 0x3F)
            {
                case 1:
                case 3:
                case 5:
                    return LANGUAGE_CHINESE_TRADITIONAL;
                case 2:
                case 4:
                    return LANGUAGE_CHINESE_SIMPLIFIED;
                default:
                    return LANGUAGE_ENGLISH;
            }
        default:
            return LANGUAGE_ENGLISH;
    }
}

s32 fRegionFromNationId(s32 nationId) noexcept
{
    // Ids without a case, among them the -1 that fChooseRegion passes when there are no sources,
    // reach the default.
    switch (nationId)
    {
        case 39:
        case 166:
        case 244:
            return REGION_NORTH_AMERICA;
        case 45:
        case 104:
        case 122:
        case 215:
        case 237:
            return REGION_ASIA;
        case 14:
        case 21:
        case 61:
        case 68:
        case 75:
        case 77:
        case 84:
        case 98:
        case 109:
        case 118:
        case 143:
        case 176:
        case 177:
        case 183:
        case 191:
        case 193:
        case 203:
        case 209:
        case 217:
        case 221:
        case 223:
        case 242:
            return REGION_EUROPE;
        case 94:
            return REGION_GERMANY;
        case 12:
            return REGION_AUSTRALIA;
        case 134:
            return REGION_KOREA;
        default:
            return REGION_REST_OF_WORLD;
    }
}

const char* fFontSlotName(s32 slot) noexcept
{
    // The range test comes before the array access; a slot outside 0 to 4 gives an empty name,
    // never null.
    return slot >= 0 && slot < FONT_COUNT ? cLocFontNames[slot] : "";
}

tLocMgr& tLocMgr::fInstance()
{
    // Never destroyed: its tables hold resources of a depot that is gone by the time statics die.
    static tNeverDestroyed<tLocMgr> manager;
    return manager.fGet();
}

char tLocMgr::fThousandsSeparator() const noexcept
{
    switch (fNumberStyle(mLocale))
    {
        case eNumberStyle::cSpaceGroups:
            return ' ';
        case eNumberStyle::cStopGroups:
            return '.';
        default:
            return ',';
    }
}

char tLocMgr::fDecimalSeparator() const noexcept
{
    // The counterpart of fThousandsSeparator: 1234.5 is written "1 234,5" or "1.234,5" in the
    // first two styles and "1,234.5" in the last.
    return fNumberStyle(mLocale) == eNumberStyle::cCommaGroups ? '.' : ',';
}

// Later choices overwrite earlier ones: English, the user's locale, the Steam language, the dev
// variable. With locale 0x0407 and Steam language "french" mapped to "french", German is set first
// and then replaced through the row's code "fr".
void tLocMgr::fChooseLanguage()
{
    mLanguage = LANGUAGE_ENGLISH;
    mLocale = LOCALE_NO_LOCALE;
    if (mSources != nullptr)
    {
        // Must come before the Steam look-ups below, which read tables this call loads.
        mSources->fLoadLanguageTable();
        mLanguage = fLanguageFromLcid(mSources->fUserDefaultLcid());

        // A language chosen in the Steam client wins when the game knows it.
        const std::string steamName = mSources->fSteamGameLanguage();
        if (!steamName.empty())
        {
            const tStringPtr target = mSources->fSteamLanguageTarget(tStringPtr(steamName));
            // A null target means the Steam language is not mapped, an empty one that it is mapped
            // to nothing; both keep the locale's language.
            if (!target.fNull() && !target.fView().empty())
            {
                const s32 row = mSources->fLanguageRow(target);
                // A target naming no row leaves the language of the user's locale.
                if (row >= 0)
                {
                    mLanguage = fLanguageFromCode(mSources->fLanguageIso(row));
                }
            }
        }
    }
    if (gOverrideDoLanguage)
    {
        mLanguage = static_cast<s32>(gOverrideLanguage);
    }
}

void tLocMgr::fChooseRegion()
{
    mRegion = fRegionFromNationId(mSources != nullptr ? mSources->fUserNationId() : -1);
    if (gOverrideDoRegion)
    {
        mRegion = static_cast<s32>(gOverrideRegion);
    }
}

// Appends to mStringTables without clearing it, so the list has to be empty on entry or the old
// tables stay in front. Without sources only the language and region change.
void tLocMgr::fLoadStringTables()
{
    fChooseLanguage();
    fChooseRegion();
    if (mSources == nullptr)
    {
        return;
    }
    const tFilePathPtr directory = fLocalizationDirectory();
    // The numbering must have no gaps: the first missing "text" table ends the loop, and a
    // "text_pc_2" without a "text_2" is not looked at.
    for (s32 i = 0;; ++i)
    {
        const std::string suffix = i == 0 ? std::string() : "_" + std::to_string(i);
        const tFilePathPtr plain = fLocTablePath(directory, "text" + suffix);
        if (!mSources->fTableExists(plain))
        {
            break;
        }
        // A file that exists but fails to load is skipped and the numbering goes on. Only non-null
        // pointers enter the list, which lets the look-ups dereference them unchecked.
        if (tStringTablePtr table = mSources->fLoadTable(plain))
        {
            mStringTables.push_back(table);
        }
        // Loaded right after its plain table so that its texts win over it, yet still lose to the
        // next number.
        const tFilePathPtr platform = fLocTablePath(directory, "text_pc" + suffix);
        if (mSources->fTableExists(platform))
        {
            if (tStringTablePtr table = mSources->fLoadTable(platform))
            {
                mStringTables.push_back(table);
            }
        }
    }
    // Comes last among the string tables and so overrides all of them.
    const tFilePathPtr gameConfig = fLocTablePath(directory, "gameconfig");
    if (mSources->fTableExists(gameConfig))
    {
        if (tStringTablePtr table = mSources->fLoadTable(gameConfig))
        {
            mStringTables.push_back(table);
        }
    }
    // Kept outside the list because it supplies paths, not texts. There is no existence test, so
    // the pointer may be null, which fLoadFonts checks.
    mResTable = mSources->fLoadTable(fLocTablePath(directory, "res"));
}

void tLocMgr::fLoadFonts()
{
    if (mSources == nullptr)
    {
        return;
    }
    // The old fonts go even when no "res" table is there to name new ones.
    mSources->fReleaseFonts();
    if (!mResTable)
    {
        return;
    }
    for (u32 i = 0; i < mResTable->fPathCount(); ++i)
    {
        const tStringPtr id = mResTable->fPathId(i);
        for (s32 slot = 0; slot < FONT_COUNT; ++slot)
        {
            if (id.fView() == cLocFontNames[slot])
            {
                mSources->fLoadFont(slot, id, mResTable->fPath(i));
            }
        }
    }
}

const tFontResourcePtr& tLocMgr::fFontForIndex(s32 slot) const
{
    if (mSources != nullptr && slot >= 0 && slot < FONT_COUNT)
    {
        return mSources->fFont(slot);
    }
    // Never destroyed: its type cannot release here, and it holds nothing to release.
    static tNeverDestroyed<tFontResourcePtr> none;
    return none.fGet();
}

void tLocMgr::fOnResourcesReloaded()
{
    // The old tables stay alive until the new ones are loaded.
    std::vector<tStringTablePtr> old;
    // The swap leaves the member list empty, as fLoadStringTables needs; the local copies release
    // the old tables when this method returns.
    old.swap(mStringTables);
    const tStringTablePtr res = mResTable;
    fLoadStringTables();
}

void tLocMgr::fUnload()
{
    // Language, region and the installed sources stay as they are.
    mStringTables.clear();
    mResTable = tStringTablePtr();
    if (mSources != nullptr)
    {
        mSources->fReleaseFonts();
    }
}

bool tLocMgr::fIsWideLanguage() const
{
    return mSources != nullptr && mSources->fIsWideLanguage(mLanguage);
}

bool tLocMgr::fIsAsianLanguage() const
{
    return mSources != nullptr && mSources->fIsAsianLanguage(mLanguage);
}

tFilePathPtr tLocMgr::fLocalizationDirectory() const
{
    tFilePathPtr directory;
    if (mSources != nullptr)
    {
        // The language value serves directly as the row index, so the rows of the language table
        // must follow the language constants.
        directory = mSources->fLocalizationDirectory(mLanguage);
    }
    if (directory.fNull() || directory.fView().empty())
    {
        directory = tFilePathPtr("loc/en");
    }
    return directory;
}

tLocalizedString tLocMgr::fLocString(const tStringPtr& id) const
{
    // Counts down on an unsigned index: the test runs before the decrement, so an empty list skips
    // the body and the last pass has i equal to 0.
    for (std::size_t i = mStringTables.size(); i-- > 0;)
    {
        const tStringTable& table = *mStringTables[i];
        if (!table.fIsLoaded())
        {
            continue;
        }
        if (i == 0)
        {
            // Only the first table may report, since by then each later loaded table has missed
            // the id. If the first table is not loaded, the loop ends and the text is empty.
            return fLocText(table.fFindOrReport(id));
        }
        std::u16string_view text;
        if (table.fFind(id, text))
        {
            return fLocText(text);
        }
    }
    return tLocalizedString::fEmptyString();
}

bool tLocMgr::fFindLocString(const tStringPtr& id, tLocalizedString& text) const
{
    for (std::size_t i = mStringTables.size(); i-- > 0;)
    {
        std::u16string_view found;
        if (mStringTables[i]->fIsLoaded() && mStringTables[i]->fFind(id, found))
        {
            // Written only on a hit, so the caller's text survives a miss.
            text = fLocText(found);
            return true;
        }
    }
    return false;
}

bool tLocMgr::fLocStringExists(const tStringPtr& id) const
{
    // Load order will do here, as it does not matter which table has the id.
    for (const tStringTablePtr& table : mStringTables)
    {
        std::u16string_view found;
        if (table->fIsLoaded() && table->fFind(id, found))
        {
            return true;
        }
    }
    return false;
}

void tLocMgr::fFormatDate(const Time::tDateTime& date, const tStringPtr& formatId,
                          tLocalizedString& out) const
{
    // The date counts years from 1900 and months from 0, hence the additions here and below.
    const s32 year = date.fYear() + 1900;
    // Hours 0 and 12 both show as 12, and 13 as 1.
    const s32 hour12 = date.fHour() % 12 == 0 ? 12 : date.fHour() % 12;
    // The tokens differ only by case ("MM" month, "mm" minutes), so they are matched exactly.
    const std::pair<const char*, std::string> tokens[] = {
        {"{MM}", fTwoDigits(date.fMonth() + 1)},
        {"{DD}", fTwoDigits(date.fDay())},
        {"{YY}", fTwoDigits(year % 100)},
        {"{YYYY}", std::to_string(year)},
        {"{HH}", fTwoDigits(date.fHour())},
        {"{hh}", fTwoDigits(hour12)},
        {"{mm}", fTwoDigits(date.fMinute())},
        {"{ss}", fTwoDigits(date.fSecond())},
        {"{AMPM}", date.fHour() < 12 ? "AM" : "PM"},
    };
    // A missing format id is not caught here: its "@id@" becomes the text that is filled in.
    std::u16string text(fLocString(formatId).fView());
    for (const auto& [token, value] : tokens)
    {
        // Tokens and values are plain ASCII, so widening them character by character is exact. The
        // braces belong to the match, which keeps "{YY}" from matching inside "{YYYY}".
        const std::u16string from(token, token + std::char_traits<char>::length(token));
        const std::u16string to(value.begin(), value.end());
        // The search resumes behind the inserted value, so a repeated token is replaced each time
        // and inserted text is not scanned again for the same token.
        for (std::size_t at = text.find(from); at != std::u16string::npos;
             at = text.find(from, at + to.size()))
        {
            text.replace(at, from.size(), to);
        }
    }
    out.fSet(text.c_str(), static_cast<s32>(text.size()));
}
} // namespace Ekr
