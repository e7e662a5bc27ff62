/*
 * Carries the store's side of a local player: purchases go into tStore, which calls back through
 * the tStoreCustomer overrides to hand out goods, move tokens and record telemetry. Hero questions
 * go through one lookup in the user profile, while box draws reach the same profile through a
 * short-lived tStoreBoxOwner. The rewards of the last generated box are kept so that a later
 * display call can find their icons. Two requests run asynchronously, the clan name input and the
 * platform transaction; each is held in a member that doubles as its busy flag until its
 * completion handler clears it.
 */
#include "game/player/tPlayerStore.hpp"

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHeroHost.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroTableRef.hpp"
#include "game/webbackend/store/tSteamPurchase.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

#include <charconv>
#include <string_view>

namespace Gav
{
using Ekr::s32;
using Ekr::tStringPtr;
using Ekr::u32;

// In tPlayer, mStore is the tPlayerStore, and its fStore() yields the tStore inside it; within
// tPlayerStore the same member name is the tStore itself.
tStore* tPlayer::fStore() const noexcept
{
    return &mStore->fStore();
}

// Gives the offer directly through fGrantAsReward, without passing through the store's fPurchase.
// An empty key returns silently, while a key that matches no offer is logged, so only the second
// case shows up as a data mistake.
void tPlayer::fGrantLevelReward(const tStringPtr& offerKey)
{
    if (offerKey.fEmpty())
    {
        return;
    }
    tStoreOffer* const offer = mStore->fStore().fFindStoreOffer(offerKey);
    if (offer == nullptr)
    {
        Ekr::fLogPrint(Ekr::LOG_GROUP_NONE,
                       "Warning: the level's reward offer %s is not in the store; nothing is given.\n",
                       offerKey.fCStr());
        return;
    }
    // The tPlayerStore is passed as the customer, so whatever the offer grants arrives through the
    // overrides below.
    offer->fGrantAsReward(*mStore);
    // Logged after the grant so that the token count printed includes what the offer added.
    Ekr::fLogPrint(Ekr::LOG_GROUP_NONE,
                   "Level won again: its reward offer %s is given; the player's tokens: %u.\n",
                   offerKey.fCStr(), static_cast<unsigned>(fGetUserProfile()->fTokens()));
}

void tPlayer::fStartContentPackageUpdate()
{
    // Counts every call, whatever becomes of the request made next.
    ++mContentUpdates;
    mStore->fContentUpdate().fRequestContentUpdate();
}

// Members are initialised in the order the class declares them, so while the tStore constructor
// runs with this pointer only mPlayer is set. That constructor may keep the customer but must not
// call overrides that use the later members.
tPlayerStore::tPlayerStore(tPlayer& player)
    : mPlayer(player), mStore(new tStore(this)), mContentUpdate(player)
{
    // The slots are bound once here and connected anew for each request; the completion handlers
    // disconnect them but leave the binding in place.
    mPostedSlot.fBind<&tPlayerStore::fOnTransactionPosted>(this);
    mClanInputSlot.fBind<&tPlayerStore::fOnClanNameEntered>(this);
}

// Both slots are cut first, so a request that outlives this object cannot call a handler on it,
// nor on members already being destroyed.
tPlayerStore::~tPlayerStore()
{
    mPostedSlot.fDisconnectAll();
    mClanInputSlot.fDisconnectAll();
}

// True means only that the question was put to the player. The answer arrives later in
// fOnClanNameEntered, which reports to the player.
bool tPlayerStore::fRequestSetClan()
{
    Client::tClient* const client = mPlayer.fWebClient();
    // A held mClanInput means an earlier question is still open; starting a second would replace
    // the request whose completion is awaited.
    if (client == nullptr || mClanInput)
    {
        return false;
    }
    const Ekr::tLocalizedString title =
        Ekr::tLocMgr::fInstance().fLocString(tStringPtr("Menus_SetClan_InputTitle"));
    mClanInput = Client::fRequestTextInput(client, cClanNameLength, std::u16string(title.fView()));
    if (!mClanInput)
    {
        return false;
    }
    mClanInput->fCompletion().fConnect(&mClanInputSlot);
    return true;
}

void tPlayerStore::fOnClanNameEntered(Client::tRequestBase* request)
{
    // Only the input currently held is answered, so a completion from any other request leaves the
    // state untouched.
    if (!mClanInput || request != mClanInput.fGetRawPtr())
    {
        return;
    }
    mClanInputSlot.fDisconnectAll();
    // Moving the request into a local keeps it alive for the reads below while mClanInput is
    // already empty. The player's completion step may therefore ask for a name again through
    // fRequestSetClan without being refused as busy.
    const Client::tTextInputPtr input = std::move(mClanInput);
    mClanInput = {};
    // A name the backend refused is an error; a cancelled input (204) names nothing.
    Client::tClanReply reply;
    reply.mHttpStatus = input->fHttpStatus();
    // Both conditions are needed. Status 200 gives no error and a name; 204 with nothing invalid
    // gives no error and an empty name; another status with an invalid entry gives an error. A
    // failed status with nothing marked invalid is also passed on without the error flag, so the
    // receiver has to look at mHttpStatus as well.
    reply.mError = reply.mHttpStatus != 200 && input->fAnyInvalid();
    if (reply.mHttpStatus == 200)
    {
        reply.mClanName = Ekr::StringUtil::fWideToUtf8(input->fText());
    }
    mPlayer.fOnClanOperationComplete(reply);
}

void tPlayerStore::fLoadStoreTables(const Ekr::tResourcePtr& file)
{
    if (file)
    {
        // The tables must be in the store before the rebuild, because the rebuilt hero items read
        // their offers from it.
        mStore->fLoad(tStoreTables::fFromFile(file));
        // The hero items carry the store's offers for locked heroes.
        mPlayer.fRebuildData();
    }
}

// Turns the two indices into a row name and goes on through fPurchaseStoreOfferByID, so both ways
// of buying obey the same purchase rules.
bool tPlayerStore::fPurchaseStoreOffer(s32 collection, s32 index)
{
    const tStoreOfferCollection* const found = mStore->fOfferCollection(collection);
    const tStoreOffer* const offer = found != nullptr ? found->fOffer(index) : nullptr;
    return offer != nullptr && fPurchaseStoreOfferByID(offer->fRowName());
}

bool tPlayerStore::fPurchaseStoreOfferByID(const tStringPtr& rowName)
{
    return mStore->fPurchase(rowName);
}

// The single lookup behind the hero overrides. The player must have a user profile by then;
// callers test the returned record for null, not the profile.
tHeroRecord* tPlayerStore::fStoreHeroRecord(const tStringPtr& hero)
{
    return mPlayer.fGetUserProfile()->fHeroRecord(hero);
}

// A hero without a record counts as locked, so an unknown key is never taken for an owned hero.
bool tPlayerStore::fIsHeroLocked(const tStringPtr& hero)
{
    const tHeroRecord* const record = fStoreHeroRecord(hero);
    return record == nullptr || record->fIsLocked();
}

// Gives -1 when the hero has no record or its record has no data file. The index is the form in
// which fHeroTableHasRow and fUnlockHeroItem take a table.
s32 tPlayerStore::fHeroTableIndex(const tStringPtr& hero, const tStringPtr& table)
{
    const tHeroRecord* const record = fStoreHeroRecord(hero);
    const Ekr::lip::tDataTableFile* const file = record != nullptr ? record->fConfig().fDataFile() : nullptr;
    return file != nullptr ? file->fFindTableIndex(table) : -1;
}

bool tPlayerStore::fHeroTableHasRow(const tStringPtr& hero, s32 table, const tStringPtr& row)
{
    const tHeroRecord* const record = fStoreHeroRecord(hero);
    const Ekr::lip::tDataTableFile* const file = record != nullptr ? record->fConfig().fDataFile() : nullptr;
    const Ekr::lip::tDataTable* const found = file != nullptr ? file->fTable(table) : nullptr;
    // Row 0 is a valid row, hence the test against 0 and not for a nonzero index.
    return found != nullptr && found->fRowIndex(row) >= 0;
}

namespace
{
// A box opened through the store: the player's heroes and their records, unlocks through the
// store's own path, duplicates paid in purchased tokens.
class tStoreBoxOwner final : public tBlindBoxOwner
{
public:
    // Holds references only, so it must not outlive the store or the profile; the callers build it
    // on the stack for a single draw.
    tStoreBoxOwner(tPlayerStore& store, tUserProfile& profile) : mStore(store), mProfile(profile) {}

