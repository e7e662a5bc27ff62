// What the saved frames of the development level show of its bodies, from the match's start to
// its end: the goal box where the level places it, and the soldiers on the road between the
// spawn gate and the box, each in the colour its lit material gives it. Where a thing is on the
// frame comes from the level's source (its placements and its camera point) projected through
// the players' top-down camera, whose settings the run fixes; what colour it is, from its
// texture's source and the level's sun.

#include "GameHud.hpp"
#include "GameTree.hpp"
#include "StageFit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace GameTests;

using tVec = std::array<double, 3>;

tVec operator+(const tVec& a, const tVec& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
tVec operator-(const tVec& a, const tVec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
tVec operator*(const tVec& a, double s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}
double fDot(const tVec& a, const tVec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
tVec fCross(const tVec& a, const tVec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
tVec fUnit(const tVec& a)
{
    return a * (1.0 / std::sqrt(fDot(a, a)));
}

// The words of the lines of a scene source, comments left out.
std::vector<std::vector<std::string>> fSceneLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> split;
        for (std::string word; words >> word;)
        {
            split.push_back(word);
        }
        if (!split.empty())
        {
            lines.push_back(std::move(split));
        }
    }
    return lines;
}

// The numbers after `word` on the line (`count` of them), if the word is there.
std::optional<std::vector<double>> fNumbersAfter(const std::vector<std::string>& line,
                                                 const std::string& word, std::size_t count)
{
    const auto at = std::find(line.begin(), line.end(), word);
    if (at == line.end() || static_cast<std::size_t>(line.end() - at) <= count)
    {
        return std::nullopt;
    }
    std::vector<double> numbers;
    for (std::size_t i = 1; i <= count; ++i)
    {
        numbers.push_back(std::stod(*(at + static_cast<std::ptrdiff_t>(i))));
    }
    return numbers;
}

// What the test reads of the development level's source.
struct tLevel
{
    std::map<std::string, tVec> mPlaced; // the first placement of each scene file, by file
    std::map<std::string, tVec> mNamed;  // each named placement, by its name
    tVec mCameraPoint{};
    tVec mCameraForward{};
    tVec mSunDirection{};
    tVec mSunColour{};
    tVec mAmbient{};
};

tLevel fReadLevel()
{
    tLevel level;
    bool inSun = false;
    std::optional<tVec> placed; // the last placement's position, until its name
    for (const std::vector<std::string>& line :
         fSceneLines(fs::path(GAV_SAMPLE_DATA_SOURCE) / "levels/dev/dev.ekrml"))
    {
        const auto pos = fNumbersAfter(line, "pos", 3);
        if (line[0] == "place" && line.size() > 1 && pos && level.mPlaced.count(line[1]) == 0)
        {
            level.mPlaced[line[1]] = {(*pos)[0], (*pos)[1], (*pos)[2]};
        }
        if (line[0] == "name" && line.size() == 2 && placed)
        {
            level.mNamed[line[1]] = *placed;
        }
        placed.reset();
        if (line[0] == "place" && pos)
        {
            placed = tVec{(*pos)[0], (*pos)[1], (*pos)[2]};
        }
        if (line[0] == "camera" && level.mCameraForward == tVec{})
        {
            const auto rot = fNumbersAfter(line, "rot", 4);
            if (pos && rot)
            {
                // The rotation's z axis (a quaternion x y z w).
                const double x = (*rot)[0], y = (*rot)[1], z = (*rot)[2], w = (*rot)[3];
                level.mCameraPoint = {(*pos)[0], (*pos)[1], (*pos)[2]};
                level.mCameraForward = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
            }
        }
        if (line[0] == "light" || line[0] == "mesh" || line[0] == "place" || line[0] == "box")
        {
            inSun = line[0] == "light" && line.size() >= 5 && line[1] == "directional" &&
                    level.mSunColour == tVec{};
            if (inSun)
            {
                level.mSunDirection = fUnit({std::stod(line[2]), std::stod(line[3]), std::stod(line[4])});
            }
        }
        if (inSun && (line[0] == "color" || line[0] == "ambient") && line.size() == 4)
        {
            (line[0] == "color" ? level.mSunColour : level.mAmbient) = {
                std::stod(line[1]), std::stod(line[2]), std::stod(line[3])};
        }
    }
    return level;
}

// The one colour of a texture source (the bodies' textures are of one colour each).
tVec fTextureColour(const std::string& name)
{
    tFrame texture;
    std::string error;
    EXPECT_TRUE(fReadPngFrame(fs::path(GAV_SAMPLE_DATA_SOURCE) / name, texture, error))
        << name << ": " << error;
    const tRgb texel = texture.mPixels.empty() ? tRgb{} : texture.mPixels.front();
    return {double(texel.mRed), double(texel.mGreen), double(texel.mBlue)};
}

// A lit material's colour on a face of the normal: the texture times the ambient light and the
// sun's colour by how squarely the sun falls on the face.
tVec fLit(const tLevel& level, const tVec& texture, const tVec& normal, double sunShare = -1.0)
{
    const double share = sunShare >= 0.0 ? sunShare : std::max(0.0, -fDot(normal, level.mSunDirection));
    tVec colour{};
    for (int i = 0; i < 3; ++i)
    {
        colour[i] = std::min(255.0, texture[i] * (level.mAmbient[i] + level.mSunColour[i] * share));
    }
    return colour;
}

// The players' top-down camera as the run fixes it (by the ini below): it looks at the level's
// camera point on the ground, from its look direction's way back along the ground and up.
constexpr double cCameraDistance = 10.0;
constexpr double cCameraHeight = 14.0;
constexpr double cFieldOfView = 60.0;
constexpr std::uint32_t cWidth = 640;
constexpr std::uint32_t cHeight = 360;
const std::string cCameraSettings = "Cameras_RTSCam_DistanceMin = 10\n"
                                    "Cameras_RTSCam_LookAtHeightMin = 0\n"
                                    "Cameras_RTSCam_EyeHeightMin = 14\n"
                                    "Cameras_Defaults_RTSFOV = 60\n";

struct tCamera
{
    tVec mEye{};
    tVec mForward{};
    tVec mRight{};
    tVec mUp{};
};

tCamera fCamera(const tLevel& level)
{
    const tVec flat = fUnit({level.mCameraForward[0], 0.0, level.mCameraForward[2]});
    const tVec lookAt{level.mCameraPoint[0], 0.0, level.mCameraPoint[2]};
    tCamera camera;
    camera.mEye = lookAt - flat * cCameraDistance + tVec{0.0, cCameraHeight, 0.0};
    camera.mForward = fUnit(lookAt - camera.mEye);
    camera.mRight = fUnit(fCross(camera.mForward, {0.0, 1.0, 0.0}));
    camera.mUp = fCross(camera.mRight, camera.mForward);
    return camera;
}

// Where a point of the level shows on the frame, in pixels.
std::array<double, 2> fProject(const tCamera& camera, const tVec& point)
{
    const tVec d = point - camera.mEye;
    const double depth = fDot(d, camera.mForward);
    const double half = std::tan(cFieldOfView * 3.14159265358979 / 360.0);
    const double aspect = double(cWidth) / cHeight;
    return {cWidth / 2.0 * (1.0 + fDot(d, camera.mRight) / (depth * half * aspect)),
            cHeight / 2.0 * (1.0 - fDot(d, camera.mUp) / (depth * half))};
}

// The frame's rectangle round the boxes of the level (each from its low corner to its high one)
// as they project, widened by `margin` pixels.
struct tScreenRect
{
    double mLeft = cWidth, mTop = cHeight, mRight = 0.0, mBottom = 0.0;
    bool fContains(double x, double y) const { return x >= mLeft && x < mRight && y >= mTop && y < mBottom; }
};
tScreenRect fProjectBoxes(const tCamera& camera, std::initializer_list<std::array<tVec, 2>> boxes,
                          double margin)
{
    tScreenRect rect;
    for (const auto& [low, high] : boxes)
    {
        for (int corner = 0; corner < 8; ++corner)
        {
            const tVec point{(corner & 1) != 0 ? high[0] : low[0], (corner & 2) != 0 ? high[1] : low[1],
                             (corner & 4) != 0 ? high[2] : low[2]};
            const auto [x, y] = fProject(camera, point);
            rect.mLeft = std::min(rect.mLeft, x - margin);
            rect.mRight = std::max(rect.mRight, x + margin);
            rect.mTop = std::min(rect.mTop, y - margin);
            rect.mBottom = std::max(rect.mBottom, y + margin);
        }
    }
    return rect;
}

// The pixels in the frame's rectangle (clipped to it), outside the other one, that `match`
// takes.
template <typename tMatch>
int fPixelsIn(const tFrame& frame, const tScreenRect& in, tMatch match, const tScreenRect& outside = {})
{
    int count = 0;
    const auto clip = [](double v, std::uint32_t size)
    { return static_cast<std::uint32_t>(std::clamp(v, 0.0, double(size))); };
    for (std::uint32_t y = clip(in.mTop, frame.mHeight); y < clip(in.mBottom, frame.mHeight); ++y)
    {
        for (std::uint32_t x = clip(in.mLeft, frame.mWidth); x < clip(in.mRight, frame.mWidth); ++x)
        {
            count += !outside.fContains(x, y) && match(frame.fAt(x, y)) ? 1 : 0;
        }
    }
    return count;
}

bool fNearColour(const tRgb& pixel, const tVec& colour, double tolerance)
{
    return std::abs(pixel.mRed - colour[0]) <= tolerance && std::abs(pixel.mGreen - colour[1]) <= tolerance &&
           std::abs(pixel.mBlue - colour[2]) <= tolerance;
}

// A pixel of the lit material under some share of the sun (a soldier turns as it walks, so its
// faces take the sun at any angle).
bool fOfMaterial(const tLevel& level, const tRgb& pixel, const tVec& texture, double tolerance)
{
    // The share from the texture's brightest channel.
    const int c = texture[0] >= texture[1] && texture[0] >= texture[2] ? 0 : texture[1] >= texture[2] ? 1 : 2;
    const double value = c == 0 ? pixel.mRed : c == 1 ? pixel.mGreen : pixel.mBlue;
    const double share = std::clamp((value / texture[c] - level.mAmbient[c]) / level.mSunColour[c], 0.0, 1.0);
    return value >= 40 && fNearColour(pixel, fLit(level, texture, {}, share), tolerance);
}

// The dev level with a player joined (who builds nothing), saved every half second at 640 x 360
// until just past the match's end: the waves' sixteen soldiers (and the truck behind them) go down the road
// unopposed and the tenth soldier to arrive takes the goal box's last 10 (the result line says
// so). In the first frame 0.75 s
// after the level runs (the camera has come to rest), each face below shows its lit colour
// round where its middle projects (within 12 pixels: the camera's rest is close to the fixed
// settings, not exact): the goal box's lid top, and its side and front towards the camera. In
// some frame of the match the soldiers' red torsos show between the gate's spawn point and the
// goal box, as they walk that road; in the last frame, saved as the match ended, they stand on
// the road's last metres before the box, beside it (the box itself, tinted by their hits, not
// counted). The HUD's goal-box bar follows the box's hit points down: the HUD's 1280 x 720
// stage shows at half scale, its bar (#5ad25a over #5a1e1e) 236 stage pixels long from stage
// x 36 at rows 116..128, scaled from its left end to the health of the players' team's box.
// Each of the soldiers takes 10 of the box's 100 hit points, so in every frame the bar's green
// is 11.8 display pixels times a whole number of tenths long: full in the first frame, never
// longer than in a frame before, shorter at the end than in the middle of the match, and none
// in the last, saved after the box fell.
TEST(GameFrames, TheDevLevelsBodiesShowInTheirLitColoursWhereTheyStandAndWalk)
{
    const tLevel level = fReadLevel();
    const char* const cGoalBox = "levels/dev/dev_goalbox.ekrml";
    const char* const cGate = "levels/dev/dev_generator.ekrml";
    for (const char* scene : {cGoalBox, cGate})
    {
        ASSERT_EQ(level.mPlaced.count(scene), 1u) << scene;
    }
    ASSERT_NE(level.mSunColour, tVec{});
    const tCamera camera = fCamera(level);

    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n" + cCameraSettings);
    // The run goes on half a second past the match's end (before the results screen comes), so
    // that one saved frame shows the box fallen: the last arrivals may come within the last
    // half second before the end, after the last frame saved before it.
    tree.fWrite("after.ini", "Debug_Headless_FramesAfterTheEnd = 30\n");
    // The colours checked are the lit materials' as drawn: without the post effects (which leave
    // them as they are here, but take four fifths of a frame's drawing on the machine's software
    // renderer), a run to the match's end costs what a run of half of it did.
    tree.fWrite("nopost.ini", "Renderer_Settings_RenderPostEffects = 0\n");
    const fs::path folder = tree.fTree() / "frames";
    // The match ends about 44 s into the level (its first wave readies for 15 s); the frame
    // limit, 55 s of game time, is beyond it.
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--frames", "3300", "--size", "640x360", "--save-frames",
                       folder.string(), "--save-every", "30"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_TRUE(result.mOutput.starts_with("lost score 0 medal none time ")) << result.mOutput;
    EXPECT_TRUE(result.mOutput.ends_with(" kills 0 goalbox 0\n")) << result.mOutput;
    const std::string running = "Level levels\\dev\\dev.ekrml (map type 5, row 0) running at ";
    const std::size_t at = result.mErrors.find(running);
    ASSERT_NE(at, std::string::npos) << result.mErrors;
    const double runningAt = std::stod(result.mErrors.substr(at + running.size()));

    // The faces, from the meshes' sources: the box 2.2 wide and 1.3 high under a lid up to 1.5;
    // the gate's lintel 2 wide from 1.7 to 2 and 0.3 deep.
    const tVec box = level.mPlaced.at(cGoalBox);
    const tVec gate = level.mPlaced.at(cGate);
    // The faces towards the camera, whichever side of them it looks from.
    const double towardsX = camera.mEye[0] < box[0] ? -1.0 : 1.0;
    const double towardsZ = camera.mEye[2] < box[2] ? -1.0 : 1.0;
    const struct
    {
        const char* mFace;
        tVec mMiddle;
        tVec mNormal;
        const char* mTexture;
    } faces[] = {
        {"goal box lid's top", box + tVec{0, 1.5, 0}, {0, 1, 0}, "levels/dev/dev_goalbox_lid_d.png"},
        {"goal box's side",
         box + tVec{1.1 * towardsX, 0.65, 0},
         {towardsX, 0, 0},
         "levels/dev/dev_goalbox_d.png"},
        {"goal box's front",
         box + tVec{0, 0.65, 1.1 * towardsZ},
         {0, 0, towardsZ},
         "levels/dev/dev_goalbox_d.png"},
    };
    // The road: from the gate's spawn point (a metre before it) to the goal box, a soldier's
    // torso (0.86 to 1.45 high) within a metre of it either side.
    const tVec torso = fTextureColour("units/soldier/soldier_d.png");
    const tScreenRect walk = fProjectBoxes(camera,
                                           {{gate + tVec{-1, 0.86, 0}, gate + tVec{1, 1.45, 2}},
                                            {box + tVec{-1, 0.86, -1}, box + tVec{1, 1.45, 1}}},
                                           12.0);
    // The goal box up to its lid, which their hits tint red: its pixels are no soldier's.
    const tScreenRect goalBox =
        fProjectBoxes(camera, {{box + tVec{-1.1, 0, -1.1}, box + tVec{1.1, 1.5, 1.1}}}, 2.0);
    const auto soldier = [&](const tRgb& pixel) { return fOfMaterial(level, pixel, torso, 4); };
    // The frames from three quarters of a second after the level runs on (a fast frame is
    // 1/60 s), in order: by then the camera is at rest, and no soldier has reached the box yet
    // (a hit tints the box red).
    bool started = false;
    int most = 0;
    std::uint32_t last = 0;
    // The green pixels on the bar's middle row (display row 61), from its left end (display
    // column 18) to its right (135); and the lengths the frames showed, in order.
    const tRgb barGreen{0x5a, 0xd2, 0x5a};
    const auto fBarLength = [&](const tFrame& frame)
    {
        int length = 0;
        for (std::uint32_t x = 18; x <= 135; ++x)
        {
            length += fNear(frame.fAt(x, 61), barGreen, 2) ? 1 : 0;
        }
        return length;
    };
    std::vector<int> bars;
    for (std::uint32_t number = 30; number <= 3300; number += 30)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", number);
        if (number < (runningAt + 0.75) * 60.0 || !fs::exists(folder / name))
        {
            continue;
        }
        last = number;
        tFrame frame;
        std::string error;
        ASSERT_TRUE(fReadPngFrame(folder / name, frame, error)) << name << ": " << error;
        ASSERT_EQ(frame.mWidth, cWidth);
        ASSERT_EQ(frame.mHeight, cHeight);
        if (!started)
        {
            started = true;
            for (const auto& face : faces)
            {
                const tVec colour = fLit(level, fTextureColour(face.mTexture), face.mNormal);
                const auto [x, y] = fProject(camera, face.mMiddle);
                EXPECT_GE(fPixelsIn(frame, tScreenRect{x - 12, y - 12, x + 12, y + 12},
                                    [&](const tRgb& pixel) { return fNearColour(pixel, colour, 3); }),
                          6)
                    << name << ", " << face.mFace << " at " << x << "," << y << ": (" << colour[0] << ", "
                    << colour[1] << ", " << colour[2] << ")";
            }
        }
        most = std::max(most, fPixelsIn(frame, walk, soldier, goalBox));
        bars.push_back(fBarLength(frame));
        const double tenths = bars.back() / 11.8;
        EXPECT_LE(std::fabs(tenths - std::round(tenths)) * 11.8, 1.5)
            << name << ": the goal-box bar's green is " << bars.back() << " pixels long";
    }
    ASSERT_GE(bars.size(), 3u);
    EXPECT_GE(bars.front(), 117) << "full at the start";
    for (std::size_t i = 1; i < bars.size(); ++i)
    {
        EXPECT_LE(bars[i], bars[i - 1] + 1) << "frame " << i << " of the bars";
    }
    EXPECT_LT(bars.back(), bars[bars.size() / 2]) << "the bar went down over the match";
    EXPECT_EQ(bars.back(), 0) << "none once the box fell";
    ASSERT_TRUE(started) << result.mErrors;
    EXPECT_GE(most, 20) << "soldiers' torsos between " << walk.mLeft << "," << walk.mTop << " and "
                        << walk.mRight << "," << walk.mBottom;

    // The end: the road's last 4 m before the box's side (its second leg runs along x at the
    // box's z), a metre and a half either side, at a torso's height.
    ASSERT_NE(last, 0u);
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.png", last);
    tFrame end;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(folder / name, end, error)) << name << ": " << error;
    const double side = gate[0] > box[0] ? 1.0 : -1.0;
    const tScreenRect road =
        fProjectBoxes(camera, {{box + tVec{1.1 * side, 0.86, -1.5}, box + tVec{5.1 * side, 1.45, 1.5}}}, 4.0);
    EXPECT_GE(fPixelsIn(end, road, soldier, goalBox), 20)
        << name << ": soldiers' torsos between " << road.mLeft << "," << road.mTop << " and " << road.mRight
        << "," << road.mBottom;
}

