/*
 * Carries out one session's object requests and peer messages on the network side. NetInvoke picks
 * the handler by event type; a request names its object by handle, which leads to an ObjectProxy
 * and, once that is bound, to the NetObject behind it. Proxies come from a pool and are indexed
 * here by handle and by GUID, while the objects are indexed by GUID and per-peer net id in the
 * shared part, mCommon. A master takes two requests: creation sets up and registers its proxy,
 * activation builds the object, binds it and publishes it. SetCommon has to supply the shared part
 * first, since creation fails without it.
 */
#include "nimbral/objects/ObjectManager_Network.hpp"

#include "nimbral/actors/Actor.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"

namespace nimbral::sonvel
{

// One row of the dispatch: the class tested, the text logged before the handler runs (none for
// null) and the handler.
struct ObjectManager_Network::Row
{
    const DynamicType& type;
    const char* text;
    // A plain function pointer, so a handler can capture nothing and gets the manager as self.
    EResult (*handle)(ObjectManager_Network& self, Event& event) noexcept;
};

ObjectManager_Network::ObjectManager_Network(S32 sessionRefId, CoreImpl* core,
                                             const ObjectTypeRegistry_Common* registry,
                                             const Actor* owner) noexcept
    : mSessionRefId(sessionRefId), mCore(core), mRegistry(registry), mOwner(owner)
{
}

// Unhooks this half from the core and the shared part before it frees anything, so that no event
// and no GetNetwork() caller is led here while the objects go away.
ObjectManager_Network::~ObjectManager_Network()
{
    ReleaseGiveTransactions();
    if (mCommon)
    {
        if (mCommon->networkHandlerRefId != -1 && mCore)
            mCore->RemoveHandler(mCommon->networkHandlerRefId);
        // -1 stands for no handler, the value the test above checks before it removes one.
        mCommon->networkHandlerRefId = -1;
        mCommon->SetNetwork(nullptr);
    }
    // Has to run before the pool is emptied: it hands each proxy still in the tables back to
    // mFreeProxies, and the loop below then deletes those together with the idle ones.
    ReleaseObjects();
    for (ObjectProxy* proxy : mFreeProxies)
        DeleteObject(proxy);
}

// Links both ways: the shared part also learns this half, which is how the main thread's half
// finds it. Passing null clears this side's pointer alone.
void ObjectManager_Network::SetCommon(ObjectManager_Common* common) noexcept
{
    mCommon = common;
    if (common)
        common->SetNetwork(this);
}

void ObjectManager_Network::ReleaseObjects() noexcept
{
    // The handles are copied first because RemoveProxyWithHandleId erases from mHandles, which
    // must not happen while that map is being walked.
    Vorn::Vector<S32> handles;
    for (auto& entry : mHandles)
        handles.PushBack(S32(entry.first));
    for (S32 handle : handles)
    {
        ObjectProxy* proxy = FindProxyWithHandleId(handle);
        // The object goes before its proxy: DestroyNetObject unbinds the proxy through the object,
        // and after the removal below that proxy is already reset and back in the pool.
        if (proxy && proxy->netObject)
            DestroyNetObject(proxy->netObject);
        RemoveProxyWithHandleId(handle);
    }
    // Replicas no handle took yet and the retired objects.
    if (mCommon)
        mCommon->OnShutdown(mCore);
}

bool ObjectManager_Network::IsStarted() const noexcept
{
    return !mOwner || mOwner->GetInitState() == Actor::STARTED;
}

// Details are appended with no separator, so the caller's text brings its own, like the leading ":
// " in TraceRefusedPeerRequest.
void ObjectManager_Network::Trace(const char* tag, const char* name, const Vorn::String& details) noexcept
{
    ObjectLog(mCore, [&](Vorn::String& line) { line << tag << " " << name << details; });
}

void ObjectManager_Network::TraceRefusedPeerRequest(const char* name, const char* what, S32 objectRefId,
                                                    S32 peer) noexcept
{
    // Both ids are converted to unsigned, so a handle or peer of -1 appears as 4294967295.
    Vorn::String details;
    details << ": " << what << "(ObjectRefId " << U32(objectRefId) << ")(SessionPeerId " << U32(peer) << ")";
    Trace("[[E_IN ]]", name, details);
}

EResult ObjectManager_Network::OnSyncEvent(const CallRecord&, void*) noexcept
{
    return NetInvokeFunction(0);
}

// No call by function number is handled on this side: each one is logged and answered with
// NotImplemented, including function 0, which OnSyncEvent passes for every synchronous call.
EResult ObjectManager_Network::NetInvokeFunction(U32 function) noexcept
{
    WriteLogLine(mCore, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line) {
                     line << "ObjectManager_Network::NetInvoke - Not Implemented (Function " << function
                          << ")";
                 });
    return EResult::NotImplemented;
}

