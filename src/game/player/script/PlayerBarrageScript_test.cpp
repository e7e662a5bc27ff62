/*
 * Runs a small script against a player without a user and checks both what the script sees and
 * what the controller holds afterwards. The script answers 1 on success and a different negative
 * number for each failed check.
 */
#include "game/player/script/PlayerBarrageScript.hpp"

#include "game/player/match/tBarrage.hpp"
#include "game/player/tBarrageController.hpp"

#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// A barrage a script adds sounds in the player's country's voice; "CurrentBarrage" is null until
// one is given and then the script's own instance, begun by "GiveInstantBarrage".
TEST(PlayerBarrageScript, AScriptsBarrageIsTheCurrentOneOnceGiven)
{
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    // Starts from an empty machine, since the instance is shared by the whole process. The inner
    // block makes the class binding and the player go before the second reset below.
    vm.fReset();
    {
        PlayerScript::tPlayerClass player(vm.fVm());
        PlayerBarrageScript::fAddMembers(player);
        vm.fRootTable().fBind("Player", player);
        tBarrage::fExportScriptInterface(vm);
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    ::mine <- Barrage();
    ::mine.Duration = 5.0;
    p.AddBarrage(::mine);
    if (p.CurrentBarrage() != null) return -1;
    p.GiveInstantBarrage("", false);
    if (p.CurrentBarrage() != ::mine) return -2;
    return 1;
}
)",
                                      "barrages.nut"));
        const tPlayerPtr subject(new tPlayer);
        // Zero is no answer of Run, so the 1 expected below can only come from the script.
        Ekr::s32 result = 0;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, subject.fGetRawPtr()));
        EXPECT_EQ(result, 1);
        tBarrageController& barrages = *subject->fBarrageControllerPtr();
        ASSERT_EQ(barrages.fBarrageCount(), 1u);
        EXPECT_EQ(barrages.fBarrage(0).fNative()->mFaction, subject->fCountry());
        EXPECT_EQ(barrages.fState(), tBarrageController::cActive);
        // The root table would otherwise still hold the script's barrage when the player and the
        // class binding go.
        vm.fRootTable().fRemoveSlot("mine");
    }
    vm.fReset();
}
} // namespace
} // namespace Gav
