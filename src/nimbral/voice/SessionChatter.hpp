#pragma once

// One chatter's presence in one session: the master object of a local chatter, or the replica of
// another machine's chatter, replicated through the object requests, and the three messages that
// keep replicas current. Messages that arrive before the object is ready wait, in arrival order,
// until it is. Main thread only.

#include "nimbral/sonvel/handlers/ObjectHandler.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/voice/SessionChatterData.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel::voice
{
class Chatter;

// A session as the voice chat knows it: this peer's id in it and its text id (empty: none).
struct VoiceSessionRecord
{
    S32 sessionRefId = -1;
    S32 localPeerId = -1;
    Vorn::String guid;
};

// The object requests the session chatters make and the registration of their handlers: the
// engine's dispatch in the product, a recorder in tests.
class SessionChatterReplication
{
public:
    static constexpr U32 ROLE_MASTER = 0;
    static constexpr U32 ROLE_REPLICA = 1;

    virtual ~SessionChatterReplication() = default;
    virtual EResult AddHandler(Handler& handler) noexcept = 0;
    virtual void RemoveHandler(Handler& handler) noexcept = 0;
    virtual EResult Create(S32 sessionRefId, U32 role, const ObjectDescriptor& descriptor, S32 handler) noexcept = 0;
    virtual EResult Activate(S32 objectRefId, S32 handler) noexcept = 0;
    virtual EResult Delete(S32 objectRefId, S32 handler) noexcept = 0;
    virtual EResult UpdateDescriptor(S32 objectRefId, const ObjectDescriptor& descriptor, S32 handler) noexcept = 0;
    virtual EResult Broadcast(S32 objectRefId, const NameId& entry, const DataContainer& message,
                              S32 handler) noexcept = 0;
    virtual EResult Unicast(S32 objectRefId, S32 peer, const NameId& entry, const DataContainer& message,
                            S32 handler) noexcept = 0;
};

class SessionChatter_Main : public ObjectHandler
{
public:
    // A master: this peer's chatter in the session. The object follows CreateObjectMaster.
    SessionChatter_Main(Chatter& owner, SessionChatterReplication* replication, const VoiceSessionRecord& session,
                        U8 controllerIndex, U64 platformId, const Vorn::String& deviceText) noexcept;
    // A replica of the master the peer published; the object follows CreateObjectReplica.
    SessionChatter_Main(Chatter& owner, SessionChatterReplication* replication, S32 sessionRefId,
                        S32 masterPeerId, const Vorn::String& guid) noexcept;
    ~SessionChatter_Main() override;
    SessionChatter_Main(const SessionChatter_Main&) = delete;
    SessionChatter_Main& operator=(const SessionChatter_Main&) = delete;

    bool IsMaster() const noexcept { return mMaster; }
    S32 GetSessionRefId() const noexcept { return mSessionRefId; }
    S32 GetSessionPeerId() const noexcept { return mSessionPeerId; }
    const Vorn::String& GetSessionGUID() const noexcept { return mGuid; }
    // The session's text id changed: the descriptor follows, and the replicas with it.
    void SetSessionGUID(const Vorn::String& guid) noexcept;
    bool IsActive() const noexcept { return mActive; }
    void SetActive(bool active) noexcept { mActive = active; }
    bool IsReady() const noexcept { return mReady; }
    void SetReady(bool ready) noexcept { mReady = ready; }
    S32 GetObjectRefId() const noexcept { return mObjectRefId; }
    S32 GetHandlerRefId() const noexcept { return mBinding.GetRefId(); }
    U32 GetEngineChatterId() const noexcept { return mDescriptor.engineChatterId; }
    const SessionChatterDescriptor& GetDescriptor() const noexcept { return mDescriptor; }
    U32 GetDelayedCount() const noexcept { return mDelayed.Count(); }

    EResult CreateObjectMaster(const ChatterDescriptor& descriptor, const Vorn::String& name) noexcept;
    EResult CreateObjectReplica(const SessionChatterDescriptor& discovered) noexcept;
    void ActivateObject() noexcept;
    void DeleteObject() noexcept;

    // Broadcast to every replica for peer -1, else unicast to that peer; false when not ready.
    bool SendActiveSessionMessage(const Vorn::String& guid, S32 peer = -1) noexcept;
    bool SendLocalMessage(S32 peer = -1) noexcept;
    // The mute of the owner's relation toward the chatter of that peer and controller index.
    bool SendRelationMessage(S32 peer, U8 controllerIndex, bool mute) noexcept;

    EResult OnCreateResult(const object::resultEvent::Create& result) noexcept override;
    EResult OnReady(const ObjectEvent& event) noexcept override;
    EResult OnResolvedReplicaReady(const ObjectEvent& event) noexcept override;
    EResult OnReplicaGone(const ObjectEvent& event) noexcept override;
    EResult OnMasterGone(const ObjectEvent& event) noexcept override;
    EResult OnMasterBroadcast(const ObjectEvent& event) noexcept override;
    EResult OnMasterUnicast(const ObjectEvent& event) noexcept override;

private:
    // Whether the message came from this replica's own master about its own object.
    bool FromOwnMaster(const ObjectEvent& event) const noexcept;
    EResult OnMasterMessage(const ObjectEvent& event, bool unicast) noexcept;
    EResult Deliver(const DataContainer& message) noexcept;
    void Log(const char* text) const noexcept;

    Chatter& mOwner;
    SessionChatterReplication* mReplication;
    ObjectHandlerBinding mBinding;
    SessionChatterDescriptor mDescriptor;
    Vorn::Vector<OwnedDataContainer> mDelayed;
    Vorn::String mGuid;
    Vorn::String mDeviceText;
    U64 mPlatformId = 0;
    S32 mObjectRefId = -1;
    S32 mSessionRefId;
    S32 mSessionPeerId;
    U8 mControllerIndex = 0;
    bool mMaster;
    bool mReady = false;
    bool mActive = false;
};
} // namespace nimbral::sonvel::voice
