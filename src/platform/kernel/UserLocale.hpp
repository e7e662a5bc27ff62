#pragma once

// The user's locale as the Windows locale calls report it: the default locale id (primary
// language in bits 0 to 9, sub-language in bits 10 to 15) and the nation id of the user's
// location. Linux has neither, so both come from the locale settings of the environment
// (LC_ALL, then LC_MESSAGES, then LANG; "de_AT.UTF-8" is language "de", territory "AT")
// through a small table of the languages and territories the game knows.

#include <cstdint>

namespace Platform
{
// Unset, "C" and "POSIX" give 0x0409 (English, United States); an unknown language gives
// 0x0409 as well.
std::uint32_t fUserDefaultLcid();
// -1 when the territory is missing or unknown.
std::int32_t fUserNationId();

// Both from one locale name, for the table's own use and its tests.
std::uint32_t fLcidFromLocaleName(const char* name);
std::int32_t fNationIdFromLocaleName(const char* name);

namespace Test
{
// Overrides what the two calls answer until cleared.
void fSetUserLocale(std::uint32_t lcid, std::int32_t nationId);
void fClearUserLocale();
} // namespace Test
} // namespace Platform
