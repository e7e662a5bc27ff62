// The network half's update pass: it ends the delayed deletions that are due, sends the ready
// notices of new replicas, runs the network thread's change list, destroys retired objects while no
// main-thread pass can meet them, publishes new masters and expires unanswered hand-overs.
#include "nimbral/objects/ObjectManager_Network.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/objects/ObjectManager_NetworkSend.hpp"
#include "nimbral/objects/ObjectObserverImplementation.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"

namespace nimbral::sonvel
{
void ObjectManager_Network::PublishAddedMasters() noexcept
{
    ObjectObserverImplementation& observer = mCommon->GetObserver();
    Vorn::Vector<NetObject*> ready;
    for (NetObject* object : observer.GetAddedMasters())
    {
        if (object->GetRole() != NetObject::ROLE_MASTER || object->published)
        {
            observer.DropAddedMaster(*object);
            continue;
        }
        const ObjectTypeRecord* type =
            mRegistry ? mRegistry->FindObjectType(object->GetDescriptor().GetObjectType().GetId()) : nullptr;
        if ((object->IsReady() && (!type || !type->flag)) || object->hasSimulationCamera)
            ready.PushBack(object);
    }
    for (NetObject* object : ready)
        PublishMasterObject(*object);
}

EResult ObjectManager_Network::RunUpdate() noexcept
{
    if (!IsStarted() || !mCommon)
        return EResult::Ok;
    const U32 now = mCommon->SessionTime(mCore);
    // Delayed deletions that are due (the session clock stands still during a host migration); the
    // list is shared with the main thread's peer loss, so a busy table waits for the next update.
    Vorn::Vector<ObjectGUID> due;
    Vorn::Vector<NetObject*> ready;
    OptionalLock& table = mCommon->GetObjectTableLock();
    if (table.TryLock())
    {
        Vorn::Vector<ObjectManager_Common::DelayedDelete>& waiting = mCommon->GetDelayedDeletes();
        U32 count = 0;
        while (!mCommon->hostMigrationRunning && count < waiting.Count() &&
               S32(now - waiting[count].deadlineMs) > 0)
            due.PushBack(waiting[count++].guid);
        waiting.Erase(waiting.begin(), waiting.begin() + count);
        ready = mCommon->TakeReadyReplicas();
        table.Unlock();
    }
    // Before any destruction: the replicas taken stay alive until then.
    SendReadyReplicas(ready);
    for (const ObjectGUID& guid : due)
    {
        NetObject* object = GetNetObject(guid);
        if (object && object->GetState() == NetObject::DELAYED_DELETE)
        {
            ObjectLog(mCore,
                      [&](Vorn::String& line)
                      {
                          line << "ObjectManager_Network::RunUpdate - Removing and Deleting object in "
                                  "delayed delete("
                               << guid.ToString() << ")";
                      });
            NotifyRemoveObjectOperation(*object, 0, -1);
            DeleteNetObject(*object);
        }
        else
            ObjectLog(mCore,
                      [&](Vorn::String& line)
                      {
                          line << "ObjectManager_Network::RunUpdate - Removing object in delayed delete("
                               << guid.ToString() << ")";
                      });
    }
    // The change list of the objects whose handler is on the network thread (and of those without
    // a handler, which are in both lists): the main thread's update never takes it.
    if (mCommon->networkHandlerRefId != -1)
        mCommon->RunChangeListPass(mCore, HandlerRefId::ThreadOf(mCommon->networkHandlerRefId));
    // Retired objects are destroyed only while no main-thread pass can meet them.
    if (table.TryLock())
    {
        mCommon->DestroyDeadObjects(mCore);
        table.Unlock();
    }
    PublishAddedMasters();
    // Offers of the master role left unanswered too long.
    ExpireGiveTransactions();
    RunSimulationUpdate();
    return EResult::Ok;
}

void ObjectManager_Network::SendReadyReplicas(const Vorn::Vector<NetObject*>& ready) noexcept
{
    const U32 local = mCommon->GetLocalPeer();
    for (NetObject* object : ready)
    {
        {
            OptionalLockScope held(object->GetLock());
            if (object->GetState() != NetObject::INITIALIZED)
                continue;
        }
        const U32 master = object->GetRoles().masterPeerId.Get();
        ReplicaReadyEvent ready;
        ready.netId.Set(object->GetNetId(local));
        Vorn::String details = NetworkGuidDetails(object->GetGuid());
        details << "(SessionPeerId " << master << ")";
        Trace("[[M_OUT]]", "object::ReplicaReadyUnicast", details);
        SendToPeer(*this, S32(master), "PeerChannel.ObjectManager.ReplicaReadyUnicast", ready);
    }
}
} // namespace nimbral::sonvel
