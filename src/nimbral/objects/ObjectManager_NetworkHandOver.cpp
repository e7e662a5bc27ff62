// The network half's hand-over of the master role: a replica asks its master for the role, a
// master gives it (on its own or granting a request) with the object's state, and the new master
// takes it (at once, or when its application accepts within the time-out) with a raised version.
#include "nimbral/objects/ObjectManager_Network.hpp"

#include "nimbral/base/Timer.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectManager_NetworkSend.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/objects/SerializationRecords.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"
#include "nimbral/stream/BitStream.hpp"

#include <cstring>

namespace nimbral::sonvel
{
// An offer received and waiting for the application's answer.
struct ObjectManager_Network::GiveTransaction
{
    U32 startMs = 0;
    ObjectGUID guid;
    S32 sender = -1;
    U16 majorVersion = 0;
    ByteVector state;
    U32 stateBits = 0;
    OwnedDataContainer userData;
};

namespace
{
const char* ClassName(const DataContainer* data) noexcept
{
    return data ? data->GetType().GetName() : "NULL";
}

Vorn::String PeerDetails(const ObjectGUID& guid, S32 peer) noexcept
{
    Vorn::String details = NetworkGuidDetails(guid);
    details << "(SessionPeerId " << U32(peer) << ")";
    return details;
}

Vorn::String MissingDetails(U16 netId, S32 peer) noexcept
{
    Vorn::String details;
    details << ": (ObjectNetId" << netId << ")(SessionPeerId " << U32(peer) << ")";
    return details;
}
} // namespace

U32 ObjectManager_Network::Ticks() const noexcept
{
    if (mTicks)
        return mTicks->GetElapsedMilliseconds();
    return mCore ? mCore->GetClockMilliseconds() : 0;
}

bool ObjectManager_Network::IsSessionHost() const noexcept
{
    return mCommon && mCommon->hostPeerId != -1 && U32(mCommon->hostPeerId) == mCommon->GetLocalPeer();
}

void ObjectManager_Network::ReleaseGiveTransactions() noexcept
{
    for (auto& entry : mGiveTransactions)
        DeleteObject(entry.second);
    mGiveTransactions.Clear();
}

// --- Acquire -------------------------------------------------------------------------------------

EResult ObjectManager_Network::AcquireMasterRole(const object::inEvent::AcquireMasterRole& request) noexcept
{
    ObjectProxy* proxy = FindTracedProxy(request.objectRefId, "object::inEvent::AcquireMasterRole");
    if (!proxy)
        return EResult::Failed;
    NetObject* object = proxy->bound ? proxy->netObject : nullptr;
    if (object && proxy->active && proxy->role == ObjectProxy::ROLE_REPLICA)
    {
        ObjectLog(mCore, [&](Vorn::String& line)
                  { line << "ObjectManager_Network::AcquireMasterRole " << proxy->guid.ToString(); });
        const NameId& mode = proxy->migrationSettings.GetAcquireMasterRole();
        if (mode == MigrationSettings::Active() || (mode == MigrationSettings::SessionHostOnly() && IsSessionHost()))
        {
            const S32 master = S32(object->GetRoles().masterPeerId.Get());
            ObjectLog(mCore,
                      [&](Vorn::String& line)
                      {
                          line << "ObjectManager_Network::PeerUnicastAcquireMasterRole (PeerId " << U32(master)
                               << ")(ObjectId " << proxy->guid.ToString() << ")(Act Time(ms) "
                               << proxy->activationTime << ")(Version " << proxy->majorVersion << ":"
                               << proxy->minorVersion << ")";
                      });
            AcquireMasterRoleEvent acquire;
            acquire.netId.Set(object->GetNetId(mCommon ? mCommon->GetLocalPeer() : 0));
            acquire.activationTime.Set(proxy->activationTime);
            acquire.majorVersion.Set(proxy->majorVersion);
            acquire.minorVersion.Set(proxy->minorVersion);
            Trace("[[M_OUT]]", "object::AcquireMasterRoleUnicast", PeerDetails(proxy->guid, master));
            const EResult sent =
                SendToPeer(*this, master, "PeerChannel.ObjectManager.AcquireMasterRoleUnicast", acquire);
            return sent.GetCode() == EResult::OkAsync ? EResult(EResult::Ok) : sent;
        }
    }
    Trace("[[E_OUT]]", "object::outEvent::AcquireMasterRoleFail", NetworkGuidDetails(proxy->guid));
    object::outEvent::AcquireMasterRoleFail fail;
    fail.objectRefId = proxy->handle;
    fail.result = EResult::Failed;
    if (mCore && proxy->handler != -1)
        mCore->Invoke(&fail, proxy->handler);
    return EResult::Failed;
}

EResult ObjectManager_Network::OnAcquireMasterRoleMessage(const DataContainer* message, S32 sender) noexcept
{
    if (!message || !IsA<AcquireMasterRoleEvent>(*message))
        return LogFailure(mCore);
    const auto& acquire = static_cast<const AcquireMasterRoleEvent&>(*message);
    const U16 netId = acquire.netId.Get();
    NetObject* object = GetNetObject(sender, netId);
    if (!object)
    {
        Trace("[[M_IN ]]", "object::AcquireMasterRole", MissingDetails(netId, sender));
        return LogFailure(mCore);
    }
    Trace("[[M_IN ]]", "object::AcquireMasterRole", PeerDetails(object->GetGuid(), sender));
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::OnAcquireMasterRoleMessage (ObjectId " << object->GetGuid().ToString()
                       << ")(Object " << object->Describe() << ")(SendPeerId " << U32(sender) << ")(Act Time(ms) "
                       << acquire.activationTime.Get() << ")(Version " << acquire.majorVersion.Get() << ":"
                       << acquire.minorVersion.Get() << ")";
              });
    EResult result = EResult::Failed;
    S32 handle = -1;
    {
        OptionalLockScope held(object->GetLock());
        if (object->GetProxy() && sender >= 0 && object->HasRoute(U32(sender)) &&
            object->GetRoutes().GetPeerLinkState(mCore, U32(sender)) &&
            object->majorVersion == acquire.majorVersion.Get() && object->minorVersion == acquire.minorVersion.Get() &&
            object->GetRole() == NetObject::ROLE_MASTER && object->handlerRefId != -1)
        {
            result = EResult::Ok;
            handle = object->GetProxy()->handle;
        }
    }
    if (result.GetCode() > 0)
        result = GiveMasterRole(handle, sender, nullptr, true);
    else
        LogFailure(mCore);
    if (result.GetCode() < 0)
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::OnAcquireMasterRoleMessage - Failed (ObjectId "
                           << object->GetGuid().ToString() << ")(SenderPeerId=" << U32(sender) << ")";
                  });
        AcquireMasterRoleFailEvent fail;
        fail.netId.Set(netId);
        fail.reason.Get().Set(result);
        Trace("[[M_OUT]]", "object::AcquireMasterRoleFailUnicast", PeerDetails(object->GetGuid(), sender));
        SendToPeer(*this, sender, "PeerChannel.ObjectManager.AcquireMasterRoleFailUnicast", fail);
    }
    return result;
}

