/*
 * Runs a complete store, loaded from a table fixture, against a fake player, and checks offers,
 * purchases and grants. The store reaches heroes, tokens, wallet and platform through the player
 * interface; the fake answers from plain fields and writes many of the calls as text lines, which
 * the tests compare in order. One fixture uses a client without a connection, so external prices
 * stay unknown, and the other scripts a web backend reply that supplies one. Both set the store
 * clock before loading the store, because availability windows are judged at load.
 */
#include "game/uidata/tStore.hpp"

#include "ContentDepot.hpp"
#include "game/uidata/tUidataFixtureDepot_test.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/webbackend/client/tClient.hpp"
#include "game/webbackend/client/tWebBackendFixture_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// 2030-06-01 and 2030-08-01, 00:00 UTC.
constexpr Ekr::s64 cJune = 1906502400;
constexpr Ekr::s64 cAugust = 1911772800;

tStringPtr fStoreKey(const char* text)
{
    return tStringPtr(text);
}

// A player whose heroes, tables and wallet are plain records; every call it gets is logged.
class tFakeCustomer : public tStoreCustomer
{
public:
    // USA starts locked, so the first hero unlock has something to do. Index 12 for "Perks" lies
    // exactly on the limit of the fixed-reward rule, which accepts only indices below 12.
    tFakeCustomer()
    {
        mHeroes[fStoreKey("USA")] = {tHeroRecordPtr(new tHeroRecord), true};
        mTables = {{"Vehicles", 3}, {"Turrets", 4}, {"Perks", 12}};
        mRows = {"Jeep", "Tank", "Gun", "Fast"};
    }
    // Tests compare these lines as whole strings and in order, so changing the wording of a line,
    // or adding a log call to a method, changes what they must expect.
    void fLog(std::string line) { mLog.push_back(std::move(line)); }

