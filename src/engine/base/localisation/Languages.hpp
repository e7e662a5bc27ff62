#pragma once

// What the localisation manager selects at start-up: the language of the texts, the sales
// region and the locale that decides how numbers are written; and the table of language codes
// used for localisation folders and by the online services.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tEnumNames.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
enum eLanguage : s32
{
    LANGUAGE_ENGLISH = 0,
    LANGUAGE_GERMAN = 1,
    LANGUAGE_SPANISH = 2,
    LANGUAGE_FRENCH = 3,
    LANGUAGE_ITALIAN = 4,
    LANGUAGE_JAPANESE = 5,
    LANGUAGE_KOREAN = 6,
    LANGUAGE_CHINESE_TRADITIONAL = 7,
    LANGUAGE_CHINESE_SIMPLIFIED = 8,
    LANGUAGE_PORTUGUESE = 9,
    LANGUAGE_RUSSIAN = 10,
    LANGUAGE_COUNT = 11,
};

enum eRegion : s32
{
    REGION_NORTH_AMERICA = 0,
    REGION_ASIA = 1,
    REGION_EUROPE = 2,
    REGION_GERMANY = 3,
    REGION_AUSTRALIA = 4,
    REGION_KOREA = 5,
    REGION_REST_OF_WORLD = 6,
    REGION_COUNT = 7,
};

enum eLocale : s32
{
    LOCALE_NO_LOCALE = 0,
    LOCALE_AUSTRALIA = 1,
    LOCALE_AUSTRIA = 2,
    LOCALE_BELGIUM = 3,
    LOCALE_BRAZIL = 4,
    LOCALE_CANADA = 5,
    LOCALE_CHILE = 6,
    LOCALE_CHINA = 7,
    LOCALE_COLOMBIA = 8,
    LOCALE_CZECH_REPUBLIC = 9,
    LOCALE_DENMARK = 10,
    LOCALE_FINLAND = 11,
    LOCALE_FRANCE = 12,
    LOCALE_GERMANY = 13,
    LOCALE_GREECE = 14,
    LOCALE_HONG_KONG = 15,
    LOCALE_HUNGARY = 16,
    LOCALE_INDIA = 17,
    LOCALE_IRELAND = 18,
    LOCALE_ITALY = 19,
    LOCALE_JAPAN = 20,
    LOCALE_KOREA = 21,
    LOCALE_MEXICO = 22,
    LOCALE_NETHERLANDS = 23,
    LOCALE_NEW_ZEALAND = 24,
    LOCALE_NORWAY = 25,
    LOCALE_POLAND = 26,
    LOCALE_PORTUGAL = 27,
    LOCALE_SINGAPORE = 28,
    LOCALE_SLOVAK_REPUBLIC = 29,
    LOCALE_SOUTH_AFRICA = 30,
    LOCALE_SPAIN = 31,
    LOCALE_SWEDEN = 32,
    LOCALE_SWITZERLAND = 33,
    LOCALE_TAIWAN = 34,
    LOCALE_GREAT_BRITAIN = 35,
    LOCALE_UNITED_STATES = 36,
    LOCALE_RUSSIAN_FEDERATION = 37,
    LOCALE_COUNT = 38,
};

// Files the code under the language and maps the code to it (a code given twice keeps the
// last language).
void fRegisterLanguageCode(s32 language, const char* code);
// The start-up registration of the eleven codes ("en", "de", ... "chs", "pt", "ru").
void fRegisterLanguageCodes();
// The code of a language; the null name for a value outside 0 to 10.
const tStringPtr& fLanguageCode(s32 language) noexcept;
// The language of a code (exact, case-sensitive); English for a code not registered.
s32 fLanguageFromCode(const tStringPtr& code);

// The names of the three enumerations as the script sees them ("LANGUAGE_ENGLISH" ...
// "LANGUAGE_COUNT"), in value order.
const tEnumNames& fLanguageNames();
const tEnumNames& fRegionNames();
const tEnumNames& fLocaleNames();
} // namespace Ekr
