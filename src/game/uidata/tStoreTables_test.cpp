/*
 * Writes small text tables into a test depot, loads them as resources and checks what the store's
 * table readers and offers make of them. A test passes the loaded resource either straight to a
 * table reader or to tStoreTables::fFromFile, whose tables then feed tStoreOffer::fInit. The store
 * clock is bound to the fixture's mNow, so assigning that field moves time for the code under
 * test. The last test rewrites its file and reloads it while the readers made earlier are still in
 * use.
 */
#include "game/uidata/tStoreOffer.hpp"

#include "ContentDepot.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// 2030-06-01 00:00 and 2030-07-01 00:00 UTC.
constexpr Ekr::s64 cTablesJune = 1906502400;
constexpr Ekr::s64 cTablesJuly = 1909094400;

class StoreTables : public Ekr::Testing::tContentDepot
{
protected:
    // The lambda holds this and reads mNow on each call, so a later assignment takes effect at
    // once. TearDown has to unset it, or the clock would keep a pointer to a destroyed fixture.
    void SetUp() override { StoreClock::fSet([this] { return mNow; }); }
    void TearDown() override { StoreClock::fSet({}); }

    // Writes the source as .tabb but queries it as .tab. A test that needs a second table at the
    // same time passes its own name, since the same name would overwrite the first file.
    Ekr::tResourcePtr fFile(std::string_view source, const std::string& name = "Store")
    {
        fWriteTable("DataTables/" + name + ".tabb", source);
        Ekr::tResourcePtr file = fQuery(("DataTables/" + name + ".tab").c_str());
        // The && keeps fLoad from being called on a null resource. A gtest ASSERT cannot be used
        // here, because it returns without a value and this method returns one.
        EXPECT_TRUE(file && fLoad(file));
        return file;
    }

    Ekr::s64 mNow = cTablesJune;
};

// Both ends of a period belong to it; an offer row that is absent has the period holding no
// time, so it is never available.
TEST_F(StoreTables, PeriodsHoldBothEndsAndAnAbsentRowHoldsNothing)
{
    Ekr::tResourcePtr file = fFile("[table StoreOffers]\n"
                                   "row | AvailableStart:dtu | AvailableEnd:dtu | FeaturedStartDate:dtu | "
                                   "FeaturedEndDate:dtu | TokenPrice:Int\n"
                                   "Early | 2030-06-01 | 2030-07-01 | 2030-06-01 | 2030-06-01 | 5\n");
    tStoreOfferTable offers(file);
    const tStorePeriod period = offers.fAvailablePeriod(tStringPtr("Early"));
    EXPECT_EQ(period.mStart, cTablesJune);
    EXPECT_EQ(period.mEnd, cTablesJuly);
    EXPECT_TRUE(fPeriodContains(period, cTablesJune));
    EXPECT_TRUE(fPeriodContains(period, cTablesJuly));
    EXPECT_FALSE(fPeriodContains(period, cTablesJuly + 1));
    EXPECT_FALSE(fPeriodContains(period, cTablesJune - 1));
    // FeaturedStartDate and FeaturedEndDate are the same midnight, so the period holds exactly one
    // second: 1906502400 is inside it and 1906502401 is not.
    EXPECT_TRUE(offers.fIsFeaturedNow(0)) << "a featured period of one moment, now";
    mNow = cTablesJune + 1;
    EXPECT_FALSE(offers.fIsFeaturedNow(0));

    // No sale columns: both ends read as now.
    const tStorePeriod sale = offers.fSalePeriod(0);
    // mNow was moved one second after the table object was made, so equality here shows that the
    // fallback is read from the clock at the call and not kept from construction.
    EXPECT_EQ(sale.mStart, mNow);
    EXPECT_EQ(sale.mEnd, mNow);

    // Three ways to miss a row: an unknown name, the first index past the single row, and a
    // negative index.
    for (const tStorePeriod absent : {offers.fAvailablePeriod(tStringPtr("Missing")), offers.fAvailablePeriod(1),
                                      offers.fAvailablePeriod(-1)})
    {
        // The start lies after the end, so no moment can satisfy both bounds and callers need no
        // separate test for a missing row.
        EXPECT_EQ(absent.mStart, 32503679999) << "2999-12-31 23:59:59";
        EXPECT_EQ(absent.mEnd, 0);
        EXPECT_FALSE(fPeriodContains(absent, mNow));
    }
    tStoreOffer missing;
    tStoreTables tables = tStoreTables::fFromFile(file);
    // Row 1 does not exist in this table. An offer can still be set up on it and simply reports
    // itself unavailable.
    missing.fInit(nullptr, 1, tables);
    EXPECT_FALSE(missing.fIsAvailable());
}

