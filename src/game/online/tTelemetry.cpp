/*
 * Moves records from the main thread's report calls into events for the library's event client.
 * Report calls check a record and put it in a locked queue, while wallet transactions first
 * collect items on a stack that only the main thread touches. The update empties each queue in one
 * step and builds the JSON bodies with no queue lock held, so a report call waits at most for a
 * swap. Custom events are built by fPushCustom, and they and the pack event both end in
 * fPushEvent, the one place that handles a full client queue and counts events pushed without a
 * session.
 */
#include "game/online/tTelemetry.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/serviceData/eventInfo.hpp"
#include "game/online/tOnlineRegistry.hpp"
#include "game/services/UniqueNames.hpp"

#include <cstring>
#include <string>

namespace Gav::Online
{
namespace
{
// Message ids are the process's, shared by every user. Main thread only.
Ekr::u32 gNextMessageId = 1;

// Answer of the event client when its first queue is full.
constexpr int32_t cQueueFull = 4;
// Pushes tried, each after starting a pop of the queues, before an event is given up: a pop
// that has not run yet leaves the queue full, and the update must not spin on it.
constexpr int cPushAttempts = 4;

avuservices::String fText(const Ekr::tStringPtr& text)
{
    // The copy through std::string supplies the terminating zero that a view does not promise.
    // Text after an embedded zero would be cut off.
    return avuservices::String(std::string(text.fView()).c_str());
}

// "TTPA" of a play time.
int fTtpa(float playTime)
{
    // The value is rounded before the cast, which alone would truncate: 12.5 becomes 13 and 60.4
    // becomes 60.
    return static_cast<int>(fRoundedPlayTime(playTime));
}
} // namespace

bool tWalletTransaction::fIsConsistent() const noexcept
{
    // Currency and amount must both be there or both be absent. The check runs when a transaction
    // is opened and again when it is emitted.
    return !mTransactionId.fEmpty() && mLocalCurrency.has_value() == mLocalAmount.has_value();
}

void tWalletTransaction::fSetLocalCurrency(std::string_view code) noexcept
{
    // All four bytes start as zero and at most three are copied, so the last stays a terminator
    // and the array can be read as a C string. A longer code is cut to three characters, a shorter
    // one is padded with zeros.
    std::array<char, 4> bytes{};
    std::memcpy(bytes.data(), code.data(), code.size() < 3 ? code.size() : 3);
    mLocalCurrency = bytes;
}

void tTelemetry::tDlcQueue::fPush(const tDlcRecord& record, float playTime)
{
    // Record and play time change under one lock, so a take on the update's thread cannot see a
    // new record with an older report's time.
    std::lock_guard guard(mLock);
    mItems.push_back(record);
    mPlayTime = playTime;
}

std::vector<tDlcRecord> tTelemetry::tDlcQueue::fTakeAll(float& playTime)
{
    std::vector<tDlcRecord> taken;
    std::lock_guard guard(mLock);
    // Swapping with an empty vector keeps the lock short however many records wait. The play time
    // is not reset, so a take from an empty queue still yields the last report's time.
    taken.swap(mItems);
    playTime = mPlayTime;
    return taken;
}

tTelemetryPtr tTelemetry::fFindOrCreate(tOnlineServices* services)
{
    // The constructor is private; the lambda may call it because it is written inside a member
    // function.
    return fFindOrCreateOnline<tTelemetry>(services, [services] { return new tTelemetry(services); });
}

Ekr::tStringPtr tTelemetry::fNextTransactionId()
{
    Ekr::tStringPtr id;
    fAssignUniqueName(id);
    return id;
}

tTelemetry::tTelemetry(tOnlineServices* services)
    : mServices(services),
      mTickSlot(this, [](void* self, Ekr::f32 step) { static_cast<tTelemetry*>(self)->fUpdate(step); })
{
    // Subscribing comes last because an update may run on another thread from here on, and it
    // needs every queue already constructed.
    Ekr::fRunListSubscribe(Ekr::cRunListCoRenderMT, &mTickSlot);
}

tTelemetry::~tTelemetry()
{
    // Waits for an update under way on a worker; none runs after this.
    mTickSlot.fDisconnectAll();
    // Members outlive the destructor's body, so mServices still holds its reference here.
    fForgetOnline<tTelemetry>(mServices.fGetRawPtr(), this);
}

void tTelemetry::fReportDlc(const tDlcRecord& record, float playTime)
{
    mDlcQueue.fPush(record, playTime);
}

void tTelemetry::fBeginTransaction(const tWalletTransaction& transaction)
{
    if (transaction.fIsConsistent())
    {
        // Opening a second transaction before the first has ended stacks it on top; the first
        // becomes current again once the second is ended or cancelled.
        mOpenTransactions.push_back(tOpenTransaction{{}, transaction});
    }
}

void tTelemetry::fAddSoftCurrency(Ekr::s32 amount)
{
    if (!mOpenTransactions.empty())
    {
        mOpenTransactions.back().mTransaction.mSoftCurrency += amount;
    }
}

void tTelemetry::fAddTransactionItem(const tWalletItem& item)
{
    if (!mOpenTransactions.empty() && item.fIsValid())
    {
        mOpenTransactions.back().mItems.push_back(item);
    }
}

void tTelemetry::fEndTransaction(Ekr::u32 isComplete)
{
    if (mOpenTransactions.empty())
    {
        return;
    }
    // The reference stays valid until the pop below, since emitting only touches the wallet queue
    // and never this stack.
    tOpenTransaction& top = mOpenTransactions.back();
    top.mTransaction.mIsComplete = isComplete;
    if (top.mItems.empty())
    {
        fEmitTransaction(top.mTransaction);
    }
    // Each item's event repeats the whole transaction, amounts included: two items bought for 4.99
    // give two events that both say 4.99. A receiver has to group them by transaction id before
    // adding up.
    for (const tWalletItem& item : top.mItems)
    {
        fEmitTransactionItem(top.mTransaction, item);
    }
    mOpenTransactions.pop_back();
}

void tTelemetry::fCancelTransaction()
{
    if (!mOpenTransactions.empty())
    {
        mOpenTransactions.pop_back();
    }
}

void tTelemetry::fEmitTransaction(const tWalletTransaction& transaction)
{
    if (transaction.fIsConsistent())
    {
        mWalletQueue.fPush(tQueuedWallet{transaction, std::nullopt});
    }
}

void tTelemetry::fEmitTransactionItem(const tWalletTransaction& transaction, const tWalletItem& item)
{
    if (transaction.fIsConsistent() && item.fIsValid())
    {
        mWalletQueue.fPush(tQueuedWallet{transaction, item});
    }
}

void tTelemetry::fMessageShown(const Ekr::tStringPtr& key, float playTime)
{
    // A key keeps its id for this object's lifetime, so showing the message again queues nothing.
    if (mMessageIds.fFind(key) != nullptr)
    {
        return;
    }
    const Ekr::u32 id = gNextMessageId++;
    *mMessageIds.fAdd(key) = id;
    mShownQueue.fPush(tMessageRecord{id, playTime, key});
}

void tTelemetry::fMessageAction(const Ekr::tStringPtr& key, float playTime)
{
    // This call also guarantees that the key is in the map, which the unchecked dereference below
    // relies on.
    fMessageShown(key, playTime);
    mActionQueue.fPush(tMessageRecord{*mMessageIds.fFind(key), playTime, key});
}

void tTelemetry::fReportGameResult(const tGameResultRecord& record)
{
    // Only -1 means no player; 0 is a valid id.
    if (!record.mMatchId.fEmpty() && record.mPlayerId != -1)
    {
        mGameResultQueue.fPush(record);
    }
}

void tTelemetry::fUpdate(Ekr::f32)
{
    // The reset comes before the sends, so that events counted further down in this update are
    // still counted until a later update sees a session.
    if (mServices->fHasValidSession())
    {
        // The login's set-up sends what waited for it.
        mEventsAwaitingSession.store(0);
    }
    fSendDlcEvent();
    fSendWalletTransaction();
    fSendMessageEvents();
    fSendGameResult();
    avuservices::EventClient* const events = mServices->mFacade.getEventClient();
    if (events == nullptr)
    {
        return;
    }
    // The client's queue of notifications is bounded; the count bounds a client that never
    // stops answering.
    for (int read = 0; read < 4096 && events->popNotification().type != avuservices::EventNotification::None;
         ++read)
    {
    }
}

void tTelemetry::fPushCustom(const char* name, const avuservices::JsonWriter& body)
{
    avuservices::EventInfoCustom event{avuservices::String(name)};
    fPushEvent(event, body);
}

void tTelemetry::fPushEvent(avuservices::EventInfoBase& event, const avuservices::JsonWriter& body)
{
    // The body is rendered and parsed once, before the attempts, and the same event object is
    // offered on each of them.
    event.obj = avuservices::JsonReader(body.renderContent(0));
    avuservices::EventClient* const events = mServices->mFacade.getEventClient();
    if (events == nullptr)
    {
        return;
    }
    int32_t answer = events->pushEvent(event);
    // Only a full queue is tried again. If every answer is cQueueFull, there are four pushes with
    // three pops between them, and then the event is dropped.
    for (int attempt = 1; answer == cQueueFull && attempt < cPushAttempts; ++attempt)
    {
        events->popEvents();
        answer = events->pushEvent(event);
    }
    if (answer == 0 && !mServices->fHasValidSession())
    {
        mEventsAwaitingSession.fetch_add(1);
    }
}

void tTelemetry::fSendDlcEvent()
{
    float playTime = 0.0f;
    const std::vector<tDlcRecord> taken = mDlcQueue.fTakeAll(playTime);
    // The list of sent packs only grows, so an unchanged size after the loop means that nothing
    // new was reported and no event is due.
    const size_t before = mSentDlcs.size();
    for (const tDlcRecord& record : taken)
    {
        // Packs are added to the list while it is being searched, so a pack reported twice in one
        // take is also found the second time.
        bool seen = false;
        for (const tDlcRecord& sent : mSentDlcs)
        {
            seen = seen || sent == record;
        }
        if (!seen)
        {
            mSentDlcs.push_back(record);
        }
    }
    if (mSentDlcs.size() == before)
    {
        return;
    }
    avuservices::List<avuservices::DlcInfo> dlcs;
    // The event carries every pack seen so far, not just the new ones. Id 3 with the name "Pack"
    // is written as "3:Pack".
    for (const tDlcRecord& record : mSentDlcs)
    {
        const std::string text = std::to_string(record.mAnalyticId) + ":" + std::string(record.mName.fView());
        dlcs.push_back(avuservices::DlcInfo{avuservices::String(text.c_str())});
    }
    avuservices::JsonWriter body;
    body["TTPA"] = fTtpa(playTime);
    avuservices::EventInfoPlayerDlc event(dlcs);
    fPushEvent(event, body);
}

void tTelemetry::fSendWalletTransaction()
{
    // The returned vector lives until the loop ends, while its queue was unlocked on return, so
    // new transactions can be queued meanwhile.
    for (const tQueuedWallet& queued : mWalletQueue.fTakeAll())
    {
        const tWalletTransaction& transaction = queued.mTransaction;
        avuservices::JsonWriter body;
        body["TTPA"] = fTtpa(transaction.mPlayTime);
        body["transactionID"] = fText(transaction.mTransactionId);
        body["vector"] = fText(transaction.mVector);
        body["location"] = fText(transaction.mLocation);
        body["isComplete"] = static_cast<uint32_t>(transaction.mIsComplete);
        body["softCurrency"] = static_cast<int>(transaction.mSoftCurrency);
        if (transaction.mLocalAmount)
        {
            body["localAmount"] = *transaction.mLocalAmount;
        }
        if (transaction.mLocalCurrency)
        {
            body["localCurrency"] = transaction.mLocalCurrency->data();
            static constexpr std::array<char, 4> cUsd{'U', 'S', 'D', '\0'};
            // The comparison covers all four bytes, terminator included. Dollar amounts are
            // written a second time under their own key; no other currency is converted.
            if (*transaction.mLocalCurrency == cUsd && transaction.mLocalAmount)
            {
                body["USD"] = *transaction.mLocalAmount;
            }
        }
        if (queued.mItem)
        {
            body["itemType"] = fText(queued.mItem->mType);
            body["itemSKU"] = fText(queued.mItem->mSku);
            body["itemsAcquired"] = static_cast<uint32_t>(queued.mItem->mItemsAcquired);
        }
        fPushCustom("walletTransaction", body);
    }
}

void tTelemetry::fSendMessageEvents()
{
    // Shown messages are pushed ahead of actions, so when both wait at the start of an update,
    // "messageShown" goes out first.
    for (const tMessageRecord& record : mShownQueue.fTakeAll())
    {
        avuservices::JsonWriter body;
        body["messageID"] = static_cast<uint32_t>(record.mMessageId);
        body["callToAction"] = fText(record.mKey);
        body["TTPA"] = fTtpa(record.mPlayTime);
        fPushCustom("messageShown", body);
    }
    for (const tMessageRecord& record : mActionQueue.fTakeAll())
    {
        avuservices::JsonWriter body;
        body["messageID"] = static_cast<uint32_t>(record.mMessageId);
        body["TTPA"] = fTtpa(record.mPlayTime);
        fPushCustom("messageAction", body);
    }
}

void tTelemetry::fSendGameResult()
{
    for (const tGameResultRecord& record : mGameResultQueue.fTakeAll())
    {
        avuservices::JsonWriter body;
        body["matchId"] = fText(record.mMatchId);
        // The id is sent as unsigned text: 7 becomes "7", and a negative id other than -1 would
        // come out as a large number, -2 as "4294967294".
        body["playerId"] = std::to_string(static_cast<Ekr::u32>(record.mPlayerId)).c_str();
        body["playerType"] = 0;
        // Having a failure reason at all is what marks the match as failed; mVictory plays no part
        // in it.
        body["finishResult"] = record.mFailureReason ? "Failure" : "Success";
        body["finishReason"] =
            record.mFailureReason ? fText(*record.mFailureReason) : avuservices::String("Match Ended");
        // An unset victory leaves the key out, which differs from 0, a loss that is reported.
        if (record.mVictory)
        {
            body["victory"] = *record.mVictory != 0 ? 1 : 0;
        }
        body["TTPA"] = fTtpa(record.mPlayTime);
        fPushCustom("gameResult", body);
    }
}
} // namespace Gav::Online
