#include "game/weapon/tWeaponUI.hpp"

#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

namespace Gav
{
namespace
{
using namespace Ekr;

// A HUD script object that writes each call it gets into its log.
class WeaponUI : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        fExportLogic(fVm());
        fExportEntity(fVm());
        ASSERT_TRUE(fRun(R"(
class Hud
{
    log = "";
    function SetViewportIndex(i) { log += "V" + i + ";"; }
    function UserControl(on, player) { log += "U" + (on ? 1 : 0) + ";"; }
    function ShowControls(v) { log += "S" + v + ";"; }
    function HideControls(v) { log += "H" + v + ";"; }
    function FadeOutControls(v) { log += "F" + v + ";"; }
    function ShowShellCamOverlay(on, shell, player) { log += "O" + (on ? 1 : 0) + (shell == null ? "-" : "e") + ";"; }
    function SetAmmoValues(b, fill, clip, reserve, reloading, first)
    {
        log += "A" + b + "," + fill + "," + clip + "," + reserve + "," + reloading + "," + first + ";";
    }
}
hud <- Hud();
)"));
        mUi = new tWeaponUI(fVm().fRootTable().fGetSlot("hud"));
    }
    void TearDown() override
    {
        mUi.fRelease();
        tScriptTestVm::TearDown();
    }
    std::string fLog() { return fEval<std::string>("hud.log"); }

    tWeaponUIPtr mUi;
};

// Before a viewport index no screen effect changes, though the script hears every call; then
// the control hand-over brings the normal effect, the shell-camera view its own, leaving the
// view early keeps it, and leaving at the end and the release bring normal and none back.
TEST_F(WeaponUI, TheShellCameraViewSwitchesTheScreenEffectOnceAViewportIsSet)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> shell(new Ekr::tEntity());
    mUi->fShowShellCam(true, shell.fGetRawPtr(), nullptr);
    EXPECT_EQ(mUi->fScreenEffect(), tWeaponUI::cScreenEffectNone);
    EXPECT_EQ(fLog(), "S1;H0;O1e;");
    EXPECT_TRUE(fRun("hud.log = \"\";"));

    mUi->fSetViewportIndex(1);
    mUi->fUserControl(true, nullptr);
    EXPECT_EQ(mUi->fScreenEffect(), tWeaponUI::cScreenEffectNormal);
    mUi->fShowShellCam(true, shell.fGetRawPtr(), nullptr);
    EXPECT_EQ(mUi->fScreenEffect(), tWeaponUI::cScreenEffectShellCam);
    mUi->fLeaveShellCamView(shell.fGetRawPtr(), nullptr);
    EXPECT_EQ(mUi->fScreenEffect(), tWeaponUI::cScreenEffectShellCam);
    mUi->fShowShellCam(false, nullptr, nullptr);
    EXPECT_EQ(mUi->fScreenEffect(), tWeaponUI::cScreenEffectNormal);
    mUi->fUserControl(false, nullptr);
    EXPECT_EQ(mUi->fScreenEffect(), tWeaponUI::cScreenEffectNone);
    EXPECT_EQ(fLog(), "V1;U1;S1;H0;O1e;F1;O0e;F1;O0-;U0;");
    mUi->fSetAmmoValues(2, 0.5f, -1, 30, true, false);
    EXPECT_EQ(fLog(), "V1;U1;S1;H0;O1e;F1;O0e;F1;O0-;U0;A2,0.5,-1,30,1,0;");
    EXPECT_EQ(mUi->fCalls().back(), (tWeaponUI::tCall{"SetAmmoValues", "2, 0.5, -1, 30, 1, 0"}));
}

// Without a script object the calls are kept, the latest 256 of them.
TEST(WeaponUIAlone, KeepsTheLatestCallsWithoutAScriptObject)
{
    tWeaponUI ui;
    for (s32 i = 0; i < 300; ++i)
    {
        ui.fShowControls(i);
    }
    ASSERT_EQ(ui.fCalls().size(), 256u);
    EXPECT_EQ(ui.fCalls().front(), (tWeaponUI::tCall{"ShowControls", "44"}));
    EXPECT_EQ(ui.fCalls().back(), (tWeaponUI::tCall{"ShowControls", "299"}));
}
} // namespace
} // namespace Gav
