#pragma once

// The main thread's half of the stream packer: it keeps the shared peer streams in step with the
// sessions and forwards requests to the element of their session. It owns its per-session elements;
// main thread only, every session step under the engine lock.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/actors/ModuleOwner.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/packer/StreamPacker_Network.hpp"

namespace nimbral
{
class CoreImpl;
}

namespace nimbral::sonvel
{
namespace session::internal::inEvent
{
class PeerDiscovered;
class SessionCreated;
} // namespace session::internal::inEvent
namespace session::internal::outEvent
{
class Leave;
}
namespace session::outEvent
{
class PeerConnected;
class PeerGone;
class HostMigrationStart;
class HostElected;
class HostMigrationEnd;
class SessionDescriptorUpdate;
class PeerStreamOpen;
} // namespace session::outEvent

// The main thread's half of the stream packer: it follows the session manager's notices and keeps
// the shared peer streams in step with the sessions (a session entry per session, a peer stream per
// remote peer, the per-session elements that own the blocks of the packets), calling the network
// half's step of the same name at a fixed point. Every session step runs under the engine lock, the
// lock the network half's packing holds too. Requests to the peer-channel, object and simulation
// managers are forwarded to the element of their session.
class StreamPacker_Main : public Actor, public Handler
{
public:
    // Without a core nothing is posted, registered or locked; its lines go to the log (the core's
    // when none is given).
    explicit StreamPacker_Main(CoreImpl* core = nullptr, LogContext* log = nullptr) noexcept;
    ~StreamPacker_Main() override;

    // The core half it registers with, posts through and locks (before OnLocalInit).
    void AttachCore(CoreImpl* core) noexcept;
    void SetOwner(const ModuleOwner* owner) noexcept { mOwner = owner; }

    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult OnSyncEvent(const CallRecord& call, void* data) noexcept override;
    EResult NetInvoke(Event& event) noexcept;

    // The session steps; each runs under the engine lock when called through NetInvoke.
    EResult OnSessionCreated(const session::internal::inEvent::SessionCreated& event) noexcept;
    EResult OnSessionLeave(const session::internal::outEvent::Leave& event) noexcept;
    EResult OnSessionPeerDiscovered(const session::internal::inEvent::PeerDiscovered& event) noexcept;
    EResult OnSessionPeerConnected(const session::outEvent::PeerConnected& event) noexcept;
    EResult OnSessionPeerGone(const session::outEvent::PeerGone& event) noexcept;
    EResult OnSessionHostMigrationStart(const session::outEvent::HostMigrationStart& event) noexcept;
    EResult OnSessionHostElected(const session::outEvent::HostElected& event) noexcept;
    EResult OnSessionHostMigrationEnd(const session::outEvent::HostMigrationEnd& event) noexcept;
    EResult OnSessionDescriptorUpdate(const session::outEvent::SessionDescriptorUpdate& event) noexcept;
    EResult OnSessionPeerStreamOpen(const session::outEvent::PeerStreamOpen& event) noexcept;

    // The session's elements; null for an id outside 0 to 127 or an empty slot.
    StreamPackerElement* GetObjectElement(S32 sessionRefId) const noexcept;
    StreamPackerElement* GetPeerChannelElement(S32 sessionRefId) const noexcept;
    U32 GetSessionStep() const noexcept { return mSessionStep; }
    S32 GetReplyTarget() const noexcept { return mReplyTarget; }

protected:
    EResult OnInit(ActorParam* params, ActorResult* extra) noexcept override;
    EResult OnStartup(ActorParam* params, ActorResult* extra) noexcept override;
    EResult OnUpdate(U32 flags) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;
    // Hands an event to the dispatcher (tests watch the events here).
    virtual EResult PostEvent(Event* event, S32 target) noexcept;

private:
    bool IsRunning() const noexcept { return !mOwner || mOwner->IsModuleStarted(); }
    EResult Dispatch(Event& event) noexcept;
    template <class Step>
    EResult Locked(Step step) noexcept;
    void SetTables(StreamElementFactory* factory) noexcept;
    void LogStep(const char* text, S32 sessionRefId, const S32* peerId) const noexcept;

    CoreImpl* mCore;
    LogContext* mLog;
    const ModuleOwner* mOwner = nullptr;
    StreamPacker_Common* mCommon = nullptr;
    StreamPacker_Network* mNetwork = nullptr;
    StreamPacketPort* mPort = nullptr;
    StreamPackerSimulation* mSimulation = nullptr;
    StreamElementTable mObjects;
    StreamElementTable mPeerChannels;
    U32 mSessionStep = 0;
    S32 mReplyTarget = -1;
    S32 mKeptValue = -1;
    bool mRegisteredHandler = false;
};
} // namespace nimbral::sonvel
