/*
 * Keeps a two-way table between language numbers and short codes, and builds the name lists for
 * the language, region and locale enumerations. Registration fills both directions of one shared
 * table; the lookups read it and fall back to a null name or to English. The standard codes go in
 * during static initialisation, while each name list is built at its first request. Codes and
 * names are matched to the enumerations by position alone.
 */
#include "engine/base/localisation/Languages.hpp"

#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"

namespace Ekr
{
namespace
{
struct tLanguageCodes
{
    tStringPtr mCodes[LANGUAGE_COUNT];
    tHashTable<tStringPtr, s32> mLanguages;
};

// The table is built at the first call, so a static initialiser may register a code whatever the
// order in which source files are initialised.
tLanguageCodes& fLanguageCodeTable()
{
    static tNeverDestroyed<tLanguageCodes> codes;
    return codes.fGet();
}

// The comma expression runs the registration for its effect and yields true, which gives the
// constant something to hold.
[[maybe_unused]] const bool gLanguageCodes = (fRegisterLanguageCodes(), true);

// N is deduced from the array, so the count handed on follows the list: the twelve language names
// give 12, "COUNT" included.
template <u32 N>
tEnumNames fMakeNames(const char* prefix, const char* const (&names)[N])
{
    return tEnumNames(prefix, names, N);
}
} // namespace

void fRegisterLanguageCode(s32 language, const char* code)
{
    const tStringPtr name(code);
    tLanguageCodes& codes = fLanguageCodeTable();
    // A language outside 0 to 10 has no slot here, yet its code still goes into the map below. A
    // second code for the same language replaces the slot, while the first code stays mapped.
    if (language >= 0 && language < LANGUAGE_COUNT)
    {
        codes.mCodes[language] = name;
    }
    codes.mLanguages.fInsert(name, language);
}

void fRegisterLanguageCodes()
{
    // The position is the language value, so "zh" at 7 is traditional and "chs" at 8 simplified
    // Chinese. An entry left out would shift the later ones and leave a null pointer at the end.
    static const char* const codes[LANGUAGE_COUNT] = {"en", "de", "es",  "fr", "it", "ja",
                                                      "ko", "zh", "chs", "pt", "ru"};
    for (s32 language = 0; language < LANGUAGE_COUNT; ++language)
    {
        fRegisterLanguageCode(language, codes[language]);
    }
}

const tStringPtr& fLanguageCode(s32 language) noexcept
{
    static const tStringPtr none;
    return language >= 0 && language < LANGUAGE_COUNT ? fLanguageCodeTable().mCodes[language] : none;
}

s32 fLanguageFromCode(const tStringPtr& code)
{
    // The fallback makes an unknown code look the same as "en" to the caller.
    const s32* language = fLanguageCodeTable().mLanguages.fFind(code);
    return language != nullptr ? *language : LANGUAGE_ENGLISH;
}

const tEnumNames& fLanguageNames()
{
    static const char* const names[] = {"ENGLISH",
                                        "GERMAN",
                                        "SPANISH",
                                        "FRENCH",
                                        "ITALIAN",
                                        "JAPANESE",
                                        "KOREAN",
                                        "CHINESE_TRADITIONAL",
                                        "CHINESE_SIMPLIFIED",
                                        "PORTUGUESE",
                                        "RUSSIAN",
                                        "COUNT"};
    static tNeverDestroyed<tEnumNames> table(fMakeNames("LANGUAGE", names));
    return table.fGet();
}

const tEnumNames& fRegionNames()
{
    static const char* const names[] = {"NORTH_AMERICA", "ASIA",  "EUROPE",        "GERMANY",
                                        "AUSTRALIA",     "KOREA", "REST_OF_WORLD", "COUNT"};
    static tNeverDestroyed<tEnumNames> table(fMakeNames("REGION", names));
    return table.fGet();
}

const tEnumNames& fLocaleNames()
{
    static const char* const names[] = {"NO_LOCALE",     "AUSTRALIA",
                                        "AUSTRIA",       "BELGIUM",
                                        "BRAZIL",        "CANADA",
                                        "CHILE",         "CHINA",
                                        "COLOMBIA",      "CZECH_REPUBLIC",
                                        "DENMARK",       "FINLAND",
                                        "FRANCE",        "GERMANY",
                                        "GREECE",        "HONG_KONG",
                                        "HUNGARY",       "INDIA",
                                        "IRELAND",       "ITALY",
                                        "JAPAN",         "KOREA",
                                        "MEXICO",        "NETHERLANDS",
                                        "NEW_ZEALAND",   "NORWAY",
                                        "POLAND",        "PORTUGAL",
                                        "SINGAPORE",     "SLOVAK_REPUBLIC",
                                        "SOUTH_AFRICA",  "SPAIN",
                                        "SWEDEN",        "SWITZERLAND",
                                        "TAIWAN",        "GREAT_BRITAIN",
                                        "UNITED_STATES", "RUSSIAN_FEDERATION",
                                        "COUNT"};
    static tNeverDestroyed<tEnumNames> table(fMakeNames("LOCALE", names));
    return table.fGet();
}
} // namespace Ekr
