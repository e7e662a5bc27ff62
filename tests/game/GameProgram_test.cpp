// The game program as a person runs it: its own process on a game root of its own (the program
// sits in "<tree>/bin", so its root is "<tree>/game/pcdx11"), judged by its exit status and by
// what it writes to standard error.

#include "GameTree.hpp"
#include "HeardSound.hpp"

#include "pakbuild/PackageBuilder.hpp"
#include "scriptc/ScriptCompiler.hpp"
#include "tablec/TableCompiler.hpp"
#include "support/ChildProcess.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;
using GameTests::cWithoutPostEffects;
using GameTests::fLinesWith;
using GameTests::fPlayedChannel;
using GameTests::fPlayedLeftChannel;
using GameTests::fStoppedAfter;
using GameTests::fTableWithCells;
using GameTests::fToneAmplitude;
using GameTests::tGameTree;

constexpr const char* cProject =
    "<EkrProj><EngineConfig><Renderer><EnableLOD>1</EnableLOD></Renderer></EngineConfig></EkrProj>";
const std::string cGarbage("\x21\x45\x6b\x72\x00\xff\x13 no file of any kind \x01\x02", 30);
// The one line a start without a front end ends with (status 1): a tree without the level table.
const char* const cNoFrontEnd = "Error: the front end cannot start: the level table "
                                "datatables\\levelresources.tabb did not load: not found";

std::vector<Ekr::u8> fBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A compiled file of the sample tree, as its bytes.
std::string fSampleFile(const std::string& name)
{
    std::ifstream file(fs::path(GAV_SAMPLE_DATA_ROOT) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(GameProgram, TheMainPackageIsMountedAndServesItsFiles)
{
    const tGameTree tree;
    // The loose copy is broken: only the package's copy reads.
    tree.fWrite("project.xmlb", cGarbage);
    tree.fWritePackage("res.sacb", {{"project.xmlb", fBytes(cProject), 0}});
    // The tree has no front end: its start ends in order with status 1, and says why.
    TestSupport::tChildResult mounted = tree.fRun();
    EXPECT_EQ(mounted.fExitCode(), 1) << mounted.mErrors;
    EXPECT_EQ(fLinesWith(mounted.mErrors, {cNoFrontEnd}), 1) << mounted.mErrors;
    EXPECT_EQ(fLinesWith(mounted.mErrors, {"Gavrolt: Dellquist 1.0.0.104953: game root ",
                                           tree.fRoot().c_str(), "package res.sacb mounted"}),
              1)
        << mounted.mErrors;
    EXPECT_EQ(fLinesWith(mounted.mErrors, {"project.xmlb"}), 0) << mounted.mErrors;
    EXPECT_EQ(fLinesWith(mounted.mErrors, {"Gavrolt: Dellquist stopped after"}), 1) << mounted.mErrors;

    fs::remove(tree.fRoot() / "res.sacb");
    TestSupport::tChildResult loose = tree.fRun();
    EXPECT_EQ(loose.fExitCode(), 1) << loose.mErrors;
    EXPECT_EQ(fLinesWith(loose.mErrors, {"package res.sacb not mounted"}), 1) << loose.mErrors;
    EXPECT_EQ(
        fLinesWith(loose.mErrors, {"WARNING: cannot read project.xmlb: not a project settings document"}), 1)
        << loose.mErrors;
}

TEST(GameProgram, EachBrokenStartUpFileIsNamedInOneWarning)
{
    const tGameTree tree;
    tree.fWrite("meta.sacb", cGarbage);
    tree.fWrite("datatables/languages.tabb", cGarbage);
    tree.fWrite("loc/en/text.locb", cGarbage);
    tree.fWrite("res.sacb", cGarbage);
    tree.fWrite("project.xmlb", "");
    const TestSupport::tChildResult result = tree.fRun();
    EXPECT_EQ(result.fExitCode(), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {cNoFrontEnd}), 1) << result.mErrors;
    const struct
    {
        const char* mFile;
        const char* mReason;
    } broken[] = {{"meta.sacb", "damaged"},
                  {"datatables\\languages.tabb", "damaged"},
                  {"loc\\en\\text.locb", "damaged"},
                  {"res.sacb", "damaged"},
                  {"project.xmlb", "empty file"}};
    for (const auto& file : broken)
    {
        EXPECT_EQ(fLinesWith(result.mErrors, {"WARNING: cannot load ", file.mFile}), 1) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"WARNING: cannot load ", file.mFile, file.mReason}), 1)
            << result.mErrors;
    }
    EXPECT_EQ(fLinesWith(result.mErrors, {"package res.sacb not mounted"}), 1) << result.mErrors;
}

TEST(GameProgram, APipeInAFilesPlaceIsRefusedAtOnce)
{
    const tGameTree tree;
    ASSERT_EQ(::mkfifo((tree.fRoot() / "project.xmlb").c_str(), 0644), 0);
    const TestSupport::tChildResult result = tree.fRun();
    EXPECT_EQ(result.fExitCode(), 1) << "no front end\n" << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"WARNING: cannot load project.xmlb: not a regular file"}), 1)
        << result.mErrors;
}

TEST(GameProgram, AMissingGameRootIsTold)
{
    const tGameTree tree(false);
    const TestSupport::tChildResult result = tree.fRun();
    EXPECT_EQ(result.fExitCode(), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {cNoFrontEnd}), 1) << result.mErrors;
    EXPECT_EQ(
        fLinesWith(result.mErrors, {"WARNING: the game root ", tree.fRoot().c_str(), "no data is found"}), 1)
        << result.mErrors;
}

// A start that cannot reach its front end ends by itself with status 1 and one line that says
// why, whatever frames it was given, and no level runs: an empty folder as the root (with fast
// frames and no frame limit: it ran an empty level for ever), the built root with random bytes in
// every table (each table the start-up waits for is named as damaged, the level table among
// them), and the built root without the script the front end's script imports (both files are
// named, and the map that fails for them).
TEST(GameProgram, AStartThatCannotReachItsFrontEndSaysWhyAndEndsWithStatus1)
{
    const std::string damaged = "damaged or of another version (refused by its loader)";
    const struct
    {
        const char* mName;
        std::function<void(const tGameTree&)> mDamage;
        std::string mWhy;
        std::vector<std::string> mNamed;
    } cases[] = {
        {"an empty root", [](const tGameTree&) {}, cNoFrontEnd, {}},
        {"random bytes in every table",
         [](const tGameTree& tree)
         {
             fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
             std::uint32_t state = 0x9E3779B9u;
             for (const fs::directory_entry& table : fs::directory_iterator(tree.fRoot() / "datatables"))
             {
                 std::string bytes(512, '\0');
                 for (char& byte : bytes)
                 {
                     state = state * 1664525u + 1013904223u;
                     byte = static_cast<char>(state >> 24);
                 }
                 std::ofstream(table.path(), std::ios::binary | std::ios::trunc) << bytes;
             }
         },
         "Error: the front end cannot start: the level table datatables\\levelresources.tabb did not load: " +
             damaged,
         {"WARNING: cannot load datatables\\languages.tabb: " + damaged,
          "WARNING: cannot load datatables\\levelresources.tabb: " + damaged,
          "WARNING: cannot load datatables\\upgrades.tabb: " + damaged,
          "WARNING: cannot load datatables\\store.tabb: " + damaged,
          "WARNING: cannot load datatables\\effects.tabb: " + damaged}},
        {"no script for the front end's script to import",
         [](const tGameTree& tree)
         {
             fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
             fs::remove(tree.fRoot() / "gameflags.nutb");
         },
         "Error: the front end's map levels\\frontend\\frontend.ekrml did not load: a file it refers to did "
         "not load",
         {"WARNING: cannot load gameflags.nutb: not found; levels\\frontend\\frontend.nutb, which refers to "
          "it, "
          "does not load"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const tGameTree tree;
        c.mDamage(tree);
        const TestSupport::tChildResult result =
            tree.fRunWith({"--headless", "--fast", "--root", tree.fRoot()});
        EXPECT_EQ(result.fExitCode(), 1) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {c.mWhy.c_str()}), 1) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"Error: "}), 1) << result.mErrors;
        for (const std::string& named : c.mNamed)
        {
            EXPECT_EQ(fLinesWith(result.mErrors, {named.c_str()}), 1) << named << "\n" << result.mErrors;
        }
        EXPECT_EQ(fLinesWith(result.mErrors, {"Level ", " running at "}), 0) << result.mErrors;
    }
}

