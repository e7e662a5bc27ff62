// The development program's test hooks, which the tests use, and the shipped program, which has
// none: given each hook's variable, the development program acts on it and the shipped program
// plays on as if it were not set.

#include "GameTree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace
{
TEST(GameHooks, TheShippedProgramIgnoresEachVariableTheDevelopmentProgramTakes)
{
    const tGameTree development;
    development.fCopySampleTreeStayingInTheFrontEnd();
    const tGameTree shipped(true, GAV_SHIPPED_GAME_PROGRAM);
    shipped.fCopySampleTreeStayingInTheFrontEnd();
    const struct
    {
        const char* mWhat;
        std::string mVariable;
        // What the development program ends with; the shipped program plays its frames (status 0).
        int mStatus;
        const char* mLine;
    } cases[] = {
        {"Steam's absence", "GAVROLT_STEAM_UNAVAILABLE=1", 255, "tApplication::fInitPlatform()"},
        {"the alias of --frames", "GAVROLT_HEADLESS_CLOSE_FRAMES=x", 2,
         "gavrolt: GAVROLT_HEADLESS_CLOSE_FRAMES is \"x\""},
        {"the alias of --fast", "GAVROLT_HEADLESS_FAST_FRAMES=2", 2,
         "gavrolt: GAVROLT_HEADLESS_FAST_FRAMES is \"2\""},
    };
    const std::vector<std::string> arguments = {"--headless", "--fast", "--size", "64x36", "--frames", "6"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const TestSupport::tChildResult hooked = development.fRunWith(arguments, {c.mVariable});
        EXPECT_EQ(hooked.fExitCode(), c.mStatus) << hooked.mErrors;
        EXPECT_EQ(fLinesWith(hooked.mErrors, {c.mLine}), 1) << hooked.mErrors;
        const TestSupport::tChildResult plain = shipped.fRunWith(arguments, {c.mVariable});
        EXPECT_EQ(plain.fExitCode(), 0) << plain.mErrors;
        EXPECT_EQ(fLinesWith(plain.mErrors, {c.mLine}), 0) << plain.mErrors;
        EXPECT_EQ(fLinesWith(plain.mErrors, {"Gavrolt: Dellquist stopped after "}), 1) << plain.mErrors;
    }
    // Neither names the variables it reads: the shipped program's help names no alias.
    const TestSupport::tChildResult help = shipped.fRunWith({"--help"});
    EXPECT_EQ(help.fExitCode(), 0);
    EXPECT_EQ(help.mOutput.find("GAVROLT_"), std::string::npos) << help.mOutput;
    const TestSupport::tChildResult developmentHelp = development.fRunWith({"--help"});
    EXPECT_EQ(fLinesWith(developmentHelp.mOutput, {"--frames N", "(also GAVROLT_HEADLESS_CLOSE_FRAMES=N)"}),
              1)
        << developmentHelp.mOutput;
}
} // namespace
} // namespace GameTests