    // Uses find and not operator[], so asking about an unknown hero returns null and adds no
    // entry. The returned pointer is still owned by the record in mHeroes.
    tHeroRecord* fStoreHeroRecord(const tStringPtr& hero) override
    {
        const auto found = mHeroes.find(hero);
        return found != mHeroes.end() ? found->second.mRecord.fGetRawPtr() : nullptr;
    }
    // For a hero not in the map, operator[] adds a default entry, whose mLocked is false, so an
    // unknown hero counts as not locked.
    bool fIsHeroLocked(const tStringPtr& hero) override { return mHeroes[hero].mLocked; }
    // The hero is ignored, so all heroes share one set of tables. An unknown table gives -1.
    Ekr::s32 fHeroTableIndex(const tStringPtr&, const tStringPtr& table) override
    {
        const auto found = mTables.find(std::string(table.fView()));
        return found != mTables.end() ? found->second : -1;
    }
    // Only the row name is looked at: a name in mRows counts as a row of whichever table is asked
    // about.
    bool fHeroTableHasRow(const tStringPtr&, Ekr::s32, const tStringPtr& row) override
    {
        return std::find(mRows.begin(), mRows.end(), std::string(row.fView())) != mRows.end();
    }
    // Stands in for the random draw with one constant reward, so the contents of a box can be
    // predicted. It appends, leaving rewards that are already in the list untouched.
    void fGenerateBlindBoxRewards(const tStringPtr& hero, const tStringPtr& boxSize,
                                  std::vector<tStoreReward>& rewards) override
    {
        fLog("generate " + std::string(hero.fView()) + " " + std::string(boxSize.fView()));
        rewards.push_back({5, fStoreKey("Random")});
    }
    void fShowUnlockedReward(const tStringPtr&, const tStoreReward& reward) override
    {
        fLog("show " + std::to_string(reward.mTableIndex) + " " + std::string(reward.mRow.fView()));
    }
    void fAddOpenedBox(const Ekr::tFilePathPtr& path, const std::vector<tStoreReward>& rewards) override
    {
        fLog("box " + std::string(path.fView()) + " " + std::to_string(rewards.size()));
    }
    void fQueueHeroReward(const tStringPtr& hero) override { fLog("hero reward " + std::string(hero.fView())); }
    // Clearing the lock is what makes a second grant differ from the first, since fIsHeroLocked
    // then answers false.
    void fUnlockHero(const tStringPtr& hero) override
    {
        mHeroes[hero].mLocked = false;
        fLog("unlock hero " + std::string(hero.fView()));
    }
    void fUnlockHeroUpgrades(const tStringPtr&, Ekr::s32 level) override { fLog("upgrades " + std::to_string(level)); }
    // insert reports true only when the pair of table and row was not there yet, so a repeated
    // unlock returns false. Nothing is logged, and tests see the effect through the recount and
    // wallet item lines.
    bool fUnlockHeroItem(const tStringPtr&, Ekr::s32 table, const tStringPtr& row) override
    {
        const std::string item = std::to_string(table) + " " + std::string(row.fView());
        return mUnlocked.insert(item).second;
    }
    void fRecountHeroCollection() override { fLog("recount"); }
    Ekr::u32 fStoreTokens() override { return mTokens; }
    // Takes the whole amount or nothing. The comparison has to come before the subtraction, as
    // mTokens is unsigned and would wrap round.
    bool fSpendStoreTokens(Ekr::u32 amount) override
    {
        if (mTokens < amount)
        {
            return false;
        }
        mTokens -= amount;
        return true;
    }
    void fAddTokenPack(Ekr::u32 amount) override { fLog("tokens " + std::to_string(amount)); }
    // The amount is cut to an int so that the line ends in "1"; std::to_string on a float would
    // give "1.000000".
    void fIncStat(const char* id, Ekr::f32 amount) override { fLog(std::string("stat ") + id + " " + std::to_string(static_cast<int>(amount))); }
    void fPreGrant(tStoreOffer&) override { fLog("pre-grant"); }
    bool fOnOfferFulfilled(tStoreOffer& offer) override
    {
        fLog("post-purchase " + std::string(offer.fRowName().fView()));
        return true;
    }
    bool fHasOnlineServices() override { return true; }
    // The currency stands in brackets so that an empty one still shows: a token purchase logs []
    // and a priced external offer logs [EUR].
    void fOpenWalletTransaction(const tWalletRecord& record) override
    {
        fLog("open " + std::string(record.mItemId.fView()) + " " + std::string(record.mVector.fView()) + " " +
             std::string(record.mLocation.fView()) + " [" + record.mCurrency + "]");
    }
    // An item with an empty id leaves no line, so a missing "item" line does not prove that this
    // was not called.
    void fAddWalletItem(const char* type, const tStringPtr& id) override
    {
        if (!id.fEmpty())
        {
            fLog(std::string("item ") + type + " " + std::string(id.fView()));
        }
    }
    void fCloseWalletTransaction(bool succeeded) override { fLog(succeeded ? "close succeeded" : "close failed"); }
    void fDropWalletTransaction() override { fLog("drop"); }
    void fRecordLastPurchase(const tStringPtr& analyticId, const tStringPtr& row, Ekr::f32) override
    {
        fLog("last purchase " + std::string(analyticId.fView()) + " " + std::string(row.fView()));
    }
    Ekr::f32 fSessionTotalTime() override { return 12.0f; }
    // Hands out the address of the fake's own list, so tests can read mCleared to see what the
    // store recorded. The same holds for mKeys below.
    std::vector<tStringPtr>* fClearedOffers() override { return &mCleared; }
    std::vector<Ekr::u64>* fGrantedTransactionKeys() override { return &mKeys; }
    void fSaveProfile() override { fLog("save"); }
    void fUpdateOrviaRewards() override { fLog("platform rewards"); }
    void fRefreshMoneyDisplay() override { fLog("money display"); }
    Client::tClient* fWebClient() override { return mClient.fGetRawPtr(); }
    bool fHasPlatformAccount() override { return true; }
    bool fRealMoneyTransactionPending() override { return mPending; }
    // Calls posted before returning, so a purchase has already reacted to the platform's status
    // when fPurchase comes back. The return value stays true even for a failing status such as
    // 500.
    bool fPostPlatformTransaction(const Client::tOfferPricePtr&, std::function<void(Ekr::s32)> posted) override
    {
        fLog("platform transaction");
        posted(mPlatformStatus);
        return true;
    }
    bool mPending = false;
    Ekr::s32 mPlatformStatus = 200;

