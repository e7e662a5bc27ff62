#include "platform/steam/SteamClient.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Steam
{
namespace
{
namespace fs = std::filesystem;

// A folder of the test's own, as the machine's temporary folder is for running games.
class UserNumbers : public ::testing::Test
{
protected:
    UserNumbers()
    {
        char pattern[] = "/tmp/gav-users-XXXXXX";
        mFolder = ::mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~UserNumbers() override
    {
        std::error_code error;
        fs::remove_all(mFolder, error);
    }
    std::string mFolder;
};

// Each running game holds a number no other holds, the lowest free one; a number comes free when
// its hold ends, also with the process that held it.
TEST_F(UserNumbers, EachHoldTakesTheLowestNumberNoOtherHoldHas)
{
    ASSERT_FALSE(mFolder.empty());
    auto first = std::make_unique<tUserNumberHold>(mFolder);
    auto second = std::make_unique<tUserNumberHold>(mFolder);
    const tUserNumberHold third(mFolder);
    EXPECT_EQ(first->fNumber(), 1u);
    EXPECT_EQ(second->fNumber(), 2u);
    EXPECT_EQ(third.fNumber(), 3u);
    second.reset();
    EXPECT_EQ(tUserNumberHold(mFolder).fNumber(), 2u);

    // Another process holds the first number, which comes free once that process has ended.
    first.reset();
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        const tUserNumberHold held(mFolder);
        const char number = static_cast<char>(held.fNumber());
        char go = 0;
        const bool told = ::write(toParent[1], &number, 1) == 1 && ::read(toChild[0], &go, 1) == 1;
        ::_exit(told ? 0 : 1);
    }
    char number = 0;
    ASSERT_EQ(::read(toParent[0], &number, 1), 1);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(tUserNumberHold(mFolder).fNumber(), 2u);
    const char go = 1;
    ASSERT_EQ(::write(toChild[1], &go, 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const int end : {toChild[0], toChild[1], toParent[0], toParent[1]})
    {
        ::close(end);
    }
    EXPECT_EQ(tUserNumberHold(mFolder).fNumber(), 1u);
}

// A number whose file cannot be opened as a plain file (a link planted in the shared folder) is
// passed over; with every number held, or no folder, none is held.
TEST_F(UserNumbers, WhatCannotBeHeldIsPassedOver)
{
    ASSERT_FALSE(mFolder.empty());
    std::error_code error;
    fs::create_symlink("/etc/hostname", fs::path(mFolder) / "gavrolt-steam-user-1.lock", error);
    ASSERT_FALSE(error);
    EXPECT_EQ(tUserNumberHold(mFolder).fNumber(), 2u);

    std::vector<std::unique_ptr<tUserNumberHold>> holds;
    for (std::uint32_t i = 2; i <= tUserNumberHold::cUserNumbers; ++i)
    {
        holds.push_back(std::make_unique<tUserNumberHold>(mFolder));
        ASSERT_EQ(holds.back()->fNumber(), i);
    }
    EXPECT_EQ(tUserNumberHold(mFolder).fNumber(), 0u);
    EXPECT_EQ(tUserNumberHold(mFolder + "/missing").fNumber(), 0u);
    EXPECT_EQ(tUserNumberHold("").fNumber(), 0u);
}

// The first number is the stand-in's first user, the one every game was before; the next ones
// follow it; no number, the first user.
TEST(UserNumberUsers, TheFirstNumberIsTheStandInsFirstUser)
{
    EXPECT_EQ(tUserNumberHold::fUserOfNumber(1), 76561197960265729ull);
    EXPECT_EQ(tUserNumberHold::fUserOfNumber(2), 76561197960265730ull);
    EXPECT_EQ(tUserNumberHold::fUserOfNumber(64), 76561197960265792ull);
    EXPECT_EQ(tUserNumberHold::fUserOfNumber(0), 76561197960265729ull);
}

// Without a user named, the current user is the one of the number this process holds in the
// machine's temporary folder: one no other running game of the machine is.
TEST(CurrentUser, WithoutANamedUserItIsTheUserOfAHeldNumber)
{
    ::unsetenv(cUserVariable);
    const tSteamId user = fCurrentUser();
    EXPECT_GE(user, 76561197960265729ull);
    EXPECT_LE(user, 76561197960265792ull);
    EXPECT_EQ(fCurrentUser(), user);
    // Another hold of the folder (another game started now) is another user.
    const tUserNumberHold other(fs::temp_directory_path().string());
    EXPECT_NE(tUserNumberHold::fUserOfNumber(other.fNumber()), user);
    ::setenv(cUserVariable, "4711", 1);
    EXPECT_EQ(fCurrentUser(), 4711u);
    ::unsetenv(cUserVariable);
}
} // namespace
} // namespace Platform::Steam