EResult ObjectManager_Network::NetInvoke(Event& event) noexcept
{
    // While the owner is not started, events are dropped and answered with Ok, so the sender
    // cannot tell from the result that nothing was done.
    if (!IsStarted())
        return EResult::Ok;
    if (mCommon && IsA<object::inEvent::ObjectMessageEvent>(event))
    {
        auto& message = static_cast<object::inEvent::ObjectMessageEvent&>(event);
        // A step of 0 means the sender gave none, so the message takes the session's current one
        // before any handler reads it. With the session at step 7, a message with 0 leaves here
        // with 7, while one that carries 5 keeps 5.
        if (message.sessionStep == 0)
            message.sessionStep = S32(mCommon->sessionStep);
    }
    using Self = ObjectManager_Network;
    namespace in = object::inEvent;
    namespace internal = object::internal::inEvent;
    // Built once, on the first event, and shared by every manager in the process. This is why the
    // handlers take the manager as an argument: anything tied to the first caller would be wrong
    // for the next session.
    static const Row rows[] = {
        {in::Create::GetStaticType(), "netEvent.IsA<object::inEvent::Create> ",
         [](Self& self, Event& e) noexcept
         {
             // The application's creation goes through the shared part. The internal Create
             // further down is a separate event, and it is the one that reaches OnCreate.
             return self.mCommon ? self.mCommon->Create(self.mCore, static_cast<in::Create&>(e))
                                 : EResult(EResult::Failed);
         }},
        {peerChannel::outEvent::PeerBroadcast::GetStaticType(),
         "netEvent.IsA<peerChannel::outEvent::PeerBroadcast> ",
         [](Self& self, Event& e) noexcept
         { return self.OnPeerBroadcast(static_cast<peerChannel::outEvent::Message&>(e)); }},
        {peerChannel::outEvent::PeerUnicast::GetStaticType(), "netEvent.IsA<object::outEvent::PeerUnicast> ",
         [](Self& self, Event& e) noexcept
         { return self.OnPeerUnicast(static_cast<peerChannel::outEvent::Message&>(e)); }},
        {in::UpdateObjectDescriptor::GetStaticType(),
         "netEvent.IsA<object::inEvent::UpdateObjectDescriptor> ",
         [](Self& self, Event& e) noexcept
         { return self.UpdateObjectDescriptor(static_cast<in::UpdateObjectDescriptor&>(e)); }},
        {in::SetReplicationMode::GetStaticType(), "netEvent.IsA<object::inEvent::SetReplicationMode> ",
         [](Self& self, Event& e) noexcept
         { return self.SetReplicationMode(static_cast<in::SetReplicationMode&>(e)); }},
        {in::SetMigrationMode::GetStaticType(), "netEvent.IsA<object::inEvent::SetMigrationMode> ",
         [](Self& self, Event& e) noexcept
         { return self.SetMigrationMode(static_cast<in::SetMigrationMode&>(e)); }},
        {in::AddReplica::GetStaticType(), "netEvent.IsA<object::inEvent::AddReplica> ",
         [](Self& self, Event& e) noexcept
         { return self.AddReplica(static_cast<in::AddReplica&>(e), false); }},
        {in::RemoveReplica::GetStaticType(), "netEvent.IsA<object::inEvent::RemoveReplica> ",
         [](Self& self, Event& e) noexcept
         { return self.RemoveReplica(static_cast<in::RemoveReplica&>(e), false); }},
        {in::Activate::GetStaticType(), "netEvent.IsA<object::inEvent::Activate> ",
         [](Self& self, Event& e) noexcept { return self.OnActivate(static_cast<in::Activate&>(e)); }},
        {in::AcceptGiveMasterRole::GetStaticType(), "netEvent.IsA<object::inEvent::AcceptGiveMasterRole> ",
         [](Self& self, Event& e) noexcept
         { return self.AcceptGiveMasterRoleTransaction(static_cast<in::AcceptGiveMasterRole&>(e)); }},
        {in::RefuseGiveMasterRole::GetStaticType(), "netEvent.IsA<object::inEvent::RefuseGiveMasterRole> ",
         [](Self& self, Event& e) noexcept
         { return self.RefuseGiveMasterRole(static_cast<in::RefuseGiveMasterRole&>(e)); }},
        {in::AcceptReplaceGoneMasterCandidacy::GetStaticType(),
         "netEvent.IsA<object::inEvent::AcceptReplaceGoneMasterCandidacy> ",
         [](Self& self, Event& e) noexcept
         {
             const S32 handle = static_cast<in::ObjectEvent&>(e).objectRefId;
             NetObject* object = self.GetNetObject(handle);
             // The lookup yields an object only for a bound proxy, so a handle that was created
             // but has no object yet is also answered with ProxyNotFound.
             if (!object)
             {
                 self.Trace("[[E_IN ]]", "object::inEvent::AcceptReplaceGoneMasterCandidacy",
                            NetworkHandleDetails("Object not found ", handle));
                 return EResult(EResult::ProxyNotFound);
             }
             self.Trace("[[E_IN ]]", "object::inEvent::AcceptReplaceGoneMasterCandidacy",
                        NetworkGuidDetails(object->GetGuid()));
             return self.mCommon ? self.mCommon->AcceptReplaceGoneMaster(self.mCore, object)
                                 : EResult(EResult::Failed);
         }},
        {in::RefuseReplaceGoneMasterCandidacy::GetStaticType(),
         "netEvent.IsA<object::inEvent::RefuseReplaceGoneMasterCandidacy> ",
         [](Self& self, Event& e) noexcept
         {
             // Refusing changes no state here. The request is traced and answered with Ok, even
             // when the handle is unknown.
             const S32 handle = static_cast<in::ObjectEvent&>(e).objectRefId;
             const ObjectProxy* proxy = self.FindProxyWithHandleId(handle);
             self.Trace("[[E_IN ]]", "object::inEvent::RefuseReplaceGoneMasterCandidacy",
                        proxy ? NetworkGuidDetails(proxy->guid)
                              : NetworkHandleDetails("Proxy not found ", handle));
             return EResult(EResult::Ok);
         }},
        {in::Delete::GetStaticType(), "netEvent.IsA<object::inEvent::Delete> ",
         [](Self& self, Event& e) noexcept { return self.OnDelete(static_cast<in::Delete&>(e)); }},
        {in::DeleteWithDescriptor::GetStaticType(), "netEvent.IsA<object::inEvent::DeleteWithDescriptor> ",
         [](Self& self, Event& e) noexcept
         { return self.OnDeleteWithDescriptor(static_cast<in::DeleteWithDescriptor&>(e)); }},
        {internal::Create::GetStaticType(), "netEvent.IsA<object::internal::inEvent::Create> ",
         [](Self& self, Event& e) noexcept
         {
             const auto& create = static_cast<internal::Create&>(e);
             const EResult result = self.OnCreate(create);
             // A negative result is a creation that failed without an answer being posted by
             // refuse(), so the handler registered under the new handle is taken away here. The
             // refuse() path removes the handler itself and returns OkAsync, which does not enter
             // this branch.
             if (result.GetCode() < 0 && self.mCore)
                 self.mCore->RemoveHandler(create.objectRefId);
             return result;
         }},
        {internal::CreateReplica::GetStaticType(), "netEvent.IsA<object::internal::inEvent::CreateReplica> ",
         [](Self& self, Event& e) noexcept
         { return self.OnCreateReplica(static_cast<internal::CreateReplica&>(e)); }},
        {in::Refresh::GetStaticType(), "netEvent.IsA<object::inEvent::Refresh> ",
         [](Self& self, Event& e) noexcept { return self.Refresh(static_cast<in::Refresh&>(e)); }},
        {in::SendReplicaMessage::GetStaticType(), "netEvent.IsA<object::inEvent::SendReplicaMessage> ",
         [](Self& self, Event& e) noexcept
         {
             return self.OnObjectMessage(static_cast<in::ObjectMessageEvent&>(e),
                                         "object::inEvent::SendReplicaMessage");
         }},
        {in::SendMasterBroadcast::GetStaticType(), "netEvent.IsA<object::inEvent::SendMasterBroadcast> ",
         [](Self& self, Event& e) noexcept
         {
             return self.OnObjectMessage(static_cast<in::ObjectMessageEvent&>(e),
                                         "object::inEvent::SendMasterBroadcast");
         }},
        {in::SendMasterUnicast::GetStaticType(), "netEvent.IsA<object::inEvent::SendMasterUnicast> ",
         [](Self& self, Event& e) noexcept
         {
             return self.OnObjectMessage(static_cast<in::ObjectMessageEvent&>(e),
                                         "object::inEvent::SendMasterUnicast");
         }},
        {objectObserver::internal::inEvent::ScanForReplica::GetStaticType(),
         "netEvent.IsA<objectObserver::internal::inEvent::ScanForReplica> ",
         [](Self& self, Event& e) noexcept
         { return self.ScanForReplica(static_cast<objectObserver::internal::inEvent::ScanForReplica&>(e)); }},
        {in::AcquireMasterRole::GetStaticType(), "netEvent.IsA<object::inEvent::AcquireMasterRole> ",
         [](Self& self, Event& e) noexcept
         { return self.AcquireMasterRole(static_cast<in::AcquireMasterRole&>(e)); }},
        {in::GiveMasterRole::GetStaticType(), "netEvent.IsA<object::inEvent::GiveMasterRole> ",
         [](Self& self, Event& e) noexcept
         {
             const auto& give = static_cast<in::GiveMasterRole&>(e);
             return self.GiveMasterRole(give.objectRefId, give.peer, give.userData, false);
         }},
        {in::Scan::GetStaticType(), "netEvent.IsA<object::inEvent::Scan> ",
         [](Self& self, Event& e) noexcept
         { return self.Scan(static_cast<in::Scan&>(e).requestWord, e.GetReplyTo()); }},
        {in::SetRefreshRate::GetStaticType(), nullptr,
         [](Self& self, Event& e) noexcept
         { return self.SetRefreshRate(static_cast<in::SetRefreshRate&>(e)); }},
        {in::MementoActivation::GetStaticType(), nullptr,
         [](Self& self, Event& e) noexcept
         { return self.MementoActivation(static_cast<in::MementoActivation&>(e)); }},
        {ResultEvent::GetStaticType(), "netEvent.IsA<sonvel::ResultEvent> ",
         [](Self&, Event&) noexcept { return EResult(EResult::Ok); }},
    };
    const auto line = [&](const char* text)
    {
        WriteLogLine(mCore, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& out)
                     {
                         out << "ObjectManager_Network::NetInvoke - " << text << "(Event "
                             << U64(reinterpret_cast<std::uintptr_t>(&event)) << ")";
                     });
    };
    // Rows are tried in order and the first match ends the search, so a row for a base type would
    // have to stand after the rows of its derived types or it would take their events.
    for (const Row& row : rows)
        if (event.GetType().Contains(row.type))
        {
            if (row.text)
                line(row.text);
            return row.handle(*this, event);
        }
    line("Not Implemented ");
    return EResult::NotImplemented;
}