// What a start goes without is named, as a person meets it: a line of an option file that sets
// nothing, with the file and the line (a word where a number belongs no longer turns the client
// log group off: it stays on, as the file before set it), a root without sound banks in one
// line, and the front end's movie that the player refuses (its version word changed from 3 to
// 4, or the file cut at 100 bytes), with the reason. The front end still runs: each start ends
// with status 0 as a termination request ends it.
TEST(GameProgram, WhatAStartGoesWithoutIsNamed)
{
    const std::string movie = fSampleFile("gui/flash/frontend.swfb");
    const std::size_t magic = movie.find("FUIM");
    ASSERT_NE(magic, std::string::npos);
    ASSERT_EQ(movie[magic + 4], 3) << "the movie form's version word";
    std::string versionFour = movie;
    versionFour[magic + 4] = 4;
    const struct
    {
        const char* mName;
        std::string mMovie;
        const char* mKind;
        const char* mRefusal;
    } cases[] = {
        {"version 4", versionFour, "WARNING: movie file ", "a movie version this player does not play"},
        // Refused by the load-in-place reader before the player sees it.
        {"cut at 100 bytes", movie.substr(0, 100), "WARNING: load-in-place file ", "truncated"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const tGameTree tree;
        tree.fCopySampleTreeStayingInTheFrontEnd();
        tree.fWrite("gui/flash/frontend.swfb", c.mMovie);
        tree.fWrite("a.ini", "Debug_Log_Flags_Client = 1\n");
        tree.fWrite("b.ini", "# the test's own\nDebug_Log_Flags_Client = banana\n"
                             "These lines are read by the game at its start.\n");
        // The movie is read beside the frames, which a slow read outlasts: the run ends by a
        // termination request once the movie is refused, in order while the front end runs on.
        TestSupport::tChildRun run =
            tree.fProgramRun({"--headless"}, {"GAVROLT_HEADLESS_CLOSE_FRAMES=100000"});
        run.mSignalWhen = "gui\\flash\\frontend.swfb refused: ";
        run.mSignal = SIGTERM;
        const TestSupport::tChildResult result = TestSupport::fRunChild(run);
        EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
        const std::string options = "WARNING: option file " + (tree.fRoot() / "b.ini").string();
        EXPECT_EQ(fLinesWith(result.mErrors,
                             {(options + ", line 2: a value that is neither a quoted text nor numbers: "
                                         "\"Debug_Log_Flags_Client = banana\" is ignored")
                                  .c_str()}),
                  1)
            << result.mErrors;
        EXPECT_EQ(
            fLinesWith(result.mErrors, {(options + ", line 3: no setting (name = value): \"These lines are "
                                                   "read by the game at its start.\" is ignored")
                                            .c_str()}),
            1)
            << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"Start-up step 16: first level"}), 1) << result.mErrors;
        EXPECT_EQ(
            fLinesWith(result.mErrors, {"WARNING: the sound banks init.bnk, mainbank.bnk did not load from ",
                                        (tree.fRoot() / "audio").c_str(), "; the game is not heard"}),
            1)
            << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {c.mKind, "gui\\flash\\frontend.swfb refused: ", c.mRefusal}), 1)
            << result.mErrors;
    }
}

// Each file opens a minute late; the termination request comes at once, so every start-up wait
// gives up and the program ends on its own long before.
TEST(GameProgram, ATerminationRequestEndsAStartUpThatWaitsForFiles)
{
    const tGameTree tree;
    tree.fWrite("slow.ini", "Debug_Resources_SlowLoad_Enable = 1\nDebug_Resources_SlowLoad_OpenTimeS = 60\n");
    tree.fWrite("project.xmlb", cProject);
    const TestSupport::tChildResult result = tree.fRun({}, true);
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"WARNING: cannot load project.xmlb: still loading"}), 1)
        << result.mErrors;
}

TEST(GameProgram, AnInvalidFrameCountIsRefused)
{
    const tGameTree tree;
    for (const char* value : {"0", "-1", "abc", "12x", "99999999999", ""})
    {
        const TestSupport::tChildResult result =
            tree.fRun({std::string("GAVROLT_HEADLESS_CLOSE_FRAMES=") + value});
        EXPECT_EQ(result.fExitCode(), 2) << value;
        EXPECT_NE(result.mErrors.find("GAVROLT_HEADLESS_CLOSE_FRAMES is \"" + std::string(value) + "\""),
                  std::string::npos)
            << result.mErrors;
    }
}

TEST(GameProgram, AnInvalidFastFramesSwitchIsRefused)
{
    const tGameTree tree;
    for (const char* value : {"2", "yes", "01", ""})
    {
        const TestSupport::tChildResult result =
            tree.fRun({std::string("GAVROLT_HEADLESS_FAST_FRAMES=") + value});
        EXPECT_EQ(result.fExitCode(), 2) << value;
        EXPECT_NE(result.mErrors.find("GAVROLT_HEADLESS_FAST_FRAMES is \"" + std::string(value) + "\""),
                  std::string::npos)
            << result.mErrors;
    }
}

TEST(GameProgram, TheFatalReportNamesTheFunctionsOnTheCallStack)
{
    const tGameTree tree;
    const TestSupport::tChildResult result = tree.fRun({"GAVROLT_STEAM_UNAVAILABLE=1"});
    EXPECT_EQ(result.fExitCode(), 255) << result.mErrors;
    EXPECT_NE(result.mErrors.find("tApplication::fInitPlatform()"), std::string::npos) << result.mErrors;
    EXPECT_NE(result.mErrors.find("did not start (exit status 255)"), std::string::npos) << result.mErrors;
}

TEST(GameProgram, HeadlessWindowClosedAfterFramesExitsZero)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    const TestSupport::tChildResult result = tree.fRun({"GAVROLT_HEADLESS_CLOSE_FRAMES=120"});
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
}

TEST(GameProgram, TerminationRequestClosesTheGame)
{
    const tGameTree tree;
    // Far more frames than the request needs: the close comes from the signal.
    EXPECT_EQ(tree.fRun({"GAVROLT_HEADLESS_CLOSE_FRAMES=100000"}, true).fExitCode(), 0);
}

// A termination request in the front end of the sample tree whose script, once it runs, keeps
// its frames busy: a timed callback of 0 s that adds itself again each time (the level tick still
// ends, so the frames go on and take the close in order: exit 0), or one that never returns (the
// frame never ends: the program is stopped by the signal). Either way it ends by itself, in the
// way the case says (within a second of the request on an idle machine, the watchdog's grace being
// half a second; a loaded machine took ten: the time is no part of what is checked).
TEST(GameProgram, ATerminationRequestEndsTheGameWithinASecondWhateverItsFrameDoes)
{
    const struct
    {
        const char* mName;
        const char* mScript;
        bool mInOrder;
    } cases[] = {
        {"re-arming callback",
         "rearmed <- 0\n"
         "function Rearm() { ::rearmed += 1; if (::rearmed == 100) LogOutput(0, \"rearmed 100 times\", true);"
         " GameApp.AddTimedCallback(0, Rearm) }\n"
         "GameApp.AddTimedCallback(0, Rearm)",
         true},
        {"endless callback",
         "GameApp.AddTimedCallback(0, function() { LogOutput(0, \"spinning\", true); while (true) {} })",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
#ifdef __SANITIZE_THREAD__
        // The thread sanitizer holds a signal that comes to a thread running the program's own
        // code until that thread next calls into the C library, which an endless script loop
        // never does: the handler that wakes the watch never runs, whatever signals follow.
        if (!c.mInOrder)
        {
            continue;
        }
#endif
        const tGameTree tree;
        tree.fCopySampleTreeStayingInTheFrontEnd(c.mScript);
        // What the frame draws is not what is asked of it here: without drawing, a loaded
        // machine's frames stay short.
        tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
        TestSupport::tChildRun run = tree.fProgramRun({"--headless"}, {});
        // The request comes once the script is running.
        run.mSignalWhen = c.mInOrder ? "rearmed 100 times" : "spinning";
        run.mSignal = SIGTERM;
        const TestSupport::tChildResult result = TestSupport::fRunChild(run);
        ASSERT_TRUE(result.fSignalled()) << result.mErrors;
        // A run killed at the test's deadline has neither an exit code nor the signal's end.
        const int stopped = fLinesWith(result.mErrors, {"did not end after a termination signal"});
        if (c.mInOrder)
        {
            EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
            EXPECT_EQ(fLinesWith(result.mErrors, {"rearmed 100 times"}), 1) << result.mErrors;
            EXPECT_EQ(stopped, 0) << result.mErrors;
        }
        else
        {
            EXPECT_EQ(result.fSignal(), SIGTERM) << result.mErrors;
            EXPECT_EQ(fLinesWith(result.mErrors, {"spinning"}), 1) << result.mErrors;
            EXPECT_EQ(stopped, 1) << result.mErrors;
        }
    }
}

// With the quick exit switched off in the root's option file the whole shutdown runs (a leak
// checker in the program reports at its end).
TEST(GameProgram, FullShutdownFromRootOptionFileExitsZero)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("test.ini", "Hack_QuitBeforeCrash = 0\n");
    const TestSupport::tChildResult result = tree.fRun();
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
}

