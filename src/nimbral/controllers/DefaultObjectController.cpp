#include "nimbral/controllers/DefaultObjectController.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral
{
DefaultObjectController::DefaultObjectController() noexcept
    : Controller(__FILE__, __LINE__), mSessionListener(*this), mObserver(*this), mObserverAdapter(&mObserver)
{
}

DefaultObjectController::~DefaultObjectController()
{
    DestroyAll();
}

void DefaultObjectController::SetReplicaFactory(ReplicaFactory factory, void* userData) noexcept
{
    mReplicaFactory = factory;
    mReplicaFactoryData = userData;
}

void DefaultObjectController::DestroyHandler(DefaultObjectHandler* handler) noexcept
{
    nimbral::DeleteObject(handler);
}

EResult DefaultObjectController::CreateObjectHandler(DefaultObjectHandler*& handler, S32 sessionRefId,
                                                     U32 role,
                                                     const sonvel::ObjectDescriptor& descriptor) noexcept
{
    handler =
        GetCore() ? NewObject<DefaultObjectHandler>(*GetCore(), sessionRefId, -1, descriptor, role) : nullptr;
    return handler ? EResult(EResult::Ok) : EResult(EResult::Failed);
}

EResult DefaultObjectController::PostCreate(DefaultObjectHandler* handler, S32 replyTo) noexcept
{
    const U32 requestId = mNextRequestId++;
    if (!mPending.Insert(requestId, handler).second)
    {
        DestroyHandler(handler);
        return EResult::Failed;
    }
    sonvel::object::inEvent::Create request;
    request.sessionRefId = handler->GetSessionRefId();
    request.role = handler->GetRole();
    request.container = handler->GetContainer();
    request.handlerRefId = handler->GetAdapter().GetRefId();
    const EResult result = SonvelPostEvent(request, replyTo, MakeCookie(requestId, 0));
    if (result.GetCode() < 0)
    {
        mPending.EraseKey(requestId);
        DestroyHandler(handler);
    }
    return result;
}

EResult DefaultObjectController::CreateObject(ResultRelayer& relayer, S32 sessionRefId, U32 role,
                                              const sonvel::ObjectDescriptor& descriptor) noexcept
{
    DefaultObjectHandler* handler = nullptr;
    const EResult created = CreateObjectHandler(handler, sessionRefId, role, descriptor);
    if (created.GetCode() < EResult::Ok || !handler)
        return created.GetCode() < EResult::Ok ? created : EResult(EResult::Failed);
    relayer.Arm(this);
    return PostCreate(handler, relayer.GetRefId());
}

EResult DefaultObjectController::DeleteObject(ResultRelayer& relayer, S32 sessionRefId,
                                              const ByteVector& descriptorKey, bool withDescriptor) noexcept
{
    auto session = mObjects.Find(sessionRefId);
    if (session == mObjects.End())
        return EResult::Failed;
    ObjectMap& objects = session->second;
    for (auto it = objects.Begin(); it != objects.End(); ++it)
    {
        DefaultObjectHandler* handler = it->second;
        if (!(handler->GetDescriptorKey() == descriptorKey))
            continue;
        relayer.Arm(this);
        const EResult result = handler->Delete(relayer.GetRefId(), 0, withDescriptor);
        objects.Erase(it);
        DestroyHandler(handler);
        return result;
    }
    return EResult::Ok;
}

EResult DefaultObjectController::EnableReplication(ResultRelayer& relayer, S32 sessionRefId, S32 peer) noexcept
{
    relayer.Arm(this);
    sonvel::object::inEvent::EnableReplication request;
    request.sessionRefId = sessionRefId;
    request.peer = peer;
    SonvelPostEvent(request, relayer.GetRefId(), 0);
    return EResult::Ok;
}

DefaultObjectHandler* DefaultObjectController::FindObject(S32 sessionRefId, S32 objectRefId) const noexcept
{
    auto session = mObjects.Find(sessionRefId);
    if (session == mObjects.End())
        return nullptr;
    auto found = session->second.Find(objectRefId);
    return found != session->second.End() ? found->second : nullptr;
}

DefaultObjectHandler* DefaultObjectController::FindPending(U32 requestId) const noexcept
{
    auto found = mPending.Find(requestId);
    return found != mPending.End() ? found->second : nullptr;
}

U32 DefaultObjectController::GetObjectCount(S32 sessionRefId) const noexcept
{
    auto session = mObjects.Find(sessionRefId);
    return session != mObjects.End() ? session->second.Count() : 0;
}

EResult DefaultObjectController::OnEvent(Event& event) noexcept
{
    if (&event.GetType() == &sonvel::object::resultEvent::Create::GetStaticType())
        return OnCreateResult(static_cast<const sonvel::object::resultEvent::Create&>(event));
    if (&event.GetType() == &ResultEvent::GetStaticType())
        return OnResult(static_cast<const ResultEvent&>(event));
    return EResult::NotImplemented;
}

EResult DefaultObjectController::OnCreateResult(const sonvel::object::resultEvent::Create& result) noexcept
{
    auto pending = mPending.Find(result.GetOperationTag());
    if (pending == mPending.End())
        return EResult::Ok;
    DefaultObjectHandler* handler = pending->second;
    mPending.Erase(pending);
    handler->OnCreated(result);
    if (result.GetResult().GetCode() < EResult::Ok)
    {
        DestroyHandler(handler);
        return EResult::Ok;
    }
    ObjectMap* objects = mObjects.FindOrInsert(handler->GetSessionRefId());
    DefaultObjectHandler** slot = objects ? objects->FindOrInsert(handler->GetObjectRefId()) : nullptr;
    if (!slot)
    {
        DestroyHandler(handler);
        return EResult::Ok;
    }
    // An object id the engine reports twice replaces the older handler.
    if (*slot && *slot != handler)
        DestroyHandler(*slot);
    *slot = handler;
    return EResult::Ok;
}

EResult
DefaultObjectController::ReplicaObserver::OnDiscovered(
    const sonvel::objectObserver::outEvent::Discovered& event) noexcept
{
    const S32 sessionRefId = event.sessionRefId;
    const sonvel::ObjectDescriptor& descriptor = event.descriptor;
    DefaultObjectHandler* handler =
        mOwner.mReplicaFactory
            ? mOwner.mReplicaFactory(mOwner, sessionRefId, descriptor, mOwner.mReplicaFactoryData)
            : nullptr;
    if (!handler)
        return EResult::Failed;
    mOwner.PostCreate(handler, mOwner.GetRefId());
    return EResult::Ok;
}

EResult DefaultObjectController::ReplicaObserver::OnGone(const sonvel::objectObserver::outEvent::Gone& event) noexcept
{
    const S32 sessionRefId = event.sessionRefId;
    const S32 objectRefId = event.objectRefId;
    auto session = mOwner.mObjects.Find(sessionRefId);
    if (session == mOwner.mObjects.End())
        return EResult::Ok;
    auto found = session->second.Find(objectRefId);
    if (found == session->second.End())
        return EResult::Ok;
    DefaultObjectHandler* handler = found->second;
    handler->Delete(mOwner.GetRefId(), MakeCookie(U32(-2), U32(-1)));
    session->second.Erase(found);
    mOwner.DestroyHandler(handler);
    return EResult::Ok;
}

void DefaultObjectController::ObjectSessionListener::OnSessionRemoved(S32 sessionRefId) noexcept
{
    mOwner.DestroySession(sessionRefId);
}

void DefaultObjectController::DestroySession(S32 sessionRefId) noexcept
{
    auto session = mObjects.Find(sessionRefId);
    if (session == mObjects.End())
        return;
    for (auto& item : session->second)
        DestroyHandler(item.second);
    mObjects.Erase(session);
}

void DefaultObjectController::DestroyAll() noexcept
{
    for (auto& item : mPending)
        DestroyHandler(item.second);
    mPending.Clear();
    for (auto& session : mObjects)
        for (auto& item : session.second)
            DestroyHandler(item.second);
    mObjects.Clear();
}

EResult DefaultObjectController::OnRegister(IProductParamStartup*) noexcept
{
    if (GetCore())
    {
        GetCore()->AddHandler(this, __FILE__, __LINE__);
        GetCore()->AddHandler(&mObserverAdapter, __FILE__, __LINE__);
    }
    return EResult::Ok;
}

EResult DefaultObjectController::OnShutdown() noexcept
{
    if (GetCore())
    {
        if (GetRefId() != -1)
            GetCore()->RemoveHandler(this);
        if (mObserverAdapter.GetRefId() != -1)
            GetCore()->RemoveHandler(&mObserverAdapter);
    }
    DestroyAll();
    return EResult::Ok;
}
} // namespace nimbral
