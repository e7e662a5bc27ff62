#pragma once

// The per-user client of the game's web backend (REST over HTTPS with JSON bodies). It owns
// the connection to the backend host, the signing key, the session id the backend hands out
// after a Steam login, the user's Steam ticket, six request queues (0 served first) and one
// active slot. Game code builds requests, connects its listeners and queues them; the
// per-frame tick sends one request at a time, logs in again when the backend answers 401, and
// fires the listeners. When a request from queues 0 to 2 fails for good, or a send cannot
// start, the failure event fires with its status (0 for a send that could not start).
//
// The process keeps a list of its clients, newest first. Main thread only: the tick, the
// pushes and the listeners all run there; the transfers run on the engine's HTTP thread.

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/containers/tLockedList.hpp"
#include "engine/base/containers/tLockedWeakPtr.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/webbackend/request/tClientContext.hpp"
#include "game/webbackend/request/tRequest.hpp"
#include "game/webbackend/request/tRequestQueue.hpp"

namespace Gav::Client
{
class tSteamAuthRequest;
class tSteamAuthTicketRequest;

class tClient : public Ekr::tThreadSafeRefCounter
{
public:
    static constexpr Ekr::u32 cQueueCount = 6;
    using tFailureEvent = Ekr::tCallbackEvent<Ekr::s32>;
    using tFailureSlot = Ekr::tCallbackListener<Ekr::s32>;

    // The user's client, made and listed at the head when the user has none; null for no user.
    static Ekr::tRefCounterPtr<tClient> fForUser(Ekr::tUser* user);
    static Ekr::tRefCounterPtr<tClient> fFind(const Ekr::tUser* user);
    // With `update` set, the engine HTTP system's pump first; then every client's tick, in
    // list order.
    static void fTickAll(bool update);
    // The listed clients, newest first.
    static tClient* fFirst() noexcept;
    tClient* fNext() const noexcept { return mNext; }

    ~tClient() override;

    // Points the client at a backend host with a signing key: the session id is cleared (the
    // Steam ticket is kept) and the connection becomes the engine's one for the host (null
    // when the host cannot be opened).
    void fSetServer(const Ekr::tStringPtr& host, const tSigningKey& key);
    // Until the online services name the backend host: a client without a connection is pointed
    // at the host of "GameClient_Environment" with the configured signing key.
    void fConnectToConfiguredServer();
    // Callers build requests only while it holds one.
    const Ekr::tRefCounterPtr<Ekr::tHttpServer>& fConnection() const noexcept { return mContext.mConnection; }
    // Queues a request; false (nothing changes) for an index of 6 or more or a request that
    // is queued or active already.
    bool fQueueRequest(tRequestBase* request, Ekr::u32 queueIndex);
    void fTick();

    // A Steam ticket request with the ticket listener connected.
    Ekr::tRefCounterPtr<tSteamAuthTicketRequest> fMakeTicketRequest();
    // A session request with the session listener connected; null without a connection.
    Ekr::tRefCounterPtr<tSteamAuthRequest> fMakeSessionRequest();
    // "GET" "/v1/game/touchtest?message=<the message, encoded>" ("TestMessage" without one),
    // with the touch-test listener connected; null without a connection. The caller queues it.
    tHttpRequestPtr fTouchTest(const char* message);

    tFailureEvent& fFailureEvent() noexcept { return mFailure; }
    tClientContext& fContext() noexcept { return mContext; }
    const tClientContext& fContext() const noexcept { return mContext; }
    const tRequestQueue& fQueue(Ekr::u32 index) const noexcept { return mQueues[index]; }
    const tActiveSlot& fActiveSlot() const noexcept { return mActive; }
    // The message of the last touch-test reply; empty before one.
    const std::string& fTouchTestMessage() const noexcept { return mTouchTestMessage; }

    // The weak pointers to the client, cleared when it goes.
    Ekr::tLockedList& fWeakList() noexcept { return mWeakList; }

private:
    explicit tClient(Ekr::tUser* user);

    void fOnSessionReply(tRequestBase* request);
    void fOnTicketReply(tRequestBase* request);
    void fOnTouchTestReply(tRequestBase* request);
    // A request from the active slot failed for good.
    void fFailActive(Ekr::s32 status);
    // A 401: stacks a login on the refused request; false when none can be made.
    bool fStackLogin();

    tClient* mPrevious = nullptr;
    tClient* mNext = nullptr;
    Ekr::tLockedList mWeakList;
    tClientContext mContext;
    tFailureEvent mFailure;
    tRequestSlot mSessionListener;
    tRequestSlot mTicketListener;
    tRequestSlot mTouchTestListener;
    tActiveSlot mActive;
    tRequestQueue mQueues[cQueueCount];
    std::string mTouchTestMessage;
};
using tClientPtr = Ekr::tRefCounterPtr<tClient>;
using tClientWeakPtr = Ekr::tLockedWeakPtr<tClient>;
} // namespace Gav::Client
