#include "platform/kernel/Environment.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Platform
{
namespace
{
// A hook's variable is read by a development program only; the platform's own variables are read
// by every program.
TEST(Environment, TheShippedProgramReadsNoHookVariable)
{
    const struct
    {
        const char* mName;
        bool mHook;
    } variables[] = {
        {"GAVROLT_TEST_PADS", true},           {"GAVROLT_STEAM_LOBBY_FOLDER", true},
        {"GAVROLT_REGISTRY_FOLDER", true},     {"GAVROLT_HEADLESS_CLOSE_FRAMES", true},
        {"GAV_ENVIRONMENT_TEST_OTHER", false},
    };
    ASSERT_TRUE(fDevelopmentBuild()) << "test programs are development programs";
    for (const auto& variable : variables)
    {
        SCOPED_TRACE(variable.mName);
        ASSERT_TRUE(fSetEnvironmentVariable(variable.mName, "/tmp/named"));
        std::string value = "before";
        for (const bool development : {false, true})
        {
            fSetDevelopmentBuild(development);
            const bool read = variable.mHook ? fDevelopmentVariable(variable.mName, value)
                                             : fEnvironmentVariable(variable.mName, value);
            EXPECT_EQ(read, development || !variable.mHook) << development;
            EXPECT_EQ(value, read ? "/tmp/named" : "") << development;
        }
        fSetEnvironmentVariable(variable.mName, nullptr);
        EXPECT_FALSE(fDevelopmentVariable(variable.mName, value));
    }
    fSetDevelopmentBuild(true);
}
} // namespace
} // namespace Platform