// --- Proxy table -------------------------------------------------------------------------------

EResult ObjectManager_Network::AddObjectProxy(ObjectProxy* proxy) noexcept
{
    if (!proxy)
        return EResult::Failed;
    // Handle and GUID must both be free. If handle 5 is new but its GUID already belongs to handle
    // 3, the call fails and neither table changes; the proxy then stays with the caller, and
    // OnCreate returns it to the pool.
    const bool handleFree = !mHandles.Contains(U32(proxy->handle));
    if (handleFree)
        ObjectLog(
            mCore, [&](Vorn::String& line)
            { line << "ObjectManager_Network::AddObjectProxy (ObjectRefId " << U32(proxy->handle) << ")"; });
    if (!handleFree || mGuids.Contains(proxy->guid))
        return LogFailure(mCore);
    // Held over both inserts, so that code taking the same lock finds the proxy in both tables or
    // in neither.
    OptionalLockScope held(mProxyLock);
    mHandles.Insert(U32(proxy->handle), proxy);
    mGuids.Insert(proxy->guid, proxy);
    return EResult::Ok;
}

ObjectProxy* ObjectManager_Network::FindProxyWithHandleId(S32 handle) noexcept
{
    auto found = mHandles.Find(U32(handle));
    if (found != mHandles.End())
        return found->second;
    ObjectLog(mCore,
              [&](Vorn::String& line) {
                  line << "ObjectManager_Network::FindProxyWithHandleId - Not found.(ObjectRefId "
                       << U32(handle) << ")";
              });
    return nullptr;
}

