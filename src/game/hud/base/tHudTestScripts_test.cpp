/*
 * Backs the HUD element tests with a real script whose canvases write down every recorded method
 * called on them. The constructor resets the script VM, exports the bindings, compiles and loads
 * the recorder script and installs the fixture as the HUD's services; fMakeUser then adds users
 * with viewports, and fTakeCalls returns what the canvases heard and empties the script's list.
 * The VM, the installed services and the screen are shared by the whole process, so one fixture
 * must end before the next begins. The destructor undoes the setup and leaves the VM reset.
 */
#include "game/hud/base/tHudTestScripts_test.hpp"

#include "engine/scene/render/tViewport.hpp"
#include "engine/script/BaseScriptExports.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/script/ScriptFiles.hpp"
#include "engine/script/tScriptTable.hpp"
#include "scriptc/ScriptCompiler.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav::Gui::Testing
{
namespace
{
// Every method a HUD element or control calls, written down with its arguments.
constexpr std::string_view cRecorderScript = R"nut(
//@export CanvasCreateControl
//@export CanvasCreateOutOfBoundsIndicator
//@export CanvasCreatePowerPoolUI
//@export CanvasCreateScreenSpaceNotification
//@export CanvasCreateEnemiesAliveList
//@export CanvasCreateComboTimerUI
//@export CanvasCreateRtsCursorUI
//@export CanvasCreateWaveLaunchArrowUI
//@export CanvasCreateDialogBox
//@export CanvasCreateRadialMenu
//@export CanvasCreateScreenSpaceHealthBarList
//@export TakeCalls
::calls <- [];
function Fixed(f)
{
    local hundredths = (f * 100.0 + (f < 0 ? -0.5 : 0.5)).tointeger();
    local sign = hundredths < 0 ? "-" : "";
    if (hundredths < 0) hundredths = -hundredths;
    local cents = hundredths % 100;
    return sign + (hundredths / 100) + "." + (cents < 10 ? "0" : "") + cents;
}
function Text(v)
{
    if (typeof v == "float") return Fixed(v);
    if (typeof v == "integer" || typeof v == "string") return "" + v;
    if (v == null) return "null";
    if (typeof v == "table") return "table";
    if (typeof v == "instance" && v instanceof ::Math.Vec4) return "(" + Fixed(v.x) + " " + Fixed(v.y) + " " + Fixed(v.z) + " " + Fixed(v.w) + ")";
    if (typeof v == "instance" && v instanceof ::Math.Vec3) return "(" + Fixed(v.x) + " " + Fixed(v.y) + " " + Fixed(v.z) + ")";
    if (typeof v == "instance" && v instanceof ::Math.Vec2) return "(" + Fixed(v.x) + " " + Fixed(v.y) + ")";
    return "object";
}
function Note(name, args)
{
    local text = name + "(";
    foreach (i, a in args) text += (i > 0 ? "," : "") + Text(a);
    ::calls.append(text + ")");
}
class Recorder extends ::Gui.CanvasFrame
{
    function Setup(a) { Note("Setup", [a]); }
    function Show(...) { local a = []; for (local i = 0; i < vargc; i++) a.append(vargv[i]); Note("Show", a); }
    function Clear() { Note("Clear", []); }
    function SpawnText(t, c) { Note("SpawnText", [c]); }
    function SetCount(t, k, n) { Note("SetCount", [t, k, n]); }
    function SetColor(c) { Note("SetColor", [c]); }
    function SetCombo(n) { Note("SetCombo", [n]); }
    function SetTimerMeter(f) { Note("SetTimerMeter", [f]); }
    function SetAlpha(f) { Note("SetAlpha", [f]); }
    function SetTexture(t) { Note("SetTexture", [t]); }
    function ShowUnitInfo(t) { Note("ShowUnitInfo", []); }
    function HideUnitInfo() { Note("HideUnitInfo", []); }
    function SetSize(w, h) { Note("SetSize", [w, h]); }
    function SetHealthBarPercent(f) { Note("SetHealthBarPercent", [f]); }
    function SetBarAlpha(f) { Note("SetBarAlpha", [f]); }
    function SetText(t) { Note("SetText", [t.ToCString()]); }
    function ScaleIcon(f) { Note("ScaleIcon", [f]); }
    function FadeOut() { Note("FadeOut", []); }
    function SetPlayer(p) { Note("SetPlayer", []); }
    function SetVisibility(v) { Note("SetVisibility", [v]); }
    function SetHoverText(t, usable, number) { Note("SetHoverText", [usable, number]); }
    function RemoveCurrentUpgrades() { Note("RemoveCurrentUpgrades", []); }
    function RemoveCurrentGeneratorUpgrades() { Note("RemoveCurrentGeneratorUpgrades", []); }
    function SetCurrentUpgrades(a, b, c) { Note("SetCurrentUpgrades", [a, b, c]); }
    function SetCurrentGeneratorUpgrades(n, u, a, b, c, d, e) { Note("SetCurrentGeneratorUpgrades", [n, u, a, b, c, d, e]); }
    function SetHealth(f) { Note("SetHealth", [f]); }
    function HealthBarVisible(v) { Note("HealthBarVisible", [v]); }
    function SetIcon(p) { Note("SetIcon", [p]); }
    function Hide() { Note("Hide", []); }
    function ShowCapText() { Note("ShowCapText", []); }
    function HideCapText() { Note("HideCapText", []); }
    function SetPercent(f) { Note("SetPercent", [f]); }
    function SetIconBg(p) { Note("SetIconBg", [p]); }
    function Set(p, angle, alpha) { Note("Set", [p, angle, alpha]); }
    function FadeIn() { Note("FadeIn", []); }
    function HighlightByAngle(angle, magnitude) { Note("HighlightByAngle", [angle, magnitude]); return true; }
    function SelectActiveIcon() { Note("SelectActiveIcon", []); return 1; }
    function OnCashChange(money) { Note("OnCashChange", [money]); }
}
function Make(element) { return Recorder(); }
function TakeCalls()
{
    local text = "";
    foreach (i, c in ::calls) text += (i > 0 ? "|" : "") + c;
    ::calls = [];
    return text;
}
CanvasCreateControl <- Make;
CanvasCreateOutOfBoundsIndicator <- Make;
CanvasCreatePowerPoolUI <- Make;
CanvasCreateScreenSpaceNotification <- Make;
CanvasCreateEnemiesAliveList <- Make;
CanvasCreateComboTimerUI <- Make;
CanvasCreateRtsCursorUI <- Make;
CanvasCreateWaveLaunchArrowUI <- Make;
CanvasCreateDialogBox <- Make;
CanvasCreateRadialMenu <- Make;
CanvasCreateScreenSpaceHealthBarList <- Make;
)nut";

// A 1280 x 720 back buffer whose viewports the fixture's users own.
class tHudTestScreen final : public Ekr::Gfx::tViewportScreen
{
public:
    // The back buffer has the size of the HUD's 1280 x 720 layout.
    Ekr::u32 fBackBufferWidth() const override { return 1280; }
    Ekr::u32 fBackBufferHeight() const override { return 720; }
    Ekr::u32 fViewportCount() const override { return static_cast<Ekr::u32>(mViewports.size()); }
    const Ekr::Gfx::tViewport* fViewport(Ekr::u32 index) const override
    {
        // The index is not checked here, so it must be below fViewportCount().
        return mViewports[index].fGetRawPtr();
    }

    // A viewport is created with its place in this list as its index, so the list may only grow at
    // the end or be emptied whole; removing one from the middle would leave the later indices
    // wrong.
    std::vector<Ekr::tRefCounterPtr<Ekr::Gfx::tViewport>> mViewports;
};

tHudTestScreen& fScreen()
{
    // One screen serves the whole test run, made on first use. Its address stays valid for
    // viewports of any fixture, but its list outlives each fixture and has to be cleared by hand.
    static tHudTestScreen screen;
    return screen;
}
} // namespace

