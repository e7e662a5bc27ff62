// The HUD elements that forward their native operations to their canvas scripts: which calls
// reach the script, and an element whose script makes no canvas.

#include "game/hud/elements/tBarrageUI.hpp"
#include "game/hud/elements/tComboTimerUI.hpp"
#include "game/hud/elements/tDialogBox.hpp"
#include "game/hud/elements/tEnemiesAliveList.hpp"
#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/hud/elements/tOutOfBoundsIndicator.hpp"
#include "game/hud/elements/tPointCaptureUI.hpp"
#include "game/hud/elements/tPowerPoolUI.hpp"
#include "game/hud/elements/tRtsCursorUI.hpp"
#include "game/hud/elements/tScreenSpaceNotification.hpp"

#include "engine/script/tScriptTable.hpp"

#include <gtest/gtest.h>

namespace Gav::Gui::Testing
{
namespace
{
using tCalls = std::vector<std::string>;
using HudElements = tHudTestScripts;

TEST_F(HudElements, ShownStateDecidesWhichShowCallsReachTheScript)
{
    // The indicator calls only on a change, starting from 0; the power pool on every request.
    Ekr::tRefCounterPtr<tOutOfBoundsIndicator> bounds(new tOutOfBoundsIndicator(mScript, nullptr));
    bounds->fShow(0);
    bounds->fShow(1);
    bounds->fShow(1);
    bounds->fShow(0);
    EXPECT_EQ(fTakeCalls(), (tCalls{"Show(1)", "Show(0)"}));

    Ekr::tRefCounterPtr<tPowerPoolUI> pool(new tPowerPoolUI(mScript, nullptr));
    pool->fShow(1);
    pool->fShow(1);
    pool->fShow(0);
    EXPECT_EQ(fTakeCalls(), (tCalls{"Show(1)", "Show(1)", "Show(0)"}));
}

TEST_F(HudElements, EnemiesAliveListCountsOnlyItsKey)
{
    Ekr::tRefCounterPtr<tEnemiesAliveList> list(
        new tEnemiesAliveList(mScript, nullptr, Ekr::tStringPtr("tanks")));
    list->fSetCount(Ekr::tStringPtr("Tanks"), Ekr::tStringPtr("planes"), 3);
    list->fSetCount(Ekr::tStringPtr("Tanks"), Ekr::tStringPtr("tanks"), 4);
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetCount(Tanks,tanks,4)"}));
}

TEST_F(HudElements, NotificationDropsTextsWhileHiddenAndShowingDoesNotClear)
{
    Ekr::tRefCounterPtr<tScreenSpaceNotification> note(new tScreenSpaceNotification(mScript, nullptr));
    note->fSetVisible(false);
    note->fSpawnText("lost", Ekr::Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f));
    note->fSetVisible(true);
    note->fSpawnText("won", Ekr::Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(fTakeCalls(), (tCalls{"Clear()", "SpawnText((0.00 1.00 0.00 1.00))"}));
    EXPECT_FALSE(note->fCanvas().fNative()->fInvisible());
}

TEST_F(HudElements, PurchaseTextDecidesWhetherTheUnitInfoShows)
{
    Ekr::tRefCounterPtr<tRtsCursorUI> cursor(new tRtsCursorUI(mScript));
    cursor->fShowUnitInfoOf(Ekr::tLocalizedString::fFromCString(""));
    cursor->fShowUnitInfoOf(Ekr::tLocalizedString());
    cursor->fShowUnitInfoOf(Ekr::tLocalizedString::fFromCString("T"));
    EXPECT_EQ(fTakeCalls(), (tCalls{"HideUnitInfo()", "HideUnitInfo()", "ShowUnitInfo()"}));
}

// A hidden meter (alpha at most 0.01) does not glide; it jumps to the snap place only when asked,
// and every update spends the request. Once visible it moves a quarter of the way each update.
TEST_F(HudElements, ComboTimerGlidesOnlyWhileVisible)
{
    Ekr::tRefCounterPtr<tComboTimerUI> timer(
        new tComboTimerUI(mScript, nullptr, Ekr::tStringPtr("combo.png")));
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetTexture(combo.png)"}));
    tComboTimerUI::tComboState state;
    state.mTarget = Ekr::Math::tVec2f(100.0f, 40.0f);
    state.mTimer = 0.5f;
    state.mTimerMax = 2.0f;
    state.mCombo = 3;

    timer->fUpdate(state);
    EXPECT_EQ(timer->fScreenPosition(), Ekr::Math::tVec2f(0.0f, 0.0f)) << "no glide, no snap";
    EXPECT_FLOAT_EQ(timer->fAlpha(), 0.25f);
    EXPECT_EQ(fTakeCalls(), (tCalls{"SetColor((1.00 1.00 1.00 1.00))", "SetCombo(3)", "SetTimerMeter(0.25)",
                                    "SetAlpha(0.25)"}));

    Ekr::tRefCounterPtr<tComboTimerUI> hidden(
        new tComboTimerUI(mScript, nullptr, Ekr::tStringPtr("combo.png")));
    state.mSnap = true;
    state.mSnapPosition = Ekr::Math::tVec2f(20.0f, 8.0f);
    hidden->fUpdate(state);
    EXPECT_EQ(hidden->fScreenPosition(), Ekr::Math::tVec2f(20.0f, 8.0f));
    EXPECT_FALSE(state.mSnap) << "spent";
    EXPECT_EQ(hidden->fCanvas().fNative()->fPosition(), Ekr::Math::tVec3f(20.0f, 8.0f, 0.0f));
    // Visible now (alpha 0.25): a quarter of the way to the target, the snap place ignored.
    state.mSnap = true;
    hidden->fUpdate(state);
    EXPECT_FLOAT_EQ(hidden->fScreenPosition().x, 20.0f + 80.0f * 0.25f);
    EXPECT_FLOAT_EQ(hidden->fScreenPosition().y, 8.0f + 32.0f * 0.25f);
    EXPECT_FALSE(state.mSnap);
}

// A modal box holds a filter level of its own for its life; a plain one reads at the user's.
TEST_F(HudElements, AModalDialogHoldsTheUsersInputForItsLife)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const Ekr::s32 before = user->fInputFilterLevel();
    {
        const Ekr::tRefCounterPtr<tDialogBox> plain(new tDialogBox(mScript, user.fGetRawPtr(), false));
        EXPECT_EQ(plain->fInputLevel(), before);
        EXPECT_EQ(user->fInputFilterLevel(), before);
    }
    Ekr::tRefCounterPtr<tDialogBox> modal(new tDialogBox(mScript, user.fGetRawPtr(), true));
    EXPECT_GT(modal->fInputLevel(), before);
    EXPECT_EQ(user->fInputFilterLevel(), modal->fInputLevel());
    const Ekr::tRefCounterPtr<tDialogBox> above(new tDialogBox(mScript, user.fGetRawPtr(), true));
    EXPECT_GT(above->fInputLevel(), modal->fInputLevel());
    modal.fRelease();
    EXPECT_EQ(user->fInputFilterLevel(), above->fInputLevel());
}

TEST_F(HudElements, AnElementWithoutACanvasDoesNothing)
{
    // The recorder script has no "CanvasCreateBarrageIndicator" or "CanvasCreatePointCaptureUI".
    Ekr::tRefCounterPtr<tBarrageUI> barrage(new tBarrageUI(mScript, nullptr));
    EXPECT_EQ(barrage->fCanvas().fNative(), nullptr);
    barrage->fSetAvailable();
    barrage->fShow(true);
    Ekr::tRefCounterPtr<tPointCaptureUI> capture(new tPointCaptureUI(mScript, nullptr));
    EXPECT_EQ(capture->fCanvas().fNative(), nullptr);
    EXPECT_EQ(capture->fCallMethodInt("CurrentOwner"), 0);
    EXPECT_EQ(fTakeCalls(), tCalls{});
    // The calls are still kept on the native side.
    EXPECT_EQ(barrage->fCalls(), (tCalls{"SetAvailable()", "FadeIn()"}));
}

// Script can name the classes but never make an element: a property's accessor on an instance
// it made fails with the bridge's message instead of reaching a missing element, and reading the
// property as a member is then refused like any missing member.
TEST_F(HudElements, AScriptMadeElementHasNoNativeSide)
{
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    tBarrageUI::fExportScriptInterface(vm);
    tEnemiesAliveList::fExportScriptInterface(vm);
    const Ekr::tResourcePtr probe = fLoadScript("gui/scripts/hud/probe.nutb", R"nut(
//@export Probe
function Probe(name)
{
    local element = ::Gui[name]();
    local answer = "";
    try { ::Gui[name].__getTable.User.call(element); answer += "read"; }
    catch (e) { answer += e; }
    try { local user = element.User; answer += "|read"; }
    catch (e) { answer += "|refused"; }
    return answer;
}
)nut");
    for (const char* name : {"BarrageUI", "EnemiesAliveList"})
    {
        Ekr::tScriptFunction function;
        ASSERT_TRUE(Ekr::fFindScriptExport(probe, Ekr::tStringPtr("Probe"), function));
        std::string answer;
        ASSERT_TRUE(function.fEvaluate(answer, name)) << name;
        EXPECT_EQ(answer, "'this' pointer is NULL!|refused") << name;
    }
}
} // namespace
} // namespace Gav::Gui::Testing
