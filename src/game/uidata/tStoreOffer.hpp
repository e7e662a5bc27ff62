#pragma once

// The front end's store: its five tables of "DataTables/Store.tab", the offers it sells (one row
// of "StoreOffers" each, with their prices, windows and texts), and the products an offer grants
// (blind boxes, token packs, hero unlocks). What a grant does to the player goes through the
// player's `tStoreCustomer`. Every value an offer shows is read from its row when asked, except
// the token price texts, the product list, the external price and the availability at load.
// Main thread only.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/tables/DataTableCellTypes.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"
#include "game/webbackend/store/tOfferPrice.hpp"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace Ekr::lip
{
struct tDataTableCellArray;
} // namespace Ekr::lip

namespace Gav
{
class tHeroRecord;
class tStoreOffer;

// A table of the store file, with the cells its readers need; a missing column or row reads as
// the cell's empty value. Columns are found by name: each column read keeps its index, checked
// against the column's name on every read, so a reloaded table whose columns moved is looked up
// again and repeated reads search nothing.
class tStoreTable : public Ekr::tDataTableViewBase
{
public:
    // The columns named are looked up at once.
    tStoreTable(const Ekr::tResourcePtr& file, const char* tableName, std::initializer_list<const char*> columns = {});
    Ekr::u32 fRowCount();
    // -1 for an empty name or one that is no row.
    Ekr::s32 fRowIndex(const Ekr::tStringPtr& name);
    Ekr::tStringPtr fRowName(Ekr::s32 row);
    Ekr::tStringPtr fString(Ekr::s32 row, const char* column);
    Ekr::tFilePathPtr fPath(Ekr::s32 row, const char* column);
    Ekr::s32 fInt(Ekr::s32 row, const char* column, Ekr::s32 missing);
    // An unsigned cell (a 64-bit cell keeps its low 32 bits); `missing` when there is none.
    Ekr::u32 fU32(Ekr::s32 row, const char* column, Ekr::u32 missing);
    Ekr::s64 fBigInt(Ekr::s32 row, const char* column);
    bool fBool(Ekr::s32 row, const char* column);
    std::vector<Ekr::tStringPtr> fStrings(Ekr::s32 row, const char* column);
    // A foreign-key list as it lies in the loaded table (valid while the file is loaded); the
    // empty list when there is none.
    Ekr::tDataTableList<Ekr::lip::tDataTableForeignKey> fKeys(Ekr::s32 row, const char* column);
    // (table name, row name) pairs of a foreign-key list.
    std::vector<std::pair<Ekr::tStringPtr, Ekr::tStringPtr>> fPairs(Ekr::s32 row, const char* column);
    // The localised text of a key cell; the empty text for an empty key.
    Ekr::tLocalizedString fText(Ekr::s32 row, const char* column);
    // The seconds of a date cell; `missing` when the column is absent.
    Ekr::s64 fDate(Ekr::s32 row, const char* column, Ekr::s64 missing);
    // The column's index, -1 when the table has none.
    Ekr::s32 fColumnIndex(const char* column);

private:
    // The cells of the column for a row in range; null otherwise.
    const Ekr::lip::tDataTableCellArray* fCells(Ekr::s32 row, const char* column);

