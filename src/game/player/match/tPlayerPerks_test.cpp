// A level's set-up gives a player with a user and a hero its barrage and perks; a lost unit
// counts and tells the player's in-game menu.

#include "game/player/tPlayer.hpp"

#include "LoadedTable.hpp"
#include "game/level/data/tPerkTables.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"

#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

class tPerksHost final : public tPlayerHost
{
public:
    const Ekr::lip::tDataTableFile* fHeroDataFile(const tPlayer&) const override { return mFile; }
    void fShowInGameMessage(tPlayer&, Ekr::s32 message) const override { mMessages.push_back(message); }
    // The set-up script, when there is one, defines its functions as it runs.
    bool fLoadHeroSetupScript(const tPlayer&) const override
    {
        return !mSetupScript.empty() && Ekr::tScriptVm::fInstance().fCompileAndRun(mSetupScript.c_str(), "setup.nut");
    }
    const Ekr::lip::tDataTableFile* mFile = nullptr;
    std::string mSetupScript;
    mutable std::vector<Ekr::s32> mMessages;
};

class PlayerPerks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHostScope.emplace(mHost);
        mPerkTables.emplace(mPerkFile.fLoadTableFile("perks.tab", "[table Perks]\nrow | PerkEffects:s\nTOUGH |\n"));
        tPerkTables::fSetInstance(&*mPerkTables);
    }
    void TearDown() override
    {
        tPerkTables::fSetInstance(nullptr);
        mPerkTables.reset();
        mHostScope.reset();
    }
    static std::vector<tStringPtr> fPerkNames(const tPlayer& player)
    {
        std::vector<tStringPtr> names;
        for (const tPerk& perk : player.fPerkManager().fPerks())
        {
            names.push_back(perk.mName);
        }
        return names;
    }
    tHeroConfigInfo& fGiveHero(tPlayer& player)
    {
        tHeroRecord& record = player.fGetUserProfile()->fAddHeroRecord(tStringPtr("usa"));
        player.fGetUserProfile()->fSetSelectedHeroKey(tStringPtr("usa"));
        return record.fConfig();
    }

    // Perk lists: slot 0 (barrages) two rows, slot 1 one row, slot 2 empty.
    const Ekr::Testing::tLoadedTable mHeroFile{"[table p0]\nrow | c0:s\nAIRSTRIKE | a\nB52 | b\n"
                                               "[table p1]\nrow | c0:s\nTOUGH | t\n"
                                               "[table p2]\nrow | c0:s\n"};
    tPerksHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    // The perk file has the row "TOUGH" only.
    tTestUnitTables mPerkFile;
    std::optional<tPerkTables> mPerkTables;
};

