#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tFakeUnit_test.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/level/services/tFakeLevelServices_test.hpp"

#include "LoadedTable.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace Gav
{
namespace
{
class tPrimaryHost final : public tPlayerHost
{
public:
    tPlayer* fPrimaryPlayer() const override { return mPrimary; }
    Ekr::s32 fShowNotification(tPlayer&, const char* title, const std::string& description,
                               Ekr::s32 value) const override
    {
        mNotes.push_back({std::string(title) + "|" + description, value});
        return 1;
    }
    tPlayer* mPrimary = nullptr;
    mutable std::vector<std::pair<std::string, Ekr::s32>> mNotes;
};

void fRunCommand(const char* name)
{
    Ekr::tDevVarBase* const variable = Ekr::tDevMenu::fInstance().fFindVariable(name);
    ASSERT_NE(variable, nullptr) << name;
    variable->fSetFromText("");
}

// The debug menu's commands act on the primary player, and on nothing without one: money in and
// out (3000 less 5000 leaves 0 and counts 5000 spent), purchased tokens, a third of the action
// meter, the profile's game variables; winning and losing need a level.
TEST(PlayerDebugCommands, TheCommandsActOnThePrimaryPlayer)
{
    tPrimaryHost host;
    tPlayerHost::tScoped scope(host);
    const tPlayerPtr player(new tPlayer);
    const tGameSessionStats& stats = player->fStats();

    fRunCommand("AAACheats_AddMoney");
    EXPECT_EQ(player->fMoney(), 0) << "no primary player";
    host.mPrimary = player.fGetRawPtr();
    fRunCommand("AAACheats_AddMoney");
    EXPECT_EQ(player->fMoney(), 10000);
    EXPECT_EQ(stats.fStat(SessionStatIds::fMoneyEarned()), 10000.0f);
    player->fSetMoney(3000);
    fRunCommand("AAACheats_RemoveMoney");
    EXPECT_EQ(player->fMoney(), 0);
    EXPECT_EQ(stats.fStat(SessionStatIds::fMoneySpent()), 5000.0f);

    const Ekr::u32 tokens = player->fGetUserProfile()->fTokens();
    fRunCommand("AAACheats_AddSilverTokens");
    EXPECT_EQ(player->fGetUserProfile()->fTokens(), tokens + 10000u);
    EXPECT_EQ(stats.fStat(SessionStatIds::fTokensPurchased()), 10000.0f);

    tActionMeter& meter = player->fActionMeter();
    meter.fInit(nullptr, 90, 10, 1);
    fRunCommand("AAACheats_GetAction");
    EXPECT_EQ(meter.fPoints(), 40u);

    player->fGetUserProfile()->fSetGameVar(Ekr::tStringPtr("Seen"), 3);
    fRunCommand("AAACheats_ResetProfileGameVars");
    EXPECT_EQ(player->fGetUserProfile()->fGameVar(Ekr::tStringPtr("Seen"), -1), -1);

    for (const char* name : {"AAACheats_Win", "AAACheats_Lose", "AAACheats_ForceEndLevel"})
    {
        fRunCommand(name);
    }
    EXPECT_EQ(player->fMoney(), 0);
}

// Experience: every hero gains 1000 points; a level-up gives the current hero what its next
// level still needs, nothing at the last level; a reset takes it back to level 1 with empty
// slots. Levels 2 and 3 are reached at 100 and 250 points.
TEST(PlayerDebugCommands, ExperienceCommandsFollowTheLevelTable)
{
    tPrimaryHost host;
    tPlayerHost::tScoped scope(host);
    const tPlayerPtr player(new tPlayer);
    host.mPrimary = player.fGetRawPtr();
    const Ekr::Testing::tLoadedTable experience("[table Levels]\nrow | XP:n | Reward:n\n"
                                                "l1 | 100 | 0\nl2 | 150 | 0\nl3 | 0 | 0\n");
    ASSERT_TRUE(experience.fOk()) << experience.fError();
    tHeroConfigInfo::fSetExperienceTable(&experience.fFile());
    tUserProfile& profile = *player->fGetUserProfile();
    tHeroConfigInfo& current = profile.fAddHeroRecord(Ekr::tStringPtr("hero_a")).fConfig();
    tHeroConfigInfo& other = profile.fAddHeroRecord(Ekr::tStringPtr("hero_b")).fConfig();
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("hero_a"));

    current.fAddXP(120);
    fRunCommand("AAACheats_LevelUp");
    EXPECT_EQ(current.fXP(), 250u);
    EXPECT_EQ(current.fLevel(), 3u);
    fRunCommand("AAACheats_LevelUp");
    EXPECT_EQ(current.fXP(), 250u) << "the last level adds nothing";
    EXPECT_EQ(other.fXP(), 0u);

    fRunCommand("AAACheats_AddXP");
    EXPECT_EQ(current.fXP(), 1250u);
    EXPECT_EQ(other.fXP(), 1000u);
    EXPECT_EQ(other.fLevel(), 3u);

    current.fSetPerk(1, 4);
    fRunCommand("AAACheats_ResetLevel");
    EXPECT_EQ(current.fXP(), 0u);
    EXPECT_EQ(current.fLevel(), 1u);
    EXPECT_EQ(current.fPerk(1), tHeroConfigInfo::cEmptySlot);
    EXPECT_EQ(other.fXP(), 1000u) << "only the current hero";
    tHeroConfigInfo::fSetExperienceTable(nullptr);
}

// The fake notifications: the title alone with 0, then with the description and a whole
// number from 100 to 999.
TEST(PlayerDebugCommands, FakeNotificationsShowTwice)
{
    tPrimaryHost host;
    tPlayerHost::tScoped scope(host);
    const tPlayerPtr player(new tPlayer);
    host.mPrimary = player.fGetRawPtr();
    for (int run = 0; run < 20; ++run)
    {
        host.mNotes.clear();
        fRunCommand("Orvia_Notifications_DoFake");
        ASSERT_EQ(host.mNotes.size(), 2u);
        EXPECT_EQ(host.mNotes[0], (std::pair<std::string, Ekr::s32>{"Fake Action Complete|", 0}));
        EXPECT_EQ(host.mNotes[1].first, "Fake Action Complete|Fake action description to describe the fake action");
        EXPECT_GE(host.mNotes[1].second, 100);
        EXPECT_LE(host.mNotes[1].second, 999);
    }
}

// The current hero's unlocks go to the log, group by group; without a current hero nothing.
TEST(PlayerDebugCommands, TheCurrentHerosUnlocksGoToTheLog)
{
    tPrimaryHost host;
    tPlayerHost::tScoped scope(host);
    const tPlayerPtr player(new tPlayer);
    host.mPrimary = player.fGetRawPtr();
    tUserProfile& profile = *player->fGetUserProfile();
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("nobody"));
    {
        const Ekr::tLogCapture log;
        fRunCommand("AAACheats_BlindBoxDumpAll");
        EXPECT_EQ(log.fText().find("Unlocked"), std::string::npos) << log.fText();
    }
    tHeroRecord& hero = profile.fAddHeroRecord(Ekr::tStringPtr("usa"));
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("usa"));
    hero.fUnlocks().fSet(Ekr::tStringPtr("G"), Ekr::tStringPtr("a"), true, true);
    hero.fUnlocks().fSet(Ekr::tStringPtr("G"), Ekr::tStringPtr("b"), false, false);
    const Ekr::tLogCapture log;
    fRunCommand("AAACheats_BlindBoxDumpAll");
    EXPECT_NE(log.fText().find("Unlocked Group: G:\nUnlocked Item: a{ isLocked: true, isNew: true }"
                               "Unlocked Item: b{ isLocked: false, isNew: false }"),
              std::string::npos)
        << log.fText();
}

