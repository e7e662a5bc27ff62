// Recorded levels played again by the program itself (`--replay FILE`): the dev level's match of
// the player bot and the skirmish of its hero bot, recorded headless, and a person's match in
// the game's window (on an X display of its own, input injected through it), each played back
// with the same state-hash lines and result line as its recording; a rewound match's two files
// each on their own. A recording holds one frame for each tick of its level's play (1/30 s a
// tick) after the few frames of its load screen's end, one file per level; a replay with one
// input changed names the frame it differs at and ends with status 4; a damaged replay file is
// refused with its reason and status 2 before the game starts.
//
// The replay files are read here with a reader of their layout of our own (ReplayFile.hpp).

#include "GameTree.hpp"
#include "ReplayFile.hpp"
#ifdef GAV_REPLAY_WINDOW_TEST
#include "GameWindow.hpp"
#endif

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using GameTests::tGameTree;
using GameTests::tReplayFile;

using GameTests::cRecordBytes;

std::string fReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void fWriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// One run's result line, its level's game time and its hash lines.
struct tRun
{
    TestSupport::tChildResult mResult;
    std::string mResultLine;
    double mLevelTime = -1.0;
    std::vector<std::string> mHashes;
};

tRun fRead(TestSupport::tChildResult result)
{
    tRun run;
    run.mResult = std::move(result);
    run.mResultLine = run.mResult.mOutput;
    std::smatch time;
    if (std::regex_search(run.mResultLine, time, std::regex(" time ([0-9]+\\.[0-9]{2}) ")))
    {
        run.mLevelTime = std::stod(time[1]);
    }
    std::istringstream lines(run.mResult.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.starts_with("State hash at "))
        {
            run.mHashes.push_back(line);
        }
    }
    return run;
}

// The level's ticks, counted from its game time at the match's end (two decimals, ticks of
// 1/30 s: a tick is 0.033 s, more than the rounding).
std::size_t fTicks(double levelTime)
{
    return static_cast<std::size_t>(std::lround(levelTime * 30.0));
}

// The frames a run recorded into the file, as its log line says ("Replay r_x.rply: N frames of x
// recorded"); 0 without the line.
std::size_t fRecordedFrames(const tRun& run, const std::string& name)
{
    std::smatch frames;
    const std::regex line("Replay " + std::regex_replace(name, std::regex("\\."), "\\.") +
                          ": ([0-9]+) frames of [a-z_]+ recorded");
    return std::regex_search(run.mResult.mErrors, frames, line) ? std::stoul(frames[1]) : 0;
}

// A recording holds a frame for each tick of its level's play, and before them the frames of the
// load screen's end, behind which the level stands still (a few).
void fExpectAFrameATick(std::size_t frames, double levelTime, const std::string& what)
{
    EXPECT_GE(frames, fTicks(levelTime)) << what;
    EXPECT_LE(frames, fTicks(levelTime) + 30) << what;
}

// A headless run of the tree's program, with its hash lines, until the match ends it.
TestSupport::tChildResult fHeadless(const tGameTree& tree, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"--headless", "--fast", "--state-hash"});
    return tree.fRunWith(arguments, {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
}

const std::string cRecord = "Game_Record = 1\nGame_Record_Sync = 1\n";

// The sample tree with the world left undrawn and recordings on.
void fSampleTreeThatRecords(const tGameTree& tree)
{
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    tree.fWrite("record.ini", cRecord);
}

// Played back from a folder of its own (with the sync file beside it), recordings off: the same
// hash lines one for one, the same result line, every frame played and checked.
void fExpectPlaysBackAsRecorded(const tGameTree& tree, const tRun& recorded, const fs::path& file,
                                std::vector<std::string> arguments, const std::string& level)
{
    arguments.insert(arguments.end(), {"--replay", file.string()});
    const tRun played = fRead(fHeadless(tree, arguments));
    EXPECT_EQ(played.mResult.fExitCode(), 0) << played.mResult.mErrors;
    EXPECT_EQ(played.mResultLine, recorded.mResultLine);
    EXPECT_EQ(played.mHashes, recorded.mHashes);
    const std::string frames = std::to_string(fRecordedFrames(recorded, file.filename().string()));
    EXPECT_EQ(GameTests::fLinesWith(played.mResult.mErrors,
                                    {("Replay " + file.filename().string() + ": " + frames + " of " + frames +
                                      " frames of " + level + " played, every one as recorded")
                                         .c_str()}),
              1)
        << played.mResult.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(played.mResult.mErrors, {"rror"}), 0) << played.mResult.mErrors;
}

