#include "platform/shell/Shell.hpp"

#include "support/FakePrograms.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Platform
{
namespace
{
TEST(Shell, HeadlessRequestsAreRecordedAndStartNothing)
{
    TestSupport::tFakePrograms programs;
    programs.fAddLogging("xdg-open");
    fClearShellRequests();
    ASSERT_TRUE(fShellHeadless());
    EXPECT_TRUE(fShellOpen("https://example.org/"));
    EXPECT_TRUE(fShellOpen("/home/me/folder"));
    EXPECT_EQ(fShellRequests(), (std::vector<std::string>{"https://example.org/", "/home/me/folder"}));
    EXPECT_EQ(programs.fLog("xdg-open"), "");
    fClearShellRequests();
}

TEST(Shell, TheOpenerGetsTheTargetAsOneArgumentAndNeverAnOption)
{
    TestSupport::tFakePrograms programs;
    programs.fAddLogging("xdg-open");
    fClearShellRequests();
    fSetShellHeadless(false);
    EXPECT_FALSE(fShellOpen("-x"));
    EXPECT_FALSE(fShellOpen(""));
    EXPECT_TRUE(fShellOpen("https://example.org/a b;$(echo hi)"));
    EXPECT_EQ(programs.fAwaitLog("xdg-open", 1), "[https://example.org/a b;$(echo hi)]\n");
    fSetShellHeadless(true);
    EXPECT_TRUE(fShellRequests().empty());
}

TEST(Shell, AMissingOpenerIsAFailure)
{
    TestSupport::tFakePrograms programs;
    const char* path = std::getenv("PATH");
    const std::string saved = path != nullptr ? path : "";
    ::setenv("PATH", programs.mFolder.c_str(), 1);
    fSetShellHeadless(false);
    EXPECT_FALSE(fShellOpen("https://example.org/"));
    fSetShellHeadless(true);
    ::setenv("PATH", saved.c_str(), 1);
}
} // namespace
} // namespace Platform
