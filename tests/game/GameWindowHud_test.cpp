// The HUD a person meets buying and taking over a turret on the dev level, in the game's window
// on an X display of its own (Xvfb; the test is skipped when it cannot start), driven by input
// injected through the display: the build site's purchase menu with its offer and its price,
// the bought turret's health bar over it and the weapon HUD's crosshair at the middle of the
// view once the person takes the turret over. Each is read in saved frames where its script's
// layout (in the HUD's 1280 x 720 units, shown at half scale in the 640 x 360 window) and the
// level's placements through the shipped strategy camera put it.

#include "GameHud.hpp"
#include "GameWindow.hpp"

#include <gtest/gtest.h>

namespace GameWindowHudTests
{
using namespace GameTests;

using GameWindowHud = tWindowTest;

// The purchase menu of the sample tree (gui/scripts/radialmenus/place_turret.nut) opens round
// the centre of the view: its ring of radius 96, and under it a panel from 112 down whose rows of
// the development font (8 by 16 a character, drawn twice as large, rows 36 apart) begin 8 in
// from the panel's left edge at -144: the offer's name, then "Cost: " and the price as money.
constexpr double cRingRadius = 96.0;
constexpr double cRowLeft = -144.0 + 8.0;
constexpr double cFirstRow = 112.0 + 4.0;
constexpr double cRowHeight = 36.0;
constexpr double cCharacter = 16.0;
// The weapon HUD's crosshair (gui/scripts/weapons/weaponui.nut): four white arms 20 long and 4
// wide, 8 from the middle.
constexpr double cArmGap = 8.0;
constexpr double cArmLength = 20.0;

// The person buys the turret on the road's first build site, dev_site_south (its point at 12, 0,
// -6), with two clicks there and takes it over with E, in a 640 x 360 window (no shadows, no post
// effects). With the purchase menu open (after the first click), its second row reads
// "Cost: $100" (the loadout's price, 10 characters: its ink ends within the tenth character's
// cell, never in the eleventh) in gold, its first row "Turret" in white, and its ring shows white
// round the view's middle. Once bought and risen, the turret's health bar (the sample script's
// green bar, 48 by 6, its bottom 4 above the point 2.5 over the turret) shows over it. Taken over,
// the weapon HUD's crosshair stands at the middle of the view: each of its arms white.
TEST_F(GameWindowHud, ThePurchaseMenuShowsItsPriceAndTheTurretItsBarAndCrosshair)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n"
                            "Renderer_Settings_RenderShadowmaps = 0\n" +
                                cWithoutPostEffects);
    const int width = 640;
    const int height = 360;
    const std::array<double, 3> site = fDevLevelPlaces().at("dev_site_south");
    const auto [siteX, siteY] = fSeenFromTheShippedCamera(site[0], site[1], site[2], width, height);
    fs::path menu;
    fs::path turret;
    fs::path crosshair;
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        xvfb, tree, width, height, 5,
        [&](const tAtTheWindow& person)
        {
            person.fClick();
            person.fWaitFrames(10);
            menu = fNewestFrame(person.fFolder());
            person.fClick();
            // The turret rises for a second.
            person.fWaitFrames(90);
            turret = fNewestFrame(person.fFolder());
            person.fKey("e");
            person.fWaitFrames(30);
            crosshair = fNewestFrame(person.fFolder());
        },
        std::pair{static_cast<int>(std::lround(siteX)), static_cast<int>(std::lround(siteY))});
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_TRUE(match.mWindow) << "no window\n" << result.mErrors;
    ASSERT_TRUE(match.mHud) << "the level's HUD never showed\n" << result.mErrors;
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret DEV_SITE_TURRET built on dev_site_south"}), 1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret taken over by a player"}), 1) << result.mErrors;
    const auto read = [](const fs::path& path, tFrame& frame)
    {
        std::string error;
        ASSERT_TRUE(fReadPngFrame(path, frame, error)) << path << ": " << error;
        ASSERT_EQ(frame.mWidth, 640u);
    };
    const double middleX = width / 2.0;
    const double middleY = height / 2.0;
    const tRgb gold{255, 214, 89};
    const tRgb white{255, 255, 255};

    tFrame open;
    read(menu, open);
    const auto row = [&](int index, int characters)
    {
        return std::array<double, 4>{
            middleX + cRowLeft * cStageScale, middleY + (cFirstRow + index * cRowHeight) * cStageScale,
            middleX + (cRowLeft + characters * cCharacter) * cStageScale,
            middleY + (cFirstRow + index * cRowHeight + 2.0 * cCharacter) * cStageScale};
    };
    const auto [costLeft, costTop, costRight, costBottom] = row(1, 10);
    // The development font's strokes, sampled at the window's scale, show their colour at half
    // its strength or more.
    const auto isGold = [&](const tRgb& p) { return fTinted(p, gold, 0.5); };
    EXPECT_GE(fCountIn(open, costLeft, costTop, costRight, costBottom, isGold), 40)
        << menu << ": the price's row";
    EXPECT_EQ(fCountIn(open, costRight, costTop, costRight + cCharacter * cStageScale, costBottom, isGold), 0)
        << menu << ": the price's row ends with its tenth character";
    EXPECT_GE(fCountIn(open, costRight - cCharacter * cStageScale, costTop, costRight, costBottom, isGold), 4)
        << menu << ": the price's row reaches its tenth character (\"Cost: $100\")";
    const auto [nameLeft, nameTop, nameRight, nameBottom] = row(0, 6);
    EXPECT_GE(fCountIn(open, nameLeft, nameTop, nameRight, nameBottom,
                       [&](const tRgb& p) { return fTinted(p, white, 0.5); }),
              30)
        << menu << ": the offer's name";
    int ring = 0;
    for (int step = 0; step < 72; ++step)
    {
        const double angle = step * 3.14159265358979 / 36.0;
        const double x = middleX + cRingRadius * cStageScale * std::cos(angle);
        const double y = middleY + cRingRadius * cStageScale * std::sin(angle);
        ring += fCountIn(open, x - 1, y - 1, x + 2, y + 2,
                         [](const tRgb& p) {
                             return std::min({p.mRed, p.mGreen, p.mBlue}) >= 180;
                         }) > 0
                    ? 1
                    : 0;
    }
    EXPECT_GE(ring, 54) << menu << ": the ring, at three quarters of 72 points round it at least";

    tFrame bought;
    read(turret, bought);
    const auto [barX, barY] = fSeenFromTheShippedCamera(site[0], site[1] + 2.5, site[2], width, height);
    EXPECT_GE(fCountIn(bought, barX - 14, barY - 7, barX + 14, barY,
                       [](const tRgb& p) {
                           return fNear(p, tRgb{89, 209, 89}, 24);
                       }),
              30)
        << turret << ": the turret's health bar over " << barX << "," << barY;

    tFrame held;
    read(crosshair, held);
    const double gap = cArmGap * cStageScale;
    const double arm = cArmLength * cStageScale;
    const auto isWhite = [&](const tRgb& p) { return std::min({p.mRed, p.mGreen, p.mBlue}) >= 230; };
    const struct
    {
        const char* mArm;
        double mLeft, mTop, mRight, mBottom;
    } arms[] = {
        {"top", middleX - 1, middleY - gap - arm, middleX + 1, middleY - gap},
        {"bottom", middleX - 1, middleY + gap, middleX + 1, middleY + gap + arm},
        {"left", middleX - gap - arm, middleY - 1, middleX - gap, middleY + 1},
        {"right", middleX + gap, middleY - 1, middleX + gap + arm, middleY + 1},
    };
    for (const auto& a : arms)
    {
        EXPECT_GE(fCountIn(held, a.mLeft, a.mTop, a.mRight, a.mBottom, isWhite), 12)
            << crosshair << ": the crosshair's " << a.mArm << " arm";
    }
}
} // namespace GameWindowHudTests
