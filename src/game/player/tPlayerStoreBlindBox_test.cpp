// A blind box bought in the player's store: its specific rewards, then its draw.

#include "ContentDepot.hpp"
#include "LoadedTable.hpp"
#include "game/player/tBoxStore_test.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/profile/tUserProfile.hpp"

#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Testing::cBoxStore;
constexpr Ekr::s64 cBoxJune = Testing::cBoxStoreNow;

constexpr const char* cBoxFile = R"(
[table Boxes]
row | Table:s | Count:Int | RandomHero:Int | Next:s
Regular | Perks | 2 | 0 |

[table Perks]
row | p0:Int
0 | 1
)";

constexpr const char* cBoxHero = R"(
[table p0]
row | Name:s | UnlockAtLevel:Int | BlindBoxXpValue:Int | BlindBoxIcon:f
p0_a | PERK_A | 1 | 25 | perk_a.png
)";

class PlayerStoreBlindBox : public Ekr::Testing::tContentDepot
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mBoxes.fOk()) << mBoxes.fError();
        ASSERT_TRUE(mHeroItems.fOk()) << mHeroItems.fError();
        fWriteTable("DataTables/Store.tabb", cBoxStore);
        mFile = fQuery("DataTables/Store.tab");
        ASSERT_TRUE(mFile && fLoad(mFile));
        StoreClock::fSet([] { return cBoxJune; });
        BlindBox::fSetRewardFile(&mBoxes.fFile());
    }
    void TearDown() override
    {
        StoreClock::fSet({});
        BlindBox::fSetRewardFile(nullptr);
    }

    const Ekr::Testing::tLoadedTable mBoxes{cBoxFile};
    const Ekr::Testing::tLoadedTable mHeroItems{cBoxHero};
    Ekr::tResourcePtr mFile;
};

// The specific perk is unlocked; the draw can only give it again, so both drawn items are
// duplicates paid in tokens: 100 - 10 + 25 + 25.
TEST_F(PlayerStoreBlindBox, TheBoxGrantsItsSpecificRewardsThenItsDraw)
{
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
    tUserProfile& profile = *player->fGetUserProfile();
    profile.fAddTokens(100);
    profile.fUpdateSilverTokens();
    tHeroRecord& hero = profile.fAddHeroRecord(Ekr::tStringPtr("USA"));
    hero.fConfig().fSetRow(0, Ekr::tStringPtr("USA"));
    hero.fConfig().fSetDataFile(&mHeroItems.fFile());
    player->fStoreCustomer().fLoadStoreTables(mFile);

    ASSERT_TRUE(player->fStoreCustomer().fPurchaseStoreOfferByID(Ekr::tStringPtr("Box")));
    const tBlindBoxRewardList& rewards = player->fStoreCustomer().fOpenedBoxRewards();
    ASSERT_EQ(rewards.size(), 3u);
    EXPECT_EQ(rewards[0].mItemKey.fView(), "p0_a");
    EXPECT_EQ(rewards[0].mAlreadyOwned, 0u);
    EXPECT_EQ(rewards[1].mAlreadyOwned, 1u);
    EXPECT_EQ(rewards[2].mUnlockedItem.mXPGiven, 25);
    EXPECT_FALSE(hero.fIsItemLocked(Ekr::tStringPtr("p0"), Ekr::tStringPtr("p0_a")));
    EXPECT_EQ(profile.fTokens(), 140u);
    // The player's UI data lists the box's items in grant order.
    const std::vector<tUnlockedItemUI>& items = player->fData().fUnlockedItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].mNameId.fView(), "PERK_A");
    EXPECT_EQ(items[0].mXPGiven, 0);
    EXPECT_EQ(items[1].mXPGiven, 25);
    EXPECT_EQ(items[2].mXPGiven, 25);
    // The UI's reward list: each reward with its item's blind-box icon.
    ASSERT_EQ(player->fStoreCustomer().fBlindBoxRewardCount(), 3u);
    for (Ekr::u32 i = 0; i < 3; ++i)
    {
        const tPlayerStore::tShownBoxReward& shown = *player->fStoreCustomer().fBlindBoxReward(i);
        EXPECT_EQ(shown.mKey.fView(), "p0_a") << i;
        EXPECT_EQ(shown.mTable, 0) << i;
        EXPECT_EQ(shown.mIcon.fView(), "perk_a.png") << i;
    }

    // A box opened for the selected hero: none selected draws nothing, then two duplicates.
    tBlindBoxRewardList opened;
    player->fStoreCustomer().fDrawBlindBoxForCurrentHero(Ekr::tStringPtr("Regular"), false, opened);
    EXPECT_TRUE(opened.empty());
    profile.fSetSelectedHeroKey(Ekr::tStringPtr("USA"));
    player->fStoreCustomer().fDrawBlindBoxForCurrentHero(Ekr::tStringPtr("Regular"), false, opened);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(profile.fTokens(), 190u);

    // The end-game screen's box: the UI data forgets the last box's items first, then lists
    // this one's three duplicates.
    player->fStoreCustomer().fGrantBlindBox(Ekr::tStringPtr("Regular"));
    ASSERT_EQ(items.size(), 3u);
    for (const tUnlockedItemUI& item : items)
    {
        EXPECT_EQ(item.mXPGiven, 25);
    }
    EXPECT_EQ(profile.fTokens(), 265u);
}
} // namespace
} // namespace Gav
