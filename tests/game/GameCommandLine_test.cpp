// The game program's command line, as a person types it: its options and what they do in a
// headless run, the faults it refuses with status 2, its help and its version line.

#include "GameTree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace GameTests;

// The options the program has, as its help must list them.
const std::vector<std::string> cOptions = {
    "--headless",     "--window", "--size",        "--frames",     "--fast",    "--step-rate",
    "--uneven-steps", "--root",   "--save-frames", "--save-every", "--log",     "--level",
    "--state-hash",   "--replay", "--host",        "--join",       "--version", "--help"};

TEST(GameCommandLine, HelpListsEveryOptionOnALineOfItsOwnAndVersionPrintsTheVersionLine)
{
    const tGameTree tree;
    const TestSupport::tChildResult help = tree.fRunWith({"--help"});
    EXPECT_EQ(help.fExitCode(), 0) << help.mErrors;
    for (const std::string& option : cOptions)
    {
        EXPECT_EQ(fLinesWith(help.mOutput, {("  " + option + " ").c_str()}), 1) << option << "\n"
                                                                                << help.mOutput;
    }
    // Neither starts the game.
    EXPECT_EQ(fLinesWith(help.mErrors, {"game root"}), 0) << help.mErrors;

    const TestSupport::tChildResult version = tree.fRunWith({"--version"});
    EXPECT_EQ(version.fExitCode(), 0) << version.mErrors;
    EXPECT_EQ(version.mOutput, "Gavrolt: Dellquist 1.0.0.104953\n");
    EXPECT_EQ(version.mErrors, "");
}