// Closed after 120 frames with the whole shutdown: the game tells its sixteen start-up and ten
// shutdown steps in order (its "Client" log group switched on) and ends with 0.
TEST(GameProgram, TheStartUpAndShutdownStepsComeInOrder)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("test.ini", "Hack_QuitBeforeCrash = 0\nDebug_Log_Flags_Client = 1\n");
    const TestSupport::tChildResult result = tree.fRun({"GAVROLT_HEADLESS_CLOSE_FRAMES=120"});
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    std::vector<std::string> steps;
    std::size_t start = 0;
    while (start < result.mErrors.size())
    {
        const std::size_t end = std::min(result.mErrors.find('\n', start), result.mErrors.size());
        const std::string line = result.mErrors.substr(start, end - start);
        if (line.starts_with("Start-up step ") || line.starts_with("Shutdown step "))
        {
            steps.push_back(line.substr(0, line.find(':')));
        }
        start = end + 1;
    }
    std::vector<std::string> expected;
    for (int step = 1; step <= 16; ++step)
    {
        expected.push_back("Start-up step " + std::to_string(step));
    }
    for (int step = 1; step <= 10; ++step)
    {
        expected.push_back("Shutdown step " + std::to_string(step));
    }
    EXPECT_EQ(steps, expected) << result.mErrors;
}

// A level the program reported running: "Level MAP (map type T, row R) running at S s: ...;
// load screen ...; phases A, B, ...".
struct tLevelLine
{
    std::string mMap;
    int mMapType = -1;
    double mTime = -1.0;
    std::string mLoadScreen;
    std::vector<std::string> mPhases;
};

std::vector<tLevelLine> fLevelLines(const std::string& text)
{
    std::vector<tLevelLine> levels;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.starts_with("Level "))
        {
            continue;
        }
        tLevelLine level;
        level.mMap = line.substr(6, line.find(' ', 6) - 6);
        std::sscanf(line.c_str() + line.find("(map type"), "(map type %d", &level.mMapType);
        std::sscanf(line.c_str() + line.find("running at"), "running at %lf", &level.mTime);
        const std::size_t screen = line.find("; load screen ");
        if (screen != std::string::npos)
        {
            level.mLoadScreen = line.substr(screen + 2, line.find("; phases ") - screen - 2);
        }
        std::istringstream phases(line.substr(line.find("; phases ") + 9));
        std::string phase;
        while (std::getline(phases >> std::ws, phase, ','))
        {
            level.mPhases.push_back(phase);
        }
        levels.push_back(level);
    }
    return levels;
}

// The option file of runs that check the match, not its pictures.
const std::pair<std::string, std::string> cNoDrawingFile = {"nodraw.ini", GameTests::cNoDrawing};

// The sample tree the build compiled, from its loose files, run in the tree with the files given
// (name and bytes: option files, replaced files) and with frames of one sixtieth of a second back
// to back, until the level's script ends the game.
TestSupport::tChildResult fRunSampleTree(const tGameTree& tree,
                                         const std::vector<std::pair<std::string, std::string>>& files,
                                         const char* closeFrames = "6000")
{
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    // Fast frames take no wall time, so on a busy machine a unit file the level asked for can
    // still be loading when its wave spawns it: the spawn then waits for the file, and the
    // warning that says so is no fault of the run. (A named level is set by its quoted name.)
    tree.fWrite("spawnchecks.ini", "Resources_Errors_SpawnWhileStillLoading = \"None\"\n");
    for (const auto& [name, bytes] : files)
    {
        fs::remove(tree.fRoot() / name);
        tree.fWrite(name, bytes);
    }
    return tree.fRun(
        {"GAVROLT_HEADLESS_FAST_FRAMES=1", std::string("GAVROLT_HEADLESS_CLOSE_FRAMES=") + closeFrames});
}

std::uint32_t fWordAt(const std::string& bytes, std::size_t at)
{
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

// The texture's header alone, naming 4096 x 4096 pixels, with every mip's size 0: the file
// brings no pixel. A stored pointer is its target's offset + 4 with the owner bit (bit 31); the
// header keeps the image list at 96, the header size at 108 and the sides at 114 and 116.
std::string fTextureWithoutPixels(std::string bytes)
{
    const auto target = [&bytes](std::size_t at) { return (fWordAt(bytes, at) & 0x7FFFFFFFu) - 4; };
    const std::uint16_t side = 4096;
    std::memcpy(bytes.data() + 114, &side, 2);
    std::memcpy(bytes.data() + 116, &side, 2);
    const std::uint32_t images = target(96);
    for (std::uint32_t i = 0; i < fWordAt(bytes, 100); ++i)
    {
        const std::uint32_t mips = target(images + 8 * i);
        for (std::uint32_t j = 0; j < fWordAt(bytes, images + 8 * i + 4); ++j)
        {
            std::memset(bytes.data() + mips + 12 * j + 4, 0, 4);
        }
    }
    bytes.resize(fWordAt(bytes, 108));
    return bytes;
}

// A texture of the sample tree that the program refuses, loose (so its mips are streamed after
// its header): one whose header names 4096 x 4096 pixels and brings none, or one whose last mip
// lies past the end of the file. The refusal names the file in one warning, however often the
// file is asked for. The crate's texture belongs to the front end, the level the game starts with:
// the program ends with status 1. The tower's belongs to the dev level alone: the dev level does
// not load, and the headless run, which nobody plays, ends with status 1 and says so.
TEST(GameProgram, ABrokenTextureIsNamedAndEndsTheGame)
{
    const std::string crate = "levels/props/crate_d.pngb";
    const std::string tower = "levels/props/tower_d.pngb";
    const auto fCutShort = [](std::string bytes)
    {
        bytes.pop_back();
        return bytes;
    };
    const struct
    {
        const char* mWhat;
        std::string mName;
        std::string mBytes;
        const char* mReason;
    } cases[] = {
        {"crate without pixels", crate, fTextureWithoutPixels(fSampleFile(crate)),
         "an image has no pixels for its top mip"},
        {"crate cut short", crate, fCutShort(fSampleFile(crate)), "a mip lies outside the file"},
        {"tower without pixels", tower, fTextureWithoutPixels(fSampleFile(tower)),
         "an image has no pixels for its top mip"},
        {"tower cut short", tower, fCutShort(fSampleFile(tower)), "a mip lies outside the file"},
    };
    ASSERT_EQ(cases[0].mBytes.size(), 192u) << "the header alone";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const tGameTree tree;
        // Two seconds of the front end's play after its load, the failed level and the front end's
        // second load.
        const TestSupport::tChildResult result = fRunSampleTree(tree, {{c.mName, c.mBytes}}, "200");
        std::string engineName = c.mName;
        std::replace(engineName.begin(), engineName.end(), '/', '\\');
        const int named = fLinesWith(result.mErrors,
                                     {"WARNING: texture file ", engineName.c_str(), " refused: ", c.mReason});
        const std::vector<tLevelLine> levels = fLevelLines(result.mErrors);
        if (c.mName == crate)
        {
            EXPECT_EQ(result.fExitCode(), 1) << result.mErrors;
            EXPECT_EQ(named, 1) << result.mErrors;
            EXPECT_EQ(
                fLinesWith(result.mErrors,
                           {"Error: the front end's map levels\\frontend\\frontend.ekrml did not load"}),
                1)
                << result.mErrors;
            EXPECT_TRUE(levels.empty()) << result.mErrors;
        }
        else
        {
            // A run nobody plays has nobody to pick another level: it ends, with status 1.
            EXPECT_EQ(result.fExitCode(), 1) << result.mErrors;
            EXPECT_EQ(named, 1) << result.mErrors;
            EXPECT_EQ(
                fLinesWith(result.mErrors, {"Error: the map levels\\dev\\dev.ekrml did not load: a file it "
                                            "refers to did not load; the run ends"}),
                1)
                << result.mErrors;
            ASSERT_EQ(levels.size(), 1u) << result.mErrors;
            EXPECT_EQ(levels[0].mMap, "levels\\frontend\\frontend.ekrml");
        }
    }
}

