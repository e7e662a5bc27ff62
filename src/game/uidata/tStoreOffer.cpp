/*
 * Reads the store's tables and turns their rows into offers and products that can be shown, priced
 * and granted. tStoreTables::fFromFile opens the tables, tStoreOffer::fInit binds an offer to a
 * row and builds its products, and later getters read the row through the cached column lookup of
 * tStoreTable. A grant walks the offer's products, each of which acts on the player through
 * tStoreCustomer. Period checks share one replaceable clock. fInit must run before an offer has
 * products, a row or a price.
 */
#include "game/uidata/tStoreOffer.hpp"
#include "game/services/DevelopmentBuild.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tDateTime.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

// Tables ------------------------------------------------------------------------------------------
namespace
{
// Id 0 stands for no string and becomes the empty string; any other id is shared by its number
// without going through its text.
tStringPtr fOfferString(u32 id)
{
    return id != 0 ? tStringPtr(tStringPtr::fShareId(id)) : tStringPtr("");
}

// Queues the hero reward of a hero unlock even for a hero the player has.
tDevVarBool gForceHeroReward("Gameplay_EndGame_ForceHeroReward", false);

std::function<s64()>& fClock()
{
    static std::function<s64()> clock;
    return clock;
}

tStoreTable* fRaw(const tStoreTablePtr& table)
{
    return table.fGetRawPtr();
}
} // namespace

// A clock set through fSet wins over the system's UTC time. Setting an empty function brings the
// system time back.
s64 StoreClock::fNow()
{
    return fClock() ? fClock()() : Time::fUtcNow().fSeconds();
}

void StoreClock::fSet(std::function<s64()> clock)
{
    fClock() = std::move(clock);
}

// Space for the listed columns is reserved first, so the lookups in the loop do not regrow the
// cache.
tStoreTable::tStoreTable(const tResourcePtr& file, const char* tableName, std::initializer_list<const char*> columns)
    : tDataTableViewBase(file, tStringPtr(tableName))
{
    mColumns.reserve(columns.size());
    for (const char* column : columns)
    {
        fColumnIndex(column);
    }
}

// Finds a column in two steps: by the address of the name, which is cheap, then by its text. The
// address is kept in the cache, so callers must pass a string literal or another string that
// outlives the table.
s32 tStoreTable::fColumnIndex(const char* column)
{
    const lip::tDataTable& data = fTable();
    for (tCachedColumn& cached : mColumns)
    {
        // This compares pointers, not characters. Two equal literals at different addresses
        // therefore miss here and end up with an entry each.
        if (cached.mKey == column)
        {
            return cached.mCache.fIndex(data, cached.mName);
        }
    }
    // A name spelt in another place: found by its text and kept under this spelling too.
    tStringPtr name(column);
    for (const tCachedColumn& cached : mColumns)
    {
        if (cached.mName == name)
        {
            name = cached.mName;
            break;
        }
    }
    // The new entry starts with an empty index cache. It is read back through back() because
    // push_back may move the vector's storage.
    mColumns.push_back({column, name, {}});
    return mColumns.back().mCache.fIndex(data, mColumns.back().mName);
}

// Returns the whole column, not one cell, so the caller still indexes it with the row. The
// negative test comes before the unsigned cast, which would turn -1 into 4294967295.
const lip::tDataTableCellArray* tStoreTable::fCells(s32 row, const char* column)
{
    const s32 index = fColumnIndex(column);
    const lip::tDataTable& data = fTable();
    if (index < 0 || row < 0 || static_cast<u32>(row) >= data.fRowCount())
    {
        return nullptr;
    }
    return data.fColumn(index);
}

u32 tStoreTable::fRowCount()
{
    return fTable().fRowCount();
}

s32 tStoreTable::fRowIndex(const tStringPtr& name)
{
    return name.fEmpty() ? -1 : fTable().fRowIndex(name);
}

tStringPtr tStoreTable::fRowName(s32 row)
{
    return row >= 0 && static_cast<u32>(row) < fRowCount() ? fTable().fRowName(static_cast<u32>(row)) : tStringPtr("");
}

tStringPtr tStoreTable::fString(s32 row, const char* column)
{
    const lip::tDataTableCellArray* cells = fCells(row, column);
    return cells != nullptr ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr("");
}

tFilePathPtr tStoreTable::fPath(s32 row, const char* column)
{
    const lip::tDataTableCellArray* cells = fCells(row, column);
    return cells != nullptr ? cells->fReadFilePathPtr(static_cast<u32>(row)) : tFilePathPtr();
}

// Tries the cell as an integer, then as a float rounded to an integer. With no cell, value still
// holds missing, so the first return covers that case as well.
s32 tStoreTable::fInt(s32 row, const char* column, s32 missing)
{
    const lip::tDataTableCellArray* cells = fCells(row, column);
    s32 value = missing;
    f32 number = 0.0f;
    if (cells == nullptr || cells->fReadAs(static_cast<u32>(row), value))
    {
        return value;
    }
    return cells->fReadAs(static_cast<u32>(row), number) ? fRoundCellToInt(number) : missing;
}

// A 64-bit cell holding 4294967301 comes back as 5. A cell of 4294967295 stays as it is and turns
// into -1 when fTokenPrice casts it to a signed number.
u32 tStoreTable::fU32(s32 row, const char* column, u32 missing)
{
    const lip::tDataTableCellArray* cells = fCells(row, column);
    u32 value = missing;
    u64 wide = 0;
    if (cells == nullptr || cells->fReadAs(static_cast<u32>(row), value))
    {
        return value;
    }
    return cells->fReadAs(static_cast<u32>(row), wide) ? static_cast<u32>(wide) : missing;
}

tDataTableList<lip::tDataTableForeignKey> tStoreTable::fKeys(s32 row, const char* column)
{
    const lip::tDataTableCellArray* cells = fCells(row, column);
    tDataTableList<lip::tDataTableForeignKey> keys;
    if (cells == nullptr || !cells->fReadAs(static_cast<u32>(row), keys))
    {
        return {};
    }
    return keys;
}

s64 tStoreTable::fBigInt(s32 row, const char* column)
{
    const lip::tDataTableCellArray* cells = fCells(row, column);
    s64 value = 0;
    f64 number = 0.0;
    if (cells == nullptr || cells->fReadAs(static_cast<u32>(row), value))
    {
        return value;
    }
    // Big numbers are stored as 64-bit floats; one beyond the 64-bit integers reads as none.
    if (!cells->fReadAs(static_cast<u32>(row), number) || !(number > -9.2e18 && number < 9.2e18))
    {
        return 0;
    }
    return static_cast<s64>(number);
}

bool tStoreTable::fBool(s32 row, const char* column)
{
    const lip::tDataTableCellArray* cells = fCells(row, column);
    return cells != nullptr && cells->fReadBool(static_cast<u32>(row));
}

// Accepts either a list of strings or a list of foreign keys, of which only the row names are
// kept. A missing column or row falls through to fKeys, which gives an empty list.
std::vector<tStringPtr> tStoreTable::fStrings(s32 row, const char* column)
{
    std::vector<tStringPtr> names;
    const lip::tDataTableCellArray* cells = fCells(row, column);
    tDataTableList<lip::Str> texts;
    if (cells != nullptr && cells->fReadAs(static_cast<u32>(row), texts))
    {
        for (const lip::Str& text : texts)
        {
            names.push_back(fOfferString(text.fId()));
        }
    }
    else
    {
        // A list of keys: the rows they name.
        for (const lip::tDataTableForeignKey& key : fKeys(row, column))
        {
            names.push_back(fOfferString(key.RowKey.fId()));
        }
    }
    return names;
}

std::vector<std::pair<tStringPtr, tStringPtr>> tStoreTable::fPairs(s32 row, const char* column)
{
    std::vector<std::pair<tStringPtr, tStringPtr>> pairs;
    for (const lip::tDataTableForeignKey& key : fKeys(row, column))
    {
        pairs.emplace_back(fOfferString(key.TableKey.TableId.fId()), fOfferString(key.RowKey.fId()));
    }
    return pairs;
}

tLocalizedString tStoreTable::fText(s32 row, const char* column)
{
    const tStringPtr key = fString(row, column);
    return key.fEmpty() ? tLocalizedString::fEmptyString() : tLocMgr::fInstance().fLocString(key);
}

// Only a negative row is caught here; fPeriod rules out rows past the end before it calls. An
// unreadable cell gives missing, just as an absent column does.
s64 tStoreTable::fDate(s32 row, const char* column, s64 missing)
{
    const s32 index = fColumnIndex(column);
    const lip::tDataTable& data = fTable();
    const lip::tDataTableCellArray* cells = index >= 0 ? data.fColumn(index) : nullptr;
    tDateTime cell;
    if (cells == nullptr)
    {
        return missing;
    }
    return row >= 0 && cells->fReadAs(static_cast<u32>(row), cell) ? cell.mTime : missing;
}

tStoreOfferTable::tStoreOfferTable(const tResourcePtr& file)
    : tStoreTable(file, "StoreOffers",
                  {"HeroIndex", "OfferCollection", "UpsellOfferIds", "BlindBoxProducts", "UnlockProducts",
                   "TokenPackProducts", "DisplayPrice", "DisplayListPrice", "TokenPrice", "TokenListPrice",
                   "SteamOfferId", "PS4OfferId", "XBOOfferId", "OrviaRewardId", "AnalyticId", "AvailableStart",
                   "AvailableEnd", "Name", "Description", "PreviewPath", "StoreEkrmlPath", "SalesStartDate",
                   "SalesEndDate", "SalesText1", "SalesText2", "SalesPath1", "SalesPath2", "NewByDefault",
                   "FeaturedStartDate", "FeaturedEndDate", "FeaturedPath"})
{
}

tStorePeriod tStoreOfferTable::fPeriod(s32 row, const char* start, const char* end)
{
    // Without this test a row of -1 would read both dates as now, and an offer that does not exist
    // would get the period {now, now} instead of one that holds no time.
    if (row < 0 || static_cast<u32>(row) >= fRowCount())
    {
        return cEmptyStorePeriod;
    }
    // The clock is read once, so that two absent dates give the same second at both ends.
    const s64 now = StoreClock::fNow();
    return {fDate(row, start, now), fDate(row, end, now)};
}

tStorePeriod tStoreOfferTable::fAvailablePeriod(s32 row)
{
    return fPeriod(row, "AvailableStart", "AvailableEnd");
}

tStorePeriod tStoreOfferTable::fSalePeriod(s32 row)
{
    return fPeriod(row, "SalesStartDate", "SalesEndDate");
}

bool tStoreOfferTable::fIsFeaturedNow(s32 row)
{
    return fPeriodContains(fPeriod(row, "FeaturedStartDate", "FeaturedEndDate"), StoreClock::fNow());
}

tStoreOfferCollectionTable::tStoreOfferCollectionTable(const tResourcePtr& file)
    : tStoreTable(file, "StoreOfferCollections", {"Name", "PreviewPath", "Sections"})
{
}

tStoreBlindBoxProductTable::tStoreBlindBoxProductTable(const tResourcePtr& file)
    : tStoreTable(file, "StoreBlindBoxProducts",
                  {"HeroIndex", "BoxSize", "BoxEkrmlPath", "OnPurchaseOrviaAction", "SpecificRewards"})
{
}

tStoreTokenPackProductTable::tStoreTokenPackProductTable(const tResourcePtr& file)
    : tStoreTable(file, "StoreTokenPackProducts", {"Count"})
{
}

tStoreHeroUnlockProductTable::tStoreHeroUnlockProductTable(const tResourcePtr& file)
    : tStoreTable(file, "StoreHeroUnlockProducts", {"HeroIndex", "UnlockHero", "UnlockToLevel", "Unlocks"})
{
}

tStoreTables tStoreTables::fFromFile(const tResourcePtr& file)
{
    tStoreTables tables;
    tables.mOffers = Ekr::tRefCounterPtr<tStoreOfferTable>(new tStoreOfferTable(file));
    tables.mCollections = tStoreTablePtr(new tStoreOfferCollectionTable(file));
    tables.mBlindBoxes = tStoreTablePtr(new tStoreBlindBoxProductTable(file));
    tables.mTokenPacks = tStoreTablePtr(new tStoreTokenPackProductTable(file));
    tables.mHeroUnlocks = tStoreTablePtr(new tStoreHeroUnlockProductTable(file));
    return tables;
}

// Products ----------------------------------------------------------------------------------------
const tStoreProduct::tTypeKey tStoreProduct::cProductKey{};
// The keys have no content; what matters is that separate objects have different addresses, which
// is what fCast compares.
const tStoreProduct::tTypeKey tBlindBoxProduct::cKey{};
const tStoreProduct::tTypeKey tTokenPackProduct::cKey{};
const tStoreProduct::tTypeKey tHeroUnlockProduct::cKey{};

// An unknown name or a null table leaves the row at -1. The product stays usable, but its getters
// then return empty values.
void tStoreProduct::fSetRow(const tStringPtr& rowName, const tStoreTablePtr& table)
{
    mTable = table;
    mRow = mTable ? mTable->fRowIndex(rowName) : -1;
}

tStringPtr tStoreProduct::fRowName() const
{
    return mTable ? mTable->fRowName(mRow) : tStringPtr("");
}

// The index is checked before the row is asked for, so fHeroTableHasRow is never called with -1 or
// with 12 and above. An index of 11 passes if the row exists; 12 gives -1.
s32 tStoreProduct::fUsableTable(tStoreCustomer& player, const tStringPtr& hero,
                                const std::pair<tStringPtr, tStringPtr>& pair)
{
    const s32 table = player.fHeroTableIndex(hero, pair.first);
    return table >= 0 && table < 12 && player.fHeroTableHasRow(hero, table, pair.second) ? table : -1;
}

// Reads one cell of the product's row, or gives the first argument when there is no table. The
// reader call is evaluated only when the table is set.
#define GAV_CELL(kind, reader, ...) (mTable ? fRaw(mTable)->reader(mRow, __VA_ARGS__) : kind)

tStringPtr tBlindBoxProduct::fHeroIndex() const
{
    return GAV_CELL(tStringPtr(""), fString, "HeroIndex");
}
tStringPtr tBlindBoxProduct::fBoxSize() const
{
    return GAV_CELL(tStringPtr(""), fString, "BoxSize");
}
tFilePathPtr tBlindBoxProduct::fBoxEkrmlPath() const
{
    return GAV_CELL(tFilePathPtr(), fPath, "BoxEkrmlPath");
}
tStringPtr tBlindBoxProduct::fPurchaseAction() const
{
    return GAV_CELL(tStringPtr(""), fString, "OnPurchaseOrviaAction");
}

// Collects the fixed rewards, lets the player append the random ones, shows them all and records
// the opened box. The purchase statistic counts only purchases, while the wallet item is added for
// rewards too.
void tBlindBoxProduct::fGrant(tStoreCustomer& player, bool purchased)
{
    const tStringPtr hero = fHeroIndex();
    // A player without a record for the hero gets nothing at all: no rewards, no opened box, no
    // statistic and no wallet item.
    if (hero.fEmpty() || player.fStoreHeroRecord(hero) == nullptr)
    {
        return;
    }
    std::vector<tStoreReward> rewards;
    if (mTable)
    {
        for (const auto& pair : mTable->fPairs(mRow, "SpecificRewards"))
        {
            const s32 table = fUsableTable(player, hero, pair);
            if (table >= 0)
            {
                rewards.push_back({table, pair.second});
            }
        }
    }
    // The fixed rewards are already in the list at this point, so the generator can see them while
    // it adds its own.
    player.fGenerateBlindBoxRewards(hero, fBoxSize(), rewards);
    for (const tStoreReward& reward : rewards)
    {
        player.fShowUnlockedReward(hero, reward);
    }
    player.fAddOpenedBox(fBoxEkrmlPath(), rewards);
    if (purchased)
    {
        player.fIncStat("SESSION_STATS_BLIND_BOXES_PURCHASED", 1.0f);
    }
    player.fAddWalletItem("WalletItemType_BlindBox", fRowName());
}

s32 tTokenPackProduct::fCount() const
{
    return GAV_CELL(0, fInt, "Count", 0);
}

void tTokenPackProduct::fGrant(tStoreCustomer& player, bool)
{
    const s32 count = fCount();
    // A negative count must become 0 before the cast; -5 would otherwise turn into 4294967291
    // tokens.
    player.fAddTokenPack(count > 0 ? static_cast<u32>(count) : 0u);
    player.fAddWalletItem("WalletItemType_TokenPack", fRowName());
}

tStringPtr tHeroUnlockProduct::fHeroIndex() const
{
    return GAV_CELL(tStringPtr(""), fString, "HeroIndex");
}
bool tHeroUnlockProduct::fUnlockHero() const
{
    return GAV_CELL(false, fBool, "UnlockHero");
}
s32 tHeroUnlockProduct::fUnlockToLevel() const
{
    return GAV_CELL(0, fInt, "UnlockToLevel", 0);
}

// Unlocks the hero, its upgrades up to a level and the listed items, and remembers whether the
// hero or an item was new.
void tHeroUnlockProduct::fGrant(tStoreCustomer& player, bool)
{
    const tStringPtr hero = fHeroIndex();
    if (hero.fEmpty() || player.fStoreHeroRecord(hero) == nullptr)
    {
        return;
    }
    bool changed = false;
    if (fUnlockHero())
    {
        // The lock has to be read before fUnlockHero below, which changes what this question asks
        // about.
        const bool locked = player.fIsHeroLocked(hero);
        changed = locked;
        // The forcing switch acts in development builds only.
        if (locked || (fDevelopmentBuild() && gForceHeroReward))
        {
            player.fQueueHeroReward(hero);
        }
        player.fUnlockHero(hero);
    }
    // Runs whether or not the hero itself is unlocked, and does not set changed.
    player.fUnlockHeroUpgrades(hero, fUnlockToLevel());
    if (mTable)
    {
        for (const auto& pair : mTable->fPairs(mRow, "Unlocks"))
        {
            const s32 table = fUsableTable(player, hero, pair);
            if (table >= 0 && player.fUnlockHeroItem(hero, table, pair.second))
            {
                changed = true;
            }
        }
    }
    // A repeated grant that unlocks no new hero or item skips the recount and adds no further
    // wallet line. Upgrades alone do not count as a change either.
    if (changed)
    {
        player.fRecountHeroCollection();
        player.fAddWalletItem("WalletItemType_HeroUnlock", fRowName());
    }
}

// A product that unlocks the hero is refused once the player has that hero. One that brings only
// upgrades or items can be granted again and again, as long as the player has a record for the
// hero.
bool tHeroUnlockProduct::fCanGrantTo(tStoreCustomer& player)
{
    const tStringPtr hero = fHeroIndex();
    if (hero.fEmpty() || player.fStoreHeroRecord(hero) == nullptr)
    {
        return false;
    }
    return fUnlockHero() ? player.fIsHeroLocked(hero) : true;
}

// Offers ------------------------------------------------------------------------------------------
namespace
{
tLocalizedString fTokenText(s32 tokens)
{
    tLocalizedString text = tLocMgr::fInstance().fLocString(tStringPtr("Token_Price"));
    text.fReplace("Price", tLocalizedString::fFromInt(tokens));
    return text;
}

// A name without a row still adds a product, with row -1, so the list has one entry for each name.
template <typename tProduct>
void fAddProducts(std::vector<tStoreProductPtr>& products, const std::vector<tStringPtr>& names,
                  const tStoreTablePtr& table)
{
    for (const tStringPtr& name : names)
    {
        tStoreProductPtr product(new tProduct);
        product->fSetRow(name, table);
        products.push_back(std::move(product));
    }
}
} // namespace

#define GAV_OFFER_CELL(kind, reader, ...) (mTable ? mTable->reader(mRow, __VA_ARGS__) : kind)

// Can be run again for another row: the price texts, products, external price and availability are
// all replaced. The row and table are set first because fHasTokenPrice and the readers below go
// through them.
void tStoreOffer::fInit(Client::tClient* client, s32 row, const tStoreTables& tables)
{
    mRow = row;
    mTable = tables.mOffers;
    if (fHasTokenPrice())
    {
        mTokenPriceText = fTokenText(fTokenPrice());
        mTokenListPriceText = fTokenText(mTable ? mTable->fTokenListPrice(mRow) : 0);
    }
    else
    {
        mTokenPriceText = tLocalizedString();
        mTokenListPriceText = tLocalizedString();
    }
    mProducts.clear();
    if (mTable)
    {
        // The order of these calls is the order in which products are granted later: blind boxes,
        // token packs, hero unlocks.
        fAddProducts<tBlindBoxProduct>(mProducts, mTable->fStrings(mRow, "BlindBoxProducts"), tables.mBlindBoxes);
        fAddProducts<tTokenPackProduct>(mProducts, mTable->fStrings(mRow, "TokenPackProducts"), tables.mTokenPacks);
        fAddProducts<tHeroUnlockProduct>(mProducts, mTable->fStrings(mRow, "UnlockProducts"), tables.mHeroUnlocks);
    }
    // Released before the id is tested, so a row without an external id does not keep the price of
    // the row before it.
    mExternalOffer.fRelease();
    const s64 key = mTable ? static_cast<s64>(mTable->fSteamOfferId(mRow)) : 0;
    if (key != 0)
    {
        mExternalOffer = Client::tOfferPrice::fForOffer(client, key);
    }
    // Decided once. If the window opens at second 2000 and this runs at 1900, the offer stays
    // unavailable until fInit runs again at 2000 or later.
    mAvailableAtLoad = mTable && fPeriodContains(mTable->fAvailablePeriod(mRow), StoreClock::fNow());
}


tStringPtr tStoreOffer::fRowName() const
{
    return mTable ? mTable->fRowName(mRow) : tStringPtr("");
}
tLocalizedString tStoreOffer::fName() const
{
    return GAV_OFFER_CELL(tLocalizedString(), fText, "Name");
}
tStringPtr tStoreOffer::fNameKey() const
{
    return GAV_OFFER_CELL(tStringPtr(), fString, "Name");
}
tLocalizedString tStoreOffer::fDescription() const
{
    return GAV_OFFER_CELL(tLocalizedString(), fText, "Description");
}
tFilePathPtr tStoreOffer::fPreviewPath() const
{
    // Without a table the path given to the constructor is shown; fHeroIndex falls back to the
    // constructor's hero key in the same way.
    return GAV_OFFER_CELL(mPreviewPath, fPath, "PreviewPath");
}
tFilePathPtr tStoreOffer::fStoreEkrmlPath() const
{
    return mTable ? mTable->fStoreEkrmlPath(mRow) : tFilePathPtr();
}
tFilePathPtr tStoreOffer::fFeaturedPath() const
{
    return GAV_OFFER_CELL(tFilePathPtr(), fPath, "FeaturedPath");
}
tFilePathPtr tStoreOffer::fSalesPath1() const
{
    return GAV_OFFER_CELL(tFilePathPtr(), fPath, "SalesPath1");
}
tFilePathPtr tStoreOffer::fSalesPath2() const
{
    return GAV_OFFER_CELL(tFilePathPtr(), fPath, "SalesPath2");
}
tLocalizedString tStoreOffer::fSalesText1() const
{
    return GAV_OFFER_CELL(tLocalizedString(), fText, "SalesText1");
}
tLocalizedString tStoreOffer::fSalesText2() const
{
    return GAV_OFFER_CELL(tLocalizedString(), fText, "SalesText2");
}
tStringPtr tStoreOffer::fHeroIndex() const
{
    return GAV_OFFER_CELL(mHeroKey, fString, "HeroIndex");
}
bool tStoreOffer::fNewByDefault() const
{
    return GAV_OFFER_CELL(false, fBool, "NewByDefault");
}
tStringPtr tStoreOffer::fOrviaRewardId() const
{
    return mTable ? mTable->fOrviaRewardId(mRow) : tStringPtr("");
}
tStringPtr tStoreOffer::fAnalyticId() const
{
    return GAV_OFFER_CELL(tStringPtr(""), fString, "AnalyticId");
}
tStringPtr tStoreOffer::fOfferCollection() const
{
    return GAV_OFFER_CELL(tStringPtr(""), fString, "OfferCollection");
}
std::vector<tStringPtr> tStoreOffer::fUpsellOfferIds() const
{
    return mTable ? mTable->fStrings(mRow, "UpsellOfferIds") : std::vector<tStringPtr>();
}
s32 tStoreOffer::fTokenPrice() const
{
    // No table means -1, which is no token price. A row whose cell is absent reads as 0 instead,
    // and fHasTokenPrice counts that as a price.
    return mTable ? mTable->fTokenPrice(mRow) : -1;
}

bool tStoreOffer::fHasExternalOffer() const
{
    // The record can exist before its price is known, so both the pointer and the priced flag are
    // tested.
    return mExternalOffer && (mExternalOffer->fFlags() & Client::tOfferPrice::cFlagPriced) != 0;
}

// A known external price comes first, then the token text made in fInit, then the row's own text.
// fListPrice follows the same order.
tLocalizedString tStoreOffer::fDisplayPrice() const
{
    if (fHasExternalOffer())
    {
        return mExternalOffer->fDisplayPrice();
    }
    if (fHasTokenPrice())
    {
        return mTokenPriceText;
    }
    return GAV_OFFER_CELL(tLocalizedString(), fText, "DisplayPrice");
}

tLocalizedString tStoreOffer::fListPrice() const
{
    if (fHasExternalOffer())
    {
        return mExternalOffer->fDisplayListPrice();
    }
    if (fHasTokenPrice())
    {
        return mTokenListPriceText;
    }
    return GAV_OFFER_CELL(tLocalizedString(), fText, "DisplayListPrice");
}

bool tStoreOffer::fIsAvailable() const
{
    return mAvailableAtLoad && (fHasTokenPrice() || fHasExternalOffer());
}

bool tStoreOffer::fIsFeatured() const
{
    // mTable needs no test of its own: fIsAvailable is true only if fInit found a table, and it is
    // evaluated first.
    return fIsAvailable() && mTable->fIsFeaturedNow(mRow);
}

bool tStoreOffer::fIsOnSale() const
{
    return mTable && fPeriodContains(mTable->fSalePeriod(mRow), StoreClock::fNow());
}

bool tStoreOffer::fIsAvailableFor(tStoreCustomer* player) const
{
    if (player == nullptr || !fIsAvailable())
    {
        return false;
    }
    // Products that are not checked for players never block an offer, and an offer without
    // products passes.
    return std::all_of(mProducts.begin(), mProducts.end(),
                       [player](const tStoreProductPtr& product)
                       { return !product->fIsCheckedForPlayer() || product->fCanGrantTo(*player); });
}

bool tStoreOffer::fIsFeaturedFor(tStoreCustomer* player) const
{
    return mTable && mTable->fIsFeaturedNow(mRow) && fIsAvailableFor(player);
}

void tStoreOffer::fCollectResourcePaths(const std::function<void(const tFilePathPtr&)>& callback) const
{
    callback(fPreviewPath());
    callback(fStoreEkrmlPath());
    for (const tStoreProductPtr& product : mProducts)
    {
        product->fForEachResourcePath(callback);
    }
}

// The closing hook runs once after all products, even when checkedOnly skipped every one of them.
void tStoreOffer::fGrantProducts(tStoreCustomer& player, bool purchased, bool checkedOnly)
{
    for (const tStoreProductPtr& product : mProducts)
    {
        if (!checkedOnly || product->fIsCheckedForPlayer())
        {
            product->fGrant(player, purchased);
        }
    }
    player.fOnProductsGranted();
}

// Refuses as soon as an external record exists, even one whose price is not known yet. Otherwise
// the answer is that of fOnOfferFulfilled.
bool tStoreOffer::fGrant(tStoreCustomer& player)
{
    if (mExternalOffer)
    {
        return false;
    }
    player.fPreGrant(*this);
    fGrantProducts(player, true, false);
    return player.fOnOfferFulfilled(*this);
}

// Grants for a finished transaction; key 0 does nothing. With 7 already in the key list, key 7
// re-applies only the checked products, while key 9 is added to the list and grants everything.
void tStoreOffer::fGrant(tStoreCustomer& player, u64 transactionKey)
{
    if (transactionKey == 0)
    {
        return;
    }
    bool fresh = true;
    // Without a key list there is nothing to compare with, and the transaction counts as fresh.
    if (std::vector<u64>* const keys = player.fGrantedTransactionKeys())
    {
        fresh = std::find(keys->begin(), keys->end(), transactionKey) == keys->end();
        if (fresh)
        {
            keys->push_back(transactionKey);
        }
    }
    const tStringPtr analyticId = fAnalyticId();
    // The last purchase is recorded for a repeated key as well, but only if the offer has an
    // analytic id.
    if (!analyticId.fEmpty())
    {
        player.fRecordLastPurchase(analyticId, fRowName(), player.fSessionTotalTime());
    }
    if (fresh)
    {
        player.fPreGrant(*this);
        fGrantProducts(player, true, false);
        player.fOnOfferFulfilled(*this);
    }
    else
    {
        fGrantProducts(player, true, true);
    }
}

void tStoreOffer::fForEachPurchaseAction(const std::function<void(const tStringPtr&)>& callback) const
{
    for (const tStoreProductPtr& product : mProducts)
    {
        // The static_cast relies on fCast, which returns null for any product that does not know
        // the blind box key.
        if (auto* const box = static_cast<tBlindBoxProduct*>(product->fCast(&tBlindBoxProduct::cKey)))
        {
            const tStringPtr action = box->fPurchaseAction();
            if (!action.fEmpty())
            {
                callback(action);
            }
        }
    }
}

// Visits the products that unlock a hero until the callback returns true. Products that only bring
// upgrades or items are passed over.
void tStoreOffer::fForEachUnlockedHero(const std::function<bool(const tStringPtr&)>& callback) const
{
    for (const tStoreProductPtr& product : mProducts)
    {
        auto* const unlock = static_cast<tHeroUnlockProduct*>(product->fCast(&tHeroUnlockProduct::cKey));
        if (unlock != nullptr && unlock->fUnlockHero() && callback(unlock->fHeroIndex()))
        {
            return;
        }
    }
}
} // namespace Gav