// Each fault is one line naming the option (or the variable) and status 2; the game never starts.
TEST(GameCommandLine, UnknownOptionsAndBadValuesEndWithStatus2AndALineNamingThem)
{
    const tGameTree tree;
    const struct
    {
        std::vector<std::string> mArguments;
        std::vector<std::string> mEnvironment;
        const char* mNamed;
    } faults[] = {
        {{"--bogus"}, {}, "\"--bogus\""},
        {{"headless"}, {}, "\"headless\""},
        {{"--size", "0x180"}, {}, "--size is \"0x180\""},
        {{"--size", "320"}, {}, "--size is \"320\""},
        {{"--size", "320x180x2"}, {}, "--size is \"320x180x2\""},
        {{"--size", "16385x100"}, {}, "--size is \"16385x100\""},
        {{"--size"}, {}, "--size needs a value"},
        {{"--frames", "0"}, {}, "--frames is \"0\""},
        {{"--frames=4294967296"}, {}, "--frames is \"4294967296\""},
        {{"--frames", "-5"}, {}, "--frames is \"-5\""},
        {{"--save-every", "0", "--save-frames", "frames"}, {}, "--save-every is \"0\""},
        {{"--save-every", "60"}, {}, "--save-every needs --save-frames"},
        {{"--fast=1"}, {}, "--fast takes no value"},
        {{"--uneven-steps", "0"}, {}, "--uneven-steps is \"0\""},
        {{"--uneven-steps", "x7"}, {}, "--uneven-steps is \"x7\""},
        // An option given twice, however it is spelt.
        {{"--frames", "5", "--frames", "6"}, {}, "--frames is given twice"},
        {{"--size=320x180", "--fast", "--size", "640x360"}, {}, "--size is given twice"},
        {{"--fast", "--fast"}, {}, "--fast is given twice"},
        {{"--headless", "--window"}, {}, "--headless and --window exclude each other"},
        {{"--root", "no such folder"}, {}, "--root is \"no such folder\""},
        {{"--log", "Client,Nonsense"}, {}, "--log names \"Nonsense\""},
        {{"--log", ""}, {}, "--log names \"\""},
        {{"--host", "0"}, {}, "--host is \"0\""},
        {{"--host=65535"}, {}, "--host is \"65535\""},
        {{"--join", "0"}, {}, "--join is \"0\""},
        {{"--join=65535"}, {}, "--join is \"65535\""},
        {{"--host", "--join"}, {}, "--host and --join exclude each other"},
        {{"--join", "127.0.0.1:"}, {}, "--join is \"127.0.0.1:\""},
        // An address that names no single machine, or is no IPv4 address at all.
        {{"--join", "0.0.0.0:6210"}, {}, "--join is \"0.0.0.0:6210\""},
        {{"--join", "255.255.255.255"}, {}, "--join is \"255.255.255.255\""},
        {{"--join", "239.1.2.3:6210"}, {}, "--join is \"239.1.2.3:6210\""},
        {{"--join", "127.0.0.256:6210"}, {}, "--join is \"127.0.0.256:6210\""},
        {{"--join", "127.0.0:6210"}, {}, "--join is \"127.0.0:6210\""},
        {{"--join", "127.0.0.1.5:6210"}, {}, "--join is \"127.0.0.1.5:6210\""},
        {{"--join", "0127.0.0.1:6210"}, {}, "--join is \"0127.0.0.1:6210\""},
        {{"--join", "gamehost:6210"}, {}, "--join is \"gamehost:6210\""},
        {{"--host", "127.0.0.5:0"}, {}, "--host is \"127.0.0.5:0\""},
        {{"--host", "127.0.0.5:65535"}, {}, "--host is \"127.0.0.5:65535\""},
        {{"--host", "0.0.0.0"}, {}, "--host is \"0.0.0.0\""},
        {{"--host", "127.0.0.5:"}, {}, "--host is \"127.0.0.5:\""},
        {{"--host", "--join", "127.0.0.1:6210"}, {}, "--host and --join exclude each other"},
        {{"--host", "--window"}, {}, "--host and --join play headless"},
        {{"--level="}, {}, "--level needs a level's name"},
        {{"--join", "--level", "skirmish_level"}, {}, "--join plays the level its host chose"},
        {{"--headless"}, {"GAVROLT_HEADLESS_CLOSE_FRAMES=many"}, "GAVROLT_HEADLESS_CLOSE_FRAMES is \"many\""},
        {{"--headless"}, {"GAVROLT_HEADLESS_FAST_FRAMES=yes"}, "GAVROLT_HEADLESS_FAST_FRAMES is \"yes\""},
    };
    for (const auto& fault : faults)
    {
        const TestSupport::tChildResult result = tree.fRunWith(fault.mArguments, fault.mEnvironment);
        EXPECT_EQ(result.fExitCode(), 2) << fault.mNamed << "\n" << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"gavrolt: ", fault.mNamed}), 1) << result.mErrors;
        EXPECT_EQ(std::count(result.mErrors.begin(), result.mErrors.end(), '\n'), 1) << result.mErrors;
    }
    // A folder that cannot be made for the frames: a file stands where it would be.
    tree.fWrite("blocked", "");
    const TestSupport::tChildResult blocked =
        tree.fRunWith({"--save-frames", (tree.fRoot() / "blocked" / "frames").string()});
    EXPECT_EQ(blocked.fExitCode(), 2) << blocked.mErrors;
    EXPECT_EQ(fLinesWith(blocked.mErrors, {"gavrolt: --save-frames is "}), 1) << blocked.mErrors;
}

// A fast frame is one sixtieth of a second of game time, each frame once: N frames end the game
// after N / 60 s, whether the command line or the old variables ask for them (the command line
// wins over a variable). By hand: 120 / 60 = 2.0, 90 / 60 = 1.5, 30 / 60 = 0.5.
TEST(GameCommandLine, FastFramesTakeOneSixtiethOfASecondEach)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    const struct
    {
        std::vector<std::string> mArguments;
        std::vector<std::string> mEnvironment;
        double mSeconds;
    } runs[] = {
        {{"--headless", "--fast", "--frames", "120"}, {}, 2.0},
        {{"--headless"}, {"GAVROLT_HEADLESS_FAST_FRAMES=1", "GAVROLT_HEADLESS_CLOSE_FRAMES=90"}, 1.5},
        {{"--headless", "--frames=30"},
         {"GAVROLT_HEADLESS_FAST_FRAMES=1", "GAVROLT_HEADLESS_CLOSE_FRAMES=600"},
         0.5},
    };
    for (const auto& run : runs)
    {
        const TestSupport::tChildResult result = tree.fRunWith(run.mArguments, run.mEnvironment);
        EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
        EXPECT_DOUBLE_EQ(fStoppedAfter(result.mErrors), run.mSeconds) << result.mErrors;
        // The settings' size, headless as asked.
        EXPECT_EQ(fLinesWith(result.mErrors, {"headless 320x180 (--headless)"}), 1) << result.mErrors;
    }
}

