#include "platform/kernel/Environment.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Platform
{
namespace
{
// A development program (every test program is one) takes each hook from its variable, when the
// variable holds a value the hook can use.
TEST(Environment, ADevelopmentProgramTakesEachHookFromItsVariable)
{
    ASSERT_TRUE(fDevelopmentBuild()) << "test programs are development programs";
    // Each reader gives what the hook took as text, or "-" when it took nothing (the hook is asked
    // before its values are read).
    const auto text = [](bool taken, const std::string& value) { return taken ? value : std::string("-"); };
    const std::function<std::string()> registry = [&]
    {
        std::string folder = "before";
        const bool taken = Development::fRegistryFolder(folder);
        return text(taken, folder);
    };
    const std::function<std::string()> unavailable = [&]
    { return text(Development::fSteamUnavailable(), "unavailable"); };
    const std::function<std::string()> user = [&]
    {
        std::uint64_t id = 7;
        const bool taken = Development::fSteamUser(id);
        return text(taken, std::to_string(id));
    };
    const std::function<std::string()> lobbies = [&]
    {
        std::string folder = "before";
        const bool taken = Development::fSteamLobbyFolder(folder);
        return text(taken, "[" + folder + "]");
    };
    const std::function<std::string()> orvia = [&]
    {
        std::string account = "before", ticket = "before";
        const bool taken = Development::fOrviaAccount(account, ticket);
        return text(taken, account + "/" + ticket);
    };
    const std::function<std::string()> frames = [&]
    {
        std::uint32_t count = 9;
        const bool taken = Development::fHeadlessCloseFrames(count);
        return text(taken, std::to_string(count));
    };
    const struct
    {
        const char* mVariable;
        // Null: not set.
        const char* mValue;
        const std::function<std::string()>* mHook;
        const char* mTaken;
    } cases[] = {
        {"GAVROLT_REGISTRY_FOLDER", "/tmp/named", &registry, "/tmp/named"},
        {"GAVROLT_REGISTRY_FOLDER", "", &registry, "-"},
        {"GAVROLT_REGISTRY_FOLDER", nullptr, &registry, "-"},
        {"GAVROLT_STEAM_UNAVAILABLE", "1", &unavailable, "unavailable"},
        {"GAVROLT_STEAM_UNAVAILABLE", "", &unavailable, "-"},
        {"GAVROLT_STEAM_USER", "4711", &user, "4711"},
        {"GAVROLT_STEAM_USER", "18446744073709551615", &user, "18446744073709551615"},
        {"GAVROLT_STEAM_USER", "18446744073709551616", &user, "-"},
        {"GAVROLT_STEAM_USER", "000000000000000000042", &user, "-"},
        {"GAVROLT_STEAM_USER", "0", &user, "-"},
        {"GAVROLT_STEAM_USER", "-3", &user, "-"},
        {"GAVROLT_STEAM_USER", "12a", &user, "-"},
        {"GAVROLT_STEAM_USER", nullptr, &user, "-"},
        {"GAVROLT_STEAM_LOBBY_FOLDER", "/tmp/lobbies", &lobbies, "[/tmp/lobbies]"},
        {"GAVROLT_STEAM_LOBBY_FOLDER", "", &lobbies, "[]"},
        {"GAVROLT_STEAM_LOBBY_FOLDER", nullptr, &lobbies, "-"},
        {"GAVROLT_ORVIA_ACCOUNT_ID", "", &orvia, "-"},
        {"GAVROLT_HEADLESS_CLOSE_FRAMES", "5", &frames, "5"},
        {"GAVROLT_HEADLESS_CLOSE_FRAMES", "0", &frames, "0"},
        {"GAVROLT_HEADLESS_CLOSE_FRAMES", "4294967295", &frames, "4294967295"},
        {"GAVROLT_HEADLESS_CLOSE_FRAMES", "4294967296", &frames, "-"},
        {"GAVROLT_HEADLESS_CLOSE_FRAMES", "5x", &frames, "-"},
        {"GAVROLT_HEADLESS_CLOSE_FRAMES", "", &frames, "-"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mVariable) + "=" + (c.mValue != nullptr ? c.mValue : "(not set)"));
        ASSERT_TRUE(fSetEnvironmentVariable(c.mVariable, c.mValue));
        EXPECT_EQ((*c.mHook)(), c.mTaken);
        fSetEnvironmentVariable(c.mVariable, nullptr);
    }

    // The Orvia client's account brings its ticket, which may be left out.
    ASSERT_TRUE(fSetEnvironmentVariable("GAVROLT_ORVIA_ACCOUNT_ID", "1234"));
    EXPECT_EQ(orvia(), "1234/");
    ASSERT_TRUE(fSetEnvironmentVariable("GAVROLT_ORVIA_TICKET", "ticket"));
    EXPECT_EQ(orvia(), "1234/ticket");
    fSetEnvironmentVariable("GAVROLT_ORVIA_ACCOUNT_ID", nullptr);
    EXPECT_EQ(orvia(), "-");
    fSetEnvironmentVariable("GAVROLT_ORVIA_TICKET", nullptr);
}
} // namespace
} // namespace Platform
