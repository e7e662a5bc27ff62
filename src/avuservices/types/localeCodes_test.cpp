#include "avuservices/types/localeCodes.hpp"

#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace avuservices
{
namespace
{

using testing::text;

TEST(LocaleCodes, TablesOfDialingCodesAndLanguageIds)
{
    const std::pair<uint32_t, const char*> countries[] = {
        {2, "CA"}, {1, "US"}, {46, "SE"}, {974, "QA"}, {355, ""}, {0, ""}, {3, ""}, {4294967295u, ""}};
    for (const auto& [code, country] : countries)
        EXPECT_EQ(text(countryCodeFromDialingCode(code)), country) << code;
    const std::pair<uint32_t, const char*> languages[] = {{4, "EN"},  {29, "SV"}, {6, "DA"}, {9, "EN"},
                                                          {23, "EN"}, {28, "EN"}, {0, "EN"}, {1024, "EN"}};
    for (const auto& [id, language] : languages)
        EXPECT_EQ(text(languageCodeFromLanguageId(id)), language) << id;
}

const char* g_lcAll = nullptr;
const char* g_lang = nullptr;
const char* fakeEnvironment(const char* name)
{
    return std::strcmp(name, "LC_ALL") == 0 ? g_lcAll : (std::strcmp(name, "LANG") == 0 ? g_lang : nullptr);
}

TEST(LocaleCodes, TheSystemLocaleGivesCodesTheTablesHold)
{
    setEnvironmentReader(&fakeEnvironment);
    struct Case
    {
        const char* lcAll;
        const char* lang;
        const char* country;
        const char* language;
    };
    const Case cases[] = {
        {nullptr, "sv_SE.UTF-8", "SE", "SV"},
        {nullptr, "C", "", "EN"},
        {nullptr, nullptr, "", "EN"},
        {"pt_BR@x", "sv_SE", "BR", "PT"},
        {"", "de_AT", "AT", "DE"},
        // A territory or a language the tables do not hold.
        {nullptr, "sq_AL.UTF-8", "", "EN"},
        {nullptr, "zh_CN", "CN", "EN"},
        {nullptr, "fr", "", "FR"},
    };
    for (const Case& c : cases)
    {
        g_lcAll = c.lcAll;
        g_lang = c.lang;
        EXPECT_EQ(text(getSystemCountryCode()), c.country) << (c.lang ? c.lang : "(none)");
        EXPECT_EQ(text(getSystemLanguageCode()), c.language) << (c.lang ? c.lang : "(none)");
    }
    setEnvironmentReader(nullptr);
}

} // namespace
} // namespace avuservices