NetObject* ObjectManager_Network::FindFailedObject(const DataContainer* message, S32 sender, bool give,
                                                   EResult& reason) noexcept
{
    U16 netId = 0;
    if (message && give && IsA<GiveMasterRoleFailEvent>(*message))
    {
        const auto& fail = static_cast<const GiveMasterRoleFailEvent&>(*message);
        netId = fail.netId.Get();
        reason = fail.reason.Get().Get();
    }
    else if (message && !give && IsA<AcquireMasterRoleFailEvent>(*message))
    {
        const auto& fail = static_cast<const AcquireMasterRoleFailEvent&>(*message);
        netId = fail.netId.Get();
        reason = fail.reason.Get().Get();
    }
    else
        return nullptr;
    const char* name = give ? "object::GiveMasterRoleFail" : "object::AcquireMasterRoleFail";
    NetObject* object = GetNetObject(sender, netId);
    if (!object || object->handlerRefId == -1)
    {
        Trace("[[M_IN ]]", name, MissingDetails(netId, sender));
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::"
                           << (give ? "OnGiveMasterRoleFailMessage" : "OnAcquireMasterRoleFailMessage")
                           << " - Object not found.(SenderPeerId=" << U32(sender)
                           << (give ? ")(ObjectNetId" : ")(ObjectNetId ") << netId << ")";
                  });
        return nullptr;
    }
    Trace("[[M_IN ]]", name, PeerDetails(object->GetGuid(), sender));
    return object;
}