// The dev level nobody plays: the bot takes the empty seat, and the run shows that seat as it
// would a user's (its strategy camera, with the settings above, in the first viewport, and its
// HUD), saved every half second until the bot has won. In the middle frame of the match the
// turret the bot built (on the site its script line names) stands on that site in its post's
// lit colour, under any share of the sun; in the last, saved as the match ends, the goal box
// stands, its lid's top in its lit colour round where its middle projects. An enemy that reaches
// the box flashes it red for 3 s, and the last one to reach it ends the match, so the box's red
// flash is switched off here: what is checked at the end is that the box stands.
TEST(GameFrames, TheBotsSeatShowsItsTurretOnItsSiteAndTheGoalBoxStandingAtTheEnd)
{
    const tLevel level = fReadLevel();
    const char* const cGoalBox = "levels/dev/dev_goalbox.ekrml";
    ASSERT_EQ(level.mPlaced.count(cGoalBox), 1u);
    ASSERT_NE(level.mSunColour, tVec{});
    const tCamera camera = fCamera(level);

    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("camera.ini", cCameraSettings);
    tree.fWrite("nopost.ini", "Renderer_Settings_RenderPostEffects = 0\n");
    tree.fWrite("noflash.ini", "Gameplay_ToyBox_Tint_EnteredBlend = 0\n");
    const fs::path folder = tree.fTree() / "frames";
    // The frame limit, 50 s of game time, is beyond the match's end.
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--frames", "3000", "--size", "640x360", "--save-frames",
                       folder.string(), "--save-every", "30"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    ASSERT_TRUE(result.mOutput.starts_with("won ")) << result.mOutput << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"HUD ", ": tInGameRoot.fShowHUD received"}), 1) << result.mErrors;
    const std::string running = "Level levels\\dev\\dev.ekrml (map type 5, row 0) running at ";
    const std::size_t at = result.mErrors.find(running);
    ASSERT_NE(at, std::string::npos) << result.mErrors;
    const double runningAt = std::stod(result.mErrors.substr(at + running.size()));
    const std::string built = "Turret DEV_SITE_TURRET built on ";
    const std::size_t builtAt = result.mErrors.find(built);
    ASSERT_NE(builtAt, std::string::npos) << result.mErrors;
    const std::size_t siteAt = builtAt + built.size();
    const std::string site = result.mErrors.substr(siteAt, result.mErrors.find(';', siteAt) - siteAt);
    ASSERT_EQ(level.mNamed.count(site), 1u) << site;

    // The frames saved once the camera is at rest (three quarters of a second after the level
    // runs; a fast frame is 1/60 s).
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t number = 30; number <= 3000; number += 30)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", number);
        if (number >= (runningAt + 0.75) * 60.0 && fs::exists(folder / name))
        {
            numbers.push_back(number);
        }
    }
    ASSERT_GE(numbers.size(), 3u) << result.mErrors;
    const auto read = [&](std::uint32_t number, tFrame& frame)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", number);
        std::string error;
        ASSERT_TRUE(fReadPngFrame(folder / name, frame, error)) << name << ": " << error;
        ASSERT_EQ(frame.mWidth, cWidth);
        ASSERT_EQ(frame.mHeight, cHeight);
    };

    // The turret on the site's point, from its scene's source: a post 0.8 wide on a plate from
    // 0.1 up to a head of 0.6 round its gun a metre up (1.3 at the top).
    const tVec point = level.mNamed.at(site);
    const tScreenRect turretRect =
        fProjectBoxes(camera, {{point + tVec{-0.4, 0.1, -0.4}, point + tVec{0.4, 1.3, 0.4}}}, 2.0);
    const tVec post = fTextureColour("levels/dev/dev_turret_d.png");
    tFrame middle;
    read(numbers[numbers.size() / 2], middle);
    EXPECT_GE(
        fPixelsIn(middle, turretRect, [&](const tRgb& pixel) { return fOfMaterial(level, pixel, post, 4); }),
        20)
        << "frame " << numbers[numbers.size() / 2] << ": turret on " << site << " between "
        << turretRect.mLeft << "," << turretRect.mTop << " and " << turretRect.mRight << ","
        << turretRect.mBottom;

    tFrame end;
    read(numbers.back(), end);
    const tVec lid = fLit(level, fTextureColour("levels/dev/dev_goalbox_lid_d.png"), {0, 1, 0});
    const auto [x, y] = fProject(camera, level.mPlaced.at(cGoalBox) + tVec{0, 1.5, 0});
    EXPECT_GE(fPixelsIn(end, tScreenRect{x - 12, y - 12, x + 12, y + 12},
                        [&](const tRgb& pixel) { return fNearColour(pixel, lid, 3); }),
              6)
        << "frame " << numbers.back() << ": goal box lid at " << x << "," << y;
}