// Without any display (no X11, no Wayland session) the program runs headless and says why, and
// no line of a library it looked for a display through reaches the terminal (the Wayland
// library's "error: XDG_RUNTIME_DIR is invalid or not set in the environment.").
TEST(GameCommandLine, WithoutADisplayItRunsHeadlessWithNoLibrarysLine)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    const TestSupport::tChildResult result =
        tree.fRunWith({"--fast", "--frames", "2"},
                      {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER="});
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"XDG_RUNTIME_DIR"}), 0) << result.mErrors;
#ifdef GAV_WITH_SDL2
    const char* const why = "(no display: ";
#else
    // A build without SDL2 looks for no display: its line says that instead.
    const char* const why = "(the program was built without SDL2)";
#endif
    EXPECT_EQ(fLinesWith(result.mErrors, {"headless ", why}), 1) << result.mErrors;
}

// The frames the issue's own command saves: two PNG files of the asked size, named by frame
// number, showing the front end as it is drawn: the clear colour in the corners and the
// full-bright crate's texture colours before the camera (within 2 of 255 for the blending at
// the crate's edges, which leaves most of its pixels exact).
TEST(GameCommandLine, SavedFramesArePngFilesOfTheAskedSizeShowingTheFrontEnd)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    const fs::path folder = tree.fTree() / "frames";
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--frames", "120", "--size", "256x144", "--save-frames",
                       folder.string(), "--save-every", "60"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"headless 256x144 (--headless)"}), 1) << result.mErrors;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000060.png", "frame-000120.png"}));
    const std::set<tRgb> crate = fCrateColours();
    ASSERT_EQ(crate.size(), 2u) << "the crate's texture is a checker of two colours";
    for (const std::string& name : names)
    {
        tFrame frame;
        std::string error;
        ASSERT_TRUE(fReadPngFrame(folder / name, frame, error)) << name << ": " << error;
        EXPECT_EQ(frame.mWidth, 256u) << name;
        EXPECT_EQ(frame.mHeight, 144u) << name;
        for (const tRgb& corner : frame.fCorners())
        {
            EXPECT_TRUE(fNear(corner, cClearColour, 2)) << name << " " << corner;
        }
        for (const tRgb& colour : crate)
        {
            EXPECT_GE(frame.fPixelsNear(colour, 2), 20) << name << " " << colour;
        }
    }
}