// A recording of the level in the tree's root, moved to a folder of its own with its sync file:
// one stream per player, one frame per tick of the level.
tReplayFile fTakeRecording(const tGameTree& tree, const tRun& recorded, const std::string& name,
                           const fs::path& to, std::size_t streams)
{
    const fs::path file = tree.fRoot() / name;
    const std::optional<tReplayFile> parsed = tReplayFile::fParse(fReadFile(file));
    EXPECT_TRUE(parsed) << file;
    if (!parsed)
    {
        return {};
    }
    EXPECT_EQ(parsed->mStreams.size(), streams) << name;
    const std::size_t frames = fRecordedFrames(recorded, name);
    fExpectAFrameATick(frames, recorded.mLevelTime, name + ": " + recorded.mResultLine);
    for (const auto& stream : parsed->mStreams)
    {
        EXPECT_EQ(stream.size(), frames) << name << ": " << recorded.mResultLine;
    }
    EXPECT_TRUE(fs::exists(tree.fRoot() / (name + ".sync"))) << name;
    fs::create_directories(to);
    fs::rename(file, to / name);
    fs::rename(tree.fRoot() / (name + ".sync"), to / (name + ".sync"));
    return *parsed;
}

// The player bot's match on the dev level and its hero bot's skirmish, each recorded and played
// back. Each level of the run has a file of its own (the front end's beside the level's); the
// bot's seat is the one stream, and its records carry what the bot did: the dev level's
// purchases (a record each), the skirmish hero's sticks (most frames). The hash lines come back
// one for one.
TEST(GameReplay, TheBotsMatchesPlayBackAsRecorded)
{
    const struct
    {
        std::vector<std::string> mArguments;
        const char* mLevel;
        std::size_t mAtLeastNonZero;
    } levels[] = {{{}, "dev_level", 2}, {{"--level", "skirmish_level"}, "skirmish_level", 300}};
    for (const auto& level : levels)
    {
        const tGameTree tree;
        fSampleTreeThatRecords(tree);
        const tRun recorded = fRead(fHeadless(tree, level.mArguments));
        ASSERT_EQ(recorded.mResult.fExitCode(), 0) << recorded.mResult.mErrors;
        ASSERT_GT(recorded.mLevelTime, 5.0) << recorded.mResultLine;
        EXPECT_GE(recorded.mHashes.size(), 5u);
        const std::string name = std::string("r_") + level.mLevel + "_0.rply";
        const std::optional<tReplayFile> frontEnd =
            tReplayFile::fParse(fReadFile(tree.fRoot() / "r_frontend_start_0.rply"));
        ASSERT_TRUE(frontEnd) << "the front end's recording";
        EXPECT_NE(frontEnd->mText.find("-sessionName frontend_start "), std::string::npos) << frontEnd->mText;
        const tReplayFile file = fTakeRecording(tree, recorded, name, tree.fTree() / "replays", 1);
        EXPECT_NE(file.mText.find(std::string("-sessionName ") + level.mLevel + " -userName 0 -syncFile "),
                  std::string::npos)
            << file.mText;
        // A level of one machine keeps the first layout, which older programs read.
        EXPECT_EQ(file.mText.find("-layout"), std::string::npos) << file.mText;
        // The start record, and how the level began: afresh, not paused.
        ASSERT_EQ(file.mBlobs.size(), 2u);
        EXPECT_EQ(file.mBlobs[1], std::string(8, '\0'));
        ASSERT_EQ(file.mStreams.size(), 1u);
        EXPECT_GE(file.fNonZeroRecords(0), level.mAtLeastNonZero);

        fs::remove(tree.fRoot() / "record.ini");
        fExpectPlaysBackAsRecorded(tree, recorded, tree.fTree() / "replays" / name, {}, level.mLevel);
    }
}