// All bits set is no token price; 0 is a price of 0; without the column the price and the
// Steam id read 0.
TEST_F(StoreTables, TokenPricesAndSteamIds)
{
    Ekr::tResourcePtr file = fFile("[table StoreOffers]\n"
                                   "row | TokenPrice:BigInt | TokenListPrice:Int | SteamOfferId:BigInt | "
                                   "AvailableStart:dtu | AvailableEnd:dtu\n"
                                   "AllBits | 4294967295 | -1 | | 2030-01-01 | 2031-01-01\n"
                                   "Free | 0 | 0 | | 2030-01-01 | 2031-01-01\n"
                                   "Priced | 250 | 300 | | 2030-01-01 | 2031-01-01\n"
                                   "Steam | 1 | 1 | 12 | 2030-01-01 | 2031-01-01\n");
    tStoreTables tables = tStoreTables::fFromFile(file);
    tStoreOfferTable& offers = *tables.mOffers;
    struct tCase
    {
        // The expected prices are signed: 4294967295 has the same 32 bits as -1, so the BigInt
        // cell and the Int cell of "AllBits" both read as -1.
        const char* mRow;
        Ekr::s32 mPrice;
        Ekr::s32 mListPrice;
        bool mHasTokenPrice;
    };
    const tCase cases[] = {{"AllBits", -1, -1, false}, {"Free", 0, 0, true}, {"Priced", 250, 300, true}};
    for (const tCase& test : cases)
    {
        const Ekr::s32 row = offers.fRowIndex(tStringPtr(test.mRow));
        EXPECT_EQ(offers.fTokenPrice(row), test.mPrice) << test.mRow;
        EXPECT_EQ(offers.fTokenListPrice(row), test.mListPrice) << test.mRow;
        tStoreOffer offer;
        offer.fInit(nullptr, row, tables);
        EXPECT_EQ(offer.fHasTokenPrice(), test.mHasTokenPrice) << test.mRow;
        // Each row's window covers all of 2030 and the clock stands in June, so the token price
        // alone decides availability here. "Free" is available at price 0, while "AllBits" is not.
        EXPECT_EQ(offer.fIsAvailable(), test.mHasTokenPrice) << test.mRow;
    }
    EXPECT_EQ(offers.fSteamOfferId(tStringPtr("Steam")), 12u);
    EXPECT_EQ(offers.fSteamOfferId(tStringPtr("Free")), 0u) << "an empty cell";

    tStoreOfferTable bare(fFile("[table StoreOffers]\nrow | Name:s\nOnly | Offer_Only\n", "Bare"));
    EXPECT_EQ(bare.fSteamOfferId(0), 0u);
    EXPECT_EQ(bare.fTokenPrice(0), 0);
}

