#include "game/profile/tHeroProgress.hpp"

#include "LoadedTable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::u32;

Ekr::tStringPtr fId(const char* text)
{
    return Ekr::tStringPtr(text);
}

class tRecordingHost : public tHeroProgress::tHost
{
public:
    tUserProfile* fProfile() override { return mProfile.fGetRawPtr(); }
    void fIncStat(const char* id, Ekr::f32 amount) override
    {
        mStats.push_back(std::string(id) + " " + std::to_string(amount));
    }
    void fOnTokens(Ekr::f32 amount, bool purchased) override { mTokens.push_back({amount, purchased}); }
    void fShowLevelUp(const std::string&, u32 level) override { mLevelUps.push_back(level); }
    void fSaveProfile() override { ++mSaves; }
    // A gold medal (3) is worth 150 points and 4 tokens; the others nothing.
    u32 fMedalXP(Ekr::s32 medal) override { return medal == 3 ? 150u : 0u; }
    Ekr::s32 fMedalTokens(Ekr::s32 medal) override { return medal == 3 ? 4 : 0; }
    Ekr::s32 fItemRow(const Ekr::tStringPtr&, const Ekr::tStringPtr&, const Ekr::tStringPtr&) override
    {
        return 6;
    }

    tUserProfilePtr mProfile{new tUserProfile};
    std::vector<std::string> mStats;
    std::vector<std::pair<Ekr::f32, bool>> mTokens;
    std::vector<u32> mLevelUps;
    u32 mSaves = 0;
};

// Levels 2, 3 and 4 at 100, 200 and 300 points (100 each), granting 5, 7 and 11 tokens; a
// kill of an infantry unit is worth 40 points, of a turret 0.
const char* const cExperience = R"(
[table Levels]
row | XP:n | Reward:n
l1  | 100  | 0
l2  | 100  | 5
l3  | 100  | 7
l4  | 500  | 11
[table Awards]
row      | XP:n
INFANTRY | 40
TURRET   | 0
)";

class HeroProgress : public ::testing::Test
{
protected:
    HeroProgress()
    {
        tHeroConfigInfo::fSetExperienceTable(&mExperience.fFile());
        mHost.mProfile->fSetSelectedHeroKey(fId("hero"));
        tHeroRecord& hero = mHost.mProfile->fAddHeroRecord(fId("hero"));
        hero.fConfig().fSetCategoryIndex(fId("e1"), 1);
        mHost.mProfile->fAddTokens(20);
    }
    ~HeroProgress() override { tHeroConfigInfo::fSetExperienceTable(nullptr); }

    tHeroRecord& fHero() { return *mHost.mProfile->fHeroRecord(fId("hero")); }

    const Ekr::Testing::tLoadedTable mExperience{cExperience};
    tRecordingHost mHost;
    tProfileEventLog mEvents;
    tHeroProgress mProgress{mHost, &mEvents};
};

TEST_F(HeroProgress, ExperienceAndLevelUps)
{
    ASSERT_TRUE(mExperience.fOk()) << mExperience.fError();
    mProgress.fAddHeroXP(0);
    mProgress.fAddHeroXP(50);
    EXPECT_TRUE(mEvents.fEvents().empty());
    EXPECT_TRUE(mHost.mTokens.empty());
    EXPECT_EQ(mHost.mProfile->mPendingLevelUpRewards, 0u);
    EXPECT_EQ(mHost.mProfile->fTokens(), 20u);

    // 50 + 200 points: levels 2 and 3 at once, their tokens in one addition.
    mProgress.fAddHeroXP(200);
    EXPECT_EQ(fHero().fConfig().fLevel(), 3u);
    EXPECT_EQ(mHost.mProfile->mPendingLevelUpRewards, 2u);
    EXPECT_EQ(mHost.mProfile->fTokens(), 20u + 5u + 7u);
    ASSERT_EQ(mHost.mTokens.size(), 1u);
    EXPECT_EQ(mHost.mTokens[0], (std::pair<Ekr::f32, bool>{12.0f, true}));
    EXPECT_EQ(mHost.mLevelUps, std::vector<u32>{3});
    EXPECT_EQ(mEvents.fEvents(),
              std::vector<std::string>{"feed Hero SocialFeed_LevelUp HeroName=hero LevelNumber=3"});
}

