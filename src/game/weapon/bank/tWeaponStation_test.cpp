#include "game/weapon/bank/tWeaponStation.hpp"

#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/desc/tFakeWeaponServices_test.hpp"
#include "game/weapon/tFakeWeaponShotServices_test.hpp"

#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "scriptc/ScriptCompiler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using namespace Ekr;

// A weapon HUD script whose canvas writes down each call it hears; its reticle is 30 x 20.
constexpr std::string_view cWeaponHudScript = R"nut(
//@export CanvasCreateWeaponUI
class WeaponHud extends ::Gui.CanvasFrame
{
    function SetViewportIndex(i) { Note("SetViewportIndex", [i]); }
    function UserControl(on, player) { Note("UserControl", [on ? 1 : 0]); }
    function SetCenterPos(centre, safe) { Note("SetCenterPos", [centre.x, centre.y]); }
    function ClearTargets() { Note("ClearTargets", []); }
    function ReticleSize() { return ::Math.Vec2.Construct(30, 20); }
}
CanvasCreateWeaponUI <- function(ui) { return WeaponHud(); }
)nut";

// A local player with a viewport of the whole screen takes a station whose weapon names that HUD
// script, which is written but not loaded beforehand.
class WeaponStationHud : public Gui::Testing::tHudTestScripts
{
protected:
    WeaponStationHud()
    {
        fSetSceneDepot(&mDepot);
        std::vector<u8> image;
        std::string error;
        // The HUD script shares the recorder's helpers through the root table.
        EXPECT_TRUE(
            Tools::fCompileScriptSource(cWeaponHudScript, "gui/scripts/hud/weaponhud.nutb", {}, image, error))
            << error;
        fWriteRaw("data/gui/scripts/hud/weaponhud.nutb", std::string(image.begin(), image.end()));
        mDesc->mClipSize = 10;
        mDesc->mPoolSize = 100;
        mDesc->mUIScriptFile = tFilePathPtr("gui/scripts/hud/weaponhud.nut");
        mStation->fEnsureBank(0)->fAddWeapon(*mDesc, tStringPtr(), false);
        mStation->fRecomputeSummary();
    }
    ~WeaponStationHud() override
    {
        mStation->fReleaseControl();
        mStation.fRelease();
        fSetSceneDepot(nullptr);
    }

    tFakeWeaponShotServices mShots;
    tFakeWeaponServices mWeapons;
    tWeaponDescPtr mDesc{tWeaponDesc::fCreate()};
    tWeaponStationPtr mStation{new tWeaponStation()};
    tRefCounterPtr<tUser> mUser{fMakeUser(0)};
    tPlayerPtr mPlayer{new tPlayer(mUser)};
};

// The hand-over loads the HUD script and waits for it, makes the HUD from its creation
// function and puts the canvas on the player's HUD layer, which it makes visible; the HUD's
// calls reach the canvas and its box sizes come from it. The release takes the canvas off the
// layer and keeps the HUD.
TEST_F(WeaponStationHud, TheHandOverPutsTheScriptsCanvasOnThePlayersLayer)
{
    Ekr::Gui::tCanvasFrame* const layer = fHudLayer(mPlayer->fHudLayerName().c_str());
    layer->fSetInvisible(true);
    fTakeCalls();

    mStation->fSetPlayer(mPlayer.fGetRawPtr());
    ASSERT_TRUE(mStation->fUIResource());
    EXPECT_TRUE(mStation->fUIResource()->fIsLoaded());
    tWeaponUI* const hud = mStation->fWeaponUI();
    ASSERT_NE(hud, nullptr);
    Ekr::Gui::tCanvas* const canvas = hud->fCanvas().fNative();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->fParent(), layer);
    EXPECT_FALSE(layer->fInvisible());
    const std::vector<std::string> calls = fTakeCalls();
    EXPECT_EQ(calls, (std::vector<std::string>{"SetViewportIndex(0)", "UserControl(1)",
                                               "SetCenterPos(640.00,360.00)"}));
    EXPECT_EQ(hud->fReticleSize().mWidth, 30.0f);
    EXPECT_EQ(hud->fReticleSize().mHeight, 20.0f);

    mStation->fReleaseControl();
    EXPECT_EQ(canvas->fParent(), nullptr);
    EXPECT_EQ(mStation->fWeaponUI(), hud);
    EXPECT_EQ(fTakeCalls(), (std::vector<std::string>{"UserControl(0)", "ClearTargets()"}));
}
} // namespace
} // namespace Gav