// The rewind field's match recorded with nobody playing: the bombing run kills the raider, the
// level lets its point be written (270 ticks of 1/60 s after the kill, the raider being gone by
// tick 113 or so), the point is written and the script, pausing the level, rewinds to it; the
// level loads from the point's save and plays 90 ticks more to its win. Each level of the run
// has its file: the first plays back through the rewind to the level's reload, the second from
// the point's save (its recording holds the save and the match's time before it); each plays
// every frame as recorded, status 0, and the second prints the recording's result line, whose
// time is the whole match's: the play before the rewind counts. The match's seconds before are
// the rewind's date, the tick that asked for it: the second wave's launch writes the point at
// 1 + 0.5 + 10 + 0.5 = 12 s of its list's timings, which the script sees at that tick, within
// a frame of the recording's 1/30 s that ends after it.
TEST(GameReplay, ARewoundMatchPlaysBackThroughItsRewindAndFromItsPoint)
{
    const tGameTree tree;
    fSampleTreeThatRecords(tree);
    const tRun recorded = fRead(fHeadless(tree, {"--level", "proving_rewind"}));
    ASSERT_EQ(recorded.mResult.fExitCode(), 0) << recorded.mResult.mErrors;
    ASSERT_EQ(recorded.mResultLine.rfind("won ", 0), 0u) << recorded.mResultLine;
    EXPECT_GT(recorded.mLevelTime, (113.0 + 270.0 + 90.0) / 60.0) << recorded.mResultLine;
    fs::remove(tree.fRoot() / "record.ini");
    const struct
    {
        const char* mName;
        bool mFromSave;
    } files[] = {{"r_proving_rewind_0.rply", false}, {"r_proving_rewind-2_0.rply", true}};
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.mName);
        const fs::path folder = tree.fTree() / "replays" / file.mName;
        fs::create_directories(folder);
        fs::rename(tree.fRoot() / file.mName, folder / file.mName);
        fs::rename(tree.fRoot() / (std::string(file.mName) + ".sync"),
                   folder / (std::string(file.mName) + ".sync"));
        const std::optional<tReplayFile> parsed = tReplayFile::fParse(fReadFile(folder / file.mName));
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->mBlobs.size(), 2u);
        // Flags (bit 0: paused), the match's seconds before (none for the first), the save.
        EXPECT_EQ(parsed->mBlobs[1].size() > 8, file.mFromSave);
        EXPECT_EQ(parsed->mBlobs[1].substr(4, 4) == std::string(4, '\0'), !file.mFromSave);
        if (file.mFromSave && parsed->mBlobs[1].size() >= 8)
        {
            std::uint32_t bits = 0;
            for (int i = 0; i < 4; ++i)
            {
                bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(parsed->mBlobs[1][4 + i]))
                        << (8 * i);
            }
            // The level clock is a sum of single-precision steps: 12 s within its drift.
            EXPECT_NEAR(std::bit_cast<float>(bits), 12.0f, 1e-3f) << "the rewind's date";
        }
        const std::size_t frames = fRecordedFrames(recorded, file.mName);
        ASSERT_GT(frames, 0u) << recorded.mResult.mErrors;
        EXPECT_EQ(parsed->fFrames(), frames);

        const tRun played = fRead(fHeadless(tree, {"--replay", (folder / file.mName).string()}));
        EXPECT_EQ(played.mResult.fExitCode(), 0) << played.mResult.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(
                      played.mResult.mErrors,
                      {("Replay " + std::string(file.mName) + ": " + std::to_string(frames) + " of " +
                        std::to_string(frames) + " frames of proving_rewind played, every one as recorded")
                           .c_str()}),
                  1)
            << played.mResult.mErrors;
        EXPECT_EQ(played.mResultLine, file.mFromSave ? recorded.mResultLine : "");
        EXPECT_EQ(GameTests::fLinesWith(played.mResult.mErrors, {"rror"}), 0) << played.mResult.mErrors;
    }
}