    struct tCachedColumn
    {
        const char* mKey;
        Ekr::tStringPtr mName;
        Ekr::tDataTableColCache mCache;
    };
    std::vector<tCachedColumn> mColumns;
};
using tStoreTablePtr = Ekr::tRefCounterPtr<tStoreTable>;

// A time period of the store, both ends included, in seconds since 1970.
struct tStorePeriod
{
    Ekr::s64 mStart = 0;
    Ekr::s64 mEnd = 0;
};
// 2999-12-31 23:59:59 to 1970-01-01 00:00:00: a period that holds no time.
inline constexpr tStorePeriod cEmptyStorePeriod{32503679999, 0};
inline bool fPeriodContains(const tStorePeriod& period, Ekr::s64 time) noexcept
{
    return period.mStart <= time && time <= period.mEnd;
}

// "StoreOffers": one row per offer, the row name its id.
class tStoreOfferTable : public tStoreTable
{
public:
    static constexpr Ekr::u32 cNoTokenPrice = 0xFFFFFFFFu;
    explicit tStoreOfferTable(const Ekr::tResourcePtr& file);
    // ("AvailableStart", "AvailableEnd"); the empty period for a row out of range. A missing
    // date column reads as now.
    tStorePeriod fAvailablePeriod(Ekr::s32 row);
    tStorePeriod fAvailablePeriod(const Ekr::tStringPtr& name) { return fAvailablePeriod(fRowIndex(name)); }
    tStorePeriod fSalePeriod(Ekr::s32 row);
    bool fIsFeaturedNow(Ekr::s32 row);
    Ekr::tLocalizedString fSalesText1(Ekr::s32 row) { return fText(row, "SalesText1"); }
    Ekr::tLocalizedString fSalesText2(Ekr::s32 row) { return fText(row, "SalesText2"); }
    Ekr::u64 fSteamOfferId(Ekr::s32 row) { return static_cast<Ekr::u64>(fBigInt(row, "SteamOfferId")); }
    Ekr::u64 fSteamOfferId(const Ekr::tStringPtr& name) { return fSteamOfferId(fRowIndex(name)); }
    Ekr::tDataTableList<Ekr::lip::tDataTableForeignKey> fUpsellOfferIds(Ekr::s32 row) { return fKeys(row, "UpsellOfferIds"); }
    Ekr::tDataTableList<Ekr::lip::tDataTableForeignKey> fUnlockProducts(Ekr::s32 row) { return fKeys(row, "UnlockProducts"); }
    Ekr::tDataTableList<Ekr::lip::tDataTableForeignKey> fTokenPackProducts(Ekr::s32 row) { return fKeys(row, "TokenPackProducts"); }
    // -1 (4294967295) is no token price; 0 without the cell.
    Ekr::s32 fTokenPrice(Ekr::s32 row) { return static_cast<Ekr::s32>(fU32(row, "TokenPrice", 0)); }
    Ekr::s32 fTokenListPrice(Ekr::s32 row) { return static_cast<Ekr::s32>(fU32(row, "TokenListPrice", 0)); }
    Ekr::tStringPtr fOrviaRewardId(Ekr::s32 row) { return fString(row, "OrviaRewardId"); }
    Ekr::tFilePathPtr fStoreEkrmlPath(Ekr::s32 row) { return fPath(row, "StoreEkrmlPath"); }

private:
    tStorePeriod fPeriod(Ekr::s32 row, const char* start, const char* end);
};

// "StoreOfferCollections": one row per store page.
class tStoreOfferCollectionTable : public tStoreTable
{
public:
    explicit tStoreOfferCollectionTable(const Ekr::tResourcePtr& file);
};

// "StoreBlindBoxProducts".
class tStoreBlindBoxProductTable : public tStoreTable
{
public:
    explicit tStoreBlindBoxProductTable(const Ekr::tResourcePtr& file);
    Ekr::tDataTableList<Ekr::lip::tDataTableForeignKey> fSpecificRewards(Ekr::s32 row) { return fKeys(row, "SpecificRewards"); }
};

// "StoreTokenPackProducts".
class tStoreTokenPackProductTable : public tStoreTable
{
public:
    explicit tStoreTokenPackProductTable(const Ekr::tResourcePtr& file);
};

// "StoreHeroUnlockProducts".
class tStoreHeroUnlockProductTable : public tStoreTable
{
public:
    explicit tStoreHeroUnlockProductTable(const Ekr::tResourcePtr& file);
    bool fUnlockHero(Ekr::s32 row) { return fBool(row, "UnlockHero"); }
    Ekr::s32 fUnlockToLevel(Ekr::s32 row) { return fInt(row, "UnlockToLevel", 0); }
    Ekr::tDataTableList<Ekr::lip::tDataTableForeignKey> fUnlocks(Ekr::s32 row) { return fKeys(row, "Unlocks"); }
};

// The five tables of the store file.
struct tStoreTables
{
    Ekr::tRefCounterPtr<tStoreOfferTable> mOffers;
    tStoreTablePtr mCollections;
    tStoreTablePtr mBlindBoxes;
    tStoreTablePtr mTokenPacks;
    tStoreTablePtr mHeroUnlocks;