EResult ObjectManager_Network::OnAcquireMasterRoleFailMessage(const DataContainer* message, S32 sender) noexcept
{
    EResult reason;
    NetObject* object = FindFailedObject(message, sender, false, reason);
    if (ObjectProxy* proxy = object ? object->GetProxy() : nullptr)
    {
        Trace("[[E_OUT]]", "object::outEvent::AcquireMasterRoleFail", NetworkGuidDetails(proxy->guid));
        object::outEvent::AcquireMasterRoleFail out;
        out.objectRefId = proxy->handle;
        out.result = reason;
        if (mCore && proxy->handler != -1)
            mCore->Invoke(&out, proxy->handler);
    }
    return EResult::Ok;
}

// --- Give ----------------------------------------------------------------------------------------

void ObjectManager_Network::PostGiveMasterRoleFail(const ObjectProxy& proxy, S32 newMaster,
                                                   const EResult& reason) noexcept
{
    Trace("[[E_OUT]]", "object::outEvent::GiveMasterRoleFail", NetworkGuidDetails(proxy.guid));
    object::outEvent::GiveMasterRoleFail fail;
    fail.objectRefId = proxy.handle;
    fail.peer = newMaster;
    fail.result = reason;
    if (mCore && proxy.handler != -1)
        mCore->Invoke(&fail, proxy.handler);
}

EResult ObjectManager_Network::GiveMasterRole(S32 objectRefId, S32 newMaster, const DataContainer* userData,
                                              bool grant) noexcept
{
    ObjectProxy* proxy = FindTracedProxy(objectRefId, "object::inEvent::GiveMasterRole");
    if (!proxy)
        return LogFailure(mCore);
    if (!mCommon || newMaster < 0 || U32(newMaster) >= mCommon->GetParameters().maxPeers)
        return LogFailure(mCore);
    const auto fail = [&](const char* why)
    {
        if (why)
            ObjectLog(mCore, [&](Vorn::String& line) { line << "ObjectManager_Network::GiveMasterRole - " << why; });
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::GiveMasterRole - Failed " << proxy->guid.ToString()
                           << " NewMasterLocation=" << U32(newMaster);
                  });
        if (!grant)
            PostGiveMasterRoleFail(*proxy, newMaster, EResult(EResult::Failed));
        return EResult(EResult::Failed);
    };
    if (!proxy->active || !proxy->bound || proxy->role != ObjectProxy::ROLE_MASTER)
        return fail(nullptr);
    ObjectLog(mCore, [](Vorn::String& line) { line << "ObjectManager_Network::GiveMasterRole "; });
    const NameId& mode = proxy->migrationSettings.GetGiveMasterRole();
    const bool allowed = mode == MigrationSettings::Active() ||
                         (mode == MigrationSettings::SessionHostOnly() &&
                          (grant ? mCommon->hostPeerId == newMaster : IsSessionHost())) ||
                         (mode == MigrationSettings::Disable() && grant);
    if (!allowed)
        return fail("Migration mode incorrect.");
    NetObject* object = proxy->netObject;
    if (!object)
        return fail("Object not found.");
    {
        OptionalLockScope held(object->GetLock());
        if (!object->HasRoute(U32(newMaster)) || !object->GetRoutes().GetPeerLinkState(mCore, U32(newMaster)))
            return fail("No route to new master.");
        if (object->migrationTarget != -1)
            return fail("Object is already migrating.");
        object->migrationTarget = newMaster;
    }
    const EResult sent = PeerUnicastGiveMasterRole(newMaster, userData, *object, *proxy);
    if (sent.GetCode() < 0)
    {
        // Nothing went out: the object is no longer migrating.
        OptionalLockScope held(object->GetLock());
        object->migrationTarget = -1;
        if (!grant)
            PostGiveMasterRoleFail(*proxy, newMaster, sent);
    }
    return sent;
}

