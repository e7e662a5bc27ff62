#include "game/uidata/tBlindBoxRewards.hpp"

#include "LoadedTable.hpp"
#include "game/services/DevelopmentBuild.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroRecord.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiFuncParams.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// Ten levels of one experience point each: a hero with n points is at level n + 1.
const char* const cBoxExperience = R"(
[table Levels]
row | XP:Int
l1 | 1
l2 | 1
l3 | 1
l4 | 1
l5 | 1
l6 | 1
l7 | 1
l8 | 1
l9 | 1
l10 | 1
)";

// The hero's item tables at their positions: one perk in each perk slot, the equipment slots
// with one item each, a turret whose damage chain has three upgrades.
const char* const cBoxHeroItems = R"(
[table p0]
row | Name:s | Description:s | UnlockAtLevel:Int | BlindBoxXpValue:Int | BlindBoxIcon:f
p0_a | PERK_A | PERK_A_DESC | 1 | 25 | gui/a_box.png

[table p1]
row | Name:s | UnlockAtLevel:Int | BlindBoxXpValue:Int
p1_a | PERK_B | 1 | 10
p1_b | PERK_C | 3 | 10
p1_c | PERK_D | 9 | 10
p1_zero | PERK_E | 0 | 10

[table p2]
row | Name:s | UnlockAtLevel:Int
p2_a | PERK_F | 1

[table e0]
row | Name:s | UnlockAtLevel:Int
e0_a | EQUIP_A | 1

[table e1]
row | Name:s
e1_a | EQUIP_B

[table e2]
row | Name:s | UnlockAtLevel:Int
e2_a | EQUIP_C | 1

[table t0]
row | Name:s | A:s | B:s | C:s | D:s | HealthUpgrades:s[] | DamageUpgrades:s[] | RangeUpgrades:s[] | UnlockAtLevel:Int
t0_mg | TURRET_MG | | | | | | tu_1,tu_none,tu_2,tu_3 | | 1

[table tu]
row | Name:s | UnlockAtLevel:Int | BlindBoxXpValue:Int | TurretTypeLevel:s | TurretIconPath:f
tu_1 | TU_1 | 0 | 5 | MG_1 | gui/mg1.png
tu_2 | TU_2 | 0 | 6 | MG_2 | gui/mg2.png
tu_3 | TU_3 | 1 | 7 | MG_3 | gui/mg3.png
)";

// The boxes, then the reward tables by name.
const char* const cBoxes = R"(
[table Boxes]
row | Table:s | Count:Int | RandomHero:Int | Next:s
Regular | Perks | 3 | 0 | Bonus
Bonus | Perks | 2 | 0 |
Loop | Perks | 1 | 0 | Loop2
Loop2 | Perks | 1 | 0 | Loop
AnyHero | Perks | 2 | 1 |
Nothing | Nothing | 2 | 0 |
NoTable | Missing | 2 | 0 |
Huge | Perks | -1 | 0 |

[table Perks]
row | p0:Int
0 | 1

[table Levels]
row | p0:Int | p1:Int | p2:Int
0 | 1 | 0 | 0
5 | 0 | 1 | 0
10 | 0 | 0 | 1

[table Weights]
row | p0:Int | p1:Int | p2:Int
0 | 0 | 0 | 4

[table Nothing]
row | p0:Int | p1:Int
0 | 0 | 0

[table Second]
row | p1:Int
0 | 1

[table Upgrades]
row | tu:Int
0 | 1
)";

// A player with one hero; unlocks go to the hero's record, tokens are summed.
class tFakeOwner : public tBlindBoxOwner
{
public:
    std::vector<tStringPtr> fBlindBoxHeroes() override { return mHeroes; }
    tHeroRecord* fBlindBoxHeroRecord(const tStringPtr& hero) override
    {
        const auto found = mRecords.find(std::string(hero.fView()));
        return found != mRecords.end() ? found->second : nullptr;
    }
    void fUnlockBlindBoxItem(tHeroRecord& record, Ekr::u32 kind, const tStringPtr& item) override
    {
        record.fUnlockItem(tHeroTableRef::fTableName(kind), item);
        ++mUnlocks;
    }
    void fAddBlindBoxTokens(Ekr::u32 amount) override { mTokens += amount; }

    std::vector<tStringPtr> mHeroes;
    std::map<std::string, tHeroRecord*> mRecords;
    Ekr::u32 mUnlocks = 0;
    Ekr::u32 mTokens = 0;
};

