/*
 * Turns each call into a heap-allocated request and appends it to a list under a lock, so the
 * caller never waits for the work itself. Every public call follows the same path: NewRequest,
 * fill the fields, then Queue, which takes ownership. TakeRequests hands the whole list to the
 * consumer, who then deletes each request. When memory runs out, the request is dropped without a
 * report to the caller.
 */
#include "nimbral/voice/VoiceEngineRequests.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral::sonvel::voice
{
// The event belongs to the request and goes with it; the packet handler pointer is only borrowed
// and is left alone.
EngineRequest::~EngineRequest()
{
    if (event)
        Event::Destroy(event);
}

// Requests still waiting are deleted without being carried out.
VoiceEngineRequests::~VoiceEngineRequests()
{
    for (EngineRequest* request : TakeRequests())
        DeleteRequest(request);
}

// The new request is not in the queue yet and belongs to the caller until passed to Queue. Fields
// the caller doesn't fill keep their defaults, such as -1 for the ids.
EngineRequest* VoiceEngineRequests::NewRequest(S32 kind) noexcept
{
    EngineRequest* request = NewObject<EngineRequest>();
    if (request)
        request->kind = kind;
    return request;
}

void VoiceEngineRequests::DeleteRequest(EngineRequest* request) noexcept
{
    DeleteObject(request);
}

// Takes ownership in every case: a request that can't be appended is deleted here. The caller must
// not touch it afterwards, since the consumer may already have taken and deleted it.
void VoiceEngineRequests::Queue(EngineRequest* request) noexcept
{
    if (!request)
        return;
    mRequestLock.Lock();
    const bool queued = mRequests.PushBack(request);
    mRequestLock.Unlock();
    if (!queued)
        DeleteRequest(request);
}

Vorn::Vector<EngineRequest*> VoiceEngineRequests::TakeRequests() noexcept
{
    Vorn::Vector<EngineRequest*> taken;
    mRequestLock.Lock();
    // Swapping with an empty vector moves the whole batch out without handling anything under the
    // lock. With three requests waiting, the caller gets those three and the queue is empty; later
    // ones join the next batch.
    taken.Swap(mRequests);
    mRequestLock.Unlock();
    return taken;
}

void VoiceEngineRequests::AddChatter(S32 chatterRefId, bool isLocal, U8 controllerIndex, U64 platformId,
                                     const Vorn::String& captureDevice, const Vorn::String& playbackDevice,
                                     const Vorn::String& deviceText) noexcept
{
    EngineRequest* request = NewRequest(EngineRequest::ON_ADD_CHATTER);
    if (!request)
        return;
    // The request has its own string members, so the caller's references need not outlive this
    // call. The controller index is stored without a range check.
    request->chatterRefId = chatterRefId;
    request->isLocal = isLocal;
    request->controllerIndex = controllerIndex;
    request->platformId = platformId;
    request->captureDevice = captureDevice;
    request->playbackDevice = playbackDevice;
    request->deviceText = deviceText;
    Queue(request);
}

void VoiceEngineRequests::RemoveChatter(S32 chatterRefId) noexcept
{
    EngineRequest* request = NewRequest(EngineRequest::ON_REMOVE_CHATTER);
    if (!request)
        return;
    request->chatterRefId = chatterRefId;
    Queue(request);
}

void VoiceEngineRequests::LinkChatter(S32 chatterRefId, S32 sessionRefId, S32 sessionPeerId,
                                      U8 controllerIndex) noexcept
{
    EngineRequest* request = NewRequest(EngineRequest::LINK_CHATTER);
    if (!request)
        return;
    request->chatterRefId = chatterRefId;
    request->sessionRefId = sessionRefId;
    request->sessionPeerId = sessionPeerId;
    request->controllerIndex = controllerIndex;
    Queue(request);
}

void VoiceEngineRequests::UnlinkChatter(S32 sessionRefId, S32 sessionPeerId, U8 controllerIndex) noexcept
{
    EngineRequest* request = NewRequest(EngineRequest::UNLINK_CHATTER);
    if (!request)
        return;
    // No chatter id is given, so chatterRefId stays -1; session, peer and controller index
    // together identify the link.
    request->sessionRefId = sessionRefId;
    request->sessionPeerId = sessionPeerId;
    request->controllerIndex = controllerIndex;
    Queue(request);
}

void VoiceEngineRequests::EnableCommunicationWithChatter(S32 localChatterRefId, S32 remoteChatterRefId,
                                                         bool transmit, bool receive, F32 gain) noexcept
{
    EngineRequest* request = NewRequest(EngineRequest::ON_ENABLE_COMMUNICATION_WITH_CHATTER);
    if (!request)
        return;
    request->chatterRefId = localChatterRefId;
    request->otherChatterRefId = remoteChatterRefId;
    request->transmit = transmit;
    request->receive = receive;
    request->gain = gain;
    Queue(request);
}

void VoiceEngineRequests::RegisterVoicePacketHandler(S32 sessionRefId, VoicePacketHandler* handler) noexcept
{
    EngineRequest* request = NewRequest(EngineRequest::REGISTER_VOICE_PACKET_HANDLER);
    if (!request)
        return;
    request->sessionRefId = sessionRefId;
    // Only the pointer is stored, and it is used after this call returns, so the handler must stay
    // alive until it has been unregistered.
    request->handler = handler;
    Queue(request);
}

void VoiceEngineRequests::SelectActiveVoicePacketHandler(S32 chatterRefId, S32 sessionRefId,
                                                         S32 sessionPeerId) noexcept
{
    // Names the handler by its session alone. Requests keep their order, so a registration queued
    // earlier from the same thread comes before this one.
    EngineRequest* request = NewRequest(EngineRequest::SELECT_ACTIVE_VOICE_PACKET_HANDLER);
    if (!request)
        return;
    request->chatterRefId = chatterRefId;
    request->sessionRefId = sessionRefId;
    request->sessionPeerId = sessionPeerId;
    Queue(request);
}
} // namespace nimbral::sonvel::voice