// The sample tree the build compiled, run from its loose files and from its package alone, with
// frames one sixtieth of a second of game time each and no waiting between them: the front end
// comes up, its script asks for the development level two seconds in, the level's phases run in
// their order, and the level's match (which the player bot plays in the empty seat) ends the
// game with status 0 and one result line. The frame limit is far beyond what the run needs: the
// end comes from the match.
TEST(GameProgram, TheSampleTreeRunsFromTheFrontEndToTheDevLevelAndEnds)
{
    const std::vector<std::string> phases = {"BeginLevelSwitch", "StopLevel",       "SetUpFlashRoots",
                                             "StartLevel",       "BeginLevelSpawn", "EndLevelSpawn",
                                             "LevelReady",       "BeginSimulation"};
    constexpr double cFrame = 1.0 / 60.0;
    for (const bool packed : {false, true})
    {
        SCOPED_TRACE(packed ? "from res.sacb" : "from loose files");
        const tGameTree tree;
        if (packed)
        {
            fs::copy_file(GAV_SAMPLE_PACKAGE, tree.fRoot() / "res.sacb");
        }
        else
        {
            fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
        }
        tree.fWrite(cNoDrawingFile.first, cNoDrawingFile.second);
        const TestSupport::tChildResult result =
            tree.fRun({"GAVROLT_HEADLESS_FAST_FRAMES=1", "GAVROLT_HEADLESS_CLOSE_FRAMES=6000"});
        EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors,
                             {packed ? "package res.sacb mounted" : "package res.sacb not mounted"}),
                  1)
            << result.mErrors;
        const std::vector<tLevelLine> levels = fLevelLines(result.mErrors);
        ASSERT_EQ(levels.size(), 2u) << result.mErrors;
        EXPECT_EQ(levels[0].mMap, "levels\\frontend\\frontend.ekrml");
        EXPECT_EQ(levels[0].mMapType, 0);
        EXPECT_EQ(levels[1].mMap, "levels\\dev\\dev.ekrml");
        EXPECT_EQ(levels[1].mMapType, 5);
        for (const tLevelLine& level : levels)
        {
            EXPECT_EQ(level.mPhases, phases) << level.mMap;
        }
        // Both levels load behind the levels table's script load screen, whose canvas the
        // machine made, through its four states in order.
        for (const tLevelLine& level : levels)
        {
            EXPECT_EQ(level.mLoadScreen, "load screen gui\\scripts\\loadscreens\\default_level_load.nutb "
                                         "with its canvas, states 0, 1, 2, 3")
                << level.mMap;
        }
        // Two seconds of front end, give or take the frames the requests wait for. The level's load runs 18
        // frames from the request to its play: the state made, shown, three steps, the start, nine frames'
        // wait, the fade and the hand-over, and the gameplay state's begin.
        EXPECT_NEAR(levels[1].mTime - levels[0].mTime, 2.0 + 18 * cFrame, 3 * cFrame) << result.mErrors;
        EXPECT_TRUE(result.mOutput.starts_with("won ")) << result.mOutput;
        EXPECT_EQ(std::count(result.mOutput.begin(), result.mOutput.end(), '\n'), 1) << result.mOutput;
        EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
        // The tree holds every movie its levels play, the fly-in screen's included.
        EXPECT_EQ(fLinesWith(result.mErrors, {"WARNING: cannot load gui\\flash\\"}), 0) << result.mErrors;
        // The front-end movie's "fCreate" found the game's data store by its global name and
        // read "IsFrontEnd" 1 from the current game mode.
        EXPECT_EQ(fLinesWith(result.mErrors,
                             {"Front end gui/flash/frontend.swf: gameFuiDataStore found, IsFrontEnd 1"}),
                  1)
            << result.mErrors;
    }
}

// The sample front end with its first player joined without input (its script replaced by one
// that stays). The front-end movie's start reads what its options and credits screens read and
// shows the player's heroes on the 3D carousel, and the game logs what it was answered. Expected,
// from the texts and the sample's sources: ten graphics settings; shadow quality 0 as the tree's
// settings file gives it and grass distance 3, the default (the file names none); three values a
// credits line and the two lines of the sample's credits table; the heroes' state 0, with the
// player's only hero, its current one, in the middle (item 0). The carousel's seven slots stand
// around the front end's "unitSpawnAnchor" at (-22.5, -18, 50): 3 apart sideways, each step from the
// middle 2 nearer (z smaller); with one hero every slot shows its model, the soldier's scene. The
// front end's script walks the level's children a second and a half in and names each soldier
// (a model holding the soldier's torso) where it stands: each stands on a slot, and every slot
// has one.
TEST(GameProgram, TheSampleFrontEndShowsTheFirstPlayersHeroesAndAnswersItsScreens)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd(
        "::frontEnd <- entity\n"
        "GameApp.AddTimedCallback(1.5, function() {\n"
        "    ::frontEnd.ForEachChild(function(child) {\n"
        "        if (child.FirstChildWithName(\"soldier_torso\") != null) {\n"
        "            local at = child.GetPosition()\n"
        "            LogOutput(0, \"soldier at \" + at.x + \" \" + at.y + \" \" + at.z, true)\n"
        "        }\n"
        "    })\n"
        "    LogOutput(0, \"children walked\", true)\n"
        "})");
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n");
    const TestSupport::tChildResult result =
        tree.fRun({"GAVROLT_HEADLESS_FAST_FRAMES=1", "GAVROLT_HEADLESS_CLOSE_FRAMES=180"});
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    EXPECT_EQ(
        fLinesWith(result.mErrors, {"Front end gui/flash/frontend.swf: gameFuiDataStore found, IsFrontEnd 1; "
                                    "options: 11 settings, shadow quality 0, grass distance 3; "
                                    "credits: 3 values, 2 lines; 3D state 0 at item 0"}),
        1)
        << result.mErrors;
    ASSERT_EQ(fLinesWith(result.mErrors, {"children walked"}), 1) << result.mErrors;

    constexpr double cAnchor[3] = {-22.5, -18.0, 50.0};
    int onSlot[7] = {};
    std::istringstream lines(result.mErrors);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::size_t at = line.find("soldier at ");
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at, "soldier at %lf %lf %lf", &x, &y, &z) != 3)
        {
            continue;
        }
        bool placed = false;
        for (int position = -3; position <= 3; ++position)
        {
            const double slot[3] = {cAnchor[0] + 3.0 * position, cAnchor[1],
                                    cAnchor[2] - 2.0 * std::abs(position)};
            if (std::fabs(x - slot[0]) < 0.01 && std::fabs(y - slot[1]) < 0.01 &&
                std::fabs(z - slot[2]) < 0.01)
            {
                ++onSlot[position + 3];
                placed = true;
            }
        }
        EXPECT_TRUE(placed) << line;
    }
    for (int position = -3; position <= 3; ++position)
    {
        EXPECT_GE(onSlot[position + 3], 1) << "no soldier on the slot at " << position << "\n"
                                           << result.mErrors;
    }
}