    struct tHero
    {
        tHeroRecordPtr mRecord;
        bool mLocked = false;
    };
    std::map<tStringPtr, tHero, tTextLess> mHeroes;
    std::map<std::string, Ekr::s32> mTables;
    std::vector<std::string> mRows;
    std::set<std::string> mUnlocked;
    std::vector<std::string> mLog;
    std::vector<tStringPtr> mCleared;
    std::vector<Ekr::u64> mKeys;
    Ekr::u32 mTokens = 0;
    // A client without a connection: external prices stay unknown, no sync can start.
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    // Must be declared after mUser, because members are initialised in declaration order and this
    // initialiser reads mUser.
    Ekr::tRefCounterPtr<Client::tClient> mClient = Client::tClient::fForUser(mUser.fGetRawPtr());
};

class Store : public Ekr::Testing::tContentDepot
{
protected:
    void SetUp() override
    {
        fWriteRaw("data/DataTables/Store.tabb", Testing::fUidataFixtureImage("Store.tabb"));
        mFile = fQuery("DataTables/Store.tab");
        ASSERT_TRUE(mFile && fLoad(mFile));
        // Set before the store is loaded, since fLoad tests each offer's availability window
        // against this clock.
        StoreClock::fSet([this] { return mNow; });
        mTables = tStoreTables::fFromFile(mFile);
        mStore->fLoad(mTables);
        ASSERT_EQ(mStore->fOfferCollectionCount(), 2);
    }
    void TearDown() override { StoreClock::fSet({}); }

    // For offers known to be in the store: the pointer is dereferenced even after a failed EXPECT.
    // Names that may be absent go through fFindStoreOffer directly.
    tStoreOffer& fOffer(const char* name)
    {
        tStoreOffer* const offer = mStore->fFindStoreOffer(fStoreKey(name));
        EXPECT_NE(offer, nullptr) << name;
        return *offer;
    }

    Ekr::s64 mNow = cJune;
    Ekr::tResourcePtr mFile;
    tStoreTables mTables;
    tFakeCustomer mPlayer;
    // The store is given the address of mPlayer, so it is declared last: members are destroyed in
    // reverse order and the store's reference goes before the player does.
    tStorePtr mStore{new tStore(&mPlayer)};
};

// Availability is the window at load and a price now; featured and on sale follow the present
// moment (the sale without availability).
TEST_F(Store, OffersAvailabilityWindowsAndPrices)
{
    struct tCase
    {
        const char* mOffer;
        bool mAvailable;
        bool mFeatured;
        bool mOnSale;
    };
    const tCase cases[] = {
        {"Box1", true, true, false},
        {"NoPrice", false, false, false},
        {"Pack1", false, false, true},
        {"Future", false, false, false},
        {"Steam1", true, true, false},
        {"Steam2", false, false, false},
    };
    for (const tCase& c : cases)
    {
        const tStoreOffer& offer = fOffer(c.mOffer);
        EXPECT_EQ(offer.fIsAvailable(), c.mAvailable) << c.mOffer;
        EXPECT_EQ(offer.fIsFeatured(), c.mFeatured) << c.mOffer;
        EXPECT_EQ(offer.fIsOnSale(), c.mOnSale) << c.mOffer;
    }
    // An external price not known yet: the token price shows and counts.
    const tStoreOffer& steam = fOffer("Steam1");
    // The two calls differ: fExternalOffer gives the record, which exists from the table alone,
    // while fHasExternalOffer also needs a known price, which a client without a connection cannot
    // fetch.
    ASSERT_TRUE(steam.fExternalOffer());
    EXPECT_FALSE(steam.fHasExternalOffer());
    EXPECT_TRUE(steam.fHasTokenPrice());
    EXPECT_EQ(steam.fTokenPrice(), 20);
    // The window is tested at load: a later moment inside it changes nothing until a reload.
    mNow = cAugust;
    EXPECT_FALSE(fOffer("Future").fIsAvailable());
    EXPECT_FALSE(fOffer("Box1").fIsFeatured()) << "the featured window is read now";
    // Loading again judges every window against the August clock. The offers are then looked up
    // afresh by name, and the reference taken before the reload is not used again.
    mStore->fLoad(mTables);
    EXPECT_TRUE(fOffer("Future").fIsAvailable());
    // No price of any kind and an empty "DisplayPrice" key: the empty text.
    EXPECT_TRUE(fOffer("NoPrice").fDisplayPrice().fView().empty());
    EXPECT_EQ(fOffer("Box1").fProducts().size(), 1u);
    EXPECT_EQ(fOffer("Pack2").fProducts().size(), 2u) << "a name that is no row still makes a product";
    // Row -1 marks the product whose name matched no row. It stays in the list, so code walking
    // the products must cope with it.
    EXPECT_EQ(fOffer("Pack2").fProducts()[1]->fRow(), -1);
}