EResult ObjectManager_Network::PeerUnicastGiveMasterRole(S32 newMaster, const DataContainer* userData,
                                                         NetObject& object, const ObjectProxy& proxy) noexcept
{
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::PeerUnicastGiveMasterRole (PeerId " << U32(newMaster) << ")(UserData "
                       << ClassName(userData) << ")(ObjectId " << proxy.guid.ToString() << ")(Act Time(ms) "
                       << proxy.activationTime << ")(Version " << proxy.majorVersion << ":" << proxy.minorVersion
                       << ")";
              });
    GiveMasterRoleEvent give;
    give.netId.Set(object.GetNetId(mCommon->GetLocalPeer()));
    give.activationTime.Set(proxy.activationTime);
    give.majorVersion.Set(proxy.majorVersion);
    give.minorVersion.Set(proxy.minorVersion);
    if (userData && give.userData.Set(userData).HasFailed())
        return LogFailure(mCore);
    U8* scratch = MessageScratch();
    if (!scratch)
        return LogFailure(mCore);
    // The state of every agent for the new master, within the give's budget and the scratch space.
    BitStream stream(kGiveStateBits / 8, scratch);
    SerializeRecord record;
    record.transmissionId = -1;
    record.bitLimit = kGiveStateBits;
    record.objectRefId = object.objectRefId;
    record.agentMask = 0xFFFFFFFFu;
    record.forceAll = true;
    record.suppressReRequest = true;
    U32 headerBits = 0;
    {
        OptionalLockScope held(object.GetLock());
        object.NetSerialize(mCore, record, U32(newMaster), stream, headerBits);
    }
    const U32 bits = record.written ? stream.GetWritePosition() : 0;
    if (bits > kGiveStateBits)
    {
        WriteLogLine(mCore, LogChannel(LOG_STREAMSIZE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "--> result : failed ( tmpStream size " << bits << " > " << kGiveStateBits
                              << " --- serializedAgentBits " << record.written << " ) ";
                     });
        return LogFailure(mCore);
    }
    // The state member's length counts the bits; its bytes hold them first, then zero bytes.
    const U32 used = (bits + 7) / 8;
    if (bits > used)
        std::memset(scratch + used, 0, bits - used);
    if (bits && !give.state.Set(scratch, bits))
        return LogFailure(mCore);
    Trace("[[M_OUT]]", "object::GiveMasterRoleUnicast", PeerDetails(proxy.guid, newMaster));
    const EResult sent = SendToPeer(*this, newMaster, "PeerChannel.ObjectManager.GiveMasterRoleUnicast", give);
    return sent.GetCode() == EResult::OkAsync ? EResult(EResult::Ok) : sent;
}

// --- The offer, on the new master -----------------------------------------------------------------

EResult ObjectManager_Network::OnGiveMasterRoleMessage(const DataContainer* message, S32 sender) noexcept
{
    if (!message || !IsA<GiveMasterRoleEvent>(*message))
        return LogFailure(mCore);
    const auto& give = static_cast<const GiveMasterRoleEvent&>(*message);
    const U16 netId = give.netId.Get();
    NetObject* object = GetNetObject(sender, netId);
    if (!object)
    {
        Trace("[[M_IN ]]", "object::GiveMasterRole", MissingDetails(netId, sender));
        return LogFailure(mCore);
    }
    const DataContainer* userData = give.userData.Get();
    Trace("[[M_IN ]]", "object::GiveMasterRole", PeerDetails(object->GetGuid(), sender));
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::OnGiveMasterRoleMessage (User Data " << ClassName(userData)
                       << ")(SendPeerId " << U32(sender) << ")(Act Time(ms) " << give.activationTime.Get()
                       << ")(Version " << give.majorVersion.Get() << ":" << give.minorVersion.Get() << ")";
              });
    const ObjectGUID guid = object->GetGuid();
    // The state member's length counts its bits: never more than its bytes hold.
    const U32 stateBits = give.state.GetLength();
    ByteVector state;
    for (U32 i = 0; i < (stateBits + 7) / 8 && i < give.state.GetLength(); ++i)
        state.PushBack(give.state.GetData()[i]);
    const ObjectProxy* proxy = object->GetProxy();
    bool acceptable = false;
    {
        OptionalLockScope held(object->GetLock());
        acceptable = object->minorVersion == give.minorVersion.Get() && object->GetRole() == NetObject::ROLE_REPLICA &&
                     object->handlerRefId != -1;
        if (acceptable && !proxy)
            ObjectLog(mCore, [](Vorn::String& line)
                      { line << "ObjectManager_Network::OnGiveMasterRoleMessage - Proxy expected for valid caller id"; });
        acceptable = acceptable && proxy && proxy->bound && proxy->role != ObjectProxy::ROLE_MASTER;
    }
    if (!acceptable)
    {
        FailGiveMasterRole(guid, sender, EResult(EResult::Failed));
        return EResult::Failed;
    }
    if (object->migrationSettings.GetAutoAcceptGiveMasterRole())
        return AcceptGiveMasterRole(guid, give.majorVersion.Get(), sender, state, stateBits, userData);
    auto found = mGiveTransactions.Find(object->objectRefId);
    if (found != mGiveTransactions.End())
    {
        if (found->second->sender == sender)
        {
            ObjectLog(mCore,
                      [](Vorn::String& line)
                      {
                          line << "ObjectManager_Network::OnGiveMasterRoleMessage - Ignored a second GiveMasterRole "
                                  "request from the same peer.";
                      });
            return EResult::Ok;
        }
        ObjectLog(mCore,
                  [](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::OnGiveMasterRoleMessage - Received another GiveMasterRole for "
                              "the same object from a different peer.";
                  });
        FailGiveMasterRole(guid, sender, EResult(EResult::Failed));
        return EResult::Failed;
    }
    auto* transaction = NewObject<GiveTransaction>();
    if (!transaction)
        return LogFailure(mCore);
    transaction->startMs = Ticks();
    transaction->guid = guid;
    transaction->sender = sender;
    transaction->majorVersion = give.majorVersion.Get();
    transaction->state = state;
    transaction->stateBits = stateBits;
    if (userData)
        transaction->userData.SetCopy(*userData);
    mGiveTransactions.Insert(object->objectRefId, transaction);
    Trace("[[E_OUT]]", "object::outEvent::GiveMasterRole", NetworkGuidDetails(guid));
    object::outEvent::GiveMasterRole offer;
    offer.objectRefId = object->objectRefId;
    offer.peer = sender;
    if (userData)
        offer.userData.SetCopy(*userData);
    return mCore ? mCore->Invoke(&offer, object->handlerRefId) : EResult(EResult::Ok);
}

