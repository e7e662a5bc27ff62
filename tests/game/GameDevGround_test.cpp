// The dev level in a saved frame of a headless run at 1280 x 720, before its first wave: the road
// its waves walk shows on the sand, read at points worked out from the level's waypoints and the
// players' strategy camera as the sample tree ships it, and the HUD's prompt of the controls in
// use reads over the sand.

#include "GameHud.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace GameDevGroundTests
{
using namespace GameTests;

constexpr int cWidth = 1280;
constexpr int cHeight = 720;

// The waypoints of the dev level's source by name ("path N pos X Y Z" then "name NAME"), as (x, z).
std::map<std::string, std::array<double, 2>> fWaypoints()
{
    std::ifstream in(fs::path(GAV_SAMPLE_DATA_SOURCE) / "levels/dev/dev.ekrml");
    std::map<std::string, std::array<double, 2>> points;
    std::array<double, 2> last{};
    bool pending = false;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "path")
        {
            std::string number;
            std::string pos;
            double y = 0.0;
            words >> number >> pos >> last[0] >> y >> last[1];
            pending = pos == "pos";
        }
        else if (word == "name" && pending)
        {
            words >> word;
            points[word] = last;
            pending = false;
        }
        else
        {
            pending = false;
        }
    }
    return points;
}

double fBrightness(const tFrame& frame, const std::array<double, 2>& at)
{
    const tRgb& pixel = frame.fAt(static_cast<std::uint32_t>(std::lround(at[0])),
                                  static_cast<std::uint32_t>(std::lround(at[1])));
    return (pixel.mRed + pixel.mGreen + pixel.mBlue) / 3.0;
}

// The road from the generator's exit to the goal box ("dev_goal_road" to "dev_goal_road_end",
// the waypoints its soldiers follow) shows darker than the sand: the middle of each of its legs is
// at least 30 levels darker than the open sand at (-6, -16) and (-12, -10), away from any road,
// which shows alike (within 12). No shadows and no post effects: the texture as lit. The HUD's
// prompt of the controls in use, at the view's lower right over the sand, reads clearly.
TEST(GameDevGround, TheRoadAndTheControlsPromptShowOverTheSandBeforeTheFirstWave)
{
    const std::map<std::string, std::array<double, 2>> points = fWaypoints();
    const char* const road[] = {"dev_goal_road", "dev_goal_road_bend", "dev_goal_road_bend_1",
                                "dev_goal_road_bend_2", "dev_goal_road_end"};
    for (const char* name : road)
    {
        ASSERT_EQ(points.count(name), 1u) << name;
    }
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("ground.ini", "Debug_Players_JoinWithoutInput = 1\n"
                              "Renderer_Settings_RenderShadowmaps = 0\n" +
                                  cWithoutPostEffects);
    const fs::path folder = tree.fTree() / "frames";
    // 300 fast frames are 5 s of game time: the camera has come to rest, the first wave comes at 15.
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--frames", "300", "--size", "1280x720", "--save-frames",
                       folder.string(), "--save-every", "300"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    tFrame frame;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(folder / "frame-000300.png", frame, error)) << error;
    ASSERT_EQ(frame.mWidth, static_cast<std::uint32_t>(cWidth));

    const double sandA = fBrightness(frame, fSeenFromTheShippedCamera(-6.0, 0.0, -16.0, cWidth, cHeight));
    const double sandB = fBrightness(frame, fSeenFromTheShippedCamera(-12.0, 0.0, -10.0, cWidth, cHeight));
    EXPECT_NEAR(sandA, sandB, 12.0);
    for (std::size_t leg = 0; leg + 1 < std::size(road); ++leg)
    {
        const std::array<double, 2>& from = points.at(road[leg]);
        const std::array<double, 2>& to = points.at(road[leg + 1]);
        const std::array<double, 2> at =
            fSeenFromTheShippedCamera((from[0] + to[0]) / 2.0, 0.0, (from[1] + to[1]) / 2.0, cWidth, cHeight);
        EXPECT_LE(fBrightness(frame, at), std::min(sandA, sandB) - 30.0)
            << road[leg] << " to " << road[leg + 1] << " at " << at[0] << "," << at[1]
            << " against the sand's " << sandA << " and " << sandB;
    }

    // The prompt "Keyboard and mouse" (gui/flash/ingameroot.swfml's "controls", 244 by 28 at
    // 1012, 680 of the stage, one to a pixel here) over the sand before the camera: its letters
    // at least 90 levels brighter than what lies between them, most of its box.
    std::vector<double> levels;
    for (std::uint32_t y = 680; y < 708; ++y)
    {
        for (std::uint32_t x = 1012; x < 1256; ++x)
        {
            levels.push_back(fBrightness(frame, {double(x), double(y)}));
        }
    }
    std::sort(levels.begin(), levels.end());
    const double between = levels[levels.size() / 2];
    const double letters = levels[levels.size() - 40];
    EXPECT_GE(letters - between, 90.0) << "the prompt's letters " << letters << " over " << between;
}
} // namespace GameDevGroundTests