// Covers lookups by index, key and name, then the new mark and the choice of an upsell. Whatever
// is not there gives null or false.
TEST_F(Store, CollectionsLookupsNewMarksAndUpsell)
{
    const tStoreOfferCollection* const main = mStore->fOfferCollection(0);
    ASSERT_NE(main, nullptr);
    // The tags are separate entries: "a" and "b" each match, but the joined text "a;b" does not.
    EXPECT_TRUE(main->fHasSectionTag(fStoreKey("a")));
    EXPECT_TRUE(main->fHasSectionTag(fStoreKey("b")));
    EXPECT_FALSE(main->fHasSectionTag(fStoreKey("a;b")));
    EXPECT_EQ(main->fOfferCount(), 5);
    // Valid indices run from 0 to 4 for five offers, so the count itself is the first index that
    // gives null.
    EXPECT_EQ(main->fOffer(5), nullptr);
    EXPECT_EQ(mStore->fOfferCollection(2), nullptr);
    EXPECT_EQ(mStore->fOfferCollectionByKey(fStoreKey("Heroes")), mStore->fOfferCollection(1));
    EXPECT_EQ(mStore->fFindStoreOffer(fStoreKey("Orphan")), nullptr) << "its collection is no row";

    EXPECT_TRUE(mStore->fIsOfferNew(fStoreKey("Box1")));
    EXPECT_FALSE(mStore->fIsOfferNew(fStoreKey("Unknown")));
    EXPECT_FALSE(mStore->fIsOfferNew(fStoreKey("Pack1")));
    mStore->fClearOfferIsNew(fStoreKey("Box1"));
    // The second clear is intended: the player's list must hold the offer once however often its
    // mark is cleared.
    mStore->fClearOfferIsNew(fStoreKey("Box1"));
    EXPECT_FALSE(mStore->fIsOfferNew(fStoreKey("Box1")));
    EXPECT_EQ(mPlayer.mCleared.size(), 1u);

    // Box1's upsells: an unknown name, an offer without price and one not yet due are passed.
    EXPECT_EQ(mStore->fFindUpsellForStoreOffer(fStoreKey("Box1")), &fOffer("Pack2"));
    EXPECT_EQ(mStore->fFindUpsellForStoreOffer(fStoreKey("Pack2")), nullptr);
    EXPECT_EQ(mStore->fFindUpsellForStoreOffer(fStoreKey("Unknown")), nullptr);
}

