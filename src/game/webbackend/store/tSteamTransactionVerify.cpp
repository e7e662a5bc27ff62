/*
 * Runs two HTTP requests in turn as one queued job: the report of granted ids, then the fetch of
 * ready transactions. mCurrent holds the step under way, and the queue's calls to send, poll and
 * release are passed on to it; fPoll puts the fetch in its place once the report is done. Each
 * step has its own completion listener: the report's reply shortens the shared id list, and the
 * fetch's reply is compared with what is left.
 */
#include "game/webbackend/store/tSteamTransactionVerify.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "game/webbackend/request/WebJson.hpp"
#include "game/webbackend/store/tSteamTransactionState.hpp"

#include <algorithm>

namespace Gav::Client
{
namespace
{
// Removes the element by moving the last one into its place.
void fSwapRemove(std::vector<Ekr::s64>& ids, std::size_t index)
{
    // Constant time, at the price of the list's order; for the last index it is just a removal.
    ids[index] = ids.back();
    ids.pop_back();
}

bool fRepliedWith200(tRequestBase* request, std::vector<tSteamTransactionState>& states)
{
    const tRequest* const reply = request->fCast<tRequest>();
    // The body is parsed only for a 200, so an error reply that happens to hold an array has no
    // effect.
    return reply != nullptr && reply->fHttpStatus() == 200 &&
           fReadTransactionStates(reply->fResponseBody().fView(), states);
}
} // namespace

const tRequestClass tSteamTransactionVerify::cClass = {"Client::tSteamTransactionVerify"};

tSteamTransactionVerify::tSteamTransactionVerify(tClient* client, const tTransactionIdListPtr& completed,
                                                 tReadySlot* slot)
    : mCompleted(completed), mClient(client)
{
    fSetMaxSends(1);
    mVerifyListener.fBind<&tSteamTransactionVerify::fOnVerifyReply>(this);
    mCompletedListener.fBind<&tSteamTransactionVerify::fOnCompletedReply>(this);
    mReady.fConnect(slot);
    // With nothing to report the job starts at the fetch, and mVerifySent tells fPoll that no step
    // follows. If neither request can be made, mCurrent stays null and the first poll fails the
    // job.
    if (!fPutCompleted() && fPostVerify())
    {
        mVerifySent = true;
    }
    if (client != nullptr)
    {
        // Queued last, when the first step is already chosen. The queue takes this object while it
        // is being constructed, so it has to live on the heap under reference counting.
        client->fQueueRequest(this, 1);
    }
}

tSteamTransactionVerify::~tSteamTransactionVerify()
{
    // The listeners are bound to this object, and a request held elsewhere could outlive it.
    mVerifyListener.fDisconnectAll();
    mCompletedListener.fDisconnectAll();
}

tRequestBase* tSteamTransactionVerify::fQueryDerived(const tRequestClass* requestClass)
{
    return requestClass == &cClass ? this : tRequestBase::fQueryDerived(requestClass);
}

tHttpRequestPtr tSteamTransactionVerify::fMake(const char* method, const char* path, const char* body)
{
    // The client is held weakly and may be gone by the time the second step is made.
    tClient* const client = mClient.fGet();
    if (client == nullptr)
    {
        return {};
    }
    tHttpRequestPtr request = tRequest::fCreate(tRequestDesc(client->fConnection(), method, path, body));
    if (request)
    {
        // The job sends each step once.
        request->fSetMaxSends(1);
    }
    return request;
}

bool tSteamTransactionVerify::fPutCompleted()
{
    if (!mCompleted || mCompleted->mIds.empty())
    {
        return false;
    }
    // A copy, so that ids of 0 or below are left out of the report but stay in the shared list.
    std::vector<Ekr::s64> ids = mCompleted->mIds;
    // Runs backwards so that the element moved into a gap has been checked already: {5, -2, 7, 9}
    // becomes {5, 9, 7}.
    for (std::size_t index = ids.size(); index-- > 0;)
    {
        if (ids[index] <= 0)
        {
            fSwapRemove(ids, index);
        }
    }
    if (ids.empty())
    {
        return false;
    }
    Ekr::tJsonWriter writer;
    writer.fBeginObject();
    writer.fMember("state", "Completed");
    writer.fKey("ids");
    writer.fBeginArray();
    for (const Ekr::s64 id : ids)
    {
        // Ids travel as decimal strings, since a 64-bit value can lose digits as a JSON number.
        writer.fString(Ekr::StringUtil::fIntToString(id));
    }
    writer.fEndArray();
    writer.fEndObject();
    const std::string body = fJsonText(writer);
    tHttpRequestPtr request = fMake("PUT", "/v1/game/steamtransaction", body.c_str());
    if (!request)
    {
        return false;
    }
    mCurrent = request;
    mCurrent->fCompletion().fConnect(&mCompletedListener);
    return true;
}

bool tSteamTransactionVerify::fPostVerify()
{
    tHttpRequestPtr request = fMake("POST", "/v2/game/steamtransaction/verify", nullptr);
    if (!request)
    {
        return false;
    }
    mCurrent = request;
    mCurrent->fCompletion().fConnect(&mVerifyListener);
    return true;
}

ePoll tSteamTransactionVerify::fPoll()
{
    if (!mCurrent)
    {
        fFinish(true);
        return cPollFailed;
    }
    const ePoll poll = mCurrent->fPoll();
    if (poll == cPollDone && !mVerifySent)
    {
        if (!fPostVerify())
        {
            fFinish(true);
            return cPollFailed;
        }
        // The job may be sent once, and the report has used that up; without the reset the fetch
        // would never go out.
        fResetSendCount();
        mVerifySent = true;
        // Answers with the state of the fetch. Returning the report's cPollDone would end the job
        // halfway.
        return mCurrent->fPoll();
    }
    if (poll == cPollFailed || poll == cPollDone)
    {
        // A failed report ends the job here too, without a fetch, and fHttpStatus then gives the
        // report's status.
        fFinish(true);
    }
    return poll;
}

void tSteamTransactionVerify::fReleaseTransfer()
{
    if (mCurrent)
    {
        mCurrent->fReleaseTransfer();
    }
}

bool tSteamTransactionVerify::fSend(tClientContext& context)
{
    return mCurrent && mCurrent->fTrySend(context);
}

void tSteamTransactionVerify::fOnCompletedReply(tRequestBase* request)
{
    std::vector<tSteamTransactionState> states;
    if (!mCompleted || !fRepliedWith200(request, states))
    {
        return;
    }
    std::vector<Ekr::s64>& ids = mCompleted->mIds;
    for (const tSteamTransactionState& state : states)
    {
        // Flagged to be granted again, so the id stays listed and is reported again by the next
        // verification.
        if ((state.mFlags & 1) != 0)
        {
            continue;
        }
        const auto found = std::find(ids.begin(), ids.end(), state.mId);
        if (found != ids.end())
        {
            fSwapRemove(ids, static_cast<std::size_t>(found - ids.begin()));
        }
    }
}

void tSteamTransactionVerify::fOnVerifyReply(tRequestBase* request)
{
    std::vector<tSteamTransactionState> states;
    if (!fRepliedWith200(request, states))
    {
        return;
    }
    // Held while the slots run: one may let the job go.
    const Ekr::tRefCounterPtr<tSteamTransactionVerify> keep(this);
    for (const tSteamTransactionState& state : states)
    {
        // Looked up afresh for each transaction, so an id that a slot has just recorded already
        // counts if the same transaction appears again later in the reply.
        const bool listed = mCompleted && std::find(mCompleted->mIds.begin(), mCompleted->mIds.end(),
                                                    state.mId) != mCompleted->mIds.end();
        if (!listed || (state.mFlags & 1) != 0)
        {
            // Lives only for this pass of the loop; a slot must copy the ids it wants to keep.
            const tSteamTransactionReady ready{static_cast<Ekr::u64>(state.mOfferId),
                                               static_cast<Ekr::u64>(state.mId)};
            mReady.fFire(&ready);
        }
    }
}

Ekr::tRefCounterPtr<tSteamTransactionVerify>
fVerifySteamTransactions(tClient* client, const tTransactionIdListPtr& completed, tReadySlot* slot)
{
    // Checked before construction, because the constructor queues the job at once.
    if (client == nullptr || !client->fConnection())
    {
        return {};
    }
    return Ekr::tRefCounterPtr<tSteamTransactionVerify>(new tSteamTransactionVerify(client, completed, slot));
}
} // namespace Gav::Client
