#pragma once

// The main thread's session manager: it hands the game's session requests to the network half and
// keeps the main thread's copies of the sessions' summaries. It owns the copies, kept under the
// map's own lock so that a reader on any thread sees whole records; requests arrive on the main
// thread.

#include "nimbral/events/Handler.hpp"
#include "nimbral/session/Session.hpp"

#include <mutex>

namespace nimbral
{
class CoreImpl;
namespace sonvel
{
class EngineHalf;
}
} // namespace nimbral

namespace nimbral::sonvel::session
{
// The main thread's session manager. The engine hands it the game's session requests: each is
// traced ("[[E_IN ]]" on the session channel) and a copy, keeping its requester and cookie, is
// posted to the network half, whose sessions answer. Until the engine half it belongs to has
// started every request but a session summary is answered Ok and dropped.
//
// It keeps the main thread's copies of the sessions' summaries, which the network side posts to it
// (SetSessionInfo, RemoveSessionInfo) as a handler of the main thread. Every operation on the copies
// takes the map's own lock, so that a reader on any thread sees whole records.
class SessionManager_Main : public Handler
{
public:
    ~SessionManager_Main() override { Clear(); }

    // Where copies go (-1: nowhere, and forwarding answers InvalidHandlerReferenceId), and the
    // engine half whose start opens the entry (null: always open).
    void Attach(CoreImpl* core, S32 networkHandlerId, const EngineHalf* owner) noexcept
    {
        mCore = core;
        mNetworkHandlerId = networkHandlerId;
        mOwner = owner;
    }
    S32 GetNetworkHandlerId() const noexcept { return mNetworkHandlerId; }

    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult NetInvoke(Event& event) noexcept;

    void SetSessionInfo(const SessionInfo& info) noexcept;
    void RemoveSessionInfo(U32 sessionRefId) noexcept;
    // False when the session is not known.
    bool GetSessionInfo(SessionInfo& out, U32 sessionRefId) const noexcept;
    // Empties the copies (under the lock) and forgets the network half.
    EResult Clear() noexcept;

private:
    EResult Forward(const Event& event) noexcept;

    CoreImpl* mCore = nullptr;
    const EngineHalf* mOwner = nullptr;
    S32 mNetworkHandlerId = -1;
    mutable std::mutex mLock;
    Vorn::Map<U32, SessionInfo> mSessions;
};
} // namespace nimbral::sonvel::session