// The bot's first purchase on the dev level taken out of its record: the replay says at which
// frame it differs from its recording (that record's, counted from 1), with the report of the two
// frames and a desync file beside it, and ends with status 4; the hash lines it printed are the
// recording's first ones. Without the sync file it says that its match goes unchecked and plays
// the match the changed record makes: the bot does what the file says, not what it would do.
// Damaged files (cut short, counts that claim more than the file holds,
// a start record that lies, bytes of no replay) are refused with their reason and status 2, the
// game not started; one whose level the tables lack ends once another level comes in its place.
TEST(GameReplay, AChangedOrDamagedReplayIsNamedNeverPlayedAsIfRecorded)
{
    const tGameTree tree;
    fSampleTreeThatRecords(tree);
    const tRun recorded = fRead(fHeadless(tree, {}));
    ASSERT_EQ(recorded.mResult.fExitCode(), 0) << recorded.mResult.mErrors;
    const fs::path folder = tree.fTree() / "replays";
    const tReplayFile file = fTakeRecording(tree, recorded, "r_dev_level_0.rply", folder, 1);
    ASSERT_EQ(file.mStreams.size(), 1u);
    fs::remove(tree.fRoot() / "record.ini");
    const std::string bytes = fReadFile(folder / "r_dev_level_0.rply");

    std::size_t frame = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < file.mStreams[0].size() && frame == 0; ++i)
    {
        if (file.mStreams[0][i].second.find_first_not_of('\0') != std::string::npos)
        {
            frame = i + 1;
            at = file.mStreams[0][i].first;
        }
    }
    ASSERT_NE(frame, 0u);
    std::string changed = bytes;
    for (std::size_t i = 0; i < cRecordBytes; ++i)
    {
        changed[at + i] = '\0';
    }
    const fs::path changedFolder = tree.fTree() / "changed";
    fWriteFile(changedFolder / "r_dev_level_0.rply", changed);
    fs::copy_file(folder / "r_dev_level_0.rply.sync", changedFolder / "r_dev_level_0.rply.sync");
    const tRun played = fRead(fHeadless(tree, {"--replay", (changedFolder / "r_dev_level_0.rply").string()}));
    EXPECT_EQ(played.mResult.fExitCode(), 4) << played.mResult.mErrors;
    EXPECT_EQ(
        GameTests::fLinesWith(played.mResult.mErrors,
                              {("gavrolt: the replay r_dev_level_0.rply does not play as it was recorded: "
                                "its match differs from the recorded one at frame " +
                                std::to_string(frame) + " of " + std::to_string(file.fFrames()))
                                   .c_str()}),
        1)
        << played.mResult.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(played.mResult.mErrors, {"Frames failed comparison:"}), 1)
        << played.mResult.mErrors;
    EXPECT_EQ(played.mResultLine, "") << "the match is not played to an end";
    ASSERT_LE(played.mHashes.size(), recorded.mHashes.size());
    EXPECT_LT(played.mHashes.size(), recorded.mHashes.size());
    EXPECT_TRUE(std::equal(played.mHashes.begin(), played.mHashes.end(), recorded.mHashes.begin()));
    bool desync = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(changedFolder))
    {
        desync = desync || entry.path().extension() == ".desync";
    }
    EXPECT_TRUE(desync);

    const fs::path uncheckedFolder = tree.fTree() / "unchecked";
    fWriteFile(uncheckedFolder / "r_dev_level_0.rply", changed);
    const tRun unchecked =
        fRead(fHeadless(tree, {"--replay", (uncheckedFolder / "r_dev_level_0.rply").string()}));
    EXPECT_EQ(unchecked.mResult.fExitCode(), 0) << unchecked.mResult.mErrors;
    EXPECT_EQ(
        GameTests::fLinesWith(unchecked.mResult.mErrors,
                              {"WARNING: the replay r_dev_level_0.rply is played without checking its match: "
                               "its sync file r_dev_level_0.rply.sync cannot be read"}),
        1)
        << unchecked.mResult.mErrors;
    EXPECT_NE(unchecked.mHashes, recorded.mHashes);

    const auto u32 = [](std::uint32_t value)
    {
        std::string text(4, '\0');
        for (int i = 0; i < 4; ++i)
        {
            text[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        return text;
    };
    const std::string header = bytes.substr(0, 4 + file.mText.size() + 1);
    std::string lyingRecord = bytes;
    // The start record's player count, its third word.
    lyingRecord[header.size() + 8 + 8] = static_cast<char>(0x7F);
    std::mt19937 random(220);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise)
    {
        c = static_cast<char>(random());
    }
    const struct
    {
        const char* mName;
        std::string mBytes;
        const char* mReason;
    } damaged[] = {
        {"cut.rply", bytes.substr(0, bytes.size() - 100), "it is damaged: its frame chunk "},
        {"text.rply", u32(0x7FFFFFFFu) + "-machineCount 1", "its header claims 2147483647 bytes of text"},
        {"blob.rply", header + u32(1) + u32(0xFFFFFFF0u) + std::string(64, 'x'),
         "its data block 0 claims more"},
        {"blobs.rply", header + u32(0x40000000u), "its table claims 1073741824 data blocks"},
        {"streams.rply", header + u32(0) + u32(0x7FFFFFF0u) + u32(0), "claims 2147483632 input streams"},
        {"record.rply", lyingRecord, "its start record is damaged"},
        {"noise.rply", noise, ""},
        {"empty.rply", "", "it ends inside its header"},
    };
    for (const auto& bad : damaged)
    {
        const fs::path path = tree.fTree() / "damaged" / bad.mName;
        fWriteFile(path, bad.mBytes);
        const TestSupport::tChildResult result = fHeadless(tree, {"--replay", path.string()});
        EXPECT_EQ(result.fExitCode(), 2) << bad.mName << "\n" << result.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(result.mErrors,
                                        {("gavrolt: --replay " + path.string() + ": ").c_str(), bad.mReason}),
                  1)
            << bad.mName << "\n"
            << result.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(result.mErrors, {"game root"}), 0)
            << bad.mName << ": the game started";
    }

    // A whole file whose level is a row the table lacks (far past its last, which new levels
    // move): the front end asks for it, a level without a map comes in its place, and the replay
    // ends there with status 4.
    std::string otherRow = bytes;
    // The start record: three words, the player's sixteen bytes, the map type, then the row.
    otherRow[header.size() + 8 + 12 + 16 + 4] = 99;
    const fs::path rowFile = tree.fTree() / "row" / "r_dev_level_0.rply";
    fWriteFile(rowFile, otherRow);
    const TestSupport::tChildResult row = fHeadless(tree, {"--replay", rowFile.string()});
    EXPECT_EQ(row.fExitCode(), 4) << row.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(row.mErrors,
                                    {"the level it recorded, dev_level (table 5, row 99), did not start"}),
              1)
        << row.mErrors;
}