// A player who joins without input plays the development level with a HUD, which the level's
// script shows a second in: the HUD movie hears "tInGameRoot.fShowHUD". Five seconds of the
// level are enough (the program closes after 420 frames).
TEST(GameProgram, TheDevLevelsScriptShowsAJoinedPlayersHud)
{
    const tGameTree tree;
    const TestSupport::tChildResult result = fRunSampleTree(
        tree, {{"join.ini", "Debug_Players_JoinWithoutInput = 1\n" + cWithoutPostEffects}}, "420");
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors,
                         {"HUD gui/flash/ingameroot.swf of player 0: tInGameRoot.fShowHUD received"}),
              1)
        << result.mErrors;
}

// The development level's windmill turns its sails once a second on its skeleton, and each turn
// its animation's "creak" event, half a second in, reaches the windmill's entity and its simple
// animated logic (which leaves it unhandled). The match lasts more than three seconds, which give
// at least three creaks, and a second run of the program gives the same lines.
TEST(GameProgram, TheDevLevelsWindmillCreaksTheSameInEveryRun)
{
    std::vector<std::string> runs;
    for (int run = 0; run < 2; ++run)
    {
        const tGameTree tree;
        const TestSupport::tChildResult result =
            fRunSampleTree(tree, {{"anim.ini", "Debug_Anim_LogKeyFrameEvents = 1\n"}, cNoDrawingFile});
        EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
        std::string events;
        std::istringstream lines(result.mErrors);
        for (std::string line; std::getline(lines, line);)
        {
            // The windmill's events; the footsteps of the level's wave go to its soldiers.
            if (line.find("Key-frame event") != std::string::npos &&
                line.find("'dev_windmill'") != std::string::npos)
            {
                EXPECT_EQ(line, "Key-frame event 'creak' (type 7, 0.500 s) to 'dev_windmill': not handled");
                events += line + "\n";
            }
        }
        EXPECT_GE(fLinesWith(events, {"creak"}), 3) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
        runs.push_back(events);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// The dev level's truck links the audio logic of its exhaust to its own sound as it spawns (its
// script's "LinkChildAudioLogics"(1, 0)). With Debug_Audio_Spam_HandleEvent every post is told:
// the truck's spawn sound (0x857A0422), posted as its source is made, reaches the truck alone;
// every later event posted on the truck is told next on the exhaust's source ("AudioLogic"),
// which posts nothing of its own.
TEST(GameProgram, TheDevTrucksExhaustSoundsWithTheTruck)
{
    const tGameTree tree;
    const TestSupport::tChildResult result =
        fRunSampleTree(tree, {{"audio.ini", "Debug_Audio_Spam_HandleEvent = 1\n"}, cNoDrawingFile});
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    // The event and the source of each post on the truck or its exhaust, in order.
    std::vector<std::pair<std::string, std::string>> posts;
    std::istringstream lines(result.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        const std::string start = "Sound event ";
        const std::size_t on = line.find(" on '");
        const std::size_t end = on == std::string::npos ? on : line.find("': ", on);
        if (!line.starts_with(start) || end == std::string::npos)
        {
            continue;
        }
        const std::string source = line.substr(on + 5, end - on - 5);
        if (source == "DEV_TRUCK" || source == "AudioLogic")
        {
            posts.emplace_back(line.substr(start.size(), 10), source);
        }
    }
    int spawns = 0;
    int shared = 0;
    for (std::size_t i = 0; i < posts.size(); ++i)
    {
        ASSERT_EQ(posts[i].second, "DEV_TRUCK") << "the exhaust only follows the truck: post " << i;
        if (posts[i].first == "0x857A0422")
        {
            ++spawns;
            continue;
        }
        ASSERT_LT(i + 1, posts.size());
        EXPECT_EQ(posts[i + 1], std::make_pair(posts[i].first, std::string("AudioLogic"))) << i;
        ++i;
        ++shared;
    }
    EXPECT_EQ(spawns, 1) << result.mErrors;
    EXPECT_GE(shared, 1) << result.mErrors;
}

// On the build's sample sound banks the music is heard: SDL's disk driver writes what the audio
// device plays into a file. The music is a looping 220 Hz tone of amplitude 6000.
TEST(GameProgram, TheMusicIsHeardOnTheBuiltSoundBanks)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    fs::copy(GAV_AUDIO_DATA, tree.fRoot() / "audio", fs::copy_options::recursive);
    const fs::path played = tree.fRoot() / "device.raw";
    tree.fWrite("audio.ini", "Debug_Log_Flags_Audio = 1\n");
    const TestSupport::tChildResult result = tree.fRun(
        {"GAVROLT_HEADLESS_CLOSE_FRAMES=60", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played.string()});
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"no sound device"}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"sound banks"}), 0) << result.mErrors;
#ifdef GAV_WITH_SDL2
    // Voice chat's devices sit on the sound's driver: its "Default" microphone at least.
    EXPECT_EQ(fLinesWith(result.mErrors, {"Voice chat has "}), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Voice chat has 0 "}), 0) << result.mErrors;
    std::ifstream in(played, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    // The left channel without the silence the device plays while it waits for the game (runs
    // of 16 or more zero frames; the tone itself never holds zero that long).
    std::vector<std::int16_t> left;
    std::size_t zeros = 0;
    for (std::size_t at = 0; at + 1 < samples.size(); at += 2)
    {
        zeros = samples[at] == 0 && samples[at + 1] == 0 ? zeros + 1 : 0;
        left.push_back(samples[at]);
        if (zeros == 16)
        {
            left.resize(left.size() - 16);
        }
        else if (zeros > 16)
        {
            left.pop_back();
        }
    }
    // At least a third of a second of the 60 frames' second of music reached the device. The
    // front end's entry sound (0.1 s of 5200 Hz, amplitude 2000) sounds over its start: the
    // music is read as its tone, in each window of 2400 frames (11 whole cycles of 220 Hz) of the
    // first 16000, at 6000 within 10 (the entry tone leaks at most 5 into it).
    ASSERT_GE(left.size(), 16000u) << bytes.size() << " bytes played";
    for (std::size_t at = 0; at + 2400 <= 16000; at += 2400)
    {
        EXPECT_NEAR(fToneAmplitude(left, at, 2400, 220.0), 6000.0, 10.0) << "the window from " << at;
    }
#else
    EXPECT_FALSE(fs::exists(played)) << "built without SDL2, no device plays";
#endif
}
} // namespace

namespace
{
// The wave lines of a run (the "WaveList" log group), in their order, without the lines of units
// that leave after reaching the goal box: those come as their fade-out ends, which the match's
// end can cut short.
std::vector<std::string> fWaveLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if ((line.starts_with("Wave ") || line.starts_with("Goal box ")) &&
            line.find("reached the goal box") == std::string::npos)
        {
            lines.push_back(line);
        }
    }
    return lines;
}