ObjectProxy* ObjectManager_Network::FindProxyWithObjectGUID(const ObjectGUID& guid) noexcept
{
    auto found = mGuids.Find(guid);
    if (found != mGuids.End())
        return found->second;
    ObjectLog(mCore,
              [&](Vorn::String& line) {
                  line << "ObjectManager_Network::FindProxyWithObjectGUID - Not found.(" << guid.ToString()
                       << ")";
              });
    return nullptr;
}

// Takes the proxy out of both tables and returns it to the pool. A pointer to it kept from before
// the call then refers to a reset proxy that the next creation may reuse.
EResult ObjectManager_Network::RemoveProxyWithHandleId(S32 handle) noexcept
{
    OptionalLockScope held(mProxyLock);
    auto found = mHandles.Find(U32(handle));
    if (found == mHandles.End())
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line) {
                      line << "ObjectManager_Network::RemoveProxyWithHandleId - Not found.ObjectRefId "
                           << U32(handle) << ")";
                  });
        return EResult::Failed;
    }
    ObjectProxy* proxy = found->second;
    mHandles.Erase(found);
    ObjectLog(mCore,
              [&](Vorn::String& line) {
                  line << "ObjectManager_Network::RemoveProxyWithHandleId ObjectRefId " << U32(handle) << ")";
              });
    // The GUID entry is erased only if it leads to this very proxy; an entry that another proxy
    // holds under the same GUID stays.
    auto byGuid = mGuids.Find(proxy->guid);
    if (byGuid != mGuids.End() && byGuid->second == proxy)
        mGuids.Erase(byGuid);
    // Comes last because returning the proxy resets its GUID, which the lookup above still needs.
    ReturnProxy(proxy);
    return EResult::Ok;
}

NetObject* ObjectManager_Network::GetNetObject(S32 peer, U16 netId) noexcept
{
    NetObject* object = nullptr;
    // A negative peer is treated as not found before the conversion to unsigned, which would turn
    // -1 into peer 4294967295.
    if (mCommon && peer >= 0)
    {
        // The main thread's peer loss changes the tables.
        OptionalLockScope held(mCommon->GetObjectTableLock());
        object = mCommon->FindByNetId(U32(peer), netId);
    }
    if (!object)
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::GetNetObject - Not found.(SessionPeerId " << U32(peer)
                           << ")(ObjectNetId " << netId << ")";
                  });
    return object;
}

NetObject* ObjectManager_Network::GetNetObject(const ObjectGUID& guid) noexcept
{
    // Searches the shared table and not the proxies, so it also finds replicas that no handle has
    // claimed yet. OnCreate relies on this to discover an object that was here before its creation
    // request.
    NetObject* object = mCommon ? mCommon->FindByGuid(guid) : nullptr;
    if (!object)
        ObjectLog(mCore,
                  [&](Vorn::String& line) {
                      line << "ObjectManager_Network::GetNetObject - Not found.(ObjectId " << guid.ToString()
                           << ")";
                  });
    return object;
}

NetObject* ObjectManager_Network::GetNetObject(S32 handle) noexcept
{
    auto found = mHandles.Find(U32(handle));
    const ObjectProxy* proxy = found != mHandles.End() ? found->second : nullptr;
    // A known handle is not enough: a master's proxy has no object between creation and
    // activation, and a replica's has none until it is bound. The log line below tells this case
    // from an unknown handle.
    if (proxy && proxy->bound)
        return proxy->netObject;
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << (proxy ? "ObjectManager_Network::GetNetObject - Proxy is unbounded."
                                 : "ObjectManager_Network::GetNetObject - Object proxy not found.")
                       << "(ObjectRefId " << U32(handle) << ")";
              });
    return nullptr;
}