// What a player sees of the dev level with every post effect the level and this machine's first
// start give (the tree's settings file removed, so the settings are the program's defaults for
// its renderer): the top-down camera as the sample tree leaves its settings, at rest over the
// level's camera point (5, 8, -8), looking along the point's ground direction +z: the look-at
// point at the camera point's x and z and 10 up (the camera's look-at height at zoom 0), the eye
// 32 back along the ground (its distance at zoom 0) and 18 up (its eye height at zoom 0), a
// field of view of 60 degrees (the ground is flat at 0 there). The view is half haze and sky,
// which the exposure must not brighten the ground for: the sunlit sand, its texel (150, 130,
// 90) times the ambient (0.3, 0.3, 0.35) and the sun (1, 0.95, 0.85) at N.L 0.8, shows (165,
// 137.8, 92.7) within 8 levels at three open points of the ground within the haze's 40 units
// of the eye; and the crate (1 x 1 x 1 at (5, 0, 0)) shows its face towards the eye at ambient
// only (the sun runs along +x: N.L 0), one of its texels (96, 48, 16) or (224, 128, 32) times
// the ambient, just right of that face's left edge (its +x side, which the camera sees on the
// left), with the sunlit sand just left of it, at the face's height 0.6, where the line of
// sight past the edge meets the ground beyond the crate's shadow.
TEST(GameFrames, ThePlayersTopDownViewShowsTheGroundAndTheCrateAsTheirLightSays)
{
    const tLevel level = fReadLevel();
    ASSERT_NE(level.mSunColour, tVec{});
    ASSERT_EQ(level.mPlaced.count("levels/props/crate.ekrml"), 1u);
    tCamera camera;
    const tVec lookAt{level.mCameraPoint[0], 10.0, level.mCameraPoint[2]};
    const tVec flat = fUnit({level.mCameraForward[0], 0.0, level.mCameraForward[2]});
    camera.mEye = tVec{lookAt[0], 18.0, lookAt[2]} - flat * 32.0;
    camera.mForward = fUnit(lookAt - camera.mEye);
    camera.mRight = fUnit(fCross(camera.mForward, {0.0, 1.0, 0.0}));
    camera.mUp = fCross(camera.mRight, camera.mForward);

    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    fs::remove(tree.fTree() / "user" / "gavrolt" / "drives" / "l" / "gavrolt dellquist" / "gfxSettings.xml");
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n");
    const fs::path folder = tree.fTree() / "frames";
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--frames", "600", "--size", "640x360", "--save-frames",
                       folder.string(), "--save-every", "30"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    const std::string running = "Level levels\\dev\\dev.ekrml (map type 5, row 0) running at ";
    const std::size_t at = result.mErrors.find(running);
    ASSERT_NE(at, std::string::npos) << result.mErrors;
    const double runningAt = std::stod(result.mErrors.substr(at + running.size()));
    // The first frame saved two seconds after the level runs: the camera's springs have settled
    // (a fast frame is 1/60 s), and the waves' soldiers are still by their gate at x 15.
    std::uint32_t number = 30;
    while (number < (runningAt + 2.0) * 60.0)
    {
        number += 30;
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.png", number);
    tFrame frame;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(folder / name, frame, error)) << name << ": " << error;
    ASSERT_EQ(frame.mWidth, cWidth);
    ASSERT_EQ(frame.mHeight, cHeight);
    const auto fAt = [&](double x, double y) {
        return frame.fAt(static_cast<std::uint32_t>(std::floor(x)),
                         static_cast<std::uint32_t>(std::floor(y)));
    };
    const auto fText = [](const tRgb& pixel)
    {
        return "(" + std::to_string(pixel.mRed) + ", " + std::to_string(pixel.mGreen) + ", " +
               std::to_string(pixel.mBlue) + ")";
    };

    const tVec sunlit = fLit(level, fTextureColour("levels/dev/dev_ground_d.png"), {0.0, 1.0, 0.0});
    EXPECT_NEAR(sunlit[0], 165.0, 0.01);
    for (const tVec& ground : {tVec{0, 0, -14}, tVec{-6, 0, -16}, tVec{-12, 0, -10}})
    {
        const auto [x, y] = fProject(camera, ground);
        EXPECT_TRUE(fNearColour(fAt(x, y), sunlit, 8.0))
            << name << ": sand at " << x << "," << y << " is " << fText(fAt(x, y));
    }

    // The crate's face is 7 pixels across for its 8 x 8 texels: a pixel of it is a mix of its
    // two texels at ambient, within 8 levels of the line between them. The camera's rest may lie
    // a pixel or two from the one worked out here, so the face is looked for in a few pixels
    // right of its left edge and the sand a few pixels left of it, above the crate's shadow.
    const tVec crate = level.mPlaced.at("levels/props/crate.ekrml");
    const auto [edgeX, edgeY] = fProject(camera, crate + tVec{0.5, 0.6, -0.5});
    const tVec dark = fLit(level, {96, 48, 16}, {0.0, 0.0, -1.0});
    const tVec light = fLit(level, {224, 128, 32}, {0.0, 0.0, -1.0});
    const auto fAmbientFace = [&](const tRgb& pixel)
    {
        const tVec p{double(pixel.mRed), double(pixel.mGreen), double(pixel.mBlue)};
        const tVec span = light - dark;
        const double t = std::clamp(fDot(p - dark, span) / fDot(span, span), 0.0, 1.0);
        return fNearColour(pixel, dark + span * t, 8.0);
    };
    EXPECT_GE(fPixelsIn(frame, tScreenRect{edgeX + 1.0, edgeY - 2.0, edgeX + 6.0, edgeY + 4.0}, fAmbientFace),
              10)
        << name << ": the crate's face at ambient right of its edge at " << edgeX << "," << edgeY;
    EXPECT_GE(fPixelsIn(frame, tScreenRect{edgeX - 5.0, edgeY - 4.0, edgeX - 2.0, edgeY},
                        [&](const tRgb& pixel) { return fNearColour(pixel, sunlit, 8.0); }),
              10)
        << name << ": the sunlit sand left of the crate's edge at " << edgeX << "," << edgeY << " is "
        << fText(fAt(edgeX - 3.0, edgeY - 2.0));
}

