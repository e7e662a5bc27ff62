/*
 * Turns the simulation manager's calls into engine events and routes what comes back. Object,
 * observer and shape requests are built on the stack and pass through Request, which hands a copy
 * to the request handler. Creation answers and observer notices are addressed to mReplyHandler, so
 * the core and both handler ids have to be set before the first request. Answers and camera states
 * skip the request handler and go straight to the handler id the caller gives.
 */
#include "nimbral/simulation/CoreSimulationServices.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/simulation/ObjectSimulationManager_Network.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"

namespace nimbral::sonvel
{
CoreSimulationServices::CoreSimulationServices() noexcept
{
    // A creation's copy owns its copy of the descriptor, which lives on the caller's stack.
    OwnedDataContainer::FileClass<ObjectDescriptor>();
}

// The caller's event is a local that dies when the caller returns, so a copy is sent and every
// field must be set before this call.
EResult CoreSimulationServices::Request(Event& request) noexcept
{
    // An id of -1 means no request handler has been set. On this failure nothing was sent, so no
    // answer will follow either.
    if (!mCore || mRequestHandler == -1)
        return EResult::Failed;
    return mCore->InvokeCopy(request, mRequestHandler);
}

EResult CoreSimulationServices::CreateCameraObject(S32 sessionRefId, const SimulationCameraEntry& camera,
                                                   const ObjectDescriptor& descriptor, U64 requestTag,
                                                   U8 creationMark) noexcept
{
    object::inEvent::Create create;
    create.sessionRefId = sessionRefId;
    create.role = creationMark;
    // The cast only fits the field's type. The descriptor stays the caller's, and the copy made in
    // Request carries its own, so later changes by the caller do not reach the engine.
    create.container = const_cast<ObjectDescriptor*>(&descriptor);
    // An entry without a camera gives -1, which names no handler for the object's notifications.
    create.handlerRefId = camera.camera ? camera.camera->GetRefId() : -1;
    create.SetReplyTo(mReplyHandler);
    // The tag comes back as the answer's cookie, which is how the reply handler tells which
    // creation was answered.
    create.SetCookie(requestTag);
    return Request(create);
}

EResult CoreSimulationServices::ActivateObject(S32 objectRefId) noexcept
{
    object::inEvent::Activate activate;
    activate.objectRefId = objectRefId;
    return Request(activate);
}

EResult CoreSimulationServices::DeleteObject(S32 objectRefId) noexcept
{
    object::inEvent::Delete remove;
    remove.objectRefId = objectRefId;
    return Request(remove);
}

void CoreSimulationServices::PostCreateCameraResult(
    S32 replyHandlerId, const simulation::resultEvent::CreateCamera& result) noexcept
{
    // Needs only the core, not the request handler. Without a core the answer is dropped and the
    // caller is not told.
    if (mCore)
        mCore->InvokeCopy(result, replyHandlerId);
}

void CoreSimulationServices::InvokeCameraState(S32 handlerId,
                                               simulation::outEvent::CameraState& report) noexcept
{
    if (!mCore)
        return;
    // The report itself is passed on here, not a copy made by InvokeCopy, so its sender has to be
    // filled in first.
    report.SetSender(mCore);
    mCore->TrySync(mCore, &report, handlerId, 1);
}

void CoreSimulationServices::RemoveStateHandler(S32 simulationId) noexcept
{
    if (mCore && simulationId != -1)
        mCore->RemoveHandler(simulationId);
}

namespace
{
// The camera group's observer request of the session, heard by the handler.
template <class Request>
Request ObserverRequest(S32 sessionRefId, S32 observer) noexcept
{
    // Adding and removing build the same three fields, so a removal names exactly the observer
    // that was added as long as the reply handler is not changed in between.
    Request request;
    request.sessionRefId = sessionRefId;
    request.groupType = ObjectSimulationManager_Network::CameraGroupType();
    request.observerHandlerRefId = observer;
    return request;
}
} // namespace

EResult CoreSimulationServices::AddCameraObserver(S32 sessionRefId) noexcept
{
    auto add = ObserverRequest<objectObserver::inEvent::AddGroupObserver>(sessionRefId, mReplyHandler);
    return Request(add);
}

EResult CoreSimulationServices::RemoveCameraObserver(S32 sessionRefId) noexcept
{
    auto remove = ObserverRequest<objectObserver::inEvent::RemoveGroupObserver>(sessionRefId, mReplyHandler);
    return Request(remove);
}

EResult CoreSimulationServices::Broadcast(S32 senderObjectRefId, const ObjectShapeMessage& message) noexcept
{
    // Built once, on the first call, and reused by later ones.
    static const NameId entry("NetSimulation.ObjectShape.Broadcast");
    object::inEvent::SendMasterBroadcast send;
    send.objectRefId = senderObjectRefId;
    send.entryId = entry;
    // A message the container cannot take ends the call here, before anything is sent.
    if (!send.container.Set(message))
        return EResult::Failed;
    return Request(send);
}

EResult CoreSimulationServices::Unicast(S32 senderObjectRefId, S32 peer,
                                        const ObjectShapeMessage& message) noexcept
{
    static const NameId entry("NetSimulation.ObjectShape.Unicast");
    object::inEvent::SendMasterUnicast send;
    send.objectRefId = senderObjectRefId;
    // Besides the entry name, the peer is all that sets this apart from Broadcast.
    send.peer = peer;
    send.entryId = entry;
    if (!send.container.Set(message))
        return EResult::Failed;
    return Request(send);
}
} // namespace nimbral::sonvel