// Hands out a proxy in its initial state, with ownership passing to the caller until
// AddObjectProxy or ReturnProxy takes it. Null means that the pool was empty and could not grow.
ObjectProxy* ObjectManager_Network::TakeProxy() noexcept
{
    if (mFreeProxies.IsEmpty())
    {
        // The pool grows 16 proxies at a time and has no upper bound.
        for (U32 i = 0; i < 16; ++i)
            if (ObjectProxy* made = NewObject<ObjectProxy>())
                mFreeProxies.PushBack(made);
        // One successful allocation out of the 16 is enough to go on; the call gives up only if
        // all of them failed.
        if (mFreeProxies.IsEmpty())
            return nullptr;
    }
    // Taken from the back, so the proxy returned last is reused first. After a full growth of an
    // empty pool, 15 proxies remain.
    ObjectProxy* proxy = mFreeProxies.Back();
    mFreeProxies.PopBack();
    return proxy;
}

// The reset must cover every field a creation can change, because TakeProxy hands the proxy out
// again as it is; a field left out would carry one object's state over to the next.
void ObjectManager_Network::ReturnProxy(ObjectProxy* proxy) noexcept
{
    if (!proxy)
        return;
    proxy->ReleaseDescriptor();
    // Back to the state of a new proxy.
    proxy->role = ObjectProxy::ROLE_MASTER;
    proxy->handler = -1;
    proxy->handle = -1;
    proxy->activationTime = 0;
    proxy->minorVersion = 0;
    proxy->majorVersion = 0;
    proxy->replicationMode = ReplicationMode();
    proxy->migrationSettings = MigrationSettings();
    proxy->guid = ObjectGUID();
    // Clears the pointer alone. The object is not destroyed here, which is why ReleaseObjects
    // destroys it before it gives the proxy back.
    proxy->netObject = nullptr;
    proxy->setUp = proxy->active = proxy->bound = 0;
    // If the pool cannot take the proxy, nothing else refers to it, so it is deleted here.
    if (!mFreeProxies.PushBack(proxy))
        DeleteObject(proxy);
}

// Replaces the id if the peer already has one.
void ObjectManager_Network::SetPeerPersistentId(S32 peer, const ByteVector& id) noexcept
{
    *mPeerIds.FindOrInsert(peer) = id;
}

void ObjectManager_Network::ErasePeerPersistentId(S32 peer) noexcept
{
    mPeerIds.EraseKey(peer);
}

const ByteVector* ObjectManager_Network::GetPeerPersistentId(S32 peer) const noexcept
{
    // The result points into the map's own entry, so it must not be kept across an erase of that
    // peer, and a later SetPeerPersistentId changes what it shows.
    auto found = mPeerIds.Find(peer);
    return found != mPeerIds.End() ? &found->second : nullptr;
}

// --- Creation, activation, deletion --------------------------------------------------------------

