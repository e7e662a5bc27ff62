#include "avuservices/types/localeCodes.hpp"

#include <atomic>
#include <cctype>
#include <cstdlib>

namespace avuservices
{
namespace
{

std::atomic<EnvironmentReader> s_environmentReader{nullptr};

const char* readEnvironment(const char* name)
{
    const EnvironmentReader reader = s_environmentReader.load();
    return reader ? reader(name) : std::getenv(name);
}

// Two letters, upper-cased; anything else gives an empty part.
String twoLetterCode(const char* text, size_t length)
{
    if (length != 2 || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        !std::isalpha(static_cast<unsigned char>(text[1])))
        return String();
    const char code[3] = {static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))),
                          static_cast<char>(std::toupper(static_cast<unsigned char>(text[1]))), '\0'};
    return String(code);
}

struct CodeRow
{
    uint32_t number;
    const char* code;
};

constexpr CodeRow kCountries[] = {
    {1, "US"},   {2, "CA"},   {7, "RU"},   {27, "ZA"},  {30, "GR"},  {31, "NL"},  {32, "BE"},  {33, "FR"},
    {34, "ES"},  {36, "HU"},  {39, "IT"},  {40, "RO"},  {41, "CH"},  {43, "AT"},  {44, "GB"},  {45, "DK"},
    {46, "SE"},  {47, "NO"},  {48, "PL"},  {49, "DE"},  {51, "PE"},  {52, "MX"},  {54, "AR"},  {55, "BR"},
    {56, "CL"},  {57, "CO"},  {60, "MY"},  {61, "AU"},  {62, "ID"},  {64, "NZ"},  {65, "SG"},  {66, "TH"},
    {81, "JP"},  {82, "KR"},  {86, "CN"},  {90, "TR"},  {91, "IN"},  {351, "PT"}, {352, "LU"}, {353, "IE"},
    {354, "IS"}, {358, "FI"}, {359, "BG"}, {385, "HR"}, {386, "SI"}, {420, "CZ"}, {421, "SK"}, {852, "HK"},
    {886, "TW"}, {961, "LB"}, {965, "KW"}, {966, "SA"}, {968, "OM"}, {972, "IL"}, {973, "BH"}, {974, "QA"},
};

constexpr CodeRow kLanguages[] = {
    {6, "DA"},  {7, "DE"},  {9, "EN"},  {10, "ES"}, {11, "FI"}, {12, "FR"}, {16, "IT"}, {17, "JA"},
    {18, "KO"}, {19, "NL"}, {20, "NO"}, {21, "PL"}, {22, "PT"}, {25, "RU"}, {29, "SV"},
};

template <size_t N>
const char* findByNumber(const CodeRow (&rows)[N], uint32_t number)
{
    for (const CodeRow& row : rows)
        if (row.number == number)
            return row.code;
    return nullptr;
}

template <size_t N>
bool holdsCode(const CodeRow (&rows)[N], const String& code)
{
    for (const CodeRow& row : rows)
        if (code == row.code)
            return true;
    return false;
}

} // namespace

void setEnvironmentReader(EnvironmentReader reader) noexcept
{
    s_environmentReader.store(reader);
}

SystemLocale readSystemLocale()
{
    const char* value = readEnvironment("LC_ALL");
    if (!value || !*value)
        value = readEnvironment("LANG");
    if (!value)
        value = "";
    size_t languageEnd = 0;
    while (value[languageEnd] && value[languageEnd] != '_' && value[languageEnd] != '.' &&
           value[languageEnd] != '@')
        ++languageEnd;
    SystemLocale locale;
    locale.language = twoLetterCode(value, languageEnd);
    if (value[languageEnd] == '_')
    {
        const char* start = value + languageEnd + 1;
        size_t length = 0;
        while (start[length] && start[length] != '.' && start[length] != '@')
            ++length;
        locale.territory = twoLetterCode(start, length);
    }
    return locale;
}

String countryCodeFromDialingCode(uint32_t dialingCode)
{
    const char* code = findByNumber(kCountries, dialingCode);
    return code ? String(code) : String();
}

String languageCodeFromLanguageId(uint32_t languageId)
{
    const char* code = findByNumber(kLanguages, languageId);
    return String(code ? code : "EN");
}

String getSystemCountryCode()
{
    const String territory = readSystemLocale().territory;
    return holdsCode(kCountries, territory) ? territory : String();
}

String getSystemLanguageCode()
{
    const String language = readSystemLocale().language;
    return holdsCode(kLanguages, language) ? language : String("EN");
}

} // namespace avuservices
