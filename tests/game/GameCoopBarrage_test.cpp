// Two game programs of one machine in a co-operative match over the loopback, whose client's
// player calls in his hero's barrage from the action bar. The host keeps his seat's action
// meter as his machine keeps it and checks each call against it: a barrage the meter pays goes
// through and empties it there too; one the client tells of without the points is refused on
// the host with a line, changes nothing and is answered. Both machines end with the same
// results.

#include "CoopRuns.hpp"
#include "GameTree.hpp"

#include "support/ChildProcess.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using GameTests::fLinesWith;
using GameTests::tGameTree;

// The sample hero table with the barrage's cost in action-meter points, compiled: the sample
// hero's bar then holds its barrage at that cost (the largest, so the meter's maximum) and its
// hero at none. Empty, with a failure, when it does not compile.
std::string fHeroesWithBarrageCost(int cost)
{
    std::ifstream in(fs::path(GAV_SAMPLE_DATA_SOURCE) / "datatables" / "heros.tab", std::ios::binary);
    std::string text;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("row |", 0) == 0)
        {
            line += " | ActionMeterBarrageCost:n";
        }
        else if (line.rfind("DEV_HERO |", 0) == 0)
        {
            line += " | " + std::to_string(cost);
        }
        text += line + "\n";
    }
    std::vector<Ekr::u8> image;
    std::string error;
    if (!Ekr::Tools::fCompileTableSource(text, image, error))
    {
        ADD_FAILURE() << "heros.tab: " << error;
        return std::string();
    }
    return std::string(image.begin(), image.end());
}

// What a program's standard output says that both machines must agree on: its co-op line from
// the units killed on (its money and turrets), and its result's outcome.
struct tResults
{
    std::string mCoop;
    std::string mOutcome;
};

tResults fResults(const std::string& output)
{
    static const std::regex cCoop("Co-op (?:host|client): units spawned [0-9]+ (killed [^\n]*)\n");
    static const std::regex cResult("(won|lost) score [0-9]+ medal [a-z]+ time [0-9.]+ kills [0-9]+ goalbox");
    tResults results;
    std::smatch parts;
    if (std::regex_search(output, parts, cCoop))
    {
        results.mCoop = parts[1];
    }
    if (std::regex_search(output, parts, cResult))
    {
        results.mOutcome = parts[1];
    }
    return results;
}

// The barrage costs 50 points on both machines. An honest client starts with a full meter
// (Gameplay_Player_StartingAction 1, on both machines alike) and calls its barrage in at once:
// the host's copy of its meter holds the 50 and lets it through. A lying client starts with an
// empty meter, as the host's copy of it does, and tells of a barrage it did not pay for (nor
// got): the host refuses it after its wait, as its meter never earned the points, and answers;
// the client had made none, so nothing goes back there. The barrage is this machine's alone,
// so neither changes the match: both results screens are equal.
TEST(GameCoopBarrage, TheHostLetsThroughOnlyTheBarragesTheClientsMeterPays)
{
    const std::string heroes = fHeroesWithBarrageCost(50);
    ASSERT_FALSE(heroes.empty());
    struct tCase
    {
        const char* mName;
        const char* mBothOptions;
        const char* mClientOptions;
        bool mHonest;
    };
    const tCase cases[] = {
        {"honest", "Gameplay_Player_StartingAction = 1\n", "Debug_PlayerBot_CallBarrage = 1\n", true},
        {"lying", "", "Debug_PlayerBot_TellUnpaidBarrage = 1\n", false},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        const int port = GameTests::fFreeGamePort();
        ASSERT_NE(port, 0);
        const tGameTree hostTree;
        const tGameTree clientTree;
        for (const tGameTree* tree : {&hostTree, &clientTree})
        {
            GameTests::fPrepareTree(*tree);
            tree->fWrite("datatables/heros.tabb", heroes);
            tree->fWrite("meter.ini", test.mBothOptions);
        }
        clientTree.fWrite("barrage.ini", test.mClientOptions);
        std::future<TestSupport::tChildResult> hosting =
            GameTests::fHostBeside(GameTests::fCoopRun(hostTree, {"--host", std::to_string(port)}));
        const TestSupport::tChildResult client = TestSupport::fRunChild(
            GameTests::fCoopRun(clientTree, {"--join", "127.0.0.1:" + std::to_string(port)}));
        const TestSupport::tChildResult host = hosting.get();
        SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
        ASSERT_EQ(host.fExitCode(), 0);
        ASSERT_EQ(client.fExitCode(), 0);

        const char* const accepted =
            "The other machine's player 1 calls in his barrage: his action meter held 50 of the 50 it costs; "
            "emptied.";
        const char* const refused = "Warning: the other machine's player 1 calls in his barrage; "
                                    "refused: his action meter holds less than it costs (meter ";
        if (test.mHonest)
        {
            EXPECT_EQ(
                fLinesWith(client.mErrors, {"Player 1's bot calls in its barrage (meter 50, cost 50)."}), 1);
            EXPECT_EQ(fLinesWith(host.mErrors, {accepted}), 1);
            EXPECT_EQ(fLinesWith(host.mErrors, {"refused"}), 0);
            EXPECT_EQ(fLinesWith(client.mErrors, {"the host refused"}), 0);
        }
        else
        {
            EXPECT_EQ(fLinesWith(client.mErrors, {"Player 1's bot tells of a barrage it neither paid nor got "
                                                  "(meter 0, cost 50)."}),
                      1);
            EXPECT_EQ(fLinesWith(host.mErrors, {refused, ", cost 50, waited 3.0 s)."}), 1);
            EXPECT_EQ(fLinesWith(host.mErrors, {"refused"}), 1) << "the lie, and nothing else";
            EXPECT_EQ(fLinesWith(host.mErrors, {"calls in his barrage: "}), 0);
            EXPECT_EQ(
                fLinesWith(client.mErrors, {"Warning: the host refused this machine's call of its barrage; "
                                            "nothing here to take back."}),
                1);
        }
        const tResults hostResults = fResults(host.mOutput);
        const tResults clientResults = fResults(client.mOutput);
        ASSERT_FALSE(hostResults.mCoop.empty());
        ASSERT_FALSE(hostResults.mOutcome.empty());
        EXPECT_EQ(clientResults.mCoop, hostResults.mCoop);
        EXPECT_EQ(clientResults.mOutcome, hostResults.mOutcome);
    }
}
} // namespace