// The main road of the development level, run twice: its script adds the level table's wave
// list, whose three waves of 3, 5 and 8 soldiers each ready and wait, then launch in turn from the
// spawn generator "gen_north"; the third wave's continuation, the truck, launches with it and
// comes out after its last soldier. The units walk (and drive) the generator's exit and the road
// with its bend into the goal box's zone. The player bot's turrets on the road's build sites (a
// rifle of range 8 firing every half second, 50 a hit) destroy a soldier of 50 hit points with
// each hit, the truck of 300 with six; a unit they miss reaches the goal box and takes its 10
// (the unit rows' goal damage) off the box's 100. Once the truck is out the list has sent its
// waves and ends, which the level's script hears, and later that no wave or enemy is left: the
// match is won. How many the turrets destroy depends on when they take their targets, so the run
// checks that they destroy some, that every other unit takes its 10 off the box in turn, and
// that the second run gives the same lines. A trigger volume over the generator's exit tells the
// level's script of each soldier coming out.
TEST(GameProgram, TheDevLevelsWavesMarchTheRoadPastTheBotsTurretsAlikeInTwoRuns)
{
    const int counts[] = {3, 5, 8};
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run)
    {
        const tGameTree tree;
        const TestSupport::tChildResult result = fRunSampleTree(
            tree, {{"waves.ini", "Debug_Log_Flags_WaveList = 1\nDebug_Log_Flags_Simulation = 1\n"},
                   cNoDrawingFile});
        EXPECT_EQ(result.fExitCode(), 0) << "signal " << result.fSignal() << "\n" << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
        const std::vector<std::string> lines = fWaveLines(result.mErrors);
        const auto fCount = [&lines](const std::string& line)
        { return std::count(lines.begin(), lines.end(), line); };
        const auto fAt = [&lines](const std::string& line)
        { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
        ASSERT_FALSE(lines.empty()) << result.mErrors;
        EXPECT_EQ(lines.front(), "Wave launched from gen_north with 0 of 3 units out") << result.mErrors;
        for (const int count : counts)
        {
            const std::string total = std::to_string(count);
            EXPECT_EQ(fCount("Wave launched from gen_north with 0 of " + total + " units out"), 1)
                << result.mErrors;
            for (int unit = 1; unit <= count; ++unit)
            {
                EXPECT_EQ(fCount("Wave unit SOLDIER " + std::to_string(unit) + " of " + total +
                                 " out of gen_north"),
                          1)
                    << result.mErrors;
            }
        }
        // The waves launch in their table's order, each after the one before is out.
        EXPECT_LT(fAt("Wave unit SOLDIER 3 of 3 out of gen_north"),
                  fAt("Wave launched from gen_north with 0 of 5 units out"));
        EXPECT_LT(fAt("Wave unit SOLDIER 5 of 5 out of gen_north"),
                  fAt("Wave launched from gen_north with 0 of 8 units out"));
        // The truck goes with the third wave, and comes out after its soldiers.
        const std::string truckOut = "Wave unit DEV_TRUCK 1 of 1 out of gen_north";
        EXPECT_EQ(fCount("Wave launched from gen_north with 0 of 1 units out"), 1) << result.mErrors;
        EXPECT_EQ(fCount(truckOut), 1) << result.mErrors;
        EXPECT_LT(fAt("Wave launched from gen_north with 0 of 8 units out"),
                  fAt("Wave launched from gen_north with 0 of 1 units out"));
        EXPECT_LT(fAt("Wave unit SOLDIER 8 of 8 out of gen_north"), fAt(truckOut));
        const auto trucks = fCount("Wave unit DEV_TRUCK destroyed");
        EXPECT_LE(trucks, 1) << result.mErrors;
        const auto destroyed = fCount("Wave unit SOLDIER destroyed") + trucks;
        EXPECT_GE(destroyed, 1) << result.mErrors;
        // Soldier or truck, each arrival takes 10 off the box, in turn.
        for (int hit = 1; hit <= 17 - destroyed; ++hit)
        {
            const std::string left = " for 10: " + std::to_string(100 - 10 * hit) + " of 100 hit points left";
            EXPECT_EQ(fLinesWith(result.mErrors, {"Goal box dev_goalbox hit by ", left.c_str()}), 1)
                << result.mErrors;
        }
        EXPECT_EQ(fLinesWith(result.mErrors, {"Goal box dev_goalbox hit by"}), 17 - destroyed)
            << result.mErrors;
        // The list's last wave is out: the list ends, after the truck came out.
        const auto finished = std::find(lines.begin(), lines.end(), "Wave list dev_waves finished");
        EXPECT_EQ(fCount("Wave list dev_waves finished"), 1) << result.mErrors;
        EXPECT_GT(finished - lines.begin(), fAt(truckOut)) << result.mErrors;
        // The level's script hears of the list's end at once, and, once every unit is
        // destroyed or at the goal box, that nothing is left, once, last: the match is won.
        ASSERT_LT(finished + 1, lines.end()) << result.mErrors;
        EXPECT_EQ(*(finished + 1), "Wave script: dev_waves finished") << result.mErrors;
        EXPECT_EQ(fCount("Wave script: no waves or enemies left"), 1) << result.mErrors;
        EXPECT_EQ(lines.back(), "Wave script: no waves or enemies left") << result.mErrors;
        EXPECT_TRUE(result.mOutput.starts_with("won ")) << result.mOutput;
        // Four launches (the waves and the truck's continuation), 17 units out, each destroyed or
        // at the goal box, the list's end, and the script's two lines.
        EXPECT_EQ(lines.size(), 4u + 17u + 17u + 1u + 2u) << result.mErrors;
        runs.push_back(lines);
        // The trigger volume over the generator's exit sees each soldier come out (the generator
        // inside it and the truck are no infantry), and at most as many leave it as came in.
        const auto entered = fLinesWith(result.mErrors, {"Trigger volume dev_gen_watch entered by "});
        EXPECT_EQ(entered, 16) << result.mErrors;
        EXPECT_LE(fLinesWith(result.mErrors, {"Trigger volume dev_gen_watch left by "}), entered)
            << result.mErrors;
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// The sample tree's units table with the goal box's hit points (columns 18 to 22) at 10: the
// first soldier that reaches it ends the match.
std::string fUnitsWithAWeakGoalBox()
{
    return fTableWithCells("unitsshared.tab", "DEV_GOALBOX",
                           {{18, "10"}, {19, "10"}, {20, "10"}, {21, "10"}, {22, "10"}});
}

// The main road with a goal box of 10 hit points, run twice: the soldier that reaches it takes
// its 10, a lethal hit, which the goal box hands to the level (keeping its hit points for the
// end-game, its line saying none are left) and the match ends, lost, which ends the game with
// status 0 and the result line. The second run
// gives the same lines. The rifle reaches 1 metre here (columns 27 to 29), short of the road 3
// metres off the build sites, and the loadout holds its turret alone (without the long gun's
// row): the bot buys nothing, and the first soldier reaches the box.
TEST(GameProgram, AGoalBoxFallingToTheWaveEndsTheMatchAndTheGameAlikeInTwoRuns)
{
    std::vector<Ekr::u8> units;
    std::vector<Ekr::u8> weapons;
    std::string error;
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource(fUnitsWithAWeakGoalBox(), units, error)) << error;
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource(
        fTableWithCells("weapons.tab", "DEV_RIFLE", {{27, "1"}, {28, "1"}, {29, "1"}}), weapons, error))
        << error;
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run)
    {
        const tGameTree tree;
        const TestSupport::tChildResult result = fRunSampleTree(
            tree,
            {{"datatables/unitsshared.tabb", std::string(units.begin(), units.end())},
             {"datatables/weapons.tabb", std::string(weapons.begin(), weapons.end())},
             {"datatables/dev_hero.tabb", GameTests::fCompiledTableWithoutRow("dev_hero.tab", "devLongGun")},
             {"waves.ini", "Debug_Log_Flags_WaveList = 1\n"},
             cNoDrawingFile});
        EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
        const std::vector<std::string> lines = fWaveLines(result.mErrors);
        const auto fAt = [&lines](const std::string& line)
        { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
        const std::string destroyed = "Goal box dev_goalbox destroyed: the match ends";
        const std::string hit = "Goal box dev_goalbox hit by SOLDIER for 10: 0 of 10 hit points left";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), destroyed), 1) << result.mErrors;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), hit), 1) << result.mErrors;
        EXPECT_EQ(fAt(destroyed) + 1, fAt(hit)) << result.mErrors;
        EXPECT_EQ(lines.back(), hit) << "nothing after the match end " << result.mErrors;
        EXPECT_TRUE(result.mOutput.starts_with("lost ")) << result.mOutput;
        EXPECT_TRUE(result.mOutput.ends_with(" kills 0 goalbox 0\n")) << result.mOutput;
        runs.push_back(lines);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// The main road with a quicker turret gun, run twice: the dev rifle shoots every 0.15 s (column