EResult ObjectManager_Network::AcceptGiveMasterRoleTransaction(
    const object::inEvent::AcceptGiveMasterRole& request) noexcept
{
    auto found = mGiveTransactions.Find(request.objectRefId);
    if (found == mGiveTransactions.End())
    {
        Trace("[[E_IN ]]", "object::inEvent::AcceptGiveMasterRole",
              NetworkHandleDetails("Transaction not found ", request.objectRefId));
        return EResult::Failed;
    }
    GiveTransaction* transaction = found->second;
    mGiveTransactions.Erase(found);
    Trace("[[E_IN ]]", "object::inEvent::AcceptGiveMasterRole", NetworkGuidDetails(transaction->guid));
    const EResult accepted =
        AcceptGiveMasterRole(transaction->guid, transaction->majorVersion, transaction->sender, transaction->state,
                             transaction->stateBits, transaction->userData.Get());
    DeleteObject(transaction);
    return accepted;
}

EResult ObjectManager_Network::RefuseGiveMasterRole(const object::inEvent::RefuseGiveMasterRole& request) noexcept
{
    auto found = mGiveTransactions.Find(request.objectRefId);
    if (found == mGiveTransactions.End())
    {
        Trace("[[E_IN ]]", "object::inEvent::RefuseGiveMasterRole",
              NetworkHandleDetails("Transaction not found ", request.objectRefId));
        return EResult::Failed;
    }
    GiveTransaction* transaction = found->second;
    mGiveTransactions.Erase(found);
    Trace("[[E_IN ]]", "object::inEvent::RefuseGiveMasterRole", NetworkGuidDetails(transaction->guid));
    const EResult failed = FailGiveMasterRole(transaction->guid, transaction->sender, EResult(EResult::Failed));
    DeleteObject(transaction);
    return failed;
}