// The readers give their defaults for a table the file lacks, a column the table lacks and a
// row past the end; columns are found by name again after a reload moved them.
TEST_F(StoreTables, ReadersDefaultsAndReorderedColumns)
{
    Ekr::tResourcePtr file = fFile("[table StoreOffers]\n"
                                   "row | UpsellOfferIds:ForeignKeyArray | TokenPrice:Int | OrviaRewardId:s | "
                                   "StoreEkrmlPath:f\n"
                                   "A | x, StoreOffers, B; x, StoreOffers, C | 7 | reward.a | store/a.ekrml\n"
                                   "B | | 8 | reward.b | store/b.ekrml\n"
                                   "\n"
                                   "[table StoreHeroUnlockProducts]\n"
                                   "row | HeroIndex:s | UnlockToLevel:Int\n"
                                   "Unlock | USA | 4\n");
    tStoreTables tables = tStoreTables::fFromFile(file);
    tStoreOfferTable& offers = *tables.mOffers;
    const Ekr::tDataTableList<Ekr::lip::tDataTableForeignKey> upsell = offers.fUpsellOfferIds(0);
    // An ASSERT, because the next check indexes item 1 and must not run on a shorter list. The
    // cell holds two keys separated by a semicolon, each made of three comma-separated parts, the
    // last being the row name.
    ASSERT_EQ(upsell.mCount, 2u);
    EXPECT_EQ(tStringPtr(tStringPtr::fShareId(upsell.mItems[1].RowKey.fId())).fView(), "C");
    EXPECT_EQ(offers.fOrviaRewardId(1).fView(), "reward.b");
    // A column of type f gives its path with backslashes, so store/b.ekrml in the source must be
    // compared as store\b.ekrml.
    EXPECT_EQ(offers.fStoreEkrmlPath(1).fView(), "store\\b.ekrml");

    for (const Ekr::s32 row : {2, -1})
    {
        EXPECT_EQ(offers.fUpsellOfferIds(row).mCount, 0u) << row;
        EXPECT_EQ(offers.fTokenPrice(row), 0) << row;
        EXPECT_TRUE(offers.fOrviaRewardId(row).fEmpty()) << row;
        EXPECT_TRUE(offers.fStoreEkrmlPath(row).fEmpty()) << row;
    }
    const auto noList = offers.fUnlockProducts(0);
    // An empty list may have a null mItems, so callers must go by mCount before touching the
    // items.
    EXPECT_EQ(noList.mItems, nullptr);
    EXPECT_EQ(noList.mCount, 0u);
    EXPECT_EQ(offers.fTokenPackProducts(0).mCount, 0u);

    // The unlock table has no "UnlockHero" or "Unlocks"; the blind-box table is absent.
    tStoreHeroUnlockProductTable unlocks(file);
    EXPECT_EQ(unlocks.fUnlockToLevel(0), 4);
    EXPECT_FALSE(unlocks.fUnlockHero(0));
    EXPECT_EQ(unlocks.fUnlocks(0).mCount, 0u);
    tStoreBlindBoxProductTable boxes(file);
    EXPECT_EQ(boxes.fRowCount(), 0u);
    EXPECT_EQ(boxes.fSpecificRewards(0).mCount, 0u);
    EXPECT_TRUE(boxes.fString(0, "BoxSize").fEmpty());

    // The same rows with the columns in another order, and one more offer.
    fWriteTable("DataTables/Store.tabb", "[table StoreOffers]\n"
                                         "row | StoreEkrmlPath:f | OrviaRewardId:s | TokenPrice:Int | "
                                         "UpsellOfferIds:ForeignKeyArray\n"
                                         "A | store/a2.ekrml | reward.a2 | 70 | x, StoreOffers, B\n"
                                         "B | store/b2.ekrml | reward.b2 | 80 |\n"
                                         "C | | | 90 |\n");
    // The reload and the load both have to succeed before the reader is used again. The offers
    // object is deliberately not rebuilt: it was made on the old content and must follow the new
    // one.
    ASSERT_TRUE(file->fReloadIfChanged(false));
    ASSERT_TRUE(fLoad(file));
    // TokenPrice was the second column after the row name and is now the third. A column position
    // remembered from the first load would read OrviaRewardId here.
    EXPECT_EQ(offers.fTokenPrice(1), 80);
    EXPECT_EQ(offers.fOrviaRewardId(0).fView(), "reward.a2");
    EXPECT_EQ(offers.fStoreEkrmlPath(0).fView(), "store\\a2.ekrml");
    EXPECT_EQ(offers.fUpsellOfferIds(0).mCount, 1u);
    // Row 2 was past the end before the reload and gave 0; with the third offer added it is a real
    // row.
    EXPECT_EQ(offers.fTokenPrice(2), 90);
    EXPECT_TRUE(offers.fAvailablePeriod(tStringPtr("C")).mStart == mNow) << "no date columns: now";
}
} // namespace
} // namespace Gav