// The bounding box of the frame's pixels within `tolerance` of a colour, in the rectangle.
tScreenRect fBoxOf(const tFrame& frame, const tRgb& colour, int tolerance, const tScreenRect& within)
{
    tScreenRect box{1e9, 1e9, -1e9, -1e9};
    for (std::uint32_t y = 0; y < frame.mHeight; ++y)
    {
        for (std::uint32_t x = 0; x < frame.mWidth; ++x)
        {
            if (within.fContains(x, y) && fNear(frame.fAt(x, y), colour, tolerance))
            {
                box.mLeft = std::min(box.mLeft, double(x));
                box.mTop = std::min(box.mTop, double(y));
                box.mRight = std::max(box.mRight, double(x + 1));
                box.mBottom = std::max(box.mBottom, double(y + 1));
            }
        }
    }
    return box;
}

// A stage rectangle (its source's x, y, w, h) fitted to the frame: the pixels it covers.
tScreenRect fOnFrame(const tStageFit& fit, double x, double y, double w, double h)
{
    return {fit.mLeft + x * fit.mScale, fit.mTop + y * fit.mScale, fit.mLeft + (x + w) * fit.mScale,
            fit.mTop + (y + h) * fit.mScale};
}

void fExpectBoxNear(const tScreenRect& box, const tScreenRect& expected, double tolerance,
                    const std::string& what)
{
    EXPECT_NEAR(box.mLeft, expected.mLeft, tolerance) << what;
    EXPECT_NEAR(box.mTop, expected.mTop, tolerance) << what;
    EXPECT_NEAR(box.mRight, expected.mRight, tolerance) << what;
    EXPECT_NEAR(box.mBottom, expected.mBottom, tolerance) << what;
}