EResult ObjectManager_Network::AcceptGiveMasterRole(const ObjectGUID& guid, U16 major, S32 sender,
                                                    const ByteVector& state, U32 stateBits,
                                                    const DataContainer* userData) noexcept
{
    NetObject* object = GetNetObject(guid);
    if (!object || object->GetState() == NetObject::DELETED || !object->GetProxy())
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << (object && object->GetState() != NetObject::DELETED
                                   ? "ObjectManager_Network::AcceptGiveMasterRole - Proxy expected for valid caller id"
                                   : "ObjectManager_Network::AcceptGiveMasterRole - Object doesn't exist anymore");
                  });
        return FailGiveMasterRole(guid, sender, EResult(EResult::Failed));
    }
    if (stateBits != 0)
    {
        // The reader ends with the state's bits, wherever its bytes end.
        if (state.Count() * 8 < stateBits)
            return FailGiveMasterRole(guid, sender, EResult(EResult::Failed));
        BitStream reader(state.Count(), const_cast<U8*>(state.Data()));
        reader.SetWritePosition(stateBits);
        ReceiveRecord record;
        record.acceptWhileRemoving = true;
        EResult read;
        {
            OptionalLockScope held(object->GetLock());
            read = object->NetDeserialize(mCore, record, U32(sender), reader);
        }
        const char* failure = nullptr;
        if (read.GetCode() < 0)
            failure = "ObjectManager_Network::AcceptGiveMasterRole - Failed to deserialize the mementos. ";
        else
        {
            read = object->ReadMemento(mCore, true);
            if (read.GetCode() < 0)
                failure = "ObjectManager_Network::AcceptGiveMasterRole - Failed to call ReadMemento. ";
        }
        if (failure)
        {
            ObjectLog(mCore, [&](Vorn::String& line) { line << failure << read.ToString(); });
            return FailGiveMasterRole(guid, sender, EResult(EResult::Failed));
        }
    }
    ObjectProxy& proxy = *object->GetProxy();
    const S32 previous = S32(object->GetRoles().masterPeerId.Get());
    Trace("[[E_OUT]]", "object::outEvent::MasterRoleAcquired", NetworkGuidDetails(guid));
    object::outEvent::MasterRoleAcquired acquired;
    acquired.objectRefId = proxy.handle;
    acquired.peer = previous;
    if (userData)
        acquired.userData.SetCopy(*userData);
    if (mCore && proxy.handler != -1)
        mCore->Invoke(&acquired, proxy.handler);
    // The replica is retired (destroyed by a later update) and gives way to a new master of the
    // raised version, announced to the session.
    DeleteNetObject(*object);
    proxy.SetMaster(proxy.activationTime, U16(major + 1), 0);
    NetObject* created = nullptr;
    const EResult made = CreateNetObject(proxy, created);
    if (made.GetCode() < 0 || !created)
        return made.GetCode() < 0 ? made : EResult(EResult::Failed);
    {
        OptionalLockScope held(created->GetLock());
        proxy.Bind(created, created->GetGuid());
    }
    PublishMasterObject(*created);
    return EResult::Ok;
}

EResult ObjectManager_Network::FailGiveMasterRole(const ObjectGUID& guid, S32 sender, const EResult& reason) noexcept
{
    NetObject* object = GetNetObject(guid);
    if (!object)
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::FailGiveMasterRole - Failed.  Couldn't notify master peer "
                              "because the replica doesn't exist. SenderPeerId="
                           << U32(sender) << " GUID=" << guid.ToString();
                  });
        return EResult::Ok;
    }
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::FailGiveMasterRole - Failed" << object->Describe()
                       << " SenderPeerId=" << U32(sender);
              });
    GiveMasterRoleFailEvent fail;
    fail.netId.Set(object->GetNetId(mCommon ? mCommon->GetLocalPeer() : 0));
    fail.reason.Get().Set(reason);
    Trace("[[M_OUT]]", "object::GiveMasterRoleFailUnicast", PeerDetails(guid, sender));
    SendToPeer(*this, sender, "PeerChannel.ObjectManager.GiveMasterRoleFailUnicast", fail);
    return EResult::Ok;
}

EResult ObjectManager_Network::OnGiveMasterRoleFailMessage(const DataContainer* message, S32 sender) noexcept
{
    EResult reason;
    NetObject* object = FindFailedObject(message, sender, true, reason);
    if (!object)
        return EResult::Ok;
    {
        // The give is over: later gives and deletions no longer see the object as migrating.
        OptionalLockScope held(object->GetLock());
        if (object->migrationTarget == sender)
            object->migrationTarget = -1;
    }
    if (const ObjectProxy* proxy = object->GetProxy())
        PostGiveMasterRoleFail(*proxy, sender, reason);
    return EResult::Ok;
}

void ObjectManager_Network::ExpireGiveTransactions() noexcept
{
    if (mCommon && mCommon->hostMigrationRunning)
        return;
    const U32 now = Ticks();
    Vorn::Vector<S32> expired;
    for (auto& entry : mGiveTransactions)
        if (now - entry.second->startMs > kGiveTimeoutMs)
            expired.PushBack(entry.first);
    for (S32 handle : expired)
    {
        auto found = mGiveTransactions.Find(handle);
        GiveTransaction* transaction = found->second;
        mGiveTransactions.Erase(found);
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::RunUpdate - Timeout - GiveMasterRole was expected to be "
                              "accepted or refused ("
                           << transaction->guid.ToString() << ")";
                  });
        FailGiveMasterRole(transaction->guid, transaction->sender, EResult(EResult::Failed));
        DeleteObject(transaction);
    }
}
} // namespace nimbral::sonvel