EResult ObjectManager_Network::OnCreate(const object::internal::inEvent::Create& request) noexcept
{
    // Failures are reported in two ways. Up to the registry checks the error is returned directly
    // and nothing has been set up here. From the proxy on, a failure is posted to the requester
    // through answer() and the function returns OkAsync.
    const ObjectDescriptor* descriptor = request.GetDescriptor();
    if (!descriptor || !mCommon)
        return EResult::Failed;
    const ObjectGUID guid(descriptor->GetGuid().GetData(), descriptor->GetGuid().GetCount());
    Trace("[[E_IN ]]", "object::inEvent::Create",
          [&]
          {
              Vorn::String details = NetworkGuidDetails(guid);
              details << "(ObjectDescriptor " << descriptor->Describe() << ")";
              return details;
          }());
    const ObjectTypeRecord* type =
        mRegistry ? mRegistry->FindObjectType(descriptor->GetObjectType().GetId()) : nullptr;
    // A record without a descriptor type counts as unregistered, since the class check below would
    // have nothing to compare with.
    if (!type || type->descriptorTypeId.GetId() == 0)
        return EResult::UnregisteredObjectType;
    // The descriptor's actual class must be the one registered for its object type; a valid type
    // name on a descriptor of some other class is refused.
    if (type->descriptorTypeId.GetId() != GetMostDerivedTypeId(*descriptor))
        return EResult::UnregisteredObjectTypeId;
    // The registry needs no null test here, as the type record found above can only have come from
    // it.
    if (!mRegistry->HasObjectGroupType(descriptor->GetGroup().GetId()))
        return EResult::UnregisteredObjectGroupType;
    const char* typeName = NameText(descriptor->GetObjectType());
    // Posts the outcome to the requester with its cookie. A failure reports handle -1 in place of
    // the requested one: a failed request for handle 12 is answered with -1, a successful one with
    // 12.
    const auto answer = [&](const EResult& result)
    {
        mCommon->PostCreateResult(mCore, result, request.GetReplyTo(), request.GetCookie(),
                                  result.HasFailed() ? -1 : request.objectRefId, descriptor, request.role,
                                  mSessionRefId);
    };
    ObjectProxy* proxy = TakeProxy();
    if (!proxy)
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::Create - Proxy create failed.(ObjectRefId "
                           << U32(request.objectRefId) << ")";
                  });
        answer(EResult::Failed);
        return EResult::OkAsync;
    }
    // Undoes a creation whose proxy is not in the tables yet: the handler goes and the proxy
    // returns to the pool. Once AddObjectProxy has succeeded this must not be used, because the
    // tables would keep pointing at a pooled proxy; RemoveProxyWithHandleId does that work then.
    const auto refuse = [&](const EResult& result, const char* what)
    {
        if (mCore)
            mCore->RemoveHandler(request.objectRefId);
        ReturnProxy(proxy);
        ObjectLog(mCore, [&](Vorn::String& line)
                  { line << "ObjectManager_Network::Create - " << what << typeName; });
        answer(result);
        return EResult(EResult::OkAsync);
    };
    // Has to precede AddObjectProxy, which files the proxy under the handle and GUID that the
    // setup gives it; a pooled proxy still has handle -1 and an empty GUID.
    const EResult setUp = proxy->SetUp(request);
    if (setUp.HasFailed())
        return refuse(setUp, "Failed OnCreate ");
    const EResult added = AddObjectProxy(proxy);
    if (added.HasFailed())
        return refuse(added, "Failed AddObjectProxy ");
    ObjectLog(mCore,
              [&](Vorn::String& line)
              {
                  line << "ObjectManager_Network::Create " << typeName << "(Role "
                       << (proxy->role == ObjectProxy::ROLE_MASTER ? "Master" : "Replica") << ")";
              });
    // An object with this GUID may already be here, for instance as a replica of another peer's
    // master. Without one, the creation is done and the proxy waits unbound: a master for its
    // activation, a replica for its master's creation message.
    NetObject* present = GetNetObject(guid);
    if (present && proxy->role == ObjectProxy::ROLE_MASTER)
    {
        if (present->GetState() == NetObject::DELAYED_DELETE)
        {
            // The old object goes at once; the new master takes its version on, one minor step up,
            // from now on the session clock. It stays unbound until activated.
            const U32 now = Ticks();
            // Reads the old object's version, so it must run before DestroyNetObject below. An old
            // object at 2.7 gives a new master at 2.8, which ranks as the later one.
            proxy->SetMaster(now, present->majorVersion, U16(present->minorVersion + 1));
            auto& delayed = mCommon->GetDelayedDeletes();
            // The queued deletion is dropped along with the old object; left in the list, it would
            // still name a GUID that now belongs to the new master.
            for (U32 i = 0; i < delayed.Count(); ++i)
                if (delayed[i].guid == guid)
                {
                    delayed.EraseAt(i);
                    break;
                }
            DestroyNetObject(present);
            answer(EResult::Ok);
            return EResult::OkAsync;
        }
        if (present->migrationSettings.GetResolveMasterConflict() == MigrationSettings::Disable())
        {
            // The proxy is in both tables by now, so it is removed through them and not with
            // refuse(). It must not be touched after this call; the handle is read from the
            // request instead.
            RemoveProxyWithHandleId(request.objectRefId);
            ObjectLog(mCore,
                      [](Vorn::String& line)
                      {
                          line << "ObjectManager_Network::Create - A master object with the same id already "
                                  "exist in the session";
                      });
            if (mCore)
                mCore->RemoveHandler(request.objectRefId);
            answer(EResult::Failed);
            return EResult::OkAsync;
        }
        // The object already here keeps the master role: the creator's handle becomes its replica.
        answer(EResult::Ok);
        // From here on the proxy counts as a replica, so the role test below lets it through and
        // it is matched to the present object like one created as a replica.
        proxy->ResetToReplica();
        Trace("[[E_OUT]]", "object::outEvent::MasterRoleLost", NetworkGuidDetails(guid));
        object::outEvent::MasterRoleLost lost;
        lost.objectRefId = proxy->handle;
        // Tells the creator which peer holds the master role it has just lost.
        lost.peer = S32(present->GetRoles().masterPeerId.Get());
        if (mCore && proxy->handler != -1)
            mCore->Invoke(&lost, proxy->handler);
    }
    else
        answer(EResult::Ok);
    // Only a replica whose object is already here has more to do, either because it was created as
    // one or because it lost the conflict above.
    if (!present || proxy->role != ObjectProxy::ROLE_REPLICA)
        return EResult::OkAsync;
    ObjectLog(mCore, [](Vorn::String& line) { line << "ObjectManager_Network::Create - NetObject present."; });
    // The present object supplies master, activation time, version and settings, so the proxy can
    // be matched at once without waiting for a message from the master.
    if (!present->deletedMark)
        return proxy->ResolveMaster(mCore, present, present->GetGuid(), S32(present->GetRoles().masterPeerId.Get()),
                                    present->activationTime, present->majorVersion, present->minorVersion,
                                    present->replicationMode, present->migrationSettings);
    // An object marked as deleted cannot serve the new replica, so its recreation is requested,
    // unless the object shows that a request has already been made.
    if (!present->recreateRequested)
        RequestRecreate(*present);
    return EResult::OkAsync;
}

