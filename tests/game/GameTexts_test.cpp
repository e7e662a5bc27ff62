// The sample tree's texts as a player meets them: the front end and the dev level's match played
// headless to its end by the player bot, with the log group that traces what the HUD's messages
// hand the movie. The texts expected are those of the English table (loc/en/text.locml) for the
// ids the message table names.

#include "GameTree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace GameTests;

// The wave messages player 0's HUD was handed, in order, each as its name and its two lines.
std::vector<std::string> fWaveMessages(const std::string& log)
{
    static const std::string cPrefix = "HUD gui/flash/ingameroot.swf of player 0: message ";
    std::vector<std::string> messages;
    std::size_t start = 0;
    while (start < log.size())
    {
        const std::size_t end = std::min(log.find('\n', start), log.size());
        const std::string line = log.substr(start, end - start);
        if (line.starts_with(cPrefix) && line.find("WAVE", cPrefix.size()) != std::string::npos)
        {
            messages.push_back(line.substr(cPrefix.size()));
        }
        start = end + 1;
    }
    return messages;
}

// The dev level's three waves: the first two say the enemy is coming, the third that it is the
// last (its truck, launched with it, says so again). Nothing the run asked the English table
// for was missing: a missing id would show as "@id@" and be warned of.
TEST(GameTexts, TheDevLevelsWaveMessagesShowTheirEnglishTexts)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    // The frame limit is far beyond a match: the end comes from the match.
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--log", "Fui"}, {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    ASSERT_EQ(result.mOutput.rfind("won ", 0), 0u) << result.mOutput << result.mErrors;

    const std::string launched = "WAVES_LAUNCHED \"The enemy is coming\" \"Defend the goal box\"";
    const std::string last = "MESSAGE_FINAL_WAVE \"The last wave is coming\" \"Hold out to the end\"";
    const std::vector<std::string> messages = fWaveMessages(result.mErrors);
    ASSERT_GE(messages.size(), 3u) << result.mErrors;
    EXPECT_EQ(messages[0], launched);
    EXPECT_EQ(messages[1], launched);
    for (std::size_t i = 2; i < messages.size(); ++i)
    {
        EXPECT_EQ(messages[i], last) << i;
    }

    EXPECT_EQ(fLinesWith(result.mErrors, {"no localised string"}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Warning: "}), 0) << result.mErrors;
}

// A joined player's cursor and hover panel over the dev level (a local user, without input:
// nobody builds and the goal box falls) ask the tables for no text they lack: a unit given no id
// has no name to ask for.
TEST(GameTexts, AJoinedPlayersDevMatchAsksForNoMissingText)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n");
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast"}, {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    ASSERT_EQ(result.mOutput.rfind("lost ", 0), 0u) << result.mOutput << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"no localised string"}), 0) << result.mErrors;
}
} // namespace
