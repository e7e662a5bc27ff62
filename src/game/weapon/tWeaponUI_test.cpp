#include "game/weapon/tWeaponUI.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/user/tUser.hpp"
#include "game/camera/tGamePostEffectManager.hpp"

#include <string>
#include <utility>
#include <vector>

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
        Math::fExportScriptInterface(fVm());
        ASSERT_TRUE(fRun(R"(
class Hud
{
    log = "";
    function SetViewportIndex(i) { log += "V" + i + ";"; }
    function UserControl(on, player) { log += "U" + (on ? 1 : 0) + ";"; }
    function ShowControls(v) { log += "S" + v + ";"; }
    function HideControls(v) { log += "H" + v + ";"; }
    function FadeOutControls(v) { log += "F" + v + ";"; }
    function ReticleSize() { return Math.Vec2.Construct(20, 10); }
    function SetCenterPos(c, s) { log += "C" + c.x + "," + c.y + "," + c.z + "|" + s.x + "," + s.y + "," + s.z + "," + s.w + ";"; }
    function AddTarget(id, at) { log += "T" + id + "|" + at.x + "," + at.y + "," + at.z + ";"; }
    function SetReticleTint(c) { log += "R" + c.x + c.y + c.z + ";"; }
    function AddAmmoCounter(a, b, n) { log += "M" + (a == null ? "-" : a) + "," + (b == null ? "-" : b) + "," + n + ";"; }
    function SetWheelStats(i, v, on, at, x, y, z) { log += "W" + i + "," + v + "," + (on ? 1 : 0) + "," + at.y + "," + z + ";"; }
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

// Positions and colours reach the script as Math vectors: the centre (x, y, 0) with the safe area
// as top, left, bottom, right; a target's id (a 32-bit signed integer) and screen position
// (x, y, 0); the reticle's colour.
TEST_F(WeaponUI, PositionsAndColoursGoAsVectors)
{
    Math::tRect safe;
    safe.mTop = 1.0f;
    safe.mLeft = 2.0f;
    safe.mBottom = 3.0f;
    safe.mRight = 4.0f;
    mUi->fSetCenterPos(640.0f, 360.0f, safe);
    mUi->fAddTarget(-7, 10.0f, 20.0f);
    mUi->fSetReticleTint(1.0f, 0.0f, 1.0f);
    EXPECT_EQ(fLog(), "C640,360,0|1,2,3,4;T-7|10,20,0;R101;");
}

// An ammunition counter's empty path goes as null; the wheel gauges' call object is the
// caller's to fill, and there is none without a script object.
TEST_F(WeaponUI, TheAmmoCounterSendsNullForAnEmptyPathAndTheWheelCallIsTheCallers)
{
    mUi->fAddAmmoCounter(tFilePathPtr("ammo.png"), tFilePathPtr(), 3);
    const tScriptFunction wheel = mUi->fSetWheelStats();
    ASSERT_FALSE(wheel.fIsNull());
    EXPECT_TRUE(wheel.fCall(1, 0.5f, true, Math::tVec3f(0.0f, 2.0f, 0.0f), 0.0f, 0.0f, 4.0f));
    EXPECT_EQ(fLog(), "Mammo.png,-,3;W1,0.5,1,2,4;");

    tWeaponUI alone;
    EXPECT_TRUE(alone.fSetWheelStats().fIsNull());
}

// The scope blend picks the scope's effect above one half and the normal one at or below it.
TEST_F(WeaponUI, TheScopeBlendChoosesTheScopeEffectAboveOneHalf)
{
    mUi->fSetViewportIndex(1);
    mUi->fUserControl(true, nullptr);
    const std::pair<Ekr::f32, Ekr::s32> cases[] = {{0.75f, tWeaponUI::cScreenEffectScope},
                                                   {0.5f, tWeaponUI::cScreenEffectNormal},
                                                   {0.51f, tWeaponUI::cScreenEffectScope},
                                                   {0.0f, tWeaponUI::cScreenEffectNormal}};
    for (const auto& [blend, effect] : cases)
    {
        mUi->fSetScopeBlend(blend);
        EXPECT_EQ(mUi->fScreenEffect(), effect) << blend;
        EXPECT_EQ(mUi->fScopeBlend(), blend);
    }
}

// The screen effects' sounds: nothing before a viewport index, nothing for the effect already
// in force; otherwise the effect in force plays its leave sound, the new one its enter sound
// (the list pairs them as normal, shell camera, scope, special), and none plays none.
TEST(WeaponUIAlone, ScreenEffectSwitchesPlayTheirLeaveAndEnterSounds)
{
    const tRefCounterPtr<tWeaponUI> ui(new tWeaponUI());
    const char* const names[] = {"n_in",     "n_out",     "shell_in", "shell_out",
                                 "scope_in", "scope_out", "sp_in",    "sp_out"};
    tStringPtr sounds[tWeaponUI::cEffectSoundCount];
    for (u32 i = 0; i < tWeaponUI::cEffectSoundCount; ++i)
    {
        sounds[i] = tStringPtr(names[i]);
    }
    ui->fSetScreenEffectSounds(sounds);
    ui->fSetScreenEffect(tWeaponUI::cScreenEffectScope);
    EXPECT_EQ(ui->fScreenEffect(), tWeaponUI::cScreenEffectNone);
    EXPECT_TRUE(ui->fPlayedSounds().empty());

    ui->fSetViewportIndex(0);
    ui->fSetScreenEffect(tWeaponUI::cScreenEffectScope);
    ui->fSetScreenEffect(tWeaponUI::cScreenEffectScope);
    ui->fSetScreenEffect(tWeaponUI::cScreenEffectSpecial);
    ui->fSetScreenEffect(tWeaponUI::cScreenEffectShellCam);
    ui->fSetScreenEffect(tWeaponUI::cScreenEffectNone);
    std::vector<std::string> played;
    for (const tStringPtr& sound : ui->fPlayedSounds())
    {
        played.push_back(sound.fCStr());
    }
    EXPECT_EQ(played, (std::vector<std::string>{"scope_in", "scope_out", "sp_in", "sp_out", "shell_in",
                                                "shell_out"}));
}

// The HUD's script answers the box sizes it has; the others are the sizes given natively.
TEST_F(WeaponUI, TheScriptAnswersTheBoxSizesItDraws)
{
    mUi->fSetBoxSizes({200.0f, 200.0f}, {100.0f, 100.0f}, {5.0f, 5.0f}, {60.0f, 60.0f});
    EXPECT_EQ(mUi->fReticleSize().mWidth, 20.0f);
    EXPECT_EQ(mUi->fReticleSize().mHeight, 10.0f);
    EXPECT_EQ(mUi->fTargetingBoxSize().mWidth, 200.0f);
    EXPECT_EQ(mUi->fTargetLockSize().mHeight, 60.0f);
}

// The viewport's post effects of a one-row game screen.
class WeaponUILooks : public Gfx::tRecordingDeviceTest
{
protected:
    void SetUp() override
    {
        tRecordingDeviceTest::SetUp();
        Gfx::tScreenCreateOpts options;
        options.mWidth = 32;
        options.mHeight = 32;
        mScreen = new Gfx::tScreen(mDevice.fGetRawPtr(), nullptr, options);
        mScreen->fSetPostEffectManager(mManager.fGetRawPtr());
        mManager->fCreateViewportRows(*mScreen, 1);
    }
    void TearDown() override
    {
        mUi.fRelease();
        mScreen->fShutdown();
        mScreen.fRelease();
        mManager.fRelease();
        tRecordingDeviceTest::TearDown();
    }

    tGamePostEffectManagerPtr mManager{new tGamePostEffectManager()};
    Gfx::tScreenPtr mScreen;
    tWeaponUIPtr mUi{new tWeaponUI()};
};

// An effect whose data script asked for puts its look on the viewport while it is in force;
// switching to it again changes nothing, and one without data leaves the stack alone.
TEST_F(WeaponUILooks, AnEffectWithDataHoldsItsLookOnTheViewportWhileInForce)
{
    const u32 base = mManager->fStackDepth(0);
    mUi->fScreenEffectData(tWeaponUI::cScreenEffectScope)->mData->mSaturation =
        Math::tVec3f(0.25f, 0.5f, 0.75f);
    mUi->fSetScreenEffect(tWeaponUI::cScreenEffectScope);
    EXPECT_EQ(mManager->fStackDepth(0), base) << "no viewport index yet";
    mUi->fSetViewportIndex(0);
    mUi->fSetScreenEffect(tWeaponUI::cScreenEffectNormal);
    EXPECT_EQ(mManager->fStackDepth(0), base);
    mUi->fSetScreenEffect(tWeaponUI::cScreenEffectScope);
    mUi->fSetScreenEffect(tWeaponUI::cScreenEffectScope);
    EXPECT_EQ(mManager->fStackDepth(0), base + 1);
    EXPECT_EQ(mManager->fCurrent(0).mSaturation, Math::tVec3f(0.25f, 0.5f, 0.75f));
    mUi->fSetScreenEffect(tWeaponUI::cScreenEffectSpecial);
    EXPECT_EQ(mManager->fStackDepth(0), base);
    mUi->fSetScreenEffect(tWeaponUI::cScreenEffectScope);
    mUi->fSetScreenEffect(tWeaponUI::cScreenEffectNone);
    EXPECT_EQ(mManager->fStackDepth(0), base);
}

// Scope to special with data for both: the scope's leave sound, its look off the viewport, a copy
// of the special look on (later edits of the data leave the copy alone), the special's enter
// sound. An empty sound name plays nothing. The special data's night vision is in force only
// while the special effect is.
TEST_F(WeaponUILooks, ScopeToSpecialSwapsTheLooksBetweenTheTwoSounds)
{
    tStringPtr sounds[tWeaponUI::cEffectSoundCount];
    sounds[5] = tStringPtr("scope_out");
    sounds[6] = tStringPtr("sp_in");
    mUi->fSetScreenEffectSounds(sounds);
    const u32 base = mManager->fStackDepth(0);
    mUi->fScreenEffectData(tWeaponUI::cScreenEffectScope)->mData->mSaturation = Math::tVec3f(0.1f, 0.1f, 0.1f);
    tWeaponEffectData* const special = mUi->fScreenEffectData(tWeaponUI::cScreenEffectSpecial);
    special->mData->mSaturation = Math::tVec3f(0.9f, 0.9f, 0.9f);
    special->mNightVision = true;
    mUi->fSetViewportIndex(0);
    mUi->fSetScreenEffect(tWeaponUI::cScreenEffectScope);
    EXPECT_FALSE(mUi->fNightVisionActive());
    mUi->fSetScreenEffect(tWeaponUI::cScreenEffectSpecial);
    special->mData->mSaturation = Math::tVec3f(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(mManager->fStackDepth(0), base + 1);
    EXPECT_EQ(mManager->fCurrent(0).mSaturation, Math::tVec3f(0.9f, 0.9f, 0.9f));
    EXPECT_TRUE(mUi->fNightVisionActive());
    std::vector<std::string> played;
    for (const tStringPtr& sound : mUi->fPlayedSounds())
    {
        played.push_back(sound.fCStr());
    }
    EXPECT_EQ(played, (std::vector<std::string>{"scope_out", "sp_in"})) << "the scope's enter sound is empty";
    mUi->fSetScreenEffect(tWeaponUI::cScreenEffectNone);
    EXPECT_FALSE(mUi->fNightVisionActive());
}

// The angle to the attacker, from a view at the origin looking along +z: straight ahead is
// -pi/2 (0 - 0 - pi/2); one along +x is -pi (0 - pi/2 - pi/2); one on the eye's own spot counts
// as ahead. Nothing recorded, no hit user, a hit user whose active flag is clear, or an attacker
// gone from its scene answer 0.
TEST(WeaponUIAlone, TheAngleToTheAttackerIsMeasuredFromTheHitUsersView)
{
    const tRefCounterPtr<tWeaponUI> ui(new tWeaponUI());
    EXPECT_EQ(ui->fGetAngleToAttacker(), 0.0f) << "no hit recorded";
    const tRefCounterPtr<Gfx::tViewport> viewport(new Gfx::tViewport(0, nullptr));
    Gfx::tCamera camera;
    camera.fCopy(viewport->fCamera());
    camera.fSetTripod(Gfx::tTripod{Math::tVec3f(0.0f, 5.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 10.0f),
                                   Math::tVec3f(0.0f, 1.0f, 0.0f)});
    viewport->fSetCamera(camera);
    const tRefCounterPtr<tUser> user(new tUser(false));
    user->fSetViewport(nullptr, viewport.fGetRawPtr());
    const tRefCounterPtr<tSceneGraph> scene(new tSceneGraph(new tLogicThreadPool(0)));
    const tRefCounterPtr<tEntity> attacker(new tEntity());
    attacker->fAttachAndSpawn(&scene->fRootEntity());
    const std::pair<Math::tVec3f, f32> cases[] = {{Math::tVec3f(0.0f, 0.0f, 30.0f), -1.5707964f},
                                                  {Math::tVec3f(30.0f, 0.0f, 0.0f), -3.1415927f},
                                                  {Math::tVec3f(0.0f, 9.0f, 0.0f), -1.5707964f}};
    for (const auto& [at, angle] : cases)
    {
        Math::tMat3f matrix = Math::tMat3f::cIdentity;
        matrix.fSetTranslation(at);
        attacker->fMoveToXForm(matrix);
        ui->fGetHit(user.fGetRawPtr(), attacker.fGetRawPtr());
        EXPECT_NEAR(ui->fGetAngleToAttacker(), angle, 1e-5f) << at.x << " " << at.z;
    }
    ui->fGetHit(nullptr, attacker.fGetRawPtr());
    EXPECT_EQ(ui->fGetAngleToAttacker(), 0.0f) << "no hit user";
    ui->fGetHit(user.fGetRawPtr(), attacker.fGetRawPtr());
    user->fSetActive(false);
    EXPECT_EQ(ui->fGetAngleToAttacker(), 0.0f) << "the hit user is not active";
    user->fSetActive(true);
    EXPECT_NEAR(ui->fGetAngleToAttacker(), -1.5707964f, 1e-5f) << "active again";
    attacker->fDeleteImmediate();
    EXPECT_EQ(ui->fGetAngleToAttacker(), 0.0f) << "the attacker left its scene";
    EXPECT_EQ(ui->fCalls().back(), (tWeaponUI::tCall{"GetHit", ""}));
}

// Without a script object the calls are kept, the latest of them: a full record of 1024 drops
// its older half before the next call, so 1100 calls leave the last 1100 - 512.
TEST(WeaponUIAlone, KeepsTheLatestCallsWithoutAScriptObject)
{
    tWeaponUI ui;
    for (s32 i = 0; i < 1100; ++i)
    {
        ui.fShowControls(i);
    }
    ASSERT_EQ(ui.fCalls().size(), 588u);
    EXPECT_EQ(ui.fCalls().front(), (tWeaponUI::tCall{"ShowControls", "512"}));
    EXPECT_EQ(ui.fCalls().back(), (tWeaponUI::tCall{"ShowControls", "1099"}));
}
} // namespace
} // namespace Gav