// A 401 on the first or second sending is sent again and changes nothing.
TEST_F(Store, SyncStatusRules)
{
    struct tCase
    {
        Ekr::s32 mStatus;
        // Counts from 0, so 0 and 1 are the first and second sending. A 401 with 2 is therefore
        // the third one and counts as a failure.
        Ekr::u32 mSends;
        bool mFailedBefore;
        bool mFailedAfter;
    };
    const tCase cases[] = {
        {401, 0, false, false}, {401, 1, false, false}, {401, 1, true, true},  {401, 2, false, true},
        {500, 1, false, true},  {200, 1, true, false},  {204, 3, true, false},
    };
    for (const tCase& c : cases)
    {
        // Puts the failed flag into the state the case starts from: 500 sets it and 200 clears it.
        // The ASSERT stops the test if that did not work, as the check after it would mean
        // nothing.
        mStore->fOnSyncStatus(c.mFailedBefore ? 500 : 200, 5);
        ASSERT_EQ(mStore->fSyncFailed(), c.mFailedBefore);
        mStore->fOnSyncStatus(c.mStatus, c.mSends);
        EXPECT_EQ(mStore->fSyncFailed(), c.mFailedAfter) << c.mStatus << " " << c.mSends;
    }
}

TEST_F(Store, BlindBoxesTokenPacksAndHeroUnlocks)
{
    // The fixed rewards usable by the rule: a table of the hero's below index 12 holding the
    // row; the pairs into "Perks" (index 12), an unknown table and an unknown row are skipped.
    tStoreOffer& box = fOffer("Box1");
    box.fGrantAsReward(mPlayer);
    // "Jeep" in table 3 is the one fixed reward that passes the rule and "Random" in table 5 comes
    // from the fake's generator, which makes the 2 in the box line.
    const std::vector<std::string> reward = {
        "generate USA Small", "show 3 Jeep", "show 5 Random", "box store\\box_usa.ekrml 2",
        "item WalletItemType_BlindBox Box_USA"};
    EXPECT_EQ(mPlayer.mLog, reward);
    mPlayer.mLog.clear();
    // Granted this way the box also raises the session statistic, which the reward grant above did
    // not do.
    box.fGrantProducts(mPlayer, true, false);
    EXPECT_NE(std::find(mPlayer.mLog.begin(), mPlayer.mLog.end(), "stat SESSION_STATS_BLIND_BOXES_PURCHASED 1"),
              mPlayer.mLog.end());

    // A box for a hero the profile does not know grants nothing, not even its fixed rewards.
    mPlayer.mLog.clear();
    tBlindBoxProduct ghost;
    ghost.fSetRow(fStoreKey("Box_Ghost"), mTables.mBlindBoxes);
    // The empty log shows that the grant stopped before asking the player to generate anything,
    // not merely before showing rewards.
    ghost.fGrant(mPlayer, true);
    EXPECT_TRUE(mPlayer.mLog.empty());

    // A hero unlock of a locked hero; the second time nothing is new: no recount, no item.
    tStoreOffer& hero = fOffer("HeroUSA");
    EXPECT_TRUE(hero.fIsAvailableFor(&mPlayer));
    hero.fGrantAsReward(mPlayer);
    // "recount" and the wallet item appear because the unlock brought something new; "hero reward"
    // is queued before the hero is unlocked.
    const std::vector<std::string> unlocked = {"hero reward USA", "unlock hero USA", "upgrades 3", "recount",
                                               "item WalletItemType_HeroUnlock Unlock_USA"};
    EXPECT_EQ(mPlayer.mLog, unlocked);
    // Availability for a player depends on the player's state as well as on the offer, so the same
    // offer changes its answer once it has been granted.
    EXPECT_FALSE(hero.fIsAvailableFor(&mPlayer)) << "the player has the hero now";
    mPlayer.mLog.clear();
    hero.fGrantAsReward(mPlayer);
    EXPECT_EQ(mPlayer.mLog, (std::vector<std::string>{"unlock hero USA", "upgrades 3"}));
    {
        // The block limits the forced setting to this one grant; it ends with the scoped object,
        // before the token packs are tested.
        const Ekr::tScopedDevVar force("Gameplay_EndGame_ForceHeroReward", "true");
        mPlayer.mLog.clear();
        hero.fGrantAsReward(mPlayer);
        EXPECT_EQ(mPlayer.mLog.front(), "hero reward USA") << "forced, though nothing is new";
        // The three lines are the hero reward, the unlock and the upgrades. Forcing the reward
        // does not bring back the recount or the wallet item.
        EXPECT_EQ(mPlayer.mLog.size(), 3u);
    }

    // A token pack adds its count; a pack that is no row adds none.
    mPlayer.mLog.clear();
    fOffer("Pack2").fGrantAsReward(mPlayer);
    // Pack2 has two products: the first logs 500 tokens and its wallet item, the second has row -1
    // and logs 0 tokens with no item line.
    EXPECT_EQ(mPlayer.mLog, (std::vector<std::string>{"tokens 500", "item WalletItemType_TokenPack Tokens500", "tokens 0"}));
}

