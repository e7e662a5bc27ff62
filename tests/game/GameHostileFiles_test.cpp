// Files a player can be given in place of the sample tree's, made by a fuzzer against the game's
// own formats (tests/game/fixtures and the navigation tests' fixtures) or cut here: each is named
// with its reason, and the game goes on (the dev level's match played to its end without that
// file's navigation) or ends with a non-zero status (a level whose files do not load, in a run
// nobody plays; a replay whose view is larger than a window can be, or than the display).

#include "GameTree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace GameTests
{
namespace
{
const fs::path cSource = fs::path(GAV_SAMPLE_DATA_SOURCE).parent_path();

std::string fFixture(const fs::path& path)
{
    std::ifstream in(cSource / path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string fSampleBytes(const char* name)
{
    std::ifstream in(fs::path(GAV_SAMPLE_DATA_ROOT) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(GameHostileFiles, EachIsNamedWithItsReasonAndTheGameGoesOnOrEnds)
{
    const std::string turret = fSampleBytes("levels/dev/dev_turret.geob");
    ASSERT_EQ(turret.size(), 4072u);
    const std::string noNavigation = "layer cells connected where the layer builder connects none";
    const std::string mapFailed =
        "Error: the map levels\\dev\\dev.ekrml did not load: a file it refers to did not load; the run ends";
    const struct
    {
        const char* mName;
        const char* mFile;
        std::string mBytes;
        std::string mNamed;
        // The line the run ends with, and its status.
        std::string mLast;
        int mStatus;
    } cases[] = {
        {"navigation whose tile lies elsewhere", "levels/dev/dev_nav.ekrb",
         fFixture("tests/navigation/fixtures/dev_nav-detour-segv.ekrb"),
         "WARNING: navigation file g:\\levels\\dev\\dev_nav.ekrb refused: tier 0, tile slot 5: layer bounds "
         "away "
         "from the tile's place",
         "won score ", 0},
        {"navigation whose cells led the library's hole triangulation astray", "levels/dev/dev_nav.ekrb",
         fFixture("tests/navigation/fixtures/dev_nav-detour-hole.ekrb"),
         "WARNING: navigation file g:\\levels\\dev\\dev_nav.ekrb refused: tier 0, tile slot 6: " +
             noNavigation,
         "won score ", 0},
        {"navigation whose cells made a mesh the library's ray cast never left", "levels/dev/dev_nav.ekrb",
         fFixture("tests/navigation/fixtures/dev_nav-raycast-loop.ekrb"),
         "WARNING: navigation file g:\\levels\\dev\\dev_nav.ekrb refused: tier 0, tile slot 6: " +
             noNavigation,
         "won score ", 0},
        {"a geometry file cut at 2000 bytes", "levels/dev/dev_turret.geob", turret.substr(0, 2000),
         "WARNING: load-in-place file g:\\levels\\dev\\dev_turret.geob refused: contents its loader refuses",
         mapFailed, 1},
        {"a skeleton whose bone has a child it does not hold", "levels/dev/windmill.sklb",
         fFixture("tests/game/fixtures/windmill-child263.sklb"),
         "WARNING: load-in-place file g:\\levels\\dev\\windmill.sklb refused: walked twice", mapFailed, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ASSERT_FALSE(c.mBytes.empty());
        const tGameTree tree;
        fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
        tree.fWrite(c.mFile, c.mBytes);
        const TestSupport::tChildResult result =
            tree.fRunWith({"--headless", "--fast", "--root", tree.fRoot()});
        EXPECT_EQ(result.fExitCode(), c.mStatus) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {c.mNamed.c_str()}), 1) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mOutput + result.mErrors, {c.mLast.c_str()}), 1)
            << result.mOutput << result.mErrors;
    }

    // Recordings whose start record names a view with their device streams: of 60000 x 60000,
    // which no view can be; of 16384 x 16384, larger than the headless display (1920 x 1080).
    // Refused before anything is drawn, with status 2 and no frame saved.
    const struct
    {
        const char* mFile;
        const char* mWhy;
    } replays[] = {
        {"replay-view-60000.rply",
         "replay-view-60000.rply: its start record names a view of 60000x60000; each "
         "side is at most 16384"},
        {"replay-view-16384.rply",
         "replay-view-16384.rply: its view of 16384x16384 is larger than the display's "
         "1920x1080; --size WxH plays it at another size"},
    };
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    for (const auto& c : replays)
    {
        SCOPED_TRACE(c.mFile);
        const fs::path replay = tree.fTree() / c.mFile;
        std::ofstream(replay, std::ios::binary) << fFixture(fs::path("tests/game/fixtures") / c.mFile);
        const fs::path frames = tree.fTree() / "frames";
        fs::create_directories(frames);
        const TestSupport::tChildResult result =
            tree.fRunWith({"--headless", "--fast", "--save-frames", frames.string(), "--replay",
                           replay.string(), "--root", tree.fRoot()});
        EXPECT_EQ(result.fExitCode(), 2) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"gavrolt: --replay ", c.mWhy}), 1) << result.mErrors;
        EXPECT_TRUE(fs::is_empty(frames));
    }
}
} // namespace GameTests
