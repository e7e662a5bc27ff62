/*
 * Runs the online layer against the actual library and reads the outcome back from the library
 * itself: its locale, its event log, its instance pointer and its use counts. The tests share one
 * process and the layer accepts one start at a time, so each successful start is followed by
 * fWaitForOnlineServices before the next begins. Log settings go through the dev variables and
 * reach the library only when the apply command runs.
 */
#include "game/online/OnlineServices.hpp"

#include "avuservices/core/avuservices.hpp"
#include "avuservices/core/instancesManager.hpp"
#include "avuservices/platform/eal.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav::Online
{
namespace
{
constexpr const char* cApplicationId = "3c61f0a4-5b2e-4d87-9a0c-17e4b6d2f953";

std::string fLibraryLocale()
{
    const avuservices::String code = avuservices::getLocaleCode();
    return std::string(code.getUtf8(), code.getLength());
}

avuservices::EventLog& fLibraryLog()
{
    // Usable only between a successful start and its release, because the instance pointer is null
    // outside that span.
    return avuservices::InstancesManager::getInstancePointer()->getEventLog();
}

void fPressApply()
{
    // Looks the command up by name, so its registration in the dev menu is exercised along with
    // the callback.
    Ekr::tDevMenu::fInstance().fFindVariable("Avuservices_ApplyLogLevel")->fSetFromText("Apply");
}

TEST(OnlineStartup, LanguagesHaveTheirLocaleCodes)
{
    const char* const fallback = "fallback";
    const struct
    {
        Ekr::s32 mLanguage;
        const char* mCode;
    } cases[] = {{0, "en-US"}, {1, "de-DE"}, {6, "ko-KO"}, {7, "zh-TW"}, {8, "zh-CN"}, {10, "ru-RU"}};
    for (const auto& c : cases)
    {
        EXPECT_STREQ(fOnlineLocaleCode(c.mLanguage, fallback), c.mCode) << c.mLanguage;
    }
    for (const Ekr::s32 other : {11, -1, 1000})
    {
        // EXPECT_EQ compares the pointers, so the caller's own default must come back, not a copy
        // of its text. The index -1 becomes 4294967295 as a u32 and fails the same bound check as
        // 11.
        EXPECT_EQ(fOnlineLocaleCode(other, fallback), fallback) << other;
    }
}

TEST(OnlineStartup, RefusedSettingsLeaveTheLibraryAlone)
{
    // Counts are compared with these starting values, so uses taken elsewhere in the process do
    // not matter.
    const Ekr::s32 uses = avuservices::ealUseCount();
    const Ekr::s32 defaultUses = avuservices::ealDefaultImplementationUseCount();
    const struct
    {
        const char* mApplicationId;
        const char* mBuild;
    } cases[] = {{"", "1.0"},
                 {"3c61f0a4-5b2e-4d87-9a0c", "1.0"},
                 {"3c61f0a4x5b2e-4d87-9a0c-17e4b6d2f953", "1.0"},
                 {"00000000-0000-0000-0000-000000000000", "1.0"},
                 {cApplicationId, "1.0:5"}};
    for (const auto& c : cases)
    {
        // The record outlives a release, so a locale from an earlier successful start would
        // otherwise still be there.
        fResetOnlineServicesRecord();
        EXPECT_FALSE(fInitializeOnlineServices(c.mApplicationId, c.mBuild, 1))
            << c.mApplicationId << " " << c.mBuild;
        EXPECT_FALSE(fOnlineServicesRunning());
        EXPECT_EQ(avuservices::InstancesManager::getInstancePointer(), nullptr);
        EXPECT_EQ(fOnlineServicesRecord().mLocaleCode, "") << "no locale was set";
        EXPECT_EQ(avuservices::ealUseCount(), uses);
        EXPECT_EQ(avuservices::ealDefaultImplementationUseCount(), defaultUses);
        EXPECT_TRUE(fWaitForOnlineServices()) << "a release of nothing returns at once";
        EXPECT_EQ(avuservices::ealUseCount(), uses);
    }
}

TEST(OnlineStartup, StartsAndReleasesTwiceInOneProcess)
{
    const Ekr::s32 uses = avuservices::ealUseCount();
    const struct
    {
        // Index 11 is one past the last of the eleven codes, so the start falls back to its own
        // lower-case default.
        Ekr::s32 mLanguage;
        const char* mLocale;
    } rounds[] = {{8, "zh-CN"}, {11, "en-us"}};
    for (const auto& round : rounds)
    {
        ASSERT_TRUE(fInitializeOnlineServices(cApplicationId, "1.0.0.104953", round.mLanguage));
        EXPECT_TRUE(fOnlineServicesRunning());
        EXPECT_EQ(fLibraryLocale(), round.mLocale);
        EXPECT_EQ(avuservices::ealUseCount(), uses + 1);
        // The default level, "Always", is the library's level 5.
        EXPECT_EQ(fLibraryLog().getMinimumLevel(), avuservices::LogLevel::Always);
        // The refused start returns before it takes a use count, so the single release below still
        // brings the count back to its starting value.
        EXPECT_FALSE(fInitializeOnlineServices(cApplicationId, "1.0.0.104953", 0)) << "one start at a time";
        EXPECT_TRUE(fWaitForOnlineServices());
        EXPECT_FALSE(fOnlineServicesRunning());
        EXPECT_EQ(avuservices::InstancesManager::getInstancePointer(), nullptr);
        EXPECT_EQ(avuservices::ealUseCount(), uses);
    }
}

TEST(OnlineStartup, ApplySwitchesVerboseLoggingAndKeepsTheChosenLevel)
{
    ASSERT_TRUE(fInitializeOnlineServices(cApplicationId, "1.0.0.104953", 0));
    {
        Ekr::tScopedDevVar level("Avuservices_LogLevel", "Info");
        Ekr::tScopedDevVar verbose("Avuservices_LogEnableVerbose", "true");
        fPressApply();
        EXPECT_FALSE(fLibraryLog().isCategoryEnabled(avuservices::LogCategory::Scheduler)) << "verbose is on";
        // Info is menu index 1 and so library level 2; it holds because the level is set after the
        // verbose switch.
        EXPECT_EQ(fLibraryLog().getMinimumLevel(), avuservices::LogLevel::Info) << "the chosen level lasts";

        // Only the verbose switch goes back here; the level stays at Info, so the second apply
        // shows the two settings are independent.
        verbose.fRestore();
        fPressApply();
        EXPECT_TRUE(fLibraryLog().isCategoryEnabled(avuservices::LogCategory::Scheduler)) << "verbose is off";
        EXPECT_EQ(fLibraryLog().getMinimumLevel(), avuservices::LogLevel::Info);
    }
    EXPECT_TRUE(fWaitForOnlineServices());
}
} // namespace
} // namespace Gav::Online