TEST_F(Store, TokenPurchasesEndOnce)
{
    // One token short of the price of 100, so the purchase must fail and leave all 99 in place.
    mPlayer.mTokens = 99;
    EXPECT_FALSE(mStore->fPurchase(fStoreKey("Box1")));
    // A failed purchase stays the current one, so callers can still read its state afterwards.
    ASSERT_NE(mStore->fCurrentPurchase(), nullptr);
    EXPECT_EQ(mStore->fCurrentPurchase()->fState(), tStorePurchase::cFailed);
    // The wallet transaction is opened before the tokens are taken, and dropped when they cannot
    // be. No grant line appears between the two.
    EXPECT_EQ(mPlayer.mLog, (std::vector<std::string>{"open Box1 Vector_Purchase Location_Store []", "drop"}));
    EXPECT_EQ(mPlayer.mTokens, 99u);

    mPlayer.mLog.clear();
    mPlayer.mTokens = 100;
    EXPECT_TRUE(mStore->fPurchase(fStoreKey("Box1")));
    EXPECT_EQ(mPlayer.mTokens, 0u);
    // The reference is used only while this purchase remains the current one, that is, up to the
    // clearing further down.
    tStorePurchase& purchase = *mStore->fCurrentPurchase();
    EXPECT_TRUE(purchase.fIsSuccessful());
    EXPECT_EQ(mPlayer.mLog.front(), "open Box1 Vector_Purchase Location_Store []");
    EXPECT_EQ(mPlayer.mLog[1], "pre-grant");
    const std::vector<std::string> ending(mPlayer.mLog.end() - 4, mPlayer.mLog.end());
    // The wallet transaction is closed last, after the offer's fulfilment step and the reward and
    // money updates. The product lines in between are left to the blind-box test.
    EXPECT_EQ(ending, (std::vector<std::string>{"post-purchase Box1", "platform rewards", "money display",
                                                "close succeeded"}));
    const std::size_t lines = mPlayer.mLog.size();
    // Both endings are tried on a purchase that has already succeeded. Neither may log anything,
    // or a late callback could finish it twice.
    purchase.fSucceed();
    purchase.fFail();
    EXPECT_EQ(mPlayer.mLog.size(), lines) << "a purchase ends once";
    EXPECT_TRUE(purchase.fIsSuccessful());

    // Refused before a purchase is made: an offer nobody sells, one without a price.
    mStore->fClearCurrentPurchase();
    EXPECT_FALSE(mStore->fPurchase(fStoreKey("NoPrice")));
    EXPECT_FALSE(mStore->fPurchase(fStoreKey("Unknown")));
    // The current purchase was cleared first, so null shows that these refusals made none, unlike
    // the attempt with 99 tokens, which left a failed one behind.
    EXPECT_EQ(mStore->fCurrentPurchase(), nullptr);
}

