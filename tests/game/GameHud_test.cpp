// The HUD of the dev level in saved frames of headless runs at 640 x 360 (its 1280 x 720 stage at
// half scale), each element read where its movie's or script's layout puts it and, over the
// world, where the level's placements show through the players' strategy camera as the sample
// tree ships it. Texts are read against FreeType's own layout of the text expected in the field
// (DejaVu Sans, the movies' font): the wave panel's "Wave n of m" through a whole match, and the
// results screen's figures against the match's result line; and every label of the sample
// movies against its field; the load screen before the level. Without DejaVu Sans installed
// the texts are not read.

#include "GameHud.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <regex>
#include <set>

// A namespace of its own: the program's tests are built as one unit.
namespace GameHudTests
{
using namespace GameTests;

constexpr int cWidth = 640;
constexpr int cHeight = 360;

// A run's saved frames, every 30th from the first that shows the level's HUD on, read.
struct tSavedFrames
{
    std::vector<std::uint32_t> mNumbers;
    std::vector<tFrame> mFrames;
};

tSavedFrames fReadFrames(const fs::path& folder, std::uint32_t last)
{
    tSavedFrames saved;
    for (std::uint32_t number = 30; number <= last; number += 30)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", number);
        tFrame frame;
        std::string error;
        if (fs::exists(folder / name) && fReadPngFrame(folder / name, frame, error) && frame.mWidth == cWidth)
        {
            saved.mNumbers.push_back(number);
            saved.mFrames.push_back(std::move(frame));
        }
    }
    return saved;
}

// Whether the frame shows the results screen: its title, "Victory" or "Defeat", in its colour.
bool fShowsTheResults(const tFrame& frame, const std::map<std::string, tMovieObject>& results)
{
    const tMovieObject& outcome = results.at("outcome");
    const auto titled = [&](const char* title)
    {
        return fCountIn(frame, outcome.mX * cStageScale, outcome.mY * cStageScale,
                        (outcome.mX + outcome.mWidth) * cStageScale,
                        (outcome.mY + outcome.mHeight) * cStageScale,
                        [&](const tRgb& pixel)
                        { return fNear(pixel, results.at(std::string("outcome.") + title).mColour, 12); });
    };
    return titled("victory") + titled("defeat") >= 100;
}

const std::vector<std::string> cDigits = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};