class BlindBoxRewards : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mBoxes.fOk()) << mBoxes.fError();
        ASSERT_TRUE(mItems.fOk()) << mItems.fError();
        ASSERT_TRUE(mExperience.fOk()) << mExperience.fError();
        BlindBox::fSetRewardFile(&mBoxes.fFile());
        BlindBox::fSetRandomSource([this] { return mDraw; });
        tHeroConfigInfo::fSetExperienceTable(&mExperience.fFile());
        mHero->fConfig().fSetRow(0, tStringPtr("USA"));
        mHero->fConfig().fSetDataFile(&mItems.fFile());
        mOwner.mRecords["USA"] = mHero.fGetRawPtr();
    }
    void TearDown() override
    {
        BlindBox::fSetRewardFile(nullptr);
        BlindBox::fSetRandomSource({});
        tHeroConfigInfo::fSetExperienceTable(nullptr);
    }
    void fSetLevel(Ekr::u32 level) { mHero->fConfig().fAddXP(level - mHero->fConfig().fExperienceLevel()); }
    std::string fKind(const char* table, bool levelLimited)
    {
        return std::string(BlindBox::fPickRewardKind(*mHero, tStringPtr(table), levelLimited).fView());
    }
    tBlindBoxRewardList fBox(const char* box)
    {
        tBlindBoxRewardList rewards;
        BlindBox::fDrawBlindBoxRewards(tStringPtr("USA"), mOwner, tStringPtr(box), false, rewards);
        return rewards;
    }

    const Ekr::Testing::tLoadedTable mBoxes{cBoxes};
    const Ekr::Testing::tLoadedTable mItems{cBoxHeroItems};
    const Ekr::Testing::tLoadedTable mExperience{cBoxExperience};
    tHeroRecordPtr mHero = tHeroRecord::fCreateDefault();
    tFakeOwner mOwner;
    Ekr::f32 mDraw = 0.0f;
};

// Stages add their counts; a chain of stages that loops ends once more stages were visited
// than the box table has rows (8). The only item is drawn each time: first unlocked, then paid
// as a duplicate.
TEST_F(BlindBoxRewards, StagesAddUpLoopsEndAndDuplicatesPayTokens)
{
    const tBlindBoxRewardList box = fBox("Regular");
    ASSERT_EQ(box.size(), 5u);
    EXPECT_EQ(box[0].mAlreadyOwned, 0u);
    EXPECT_EQ(box[0].mUnlockedItem.mXPGiven, 0);
    EXPECT_EQ(box[0].mHeroKey.fView(), "USA");
    EXPECT_EQ(box[0].mKindCode.fView(), "p0");
    EXPECT_EQ(box[0].mItemKey.fView(), "p0_a");
    EXPECT_EQ(box[0].mTokenValue, 25u);
    EXPECT_EQ(box[0].mUnlockedItem.mNameId.fView(), "PERK_A");
    EXPECT_EQ(box[0].mUnlockedItem.mDescriptionKey.fView(), "PERK_A_DESC");
    EXPECT_EQ(box[0].mUnlockedItem.mUpgradeProgressionIndex, -1);
    EXPECT_EQ(box[0].mUnlockedItem.mPreviewPath.fView(), "gui\\a_box.png");
    for (std::size_t i = 1; i < box.size(); ++i)
    {
        EXPECT_EQ(box[i].mAlreadyOwned, 1u) << i;
        EXPECT_EQ(box[i].mUnlockedItem.mXPGiven, 25) << i;
    }
    EXPECT_EQ(mOwner.mUnlocks, 1u);
    EXPECT_EQ(mOwner.mTokens, 100u);

    EXPECT_EQ(fBox("Loop").size(), 8u) << "eight stages visited, one item each";
    EXPECT_EQ(fBox("Huge").size(), 1024u) << "a count of -1 reads as 4294967295";
}

// A box whose passes can add nothing ends (bounded repeats): no kind, no reward table, a
// random hero from an empty list, an unknown box or hero.
TEST_F(BlindBoxRewards, BoxesThatCannotFillEnd)
{
    EXPECT_TRUE(fBox("Nothing").empty());
    EXPECT_TRUE(fBox("NoTable").empty());
    EXPECT_TRUE(fBox("AnyHero").empty()) << "no heroes";
    EXPECT_TRUE(fBox("NoSuchBox").empty());
    tBlindBoxRewardList rewards;
    BlindBox::fDrawBlindBoxRewards(tStringPtr("GHOST"), mOwner, tStringPtr("Regular"), false, rewards);
    EXPECT_TRUE(rewards.empty());

    mOwner.mHeroes = {tStringPtr("USA")};
    EXPECT_EQ(fBox("AnyHero").size(), 2u);
    EXPECT_EQ(mOwner.mTokens, 25u) << "the first unlocks, the second is a duplicate";
}

// The row of the reward table is the highest level not above the hero's; without the level
// limit the first row. Weights choose the column; all 0 choose none.
TEST_F(BlindBoxRewards, RewardRowsByLevelAndWeights)
{
    fSetLevel(7);
    EXPECT_EQ(fKind("Levels", true), "p1");
    EXPECT_EQ(fKind("Levels", false), "p0");
    fSetLevel(10);
    EXPECT_EQ(fKind("Levels", true), "p2");
    for (const Ekr::f32 draw : {0.0f, 0.5f, 0.99f})
    {
        mDraw = draw;
        EXPECT_EQ(fKind("Weights", true), "p2") << draw;
    }
    EXPECT_EQ(fKind("Nothing", true), "");
    EXPECT_EQ(fKind("Missing", true), "");
    tBlindBoxReward reward;
    EXPECT_FALSE(BlindBox::fDrawHeroItem(*mHero, tStringPtr("Nothing"), true, reward));
}