    static tStoreTables fFromFile(const Ekr::tResourcePtr& file);
};

// The store's clock, in seconds since 1970 (UTC); tests set their own.
namespace StoreClock
{
Ekr::s64 fNow();
void fSet(std::function<Ekr::s64()> clock);
} // namespace StoreClock

// A reward a blind box gives: a row of one of the hero's tables.
struct tStoreReward
{
    Ekr::s32 mTableIndex = -1;
    Ekr::tStringPtr mRow;
    bool operator==(const tStoreReward&) const = default;
};

// What the store asks of the player it sells to.
class tStoreCustomer
{
public:
    virtual ~tStoreCustomer() = default;
    // The hero's record in the player's profile; null when it has none.
    virtual tHeroRecord* fStoreHeroRecord(const Ekr::tStringPtr& hero) = 0;
    virtual bool fIsHeroLocked(const Ekr::tStringPtr& hero) = 0;
    // The index of the named table among the hero's data tables, -1 when absent; whether the
    // table at the index has the row.
    virtual Ekr::s32 fHeroTableIndex(const Ekr::tStringPtr& hero, const Ekr::tStringPtr& table) = 0;
    virtual bool fHeroTableHasRow(const Ekr::tStringPtr& hero, Ekr::s32 table, const Ekr::tStringPtr& row) = 0;
    // Blind boxes: the random rewards of the box size appended to the list; a reward listed as
    // unlocked; a box added to the opened boxes.
    virtual void fGenerateBlindBoxRewards(const Ekr::tStringPtr& hero, const Ekr::tStringPtr& boxSize,
                                          std::vector<tStoreReward>& rewards) = 0;
    virtual void fShowUnlockedReward(const Ekr::tStringPtr& hero, const tStoreReward& reward) = 0;
    virtual void fAddOpenedBox(const Ekr::tFilePathPtr& boxPath, const std::vector<tStoreReward>& rewards) = 0;
    // Hero unlocks: the hero reward queued, the hero's record unlocked, upgrades unlocked up to
    // the level, and one item unlocked (true when it was newly unlockable).
    virtual void fQueueHeroReward(const Ekr::tStringPtr& hero) = 0;
    virtual void fUnlockHero(const Ekr::tStringPtr& hero) = 0;
    virtual void fUnlockHeroUpgrades(const Ekr::tStringPtr& hero, Ekr::s32 toLevel) = 0;
    virtual bool fUnlockHeroItem(const Ekr::tStringPtr& hero, Ekr::s32 table, const Ekr::tStringPtr& row) = 0;
    virtual void fRecountHeroCollection() = 0;
    // Tokens: the balance, spending, and a token pack's tokens (earned, the displayed count
    // following the balance, the money display refreshed).
    virtual Ekr::u32 fStoreTokens() = 0;
    virtual bool fSpendStoreTokens(Ekr::u32 amount) = 0;
    virtual void fAddTokenPack(Ekr::u32 amount) = 0;
    virtual void fIncStat(const char* id, Ekr::f32 amount) = 0;
    // The hooks around a grant; the post-purchase step's answer is the grant's.
    virtual void fPreGrant(tStoreOffer& /*offer*/) {}
    virtual bool fOnOfferFulfilled(tStoreOffer& /*offer*/) { return true; }
    // Once an offer's products are granted (a purchase, a repeated transaction, a reward):
    // what the player shows of its heroes follows them.
    virtual void fOnProductsGranted() {}

    // Wallet telemetry; all of it does nothing without an online-services object.
    virtual bool fHasOnlineServices() = 0;
    struct tWalletRecord
    {
        Ekr::tStringPtr mItemId;
        Ekr::tStringPtr mVector;
        Ekr::tStringPtr mLocation;
        // Empty, with price 0, unless the offer has a known external price with a currency.
        std::string mCurrency;
        Ekr::f64 mPrice = 0.0;
        Ekr::f32 mSessionTime = 0.0f;
    };
    virtual void fOpenWalletTransaction(const tWalletRecord& record) = 0;
    // An item line (ignored with an empty string or without an open transaction).
    virtual void fAddWalletItem(const char* type, const Ekr::tStringPtr& id) = 0;
    virtual void fCloseWalletTransaction(bool succeeded) = 0;
    virtual void fDropWalletTransaction() = 0;
    virtual void fRecordLastPurchase(const Ekr::tStringPtr& analyticId, const Ekr::tStringPtr& row,
                                     Ekr::f32 sessionTime) = 0;
    virtual Ekr::f32 fSessionTotalTime() = 0;