// The front end off 16:9 (4:3, 16:10 and 21:9 at a height of 720, and 16:9 itself): its
// full-bright crate is as wide as it is high: within 2 % of the 16:9 frame's measure (a
// projection of the screen's own aspect; the 16:9 one stretched it to 0.75 at 4:3), and that
// within the measure's 4 % of 1 (a pixel of 33), measured on its top left quarter (twice the
// left edge to the checker's middle column, and twice the top edge to its middle row; the
// crate's lower half is partly behind the buttons); and the movie's buttons ("Play" at stage (490, 360),
// "Quit" at (490, 460), 300 x 70 each, in their up colours) where the stage's fit puts them,
// within a pixel.
TEST(GameFrames, TheFrontEndKeepsItsCrateSquareAndItsButtonsInTheFitAtEveryAspect)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    // FXAA would soften the crate's edges by a pixel or so either side.
    tree.fWrite("noaa.ini", "Renderer_PostEffects_Allow_FXAA = 0\n");
    std::vector<double> ratios;
    for (const auto& [width, height] :
         {std::pair{960u, 720u}, std::pair{1152u, 720u}, std::pair{1680u, 720u}, std::pair{1280u, 720u}})
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        const fs::path folder = tree.fTree() / ("frames-" + size);
        const TestSupport::tChildResult result =
            tree.fRunWith({"--headless", "--fast", "--frames", "40", "--size", size, "--save-frames",
                           folder.string(), "--save-every", "40"});
        ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
        tFrame frame;
        std::string error;
        ASSERT_TRUE(fReadPngFrame(folder / "frame-000040.png", frame, error)) << error;
        ASSERT_EQ(frame.mWidth, width);
        ASSERT_EQ(frame.mHeight, height);
        const tStageFit fit(width, height);
        fExpectBoxNear(fBoxOf(frame, {0x2a, 0x4a, 0x6a}, 6, {0, 0, double(width), double(height)}),
                       fOnFrame(fit, 490, 360, 300, 70), 1.0, "Play");
        fExpectBoxNear(fBoxOf(frame, {0x4a, 0x2a, 0x2a}, 6, {0, 0, double(width), double(height)}),
                       fOnFrame(fit, 490, 460, 300, 70), 1.0, "Quit");

        // The crate's texels, full-bright: (96, 48, 16) and (224, 128, 32).
        const auto fCrate = [](const tRgb& p) {
            return fNear(p, {96, 48, 16}, 30) || fNear(p, {224, 128, 32}, 30);
        };
        const auto fDark = [](const tRgb& p) { return p.mRed < 160; };
        // Any of the crate's pixels, the blends along its checker among them.
        const auto fOfCrate = [](const tRgb& p) { return p.mRed >= 48 && p.mBlue < 60 && p.mRed > p.mGreen; };
        const std::uint32_t middle = width / 2;
        // Below the title and the join prompt over it (the stage's first 260 rows).
        auto top = static_cast<std::uint32_t>(fit.fY(260.0));
        while (top < height / 2 && !fOfCrate(frame.fAt(middle - 4, top)))
        {
            ++top;
        }
        ASSERT_LT(top, height / 2) << "no crate above the middle";
        ASSERT_TRUE(fCrate(frame.fAt(middle - 4, top + 4)));
        const std::uint32_t row = top + 8;
        std::uint32_t left = middle - 4;
        std::uint32_t right = middle - 4;
        while (left > 0 && fOfCrate(frame.fAt(left - 1, row)))
        {
            --left;
        }
        while (right + 1 < width && fOfCrate(frame.fAt(right + 1, row)))
        {
            ++right;
        }
        // Down the middle of the left quarters to where the checker turns.
        const std::uint32_t column = (3 * left + right) / 4;
        std::uint32_t turn = row;
        while (turn < height && fDark(frame.fAt(column, turn)) == fDark(frame.fAt(column, row)))
        {
            ++turn;
        }
        // Along the row from the left edge to where the checker turns likewise: both halves are
        // measured the same way, from the first pixel of the crate to the first of the other
        // texel's side (the texture's filter blends a few pixels at each edge and turn).
        std::uint32_t across = left;
        while (across < right && fDark(frame.fAt(across, row)) == fDark(frame.fAt(left, row)))
        {
            ++across;
        }
        const double crateWidth = 2.0 * double(across - left);
        const double crateHeight = 2.0 * double(turn - top);
        ratios.push_back(crateWidth / crateHeight);
        EXPECT_NEAR(ratios.back(), 1.0, 0.04)
            << "the crate from " << left << " to " << right << " turning at " << across << ", its top at "
            << top << ", its middle at " << turn;
    }
    // Each aspect's crate as the 16:9 frame's (whose lens has the screen's aspect by its
    // making), within 2 %: the same pixels measured the same way at the same height.
    ASSERT_EQ(ratios.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(ratios[i] / ratios[3], 1.0, 0.02) << i;
    }
}

