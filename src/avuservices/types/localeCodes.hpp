#pragma once

// The system user's country and language as the account services send them: two upper-case
// letters each. Linux has no dialing codes or Windows language ids, so the system's locale
// (LC_ALL, else LANG, as "language_TERRITORY.codeset@modifier") gives them, kept only when the
// tables below know them. The tables themselves are pure functions.

#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

// Where the locale is read from: the process environment by default; tests inject their own.
using EnvironmentReader = const char* (*)(const char* name);
void setEnvironmentReader(EnvironmentReader reader) noexcept;

// The two parts of the system's locale, each two letters upper-cased or empty ("C" gives both
// empty, "pt" only the language).
struct SystemLocale
{
    String language;
    String territory;
};
SystemLocale readSystemLocale();

// The country of an international dialing code ("CA" for 2, "US" for 1); "" for any other.
String countryCodeFromDialingCode(uint32_t dialingCode);
// The language of a primary language id ("SV" for 29); "EN" for any other.
String languageCodeFromLanguageId(uint32_t languageId);

// The locale's territory when it is one of the dialing-code table's countries, else "".
String getSystemCountryCode();
// The locale's language when it is one of the language table's, else "EN".
String getSystemLanguageCode();

} // namespace avuservices