    // The store's own needs: the offers cleared as seen (null without a profile), the granted
    // transaction keys, the save, the platform rewards, the money display, the web client and
    // whether the user has a platform account.
    virtual std::vector<Ekr::tStringPtr>* fClearedOffers() = 0;
    virtual std::vector<Ekr::u64>* fGrantedTransactionKeys() = 0;
    virtual void fSaveProfile() = 0;
    virtual void fUpdateOrviaRewards() = 0;
    virtual void fRefreshMoneyDisplay() = 0;
    virtual Client::tClient* fWebClient() = 0;
    virtual bool fHasPlatformAccount() = 0;
    // Real money: whether a platform transaction of the player is pending, and the creation of
    // one for the offer's external price: false when it cannot be made, else `posted` is told
    // its HTTP status once the creation ends (it may be at once).
    virtual bool fRealMoneyTransactionPending() = 0;
    virtual bool fPostPlatformTransaction(const Client::tOfferPricePtr& price,
                                          std::function<void(Ekr::s32)> posted) = 0;
};

// A product an offer grants: one row of its kind's table.
class tStoreProduct : public Ekr::tRefCounter
{
public:
    // The keys `fCast` compares by address.
    struct tTypeKey
    {
    };
    static const tTypeKey cProductKey;

    // Takes the table and looks the row name up (-1 when absent).
    void fSetRow(const Ekr::tStringPtr& rowName, const tStoreTablePtr& table);
    Ekr::s32 fRow() const noexcept { return mRow; }
    Ekr::tStringPtr fRowName() const;

    virtual tStoreProduct* fCast(const tTypeKey* key) { return key == &cProductKey ? this : nullptr; }
    virtual bool fIsCheckedForPlayer() const { return false; }
    virtual void fGrant(tStoreCustomer& player, bool purchased) = 0;
    virtual bool fCanGrantTo(tStoreCustomer& /*player*/) { return true; }
    virtual void fForEachResourcePath(const std::function<void(const Ekr::tFilePathPtr&)>& /*callback*/) {}

protected:
    // A (table name, row name) pair of the hero's tables that a grant may use: the table is
    // one of the hero's, its index is below 12, and the row is in it; -1 otherwise.
    static Ekr::s32 fUsableTable(tStoreCustomer& player, const Ekr::tStringPtr& hero,
                                 const std::pair<Ekr::tStringPtr, Ekr::tStringPtr>& pair);

    Ekr::s32 mRow = -1;
    tStoreTablePtr mTable;
};
using tStoreProductPtr = Ekr::tRefCounterPtr<tStoreProduct>;

class tBlindBoxProduct : public tStoreProduct
{
public:
    static const tTypeKey cKey;
    tStoreProduct* fCast(const tTypeKey* key) override { return key == &cKey ? this : tStoreProduct::fCast(key); }
    void fGrant(tStoreCustomer& player, bool purchased) override;
    void fForEachResourcePath(const std::function<void(const Ekr::tFilePathPtr&)>& callback) override
    {
        callback(fBoxEkrmlPath());
    }
    Ekr::tStringPtr fHeroIndex() const;
    Ekr::tStringPtr fBoxSize() const;
    Ekr::tFilePathPtr fBoxEkrmlPath() const;
    Ekr::tStringPtr fPurchaseAction() const;
};

class tTokenPackProduct : public tStoreProduct
{
public:
    static const tTypeKey cKey;
    tStoreProduct* fCast(const tTypeKey* key) override { return key == &cKey ? this : tStoreProduct::fCast(key); }
    void fGrant(tStoreCustomer& player, bool purchased) override;
    Ekr::s32 fCount() const;
};

class tHeroUnlockProduct : public tStoreProduct
{
public:
    static const tTypeKey cKey;
    tStoreProduct* fCast(const tTypeKey* key) override { return key == &cKey ? this : tStoreProduct::fCast(key); }
    bool fIsCheckedForPlayer() const override { return true; }
    void fGrant(tStoreCustomer& player, bool purchased) override;
    bool fCanGrantTo(tStoreCustomer& player) override;
    Ekr::tStringPtr fHeroIndex() const;
    bool fUnlockHero() const;
    Ekr::s32 fUnlockToLevel() const;
};

class tStoreOffer : public Ekr::tRefCounter
{
public:
    tStoreOffer() = default;
    // An offer shown without the store's tables (a store item's): a hero and a preview.
    tStoreOffer(Ekr::tStringPtr heroKey, Ekr::tFilePathPtr previewPath)
        : mHeroKey(std::move(heroKey)), mPreviewPath(std::move(previewPath))
    {
    }

    // Fills the offer from its row of "StoreOffers" (the tables' other members give the
    // products); the external price is the web client's record of "SteamOfferId".
    void fInit(Client::tClient* client, Ekr::s32 row, const tStoreTables& tables);

    Ekr::s32 fRow() const noexcept { return mRow; }
    Ekr::tStringPtr fRowName() const;
    Ekr::tLocalizedString fName() const;
    // The localisation key of "Name" (empty without one).
    Ekr::tStringPtr fNameKey() const;
    Ekr::tLocalizedString fDescription() const;
    Ekr::tFilePathPtr fPreviewPath() const;
    Ekr::tFilePathPtr fStoreEkrmlPath() const;
    Ekr::tFilePathPtr fFeaturedPath() const;
    Ekr::tFilePathPtr fSalesPath1() const;
    Ekr::tFilePathPtr fSalesPath2() const;
    Ekr::tLocalizedString fSalesText1() const;
    Ekr::tLocalizedString fSalesText2() const;
    // The key of the hero the offer shows; empty for none.
    Ekr::tStringPtr fHeroIndex() const;
    bool fHasHeroIndex() const { return !fHeroIndex().fEmpty(); }
    bool fNewByDefault() const;
    Ekr::tStringPtr fOrviaRewardId() const;
    Ekr::tStringPtr fAnalyticId() const;
    Ekr::tStringPtr fOfferCollection() const;
    std::vector<Ekr::tStringPtr> fUpsellOfferIds() const;

    // Prices: an external price counts once it is known.
    bool fHasExternalOffer() const;
    bool fHasTokenPrice() const { return fTokenPrice() != -1; }
    Ekr::s32 fTokenPrice() const;
    Ekr::tLocalizedString fDisplayPrice() const;
    Ekr::tLocalizedString fListPrice() const;
    const Client::tOfferPricePtr& fExternalOffer() const noexcept { return mExternalOffer; }

    // Availability: the window at load and some price now. Featured and on sale by the present
    // moment; availability to a player also asks its hero unlocks.
    bool fIsAvailable() const;
    bool fIsFeatured() const;
    bool fIsOnSale() const;
    bool fIsAvailableFor(tStoreCustomer* player) const;
    bool fIsFeaturedFor(tStoreCustomer* player) const;

    const std::vector<tStoreProductPtr>& fProducts() const noexcept { return mProducts; }
    void fCollectResourcePaths(const std::function<void(const Ekr::tFilePathPtr&)>& callback) const;

    // Grants: every product (or only those checked for players), as a reward, as a purchase
    // paid in tokens (nothing for an offer with an external price record), and as a completed
    // real-money transaction (each key grants once; a key seen before re-applies only the
    // hero unlocks).
    void fGrantProducts(tStoreCustomer& player, bool purchased, bool checkedOnly);
    void fGrantAsReward(tStoreCustomer& player) { fGrantProducts(player, false, false); }
    bool fGrant(tStoreCustomer& player);
    void fGrant(tStoreCustomer& player, Ekr::u64 transactionKey);
    void fForEachPurchaseAction(const std::function<void(const Ekr::tStringPtr&)>& callback) const;
    void fForEachUnlockedHero(const std::function<bool(const Ekr::tStringPtr&)>& callback) const;

    // The UI class "tStoreOffer".
    static void fExportFuiInterface();

private:
    Ekr::tLocalizedString mTokenPriceText;
    Ekr::tLocalizedString mTokenListPriceText;
    std::vector<tStoreProductPtr> mProducts;
    Client::tOfferPricePtr mExternalOffer;
    Ekr::s32 mRow = -1;
    bool mAvailableAtLoad = false;
    Ekr::tRefCounterPtr<tStoreOfferTable> mTable;
    // The offer of a store item without tables.
    Ekr::tStringPtr mHeroKey;
    Ekr::tFilePathPtr mPreviewPath;
};
using tStoreOfferPtr = Ekr::tRefCounterPtr<tStoreOffer>;
} // namespace Gav