// The frame a headless run of the tree at that size saves after `frames` frames (fast); an empty
// frame, with the failure told, when the run fails or saves none.
tFrame fHeadlessFrameAt(const tGameTree& tree, std::uint32_t width, std::uint32_t height,
                        const std::string& frames)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const fs::path folder = tree.fTree() / ("frames-" + size);
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--frames", frames, "--size", size, "--save-frames",
                       folder.string(), "--save-every", frames});
    tFrame frame;
    std::string error;
    const std::string name = "frame-" + std::string(6 - frames.size(), '0') + frames + ".png";
    if (result.fExitCode() != 0 || !fReadPngFrame(folder / name, frame, error) || frame.mWidth != width)
    {
        ADD_FAILURE() << size << ": " << error << "\n" << result.mErrors;
        return tFrame();
    }
    return frame;
}

// The front end with its first player joined (without input, on a tree whose front end stays)
// shows his heroes on its carousel: seven models, one for each of the carousel's slots (the one
// sample hero, seven times). At 4:3, 16:9 and 21:9 the saved frame shows all seven apart (seven
// runs of columns holding the soldier's red), each wholly right of the movie's column of buttons
// (Play, Quit, Co-op and Options end at x 790 of the stage) and inside the frame: none stands
// behind a button.
TEST(GameFrames, TheFrontEndsHeroesStandClearOfItsButtonsAtEveryAspect)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n");
    for (const auto& [width, height] : {std::pair{640u, 480u}, std::pair{640u, 360u}, std::pair{840u, 360u}})
    {
        SCOPED_TRACE(width);
        const tFrame frame = fHeadlessFrameAt(tree, width, height, "120");
        const std::vector<std::pair<std::uint32_t, std::uint32_t>> runs = fHeroShirtRuns(frame);
        const tStageFit fit(width, height);
        EXPECT_EQ(runs.size(), 7u) << "the heroes seen apart";
        for (const auto& [first, last] : runs)
        {
            EXPECT_GT(first, static_cast<std::uint32_t>(fit.fX(790.0)))
                << "a hero at " << first << " by the buttons";
            EXPECT_LT(last, width - 1) << "a hero at " << last << " at the frame's edge";
        }
    }
}