// Builds the object of a master's proxy and enters it in the shared table. On every failure the
// half-made object is deleted here and created stays null, so the caller has nothing to free.
// Binding the proxy is left to the caller.
EResult ObjectManager_Network::CreateNetObject(ObjectProxy& proxy, NetObject*& created) noexcept
{
    created = nullptr;
    // Replicas are refused: their objects come from the master's creation message and are not
    // built from the local descriptor.
    if (proxy.role == ObjectProxy::ROLE_REPLICA || !mCommon || !proxy.GetDescriptor())
        return LogFailure(mCore);
    const ObjectDescriptor& descriptor = *proxy.GetDescriptor();
    const SessionPeerId local(mCommon->GetLocalPeer());
    // A host id of -1 means that no host is known, and the local peer stands in. With local peer
    // 2, the roles are made from 2, 2, 2 without a host and from 0, 2, 2 with host 0.
    const SessionPeerId host(mCommon->hostPeerId == -1 ? mCommon->GetLocalPeer() : U32(mCommon->hostPeerId));
    const ObjectManager_Common::Parameters& parameters = mCommon->GetParameters();
    auto* object = NewObject<NetObject>(descriptor, ObjectPeerRoles(host, local, local), parameters.maxPeers,
                                        ObjectFactory::GetCurrent(), parameters.locking);
    if (!object)
        return LogFailure(mCore);
    const ObjectTypeRecord* type =
        mRegistry ? mRegistry->FindObjectType(descriptor.GetObjectType().GetId()) : nullptr;
    object->SetServices(&mCommon->GetServices());
    object->replicationMode = proxy.replicationMode;
    const EResult built = object->InitializeFromDescriptor(mCore, descriptor, type, proxy.handler,
                                                           proxy.majorVersion, proxy.minorVersion, 0);
    if (built.HasFailed())
    {
        ObjectLog(mCore,
                  [&](Vorn::String& line)
                  {
                      line << "ObjectManager_Network::CreateNetObject - Build failed.(ObjectId "
                           << proxy.guid.ToString() << ")";
                  });
        DeleteObject(object);
        return built;
    }
    ObjectLog(mCore,
              [&](Vorn::String& line) {
                  line << "ObjectManager_Network::CreateNetObject (ObjectId " << proxy.guid.ToString() << ")";
              });
    // Copied from the proxy before InsertNetObject, since other code can look the object up from
    // then on and would otherwise see it without its handle, time and settings.
    object->objectRefId = proxy.handle;
    object->activationTime = proxy.activationTime;
    object->migrationSettings = proxy.migrationSettings;
    object->SetState(NetObject::INITIALIZED);
    // In the manual and simulation camera modes the object starts without routes. In the other
    // modes it gets one to each session peer whose own route is up and which the object allows.
    if (proxy.replicationMode.mode != ReplicationMode::ManualMode() &&
        proxy.replicationMode.mode != ReplicationMode::SimulationCameraMode())
        for (U32 peer = 0; peer < mCommon->GetSessionPeerCount(); ++peer)
        {
            const ObjectManager_Common::SessionPeer* record = mCommon->GetSessionPeer(peer);
            if (!record->routeAdded || !object->IsRouteAllowed(peer, false))
                continue;
            ObjectLog(
                mCore, [&](Vorn::String& line)
                { line << "ObjectManager_Network::CreateNetObject - Adding route(Route " << peer << ")"; });
            mCommon->AddRoute(mCore, *object, peer);
        }
    const EResult inserted = mCommon->InsertNetObject(mCore, *object);
    if (inserted.HasFailed())
    {
        DeleteObject(object);
        return inserted;
    }
    // The object's own observer tells the table's and fires its first synchronize and update.
    object->AttachObserver(mCore, &mCommon->GetObserver());
    // Set only after the insertion succeeded, so a non-null result is an object that is in the
    // table and observed.
    created = object;
    return inserted;
}

// Common start of the handle requests: the trace is written whether or not the handle is known.
// The error for a null result is the caller's choice; OnActivate answers ProxyNotFound and
// OnDelete answers Failed.
ObjectProxy* ObjectManager_Network::FindTracedProxy(S32 handle, const char* name) noexcept
{
    ObjectProxy* proxy = FindProxyWithHandleId(handle);
    Trace("[[E_IN ]]", name,
          proxy ? NetworkGuidDetails(proxy->guid) : NetworkHandleDetails("Proxy not found ", handle));
    return proxy;
}

// The two roles part here. A replica either waits for its object or initialises the one it is
// bound to, while a master has its object built, bound and published in this one call.
EResult ObjectManager_Network::OnActivate(const object::inEvent::Activate& request) noexcept
{
    ObjectProxy* proxy = FindTracedProxy(request.objectRefId, "object::inEvent::Activate");
    if (!proxy)
        return EResult::ProxyNotFound;
    if (proxy->Activate(request).HasFailed())
    {
        ObjectLog(mCore,
                  [](Vorn::String& line) { line << "ObjectManager_Network::Activate OnActivate Failed"; });
        return EResult::Failed;
    }
    if (proxy->role != ObjectProxy::ROLE_MASTER)
    {
        // An unbound replica's proxy waits, active, for its master's creation message.
        if (!proxy->bound)
            return EResult::Ok;
        // Bound without an object is a contradiction. Unbinding makes later lookups report the
        // handle as unbound instead of returning a null object as if it were found.
        if (!proxy->netObject)
        {
            proxy->Unbind();
            ObjectLog(mCore, [](Vorn::String& line)
                      { line << "ObjectManager_Network::Activate Object expected to be bound to its proxy"; });
            return EResult::Failed;
        }
        const EResult initialised = InitNetObject(*proxy, *proxy->netObject);
        if (initialised.GetCode() < 0)
        {
            ObjectLog(
                mCore,
                [&](Vorn::String& line)
                {
                    line << "ObjectManager_Network::Activate - InitNetObject Failed. (ObjectId "
                         << proxy->guid.ToString() << ")(Role Replica)";
                },
                1);
            // Without this, GetNetObject would go on handing out an object whose initialisation
            // failed.
            proxy->Unbind();
            return initialised;
        }
        // The activation is complete at this point, so a pending OkAsync is turned into a plain
        // Ok; other non-negative results pass unchanged. The master's path ends in the same way.
        return initialised.GetCode() == EResult::OkAsync ? EResult(EResult::Ok) : initialised;
    }
    NetObject* object = nullptr;
    const EResult created = CreateNetObject(*proxy, object);
    if (created.HasFailed())
    {
        ObjectLog(mCore, [](Vorn::String& line)
                  { line << "ObjectManager_Network::Activate CreateNetObject Failed"; });
        return created;
    }
    {
        // The object has been in the shared table since CreateNetObject, so other threads may
        // reach it while it is being bound. The scope ends before the publication, which runs
        // without this lock.
        OptionalLockScope held(object->GetLock());
        proxy->Bind(object, object->GetGuid());
    }
    // Announced at once: the replicas' creations leave with the activation.
    PublishMasterObject(*object);
    return created.GetCode() == EResult::OkAsync ? EResult(EResult::Ok) : created;
}

