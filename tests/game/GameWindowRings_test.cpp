// What a newcomer to the dev level sees of a turret's reach, in the game's window at 1280 x 720
// on an X display of its own (Xvfb; the test is skipped when it cannot start), with input only
// from the display's xdotool: the build site's ring with its offer's icon and name and its reach given
// with its unit, and, once the turret stands, its range band on the ground while the pointer
// hovers it. The points read are worked out here from the level's places, the turret's rifle and
// the players' camera, not taken from a run.

#include "GameHud.hpp"
#include "GameWindow.hpp"
#include "StageFit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace GameWindowRingsTests
{
using namespace GameTests;

constexpr int cWidth = 1280;
constexpr int cHeight = 720;

constexpr double cPi = 3.14159265358979;

// The players' top-down camera as the option file below fixes it: it starts at the level's camera
// point (5, 8, -8), which looks 45 degrees down along +z, and keeps the flat direction of the view
// and the ground point one metre along it, (5, 0, -7.29); it looks at that point from 10 back
// along +z and 14 up, eye (5, 14, -17.29), with a field of view of 60 degrees over the window's
// height, its right world -x.
const std::string cNearCamera = "Cameras_RTSCam_DistanceMin = 10\n"
                                "Cameras_RTSCam_LookAtHeightMin = 0\n"
                                "Cameras_RTSCam_EyeHeightMin = 14\n"
                                "Cameras_Defaults_RTSFOV = 60\n";

// Where a world point shows in the window through that camera.
std::array<double, 2> fSeen(double x, double y, double z)
{
    const double eye[3] = {5.0, 14.0, -8.0 + std::sqrt(0.5) - 10.0};
    const double along = std::hypot(10.0, 14.0);
    const double forward[3] = {0.0, -14.0 / along, 10.0 / along};
    const double up[3] = {0.0, 10.0 / along, 14.0 / along};
    const double to[3] = {x - eye[0], y - eye[1], z - eye[2]};
    const double depth = to[1] * forward[1] + to[2] * forward[2];
    const double rise = to[1] * up[1] + to[2] * up[2];
    const double right = -to[0];
    const double tangent = std::tan(cPi / 6.0);
    const double aspect = static_cast<double>(cWidth) / cHeight;
    return {cWidth / 2.0 * (1.0 + right / (depth * tangent * aspect)),
            cHeight / 2.0 * (1.0 - rise / (depth * tangent))};
}

// The road's first build site, "dev_site_south" (12, 0, -6 in levels/dev/dev.ekrml), where its
// pad's top (0.2) shows; its turret's rifle reaches 8 (datatables/weapons.tab), with no firing
// arc of its own: its band is a full circle of radius 8 about the site on the ground (0).
constexpr double cSiteX = 12.0;
constexpr double cSiteZ = -6.0;
constexpr double cReach = 8.0;
// Its one upgrade, on its range track (datatables/dev_hero.tab), adds three eighths to the
// rifle's reach (datatables/upgrades.tab, column 11): 11.
constexpr double cUpgradedReach = cReach * 1.375;
// The loadout's second turret, the long gun: its gun reaches 12 (datatables/weapons.tab,
// DEV_LONG_GUN), and its one upgrade adds a quarter (datatables/upgrades.tab, dev_long_reach): 15.
constexpr double cLongReach = 12.0;
constexpr double cLongUpgradedReach = cLongReach * 1.25;

// Each test on a display of its own, on a tree whose front end stays and whose player joins
// without input, seen through the camera above; the person opens the ring of the road's first
// site with a click where its pad shows.
struct GameWindowRings : tWindowTest
{
    GameWindowRings() : tWindowTest(cWidth, cHeight)
    {
        mTree.fCopySampleTreeStayingInTheFrontEnd();
        mTree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n" + cWithoutPostEffects + cNearCamera);
    }
    const tGameTree mTree;
    const int mSiteX = static_cast<int>(std::lround(fSeen(cSiteX, 0.2, cSiteZ)[0]));
    const int mSiteY = static_cast<int>(std::lround(fSeen(cSiteX, 0.2, cSiteZ)[1]));
};

double fBrightness(const tRgb& pixel)
{
    return (pixel.mRed + pixel.mGreen + pixel.mBlue) / 3.0;
}

// The brightest pixel within 3 of the window point.
double fBrightestNear(const tFrame& frame, const std::array<double, 2>& at)
{
    double brightest = 0.0;
    for (int dy = -3; dy <= 3; ++dy)
    {
        for (int dx = -3; dx <= 3; ++dx)
        {
            const long x = std::lround(at[0]) + dx;
            const long y = std::lround(at[1]) + dy;
            if (x >= 0 && y >= 0 && x < frame.mWidth && y < frame.mHeight)
            {
                brightest = std::max(brightest, fBrightness(frame.fAt(static_cast<std::uint32_t>(x),
                                                                      static_cast<std::uint32_t>(y))));
            }
        }
    }
    return brightest;
}

// The ring's panel (gui/scripts/radialmenus/place_turret.nut) under the view's middle: 112
// below it, 288 wide, its rows 36 apart from 4 below its top and 8 in from its left, in the
// development font's 8 by 16 cells drawn twice as large. The first row names the offer,
// "Turret" (the turret's unit id in the English texts), in white: six cells; the third gives
// its reach, "Range 8 m", in grey: nine cells.
constexpr int cPanelLeft = 640 - 144 + 8;
constexpr int cNameTop = 360 + 112 + 4;
constexpr int cRangeTop = cNameTop + 2 * 36;
// The pixels of the font's strokes in the row's cells from `from` to `to` (the strokes show at
// about 0.8 of their colour, the panel dark behind them).
int fPanelCells(const tFrame& frame, int top, int from, int to)
{
    const auto stroke = [](const tRgb& pixel) {
        return std::min({pixel.mRed, pixel.mGreen, pixel.mBlue}) >= 120;
    };
    return fCountIn(frame, cPanelLeft + 16 * from, top, cPanelLeft + 16 * to, top + 32, stroke);
}

// The person opens the site's ring with a click and reads it (the frame `ring`), points at its
// second choice and reads that (the frame `long`), buys its first turret with a click on the
// ring's first choice, puts the pointer aside (the frame `away`: off the band, and far enough from
// the window's edge not to scroll the view) and back on the turret (the frame `hovered`, once the
// band has faded in: 60 frames).
TEST_F(GameWindowRings, TheRingNamesItsOfferAndAHoveredTurretShowsItsReachOnTheGround)
{
    const tGameTree& tree = mTree;
    const int siteX = mSiteX;
    const int siteY = mSiteY;
    fs::path ring;
    fs::path longGun;
    fs::path away;
    fs::path hovered;
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        fXvfb(), tree, cWidth, cHeight, 5,
        [&](const tAtTheWindow& person)
        {
            person.fClick();
            person.fWaitFrames(30);
            ring = fNewestFrame(person.fFolder());
            // The second choice's box, at the ring's right: 96 right of the view's middle.
            person.fMoveTo(640 + 96, 360);
            person.fWaitFrames(30);
            longGun = fNewestFrame(person.fFolder());
            fClickThePurchaseChoice(person, cWidth - 380, siteY);
            person.fWaitFrames(90);
            away = fNewestFrame(person.fFolder());
            person.fMoveTo(siteX, siteY);
            person.fWaitFrames(60);
            hovered = fNewestFrame(person.fFolder());
        },
        std::pair{siteX, siteY});
    fExpectACleanRun(match);
    ASSERT_FALSE(hovered.empty()) << match.mResult.mErrors;
    EXPECT_EQ(fLinesWith(match.mResult.mErrors, {"Turret DEV_SITE_TURRET built on dev_site_south"}), 1)
        << match.mResult.mErrors;

    std::string error;
    tFrame menu;
    ASSERT_TRUE(fReadPngFrame(ring, menu, error)) << ring << ": " << error;
    const int left = cPanelLeft;
    const int nameTop = cNameTop;
    const int rangeTop = cRangeTop;
    const auto cellsOf = [](const tFrame& frame, int top, int from, int to)
    { return fPanelCells(frame, top, from, to); };
    const auto cells = [&](int top, int from, int to) { return cellsOf(menu, top, from, to); };
    EXPECT_GE(cells(nameTop, 0, 6), 60) << ring << ": the offer's name";
    EXPECT_EQ(cells(nameTop, 6, 17), 0) << ring << ": the offer's name is six letters";
    EXPECT_GE(cells(rangeTop, 8, 9), 6) << ring << ": the reach's unit";
    EXPECT_EQ(cells(rangeTop, 9, 17), 0) << ring << ": after the reach's unit";
    // The panel shows the first choice's reach as the ring opens and again once the pointer is
    // back on that choice after the second's.
    EXPECT_EQ(fLinesWith(match.mResult.mErrors, {"Purchase menu: range 8"}), 2) << match.mResult.mErrors;
    // The fourth row, in green, the reach its upgrade gives: "Upgraded 11 m", thirteen cells.
    const int upgradeTop = nameTop + 3 * 36;
    const auto green = [](const tRgb& pixel)
    { return pixel.mGreen >= 120 && pixel.mGreen >= pixel.mRed + 30; };
    EXPECT_GE(fCountIn(menu, left + 16 * 12, upgradeTop, left + 16 * 13, upgradeTop + 32, green), 6)
        << ring << ": the upgraded reach's unit";
    EXPECT_EQ(fCountIn(menu, left + 16 * 13, upgradeTop, left + 16 * 17, upgradeTop + 32, green), 0)
        << ring << ": after the upgraded reach's unit";
    const std::string upgradedLine =
        "Purchase menu: range " + std::to_string(std::lround(cUpgradedReach)) + " upgraded";
    EXPECT_EQ(fLinesWith(match.mResult.mErrors, {upgradedLine.c_str()}), 2) << match.mResult.mErrors;
    // The offer's icon, the turret's offer icon in datatables/unitsshared.tab
    // (gui/textures/units/dev_site_turret_g.png, 32 by 32: a light disc of radius 9 about (16, 20)
    // and a barrel 4 wide from row 4 to 16 on blue), fills the choice's 56 by 56 box at the ring's
    // top, 96 above the view's middle: an icon pixel (x, y) shows about 612 + 1.75 (x + 0.5),
    // 236 + 1.75 (y + 0.5). The points lie at least 10 off the ring's white line.
    struct tIconPoint
    {
        int mX;
        int mY;
        bool mLight;
    };
    const std::array<tIconPoint, 6> iconPoints{{
        {16, 8, true},   // the barrel
        {16, 20, true},  // the disc's middle
        {10, 22, true},  // the disc's left
        {5, 5, false},   // the blue above left
        {26, 10, false}, // the blue right of the barrel
        {27, 28, false}, // the blue under the disc's right
    }};
    // Each point of an icon whose box starts at (left, top): light or blue.
    const auto fExpectIcon = [&](const auto& points, double boxLeft, double boxTop, const char* what)
    {
        for (const tIconPoint& point : points)
        {
            const long x = std::lround(boxLeft + 1.75 * (point.mX + 0.5));
            const long y = std::lround(boxTop + 1.75 * (point.mY + 0.5));
            const double shown =
                fBrightness(menu.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
            if (point.mLight)
            {
                EXPECT_GE(shown, 150.0) << ring << ": " << what << "'s turret at " << x << "," << y;
            }
            else
            {
                EXPECT_LE(shown, 110.0) << ring << ": " << what << "'s blue at " << x << "," << y;
            }
        }
    };
    fExpectIcon(iconPoints, 612.0, 236.0, "the icon");

    // The second choice's icon, the long gun's offer icon (gui/textures/units/dev_long_turret_g.png,
    // 32 by 32: a light disc of radius 6 about (16, 24) under a barrel 2 wide, on blue), in its box
    // at the ring's right, 96 right of the view's middle: an icon pixel (x, y) shows about
    // 708 + 1.75 (x + 0.5), 332 + 1.75 (y + 0.5). The ring's white line runs down the box's middle:
    // the points lie at least 10 off it. Two of the blue ones lie on the turret's larger disc.
    const std::array<tIconPoint, 5> longIconPoints{{
        {21, 24, true},  // the disc's right
        {21, 23, true},  // the disc's right, higher
        {8, 19, false},  // the blue left of the disc (the turret's disc there)
        {24, 20, false}, // the blue right of the disc (the turret's disc there)
        {26, 8, false},  // the blue right of the barrel
    }};
    fExpectIcon(longIconPoints, 708.0, 332.0, "the second icon");
    // Pointed at, the second choice fills the panel: "Long gun" (four cells, a space, three), its
    // reach "Range 12 m" (ten cells) and its upgraded reach "Upgraded 15 m" (thirteen).
    tFrame pointed;
    ASSERT_TRUE(fReadPngFrame(longGun, pointed, error)) << longGun << ": " << error;
    EXPECT_GE(cellsOf(pointed, nameTop, 0, 4), 40) << longGun << ": \"Long\"";
    EXPECT_EQ(cellsOf(pointed, nameTop, 4, 5), 0) << longGun << ": the space";
    EXPECT_GE(cellsOf(pointed, nameTop, 5, 8), 30) << longGun << ": \"gun\"";
    EXPECT_EQ(cellsOf(pointed, nameTop, 8, 17), 0) << longGun << ": the name is eight cells";
    EXPECT_GE(cellsOf(pointed, rangeTop, 9, 10), 6) << longGun << ": the reach's unit";
    EXPECT_EQ(cellsOf(pointed, rangeTop, 10, 17), 0) << longGun << ": after the reach's unit";
    EXPECT_GE(fCountIn(pointed, left + 16 * 12, upgradeTop, left + 16 * 13, upgradeTop + 32, green), 6)
        << longGun << ": the upgraded reach's unit";
    const std::string longLine = "Purchase menu: range " + std::to_string(std::lround(cLongReach));
    const std::string longUpgradedLine =
        "Purchase menu: range " + std::to_string(std::lround(cLongUpgradedReach)) + " upgraded";
    EXPECT_EQ(fLinesWith(match.mResult.mErrors, {longLine.c_str()}), 1) << match.mResult.mErrors;
    EXPECT_EQ(fLinesWith(match.mResult.mErrors, {longUpgradedLine.c_str()}), 1) << match.mResult.mErrors;

    tFrame without;
    tFrame with;
    ASSERT_TRUE(fReadPngFrame(away, without, error)) << away << ": " << error;
    ASSERT_TRUE(fReadPngFrame(hovered, with, error)) << hovered << ": " << error;
    // Round the band, 16 points; inside it, at half its reach, the ground as it was.
    int lit = 0;
    int unchanged = 0;
    std::string seen;
    for (int k = 0; k < 16; ++k)
    {
        const double angle = 2.0 * cPi * k / 16.0;
        const std::array<double, 2> on =
            fSeen(cSiteX + std::sin(angle) * cReach, 0.1, cSiteZ + std::cos(angle) * cReach);
        const std::array<double, 2> inside =
            fSeen(cSiteX + std::sin(angle) * cReach * 0.5, 0.0, cSiteZ + std::cos(angle) * cReach * 0.5);
        if (on[0] < 4 || on[1] < 4 || on[0] >= cWidth - 4 || on[1] >= cHeight - 4)
        {
            continue;
        }
        const double gain = fBrightestNear(with, on) - fBrightestNear(without, on);
        lit += gain >= 40.0 ? 1 : 0;
        unchanged +=
            std::fabs(fBrightness(with.fAt(static_cast<std::uint32_t>(std::lround(inside[0])),
                                           static_cast<std::uint32_t>(std::lround(inside[1])))) -
                      fBrightness(without.fAt(static_cast<std::uint32_t>(std::lround(inside[0])),
                                              static_cast<std::uint32_t>(std::lround(inside[1]))))) < 20.0
                ? 1
                : 0;
        seen += " " + std::to_string(std::lround(on[0])) + "," + std::to_string(std::lround(on[1])) + ":" +
                std::to_string(std::lround(gain));
    }
    EXPECT_GE(lit, 12) << "the band's points brightened:" << seen << "\n" << away << "\n" << hovered;
    EXPECT_GE(unchanged, 12) << away << "\n" << hovered;
}

// The ring's reach is the offer's, known from the tables as the ring opens: the person opens the
// site's ring with a click, and in the first frame (every frame saved) whose panel names the offer,
// its third row gives the reach with its unit.
TEST_F(GameWindowRings, TheRingShowsItsOffersReachInTheFrameItOpens)
{
    fs::path opened;
    int reach = -1;
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        fXvfb(), mTree, cWidth, cHeight, 1,
        [&](const tAtTheWindow& person)
        {
            const unsigned long before = fSavedFrameNumber(fNewestFrame(person.fFolder()));
            person.fClick();
            for (unsigned long number = before + 1; number <= before + 120 && opened.empty(); ++number)
            {
                const fs::path frame = fFrameNumbered(person.fFolder(), number);
                while (fSavedFrameNumber(fNewestFrame(person.fFolder())) < number &&
                       !fWaitForFrameAfter(person.fFolder(), fNewestFrame(person.fFolder())).empty())
                {
                }
                tFrame pixels;
                std::string error;
                if (!fReadPngFrame(frame, pixels, error))
                {
                    break;
                }
                if (fPanelCells(pixels, cNameTop, 0, 6) >= 60)
                {
                    opened = frame;
                    reach = fPanelCells(pixels, cRangeTop, 8, 9);
                }
            }
        },
        std::pair{mSiteX, mSiteY});
    fExpectACleanRun(match);
    ASSERT_FALSE(opened.empty()) << "no frame shows the ring's offer\n" << match.mResult.mErrors;
    EXPECT_GE(reach, 6) << opened << ": the reach's unit as the ring opens";
}
} // namespace GameWindowRingsTests