// In a level: losing destroys the player's team's goal boxes; winning in single play ends the
// match with team 0 winning, a forced end as one left early; in versus play winning destroys
// the other teams' goal boxes instead.
class PlayerDebugLevelCommands : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        mLevelEnds.mEndMatch = [this](Ekr::s32 reason, Ekr::s32 outcome)
        { mEnds.emplace_back(reason, outcome); };
        mHost.mPrimary = mPlayer.fGetRawPtr();
        mHostScope.emplace(mHost);
        mPlayer->fSetTeam(0);
    }
    void TearDown() override
    {
        mHostScope.reset();
        tLevelLogicTestVm::TearDown();
    }
    // A goal box of the team, registered with the level.
    tFakeUnit& fGoalBox(tLevelLogic& level, Ekr::s32 team)
    {
        const auto entity = fMakeEntity("goal");
        tFakeUnit* const unit = new tFakeUnit(UNIT_TYPE_TOY_BOX, 100.0f, team);
        entity->fAcquireLogic(unit);
        EXPECT_TRUE(level.fRegisterGoalBox(entity.fGetRawPtr()));
        return *unit;
    }

    tPrimaryHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    tPlayerPtr mPlayer{new tPlayer};
    std::vector<std::pair<Ekr::s32, Ekr::s32>> mEnds;
    tFakeLevelServices mLevelEnds{tFakeLevelServices::cOverInstalled};
};

TEST_F(PlayerDebugLevelCommands, LosingAndWinningEndTheLevel)
{
    tLevelLogic* const level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    tFakeUnit& ours = fGoalBox(*level, 0);
    tFakeUnit& theirs = fGoalBox(*level, 1);
    fRunCommand("AAACheats_Lose");
    EXPECT_TRUE(ours.fIsDestroyed());
    EXPECT_FALSE(theirs.fIsDestroyed());

    fRunCommand("AAACheats_ForceEndLevel");
    fRunCommand("AAACheats_Win");
    EXPECT_EQ(mEnds, (std::vector<std::pair<Ekr::s32, Ekr::s32>>{{1, 0}})) << "the first end stands";
    EXPECT_FALSE(theirs.fIsDestroyed());

    mMode.fAdd(tGameMode::cVersus);
    tLevelLogic* const versus = fSpawnLevel("versus", "DevLevel()");
    ASSERT_EQ(tLevelLogic::fCurrent(), versus);
    tFakeUnit& mine = fGoalBox(*versus, 0);
    tFakeUnit& enemy = fGoalBox(*versus, 1);
    fRunCommand("AAACheats_Win");
    EXPECT_TRUE(enemy.fIsDestroyed());
    EXPECT_FALSE(mine.fIsDestroyed());
    EXPECT_EQ(mEnds.size(), 1u);
}
} // namespace
} // namespace Gav