// 65) and lowers its barrel to 60 degrees below level (column 32) instead of 10. The bot's
// turret on the site by the road's first leg, 3 metres off, takes each soldier as it comes its
// way; each hit of 50 destroys one, so the turrets destroy all 16, and the truck after them,
// before any reaches the box: the box is never hit and the level's script hears that nothing
// is left. The second run gives the same lines.
TEST(GameProgram, AQuickTurretGunDestroysTheWholeWaveAsItComesOutAlikeInTwoRuns)
{
    std::vector<Ekr::u8> weapons;
    std::string error;
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource(
        fTableWithCells("weapons.tab", "DEV_RIFLE", {{32, "-60"}, {65, "0.15"}}), weapons, error))
        << error;
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run)
    {
        const tGameTree tree;
        const TestSupport::tChildResult result =
            fRunSampleTree(tree, {{"datatables/weapons.tabb", std::string(weapons.begin(), weapons.end())},
                                  {"waves.ini", "Debug_Log_Flags_WaveList = 1\n"},
                                  cNoDrawingFile});
        EXPECT_EQ(result.fExitCode(), 0) << "signal " << result.fSignal() << "\n" << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
        const std::vector<std::string> lines = fWaveLines(result.mErrors);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Wave unit SOLDIER destroyed"), 16)
            << result.mErrors;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Wave unit DEV_TRUCK destroyed"), 1)
            << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"Goal box dev_goalbox hit by"}), 0) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"reached the goal box"}), 0) << result.mErrors;
        ASSERT_FALSE(lines.empty()) << result.mErrors;
        EXPECT_EQ(lines.back(), "Wave script: no waves or enemies left") << result.mErrors;
        // The first soldier is destroyed before the last comes out.
        const auto firstDestroyed = std::find(lines.begin(), lines.end(), "Wave unit SOLDIER destroyed");
        const auto lastOut =
            std::find(lines.begin(), lines.end(), "Wave unit SOLDIER 8 of 8 out of gen_north");
        EXPECT_LT(firstDestroyed - lines.begin(), lastOut - lines.begin()) << result.mErrors;
        runs.push_back(lines);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// The development level's script without the goal box's registration, so that its soldiers
// stand at the road's end. Empty when the script is not as expected.
std::string fScriptWithoutGoalBox()
{
    std::ifstream in(fs::path(GAV_SAMPLE_DATA_SOURCE) / "levels/dev/dev.nut", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string goalBox = "        RegisterGoalBox(level.FirstChildWithName(\"dev_goalbox\"))\n";
    const std::size_t goalBoxAt = text.find(goalBox);
    if (goalBoxAt == std::string::npos)
    {
        return "";
    }
    text.erase(goalBoxAt, goalBox.size());
    return text;
}

// The development level with one wave of 30 soldiers, a quarter of a second apart, in a long
// match: the game's own time limit is never the end. With its goal box (of 1000 hit points here,
// so that it never falls), each soldier is either destroyed by the bot's turrets or walks the
// road into the zone and scores; without it, the soldiers stand where the road ends, 5 metres
// from the build site north of the road's end, and the bot's turret there destroys every
// one of them as they stand. Either way the match ends once nothing is
// left, which ends the game with status 0 before its frames run out; the run warns of nothing
// the sample tree could avoid.
void fRunThirtySoldiers(const bool withGoalBox)
{
    std::string error;
    std::vector<Ekr::u8> waves;
    std::ifstream wavesIn(fs::path(GAV_SAMPLE_DATA_SOURCE) / "levels/dev/dev_waves.tab", std::ios::binary);
    std::string wavesText{std::istreambuf_iterator<char>(wavesIn), std::istreambuf_iterator<char>()};
    const std::size_t rows = wavesText.find("SOLDIER | gen_north |");
    ASSERT_NE(rows, std::string::npos);
    wavesText.replace(rows, std::string::npos, "SOLDIER | gen_north | | 30 | 0.1 | 0.1 | 0.25 | 0 |\n");
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource(wavesText, waves, error)) << error;
    const std::string units = GameTests::fSturdyDevGoalBoxUnits(error);
    ASSERT_FALSE(units.empty()) << error;
    {
        std::vector<std::pair<std::string, std::string>> files = {
            {"levels/dev/dev_waves.tabb", std::string(waves.begin(), waves.end())},
            {"datatables/unitsshared.tabb", units}};
        if (!withGoalBox)
        {
            const std::string script = fScriptWithoutGoalBox();
            ASSERT_FALSE(script.empty()) << "the level's script changed";
            std::vector<Ekr::u8> image;
            ASSERT_TRUE(Ekr::Tools::fCompileScriptSource(script, "dev.nut", {}, image, error)) << error;
            files.emplace_back("levels/dev/dev.nutb", std::string(image.begin(), image.end()));
        }
        files.insert(files.end(), {{"waves.ini", "Debug_Log_Flags_WaveList = 1\n"}, cNoDrawingFile});
        const tGameTree tree;
        const TestSupport::tChildResult result = fRunSampleTree(tree, files, "6000");
        EXPECT_EQ(result.fExitCode(), 0) << "signal " << result.fSignal() << "\n" << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"preloading the game effect"}), 0) << result.mErrors;
        const std::vector<std::string> lines = fWaveLines(result.mErrors);
        const auto fCount = [&lines](const std::string& line)
        { return std::count(lines.begin(), lines.end(), line); };
        EXPECT_EQ(fLinesWith(result.mErrors, {"Wave unit SOLDIER ", " of 30 out of gen_north"}), 30)
            << result.mErrors;
        const auto destroyed = fCount("Wave unit SOLDIER destroyed");
        const int scored = fLinesWith(result.mErrors, {"Goal box dev_goalbox hit by SOLDIER for 10"});
        EXPECT_EQ(destroyed + scored, 30) << result.mErrors;
        if (withGoalBox)
        {
            EXPECT_GE(destroyed, 1) << result.mErrors;
        }
        else
        {
            EXPECT_EQ(destroyed, 30) << result.mErrors;
        }
        EXPECT_EQ(fCount("Wave script: no waves or enemies left"), 1) << result.mErrors;
        // Ended by the match, long before its 6000 frames of a sixtieth of a second.
        const double stopped = fStoppedAfter(result.mErrors);
        EXPECT_GT(stopped, 0.0) << result.mErrors;
        EXPECT_LT(stopped, 60.0) << result.mErrors;
    }
}

// Each run is a test of its own: a long match is most of a time limit on a slow machine.
TEST(GameProgram, ThirtySoldiersOfTheDevLevelEachFallOrScoreAndTheMatchEndsByItself)
{
    fRunThirtySoldiers(true);
}

TEST(GameProgram, WithoutItsGoalBoxTheDevLevelsThirtySoldiersAreAllDestroyedAsTheyStand)
{
    fRunThirtySoldiers(false);
}

// The lines of the game effects a run plays (`Debug_Effects_PrintNamesWhenPlayed`), in order.
std::vector<std::string> fGameEffectLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (line.starts_with("Game effect '"))
        {
            lines.push_back(line);
        }
    }
    return lines;
}

// The development level's script plays the effects table's "DevSmoke" on the windmill, which
// stands at (0, 0, 8) in the level, once its players' cameras stand at the level's camera point
// (5, 8, -8). The row spawns the smoke's scene (which the level loads with it, so nothing loads on
// the spot) and gives it its "Play_Dev_Smoke" on a source of its own. The run's one player (the
// first local user, joined without input) listens: its camera, at 18.574 from the windmill
// (sqrt(5^2 + 8^2 + 16^2), the windmill in its view), shakes by the row's 0.5 for 0.5 s times
// (1 - 18.574 / 60)^3 = 0.329: 0.165 for 0.165 s; the smoke's scene then shows its particles.
// A second run plays the same effects at the same places in the same order (the soldiers'
// footsteps among them) over the first five seconds of the level (the program closes after 420
// frames), before any soldier reaches the goal box.
TEST(GameProgram, TheDevLevelsScriptPlaysTheSmokeEffectAlikeInTwoRuns)
{
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run)
    {
        const tGameTree tree;
        const TestSupport::tChildResult result =
            fRunSampleTree(tree,
                           {{"fx.ini", "Debug_Effects_PrintNamesWhenPlayed = 1\n"
                                       "Debug_Players_JoinWithoutInput = 1\n" +
                                           cWithoutPostEffects},
                            {"waves.ini", "Debug_Log_Flags_WaveList = 1\n"}},
                           "420");
        EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"Resources_Errors_Spawn"}), 0) << result.mErrors;
        const std::vector<std::string> lines = fGameEffectLines(result.mErrors);
        const auto fAt = [&lines](const std::string& line)
        { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
        const std::string played =
            "Game effect 'DevSmoke' played on 'dev_windmill': effects\\dev_smoke.ekrml at "
            "(0.000, 0.000, 8.000), sound Play_Dev_Smoke";
        const std::string shakes =
            "Game effect 'DevSmoke' shakes the camera of listener 0 by 0.165 for 0.165 s";
        const std::string particles = "Game effect 'DevSmoke' on 'dev_windmill' shows its first particles";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), played), 1) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"Game effect 'DevSmoke'"}), 3) << result.mErrors;
        EXPECT_EQ(fAt(played) + 1, fAt(shakes)) << result.mErrors;
        EXPECT_LT(fAt(shakes), fAt(particles)) << result.mErrors;
        EXPECT_LT(fAt(particles), std::ssize(lines)) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"Goal box dev_goalbox hit by"}), 0) << result.mErrors;
        runs.push_back(lines);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// The development level on the build's sound banks, in real time, with SDL's disk driver writing
