#include "platform/kernel/UserLocale.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Platform
{
TEST(UserLocale, LocaleNamesGiveLocaleAndNationIds)
{
    struct tCase
    {
        const char* mName;
        std::uint32_t mLcid;
        std::int32_t mNation;
    };
    const tCase cases[] = {
        {"de_DE.UTF-8", 0x0407, 94},
        {"de_AT.UTF-8@euro", 0x0C07, 14},
        {"zh_TW.UTF-8", 0x0404, 237},
        {"zh_CN", 0x0804, 45},
        {"pt_BR.UTF-8", 0x0416, 32},
        {"nl_NL", 0x0413, 176},
        {"en_NZ.UTF-8", 0x0409, -1},
        {"fr", 0x040C, -1},
        {"C", 0x0409, -1},
        {"POSIX", 0x0409, -1},
        {"", 0x0409, -1},
        {"xx_YY", 0x0409, -1},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fLcidFromLocaleName(c.mName), c.mLcid) << c.mName;
        EXPECT_EQ(fNationIdFromLocaleName(c.mName), c.mNation) << c.mName;
    }
}

TEST(UserLocale, TheEnvironmentAnswersUnlessValuesAreInjected)
{
    const char* saved = std::getenv("LC_ALL");
    const std::string old = saved != nullptr ? saved : "";
    setenv("LC_ALL", "de_AT.UTF-8", 1);
    EXPECT_EQ(fUserDefaultLcid(), 0x0C07u);
    EXPECT_EQ(fUserNationId(), 14);

    Platform::Test::fSetUserLocale(0x1404, 12);
    EXPECT_EQ(fUserDefaultLcid(), 0x1404u);
    EXPECT_EQ(fUserNationId(), 12);
    Platform::Test::fClearUserLocale();
    EXPECT_EQ(fUserNationId(), 14);

    if (saved != nullptr)
    {
        setenv("LC_ALL", old.c_str(), 1);
    }
    else
    {
        unsetenv("LC_ALL");
    }
}
} // namespace Platform
