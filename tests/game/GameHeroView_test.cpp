// The hero's view in a saved frame of a headless run at 1280 x 720: a player the range level locks
// into the sample hero sees the weapon HUD of the hero's guns (gui/scripts/weapons/weaponui.nut,
// the weapons table's HUD script of HERO_RIFLE and RANGE_BURST_SHELL): its crosshair at the
// middle of the view and its ammunition panel with the reload bar under it.

#include "GameHud.hpp"

#include <gtest/gtest.h>

#include <string>

namespace GameHeroViewTests
{
using namespace GameTests;

// The crosshair's four white arms (20 long, 4 wide, 8 from the middle, in the HUD's 1280 x 720
// units, here one to a pixel) each show white over most of their 80 pixels; the panel's reload
// bar (208 by 4, its gold 1, 0.84, 0.35) shows in the view's lower right quarter.
TEST(GameHeroView, TheHerosViewShowsTheCrosshairAndTheWeaponPanel)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("hero.ini", "Debug_Players_JoinWithoutInput = 1\n"
                            "Renderer_Settings_RenderShadowmaps = 0\n" +
                                cWithoutPostEffects);
    const fs::path folder = tree.fTree() / "frames";
    // The level's script locks the player into the hero at its tick 35; 300 fast frames are 5 s.
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--frames", "300", "--size", "1280x720", "--level",
                       "range_level", "--save-frames", folder.string(), "--save-every", "300"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    ASSERT_EQ(fLinesWith(result.mErrors, {"Range: tick", "the player is locked into range_hero"}), 1)
        << result.mErrors;
    tFrame frame;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(folder / "frame-000300.png", frame, error)) << error;
    ASSERT_EQ(frame.mWidth, 1280u);

    const auto white = [](const tRgb& pixel)
    { return pixel.mRed >= 230 && pixel.mGreen >= 230 && pixel.mBlue >= 230; };
    const struct
    {
        const char* mArm;
        int mLeft, mTop, mRight, mBottom;
    } arms[] = {
        {"top", 638, 332, 642, 352},
        {"bottom", 638, 368, 642, 388},
        {"left", 612, 358, 632, 362},
        {"right", 648, 358, 668, 362},
    };
    for (const auto& arm : arms)
    {
        EXPECT_GE(fCountIn(frame, arm.mLeft, arm.mTop, arm.mRight, arm.mBottom, white), 60)
            << "the crosshair's " << arm.mArm << " arm";
    }
    const tRgb gold{255, 214, 89};
    EXPECT_GE(fCountIn(frame, 640, 360, 1280, 720, [&](const tRgb& pixel) { return fNear(pixel, gold, 24); }),
              400)
        << "the weapon panel's reload bar";
}
} // namespace GameHeroViewTests