// Slot 0's selected row (1: "B52") becomes the barrage key, slot 1's row 0 ("TOUGH") a perk;
// slot 2's selection lies outside its empty list and gives the empty key, which names no perk
// row and so adds no perk. The manager and the controller are new ones. Without a user, or without a hero, nothing changes.
TEST_F(PlayerPerks, TheHerosPerkSlotsGiveTheBarrageAndThePerks)
{
    ASSERT_TRUE(mHeroFile.fOk()) << mHeroFile.fError();
    mHost.mFile = &mHeroFile.fFile();
    tPlayer player(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    const tBarrageController* oldController = player.fBarrageControllerPtr();
    const tPerkManager* oldManager = &player.fPerkManager();
    player.fSetupPerks();
    EXPECT_EQ(player.fBarrageControllerPtr(), oldController) << "no hero";

    tHeroConfigInfo& hero = fGiveHero(player);
    hero.fSetPerk(0, 1);
    hero.fSetPerk(1, 0);
    hero.fSetPerk(2, 0);
    player.fSetupPerks();
    EXPECT_NE(player.fBarrageControllerPtr(), oldController);
    EXPECT_NE(&player.fPerkManager(), oldManager);
    EXPECT_EQ(player.fBarrageControllerPtr()->fBarrageKeys(), (std::vector<tStringPtr>{tStringPtr("B52")}));
    EXPECT_EQ(fPerkNames(player), (std::vector<tStringPtr>{tStringPtr("TOUGH")}));

    hero.fSetPerk(0, 2);
    hero.fSetPerk(1, -1);
    player.fSetupPerks();
    EXPECT_EQ(player.fBarrageControllerPtr()->fBarrageKeys(), (std::vector<tStringPtr>{tStringPtr()}))
        << "a fresh controller; a row past the list gives the empty key";
    EXPECT_TRUE(fPerkNames(player).empty());

    tPlayer remote;
    fGiveHero(remote);
    const tBarrageController* remoteController = remote.fBarrageControllerPtr();
    remote.fSetupPerks();
    EXPECT_EQ(remote.fBarrageControllerPtr(), remoteController) << "no user";
}

// Set up, the player runs its chosen perks' functions of the hero's set-up script in slot order,
// up to the first one the script lacks; without a set-up script none runs.
TEST_F(PlayerPerks, TheChosenPerksFunctionsOfTheSetUpScriptRunInSlotOrder)
{
    const Ekr::Testing::tLoadedTable perks(
        "[table p0]\nrow | c1:s | c2:s | c3:s | c4:s | c5:s | c6:s | c7:s | ScriptFunction:s\nA | | | | | | | | PerkA\n"
        "[table p1]\nrow | c1:s | c2:s | c3:s | c4:s | c5:s | c6:s | c7:s | ScriptFunction:s\nB | | | | | | | | PerkB\n"
        "[table p2]\nrow | c1:s | c2:s | c3:s | c4:s | c5:s | c6:s | c7:s | ScriptFunction:s\nC | | | | | | | | PerkC\n");
    ASSERT_TRUE(perks.fOk()) << perks.fError();
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    vm.fReset();
    tPlayer player(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    tHeroConfigInfo& hero = fGiveHero(player);
    hero.fSetDataFile(&perks.fFile());
    for (Ekr::u32 slot = 0; slot < 3; ++slot)
    {
        hero.fSetPerk(slot, 0);
    }
    ASSERT_TRUE(vm.fCompileAndRun("gCalls <- \"\";\nfunction Calls() { return ::gCalls; }\n", "calls.nut"));
    const auto fCalls = [&]
    {
        std::string calls;
        EXPECT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Calls").fEvaluate(calls));
        return calls;
    };
    player.fSetupPerks();
    EXPECT_EQ(fCalls(), "") << "no set-up script";

    // Slot 1's function is missing: slot 2's does not run either.
    mHost.mSetupScript = "function PerkA(player) { ::gCalls += \"a;\"; }\n"
                         "function PerkC(player) { ::gCalls += \"c;\"; }\n";
    player.fSetupPerks();
    EXPECT_EQ(fCalls(), "a;");
    mHost.mSetupScript += "function PerkB(player) { ::gCalls += \"b;\"; }\n";
    player.fSetupPerks();
    EXPECT_EQ(fCalls(), "a;a;b;c;");
    vm.fReset();
}

// A wave unit lost counts once; a turret tells 28 (own, dying), 27 (another's, dying) or 26
// (any other state); a unit that is neither does nothing.
TEST_F(PlayerPerks, ALostUnitCountsAndTellsTheMenu)
{
    tPlayer player;
    tPlayer other;
    const tStringPtr lost = SessionStatIds::fWaveUnitsLost();
    player.fOnUnitLost({true, false, nullptr, 1}, &other);
    EXPECT_FLOAT_EQ(player.fStats().fStat(lost), 1.0f);
    player.fOnUnitLost({false, false, nullptr, 1}, nullptr);
    EXPECT_FLOAT_EQ(player.fStats().fStat(lost), 1.0f);
    EXPECT_TRUE(mHost.mMessages.empty());

    player.fOnUnitLost({false, true, &player, 1}, nullptr);
    player.fOnUnitLost({false, true, &other, 1}, nullptr);
    player.fOnUnitLost({false, true, &player, 0}, nullptr);
    player.fOnUnitLost({true, true, nullptr, 2}, nullptr);
    EXPECT_EQ(mHost.mMessages, (std::vector<Ekr::s32>{28, 27, 26, 26}));
    EXPECT_FLOAT_EQ(player.fStats().fStat(lost), 2.0f);
}
} // namespace
} // namespace Gav