// The command line: the help lists --replay; a file that is none, or a replay with the options
// that choose another level, end with status 2 and one line.
TEST(GameReplay, TheCommandLineNamesReplaysAndTheirFaults)
{
    const tGameTree tree;
    const TestSupport::tChildResult help = tree.fRunWith({"--help"});
    EXPECT_EQ(GameTests::fLinesWith(help.mOutput, {"  --replay FILE "}), 1) << help.mOutput;
    tree.fWrite("some.rply", "x");
    const std::string file = (tree.fRoot() / "some.rply").string();
    const struct
    {
        std::vector<std::string> mArguments;
        const char* mLine;
    } faults[] = {
        {{"--replay"}, "gavrolt: --replay needs a value (FILE)"},
        {{"--replay", "no such file"}, "gavrolt: --replay is \"no such file\", which is no file"},
        {{"--replay", tree.fRoot().string()}, "which is no file"},
        {{"--replay", file, "--level", "skirmish_level"},
         "gavrolt: --replay plays the level its file recorded"},
        {{"--host", "--replay", file}, "gavrolt: --replay plays the level its file recorded"},
    };
    for (const auto& fault : faults)
    {
        const TestSupport::tChildResult result = tree.fRunWith(fault.mArguments);
        EXPECT_EQ(result.fExitCode(), 2) << fault.mLine << "\n" << result.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(result.mErrors, {fault.mLine}), 1) << result.mErrors;
    }
}

#ifdef GAV_REPLAY_WINDOW_TEST
using GameReplayWindow = GameTests::tWindowTest;