// Kills grant the hero's kill experience; medals their experience and earned tokens.
TEST_F(HeroProgress, KillsAndMedals)
{
    ASSERT_TRUE(mExperience.fOk()) << mExperience.fError();
    // A turret is worth nothing; a type the table does not list, or none, neither.
    for (const char* type : {"TURRET", "BOSS", ""})
    {
        mProgress.fAddHeroXPForKill(fId(type));
    }
    EXPECT_EQ(fHero().fConfig().fXP(), 0u);
    mProgress.fAddHeroXPForKill(fId("INFANTRY"));
    mProgress.fAddHeroXPForKill(fId("INFANTRY"));
    EXPECT_EQ(fHero().fConfig().fXP(), 80u);
    EXPECT_TRUE(mHost.mLevelUps.empty());
    // The third kill reaches level 2 (100 points): 5 tokens, purchased.
    mProgress.fAddHeroXPForKill(fId("INFANTRY"));
    EXPECT_EQ(mHost.mLevelUps, std::vector<u32>{2});

    mHost.mTokens.clear();
    mProgress.fAwardMedalXP(1);
    mProgress.fAwardMedalTokens(1);
    EXPECT_EQ(fHero().fConfig().fXP(), 120u);
    EXPECT_TRUE(mHost.mTokens.empty());
    // Gold: 120 + 150 = 270 points reach level 3 (7 tokens); then 4 earned tokens.
    mProgress.fAwardMedalXP(3);
    mProgress.fAwardMedalTokens(3);
    EXPECT_EQ(fHero().fConfig().fLevel(), 3u);
    EXPECT_EQ(mHost.mTokens, (std::vector<std::pair<Ekr::f32, bool>>{{7.0f, true}, {4.0f, false}}));
    EXPECT_EQ(mHost.mProfile->fTokens(), 20u + 5u + 7u + 4u);
}

TEST_F(HeroProgress, PurchasesSpendTokensOrCancel)
{
    // Too few tokens: nothing unlocked, counted or saved, and the wallet event is cancelled.
    EXPECT_FALSE(mProgress.fPurchaseUnlock(21, fId("hero"), fId("e1"), fId("goggles")));
    EXPECT_FALSE(fHero().fIsItemUnlocked(fId("e1"), fId("goggles")));
    EXPECT_TRUE(mHost.mStats.empty());
    EXPECT_EQ(mHost.mSaves, 0u);
    EXPECT_EQ(mHost.mProfile->fTokens(), 20u);
    ASSERT_EQ(mEvents.fEvents().size(), 2u);
    EXPECT_EQ(mEvents.fEvents()[0].rfind("wallet open 1 Vector_Purchase Location_Store 1", 0), 0u);
    EXPECT_EQ(mEvents.fEvents()[1], "wallet cancel 1");

    // Enough: spent, counted, unlocked, equipped in its empty slot, saved, committed.
    mEvents.fClear();
    EXPECT_TRUE(mProgress.fPurchaseUnlock(20, fId("hero"), fId("e1"), fId("goggles")));
    EXPECT_EQ(mHost.mProfile->fTokens(), 0u);
    EXPECT_TRUE(fHero().fIsItemUnlocked(fId("e1"), fId("goggles")));
    EXPECT_EQ(fHero().fConfig().fEquipment(1), 6);
    EXPECT_EQ(mHost.mStats, std::vector<std::string>{"SESSION_STATS_DIRECT_UNLOCKS_PURCHASED 1.000000"});
    EXPECT_EQ(mHost.mSaves, 1u);
    ASSERT_EQ(mEvents.fEvents().size(), 3u);
    EXPECT_EQ(mEvents.fEvents()[1], "item WalletItemType_HeroUnlock hero_e1_goggles");
    EXPECT_EQ(mEvents.fEvents()[2], "wallet commit 2");

    // Already unlocked, or a hero without a record: refused before any event.
    mEvents.fClear();
    EXPECT_FALSE(mProgress.fPurchaseUnlock(0, fId("hero"), fId("e1"), fId("goggles")));
    EXPECT_FALSE(mProgress.fPurchaseUnlock(0, fId("nobody"), fId("e1"), fId("goggles")));
    EXPECT_TRUE(mEvents.fEvents().empty());
}

TEST_F(HeroProgress, OffersOfTheLevel)
{
    struct tCase
    {
        Ekr::s32 kind;
        const char* category;
    };
    for (const tCase c : {tCase{1, "v"}, tCase{2, "t0"}, tCase{3, "w"}})
    {
        EXPECT_TRUE(mProgress.fPurchaseUnlockFor({c.kind, 1, fId("item")})) << c.kind;
        EXPECT_TRUE(fHero().fIsItemUnlocked(fId(c.category), fId("item"))) << c.kind;
    }
    for (const Ekr::s32 kind : {0, 4, -1})
    {
        EXPECT_FALSE(mProgress.fPurchaseUnlockFor({kind, 0, fId("other")})) << kind;
    }
    EXPECT_EQ(mHost.mProfile->fTokens(), 17u);

    // A free unlock spends nothing.
    mProgress.fUnlockHeroItem(fId("hero"), fId("p0"), fId("perk"));
    EXPECT_TRUE(fHero().fIsItemUnlocked(fId("p0"), fId("perk")));
    EXPECT_EQ(mHost.mProfile->fTokens(), 17u);
}
} // namespace
} // namespace Gav
