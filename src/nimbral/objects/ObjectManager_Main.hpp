#pragma once

// The main thread's half of one session's object manager, and the factory of both halves: it takes
// the application's object requests, answers some itself and hands the rest to the network half. It
// owns the session's shared part from the session's creation to its leave; main thread only.

#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/packer/StreamPackerElement.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
class Actor;
class CoreImpl;
class MillisecondClock;
} // namespace nimbral

namespace nimbral::sonvel
{
class ObjectManager_Network;
class ObjectTypeRegistry_Common;

// The main thread's half of one session's object manager: it takes the application's object
// requests, answers creations, replication switches, memento synchronisations and group
// observers itself and hands every other request to the network half as a posted copy. It owns
// the session's shared part from the session's creation to its leave, and hears of the session's
// peers and host migrations from the session layer.
class ObjectManager_Main : public StreamPackerElement
{
public:
    struct Settings
    {
        ObjectManager_Common::Parameters table;
        // The main thread's core; the network half's core is its network core.
        CoreImpl* core = nullptr;
        CoreImpl* networkCore = nullptr;
        const ObjectTypeRegistry_Common* registry = nullptr;
        // Events are handled only while it is started (none: always).
        const Actor* owner = nullptr;
        // The synchronous dispatch of the session's network side, which takes the channel handler
        // of "PeerChannel.ObjectManager" (none: the channel's messages do not reach the objects).
        Handler* networkDispatch = nullptr;
        // The system tick count host migrations are timed with (none: the core's clock).
        const MillisecondClock* ticks = nullptr;
    };

    ObjectManager_Main(S32 sessionRefId, const Settings& settings) noexcept;
    ~ObjectManager_Main() override;

    // Learns the network half and starts.
    void Link(StreamPackerElement* network) noexcept override;
    // Start: makes the shared part and registers both halves; stop: the reverse. Requests outside
    // them are refused.
    EResult OnSessionCreated() noexcept;
    EResult OnSessionLeave(S32 sessionRefId) noexcept override;
    bool IsRunning() const noexcept { return mStarted; }

    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult OnSyncEvent(const CallRecord&, void*) noexcept override { return NetInvokeFunction(0); }
    EResult NetInvoke(Event& event) noexcept;
    EResult NetInvokeFunction(U32 function) noexcept;
    EResult Update() noexcept override;

    // The session layer's notices.
    void OnSessionLocalPeer(S32 sessionRefId, S32 localPeerId) noexcept override;
    // The local peer's persistent id, which orders two masters of equal versions and times.
    void OnSessionLocalPeerDescriptor(S32 sessionRefId, const PeerDescriptor& peer) noexcept override;
    void OnSessionPeerDiscovered(S32 sessionRefId, S32 sessionPeerId, const PeerDescriptor& peer,
                                 U32 sessionStep, U32 service, TransmissionWindow& window) noexcept override;
    void OnSessionPeerGone(S32 sessionRefId, S32 sessionPeerId, const PeerDescriptor& peer,
                           U32 service) noexcept override;
    EResult OnSessionHostMigrationStart(S32 sessionRefId) noexcept override;
    EResult OnSessionHostElected(S32 sessionRefId, S32 hostPeerId) noexcept override;
    EResult OnSessionHostMigrationEnd(S32 sessionRefId, S32 value) noexcept override;
    // The same without a transmission window (the peer's persistent id is its descriptor's GUID).
    void OnPeerDiscovered(S32 sessionPeerId, const ByteVector& persistentId, U32 sessionStep, U32 service,
                          U32 ready, TransmissionWindow* window = nullptr) noexcept;

    // Routes every eligible master to the peer.
    void AddRouteToObjects(const ByteVector& persistentId, U32 peer, U32 sessionStep, U32 ready) noexcept;

    // The object block of the session's packets is the network half's, with its priority pass.
    bool SerializeContent(const PackContext& context, BitStream& writer) noexcept override;
    void DeserializeContent(const UnpackContext& context, BitStream& reader) noexcept override;

    void SetAutoReplicate(bool on) noexcept { mAutoReplicate = on; }
    ObjectManager_Common* GetCommon() const noexcept { return mCommon; }
    ObjectManager_Network* GetNetwork() const noexcept { return Network(); }
    U32 GetPendingRouteCount() const noexcept { return mPendingRoutes.Count(); }
    U32 GetSyncRequestCount() const noexcept { return mSyncRequests.Count(); }

private:
    struct PendingRoute
    {
        ByteVector persistentId;
        U32 peer = 0;
        U32 sessionStep = 0;
        U32 ready = 0;
    };
    struct SyncRequest
    {
        U32 memento;
        S32 objectRefId;
    };

    bool IsStarted() const noexcept;
    EResult Stop(bool detachChannel) noexcept;
    ObjectManager_Network* Network() const noexcept { return mCommon ? mCommon->GetNetwork() : nullptr; }
    U32 Ticks() const noexcept;
    EResult Refuse(const Event& event) noexcept;
    EResult Forward(Event& event) noexcept;
    EResult EnableReplication(const object::inEvent::EnableReplication& request) noexcept;
    EResult AddObjectGroupObserver(const NameId& type, U64 instance, S32 observer) noexcept;
    EResult RemoveObjectGroupObserver(const NameId& type, U64 instance) noexcept;
    // Tells every object of the migration's start (or its end with the new host).
    void NotifyObjects(bool end, S32 hostPeer) noexcept;
    void ChannelHandler(bool add) noexcept;

    S32 mSessionRefId;
    Settings mSettings;
    bool mStarted = false;
    bool mAutoReplicate = true;
    S32 mLocalPeerId = 0;
    ObjectManager_Common* mCommon = nullptr;
    ObjectManager_Network* mNetwork = nullptr;
    Vorn::Map<S32, PendingRoute> mPendingRoutes;
    Vorn::Vector<SyncRequest> mSyncRequests;
    U32 mMigrationStartTick = 0;
};

// Makes the object-manager halves of each session and hands the other kinds to the factory given
// (null: none).
class ObjectElementFactory : public StreamElementFactory
{
public:
    explicit ObjectElementFactory(const ObjectManager_Main::Settings& settings,
                                  StreamElementFactory* others = nullptr) noexcept
        : mSettings(settings), mOthers(others)
    {
    }
    ObjectManager_Main::Settings& GetSettings() noexcept { return mSettings; }

    StreamPackerElement* CreateElement(StreamElementKind kind, S32 sessionRefId, bool mesh) noexcept override;
    void DestroyElement(StreamElementKind kind, StreamPackerElement* element) noexcept override;

private:
    ObjectManager_Main::Settings mSettings;
    StreamElementFactory* mOthers;
};
} // namespace nimbral::sonvel