// A person's match in the game's window (320 x 180, frames back to back), with the hash lines:
// the player joins without input, clicks "Play" and points at the road's build site
// "dev_site_south" while the level loads (window 100, 75 with the camera the option file fixes,
// as the window match tests work out), and once the level's HUD shows buys its turret with two
// clicks and upgrades it with U; the match then plays to its end, which ends the run. The recording holds the
// player's gamepad stream and the keyboard's and mouse's: played back headless (at the
// recording's view size) it gives the same purchase, upgrade, hash lines and result line; in a
// window, its first 300 frames give the recording's first hash lines.
TEST_F(GameReplayWindow, APersonsMatchInTheWindowPlaysBackHeadlessAndInAWindow)
{
    const GameTests::tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    // The world is drawn: the wait for the HUD reads the saved frames.
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n" + GameTests::cWithoutPostEffects +
                                "Cameras_RTSCam_DistanceMin = 10\nCameras_RTSCam_LookAtHeightMin = 0\n"
                                "Cameras_RTSCam_EyeHeightMin = 14\nCameras_Defaults_RTSFOV = 60\n");
    tree.fWrite("record.ini", cRecord);
    const fs::path frames = tree.fTree() / "frames";
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--fast", "--size", "320x180", "--state-hash", "--log", "Input",
                          "--save-frames", frames.string(), "--save-every", "5"},
                         {"DISPLAY=" + xvfb.fDisplay()});
    bool hud = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
        std::optional<GameTests::tWindowInfo> window = GameTests::fAwaitWindow(xvfb.fDisplay(), title);
        if (!window)
        {
            return;
        }
        GameTests::fWaitForFrameAfter(frames, GameTests::fWaitForFrameAfter(frames, {}));
        window = GameTests::fFindWindow(xvfb.fDisplay(), title);
        if (!window)
        {
            return;
        }
        const GameTests::tAtTheWindow person(xvfb.fDisplay(), *window, frames);
        person.fFocus();
        // "Play" (the stage's 640, 395), then the pointer to the site while the level loads.
        person.fMoveTo(160, 180 * 395 / 720);
        person.fClick();
        person.fMoveTo(100, 75);
        const auto deadline = TestSupport::fTestDeadline();
        fs::path frame = GameTests::fNewestFrame(frames);
        while (!(hud = GameTests::fShowsTheLevelsHud(frame)) && GameTests::tClock::now() < deadline)
        {
            frame = GameTests::fWaitForFrameAfter(frames, frame);
        }
        if (!hud)
        {
            return;
        }
        person.fWaitFrames(45);
        person.fClick();
        GameTests::fClickThePurchaseChoice(person, 100, 75);
        person.fWaitFrames(60);
        person.fKey("u");
    };
    const tRun recorded = fRead(TestSupport::fRunChild(run));
    ASSERT_TRUE(hud) << "the level's HUD never showed\n" << recorded.mResult.mErrors;
    ASSERT_EQ(recorded.mResult.fExitCode(), 0) << recorded.mResult.mErrors;
    const std::string& log = recorded.mResult.mErrors;
    ASSERT_EQ(GameTests::fLinesWith(
                  log, {"Turret DEV_SITE_TURRET built on dev_site_south; the players' money: 100"}),
              1)
        << log;
    ASSERT_EQ(GameTests::fLinesWith(log, {"Turret upgraded by a player; the player's money: 40"}), 1) << log;
    ASSERT_GE(recorded.mHashes.size(), 10u) << log;

    // The file is named after the level and the player's user.
    std::string name;
    for (const fs::directory_entry& entry : fs::directory_iterator(tree.fRoot()))
    {
        const std::string file = entry.path().filename().string();
        name = file.starts_with("r_dev_level_") && file.ends_with(".rply") ? file : name;
    }
    ASSERT_FALSE(name.empty());
    const fs::path folder = tree.fTree() / "replays";
    // The player's stream, then the keyboard's two and the mouse's.
    const tReplayFile file = fTakeRecording(tree, recorded, name, folder, 4);
    ASSERT_EQ(file.mStreams.size(), 4u);
    EXPECT_GT(file.fNonZeroRecords(1), 0u) << "the key U";
    EXPECT_GT(file.fNonZeroRecords(3), 0u) << "the mouse";
    fs::remove(tree.fRoot() / "record.ini");
    fs::remove(tree.fRoot() / "join.ini");
    tree.fWrite("view.ini", GameTests::cNoDrawing +
                                "Cameras_RTSCam_DistanceMin = 10\nCameras_RTSCam_LookAtHeightMin = 0\n"
                                "Cameras_RTSCam_EyeHeightMin = 14\nCameras_Defaults_RTSFOV = 60\n");
    fExpectPlaysBackAsRecorded(tree, recorded, folder / name, {}, "dev_level");

    TestSupport::tChildRun windowed = tree.fProgramRun(
        {"--window", "--fast", "--state-hash", "--frames", "300", "--replay", (folder / name).string()},
        {"DISPLAY=" + xvfb.fDisplay()});
    const tRun inWindow = fRead(TestSupport::fRunChild(windowed));
    EXPECT_EQ(inWindow.mResult.fExitCode(), 0) << inWindow.mResult.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(inWindow.mResult.mErrors, {"window 320x180"}), 1)
        << inWindow.mResult.mErrors;
    EXPECT_GE(inWindow.mHashes.size(), 3u) << inWindow.mResult.mErrors;
    ASSERT_LE(inWindow.mHashes.size(), recorded.mHashes.size());
    EXPECT_TRUE(std::equal(inWindow.mHashes.begin(), inWindow.mHashes.end(), recorded.mHashes.begin()))
        << inWindow.mResult.mErrors;
}
#endif
} // namespace