// Removes every reference to the object before freeing it: its own shutdown, the GUID index, the
// per-peer net ids, then the proxy. The deletion must stay last, or an index would be left
// pointing at freed memory.
void ObjectManager_Network::DestroyNetObject(NetObject* object) noexcept
{
    if (!object)
        return;
    if (!mCommon)
    {
        // Without the table the object is in no index any more.
        if (ObjectProxy* proxy = object->GetProxy())
            proxy->Unbind();
        DeleteObject(object);
        return;
    }
    object->Destroy(mCore);
    mCommon->RemoveFromGuidIndex(*object);
    // Goes through every possible peer slot and not just the session's current peers. A net id of
    // 0 means that the object has none for that peer. The table entry is removed only if it still
    // leads to this object: if id 17 of peer 2 now belongs to another one, that entry stays.
    for (U32 peer = 0; peer < mCommon->GetParameters().maxPeers; ++peer)
        if (const U16 netId = object->GetNetId(peer))
            if (mCommon->FindByNetId(peer, netId) == object)
                mCommon->RemovePeerNetId(mCore, peer, netId);
    // The proxy outlives the object: it becomes unbound but keeps its handle and its place in the
    // tables until RemoveProxyWithHandleId is called.
    if (ObjectProxy* proxy = object->GetProxy())
        proxy->Unbind();
    DeleteObject(object);
}

EResult ObjectManager_Network::OnDelete(const object::inEvent::Delete& request) noexcept
{
    ObjectProxy* proxy = FindTracedProxy(request.objectRefId, "object::inEvent::Delete");
    if (!proxy)
        return EResult::Failed;
    return Delete(proxy, request.objectRefId, request.flag != 0);
}

// --- Replication messages ---------------------------------------------------------------------

EResult ObjectManager_Network::OnPeerBroadcast(const peerChannel::outEvent::Message& message) noexcept
{
    // Entries are told apart by the hash of their full name, so the text here must match the
    // sender's exactly; a changed name ends in NotImplemented. Both broadcasts also exist as
    // unicasts, and each pair shares one handler.
    const U32 entry = message.protocolEntryId.GetId();
    // Deleted masters and memento activations come with the deletion and content protocols.
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.MasterDeletedBroadcast"))
        return OnMasterDeletedMessage(message.container.Get(), message.peer);
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.MementoActivationBroadcast"))
        return OnMementoActivationMessage(message.container.Get(), message.peer);
    return EResult::NotImplemented;
}

EResult ObjectManager_Network::OnPeerUnicast(const peerChannel::outEvent::Message& message) noexcept
{
    // The unicasts carry the exchange between two particular peers. The handlers get the message's
    // data and its peer, and not the message itself.
    const U32 entry = message.protocolEntryId.GetId();
    const DataContainer* data = message.container.Get();
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.CreateReplicaUnicast"))
        return OnCreateReplicaMessage(data, message.peer);
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.MasterDeletedUnicast"))
        return OnMasterDeletedMessage(data, message.peer);
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.ReplicaCreatedUnicast"))
        return OnReplicaCreatedMessage(data, message.peer);
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.ReplicaReadyUnicast"))
        return OnReplicaReadyMessage(data, message.peer);
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.RecreateReplicaUnicast"))
        return OnRecreateReplicaMessage(data, message.peer);
    // Not the same as DeleteReplicaUnicast at the end of this list: the two entries have separate
    // handlers and must not be merged.
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.MasterDeleteReplicaUnicast"))
        return OnMasterDeleteReplica(data, message.peer);
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.MementoActivationUnicast"))
        return OnMementoActivationMessage(data, message.peer);
    // Taking and giving the master role each use two entries, the request and its failure notice,
    // with a handler of its own for each.
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.AcquireMasterRoleUnicast"))
        return OnAcquireMasterRoleMessage(data, message.peer);
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.AcquireMasterRoleFailUnicast"))
        return OnAcquireMasterRoleFailMessage(data, message.peer);
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.GiveMasterRoleUnicast"))
        return OnGiveMasterRoleMessage(data, message.peer);
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.GiveMasterRoleFailUnicast"))
        return OnGiveMasterRoleFailMessage(data, message.peer);
    if (entry == NetworkEntryHash("PeerChannel.ObjectManager.DeleteReplicaUnicast"))
        return OnDeleteReplicaMessage(data, message.peer);
    // Every other entry of the channel is the replica protocol's, the hand-over's or the deletion's.
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel
