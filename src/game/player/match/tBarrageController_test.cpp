#include "game/player/tBarrageController.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/player/match/tBarrage.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Gav
{
namespace
{
std::string fJoined(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& call : calls)
    {
        text += (text.empty() ? "" : " ") + call;
    }
    return text;
}

class tEventHost final : public tPlayerHost
{
public:
    void fFireTutorialEvent(const tTutorialEvent& event) const override
    {
        mEvents.emplace_back(event.mEventId, event.mWeaponId.fEmpty() ? "" : event.mWeaponId.fCStr());
    }
    mutable std::vector<std::pair<Ekr::s32, std::string>> mEvents;
};

class BarrageController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mScope.emplace(mHost);
        tBarrage::fExportScriptInterface(Ekr::tScriptVm::fInstance());
    }
    void TearDown() override { mScope.reset(); }

    static tPlayerPtr fLocal()
    {
        return tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    }
    static tBarrageRef fPlain(Ekr::f32 duration, const char* devName = "")
    {
        tBarrage* barrage = new tBarrage();
        barrage->mDuration = duration;
        barrage->mDevName = Ekr::tStringPtr(devName);
        return tBarrageRef(barrage);
    }

    tEventHost mHost;
    std::optional<tPlayerHost::tScoped> mScope;
};

// An empty list gives nothing; a given barrage rolls for one second of frame time, then waits,
// available, with the barrage-received event naming it, and no second one is given meanwhile.
// The local player's HUD hears of both steps, a remote player's controller runs silently.
TEST_F(BarrageController, AGivenBarrageRollsForASecondThenWaitsAvailable)
{
    const tPlayerPtr local = fLocal();
    ASSERT_TRUE(local->fIsLocalUser());
    tBarrageController& barrages = *local->fBarrageControllerPtr();
    local->fGiveBarrage(false);
    EXPECT_EQ(barrages.fState(), tBarrageController::cIdle) << "no barrage listed";
    EXPECT_EQ(barrages.fIndex(), -1);
    EXPECT_TRUE(barrages.fHudCalls().empty());

    const tBarrageRef first = fPlain(5.0f, "B52");
    barrages.fAddBarrage(first);
    barrages.fAddBarrage(fPlain(5.0f, "NUKE"));
    local->fGiveBarrage(true);
    EXPECT_EQ(barrages.fState(), tBarrageController::cRolling);
    EXPECT_EQ(barrages.fIndex(), 0);
    EXPECT_EQ(first.fNative()->mGranted, 1u);
    barrages.fUpdate(0.5f);
    barrages.fUpdate(0.25f);
    EXPECT_EQ(barrages.fState(), tBarrageController::cRolling);
    EXPECT_TRUE(mHost.mEvents.empty());
    barrages.fUpdate(0.25f);
    EXPECT_EQ(barrages.fState(), tBarrageController::cAvailable);
    barrages.fGiveBarrage(1, false);
    EXPECT_EQ(barrages.fState(), tBarrageController::cAvailable) << "only an idle controller gives";
    EXPECT_EQ(fJoined(barrages.fHudCalls()), "StartSpinning(object,1.000000,0) SetAvailable()");
    EXPECT_EQ(mHost.mEvents,
              (std::vector<std::pair<Ekr::s32, std::string>>{{TUTORIAL_EVENT_BARRAGE_RECEIVED, "B52"}}));

    const tPlayerPtr remote(new tPlayer());
    tBarrageController& silent = *remote->fBarrageControllerPtr();
    silent.fAddBarrage(fPlain(5.0f));
    silent.fGiveBarrage(1, false);
    silent.fUpdate(1.0f);
    EXPECT_EQ(silent.fState(), tBarrageController::cAvailable);
    EXPECT_TRUE(silent.fHudCalls().empty());
}

// A rewind restores an index the list holds, whatever the state; others change nothing.
TEST_F(BarrageController, ARestoredIndexMustBeInTheList)
{
    const tPlayerPtr player(new tPlayer());
    tBarrageController& barrages = *player->fBarrageControllerPtr();
    barrages.fAddBarrage(Ekr::tScriptObject());
    barrages.fAddBarrage(Ekr::tScriptObject());
    for (const Ekr::s32 index : {-1, 2, 1000000})
    {
        barrages.fRestoreIndex(index);
        EXPECT_EQ(barrages.fIndex(), -1) << index;
        EXPECT_EQ(barrages.fState(), tBarrageController::cIdle) << index;
    }
    barrages.fRestoreIndex(1);
    EXPECT_EQ(barrages.fIndex(), 1);
    EXPECT_EQ(barrages.fState(), tBarrageController::cAvailable);
}

// An instant barrage begins at once; every frame the HUD's timer gets the remaining fraction,
// and the usable plain barrage is offered for use. When the fraction reaches 0 the barrage ends
// and its reset runs. A remote player's controller runs the same states without a HUD.
TEST_F(BarrageController, AnActiveBarrageCountsDownThenEnds)
{
    for (const bool isLocal : {true, false})
    {
        const tPlayerPtr player = isLocal ? fLocal() : tPlayerPtr(new tPlayer());
        tBarrageController& barrages = *player->fBarrageControllerPtr();
        const tBarrageRef plain = fPlain(2.0f, "FX");
        barrages.fAddBarrage(plain);
        barrages.fGiveInstantBarrage(Ekr::tStringPtr("FX"), false);
        EXPECT_EQ(barrages.fState(), tBarrageController::cActive) << isLocal;
        EXPECT_EQ(plain.fNative()->mInstant, 1u);
        barrages.fUpdate(0.5f);
        EXPECT_EQ(barrages.fState(), tBarrageController::cActiveUsable) << isLocal;
        EXPECT_FLOAT_EQ(barrages.fRemaining(), 0.75f);
        barrages.fUpdate(0.5f);
        EXPECT_FLOAT_EQ(barrages.fRemaining(), 0.5f);
        barrages.fUpdate(1.0f);
        EXPECT_EQ(barrages.fState(), tBarrageController::cIdle) << isLocal;
        EXPECT_EQ(barrages.fIndex(), -1);
        EXPECT_EQ(barrages.fCurrent().fNative(), nullptr);
        EXPECT_EQ(barrages.fCurrentCopy().fNative(), plain.fNative()) << "kept after the end";
        EXPECT_EQ(plain.fNative()->mInstant, 0u) << "the reset ran";
        EXPECT_EQ(
            fJoined(barrages.fHudCalls()),
            isLocal ? "StartSpinning(object,1.000000,1) SetAvailable() BarrageBegin() UpdateTimer(0.750000) "
                      "SetBarrageUsable(1) UpdateTimer(0.500000) UpdateTimer(0.000000) BarrageEnd()"
                    : "");
    }
}

// A give restricted by name ("GiveInstantBarrage" with a listed barrage's developer name) gives
// that barrage; a name no listed barrage has, or none, gives the first. "RestrictBarrage"
// restricts the next plain give alike.
TEST_F(BarrageController, AnInstantBarrageGivesTheBarrageItNames)
{
    const tPlayerPtr player(new tPlayer());
    tBarrageController& barrages = *player->fBarrageControllerPtr();
    const tBarrageRef first = fPlain(0.0f, "FIRST");
    const tBarrageRef second = fPlain(0.0f, "SECOND");
    barrages.fAddBarrage(first);
    barrages.fAddBarrage(second);
    const std::pair<const char*, const tBarrage*> cases[] = {{"SECOND", second.fNative()},
                                                             {"THIRD", first.fNative()},
                                                             {"", first.fNative()},
                                                             {"FIRST", first.fNative()}};
    for (const auto& [name, given] : cases)
    {
        barrages.fGiveInstantBarrage(Ekr::tStringPtr(name), false);
        EXPECT_EQ(barrages.fCurrentCopy().fNative(), given) << name;
        EXPECT_EQ(barrages.fIndex(), given == second.fNative() ? 1 : 0) << name;
        barrages.fUpdate(0.1f);
        EXPECT_EQ(barrages.fState(), tBarrageController::cIdle) << "a barrage of no duration ends at once";
    }
    barrages.fRestrictBarrage("SECOND");
    barrages.fGiveBarrage(0, false);
    EXPECT_EQ(barrages.fCurrent().fNative(), second.fNative()) << "restricted by \"RestrictBarrage\"";
}

// "GiveInstantBarrage" is ignored while a barrage rolls, waits available or runs.
TEST_F(BarrageController, AnInstantBarrageNeedsAnIdleController)
{
    const tPlayerPtr player(new tPlayer());
    tBarrageController& barrages = *player->fBarrageControllerPtr();
    const tBarrageRef plain = fPlain(10.0f);
    barrages.fAddBarrage(plain);
    barrages.fGiveBarrage(0, false);
    barrages.fGiveInstantBarrage(Ekr::tStringPtr(), false);
    EXPECT_EQ(barrages.fState(), tBarrageController::cRolling);
    barrages.fUpdate(1.0f);
    barrages.fGiveInstantBarrage(Ekr::tStringPtr(), false);
    EXPECT_EQ(barrages.fState(), tBarrageController::cAvailable);
    EXPECT_EQ(plain.fNative()->mInstant, 0u);

    const tPlayerPtr other(new tPlayer());
    tBarrageController& active = *other->fBarrageControllerPtr();
    const tBarrageRef running = fPlain(10.0f);
    active.fAddBarrage(running);
    active.fGiveInstantBarrage(Ekr::tStringPtr(), false);
    active.fUpdate(4.0f);
    active.fGiveInstantBarrage(Ekr::tStringPtr(), false);
    EXPECT_FLOAT_EQ(running.fNative()->fProgress(), 0.4f) << "not begun again";
}

// A script class's "Begin" and "Reset" take the place of the native ones; a barrage of
// duration 0 ends on the first update after it began.
TEST_F(BarrageController, AScriptClassBeginsAndResetsItsOwnWay)
{
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    ASSERT_TRUE(vm.fCompileAndRun("::calls <- \"\";"
                                  "class ShortBarrage extends Barrage {"
                                  " function Begin(player) { ::calls += \"B\"; }"
                                  " function Reset(player) { ::calls += \"R\"; } }"
                                  "::short <- ShortBarrage(); ::short.Duration = 0.0;",
                                  "short.nut"));
    Ekr::tScriptObject instance;
    ASSERT_TRUE(vm.fRootTable().fGetOwnSlot("short", instance));
    const tPlayerPtr player(new tPlayer());
    tBarrageController& barrages = *player->fBarrageControllerPtr();
    barrages.fAddBarrage(instance);
    ASSERT_NE(barrages.fBarrage(0).fNative(), nullptr);
    barrages.fGiveInstantBarrage(Ekr::tStringPtr(), false);
    EXPECT_EQ(barrages.fState(), tBarrageController::cActive);
    barrages.fUpdate(0.01f);
    EXPECT_EQ(barrages.fState(), tBarrageController::cIdle);
    EXPECT_TRUE(vm.fCompileAndRun("if (::calls != \"BR\") throw \"calls: \" + ::calls;", "calls.nut"));
    vm.fRootTable().fRemoveSlot("short");
}

// A barrage the match's host refused goes: one rolling or available back to idle unused (another
// can be given then), an active one ends as its time would end it; an idle controller has
// nothing to take back.
TEST_F(BarrageController, ARefusedBarrageGoesWhateverItsState)
{
    const tPlayerPtr player(new tPlayer());
    tBarrageController& barrages = *player->fBarrageControllerPtr();
    barrages.fAddBarrage(fPlain(10.0f, "B52"));
    EXPECT_FALSE(barrages.fTakeBack()) << "idle";
    const std::pair<const char*, Ekr::f32> cases[] = {{"rolling", 0.5f}, {"available", 1.0f}};
    for (const auto& [state, rolled] : cases)
    {
        barrages.fGiveBarrage(0, true);
        barrages.fUpdate(rolled);
        EXPECT_TRUE(barrages.fTakeBack()) << state;
        EXPECT_EQ(barrages.fState(), tBarrageController::cIdle) << state;
        EXPECT_EQ(barrages.fIndex(), -1) << state;
        EXPECT_EQ(barrages.fCurrent().fNative(), nullptr) << state;
    }
    barrages.fGiveInstantBarrage(Ekr::tStringPtr("B52"), false);
    ASSERT_EQ(barrages.fState(), tBarrageController::cActive);
    EXPECT_TRUE(barrages.fTakeBack());
    EXPECT_EQ(barrages.fState(), tBarrageController::cIdle);
    EXPECT_EQ(barrages.fCurrent().fNative(), nullptr);
    barrages.fGiveBarrage(0, false);
    EXPECT_EQ(barrages.fState(), tBarrageController::cRolling) << "the next one comes";
}
} // namespace
} // namespace Gav
