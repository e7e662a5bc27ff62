#include "platform/steam/SteamClient.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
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
    TestSupport::tForkedChild child(
        [&]
        {
            const tUserNumberHold held(mFolder);
            const char number = static_cast<char>(held.fNumber());
            char go = 0;
            const bool told = ::write(toParent[1], &number, 1) == 1 && ::read(toChild[0], &go, 1) == 1;
            return told ? 0 : 1;
        });
    ASSERT_TRUE(child.fStarted());
    char number = 0;
    ASSERT_EQ(::read(toParent[0], &number, 1), 1);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(tUserNumberHold(mFolder).fNumber(), 2u);
    const char go = 1;
    ASSERT_EQ(::write(toChild[1], &go, 1), 1);
    const int status = child.fWait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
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

// A user is the machine's and the number's: the same machine and number give the same user in
// every run, two machines' first users differ, and no two numbers of one machine share a user.
TEST(UserNumberUsers, AUserIsTheMachinesAndTheNumbers)
{
    // 64-bit FNV-1a of "a" is 0xaf63dc4c8601ec8c (the published test vector): its halves xored
    // are 0x296230c0, the account base, so number 1 is account 0x296230c1.
    EXPECT_EQ(tUserNumberHold::fUserOfNumber(1, "a"), 76561197960265728ull + 0x296230c1ull);
    EXPECT_EQ(tUserNumberHold::fUserOfNumber(64, "a"), 76561197960265728ull + 0x296230c1ull + 63);
    // Without an identity the numbers are the stand-in's first users; no number is number 1.
    EXPECT_EQ(tUserNumberHold::fUserOfNumber(1, ""), 76561197960265729ull);
    EXPECT_EQ(tUserNumberHold::fUserOfNumber(2, ""), 76561197960265730ull);
    EXPECT_EQ(tUserNumberHold::fUserOfNumber(0, ""), 76561197960265729ull);
    EXPECT_EQ(tUserNumberHold::fUserOfNumber(0, "a"), tUserNumberHold::fUserOfNumber(1, "a"));

    const std::string machines[] = {"3d1219c7c4c5404aaa1f6d2a48adfda4",
                                    "3d1219c7c4c5404aaa1f6d2a48adfda5",
                                    "b7f0e0c2a9d14e7c8f3a55d1c2e9a0b1",
                                    "vm",
                                    "vm2",
                                    ""};
    std::set<tSteamId> users;
    for (const std::string& machine : machines)
    {
        for (std::uint32_t number = 1; number <= tUserNumberHold::cUserNumbers; ++number)
        {
            const tSteamId user = tUserNumberHold::fUserOfNumber(number, machine);
            // An individual account of the public universe, instance 1, account number not 0.
            EXPECT_EQ(user >> 32, 0x01100001ull) << machine << " " << number;
            EXPECT_NE(user & 0xffffffffull, 0u) << machine << " " << number;
            EXPECT_EQ(tUserNumberHold::fUserOfNumber(number, machine), user);
            users.insert(user);
        }
    }
    EXPECT_EQ(users.size(), std::size(machines) * tUserNumberHold::cUserNumbers);
}

// The machine's identity is the first line of its machine-id file; where that file is missing,
// empty or not text, the host name.
TEST(MachineIdentity, TheFirstLineOfTheFileElseTheHostName)
{
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof(host) - 1), 0);
    char pattern[] = "/tmp/gav-machine-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const struct
    {
        const char* mName;
        std::string mBytes;
        std::string mIdentity;
    } cases[] = {
        {"id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"crlf", "0123abcd \r\nsecond line\n", "0123abcd"},
        {"no-newline", "0123abcd", "0123abcd"},
        {"empty", "", host},
        {"blank-line", "\nnext\n", host},
        {"nul", std::string("ab\0cd\n", 6), host},
        // A huge first line: only its first 255 bytes are read.
        {"huge", std::string(100000, 'x'), std::string(255, 'x')},
    };
    for (const auto& c : cases)
    {
        const std::string path = folder + "/" + c.mName;
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(c.mBytes.data(), 1, c.mBytes.size(), file), c.mBytes.size());
        std::fclose(file);
        EXPECT_EQ(fMachineIdentity(path), c.mIdentity) << c.mName;
    }
    EXPECT_EQ(fMachineIdentity(folder + "/missing"), host);
    // A folder is no readable file.
    EXPECT_EQ(fMachineIdentity(folder), host);
    EXPECT_EQ(fMachineIdentity(""), host);
    fs::remove_all(folder);
}

// Without a user named, the current user is the one of this machine's identity and of the
// number this process holds in the machine's temporary folder: one no other running game of the
// machine is. A named user wins.
TEST(CurrentUser, WithoutANamedUserItIsTheMachinesUserOfAHeldNumber)
{
    ::unsetenv(cUserVariable);
    const tSteamId user = fCurrentUser();
    EXPECT_EQ(fCurrentUser(), user);
    // The machine's identity, read here as the test's own: the file's first line, else the host.
    std::string machine;
    if (FILE* file = std::fopen("/etc/machine-id", "rb"))
    {
        char line[300] = {};
        if (std::fgets(line, sizeof(line), file) != nullptr)
        {
            machine = line;
            machine.erase(machine.find_last_not_of(" \t\r\n") + 1);
        }
        std::fclose(file);
    }
    if (machine.empty())
    {
        char host[256] = {};
        ASSERT_EQ(::gethostname(host, sizeof(host) - 1), 0);
        machine = host;
    }
    bool found = false;
    for (std::uint32_t number = 1; number <= tUserNumberHold::cUserNumbers && !found; ++number)
    {
        found = tUserNumberHold::fUserOfNumber(number, machine) == user;
    }
    EXPECT_TRUE(found) << user;
    // Another hold of the folder (another game started now) is another user.
    const tUserNumberHold other(fs::temp_directory_path().string());
    EXPECT_NE(tUserNumberHold::fUserOfNumber(other.fNumber(), machine), user);
    ::setenv(cUserVariable, "4711", 1);
    EXPECT_EQ(fCurrentUser(), 4711u);
    ::setenv(cUserVariable, "76561197960265729", 1);
    EXPECT_EQ(fCurrentUser(), 76561197960265729ull);
    ::unsetenv(cUserVariable);
    EXPECT_EQ(fCurrentUser(), user);
}
} // namespace
} // namespace Platform::Steam