// A random index below n is floor(r x (n - 1) + 0.5); the level limit and "UnlockAtLevel" 0 keep
// rows out; the forced highest reward takes the last eligible row.
TEST_F(BlindBoxRewards, EligibleRowsAndTheRandomIndex)
{
    const auto item = [this](Ekr::f32 draw)
    {
        mDraw = draw;
        tBlindBoxReward reward;
        EXPECT_TRUE(BlindBox::fDrawHeroItem(*mHero, tStringPtr("Second"), true, reward)) << draw;
        return std::string(reward.mItemKey.fView());
    };
    // p1_zero is never eligible; p1_c (level 9) is above a level-3 hero.
    fSetLevel(3);
    EXPECT_EQ(item(0.2f), "p1_a") << "floor(0.2 + 0.5)";
    EXPECT_EQ(item(0.99f), "p1_b");
    if (fDevelopmentBuild())
    {
        const Ekr::tScopedDevVar highest("BlindBoxRewards_ForceHighestReward", "true");
        EXPECT_EQ(item(0.0f), "p1_b");
    }
    fSetLevel(9);
    EXPECT_EQ(item(0.2f), "p1_a") << "floor(0.4 + 0.5)";
    EXPECT_EQ(item(0.3f), "p1_b") << "floor(0.6 + 0.5)";
    EXPECT_EQ(item(0.99f), "p1_c");
}

// A drawn upgrade gives the first tier of its chain still locked (names the table lacks are
// skipped); a named one is granted as it is.
TEST_F(BlindBoxRewards, UpgradesNeverSkipALockedLowerTier)
{
    tBlindBoxReward first;
    ASSERT_TRUE(BlindBox::fDrawHeroItem(*mHero, tStringPtr("Upgrades"), false, first));
    EXPECT_EQ(first.mItemKey.fView(), "tu_1");
    EXPECT_EQ(first.mKindCode.fView(), "tu");
    EXPECT_EQ(first.mUnlockedItem.mUpgradeProgressionIndex, 0);
    EXPECT_EQ(first.mUnlockedItem.mUpgradeForNameId.fView(), "TURRET_MG");
    EXPECT_EQ(first.mUnlockedItem.mTurretTypeLevelKey.fView(), "MG_1");
    EXPECT_EQ(first.mUnlockedItem.mTurretIconPath.fView(), "gui\\mg1.png");
    EXPECT_EQ(first.mTokenValue, 5u);

    mHero->fUnlockItem(tStringPtr("tu"), tStringPtr("tu_1"));
    tBlindBoxReward second;
    ASSERT_TRUE(BlindBox::fDrawHeroItem(*mHero, tStringPtr("Upgrades"), false, second));
    EXPECT_EQ(second.mItemKey.fView(), "tu_2");
    EXPECT_EQ(second.mUnlockedItem.mUpgradeProgressionIndex, 1);

    tBlindBoxReward named;
    ASSERT_TRUE(BlindBox::fGrantSpecificReward(*mHero, mOwner, 7, tStringPtr("tu_3"), named));
    EXPECT_EQ(named.mUnlockedItem.mUpgradeProgressionIndex, 2);
    EXPECT_FALSE(mHero->fIsItemLocked(tStringPtr("tu"), tStringPtr("tu_3")));
    tBlindBoxReward none;
    EXPECT_FALSE(BlindBox::fGrantSpecificReward(*mHero, mOwner, 12, tStringPtr("tu_3"), none));
    EXPECT_FALSE(BlindBox::fGrantSpecificReward(*mHero, mOwner, 7, tStringPtr("tu_9"), none));
    EXPECT_EQ(mOwner.mUnlocks, 1u);
}

// The list's UI class: the count, each reward's shown part, null at the count.
TEST_F(BlindBoxRewards, TheListsUIClass)
{
    tUnlockedItemUI::fExportFuiInterface();
    tBlindBoxRewardUI::fExportFuiInterface();
    tBlindBoxRewardList rewards = fBox("Bonus");
    ASSERT_EQ(rewards.size(), 2u);
    const Ekr::tDataStoreObject list = Ekr::tFuiDataStore::fInstance().fObject(&rewards, tBlindBoxRewardUI::cDataStoreName);
    Ekr::tDataStoreResult result;
    Ekr::tFuiFunctionArgs none;
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(list, "UnlockedItemCount", Ekr::tDataStoreResult::cInt, none, result));
    EXPECT_EQ(result.mInt, 2);
    for (const Ekr::s32 index : {1, 2})
    {
        Ekr::tFuiFunctionArgs args{index};
        ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(list, "UnlockedItem", Ekr::tDataStoreResult::cObject, args, result));
        EXPECT_EQ(result.mObject.mInstance, index == 1 ? &rewards[1].mUnlockedItem : nullptr) << index;
    }
}
} // namespace
} // namespace Gav