// The bot plays the dev level nobody joined (its seat shows as a user's would) and wins; the
// run goes on 7 s after the match's end (a development switch), so that the results screen
// shows. In every frame that shows the HUD's wave panel and no results screen, its "Wave n of
// m" reads n and m (the text of the panel's number against each digit laid out by FreeType):
// m is the wave list's 4 waves (the truck's row counts), n never above it nor going back, and
// every wave from 1 to 4 shows; the last frame before the results screen reads "4 of 4" (the
// list's last wave is out). The results screen then shows the result line's score, medal and
// seconds (to a hundredth) and kills, each in its field of the results movie.
TEST(GameHud, TheWavePanelCountsTheWavesAndTheResultsScreenShowsTheResultLine)
{
    const tTextLayout layout;
    if (!layout.fReady())
    {
        GTEST_SKIP() << "no DejaVu Sans installed: the HUD's texts cannot be read";
    }
    const std::map<std::string, tMovieObject> hud = fMovieObjects("ingameroot");
    const std::map<std::string, tMovieObject> results = fMovieObjects("endgameroot");
    for (const char* path : {"hud.waves.waveLabel", "hud.waves.waveNumber.waveIndex", "hud.waves.waveCount",
                             "hud.goalBox.goalBar"})
    {
        ASSERT_EQ(hud.count(path), 1u) << path;
    }
    for (const char* path : {"outcome", "outcome.victory", "outcome.defeat", "scoreText",
                             "medalShown.medalName.bronze", "timeText", "killsText"})
    {
        ASSERT_EQ(results.count(path), 1u) << path;
    }
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    // Only the HUD and the results screen are read: no shadows, no post effects.
    tree.fWrite("hud.ini", "Debug_Headless_FramesAfterTheEnd = 420\n"
                           "Renderer_Settings_RenderShadowmaps = 0\n" +
                               cWithoutPostEffects);
    const fs::path folder = tree.fTree() / "frames";
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--frames", "3000", "--size", "640x360", "--save-frames",
                       folder.string(), "--save-every", "30"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    std::smatch line;
    const std::regex cLine(
        "(won|lost) score ([0-9]+) medal ([a-z]+) time ([0-9.]+) kills ([0-9]+) goalbox [0-9]+\n");
    ASSERT_TRUE(std::regex_match(result.mOutput, line, cLine)) << result.mOutput;
    EXPECT_EQ(line[1], "won") << result.mOutput;
    const tSavedFrames saved = fReadFrames(folder, 3000);
    ASSERT_GE(saved.mFrames.size(), 20u) << result.mErrors;

    std::vector<int> waves;
    std::size_t resultsAt = saved.mFrames.size();
    for (std::size_t i = 0; i < saved.mFrames.size(); ++i)
    {
        const tFrame& frame = saved.mFrames[i];
        if (fShowsTheResults(frame, results))
        {
            resultsAt = std::min(resultsAt, i);
            continue;
        }
        // The level's HUD shows (the won match's goal-box bar is green), and the panel while the
        // level displays its wave list: its "Wave".
        const tMovieObject& bar = hud.at("hud.goalBox.goalBar");
        if (fCountIn(frame, bar.mX * cStageScale, bar.mY * cStageScale, (bar.mX + bar.mWidth) * cStageScale,
                     (bar.mY + bar.mHeight) * cStageScale,
                     [&](const tRgb& p) { return fNear(p, bar.mColour, 30); }) < 100 ||
            layout.fMatch(frame, hud.at("hud.waves.waveLabel"), "Wave", 70) < 0.85)
        {
            continue;
        }
        const std::optional<std::string> n =
            layout.fBest(frame, hud.at("hud.waves.waveNumber.waveIndex"), cDigits, 70);
        const std::optional<std::string> m = layout.fBest(frame, hud.at("hud.waves.waveCount"), cDigits, 70);
        ASSERT_TRUE(n && m) << "frame " << saved.mNumbers[i] << ": the wave panel's figures cannot be read";
        EXPECT_EQ(*m, "4") << "frame " << saved.mNumbers[i];
        EXPECT_LE(std::stoi(*n), std::stoi(*m))
            << "frame " << saved.mNumbers[i] << ": wave " << *n << " of " << *m;
        waves.push_back(std::stoi(*n));
    }
    ASSERT_GE(waves.size(), 10u);
    for (std::size_t i = 1; i < waves.size(); ++i)
    {
        EXPECT_GE(waves[i], waves[i - 1]) << "the wave shown went back";
    }
    EXPECT_EQ(std::set<int>(waves.begin(), waves.end()), (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(waves.back(), 4) << "the last wave out reads 4 of 4";

    ASSERT_LT(resultsAt, saved.mFrames.size()) << "no results screen";
    const tFrame& end = saved.mFrames.back();
    ASSERT_TRUE(fShowsTheResults(end, results));
    const struct
    {
        const char* mField;
        std::string mText;
        std::vector<std::string> mWrong;
    } fields[] = {
        {"scoreText", line[2], {"0"}},
        {"medalShown.medalName.bronze", line[3], {"2", "0"}},
        {"timeText", line[4], {"0", std::string(line[4]) + "67"}},
        {"killsText", line[5], {"0"}},
    };
    for (const auto& field : fields)
    {
        const tMovieObject& box = results.at(field.mField);
        const double match = layout.fMatch(end, box, field.mText, 40);
        EXPECT_GE(match, 0.85) << field.mField << " does not show \"" << field.mText << "\"";
        for (const std::string& wrong : field.mWrong)
        {
            EXPECT_LT(layout.fMatch(end, box, wrong, 40), match)
                << field.mField << " reads \"" << wrong << "\"";
        }
    }
}

// The level's bounds from its source: the grid volume "dev_level_bounds", a unit cube (-1 to 1)
// placed and scaled; its x and z extents.
struct tBounds
{
    double mMinX = 0.0, mMaxX = 0.0, mMinZ = 0.0, mMaxZ = 0.0;
};
tBounds fDevLevelBounds()
{
    std::ifstream in(fs::path(GAV_SAMPLE_DATA_SOURCE) / "levels" / "dev" / "dev.ekrml");
    std::string previous;
    tBounds bounds;
    for (std::string line; std::getline(in, line);)
    {
        if (line == "name dev_level_bounds")
        {
            std::istringstream words(previous);
            std::vector<std::string> split;
            for (std::string word; words >> word;)
            {
                split.push_back(word);
            }
            const auto pos = std::find(split.begin(), split.end(), "pos");
            const auto scale = std::find(split.begin(), split.end(), "scale");
            if (split.end() - pos > 3 && split.end() - scale > 3)
            {
                const double x = std::stod(*(pos + 1)), z = std::stod(*(pos + 3));
                const double sx = std::stod(*(scale + 1)), sz = std::stod(*(scale + 3));
                bounds = {x - sx, x + sx, z - sz, z + sz};
            }
        }
        previous = line;
    }
    return bounds;
}

// Where a ground point shows on the HUD's minimap at 640 x 360: the level's bounds fitted into
// the movie's map box (as large as the box allows, centred), seen from above with the level's -x
// to the right and its +z up, as the strategy camera sees the level.
std::array<double, 2> fOnTheMinimap(const std::map<std::string, tMovieObject>& hud, const tBounds& bounds,
                                    double x, double z)
{
    const tMovieObject& box = hud.at("hud.minimap.minimapBack");
    const double scale =
        std::min(box.mWidth / (bounds.mMaxX - bounds.mMinX), box.mHeight / (bounds.mMaxZ - bounds.mMinZ));
    const double centreX = (bounds.mMinX + bounds.mMaxX) / 2.0;
    const double centreZ = (bounds.mMinZ + bounds.mMaxZ) / 2.0;
    return {(box.mX + box.mWidth / 2.0 + (centreX - x) * scale) * cStageScale,
            (box.mY + box.mHeight / 2.0 + (centreZ - z) * scale) * cStageScale};
}

// The distance from the point to the polyline.
double fDistanceToRoad(const std::vector<std::array<double, 2>>& road, double x, double y)
{
    double best = 1e9;
    for (std::size_t i = 1; i < road.size(); ++i)
    {
        const double ax = road[i - 1][0], ay = road[i - 1][1];
        const double dx = road[i][0] - ax, dy = road[i][1] - ay;
        const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

// A joined player plays the dev level headless and builds nothing (the minimap switched on, as
// a development switch has it, no shadows, no post effects); the run goes on 5 s after the
// match's end. Once the camera has rested (0.75 s after the level runs):
// - each of the road's four build sites, free, shows its marker: the gold frame of the sample
//   marker script (24 units a side, 3 wide) round the site's point as the camera shows it;
// - the spawn gate gen_north, a unit with hit points, shows its health bar full over it (the
//   sample script's green bar, 48 by 6 units, its bottom 4 above the point 2.5 over the gate);
// - the minimap shows the goal box, of the player's team, as a green dot where it stands (the
//   level's bounds from its source fitted into the movie's map box), and the enemy's soldiers as
//   red dots on the road from the gate (15, -14) round the bend (a quarter circle from (15, -4)
//   to the box at (5, 6), by its points) within 2.5 m of it (a unit keeps its lane within a
//   metre of the road's middle);
// - the goal box falls to the tenth soldier: in the last frame before the results screen its
//   bar on the HUD shows no green, and the results screen shows the result line's score and
//   seconds and, for the lost match, the medal "none".
TEST(GameHud, TheSitesTheGatesHealthBarAndTheMinimapsDotsShowWhereTheyStand)
{
    const tTextLayout layout;
    const std::map<std::string, tMovieObject> hud = fMovieObjects("ingameroot");
    const std::map<std::string, tMovieObject> results = fMovieObjects("endgameroot");
    ASSERT_EQ(hud.count("hud.minimap.minimapBack"), 1u);
    ASSERT_EQ(hud.count("hud.goalBox.goalBar"), 1u);
    const std::map<std::string, std::array<double, 3>> places = fDevLevelPlaces();
    const char* const cSites[] = {"dev_site_south", "dev_site_bend", "dev_site_west", "dev_site"};
    for (const char* name : cSites)
    {
        ASSERT_EQ(places.count(name), 1u) << name;
    }
    ASSERT_EQ(places.count("gen_north"), 1u);
    ASSERT_EQ(places.count("dev_goalbox"), 1u);
    const tBounds bounds = fDevLevelBounds();
    ASSERT_LT(bounds.mMinX, bounds.mMaxX);

    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("hud.ini", "Debug_Players_JoinWithoutInput = 1\n"
                           "Debug_Minimap_Enable = 1\n"
                           "Debug_Headless_FramesAfterTheEnd = 300\n"
                           "Renderer_Settings_RenderShadowmaps = 0\n" +
                               cWithoutPostEffects);
    const fs::path folder = tree.fTree() / "frames";
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--frames", "3300", "--size", "640x360", "--save-frames",
                       folder.string(), "--save-every", "30"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    std::smatch line;
    const std::regex cLine("lost score ([0-9]+) medal none time ([0-9.]+) kills 0 goalbox 0\n");
    ASSERT_TRUE(std::regex_match(result.mOutput, line, cLine)) << result.mOutput;
    const std::string running = "Level levels\\dev\\dev.ekrml (map type 5, row 0) running at ";
    const std::size_t at = result.mErrors.find(running);
    ASSERT_NE(at, std::string::npos) << result.mErrors;
    const double runningAt = std::stod(result.mErrors.substr(at + running.size()));
    const tSavedFrames saved = fReadFrames(folder, 3300);
    std::size_t first = 0;
    while (first < saved.mNumbers.size() && saved.mNumbers[first] < (runningAt + 0.75) * 60.0)
    {
        ++first;
    }
    ASSERT_LT(first + 3, saved.mFrames.size()) << result.mErrors;
    const tFrame& rested = saved.mFrames[first];
    const std::string restedName = "frame " + std::to_string(saved.mNumbers[first]);

    const tRgb gold{255, 214, 89};
    for (const char* name : cSites)
    {
        const auto& site = places.at(name);
        const auto [x, y] = fSeenFromTheShippedCamera(site[0], site[1], site[2], cWidth, cHeight);
        EXPECT_GE(
            fCountIn(rested, x - 8, y - 8, x + 8, y + 8, [&](const tRgb& p) { return fNear(p, gold, 24); }),
            12)
            << restedName << ": the marker of " << name << " at " << x << "," << y;
    }
    const auto& gate = places.at("gen_north");
    const auto [gateX, gateY] = fSeenFromTheShippedCamera(gate[0], gate[1] + 2.5, gate[2], cWidth, cHeight);
    const tRgb barGreen{89, 209, 89};
    EXPECT_GE(fCountIn(rested, gateX - 14, gateY - 7, gateX + 14, gateY,
                       [&](const tRgb& p) { return fNear(p, barGreen, 24); }),
              30)
        << restedName << ": the gate's health bar over " << gateX << "," << gateY;

    // The minimap's dots.
    const auto& box = places.at("dev_goalbox");
    const auto [boxX, boxY] = fOnTheMinimap(hud, bounds, box[0], box[2]);
    const tRgb friendGreen{60, 255, 60};
    const tRgb enemyRed{255, 60, 60};
    EXPECT_GE(fCountIn(rested, boxX - 3, boxY - 3, boxX + 4, boxY + 4,
                       [&](const tRgb& p) { return fNear(p, friendGreen, 24); }),
              4)
        << restedName << ": the goal box's dot at " << boxX << "," << boxY;
    const std::vector<std::array<double, 2>> road = {
        fOnTheMinimap(hud, bounds, 15.0, -14.0), fOnTheMinimap(hud, bounds, 15.0, -4.0),
        fOnTheMinimap(hud, bounds, 13.66, 1.0), fOnTheMinimap(hud, bounds, 10.0, 4.66),
        fOnTheMinimap(hud, bounds, 5.0, 6.0)};
    const tMovieObject& map = hud.at("hud.minimap.minimapBack");
    const double metre =
        std::min(map.mWidth / (bounds.mMaxX - bounds.mMinX), map.mHeight / (bounds.mMaxZ - bounds.mMinZ)) *
        cStageScale;
    int mostRed = 0;
    for (std::size_t i = first; i < saved.mFrames.size(); ++i)
    {
        const tFrame& frame = saved.mFrames[i];
        if (fShowsTheResults(frame, results))
        {
            break;
        }
        int red = 0;
        for (int y = static_cast<int>(map.mY * cStageScale);
             y < static_cast<int>((map.mY + map.mHeight) * cStageScale); ++y)
        {
            for (int x = static_cast<int>(map.mX * cStageScale);
                 x < static_cast<int>((map.mX + map.mWidth) * cStageScale); ++x)
            {
                if (fNear(frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), enemyRed,
                          24))
                {
                    ++red;
                    // A dot's pixel lies within its half width (3 units) of its point.
                    EXPECT_LE(fDistanceToRoad(road, x + 0.5, y + 0.5), 2.5 * metre + 1.5 + 1.0)
                        << "frame " << saved.mNumbers[i] << ": a soldier's dot at " << x << "," << y
                        << " off the road";
                }
            }
        }
        mostRed = std::max(mostRed, red);
    }
    EXPECT_GE(mostRed, 4) << "the soldiers' dots";

    // The goal box fallen, and the results of the lost match.
    std::size_t resultsAt = first;
    while (resultsAt < saved.mFrames.size() && !fShowsTheResults(saved.mFrames[resultsAt], results))
    {
        ++resultsAt;
    }
    ASSERT_LT(resultsAt, saved.mFrames.size()) << "no results screen\n" << result.mErrors;
    const tMovieObject& bar = hud.at("hud.goalBox.goalBar");
    const tFrame& fallen = saved.mFrames[resultsAt - 1];
    EXPECT_EQ(fCountIn(fallen, bar.mX * cStageScale, bar.mY * cStageScale,
                       (bar.mX + bar.mWidth) * cStageScale, (bar.mY + bar.mHeight) * cStageScale,
                       [&](const tRgb& p) { return fNear(p, bar.mColour, 30); }),
              0)
        << "frame " << saved.mNumbers[resultsAt - 1] << ": the fallen goal box's bar";
    if (layout.fReady())
    {
        const tFrame& end = saved.mFrames.back();
        const struct
        {
            const char* mField;
            std::string mText;
            const char* mWrong;
        } fields[] = {
            {"scoreText", line[1], "1"},
            {"medalShown.noMedal", "none", "0"},
            {"timeText", line[2], "0"},
        };
        for (const auto& field : fields)
        {
            const tMovieObject& box = results.at(field.mField);
            const double match = layout.fMatch(end, box, field.mText, 40);
            EXPECT_GE(match, 0.85) << field.mField << " does not show \"" << field.mText << "\"";
            EXPECT_LT(layout.fMatch(end, box, field.mWrong, 40), match) << field.mField;
        }
    }
}

// Every text a movie of the sample tree shows as it is written (a literal, or a string id shown
// in its English text; texts the game fills in are left out) fits its field as FreeType lays it
// out in DejaVu Sans, the movies' font: at the stage's own 1280 x 720 and at half scale, the
// smallest window (640 x 360), its line as wide as the pen's advance and as high as the font's
// ascender to its descender. A button's label shows its line within the button ("Quit to the
// front end" once ran 7 pixels a side past its button at 640 x 360), and no text is smaller
// than a size of 9 pixels at half scale (18 on the stage; "Goal box" was once 7), so that each
// stays readable in the smallest window.
TEST(GameHud, EveryLabelFitsItsFieldAndStaysReadableInTheSmallestWindow)
{
    const tTextLayout layout;
    if (!layout.fReady())
    {
        GTEST_SKIP() << "no DejaVu Sans installed: the texts cannot be laid out";
    }
    const std::map<std::string, std::string> english = fEnglishTexts();
    ASSERT_FALSE(english.empty());
    int labels = 0;
    for (const char* movie : {"frontend", "ingameroot", "ingamesplitscreenroot", "ingamesplitscreenwideroot",
                              "pausegameroot", "endgameroot", "systemmenu", "ingameflyinroot"})
    {
        const std::map<std::string, tMovieObject> objects = fMovieObjects(movie);
        for (const auto& [path, field] : objects)
        {
            if (field.mKind != "textfield")
            {
                continue;
            }
            const std::string where = std::string(movie) + " " + path;
            EXPECT_GE(field.mSize * cStageScale, 9.0) << where << ": a size of " << field.mSize;
            if (field.mText.empty())
            {
                continue;
            }
            const auto found = english.find(field.mText);
            if (field.mTranslate)
            {
                EXPECT_NE(found, english.end()) << where << ": no English text for " << field.mText;
            }
            const std::string text = field.mTranslate && found != english.end() ? found->second : field.mText;
            if (text.find('{') != std::string::npos)
            {
                continue;
            }
            ++labels;
            for (const double scale : {1.0, cStageScale})
            {
                const auto [width, height] =
                    layout.fExtent(text, static_cast<unsigned>(std::lround(field.mSize * scale)));
                EXPECT_LE(width, field.mWidth * scale)
                    << where << " at scale " << scale << ": \"" << text << "\" overflows by "
                    << (width - field.mWidth * scale) / 2.0 << " a side";
                EXPECT_LE(height, field.mHeight * scale + 1.0)
                    << where << " at scale " << scale << ": \"" << text << "\" is higher than its field";
            }
            // The line a button's label shows, from its field's top, lies within the button.
            const auto parent = objects.find(field.mParent);
            if (parent != objects.end() && parent->second.mKind == "button")
            {
                const tMovieObject& button = parent->second;
                const double line = layout.fExtent(text, static_cast<unsigned>(std::lround(field.mSize)))[1];
                EXPECT_TRUE(field.mX >= button.mX && field.mX + field.mWidth <= button.mX + button.mWidth &&
                            field.mY >= button.mY && field.mY + line <= button.mY + button.mHeight)
                    << where << " lies outside its button";
            }
        }
    }
    EXPECT_GE(labels, 40);
}
// The load screen of the dev level in every second frame of a headless run at 640 x 360, as the
// sample script lays it out (gui/scripts/loadscreens/default_level_load.nut, in the HUD's 1280 x
// 720 units at half scale): its bar's grey back (0.24 of white: 61) at (1040, 668), 200 x 8, the
// bar's yellow (1, 0.84, 0.35: 255, 214, 89) filling it from its left edge, and "Loading" in
// the development font's white, twice its size, above the bar's right end (from 1240 less 7
// glyphs of 16, 56 above the bar's bottom). Some frames between the front end and
// the level show it; across them the bar runs (its fill grows); from half a second after the
// level runs, the load screen is gone. A player joined without input (no bot buys): the
// HUD's first frame shows the level's money, 200, never the movie's 0.
TEST(GameHud, TheLoadScreenShowsItsRunningBarUntilTheLevelRunsAndThenTheMoney)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("hud.ini", "Debug_Players_JoinWithoutInput = 1\n"
                           "Renderer_Settings_RenderShadowmaps = 0\n" +
                               cWithoutPostEffects);
    const tTextLayout layout;
    const std::map<std::string, tMovieObject> hud = fMovieObjects("ingameroot");
    ASSERT_EQ(hud.count("hud.moneyText"), 1u);
    ASSERT_EQ(hud.count("hud.goalBox.goalBar"), 1u);
    const fs::path folder = tree.fTree() / "frames";
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--frames", "200", "--size", "640x360", "--save-frames",
                       folder.string(), "--save-every", "2"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    const std::string running = "Level levels\\dev\\dev.ekrml (map type 5, row 0) running at ";
    const std::size_t at = result.mErrors.find(running);
    ASSERT_NE(at, std::string::npos) << result.mErrors;
    const double runningAt = std::stod(result.mErrors.substr(at + running.size()));

    const tRgb back{61, 61, 61};
    const tRgb yellow{255, 214, 89};
    const int left = 520, top = 334, width = 100, height = 4;
    std::vector<int> fills;
    std::uint32_t gone = 0;
    std::uint32_t blackBehind = 0;
    std::uint32_t firstHud = 0;
    for (std::uint32_t number = 2; number <= 200; number += 2)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", number);
        tFrame frame;
        std::string error;
        if (!fs::exists(folder / name))
        {
            continue;
        }
        ASSERT_TRUE(fReadPngFrame(folder / name, frame, error)) << error;
        ASSERT_EQ(frame.mWidth, static_cast<std::uint32_t>(cWidth));
        // The HUD's first frame (its goal box's bar shows green) shows the level's money.
        const tMovieObject& bar = hud.at("hud.goalBox.goalBar");
        if (!firstHud && fCountIn(frame, bar.mX * cStageScale, bar.mY * cStageScale,
                                  (bar.mX + bar.mWidth) * cStageScale, (bar.mY + bar.mHeight) * cStageScale,
                                  [&](const tRgb& p) { return fNear(p, bar.mColour, 30); }) >= 100)
        {
            firstHud = number;
            if (layout.fReady())
            {
                const double match = layout.fMatch(frame, hud.at("hud.moneyText"), "200", 40);
                EXPECT_GE(match, 0.85) << "frame " << number << ": the first money shown";
                EXPECT_LT(layout.fMatch(frame, hud.at("hud.moneyText"), "0", 40), match)
                    << "frame " << number << ": the first money shown";
            }
        }
        // Each row of the bar: yellow from its left edge, then the grey back to its right.
        int shown = 0;
        int fill = -1;
        for (int y = top; y < top + height; ++y)
        {
            int x = left;
            while (x < left + width && fNear(frame.fAt(x, y), yellow, 6))
            {
                ++x;
            }
            const int yellowEnd = x;
            while (x < left + width && fNear(frame.fAt(x, y), back, 6))
            {
                ++x;
            }
            if (x == left + width)
            {
                ++shown;
                fill = std::max(fill, yellowEnd - left);
            }
        }
        const std::string where = "frame " + std::to_string(number);
        if (shown == 0)
        {
            if (number >= (runningAt + 0.5) * 60.0)
            {
                ++gone;
            }
            continue;
        }
        EXPECT_EQ(shown, height) << where << ": a part of the bar";
        EXPECT_LT(number, (runningAt + 0.5) * 60.0) << where << ": the load screen over the running level";
        // The bar's edges: neither its grey nor its yellow outside it.
        for (const auto& [x, y] : {std::pair{left - 1, top + 1}, std::pair{left + width, top + 1},
                                   std::pair{left + 10, top - 1}, std::pair{left + 10, top + height}})
        {
            EXPECT_FALSE(fNear(frame.fAt(x, y), back, 6) || fNear(frame.fAt(x, y), yellow, 6))
                << where << ": the bar at " << x << "," << y;
        }
        // The development font's white glyphs, filtered down to half size: greys, read while
        // the screen behind is black (before the level shows).
        const auto glyph = [](const tRgb& p)
        { return p.mRed >= 80 && std::abs(p.mRed - p.mGreen) <= 8 && std::abs(p.mGreen - p.mBlue) <= 8; };
        if (fCountIn(frame, 0, 300, 540, 330,
                     [](const tRgb& p) { return p.mRed + p.mGreen + p.mBlue > 0; }) == 0)
        {
            ++blackBehind;
            EXPECT_GE(fCountIn(frame, 564, 312, 620, 328, glyph), 40) << where << ": \"Loading\"";
            EXPECT_EQ(fCountIn(frame, 540, 312, 563, 328, glyph), 0)
                << where << ": \"Loading\" left of its place";
        }
        fills.push_back(fill);
    }
    ASSERT_GE(fills.size(), 2u) << "no load screen in the frames\n" << result.mErrors;
    EXPECT_GT(*std::max_element(fills.begin(), fills.end()), fills.front()) << "the bar stands still";
    EXPECT_GT(gone, 0u);
    EXPECT_GT(blackBehind, 0u) << "\"Loading\" was never read";
    EXPECT_GT(firstHud, 0u) << "the HUD never showed";
}

// The goal box's bar shows on a level whose logic registered a goal box of the player's team, and
// on no other: the dev level (its goal box) and the skirmish (none, its match is the heroes'), a
// quarter of a second after each level (not the front end before it) runs. The HUD shows in both (the money's
// gold ink in its field); only the dev level's frame has the bar's green in the bar's place.
TEST(GameHud, TheGoalBoxsBarShowsOnlyOnALevelWithAGoalBox)
{
    const std::map<std::string, tMovieObject> hud = fMovieObjects("ingameroot");
    ASSERT_EQ(hud.count("hud.moneyText"), 1u);
    ASSERT_EQ(hud.count("hud.goalBox.goalBar"), 1u);
    const tMovieObject& bar = hud.at("hud.goalBox.goalBar");
    const tMovieObject& money = hud.at("hud.moneyText");
    const struct
    {
        const char* mLevel;
        bool mGoalBox;
    } cases[] = {{"", true}, {"skirmish_level", false}};
    for (const auto& level : cases)
    {
        SCOPED_TRACE(*level.mLevel ? level.mLevel : "the dev level");
        const tGameTree tree;
        fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
        tree.fWrite("hud.ini", "Debug_Players_JoinWithoutInput = 1\n"
                               "Renderer_Settings_RenderShadowmaps = 0\n" +
                                   cWithoutPostEffects);
        const fs::path folder = tree.fTree() / "frames";
        std::vector<std::string> arguments = {"--headless",   "--fast",  "--frames",      "240",
                                              "--size",       "640x360", "--save-frames", folder.string(),
                                              "--save-every", "5"};
        if (*level.mLevel)
        {
            arguments.insert(arguments.end(), {"--level", level.mLevel});
        }
        const TestSupport::tChildResult result = tree.fRunWith(arguments);
        ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
        std::smatch running;
        ASSERT_TRUE(
            std::regex_search(result.mErrors, running,
                              std::regex(R"(Level levels\\[a-z]+\\[a-z_]+\.ekrml \(map type [1-9][0-9]*, )"
                                         R"(row [0-9]+\) running at ([0-9.]+))")))
            << result.mErrors;
        const auto after = static_cast<std::uint32_t>(std::ceil((std::stod(running[1]) + 0.25) * 60.0));
        std::uint32_t number = (after + 4) / 5 * 5;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", number);
        tFrame frame;
        std::string error;
        ASSERT_TRUE(fReadPngFrame(folder / name, frame, error)) << name << ": " << error << "\n"
                                                                << result.mErrors;
        ASSERT_EQ(frame.mWidth, static_cast<std::uint32_t>(cWidth));
        EXPECT_GE(fCountIn(frame, money.mX * cStageScale, money.mY * cStageScale,
                           (money.mX + money.mWidth) * cStageScale, (money.mY + money.mHeight) * cStageScale,
                           [&](const tRgb& p) { return fNear(p, money.mColour, 30); }),
                  20)
            << name << ": the HUD's money";
        const int green = fCountIn(frame, bar.mX * cStageScale, bar.mY * cStageScale,
                                   (bar.mX + bar.mWidth) * cStageScale, (bar.mY + bar.mHeight) * cStageScale,
                                   [&](const tRgb& p) { return fNear(p, bar.mColour, 30); });
        if (level.mGoalBox)
        {
            // The bar's 118 x 6 pixels, full.
            EXPECT_GE(green, 600) << name << ": the goal box's bar";
        }
        else
        {
            EXPECT_EQ(green, 0) << name << ": a goal box's bar on a level without one";
        }
    }
}
} // namespace GameHudTests

