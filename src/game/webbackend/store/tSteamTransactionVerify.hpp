#pragma once

// The verification that follows a Steam purchase: the job first reports to the game's web
// backend the transactions the game has granted ("PUT" "/v1/game/steamtransaction" with state
// "Completed" and their ids), then fetches those that are ready to be granted ("POST"
// "/v2/game/steamtransaction/verify") and fires its ready signal for each one not granted yet
// (or flagged to be granted again, flags bit 0), in reply order. The store grants the offer
// and records the id in the completed-id list, which the next verification reports. Each
// request is sent once; a reply other than 200, or one that is not an array of transactions,
// changes nothing. The backend's list of ready transactions is trusted as it comes. Main
// thread only.

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/webbackend/client/tClient.hpp"
#include "game/webbackend/request/tRequest.hpp"
#include "game/webbackend/request/tRequestBase.hpp"

#include <vector>

namespace Gav::Client
{
// The granted transaction ids of a profile, shared with the verification job.
class tTransactionIdList : public Ekr::tRefCounter
{
public:
    std::vector<Ekr::s64> mIds;
};
using tTransactionIdListPtr = Ekr::tRefCounterPtr<tTransactionIdList>;

struct tSteamTransactionReady
{
    Ekr::u64 mOfferId = 0;
    Ekr::u64 mTransactionId = 0;
};
using tReadyEvent = Ekr::tCallbackEvent<const tSteamTransactionReady*>;
using tReadySlot = Ekr::tCallbackListener<const tSteamTransactionReady*>;

class tSteamTransactionVerify : public tRequestBase
{
public:
    static const tRequestClass cClass;

    tSteamTransactionVerify(tClient* client, const tTransactionIdListPtr& completed, tReadySlot* slot);
    ~tSteamTransactionVerify() override;

    tRequestBase* fQueryDerived(const tRequestClass* requestClass) override;
    Ekr::s32 fHttpStatus() const override { return mCurrent ? mCurrent->fHttpStatus() : 0; }
    ePoll fPoll() override;
    void fReleaseTransfer() override;
    bool fSend(tClientContext& context) override;

    tReadyEvent& fReadyEvent() noexcept { return mReady; }
    const tRequest* fCurrentRequest() const noexcept { return mCurrent.fGetRawPtr(); }
    bool fVerifySent() const noexcept { return mVerifySent; }

private:
    // The report step's request; false when there is nothing to report or no client.
    bool fPutCompleted();
    // The fetch step's request; false without a client.
    bool fPostVerify();
    tHttpRequestPtr fMake(const char* method, const char* path, const char* body);
    void fOnCompletedReply(tRequestBase* request);
    void fOnVerifyReply(tRequestBase* request);

    tReadyEvent mReady;
    tHttpRequestPtr mCurrent;
    tRequestSlot mVerifyListener;
    tRequestSlot mCompletedListener;
    bool mVerifySent = false;
    tTransactionIdListPtr mCompleted;
    tClientWeakPtr mClient;
};

// The verification job of the client, queued on its queue 1, with the slot connected to its
// ready signal; null without a connection.
Ekr::tRefCounterPtr<tSteamTransactionVerify>
fVerifySteamTransactions(tClient* client, const tTransactionIdListPtr& completed, tReadySlot* slot);
} // namespace Gav::Client