tHudTestScripts::tHudTestScripts()
{
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    // The reset comes before the exports, which would otherwise be lost with the rest of the VM's
    // state.
    vm.fReset();
    vm.fRunScripts().clear();
    // The recorder script extends ::Gui.CanvasFrame and tests values against the ::Math vector
    // classes, so these bindings have to be in place before the script runs.
    Ekr::Math::fExportScriptInterface(vm);
    Ekr::fExportLocString(vm);
    Ekr::Gui::tCanvas::fExportScriptInterface(vm);
    Ekr::Gui::tCanvasFrame::fExportScriptInterface(vm);
    mScript = fLoadScript("gui/scripts/hud/recorder.nutb", cRecorderScript);
    // Installed last, so that an element asking for a script finds mScript already loaded.
    tHudServices::fInstall(*this);
}

tHudTestScripts::~tHudTestScripts()
{
    // The services go first, so nothing can ask a fixture that is being emptied. Members are
    // destroyed only after this body has run, which would be after the VM reset; the script,
    // layers and users are therefore let go here, ahead of it.
    tHudServices::fUninstall(*this);
    mScript.fRelease();
    mLayers.clear();
    mUsers.clear();
    // Viewports left on the shared screen would make the next fixture's first user start at an
    // index above 0.
    fScreen().mViewports.clear();
    Ekr::tScriptVm::fInstance().fReset();
}

// The path names the compiled file and must be exactly one letter longer than the source name:
// "recorder.nutb" is written and "recorder.nut" is queried. A failed compile or load marks the
// test as failed but does not stop it, so the resource returned may not be loaded.
Ekr::tResourcePtr tHudTestScripts::fLoadScript(const char* path, std::string_view text)
{
    std::vector<Ekr::u8> image;
    std::string error;
    EXPECT_TRUE(Ekr::Tools::fCompileScriptSource(text, path, {}, image, error)) << error;
    fWriteRaw(std::string("data/") + path, std::string(image.begin(), image.end()));
    // The depot is asked for the source name; it loads the compiled file.
    const std::string source(path, std::string_view(path).size() - 1);
    Ekr::tResourcePtr script = fQuery(source.c_str());
    EXPECT_TRUE(fLoad(script)) << path << mLog.fText();
    return script;
}

Ekr::Gui::tCanvasFrame* tHudTestScripts::fHudLayer(const char* name) const
{
    // The lookup inserts a null entry for a new name, which is then filled; the key is the text,
    // not the pointer, so equal names share a frame. The map keeps the reference, and the pointer
    // returned is good until the fixture ends.
    Ekr::tRefCounterPtr<Ekr::Gui::tCanvasFrame>& layer = mLayers[name];
    if (!layer)
    {
        layer = new Ekr::Gui::tCanvasFrame();
    }
    return layer.fGetRawPtr();
}

tHudServices::tUserList tHudTestScripts::fLocalUsersOfTeam(Ekr::s32 team) const
{
    tUserList users;
    for (const tTeamUser& user : mUsers)
    {
        if (user.mTeam == team)
        {
            users.push_back(user.mUser);
        }
    }
    return users;
}

// The script joins the calls with '|', so an argument containing that character would be cut in
// two. Floats are rounded to hundredths away from zero: -0.126 reads "-0.13", while -0.001 reads
// "0.00".
std::vector<std::string> tHudTestScripts::fTakeCalls()
{
    std::string joined;
    Ekr::tScriptFunction take;
    EXPECT_TRUE(Ekr::fFindScriptExport(mScript, Ekr::tStringPtr("TakeCalls"), take));
    EXPECT_TRUE(take.fEvaluate(joined));
    std::vector<std::string> calls;
    std::size_t start = 0;
    // For "Show(1)|Clear()" the first bar is at 7, giving "Show(1)" and a new start of 8. No
    // further bar is found, so substr takes the rest and start moves to the size, 15, which ends
    // the loop. An empty text gives no calls.
    while (start < joined.size())
    {
        const std::size_t end = joined.find('|', start);
        calls.push_back(joined.substr(start, end - start));
        start = end == std::string::npos ? joined.size() : end + 1;
    }
    return calls;
}

tHudServices::tUserList tHudTestScripts::fViewingUsers() const
{
    tUserList users;
    for (const tTeamUser& user : mUsers)
    {
        users.push_back(user.mUser);
    }
    return users;
}

Ekr::tRefCounterPtr<Ekr::tUser> tHudTestScripts::fMakeUser(Ekr::s32 team)
{
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(info));
    tHudTestScreen& screen = fScreen();
    // The index is the count before this viewport is added: 0 for the first user, 1 for the
    // second.
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(
        new Ekr::Gfx::tViewport(static_cast<Ekr::s32>(screen.mViewports.size()), &screen));
    // The angle is in radians, half of pi being 90 degrees, and 16/9 is the shape of the 1280 x
    // 720 screen. Since the tangent of 45 degrees is 1, a point at the edge of the view along the
    // angle's axis is as far from the centre line as it is deep.
    Ekr::Gfx::tCamera camera(Ekr::Gfx::tLens::fPerspective(1.0f, 1000.0f, 16.0f / 9.0f, 1.5707964f),
                             Ekr::Gfx::tTripod{});
    viewport->fSetCamera(camera);
    // The screen's reference keeps the viewport alive after the local one ends with this function.
    screen.mViewports.push_back(viewport);
    user->fSetViewport(&screen, viewport.fGetRawPtr());
    mUsers.push_back(tTeamUser{team, user});
    return user;
}
} // namespace Gav::Gui::Testing
