#pragma once

// The game's telemetry for one user's online services: downloadable-content packs, wallet
// transactions (purchases and awards), messages shown and acted on, and match results. Game code
// on the main thread hands over small records, which wait in locked queues; once a frame the
// update, run from the scene graph's co-render run list (a run-list worker while the main thread
// renders), takes the queues, turns each record into an event with a JSON body and pushes it
// into the library's event client, which sends events on its own schedule. Every event carries
// "TTPA", the player's total play time (seconds, rounded) when the record was made.
//
// Main thread: the report calls, the stack of open transactions, the message ids and their
// counter. The update: the queues' other side, the packs sent so far.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tEnumStringMap.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tRunListEvents.hpp"
#include "game/online/tOnlineServices.hpp"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace avuservices
{
class EventInfoBase;
class JsonWriter;
} // namespace avuservices

namespace Gav::Online
{
// A queue filled on one thread and emptied whole on another.
template <class T>
class tLockedQueue
{
public:
    void fPush(const T& value)
    {
        std::lock_guard guard(mLock);
        mItems.push_back(value);
    }
    // Everything queued; the queue is empty again.
    std::vector<T> fTakeAll()
    {
        std::vector<T> taken;
        std::lock_guard guard(mLock);
        taken.swap(mItems);
        return taken;
    }

protected:
    std::mutex mLock;
    std::vector<T> mItems;
};

struct tDlcRecord
{
    Ekr::u32 mAnalyticId = 0;
    Ekr::tStringPtr mName;
    bool operator==(const tDlcRecord& other) const noexcept
    {
        return mAnalyticId == other.mAnalyticId && mName == other.mName;
    }
};

struct tMessageRecord
{
    Ekr::u32 mMessageId = 0;
    float mPlayTime = 0.0f;
    Ekr::tStringPtr mKey;
};

struct tWalletTransaction
{
    Ekr::tStringPtr mTransactionId;
    // "Vector_Purchase" or "Vector_Award".
    Ekr::tStringPtr mVector;
    // "Location_Store", "Location_InGame" or "Location_Orvia".
    Ekr::tStringPtr mLocation;
    Ekr::u32 mIsComplete = 1;
    // A three-letter code and its terminating zero.
    std::optional<std::array<char, 4>> mLocalCurrency;
    std::optional<double> mLocalAmount;
    Ekr::s32 mSoftCurrency = 0;
    float mPlayTime = 0.0f;

    // A non-empty id, and a local currency exactly when there is a local amount.
    bool fIsConsistent() const noexcept;
    void fSetLocalCurrency(std::string_view code) noexcept;
};

struct tWalletItem
{
    // "WalletItemType_BlindBox", "WalletItemType_TokenPack" or "WalletItemType_HeroUnlock".
    Ekr::tStringPtr mType;
    Ekr::tStringPtr mSku;
    Ekr::u32 mItemsAcquired = 0;

    // At least one item of a named type and SKU.
    bool fIsValid() const noexcept { return mItemsAcquired > 0 && !mType.fEmpty() && !mSku.fEmpty(); }
};

struct tGameResultRecord
{
    Ekr::tStringPtr mMatchId;
    // -1: none.
    Ekr::s32 mPlayerId = -1;
    std::optional<Ekr::u32> mVictory;
    // "Disconnect" or "Exited" when the match was quit early.
    std::optional<Ekr::tStringPtr> mFailureReason;
    float mPlayTime = 0.0f;
};

class tTelemetry;
using tTelemetryPtr = Ekr::tRefCounterPtr<tTelemetry>;

class tTelemetry : public Ekr::tRefCounter
{
public:
    static tTelemetryPtr fFindOrCreate(tOnlineServices* services);
    // The next transaction id of the process: the run's next unique name ("1", "2", ...). Main
    // thread.
    static Ekr::tStringPtr fNextTransactionId();

    ~tTelemetry() override;
    tTelemetry(const tTelemetry&) = delete;
    tTelemetry& operator=(const tTelemetry&) = delete;

    void fReportDlc(const tDlcRecord& record, float playTime);
    // Opens a transaction when it is consistent; nothing otherwise.
    void fBeginTransaction(const tWalletTransaction& transaction);
    // The rest act on the most recently opened transaction, and do nothing without one.
    void fAddSoftCurrency(Ekr::s32 amount);
    // Only a valid item is added.
    void fAddTransactionItem(const tWalletItem& item);
    // Emits the transaction (one event per item, or one without) as complete or not, and closes it.
    void fEndTransaction(Ekr::u32 isComplete);
    void fCancelTransaction();
    Ekr::u32 fOpenTransactionCount() const noexcept
    {
        return static_cast<Ekr::u32>(mOpenTransactions.size());
    }
    // The first time for the key: a new message id and a "messageShown" record.
    void fMessageShown(const Ekr::tStringPtr& key, float playTime);
    // Shown first when it was not, then a "messageAction" record with the key's id.
    void fMessageAction(const Ekr::tStringPtr& key, float playTime);
    // Kept only with a match id and a player id.
    void fReportGameResult(const tGameResultRecord& record);

    // The co-render run list's call: every queued record becomes an event; the event client's
    // notifications are read and dropped. Also called once as the program ends, after the last
    // frame, so that the last frame's records go out with the logout.
    void fUpdate(Ekr::f32 step);
    // The events pushed while the user had no session and not known to be sent since: the event
    // client keeps them until a login's set-up starts its sending (a session seen by a later
    // update counts them as going out). Lost when the program ends without a session.
    Ekr::u32 fEventsAwaitingSession() const noexcept { return mEventsAwaitingSession.load(); }

    tOnlineServicesPtr mServices;

private:
    struct tQueuedWallet
    {
        tWalletTransaction mTransaction;
        std::optional<tWalletItem> mItem;
    };
    struct tOpenTransaction
    {
        std::vector<tWalletItem> mItems;
        tWalletTransaction mTransaction;
    };
    // The DLC queue keeps the play time of the latest report under its lock.
    class tDlcQueue : public tLockedQueue<tDlcRecord>
    {
    public:
        void fPush(const tDlcRecord& record, float playTime);
        std::vector<tDlcRecord> fTakeAll(float& playTime);

    private:
        float mPlayTime = 0.0f;
    };

    explicit tTelemetry(tOnlineServices* services);

    void fSendDlcEvent();
    void fSendWalletTransaction();
    void fSendMessageEvents();
    void fSendGameResult();
    // The event with the body as its custom document, into the event client.
    void fPushEvent(avuservices::EventInfoBase& event, const avuservices::JsonWriter& body);
    void fPushCustom(const char* name, const avuservices::JsonWriter& body);
    void fEmitTransaction(const tWalletTransaction& transaction);
    void fEmitTransactionItem(const tWalletTransaction& transaction, const tWalletItem& item);

    tDlcQueue mDlcQueue;
    std::vector<tDlcRecord> mSentDlcs;
    // Message key to its message id.
    Ekr::tEnumStringMap mMessageIds;
    tLockedQueue<tMessageRecord> mShownQueue;
    tLockedQueue<tMessageRecord> mActionQueue;
    std::vector<tOpenTransaction> mOpenTransactions;
    tLockedQueue<tQueuedWallet> mWalletQueue;
    tLockedQueue<tGameResultRecord> mGameResultQueue;
    // Written by the update, read by the main thread once no update runs.
    std::atomic<Ekr::u32> mEventsAwaitingSession{0};
    Ekr::tRunListDelegate mTickSlot;
};
} // namespace Gav::Online
