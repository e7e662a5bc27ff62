// The development program's test hooks, which the tests use, and the shipped program, which has
// none: given each hook's variable, the development program acts on it and the shipped program
// plays on as if it were not set.

#include "CoopRuns.hpp"
#include "GameTree.hpp"

#include "platform/registry/Registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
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

    // The settings store's folder, the Steam user, the Steam stand-in's lobby folder and the Orvia
    // client's account and ticket, each program given all of them in a tree of its own (its own
    // HOME, XDG_DATA_HOME and TMPDIR): a co-op host, whose lobby the stand-in keeps; a front end
    // whose player logs in to services that refuse every connection (the Orvia client running for
    // the account), whose script fails, so that its call stack is shown below the project folder a
    // user environment setting of the store names.
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    for (const tGameTree* tree : {&development, &shipped})
    {
        const bool hooked = tree == &development;
        SCOPED_TRACE(hooked ? "the development program" : "the shipped program");
        const fs::path named = tree->fTree() / "named";
        const fs::path home = tree->fTree() / "home";
        const fs::path temporary = tree->fTree() / "tmp";
        for (const char* folder : {"registry", "lobbies"})
        {
            fs::create_directories(named / folder);
        }
        fs::create_directories(home);
        fs::create_directories(temporary);
        Platform::fSetRegistryFolder((named / "registry").string());
        Platform::tRegistryKey* key =
            Platform::fRegOpenKey(Platform::eRegistryRoot::cCurrentUser, "Environment", true);
        const std::string project = "/named-project";
        ASSERT_TRUE(Platform::fRegSetValue(key, "EkrCurrentProject", Platform::cRegString, project.c_str(),
                                           static_cast<std::uint32_t>(project.size() + 1)));
        Platform::fRegCloseKey(key);
        Platform::fSetRegistryFolder("");
        const std::vector<std::string> variables = {
            "GAVROLT_REGISTRY_FOLDER=" + (named / "registry").string(),
            "GAVROLT_STEAM_USER=4242",
            "GAVROLT_STEAM_LOBBY_FOLDER=" + (named / "lobbies").string(),
            "GAVROLT_ORVIA_ACCOUNT_ID=account-1",
            "GAVROLT_ORVIA_TICKET=ticket-1",
            "HOME=" + home.string(),
            "TMPDIR=" + temporary.string()};
        const TestSupport::tChildResult host =
            tree->fRunWith({"--headless", "--fast", "--size", "64x36", "--frames", "300", "--host",
                            "127.0.0.1:" + std::to_string(port)},
                           variables);
        EXPECT_EQ(host.fExitCode(), 0) << host.mErrors;
        EXPECT_EQ(fLinesWith(host.mErrors, {"Hosting a co-op game on 127.0.0.1:"}), 1) << host.mErrors;
        // The lobby's file, and the user number the stand-in holds where no user is named.
        std::vector<std::string> lobbies;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree->fTree()))
        {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("lobby-"))
            {
                std::ifstream file(entry.path());
                lobbies.push_back(fs::relative(entry.path().parent_path(), tree->fTree()).string() + ": " +
                                  std::string(std::istreambuf_iterator<char>(file), {}));
            }
        }
        ASSERT_EQ(lobbies.size(), 1u);
        EXPECT_EQ(lobbies[0].starts_with("named/lobbies: "), hooked) << lobbies[0];
        EXPECT_EQ(lobbies[0].find("\nowner 4242\n") != std::string::npos, hooked) << lobbies[0];
        EXPECT_EQ(fs::exists(temporary / "gavrolt-steam-user-1.lock"), !hooked);
        if (!hooked)
        {
            EXPECT_TRUE(fs::is_empty(named / "lobbies")) << "the shipped program never looks in the folder";
        }

        tree->fStayInTheFrontEnd("throw \"the front end failed\";");
        tree->fWrite("online.ini", "Debug_Players_JoinWithoutInput = 1\n"
                                   "Debug_Log_Flags_Client = 1\n"
                                   "Avuservices_ServicesHostName = \"127.0.0.1:9\"\n");
        TestSupport::tChildRun run = tree->fProgramRun(
            {"--headless", "--fast", "--size", "64x36", "--frames", hooked ? "100000" : "300"}, variables);
        if (hooked)
        {
            // Until the login's failure, however long a loaded machine takes to bring it.
            run.mSignalWhen = "is offline";
            run.mSignal = SIGTERM;
        }
        const TestSupport::tChildResult frontEnd = TestSupport::fRunChild(run);
        EXPECT_EQ(frontEnd.fExitCode(), 0) << frontEnd.mErrors;
        EXPECT_EQ(fLinesWith(frontEnd.mErrors, {"Squirrel Error?: the front end failed"}), 1)
            << frontEnd.mErrors;
        // The project folder is shown as the drive the host folder maps to.
        EXPECT_EQ(fLinesWith(frontEnd.mErrors, {":\\res\\frontend.nut(4): OnFrontEndCreate"}), hooked ? 1 : 0)
            << frontEnd.mErrors;
        EXPECT_EQ(fLinesWith(frontEnd.mErrors, {"res\\frontend.nut(4): OnFrontEndCreate"}), 1)
            << frontEnd.mErrors;
        EXPECT_EQ(fLinesWith(frontEnd.mErrors, {"online services: player", "is offline"}), hooked ? 1 : 0)
            << frontEnd.mErrors;
        EXPECT_EQ(fLinesWith(frontEnd.mErrors, {"Gavrolt: Dellquist stopped after "}), 1) << frontEnd.mErrors;
        // Its settings where the platform keeps them, and nothing in the named registry folder
        // but the store the test wrote.
        EXPECT_TRUE(fs::exists(tree->fUserFolder() / "keybindings.xml"));
        std::vector<std::string> stored;
        for (const fs::directory_entry& entry : fs::directory_iterator(named / "registry"))
        {
            stored.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(stored, std::vector<std::string>{"user.store"});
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

// Which of the names a program's file holds, read in pieces (the programs are large) that overlap
// by a name's length, so that no name is missed where two pieces meet.
std::vector<std::string> fNamesInFile(const char* program, const std::vector<std::string>& names)
{
    std::size_t longest = 0;
    for (const std::string& name : names)
    {
        longest = std::max(longest, name.size());
    }
    std::ifstream file(program, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << program;
    std::vector<std::string> found;
    std::string piece;
    std::vector<char> bytes(1 << 20);
    while (file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || file.gcount() > 0)
    {
        piece.append(bytes.data(), static_cast<std::size_t>(file.gcount()));
        for (const std::string& name : names)
        {
            if (piece.find(name) != std::string::npos &&
                std::find(found.begin(), found.end(), name) == found.end())
            {
                found.push_back(name);
            }
        }
        piece.erase(0, piece.size() > longest ? piece.size() - longest : 0);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The shipped program is linked without the hooks: its file holds none of the names of the
// variables they read (nor any other name of theirs, all of which start "GAVROLT_"), where the
// development program's holds each.
TEST(GameHooks, TheShippedProgramHoldsNoHookVariableName)
{
    std::vector<std::string> hooks = {
        "GAVROLT_HEADLESS_CLOSE_FRAMES", "GAVROLT_HEADLESS_FAST_FRAMES", "GAVROLT_ORVIA_ACCOUNT_ID",
        "GAVROLT_ORVIA_TICKET",          "GAVROLT_REGISTRY_FOLDER",      "GAVROLT_STEAM_LOBBY_FOLDER",
        "GAVROLT_STEAM_UNAVAILABLE",     "GAVROLT_STEAM_USER",           "GAVROLT_TEST_PADS",
    };
    std::vector<std::string> read = hooks;
#ifndef GAV_WITH_SDL2
    // Without SDL's game controllers there are no test pads.
    std::erase(read, "GAVROLT_TEST_PADS");
#endif
    EXPECT_EQ(fNamesInFile(GAV_GAME_PROGRAM, hooks), read);
    hooks.push_back("GAVROLT_");
    EXPECT_EQ(fNamesInFile(GAV_SHIPPED_GAME_PROGRAM, hooks), std::vector<std::string>{});
}
} // namespace
} // namespace GameTests