namespace GameHudTests
{
// Two local players (a development guest beside the player, both joined without input) play the
// dev level headless at 640 x 360 with the extra options, each player's HUD the movie in its half
// of the screen, the second half's fields `shift` (in the movie's stage units) from the first's.
// In every saved frame that shows both halves' goal-box bars, each half shows its money, the
// level's 200, in its money field, and (from the next saved frame on) its wave panel's count of
// the list's 4 waves, each read against FreeType's layout of the text in the field where that
// half puts it. Each half's power-pool panel (the sample script's, 200 by 16 of the HUD's 1280 x
// 720 units, 24 from the view's left) is checked where it lies on the ground (the left of each
// half is dark without it): the top of a half's power pool, in stage units from the half's top.
void fCheckEachHalfsHud(const char* movie, const std::string& options, double shiftX, double shiftY,
                        const std::optional<double>& powerPoolTop)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    // The first start's settings, shadows on: each half's ground lit as its own view sees it.
    fs::remove(tree.fTree() / "user" / "gavrolt" / "drives" / "l" / "gavrolt dellquist" / "gfxSettings.xml");
    tree.fWrite("hud.ini", "Debug_Players_JoinWithoutInput = 1\n"
                           "Debug_Users_LocalGuests = 1\n" +
                               options + cWithoutPostEffects);
    const tTextLayout layout;
    if (!layout.fReady())
    {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    const std::map<std::string, tMovieObject> hud = fMovieObjects(movie);
    ASSERT_EQ(hud.count("hud.moneyText"), 1u);
    ASSERT_EQ(hud.count("hud.waves.waveCount"), 1u);
    ASSERT_EQ(hud.count("hud.goalBox.goalBar"), 1u);
    const fs::path folder = tree.fTree() / "frames";
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--frames", "330", "--size", "640x360", "--save-frames",
                       folder.string(), "--save-every", "30"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    for (const char* player : {"Player 0 joined: local user 0", "Player 1 joined: local user 1"})
    {
        EXPECT_EQ(fLinesWith(result.mErrors, {player}), 1) << result.mErrors;
    }
    const std::string shown = std::string("HUD gui/flash/") + movie + ".swf";
    for (const char* player : {"of player 0: tInGameRoot.fShowHUD", "of player 1: tInGameRoot.fShowHUD"})
    {
        EXPECT_GE(fLinesWith(result.mErrors, {shown.c_str(), player}), 1) << result.mErrors;
    }

    // A field of the movie where the half shows it.
    const auto inHalf = [&](const char* path, int half)
    {
        tMovieObject field = hud.at(path);
        field.mX += shiftX * half;
        field.mY += shiftY * half;
        return field;
    };
    int read = 0;
    for (std::uint32_t number = 30; number <= 330; number += 30)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", number);
        tFrame frame;
        std::string error;
        if (!fs::exists(folder / name))
        {
            continue;
        }
        ASSERT_TRUE(fReadPngFrame(folder / name, frame, error)) << error;
        ASSERT_EQ(frame.mWidth, static_cast<std::uint32_t>(cWidth));
        bool both = true;
        for (const int half : {0, 1})
        {
            const tMovieObject bar = inHalf("hud.goalBox.goalBar", half);
            both = both && fCountIn(frame, bar.mX * cStageScale, bar.mY * cStageScale,
                                    (bar.mX + bar.mWidth) * cStageScale, (bar.mY + bar.mHeight) * cStageScale,
                                    [&](const tRgb& p) { return fNear(p, bar.mColour, 30); }) >= 100;
        }
        if (!both)
        {
            continue;
        }
        ++read;
        for (const int half : {0, 1})
        {
            const std::string where = "frame " + std::to_string(number) + ", half " + std::to_string(half);
            const tMovieObject money = inHalf("hud.moneyText", half);
            const double match = layout.fMatch(frame, money, "200", 40);
            EXPECT_GE(match, 0.85) << where << ": the money";
            EXPECT_LT(layout.fMatch(frame, money, "0", 40), match) << where << ": the money";
            // The wave panel shows from the HUD's first periodic refresh, within 0.75 s (45
            // frames) of its first frame: in the saved frames after the first.
            if (read > 1)
            {
                EXPECT_GE(layout.fMatch(frame, inHalf("hud.waves.waveCount", half), "4", 40), 0.85)
                    << where << ": the wave panel's count";
            }
            if (!powerPoolTop)
            {
                continue;
            }
            // The panel's inside, a pixel in from its edges.
            const double left = (shiftX * half + 24.0) * cStageScale + 1.0;
            const double top = (shiftY * half + *powerPoolTop) * cStageScale + 1.0;
            const double inside = (200.0 * cStageScale - 2.0) * (16.0 * cStageScale - 2.0);
            EXPECT_GE(fCountIn(frame, left, top, left + 200.0 * cStageScale - 2.0,
                               top + 16.0 * cStageScale - 2.0,
                               [](const tRgb& p) {
                                   return std::max({p.mRed, p.mGreen, p.mBlue}) < 90;
                               }),
                      0.8 * inside)
                << where << ": the power pool's panel";
        }
    }
    EXPECT_GE(read, 3) << "the two halves' HUDs showed in too few frames\n" << result.mErrors;
}

// Split side by side: each player's HUD is the split-screen movie in its half, a portrait
// viewport of 320 x 360 whose 640 x 720 stage it fills at half scale (the largest scale at which
// the stage fits the half), from the half's left edge (0 or 320): the right half's fields 640
// stage units to the right (a movie laid out on the full screen's stage would show them at a
// quarter of the size there). The power pool lies 620 from the view's top: a view's 640 x 720
// units in a half, on the ground there.
TEST(GameHud, EachHalfOfASplitScreenShowsItsPlayersMoneyAndWavesReadably)
{
    fCheckEachHalfsHud("ingamesplitscreenroot", "", 640.0, 0.0, 620.0);
}

// Split one above the other (Game_SplitHorizontal): each player's HUD is the wide split-screen
// movie in its half, a landscape viewport of 640 x 180 whose 1280 x 360 stage it fills at half
// scale, from the half's top (0 or 180): the lower half's fields 360 stage units lower, their
// texts as large as side by side. (Its power pool, at the left of a half, lies over the dark
// beside the ground, where a dark panel cannot be told apart: not read here.)
TEST(GameHud, EachHalfOfAHorizontalSplitShowsItsPlayersMoneyAndWavesReadably)
{
    fCheckEachHalfsHud("ingamesplitscreenwideroot", "Game_SplitHorizontal = 1\n", 0.0, 360.0, std::nullopt);
}
} // namespace GameHudTests

namespace GameHudTests
{
// The HUD's messages run on the game's clock: in a fast run (each frame 1/60 s of game time, as
// fast as the machine draws them) the dev level's last wave's message, "The last wave is coming"
// (its third wave and the truck launched with it say so together), shows for its movie clip's
// 90 frames at the movie's 30 a second, three seconds of game time: 180 of the run's frames
// (every 6th saved; the movie's frames fall due every second frame of the run, so within 6 + 2).
// Its first line is read in the message's field (the HUD movie's hud.message.messageText)
// against FreeType's layout of it and of the first waves' "The enemy is coming", which the
// same field shows until shortly before.
TEST(GameHud, AMessageShowsForItsThreeSecondsOfGameTimeInAFastRun)
{
    const tTextLayout layout;
    if (!layout.fReady())
    {
        GTEST_SKIP() << "no DejaVu Sans installed: the HUD's texts cannot be read";
    }
    const std::map<std::string, tMovieObject> hud = fMovieObjects("ingameroot");
    ASSERT_EQ(hud.count("hud.message.messageText"), 1u);
    const tMovieObject& field = hud.at("hud.message.messageText");
    const std::string last = "The last wave is coming";
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("hud.ini", "Renderer_Settings_RenderShadowmaps = 0\n" + cWithoutPostEffects);
    const fs::path folder = tree.fTree() / "frames";
    // The third wave comes about 22 s into the level, which runs from about 2.6 s on.
    constexpr std::uint32_t cFrames = 1800;
    constexpr std::uint32_t cEvery = 6;
    const TestSupport::tChildResult result = tree.fRunWith(
        {"--headless", "--fast", "--frames", std::to_string(cFrames), "--size", "640x360", "--save-frames",
         folder.string(), "--save-every", std::to_string(cEvery), "--log", "Fui"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    ASSERT_EQ(fLinesWith(result.mErrors, {"message MESSAGE_FINAL_WAVE \"The last wave is coming\""}), 2)
        << result.mErrors;

    std::vector<std::uint32_t> shown;
    for (std::uint32_t number = cEvery; number <= cFrames; number += cEvery)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", number);
        tFrame frame;
        std::string error;
        if (!fs::exists(folder / name))
        {
            continue;
        }
        ASSERT_TRUE(fReadPngFrame(folder / name, frame, error)) << error;
        if (layout.fBest(frame, field, {"The enemy is coming", last}, 40) == last)
        {
            shown.push_back(number);
        }
    }
    ASSERT_FALSE(shown.empty()) << "the last wave's message never showed\n" << result.mErrors;
    for (std::size_t i = 1; i < shown.size(); ++i)
    {
        EXPECT_EQ(shown[i], shown[i - 1] + cEvery) << "the message showed unbroken";
    }
    ASSERT_LT(shown.back() + cEvery, cFrames) << "the message still showed at the run's end";
    const std::uint32_t frames = shown.back() + cEvery - shown.front();
    EXPECT_NEAR(frames, 180.0, cEvery + 2.0) << "from frame " << shown.front() << " to " << shown.back();
}

// A joined player's boss field (proving_boss), which the bots win, played twice in one tree (the
// profile kept between the runs): the second win gives the level's reward offer, a token pack,
// and the log says the tokens the player then holds. The second run's results screen, 7 s after
// the match's end, shows those tokens in its "Tokens" row (gui/flash/endgameroot.swfml).
TEST(GameHud, TheResultsScreenShowsTheTokensTheWonAgainLevelGave)
{
    const tTextLayout layout;
    if (!layout.fReady())
    {
        GTEST_SKIP() << "no DejaVu Sans installed: the HUD's texts cannot be read";
    }
    const std::map<std::string, tMovieObject> results = fMovieObjects("endgameroot");
    ASSERT_EQ(results.count("tokensText"), 1u);
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("hud.ini", "Debug_Players_JoinWithoutInput = 1\n"
                           "Debug_Headless_FramesAfterTheEnd = 420\n");
    // The first run draws nothing; the second its world too, without shadows or post effects.
    tree.fWrite("drawing.ini", cNoDrawing);
    const fs::path folder = tree.fTree() / "frames";
    std::string log;
    for (int run = 1; run <= 2; ++run)
    {
        std::vector<std::string> arguments = {"--headless", "--fast",  "--size",
                                              "640x360",    "--level", "proving_boss"};
        if (run == 2)
        {
            tree.fWrite("drawing.ini", "Renderer_Settings_RenderShadowmaps = 0\n" + cWithoutPostEffects);
            arguments.insert(arguments.end(), {"--save-frames", folder.string(), "--save-every", "30"});
        }
        const TestSupport::tChildResult result =
            tree.fRunWith(arguments, {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
        ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
        ASSERT_TRUE(result.mOutput.starts_with("won ")) << "run " << run << ": " << result.mOutput;
        log = result.mErrors;
    }
    std::smatch given;
    ASSERT_TRUE(std::regex_search(
        log, given, std::regex("Level won again: its reward offer [^;]*; the player's tokens: ([0-9]+)\\.")))
        << log;
    ASSERT_NE(given[1], "0");
    std::uint32_t last = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        unsigned number = 0;
        if (std::sscanf(entry.path().filename().string().c_str(), "frame-%u.png", &number) == 1)
        {
            last = std::max<std::uint32_t>(last, number);
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.png", last);
    tFrame end;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(folder / name, end, error)) << name << ": " << error;
    ASSERT_TRUE(fShowsTheResults(end, results)) << name;
    const tMovieObject& box = results.at("tokensText");
    const double match = layout.fMatch(end, box, given[1], 40);
    EXPECT_GE(match, 0.85) << name << ": the tokens row does not show " << given[1];
    EXPECT_LT(layout.fMatch(end, box, "0", 40), match) << name << ": the tokens row reads 0";
}
} // namespace GameHudTests