// In the development level with a player joined, the saved frame shows the player's HUD over the
// 3D view: the HUD's 1280 x 720 stage at half scale on a 640 x 360 frame. The goal box's full
// bar (#5ad25a, stage 36..272 by 116..128) fills display pixels 18..135 by 58..63 exactly; the
// money's glyphs (#ffd75a: red 165 above blue) stand in its field (stage 40..268 by 32..72,
// display 20..133 by 16..35); and the middle of the frame shows the level, not the clear colour.
// The money is the player's, which the HUD root hands the movie: the level's starting 200 (the
// bot has bought nothing yet), or 1234 with the cheat's minimum starting money. DejaVu Sans's
// digits advance 0.636 em, 10.2 pixels at the field's 16-pixel size, so "200" has its third
// digit from display column 41 and ends before column 52, and "1234" reaches past column 50.
TEST(GameCommandLine, SavedFramesShowTheHudOverTheLevel)
{
    const auto fFrameOf = [](const char* money, tFrame& frame)
    {
        const tGameTree tree;
        fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
        tree.fWrite("join.ini",
                    std::string("Debug_Players_JoinWithoutInput = 1\n") + cWithoutPostEffects +
                        (money != nullptr ? std::string("AAACheats_MinimumStartingMoney = ") + money + "\n"
                                          : std::string()));
        const fs::path folder = tree.fTree() / "frames";
        const TestSupport::tChildResult result =
            tree.fRunWith({"--headless", "--fast", "--frames", "270", "--size", "640x360", "--save-frames",
                           folder.string(), "--save-every", "270"});
        ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
        ASSERT_EQ(fLinesWith(result.mErrors, {"Level levels\\dev\\dev.ekrml (map type 5, row 0) running"}), 1)
            << result.mErrors;
        std::string error;
        ASSERT_TRUE(fReadPngFrame(folder / "frame-000270.png", frame, error)) << error;
        ASSERT_EQ(frame.mWidth, 640u);
        ASSERT_EQ(frame.mHeight, 360u);
    };
    // The glyphs' edges blend the gold into the panel's grey (red and blue alike), so a pixel a
    // glyph covers by a third or more has red above blue by 60 or more.
    const auto fGoldIn = [](const tFrame& frame, std::uint32_t left, std::uint32_t right)
    {
        int glyphs = 0;
        for (std::uint32_t y = 16; y < 36; ++y)
        {
            for (std::uint32_t x = left; x < right; ++x)
            {
                glyphs += frame.fAt(x, y).mRed - frame.fAt(x, y).mBlue >= 60 ? 1 : 0;
            }
        }
        return glyphs;
    };
    tFrame level;
    fFrameOf(nullptr, level);
    if (HasFatalFailure())
    {
        return;
    }
    const tRgb bar{0x5a, 0xd2, 0x5a};
    for (const auto& [x, y] : {std::pair{18u, 58u}, {135u, 63u}, {77u, 61u}})
    {
        EXPECT_TRUE(fNear(level.fAt(x, y), bar, 1)) << x << "," << y << " " << level.fAt(x, y);
    }
    EXPECT_GE(fGoldIn(level, 20, 31), 20) << "the money's 2";
    EXPECT_GE(fGoldIn(level, 41, 51), 20) << "the 200's third digit";
    EXPECT_EQ(fGoldIn(level, 52, 134), 0) << "three digits";
    EXPECT_FALSE(fNear(level.fAt(320, 250), cClearColour, 8)) << level.fAt(320, 250);

    tFrame rich;
    fFrameOf("1234", rich);
    if (HasFatalFailure())
    {
        return;
    }
    EXPECT_GE(fGoldIn(rich, 51, 61), 10) << "the 1234's fourth digit";
    EXPECT_EQ(fGoldIn(rich, 62, 134), 0) << "four digits";
}

// The game root and the log groups come from the command line too: "--root" points the program
// at a folder of its own (it says so in its first line), "--log" switches on groups by name in
// any case (the client group tells the start-up steps). The folder is empty: the start finds no
// front end, says so in one line and ends with status 1.
TEST(GameCommandLine, TheRootAndTheLogGroupsAreTheCommandLines)
{
    const tGameTree tree(false);
    const fs::path elsewhere = tree.fTree() / "elsewhere";
    fs::create_directories(elsewhere);
    const TestSupport::tChildResult quiet =
        tree.fRunWith({"--headless", "--frames", "3", "--root", elsewhere.string()});
    EXPECT_EQ(quiet.fExitCode(), 1) << quiet.mErrors;
    EXPECT_EQ(fLinesWith(quiet.mErrors, {"Error: the front end cannot start: "}), 1) << quiet.mErrors;
    EXPECT_EQ(fLinesWith(quiet.mErrors, {"game root ", elsewhere.c_str(), ", package res.sacb not mounted"}),
              1)
        << quiet.mErrors;
    EXPECT_EQ(fLinesWith(quiet.mErrors, {"Start-up step 1: content query"}), 0) << quiet.mErrors;

    const TestSupport::tChildResult told =
        tree.fRunWith({"--headless", "--frames", "3", "--root", elsewhere.string(), "--log", "client,Input"});
    EXPECT_EQ(told.fExitCode(), 1) << told.mErrors;
    EXPECT_EQ(fLinesWith(told.mErrors, {"Start-up step 1: content query"}), 1) << told.mErrors;
}
} // namespace
