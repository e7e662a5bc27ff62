/*
 * Takes requests from the queues into the active slot and drives the slot as a stack, whose top
 * request is the one polled and sent. On a 401 a login is pushed above the refused request: a
 * session request and, when no ticket is held, a ticket request above that. As these finish they
 * are popped, their listeners store the ticket and the session id in mContext, and the refused
 * request goes out again with them. Clients are found and ticked through an intrusive list that
 * holds no references, so each one unlinks itself in its destructor.
 */
#include "game/webbackend/client/tClient.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/user/tUser.hpp"
#include "engine/web/UrlUtil.hpp"
#include "game/webbackend/request/ClientSettings.hpp"
#include "game/webbackend/request/WebJson.hpp"
#include "game/webbackend/client/tSteamAuth.hpp"

#include <vector>

namespace Gav::Client
{
namespace
{
// The listed clients, newest first; main thread.
tClient* gFirstClient = nullptr;
} // namespace

tClientContext::tClientContext() = default;
tClientContext::~tClientContext() = default;

tClient::tClient(Ekr::tUser* user)
{
    for (Ekr::u32 index = 0; index < cQueueCount; ++index)
    {
        // Queues 0 to 3 get the unlimited setting, 4 and 5 the limited one. fQueueRequest makes
        // the same split when it pushes; change both together.
        mQueues[index].fReserve(index < 4 ? Settings::fUnlimitedRequestsInitialCapacity()
                                          : Settings::fLimitedRequestsCapacity());
    }
    mContext.mUser = user;
    // The listeners keep a pointer to this client, which is why the destructor disconnects them.
    mSessionListener.fBind<&tClient::fOnSessionReply>(this);
    mTicketListener.fBind<&tClient::fOnTicketReply>(this);
    mTouchTestListener.fBind<&tClient::fOnTouchTestReply>(this);
}

tClient::~tClient()
{
    // The requests are let go first, while the listeners and the context still exist.
    for (Ekr::u32 index = cQueueCount; index-- > 0;)
    {
        mQueues[index].fClear();
    }
    mActive.fClear();
    mSessionListener.fDisconnectAll();
    mTicketListener.fDisconnectAll();
    mTouchTestListener.fDisconnectAll();
    mFailure.fDisconnectAll();
    mContext.mConnection.fRelease();
    mContext.mSessionId.clear();
    mContext.mUser.fRelease();
    // The list is mended after this. With clients C, B, A, removing C makes B the head and leaves
    // it without a predecessor; removing B joins C and A.
    mWeakList.fClear();
    (mPrevious != nullptr ? mPrevious->mNext : gFirstClient) = mNext;
    if (mNext != nullptr)
    {
        mNext->mPrevious = mPrevious;
    }
}

tClientPtr tClient::fForUser(Ekr::tUser* user)
{
    if (user == nullptr)
    {
        return {};
    }
    // Keeps it to one client per user.
    if (tClientPtr found = fFind(user))
    {
        return found;
    }
    // The list takes no reference: once the callers drop theirs, the client is destroyed and
    // unlinked.
    tClientPtr client(new tClient(user));
    client->mNext = gFirstClient;
    if (gFirstClient != nullptr)
    {
        gFirstClient->mPrevious = client.fGetRawPtr();
    }
    gFirstClient = client.fGetRawPtr();
    return client;
}

tClientPtr tClient::fFind(const Ekr::tUser* user)
{
    for (tClient* client = gFirstClient; client != nullptr; client = client->mNext)
    {
        // A client whose last reference is gone stays listed until its destructor reaches the
        // unlinking. fTryAddRef keeps such a client from being handed out.
        if (client->mContext.mUser.fGetRawPtr() == user && client->fTryAddRef())
        {
            tClientPtr found(client);
            // The pointer holds its own reference, so the one from fTryAddRef is given back;
            // otherwise the client would never be destroyed.
            client->fRelease();
            return found;
        }
    }
    return {};
}

tClient* tClient::fFirst() noexcept
{
    return gFirstClient;
}

void tClient::fTickAll(bool update)
{
    if (update)
    {
        Ekr::tHttpSystem::fInstance().fTick();
    }
    // Held while they tick: a listener may let a client go.
    std::vector<tClientPtr> clients;
    for (tClient* client = gFirstClient; client != nullptr; client = client->mNext)
    {
        if (client->fTryAddRef())
        {
            clients.emplace_back(client);
            client->fRelease();
        }
    }
    // Walks the copy, so a listener may add or drop clients without upsetting the loop. A client
    // made meanwhile gets its first tick at the next call.
    for (const tClientPtr& client : clients)
    {
        client->fTick();
    }
}

void tClient::fSetServer(const Ekr::tStringPtr& host, const tSigningKey& key)
{
    // Cleared even when the host stays the same, so the next request that needs a session logs in
    // again.
    mContext.mSessionId.clear();
    mContext.mSigningKey = key;
    Ekr::tRefCounterPtr<Ekr::tHttpServer> connection = Ekr::tHttpSystem::fInstance().fFindOrAddServer(host);
    if (connection != mContext.mConnection)
    {
        mContext.mConnection = connection;
    }
}

void tClient::fConnectToConfiguredServer()
{
    if (!mContext.mConnection)
    {
        fSetServer(fHostNameSetting(Settings::fEnvironment()), Settings::fSigningKey());
    }
}

bool tClient::fQueueRequest(tRequestBase* request, Ekr::u32 queueIndex)
{
    // The range test comes first and keeps index 6 from reaching past the array.
    return queueIndex < cQueueCount && mQueues[queueIndex].fPush(queueIndex < 4, request);
}

void tClient::fFailActive(Ekr::s32 status)
{
    // Failures from queues 3 to 5 are dropped here without a log line or an event; the request's
    // own completion still tells its listeners.
    if (mActive.mQueueIndex < 3)
    {
        Ekr::fLogPrint(cLogGroupClient, "web request from queue %u failed with status %d\n",
                       mActive.mQueueIndex, status);
        mFailure.fFire(status);
    }
    // Cleared after the event, so a failed request still counts as active while the failure
    // listeners run.
    mActive.fClear();
}

bool tClient::fStackLogin()
{
    if (!mContext.mConnection)
    {
        return false;
    }
    if ((mActive.mFlags & tActiveSlot::cFlagSessionStacked) != 0)
    {
        // A login with the kept ticket did not help.
        mContext.mTicket.fClear();
    }
    // The login itself must not carry the refused session id.
    mContext.mSessionId.clear();
    const Ekr::tRefCounterPtr<tSteamAuthRequest> session = fMakeSessionRequest();
    // The session request goes in first and the ticket request on top of it, because the top runs
    // first: the ticket is in mContext by the time the session request is sent.
    if (!session || !mActive.fPush(true, session.fGetRawPtr()))
    {
        return false;
    }
    mActive.mFlags |= tActiveSlot::cFlagSessionStacked;
    if (mContext.mTicket.fHeld())
    {
        return true;
    }
    const Ekr::tRefCounterPtr<tSteamAuthTicketRequest> ticket = fMakeTicketRequest();
    mActive.fPush(true, ticket.fGetRawPtr());
    // Ends the retries: fTick stacks no login once this is set. With a kept ticket a request can
    // thus see 401, login, 401, new ticket and login, 401, and then fails.
    mActive.mFlags |= tActiveSlot::cFlagNewTicket;
    return true;
}

void tClient::fTick()
{
    // Held for the tick: a listener may release the last other reference.
    const tClientPtr keep(this);
    if (mActive.fCount() == 0)
    {
        // The search starts at queue 0 for each new request, so a later queue waits as long as an
        // earlier one has anything.
        for (Ekr::u32 index = 0; index < cQueueCount; ++index)
        {
            if (const tRequestPtr request = mQueues[index].fPopFront())
            {
                // Replaces the flags of the request before; a leftover cFlagNewTicket would deny
                // this one its login.
                mActive.mFlags = tActiveSlot::cFlagStarted;
                mActive.mQueueIndex = index;
                mActive.fClear();
                mActive.fPush(true, request.fGetRawPtr());
                break;
            }
        }
    }
    if (mActive.fCount() == 0)
    {
        return;
    }
    // A request taken above is polled and sent in this same tick.
    switch (mActive.fBackPoll())
    {
        case cPollIdle:
            if (!mActive.fBackTrySend(mContext))
            {
                Ekr::fLogPrint(cLogGroupClient, "web request from queue %u could not be sent\n",
                               mActive.mQueueIndex);
                // Fires for any queue, unlike fFailActive.
                mFailure.fFire(0);
                mActive.fClear();
            }
            break;
        case cPollRunning:
            break;
        case cPollDone:
            mActive.fPopBack();
            if (mActive.fCount() != 0)
            {
                // The request a login was stacked on goes out again at the next tick.
                mActive.fBackReleaseTransfer();
            }
            break;
        case cPollFailed:
        {
            const Ekr::s32 status = mActive.fBackHttpStatus();
            // fStackLogin comes last because it changes the session and the slot; it must not run
            // for other statuses or after a new ticket.
            if (status == 401 && (mActive.mFlags & tActiveSlot::cFlagNewTicket) == 0 && fStackLogin())
            {
                break;
            }
            fFailActive(status);
            break;
        }
    }
}

Ekr::tRefCounterPtr<tSteamAuthTicketRequest> tClient::fMakeTicketRequest()
{
    Ekr::tRefCounterPtr<tSteamAuthTicketRequest> request(new tSteamAuthTicketRequest());
    request->fCompletion().fConnect(&mTicketListener);
    return request;
}

Ekr::tRefCounterPtr<tSteamAuthRequest> tClient::fMakeSessionRequest()
{
    Ekr::tRefCounterPtr<tSteamAuthRequest> request = tSteamAuthRequest::fCreate(mContext.mConnection);
    if (request)
    {
        request->fCompletion().fConnect(&mSessionListener);
    }
    return request;
}

tHttpRequestPtr tClient::fTouchTest(const char* message)
{
    if (!mContext.mConnection)
    {
        return {};
    }
    std::string encoded;
    // "hi there&x=1" becomes "hi%20there%26x%3D1". Just a null message gets the default; an empty
    // one is sent empty.
    Ekr::fUrlEncode(message != nullptr ? message : "TestMessage", encoded);
    const std::string path = "/v1/game/touchtest?message=" + encoded;
    tHttpRequestPtr request = tRequest::fCreate(tRequestDesc(mContext.mConnection, "GET", path.c_str()));
    if (request)
    {
        request->fCompletion().fConnect(&mTouchTestListener);
    }
    return request;
}

void tClient::fOnSessionReply(tRequestBase* request)
{
    tSteamAuthRequest* const session = request->fCast<tSteamAuthRequest>();
    if (session == nullptr || session->fHttpStatus() != 200)
    {
        return;
    }
    std::string sessionId;
    // A 200 without the header counts as no session: the refused request goes out again without an
    // id.
    if (!session->fReplyHeader("Set-Session-Id", sessionId))
    {
        sessionId.clear();
    }
    mContext.mSessionId = std::move(sessionId);
    // Logs whether there is a session, never the id, which is a credential.
    Ekr::fLogPrint(cLogGroupClient, "web backend session %s\n",
                   mContext.mSessionId.empty() ? "not given" : "started");
}

void tClient::fOnTicketReply(tRequestBase* request)
{
    const tSteamAuthTicketRequest* const ticket = request->fCast<tSteamAuthTicketRequest>();
    if (ticket != nullptr && ticket->fHttpStatus() == tSteamAuthTicketRequest::cStatusGranted)
    {
        mContext.mTicket = ticket->fTicket();
    }
}

void tClient::fOnTouchTestReply(tRequestBase* request)
{
    const tRequest* const reply = request->fCast<tRequest>();
    if (reply == nullptr || reply->fHttpStatus() != 200)
    {
        return;
    }
    Ekr::tJsonObject object;
    // An unreadable reply keeps the last message, while a readable one without a "message" string
    // empties it.
    if (!fReadJsonObject(reply->fResponseBody().fView(), object))
    {
        return;
    }
    const std::string* const message = fJsonString(object, "message");
    mTouchTestMessage = message != nullptr ? *message : std::string();
}
} // namespace Gav::Client