// An offer with an external price record never takes tokens: while its price is unknown the
// purchase fails at once, with nothing taken or granted.
TEST_F(Store, RealMoneyOffersAndCompletedTransactions)
{
    // Far more than Steam1's token price of 20, so the failure cannot come from a lack of tokens.
    mPlayer.mTokens = 1000;
    EXPECT_FALSE(mStore->fPurchase(fStoreKey("Steam1")));
    EXPECT_EQ(mPlayer.mTokens, 1000u);
    ASSERT_NE(mStore->fCurrentPurchase(), nullptr);
    EXPECT_EQ(mStore->fCurrentPurchase()->fState(), tStorePurchase::cFailed);
    EXPECT_EQ(mPlayer.mLog, (std::vector<std::string>{"open Steam1 Vector_Purchase Location_Store []", "drop"}));
    // The token form of the grant refuses such an offer.
    mPlayer.mLog.clear();
    EXPECT_FALSE(fOffer("Steam1").fGrant(mPlayer));
    EXPECT_TRUE(mPlayer.mLog.empty());

    // A transaction key grants the whole offer once; reported again, only the hero unlock is
    // applied again.
    tStoreOffer& steam = fOffer("Steam1");
    steam.fGrant(mPlayer, 0);
    EXPECT_TRUE(mPlayer.mLog.empty()) << "key 0 grants nothing";
    steam.fGrant(mPlayer, 9);
    // The key is kept in the player's own list, and finding it there is what tells a repeated
    // report from a new one.
    EXPECT_EQ(mPlayer.mKeys, (std::vector<Ekr::u64>{9}));
    EXPECT_EQ(mPlayer.mLog.front(), "last purchase Steam_Analytic Steam1");
    EXPECT_EQ(mPlayer.mLog[1], "pre-grant");
    EXPECT_EQ(mPlayer.mLog.back(), "post-purchase Steam1");
    EXPECT_NE(std::find(mPlayer.mLog.begin(), mPlayer.mLog.end(), "item WalletItemType_BlindBox Box_USA"),
              mPlayer.mLog.end());
    mPlayer.mLog.clear();
    steam.fGrant(mPlayer, 9);
    EXPECT_EQ(mPlayer.mKeys.size(), 1u);
    // No "hero reward" line this time, as the first grant already unlocked USA. The last purchase
    // is recorded on each report.
    EXPECT_EQ(mPlayer.mLog, (std::vector<std::string>{"last purchase Steam_Analytic Steam1", "unlock hero USA",
                                                      "upgrades 3"}));

    // The store grants a reported transaction only for a known key whose record was found.
    mPlayer.mLog.clear();
    EXPECT_FALSE(mStore->fOnCompletedTransaction(5, 10));
    EXPECT_FALSE(mStore->fOnCompletedTransaction(77, 10)) << "the record lacks its found bit";
    EXPECT_TRUE(mPlayer.mLog.empty());
}
// With the web backend's prices: offer 77 is found and priced, 78 is not in the reply.
class StorePrices : public Client::tWebBackendTest
{
protected:
    // A gtest fixture needs a TestBody before it can be created as a plain member, hence the empty
    // one. The using lines open two inherited methods to the outer fixture. As a member it gets
    // only its constructor and destructor run; gtest does not call SetUp or TearDown on it.
    struct tDepot : Ekr::Testing::tContentDepot
    {
        void TestBody() override {}
        using tContentDepot::fLoad;
        using tContentDepot::fQuery;
    };

    void SetUp() override
    {
        // The base comes first because the server and client used below belong to it.
        Client::tWebBackendTest::SetUp();
        ASSERT_TRUE(sServer->fRequireSession(false));
        // Scripted before the store is loaded, so the reply is ready when the price request
        // arrives.
        ASSERT_TRUE(sServer->fScript("GET", "/v2/game/steamoffers", Client::fOffer77Reply(true)));
        mDepot.fWriteRaw("data/DataTables/Store.tabb", Testing::fUidataFixtureImage("Store.tabb"));
        const Ekr::tResourcePtr file = mDepot.fQuery("DataTables/Store.tab");
        ASSERT_TRUE(file && mDepot.fLoad(file));
        StoreClock::fSet([] { return cJune; });
        // Replaces the fake's unconnected client. It has to happen before fLoad, because the store
        // gets its client from the player.
        mPlayer.mClient = mClient;
        mTables = tStoreTables::fFromFile(file);
        mStore->fLoad(mTables);
        // Runs frames until the backend has nothing left to do, so the prices have arrived before
        // the test body starts.
        ASSERT_TRUE(fFramesUntilIdle());
    }
    void TearDown() override
    {
        StoreClock::fSet({});
        // Released from the top down: first the store, which uses the player, then the player's
        // client, and only then the base fixture they rely on.
        mStore.fRelease();
        mPlayer.mClient.fRelease();
        Client::tWebBackendTest::TearDown();
    }

    tDepot mDepot;
    tStoreTables mTables;
    tFakeCustomer mPlayer;
    tStorePtr mStore{new tStore(&mPlayer)};
};

TEST_F(StorePrices, KnownPricesFailedPurchasesAndCompletedTransactions)
{
    tStoreOffer& steam = *mStore->fFindStoreOffer(fStoreKey("Steam1"));
    ASSERT_TRUE(steam.fHasExternalOffer());
    // With the price known, the external text is shown and no longer the token price.
    EXPECT_EQ(std::u16string(steam.fDisplayPrice().fView()), u"4,99 EUR");
    EXPECT_EQ(std::u16string(steam.fListPrice().fView()), u"5,99 EUR");
    EXPECT_FALSE(mStore->fFindStoreOffer(fStoreKey("Steam2"))->fIsAvailable()) << "not found, no price";

    // A platform transaction that is not created: the purchase fails and its wallet transaction
    // is sent marked failed.
    mPlayer.mTokens = 1000;
    mPlayer.mPlatformStatus = 500;
    // True means only that the transaction was posted. The fake reports status 500 before
    // returning, so the purchase has already failed by then and callers must read fState for the
    // outcome.
    EXPECT_TRUE(mStore->fPurchase(fStoreKey("Steam1")));
    EXPECT_EQ(mStore->fCurrentPurchase()->fState(), tStorePurchase::cFailed);
    // Once the platform transaction has been posted, the wallet transaction is closed as failed.
    // It is dropped only when the purchase ends before that point, as in the next case.
    EXPECT_EQ(mPlayer.mLog, (std::vector<std::string>{"open Steam1 Vector_Purchase Location_Store [EUR]",
                                                      "platform transaction", "close failed"}));
    EXPECT_EQ(mPlayer.mTokens, 1000u);

    // Another real-money transaction pending: failed at once, the wallet transaction dropped.
    mPlayer.mLog.clear();
    mPlayer.mPending = true;
    EXPECT_FALSE(mStore->fPurchase(fStoreKey("Steam1")));
    EXPECT_EQ(mStore->fCurrentPurchase()->fState(), tStorePurchase::cFailed);
    EXPECT_EQ(mPlayer.mLog, (std::vector<std::string>{"open Steam1 Vector_Purchase Location_Store [EUR]", "drop"}));

    // One completed transaction reported twice: granted once, then its hero unlock again.
    mPlayer.mLog.clear();
    // mPending is still true and mPlatformStatus still 500 here: a completed transaction is
    // granted regardless of both. 77 selects the offer and 9 is the transaction key.
    EXPECT_TRUE(mStore->fOnCompletedTransaction(77, 9));
    EXPECT_NE(std::find(mPlayer.mLog.begin(), mPlayer.mLog.end(), "item WalletItemType_BlindBox Box_USA"),
              mPlayer.mLog.end());
    mPlayer.mLog.clear();
    // Still returns true for a repeated report, so the result does not tell whether anything new
    // was granted.
    EXPECT_TRUE(mStore->fOnCompletedTransaction(77, 9));
    EXPECT_EQ(mPlayer.mLog, (std::vector<std::string>{"last purchase Steam_Analytic Steam1", "unlock hero USA",
                                                      "upgrades 3"}));
    EXPECT_EQ(mPlayer.mKeys, (std::vector<Ekr::u64>{9}));
}
} // namespace
} // namespace Gav
