#include "nimbral/objects/NetObject.hpp"

#include "nimbral/data/ObjectFactory.hpp"

namespace nimbral::sonvel
{
namespace
{
const ReplicationServices DEFAULT_SERVICES;
}

NetObject::NetObject(const ObjectDescriptor& descriptor, const ObjectPeerRoles& roles, U32 maxPeers,
                     ObjectFactory* factory, bool locking) noexcept
    : mGuid(descriptor.GetGuid().GetData(), descriptor.GetGuid().GetCount()),
      mRole(roles.IsMaster() ? ROLE_MASTER : ROLE_REPLICA), mRoles(roles), mRoutes(*this, maxPeers),
      mServices(&DEFAULT_SERVICES), mAgents(*this), mLock(locking)
{
    mNetIds.Resize(maxPeers, U16(0));
    if (factory)
    {
        TypedObject* product = factory->Create(GetMostDerivedTypeId(descriptor));
        if (product && GetMostDerivedTypeId(*product) == GetMostDerivedTypeId(descriptor))
        {
            mDescriptor = static_cast<ObjectDescriptor*>(product);
            mFactory = factory;
        }
        else if (product)
            factory->Destroy(product);
    }
    if (!mDescriptor)
        mDescriptor = NewObject<ObjectDescriptor>();
    // Without a factory entry for the descriptor's class the copy keeps the base members only.
    if (mDescriptor)
        mDescriptor->AssignFrom(descriptor);
}

NetObject::~NetObject()
{
    DetachObserver(nullptr);
    mAgents.ReleaseAgents(nullptr);
    if (mFactory)
        mFactory->Destroy(mDescriptor);
    else
        DeleteObject(mDescriptor);
}

void NetObject::AttachObserver(LogContext* engine, ObjectObserver* target, ObjectEventPoster* poster) noexcept
{
    DetachObserver(engine);
    if (!target)
        return;
    mObserver = NewObject<AgentObserverImplementation>(*this, poster ? poster : mServices->poster);
    if (!mObserver)
        return;
    mObserver->Attach(engine, target);
    mObserverPort.Set(mObserver);
    mObserver->RequestSynchronize(engine);
    mObserver->RequestUpdate(engine);
}

void NetObject::SetServices(const ReplicationServices* services) noexcept
{
    mServices = services ? services : &DEFAULT_SERVICES;
}

void NetObject::DetachObserver(LogContext* engine) noexcept
{
    if (!mObserver)
        return;
    mObserverPort.Set(nullptr);
    mObserver->Detach(engine);
    DeleteObject(mObserver);
    mObserver = nullptr;
}

bool NetObject::IsRouteAllowed(U32 peer, bool manual) const noexcept
{
    if (peer == mRoles.localPeerId.Get())
        return false;
    if (mRole == ROLE_REPLICA)
        return peer == mRoles.masterPeerId.Get();
    switch (ReplicationMode::ToCode(replicationMode.mode))
    {
        case 1:
            return S32(peer) != replicationMode.peer;
        case 2:
            return S32(peer) == replicationMode.peer;
        case 3:
        case 4:
            return manual;
        default:
            return true;
    }
}

void NetObject::AddRoute(U32 peer, U32 clockMs) noexcept
{
    if (peer >= mRoutes.GetSlotCount())
        return;
    mRoutes.AddRoute(peer, clockMs);
    if (migrationTarget == S32(peer))
        migrationTarget = -1;
}

void NetObject::RemoveRoute(U32 peer) noexcept
{
    mRoutes.RemoveRoute(peer);
    if (migrationTarget == S32(peer))
        migrationTarget = -1;
}

Vorn::String NetObject::Describe() const noexcept
{
    const Vorn::String descriptor = mDescriptor->Describe();
    return mRoles.ToStringWithDescriptor(&descriptor);
}

void NetObject::SetNetId(U32 peer, U16 id) noexcept
{
    OptionalLockScope held(mLock);
    if (peer < mNetIds.Count())
        mNetIds[peer] = id;
}

void NetObject::SetState(State state) noexcept
{
    OptionalLockScope held(mLock);
    mState = state;
    if (state == DELETED)
        mDeleted = 1;
}

void NetObject::SetProxy(ObjectProxy* proxy) noexcept
{
    OptionalLockScope held(mLock);
    mProxy = proxy;
}
} // namespace nimbral::sonvel