    std::vector<tStringPtr> fBlindBoxHeroes() override
    {
        std::vector<tStringPtr> heroes;
        mProfile.fForEachHeroRecord(
            [&heroes](tHeroRecord& record)
            {
                // Locked heroes are left out, and so are records whose config has no hero key,
                // since an empty key could not be looked up again in fBlindBoxHeroRecord.
                if (!record.fIsLocked() && !record.fConfig().fHeroKey().fEmpty())
                {
                    heroes.push_back(record.fConfig().fHeroKey());
                }
                return true;
            });
        return heroes;
    }
    tHeroRecord* fBlindBoxHeroRecord(const tStringPtr& hero) override { return mProfile.fHeroRecord(hero); }
    void fUnlockBlindBoxItem(tHeroRecord& record, u32 kind, const tStringPtr& item) override
    {
        // Goes through the store's override by hero key instead of changing the record directly,
        // so box items and bought items are unlocked by the same code. The new-or-not result is
        // not needed here.
        mStore.fUnlockHeroItem(record.fConfig().fHeroKey(), static_cast<s32>(kind), item);
    }
    void fAddBlindBoxTokens(u32 amount) override
    {
        // The display is refreshed last so that it is asked to redraw only after the profile's
        // token total has been updated.
        mProfile.fAddSilverTokens(amount, true);
        mProfile.fUpdateSilverTokens();
        mStore.fRefreshMoneyDisplay();
    }

private:
    tPlayerStore& mStore;
    tUserProfile& mProfile;
};
} // namespace

// Rewards go only to the caller's list. Unlike fGenerateBlindBoxRewards this leaves
// mOpenedBoxRewards alone, so fShowUnlockedReward finds no icons for a box drawn this way.
void tPlayerStore::fDrawBlindBoxForCurrentHero(const tStringPtr& box, bool levelLimited, tBlindBoxRewardList& rewards)
{
    tUserProfile* const profile = mPlayer.fGetUserProfile();
    if (profile == nullptr || profile->fSelectedHeroRecord() == nullptr)
    {
        return;
    }
    tStoreBoxOwner owner(*this, *profile);
    BlindBox::fDrawBlindBoxRewards(profile->fSelectedHeroKey(), owner, box, levelLimited, rewards);
}

// The box's specific rewards (already in the list) are granted first, then the box is drawn
// from the blind-box file for the hero and its rewards added to the list.
void tPlayerStore::fGenerateBlindBoxRewards(const tStringPtr& hero, const tStringPtr& boxSize,
                                            std::vector<tStoreReward>& rewards)
{
    tUserProfile* const profile = mPlayer.fGetUserProfile();
    tHeroRecord* const record = profile != nullptr ? profile->fHeroRecord(hero) : nullptr;
    // Cleared before the record is checked, so a call for an unknown hero also forgets the
    // previous box and cannot show its icons.
    mOpenedBoxRewards.clear();
    if (record == nullptr)
    {
        return;
    }
    tStoreBoxOwner owner(*this, *profile);
    for (const tStoreReward& specific : rewards)
    {
        tBlindBoxReward reward;
        // The sign is tested before the cast: an index of -1 would otherwise become 4294967295 as
        // a table kind. A specific reward that is skipped or not granted stays in the caller's
        // list but gets no entry in mOpenedBoxRewards.
        if (specific.mTableIndex >= 0 &&
            BlindBox::fGrantSpecificReward(*record, owner, static_cast<u32>(specific.mTableIndex), specific.mRow, reward))
        {
            // The unlocked item has to be read before the reward is moved away on the next line.
            mPlayer.fData().fAddUnlockedItem(reward.mUnlockedItem);
            mOpenedBoxRewards.push_back(std::move(reward));
        }
    }
    // The box's count is drawn in full, whatever the specific rewards were.
    tBlindBoxRewardList drawn;
    BlindBox::fDrawBlindBoxRewards(hero, owner, boxSize, true, drawn);
    for (tBlindBoxReward& reward : drawn)
    {
        // The kind code is reduced to its table kind, the form fShowUnlockedReward compares with.
        // Appending is fine at this point because the loop over the same vector has ended; doing
        // it inside that loop could invalidate its iterators.
        rewards.push_back({static_cast<s32>(tHeroTableRef::fTableKind(reward.mKindCode)), reward.mItemKey});
        mPlayer.fData().fAddUnlockedItem(reward.mUnlockedItem);
        mOpenedBoxRewards.push_back(std::move(reward));
    }
}

void tPlayerStore::fShowUnlockedReward(const tStringPtr&, const tStoreReward& reward)
{
    // The icon is the drawn item's ("BlindBoxIcon" of its row, as the draw read it); a reward
    // the last box did not draw has none.
    for (const tBlindBoxReward& drawn : mOpenedBoxRewards)
    {
        // Key and table must both match, since two item tables of a hero may use the same row
        // name. The first match ends the search, so a reward is listed once.
        if (drawn.mItemKey == reward.mRow &&
            static_cast<s32>(tHeroTableRef::fTableKind(drawn.mKindCode)) == reward.mTableIndex)
        {
            fAddBlindBoxReward(reward, drawn.mUnlockedItem.mPreviewPath);
            return;
        }
    }
    // The reward is still listed for the UI, only with an empty icon path.
    fAddBlindBoxReward(reward);
}

// The shown record takes the key first and the table second, the reverse of tStoreReward's order.
// Entries pile up over several boxes until fClearBlindBoxRewards is called.
void tPlayerStore::fAddBlindBoxReward(const tStoreReward& reward, const Ekr::tFilePathPtr& icon)
{
    mBlindBoxRewards.push_back({reward.mRow, reward.mTableIndex, icon});
}

void tPlayerStore::fGrantBlindBox(const tStringPtr& kind)
{
    // The box's items are the only ones the UI data lists afterwards.
    mPlayer.fData().fClearUnlockedItems();
    const tStringPtr hero = mPlayer.fGetUserProfile()->fSelectedHeroKey();
    const tStoreOfferCollection* const boxes = mStore->fOfferCollectionByKey(tStringPtr("boxes"));
    if (hero.fEmpty() || boxes == nullptr)
    {
        return;
    }
    for (s32 i = 0; i < boxes->fOfferCount(); ++i)
    {
        for (const tStoreProductPtr& product : boxes->fOffer(i)->fProducts())
        {
            // fCast yields null for a product of another type, which is why the result is tested
            // before use; an offer may mix boxes with other products.
            tBlindBoxProduct* const box =
                static_cast<tBlindBoxProduct*>(product->fCast(&tBlindBoxProduct::cKey));
            if (box != nullptr && box->fHeroIndex() == hero && box->fBoxSize() == kind)
            {
                box->fGrant(*this, false);
                // The box is granted directly on the product, not through a purchase, so the
                // rebuild of the player's UI data is asked for here.
                fOnProductsGranted();
                // Stops at the first match, so one call never grants two boxes even if several
                // offers contain the same kind.
                return;
            }
        }
    }
}

// Runs in two passes: first all store offers naming the id, then the equipment rows of the hero
// records. Neither pass stops at a match, so one id can give several offers and items together.
void tPlayerStore::fGrantRewardOffers(const tStringPtr& rewardId)
{
    // Without this test an empty id would equal every offer and every table cell whose reward id
    // is left blank, and all of them would be granted.
    if (rewardId.fEmpty())
    {
        return;
    }
    for (s32 c = 0; c < mStore->fOfferCollectionCount(); ++c)
    {
        const tStoreOfferCollection& collection = *mStore->fOfferCollection(c);
        for (s32 i = 0; i < collection.fOfferCount(); ++i)
        {
            tStoreOffer& offer = *collection.fOffer(i);
            if (offer.fOrviaRewardId() == rewardId)
            {
                offer.fGrantAsReward(*this);
            }
        }
    }
    mPlayer.fGetUserProfile()->fForEachHeroRecord(
        [&](tHeroRecord& record)
        {
            const Ekr::lip::tDataTableFile* const file = record.fConfig().fDataFile();
            // A record without a data file skips the loop altogether, as the file is part of the
            // loop condition.
            for (u32 kind = tHeroTableRef::cEquipment0; file != nullptr && kind <= tHeroTableRef::cEquipment2;
                 ++kind)
            {
                const Ekr::lip::tDataTable* const table = file->fFindTable(tHeroTableRef::fTableName(kind));
                // Columns count from 0, so column 13 needs at least 14 columns; a table with 13 is
                // skipped. The count is tested first so that the type is asked only of a column
                // that exists, and the type before fReadString reads it as a string.
                if (table == nullptr || table->fColCount() <= static_cast<u32>(cRewardIdColumn) ||
                    !table->fColumnIsType(cRewardIdColumn, Ekr::lip::tDataTableColumnKind::cString))
                {
                    continue;
                }
                for (u32 row = 0; row < table->fRowCount(); ++row)
                {
                    if (table->fReadString(static_cast<s32>(row), cRewardIdColumn) == rewardId)
                    {
                        record.fUnlockItem(kind, row);
                    }
                }
            }
            return true;
        });
}

// Offers are passed as mutable references although the method is const, so the callback may change
// them. Without a collection "heroes" it is never called.
void tPlayerStore::fForEachLockedHeroOffer(const std::function<void(tStoreOffer&)>& callback) const
{
    const tStoreOfferCollection* const heroes = mStore->fOfferCollectionByKey(tStringPtr("heroes"));
    if (heroes == nullptr)
    {
        return;
    }
    for (s32 i = 0; i < heroes->fOfferCount(); ++i)
    {
        tStoreOffer& offer = *heroes->fOffer(i);
        // Asks the player whether the hero is unlocked, not fIsHeroLocked of this class.
        if (offer.fIsAvailable() && !mPlayer.fIsHeroUnlocked(offer.fHeroIndex()))
        {
            callback(offer);
        }
    }
}

void tPlayerStore::fAddOpenedBox(const Ekr::tFilePathPtr& boxPath, const std::vector<tStoreReward>& rewards)
{
    mOpenedBoxes.push_back({boxPath, rewards});
}

void tPlayerStore::fQueueHeroReward(const tStringPtr& hero)
{
    mPlayer.fRewardHero(hero);
}

void tPlayerStore::fUnlockHero(const tStringPtr& hero)
{
    if (tHeroRecord* const record = fStoreHeroRecord(hero))
    {
        // Sets one bit and keeps the other flags, so repeating the unlock changes nothing. An
        // unknown hero is ignored.
        record->mFlags |= 1u;
    }
}

void tPlayerStore::fUnlockHeroUpgrades(const tStringPtr& hero, s32 toLevel)
{
    // A negative level is refused before the cast: -1 would become 4294967295 and ask for every
    // level.
    if (tHeroRecord* const record = fStoreHeroRecord(hero); record != nullptr && toLevel >= 0)
    {
        record->fUnlockItemsUpToLevel(static_cast<u32>(toLevel));
    }
}

bool tPlayerStore::fUnlockHeroItem(const tStringPtr& hero, s32 table, const tStringPtr& row)
{
    tHeroRecord* const record = fStoreHeroRecord(hero);
    const Ekr::lip::tDataTableFile* const file = record != nullptr ? record->fConfig().fDataFile() : nullptr;
    const Ekr::lip::tDataTable* const found = file != nullptr ? file->fTable(table) : nullptr;
    if (found == nullptr)
    {
        return false;
    }
    const tStringPtr name = found->fName();
    // Must be asked before the unlock below, since afterwards the item would no longer count as
    // new. The unlock itself runs in either case, and the result tells the caller whether the item
    // was a new one.
    const bool isNew = record->fCanUnlockItem(name, row);
    record->fUnlockItem(name, row);
    return isNew;
}

void tPlayerStore::fRecountHeroCollection()
{
    mPlayer.fHeroHost().fRecountToySets();
}

void tPlayerStore::fOnProductsGranted()
{
    mPlayer.fRebuildData();
}

// Collects the offer's actions first so that they go out in one call as one array; an offer
// without actions makes no call. The result is true in every case, whether or not anything was
// sent or posted.
bool tPlayerStore::fOnOfferFulfilled(tStoreOffer& offer)
{
    std::vector<tStringPtr> actions;
    offer.fForEachPurchaseAction([&](const tStringPtr& action) { actions.push_back(action); });
    if (!actions.empty())
    {
        mPlayer.fOnline().fCompleteOrviaActions(actions.data(), static_cast<u32>(actions.size()));
    }
    // Through the player's event record, which hands it to the user's social feed.
    if (const tStringPtr name = offer.fNameKey(); !name.fEmpty())
    {
        mPlayer.fHeroHost().fEvents().fPostToWall("Store", "SocialFeed_OfferFullfilled",
                                                  {{"OfferName", std::string(name.fView()), false}});
    }
    return true;
}

// Reads the profile each time, so the store sees the current balance and no copy has to be kept in
// step.
u32 tPlayerStore::fStoreTokens()
{
    return mPlayer.fGetUserProfile()->fTokens();
}

bool tPlayerStore::fSpendStoreTokens(u32 amount)
{
    return mPlayer.fGetUserProfile()->fSpendSilverTokens(amount);
}

// Same sequence as for box tokens: add, update the total, then refresh the display.
void tPlayerStore::fAddTokenPack(u32 amount)
{
    tUserProfile& profile = *mPlayer.fGetUserProfile();
    profile.fAddSilverTokens(amount, false);
    profile.fUpdateSilverTokens();
    fRefreshMoneyDisplay();
}

void tPlayerStore::fIncStat(const char* id, Ekr::f32 amount)
{
    mPlayer.fStats().fIncStat(tStringPtr(id), amount);
}

bool tPlayerStore::fHasOnlineServices()
{
    return mPlayer.fOnline().fTelemetry() != nullptr;
}

// Begins the telemetry record that fAddWalletItem fills and that fCloseWalletTransaction or
// fDropWalletTransaction ends. Each of them looks up the telemetry again and does nothing without
// it, so a purchase runs the same way with no online services.
void tPlayerStore::fOpenWalletTransaction(const tWalletRecord& record)
{
    Online::tTelemetry* const telemetry = mPlayer.fOnline().fTelemetry();
    if (telemetry == nullptr)
    {
        return;
    }
    Online::tWalletTransaction transaction;
    transaction.mTransactionId = Online::tTelemetry::fNextTransactionId();
    transaction.mVector = record.mVector;
    transaction.mLocation = record.mLocation;
    // The local amount is set only together with a currency, as a price without one would say
    // nothing.
    if (!record.mCurrency.empty())
    {
        transaction.fSetLocalCurrency(record.mCurrency);
        transaction.mLocalAmount = record.mPrice;
    }
    transaction.mPlayTime = record.mSessionTime;
    telemetry->fBeginTransaction(transaction);
}

void tPlayerStore::fAddWalletItem(const char* type, const tStringPtr& id)
{
    if (Online::tTelemetry* const telemetry = mPlayer.fOnline().fTelemetry())
    {
        telemetry->fAddTransactionItem({tStringPtr(type), id, 1});
    }
}

void tPlayerStore::fCloseWalletTransaction(bool succeeded)
{
    if (Online::tTelemetry* const telemetry = mPlayer.fOnline().fTelemetry())
    {
        telemetry->fEndTransaction(succeeded ? 1u : 0u);
    }
}

void tPlayerStore::fDropWalletTransaction()
{
    if (Online::tTelemetry* const telemetry = mPlayer.fOnline().fTelemetry())
    {
        telemetry->fCancelTransaction();
    }
}

void tPlayerStore::fRecordLastPurchase(const tStringPtr& analyticId, const tStringPtr& row,
                                       Ekr::f32 sessionTime)
{
    // The telemetry reports the purchase by the offer's analytics number and its row; a cell
    // that is no number above 0 names none.
    Online::tTelemetry* const telemetry = mPlayer.fOnline().fTelemetry();
    const std::string_view text = analyticId.fView();
    u32 id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text has to be a number that fits 32 bits. "42" is reported as 42; "42a" stops
    // early, so end is not the text's end; an empty text, "-1" and "4294967296" give an error; "0"
    // parses but is refused by the last test.
    if (telemetry == nullptr || error != std::errc() || end != text.data() + text.size() || id == 0)
    {
        return;
    }
    telemetry->fReportDlc({id, row}, sessionTime);
}

Ekr::f32 tPlayerStore::fSessionTotalTime()
{
    return mPlayer.fSessionTotalTime();
}

// Hands out the profile's own vector, not a copy: changes land in the profile at once, and the
// pointer must not be kept beyond the profile's life. The same holds for fGrantedTransactionKeys.
std::vector<tStringPtr>* tPlayerStore::fClearedOffers()
{
    return &mPlayer.fGetUserProfile()->mSeenOffers;
}

std::vector<Ekr::u64>* tPlayerStore::fGrantedTransactionKeys()
{
    return &mPlayer.fGetUserProfile()->mStoreTransactions;
}

void tPlayerStore::fSaveProfile()
{
    mPlayer.fSaveProfile();
}

void tPlayerStore::fUpdateOrviaRewards()
{
    mPlayer.fOnline().fRequestRewards();
}

void tPlayerStore::fRefreshMoneyDisplay()
{
    fPlayerHost().fRefreshMoneyDisplay();
}

Client::tClient* tPlayerStore::fWebClient()
{
    return mPlayer.fWebClient();
}

bool tPlayerStore::fHasPlatformAccount()
{
    // The user is tested first, so a player without one simply has no account; a Steam id of 0
    // counts as none too.
    return mPlayer.fUserPtr() != nullptr && mPlayer.fUserPtr()->fSteamId() != 0;
}

bool tPlayerStore::fRealMoneyTransactionPending()
{
    // The held request is the flag: it is set by fPostPlatformTransaction and emptied by
    // fOnTransactionPosted before the callback runs.
    return static_cast<bool>(mTransaction);
}

// On false the callback is dropped and never called, so the caller has to handle the refusal
// itself. On true it is kept for fOnTransactionPosted, which passes it the HTTP status, whether
// that means success or failure.
bool tPlayerStore::fPostPlatformTransaction(const Client::tOfferPricePtr& price,
                                            std::function<void(s32)> posted)
{
    if (mTransaction || !price)
    {
        return false;
    }
    mTransaction = Client::fPostSteamTransaction(price);
    if (!mTransaction)
    {
        return false;
    }
    // Stored only once a request exists, so a failed start leaves no callback behind for a later
    // transaction.
    mPosted = std::move(posted);
    mTransaction->fCompletion().fConnect(&mPostedSlot);
    return true;
}

void tPlayerStore::fOnTransactionPosted(Client::tRequestBase* request)
{
    if (request != mTransaction.fGetRawPtr())
    {
        return;
    }
    mPostedSlot.fDisconnectAll();
    const s32 status = request->fHttpStatus();
    // The local reference keeps the request alive until this handler returns, since the completion
    // being handled belongs to it. Emptying mTransaction before the callback lets that callback
    // start the next transaction.
    const Client::tRequestPtr ended = std::move(mTransaction);
    mTransaction = {};
    // The callback is moved out before it is called, so if it posts another transaction, the new
    // mPosted does not overwrite the function still running. An empty callback is skipped, as
    // calling it would throw.
    if (const std::function<void(s32)> posted = std::move(mPosted))
    {
        posted(status);
    }
}
} // namespace Gav