// what the device plays into a file: the smoke's puff (880 Hz, amplitude 8000, 0.1 s), the
// turret rifle's shots (1320 Hz, amplitude 4000, 0.05 s each) and its bullets' ends (640 Hz,
// amplitude 3000, 0.05 s each) are heard beside the music (220 Hz). The tones lie on whole
// cycles of a 1200-sample window (22, 33 and 16 cycles); the loudest window of each holds at
// least half its amplitude (a device that ran dry while the level loaded may cut a tone in two)
// and at most its amplitude and what the other sounds can leak into it. A piece of a sine of
// amplitude A lying d cycles away leaks at most A / (n sin(pi d / n)) into the window of n samples,
// and as much again from -d: the music (6000, 5.5 cycles, never whole) and the other two tones,
// which start and stop inside windows, add at most 509 at 880 Hz, 473 at 1320 Hz and 864 at
// 640 Hz; the UI's eleven tones (amplitude 2000, 0.1 s each, 50 to 150 cycles; the level's entry,
// the strategy camera and the goal box play some of them) at most 175, 204 and 167 more. The shots and the
// bullets' ends are of the bot's turrets, one on each of the level's four build sites at most, which fire
// together at one target (the third wave's truck lives long enough for it): as many of one tone as there are
// turrets can sound in one window. The puff, the shots and the bullets' ends are placed sounds,
// but nobody plays this run: with no listener placed they are heard unpanned at full level.
TEST(GameProgram, TheDevLevelsSmokeClicksAndItsTurretAndBulletsAreHeard)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    fs::copy(GAV_AUDIO_DATA, tree.fRoot() / "audio", fs::copy_options::recursive);
    tree.fWrite("spawnchecks.ini", "Resources_Errors_SpawnWhileStillLoading = \"None\"\n");
    tree.fWrite(cNoDrawingFile.first, cNoDrawingFile.second);
    const fs::path played = tree.fRoot() / "device.raw";
    const TestSupport::tChildResult result =
        tree.fRun({"GAVROLT_HEADLESS_CLOSE_FRAMES=6000", "SDL_AUDIODRIVER=disk",
                   "SDL_DISKAUDIOFILE=" + played.string()});
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"no sound device"}), 0) << result.mErrors;
#ifdef GAV_WITH_SDL2
    const std::vector<std::int16_t> left = fPlayedLeftChannel(played);
    constexpr std::size_t cWindow = 1200;
    double click = 0.0;
    double shot = 0.0;
    double end = 0.0;
    for (std::size_t at = 0; at + cWindow <= left.size(); at += cWindow / 4)
    {
        click = std::max(click, fToneAmplitude(left, at, cWindow, 880.0));
        shot = std::max(shot, fToneAmplitude(left, at, cWindow, 1320.0));
        end = std::max(end, fToneAmplitude(left, at, cWindow, 640.0));
    }
    EXPECT_GE(click, 4000.0) << left.size() << " frames played";
    EXPECT_LE(click, 8000.0 + 509.0 + 175.0);
    constexpr double cTurrets = 4.0;
    EXPECT_GE(shot, 2000.0) << left.size() << " frames played";
    EXPECT_LE(shot, cTurrets * 4000.0 + 473.0 + 204.0);
    EXPECT_GE(end, 1500.0) << left.size() << " frames played";
    EXPECT_LE(end, cTurrets * 3000.0 + 864.0 + 167.0);
#else
    EXPECT_FALSE(fs::exists(played)) << "built without SDL2, no device plays";
#endif
}

// The development smoke's puff (880 Hz, amplitude 8000, 0.1 s, falling silent 60 away) is heard
// from the windmill it plays on, at (0, 0, 8), by the run's one player (joined without input,
// the music off), whose camera stands at the level's camera point (5, 8, -8) as it plays (18.574
// away: the effect's camera shake says so) and then draws back to about 47 away, facing +z
// without a roll. The game's x runs to the screen's left (its view looks along +z with +x on the
// left), so the windmill, 5 towards -x, is on the listener's right: with x = 5 / d the sine of
// its angle off the listener's front, the right channel carries tan((1 + x) pi / 4) times the
// left (the constant-power pan): 1.567 at the camera point (x 5.2 / 18.574, the shake moving the
// camera by up to 0.2), 1.171 from 50 away (x 0.1); and at most 8000 sin(1.28 pi / 4) (1 - 18.574
// / 60) = 4661. How far the camera has turned and drawn back as the puff plays depends on the
// frames' pace (a sanitizer build, loaded, hears it at 1.11-1.13 with the right near 4680), so
// the test holds what every pace gives: louder on the right than on the left, beyond the
// measure's noise, at most the 1.567 of the camera point, and no louder than one channel at full
// pan from the nearest the shake brings the camera, 8000 (1 - 18.374 / 60) = 5550. The old mix
// played the puff unpanned at 8000 on both channels. The loudest
// window of the right channel (1200 samples, 22 whole cycles, in the puff) is read in both; a UI
// tone sounding with it would leak at most 23 into either (the nearest, 2000 Hz, lies 28 cycles
// away), which the bounds leave room for.
TEST(GameProgram, TheDevLevelsSmokeIsHeardFromTheWindmillsSide)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    fs::copy(GAV_AUDIO_DATA, tree.fRoot() / "audio", fs::copy_options::recursive);
    tree.fWrite("spawnchecks.ini", "Resources_Errors_SpawnWhileStillLoading = \"None\"\n");
    tree.fWrite(cNoDrawingFile.first, cNoDrawingFile.second);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\nDebug_SoundSystem_DisableMusic = 1\n"
                            "Debug_Effects_PrintNamesWhenPlayed = 1\n");
    const fs::path played = tree.fRoot() / "device.raw";
    const TestSupport::tChildResult result =
        tree.fRun({"GAVROLT_HEADLESS_CLOSE_FRAMES=420", "SDL_AUDIODRIVER=disk",
                   "SDL_DISKAUDIOFILE=" + played.string()});
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"no sound device"}), 0) << result.mErrors;
    ASSERT_EQ(fLinesWith(result.mErrors,
                         {"Game effect 'DevSmoke' played on 'dev_windmill': effects\\dev_smoke.ekrml "
                          "at (0.000, 0.000, 8.000), sound Play_Dev_Smoke"}),
              1)
        << result.mErrors;
    ASSERT_EQ(fLinesWith(result.mErrors, {"Game effect 'DevSmoke' shakes the camera of listener 0 by 0.165"}),
              1)
        << result.mErrors;
#ifdef GAV_WITH_SDL2
    const std::vector<std::int16_t> left = fPlayedChannel(played, 0);
    const std::vector<std::int16_t> right = fPlayedChannel(played, 1);
    constexpr std::size_t cWindow = 1200;
    double loudestRight = 0.0;
    double itsLeft = 0.0;
    for (std::size_t at = 0; at + cWindow <= right.size(); at += cWindow / 4)
    {
        const double amplitude = fToneAmplitude(right, at, cWindow, 880.0);
        if (amplitude > loudestRight)
        {
            loudestRight = amplitude;
            itsLeft = fToneAmplitude(left, at, cWindow, 880.0);
        }
    }
    ASSERT_GE(loudestRight, 1000.0) << right.size() << " frames played";
    EXPECT_LE(loudestRight, 5550.0 + 23.0);
    EXPECT_GE(loudestRight / itsLeft, 1.05) << loudestRight << " on the right, " << itsLeft << " on the left";
    EXPECT_LE(loudestRight / itsLeft, 1.6) << loudestRight << " on the right, " << itsLeft << " on the left";
#else
    EXPECT_FALSE(fs::exists(played)) << "built without SDL2, no device plays";
#endif
}
} // namespace