// The HUD off 16:9 (4:3, 16:10 and 21:9 at a height of 360) on the dev level with a player
// joined: its stage fits the screen as the front end's does, at full size (not the half of a
// split screen that a full-screen viewport's 16:9-relative rectangle made of it at 4:3), so
// the goal box's bar (#5ad25a, stage (36, 116), 236 x 12) is where the fit puts it within a
// pixel, and the money's yellow sign and digits (#ffd75a) lie inside the money's sign and text
// fields (stage (24, 32) to (268, 72): the sign's field from x 24, the text's (40, 32), 228 x 40)
// and are at least half their height tall.
TEST(GameFrames, TheHudFitsTheScreenAtEveryAspect)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n");
    tree.fWrite("nopost.ini", "Renderer_Settings_RenderPostEffects = 0\n");
    for (const auto& [width, height] : {std::pair{480u, 360u}, std::pair{576u, 360u}, std::pair{840u, 360u}})
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        const fs::path folder = tree.fTree() / ("frames-" + size);
        // The level runs about 2.6 s in; the frame 4 s in shows its HUD.
        const TestSupport::tChildResult result =
            tree.fRunWith({"--headless", "--fast", "--frames", "240", "--size", size, "--save-frames",
                           folder.string(), "--save-every", "240"});
        ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
        tFrame frame;
        std::string error;
        ASSERT_TRUE(fReadPngFrame(folder / "frame-000240.png", frame, error)) << error;
        ASSERT_EQ(frame.mWidth, width);
        const tStageFit fit(width, height);
        fExpectBoxNear(fBoxOf(frame, {0x5a, 0xd2, 0x5a}, 3, fOnFrame(fit, 0, 0, 640, 360)),
                       fOnFrame(fit, 36, 116, 236, 12), 1.0, "goal bar");
        const tScreenRect field = fOnFrame(fit, 24, 32, 244, 40);
        const tScreenRect digits = fBoxOf(frame, {0xff, 0xd7, 0x5a}, 40, fOnFrame(fit, 0, 0, 640, 200));
        EXPECT_GE(digits.mLeft, field.mLeft - 1.0);
        EXPECT_GE(digits.mTop, field.mTop - 1.0);
        EXPECT_LE(digits.mRight, field.mRight + 1.0);
        EXPECT_LE(digits.mBottom, field.mBottom + 1.0);
        EXPECT_GE(digits.mBottom - digits.mTop, 0.5 * (field.mBottom - field.mTop)) << "money digits";
    }
}

// The power pool's panel of a joined player's HUD on the dev level (gui/scripts/hud/powerpoolui.nut:
// a black panel of 0.6 alpha at (24, 620) of the HUD's stage, 200 x 16, its bar empty at no
// charge) shows where the fit puts the stage, inside the screen, at 4:3, 16:9 and 21:9: along
// its middle row it shows the dark grey the scene shows just above it (with the post effects, the
// sky's grey) at 0.4 of its light.
TEST(GameFrames, ThePowerPoolsPanelShowsInsideTheScreenAtEveryAspect)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n");
    for (const auto& [width, height] : {std::pair{480u, 360u}, std::pair{640u, 360u}, std::pair{840u, 360u}})
    {
        SCOPED_TRACE(width);
        const tFrame frame = fHeadlessFrameAt(tree, width, height, "240");
        if (frame.mWidth == 0)
        {
            continue;
        }
        const tStageFit fit(width, height);
        int lit = 0;
        int dimmed = 0;
        for (int k = 0; k < 20; ++k)
        {
            const auto x = static_cast<std::uint32_t>(fit.fX(28.0 + 9.5 * k));
            const tRgb& under = frame.fAt(x, static_cast<std::uint32_t>(fit.fY(628.0)));
            const tRgb& above = frame.fAt(x, static_cast<std::uint32_t>(fit.fY(612.0)));
            lit += above.mRed + above.mGreen + above.mBlue >= 60 ? 1 : 0;
            dimmed += std::abs(under.mRed - 0.4 * above.mRed) <= 6.0 &&
                              std::abs(under.mGreen - 0.4 * above.mGreen) <= 6.0 &&
                              std::abs(under.mBlue - 0.4 * above.mBlue) <= 6.0
                          ? 1
                          : 0;
        }
        EXPECT_GE(lit, 16) << "the scene above the panel";
        EXPECT_GE(dimmed, 16) << "the power pool's panel";
    }
}

// A split screen lights each half's ground as the whole screen lights it. The dev level with
// shadows on, at 640 x 360, three runs: one player on the whole screen, and two (a development
// guest beside the player) side by side and one above the other, both players' cameras where
// they start, each run's first frame saved once the level shows. From the whole screen's
// frame: its sunlit sand (the most common warm colour brighter than 100 in red) and the share
// of its ground that is sunlit, the sand within 5 % of that colour against it and the ground in
// shadow (warm, at most half the sunlit colour in each channel). Each half of a split shows
// the same sunlit colour as its most common warm one, within 5 %, and a sunlit share within 5 %
// of the whole screen's. The two halves, one camera at one aspect, show the same ground: no more
// than 0.5 % of one half's sunlit sand lies where the other half shows ground in shadow (a half
// that placed its pixels in the whole screen, not its own view, looked its shadows up half a view
// away: the lower half was mostly in shadow, the right one's shadows stood apart from the left's).
void fExpectEachHalfLitAsTheWholeScreen(const std::optional<std::string>& settings)
{
    struct tRun
    {
        const char* mName;
        std::string mOptions;
        // The views' rectangles in pixels: left, top, width, height.
        std::vector<std::array<int, 4>> mViews;
    };
    const std::string join = "Debug_Players_JoinWithoutInput = 1\n";
    const std::string guest = join + "Debug_Users_LocalGuests = 1\n";
    const tRun runs[] = {
        {"the whole screen", join, {{0, 0, 640, 360}}},
        {"side by side", guest, {{0, 0, 320, 360}, {320, 0, 320, 360}}},
        {"one above the other", guest + "Game_SplitHorizontal = 1\n", {{0, 0, 640, 180}, {0, 180, 640, 180}}},
    };
    const auto fWarm = [](const tRgb& p)
    { return p.mRed >= p.mGreen && p.mGreen >= p.mBlue && p.mRed - p.mBlue >= 8; };
    const auto fWithin = [](int value, int of, double share)
    { return std::abs(value - of) <= share * of + 1.0; };
    const auto fSunlit = [&](const tRgb& p, const tRgb& sun)
    {
        return fWithin(p.mRed, sun.mRed, 0.05) && fWithin(p.mGreen, sun.mGreen, 0.05) &&
               fWithin(p.mBlue, sun.mBlue, 0.05);
    };
    const auto fShadowed = [&](const tRgb& p, const tRgb& sun)
    { return fWarm(p) && 2 * p.mRed <= sun.mRed && 2 * p.mGreen <= sun.mGreen && 2 * p.mBlue <= sun.mBlue; };
    // The most common warm colour brighter than 100 in red within a view.
    const auto fSunColour = [&](const tFrame& frame, const std::array<int, 4>& view)
    {
        std::map<tRgb, int> counts;
        for (int y = view[1]; y < view[1] + view[3]; ++y)
        {
            for (int x = view[0]; x < view[0] + view[2]; ++x)
            {
                const tRgb& p = frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                if (fWarm(p) && p.mRed > 100)
                {
                    ++counts[p];
                }
            }
        }
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        return most != counts.end() ? most->first : tRgb{};
    };
    const auto fSunlitShare = [&](const tFrame& frame, const std::array<int, 4>& view, const tRgb& sun)
    {
        int lit = 0;
        int shadowed = 0;
        for (int y = view[1]; y < view[1] + view[3]; ++y)
        {
            for (int x = view[0]; x < view[0] + view[2]; ++x)
            {
                const tRgb& p = frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                lit += fSunlit(p, sun) ? 1 : 0;
                shadowed += fShadowed(p, sun) ? 1 : 0;
            }
        }
        return std::pair{lit, lit + shadowed > 0 ? double(lit) / (lit + shadowed) : 0.0};
    };

    std::optional<tRgb> sun;
    double wholeShare = 0.0;
    for (const tRun& run : runs)
    {
        SCOPED_TRACE(run.mName);
        const tGameTree tree;
        fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
        tree.fWrite("split.ini", run.mOptions);
        const fs::path userSettings =
            tree.fTree() / "user" / "gavrolt" / "drives" / "l" / "gavrolt dellquist" / "gfxSettings.xml";
        if (settings)
        {
            std::ofstream(userSettings, std::ios::binary) << *settings;
        }
        else
        {
            fs::remove(userSettings);
        }
        const fs::path folder = tree.fTree() / "frames";
        const TestSupport::tChildResult result =
            tree.fRunWith({"--headless", "--fast", "--frames", "190", "--size", "640x360", "--save-frames",
                           folder.string(), "--save-every", "10"});
        ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
        const std::string running = "Level levels\\dev\\dev.ekrml (map type 5, row 0) running at ";
        const std::size_t at = result.mErrors.find(running);
        ASSERT_NE(at, std::string::npos) << result.mErrors;
        const double runningAt = std::stod(result.mErrors.substr(at + running.size()));
        // The level shows from its first frames (a fast frame is 1/60 s of game time).
        std::uint32_t number = 10;
        while (number < (runningAt + 0.1) * 60.0)
        {
            number += 10;
        }
        ASSERT_LE(number, 190u) << "the level ran at " << runningAt << " s: no frame of it saved";
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", number);
        tFrame frame;
        std::string error;
        ASSERT_TRUE(fReadPngFrame(folder / name, frame, error)) << name << ": " << error;
        ASSERT_EQ(frame.mWidth, 640u);
        ASSERT_EQ(frame.mHeight, 360u);
        if (!sun)
        {
            sun = fSunColour(frame, run.mViews[0]);
            wholeShare = fSunlitShare(frame, run.mViews[0], *sun).second;
            ASSERT_GT(sun->mRed, 100) << name << ": no sunlit sand";
            ASSERT_GT(wholeShare, 0.5) << name << ": most of the ground in shadow";
            continue;
        }
        std::array<int, 2> lit{};
        for (std::size_t half = 0; half < 2; ++half)
        {
            const std::string where = std::string(name) + ", half " + std::to_string(half);
            const tRgb colour = fSunColour(frame, run.mViews[half]);
            EXPECT_TRUE(fSunlit(colour, *sun))
                << where << ": the sunlit sand (" << colour.mRed << ", " << colour.mGreen << ", "
                << colour.mBlue << ") against the whole screen's (" << sun->mRed << ", " << sun->mGreen
                << ", " << sun->mBlue << ")";
            const auto [count, share] = fSunlitShare(frame, run.mViews[half], *sun);
            lit[half] = count;
            EXPECT_NEAR(share, wholeShare, 0.05 * wholeShare) << where << ": the ground's sunlit share";
        }
        // Sunlit in one half where the other shows ground in shadow.
        const std::array<int, 4>& a = run.mViews[0];
        const std::array<int, 4>& b = run.mViews[1];
        int apart = 0;
        for (int y = 0; y < a[3]; ++y)
        {
            for (int x = 0; x < a[2]; ++x)
            {
                const tRgb& p =
                    frame.fAt(static_cast<std::uint32_t>(a[0] + x), static_cast<std::uint32_t>(a[1] + y));
                const tRgb& q =
                    frame.fAt(static_cast<std::uint32_t>(b[0] + x), static_cast<std::uint32_t>(b[1] + y));
                apart += (fSunlit(p, *sun) && fShadowed(q, *sun)) || (fSunlit(q, *sun) && fShadowed(p, *sun))
                             ? 1
                             : 0;
            }
        }
        EXPECT_LE(apart, 0.005 * std::min(lit[0], lit[1])) << name << ": the halves' ground lit apart";
    }
}

// The first start's settings on this machine's software rasteriser (low post effects; on four
// processors or more shadow quality 1, one cascade, on fewer none).
TEST(GameFrames, EachHalfOfASplitScreenLightsItsGroundAsTheWholeScreenDoes)
{
    fExpectEachHalfLitAsTheWholeScreen(std::nullopt);
}

// The full settings: three shadow cascades, every post effect, ambient occlusion and FXAA.
TEST(GameFrames, EachHalfOfASplitScreenLightsItsGroundAsTheWholeScreenDoesAtTheFullSettings)
{
    fExpectEachHalfLitAsTheWholeScreen(
        "<Settings><display xres=\"640\" yres=\"360\" fullscreen=\"0\" vsync=\"0\"/>"
        "<rendering brightness=\"0.400000\" textureDetail=\"2\" shadowQuality=\"3\" antiAlias=\"1\" "
        "grass_distance=\"3\" ssao=\"1\" postEffects=\"2\"/></Settings>\n");
}
} // namespace
