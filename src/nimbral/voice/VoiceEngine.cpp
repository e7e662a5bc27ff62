/*
 * Runs voice chat for a set of local and remote chatters: it records from local audio devices,
 * hands packets to a session's handler, and feeds received packets to remote devices for decoding
 * and playback. Callers don't change chatters directly; they queue requests, which are carried out
 * at the start of an update pass, or in the caller when no thread is running. Received messages
 * take a second path, a locked list that is emptied once per pass. Results and state changes go
 * back to the owner as events. The engine must be initialised before it is started, and the thread
 * is stopped before chatters, audio and handlers are torn down.
 */
#include "nimbral/voice/VoiceEngine.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral::sonvel::voice
{
namespace
{
// Compares pointers, so two chatter objects with equal ids would still count as different members.
bool Has(const Vorn::Vector<EngineChatter*>& set, const EngineChatter* chatter) noexcept
{
    for (EngineChatter* member : set)
        if (member == chatter)
            return true;
    return false;
}

// Makes membership match the flag and keeps the set free of duplicates: adding a member twice
// leaves one entry, and removing an absent one changes nothing.
void Put(Vorn::Vector<EngineChatter*>& set, EngineChatter* chatter, bool in) noexcept
{
    for (U32 i = 0; i < set.Count(); ++i)
        if (set[i] == chatter)
        {
            if (!in)
                set.Erase(set.Begin() + i);
            // Leaves the loop at once, because an erase shifts the later elements and no second
            // copy can exist.
            return;
        }
    if (in)
        set.PushBack(chatter);
}

// Gives an empty device text a usable name, so that the factory gets the same word whether the
// request left the field out or named the default.
Vorn::String OrDefault(const Vorn::String& text) noexcept
{
    return text.IsEmpty() ? Vorn::String("Default") : text;
}

template <class Build>
void LogEngine(LogContext* log, S32 level, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_VOICE), level, build);
}
} // namespace

VoiceEngineBase::VoiceEngineBase(LogContext* log, const MillisecondClock& clock, AudioCommon& audio,
                                 VoiceEngineFactoryBase& factory) noexcept
    : mLog(log), mAudioSystem(audio), mFactory(factory), mThread(log, clock, *this), mClock(clock)
{
    // Names are matched to counters by position. The same index selects a descriptor here and a
    // sum in UpdateCounters, so changing the order of one without the other would report values
    // under wrong names.
    static const char* const names[COUNTER_COUNT] = {
        "GlobalBytesReceived", "GlobalBytesSent",       "GlobalSamplesRecorded", "GlobalSamplesPlayed",
        "GlobalPacketsReceived", "GlobalPacketsSent", "GlobalMessagesNotSent",
    };
    for (U32 i = 0; i < COUNTER_COUNT; ++i)
        mCounters[i] = CounterDescriptor(COUNTER_PERF, "VoiceEngine", names[i], 0);
}

// Requests still waiting are deleted without being carried out, so no result event is posted for
// them. The last removal finds empty maps if Shutdown has already done the work.
VoiceEngineBase::~VoiceEngineBase()
{
    for (EngineRequest* request : TakeRequests())
        DeleteRequest(request);
    if (mInitialised)
        Shutdown();
    RemoveAllChatters();
}

EResult VoiceEngineBase::Initialize(VoiceEngineOwner* owner) noexcept
{
    mOwner = owner;
    mInitialised = true;
    return EResult::Ok;
}

void VoiceEngineBase::Deinitialize() noexcept
{
    mOwner = nullptr;
    mInitialised = false;
}

// Fails before Initialize and does nothing on a repeated call, so a second Startup can't start the
// passes twice or change their priority.
EResult VoiceEngineBase::Startup(S32 priority, U64 affinityMask) noexcept
{
    if (!mInitialised)
        return EResult::Failed;
    if (mStarted)
        return EResult::Ok;
    // The audio pointer and the started flag are both set before the thread begins, because
    // OnUpdate returns Failed while either is missing.
    mAudio = &mAudioSystem;
    mAudio->Init(mLog, AudioParams());
    mAudio->Startup();
    mStarted = true;
    mThread.StartPasses(priority, affinityMask);
    return EResult::Ok;
}

// Takes things down in the reverse order of their use: first the thread, then chatters with their
// devices, then the audio system beneath them, and last the packet handlers. Calling it on an
// engine that isn't started does nothing.
EResult VoiceEngineBase::Shutdown() noexcept
{
    if (!mStarted)
        return EResult::Ok;
    // Stopping comes first because the steps below change maps and devices that a running pass
    // would still be using.
    mThread.Stop();
    mStarted = false;
    // Without a thread the chatters are removed here.
    RemoveAllChatters();
    mLinks.Clear();
    if (mAudio)
    {
        mAudio->Shutdown();
        mAudio->Free();
        mAudio = nullptr;
    }
    // Waiting messages go back to their pools while the handlers are still registered.
    ClearReceivedVoiceMessages();
    for (const auto& item : mHandlers)
    {
        const S32 refId = item.first;
        LogEngine(mLog, LOG_INFO, [refId](Vorn::String& line)
                  { line << "VoiceEngine::Shutdown - UnregisterVoicePacketHandler for SessionRefId(" << refId << ")"; });
        item.second->UnregisterEngine(this);
    }
    mHandlers.Clear();
    mPools = nullptr;
    return EResult::Ok;
}

// Blocks until the handler has let go of this engine, so the caller may rely on that afterwards.
// It must not be called from the engine's own thread while that runs, since that thread would wait
// for a signal it has to give itself.
EResult VoiceEngineBase::UnregisterVoicePacketHandler(S32 sessionRefId) noexcept
{
    EngineRequest* request = NewRequest(EngineRequest::UNREGISTER_VOICE_PACKET_HANDLER);
    if (!request)
        return EResult::Ok;
    request->sessionRefId = sessionRefId;
    // The signal is reset before the request is queued. In the other order the thread could finish
    // the request in between, the reset would wipe out its signal, and the wait below would not
    // end.
    mUnregisterDone.Reset();
    Queue(request);
    if (mThread.IsRunning())
    {
        mThread.Wake();
        mUnregisterDone.Wait(-1);
    }
    else
        HandleEventQueue();
    return EResult::Ok;
}

// Accepts three event types and ignores others with Ok. The work is done later by
// HandleVoiceChatEvent, during queue handling.
EResult VoiceEngineBase::DispatchEvent(const Event& event) noexcept
{
    namespace in = voicechat::inEvent;
    if (!IsA<in::SetPlaybackVolume>(event) && !IsA<in::EnableCounters>(event) && !IsA<in::SetRelationGain>(event))
        return EResult::Ok;
    EngineRequest* request = NewRequest(EngineRequest::VOICE_CHAT_EVENT);
    if (!request)
        return EResult::Ok;
    // The request keeps its own copy, because the caller's event may be gone by the time the queue
    // is handled.
    request->event = event.Clone();
    if (!request->event)
    {
        DeleteRequest(request);
        return EResult::Ok;
    }
    Queue(request);
    return EResult::Ok;
}

// Takes over the message: from here the engine returns it to its pools, after delivery, on a
// clear, or at once if it can't be stored. A null message is ignored.
void VoiceEngineBase::VoiceMessageReceived(VoicePeerMessage* message) noexcept
{
    if (!message)
        return;
    mReceivedLock.Lock();
    // The test comes before the push, so up to RECEIVED_LIMIT + 1 messages can wait. The next one
    // empties the whole backlog and is then stored as the first of a new list, which favours fresh
    // speech over late speech.
    if (mReceived.Count() > RECEIVED_LIMIT)
    {
        LogEngine(mLog, LOG_INFO, [](Vorn::String& line)
                  { line << "[VoiceEngine] VoiceMessageReceived limit reached [" << RECEIVED_LIMIT << "] -> clear all"; });
        for (VoicePeerMessage* waiting : mReceived)
            waiting->GetPools()->ReleaseMessage(waiting);
        mReceived.Clear();
    }
    if (!mReceived.PushBack(message))
        message->GetPools()->ReleaseMessage(message);
    mReceivedLock.Unlock();
}

// One pass of the engine. Requests come first so that the later steps see current chatters and
// links; delivery comes before decoding and decoding before playback, so that a packet can be
// heard in the pass that takes it from the list. Counters come last and include this pass.
EResult VoiceEngineBase::OnUpdate() noexcept
{
    if (!mAudio || !mStarted)
        return EResult::Failed;
    HandleEventQueue();
    UpdateCapture();
    DeliverReceivedVoiceMessages();
    UpdateDecode();
    UpdatePlayback();
    mAudio->Update();
    UpdateChatterStates();
    UpdateCounters();
    return EResult::Ok;
}

// Chatters are removed as the passes end, so that their devices are released on the side that has
// been using them.
void VoiceEngineBase::OnThreadEnd() noexcept
{
    RemoveAllChatters();
}

// Locals go before remotes. By the time a remote is removed no local is left that sends to it or
// plays it, so nothing has to be switched off for the pair.
void VoiceEngineBase::RemoveAllChatters() noexcept
{
    // Each leaves its map before it goes, so that the removal of the next never meets it.
    for (auto* map : {&mLocal, &mRemote})
        while (!map->IsEmpty())
        {
            EngineChatter* chatter = map->Begin()->second;
            map->Erase(map->Begin());
            OnRemoveChatter(*chatter);
            DeleteObject(chatter);
        }
    mLinks.Clear();
}

// Looks among the locals first. HandleAddChatter refuses an id that is found in either map, so one
// id can't name both a local and a remote chatter.
EngineChatter* VoiceEngineBase::Find(S32 chatterRefId) const noexcept
{
    auto local = mLocal.Find(chatterRefId);
    if (local != mLocal.End())
        return local->second;
    auto remote = mRemote.Find(chatterRefId);
    return remote != mRemote.End() ? remote->second : nullptr;
}

const EngineChatter* VoiceEngineBase::FindEngineChatter(S32 chatterRefId) const noexcept
{
    return Find(chatterRefId);
}

// Without an owner, before Initialize or after Deinitialize, events are dropped.
void VoiceEngineBase::Post(S32 type, S32 chatterRefId, S32 value) noexcept
{
    if (!mOwner)
        return;
    VoiceChatterEvent event;
    event.type = type;
    event.chatterRefId = chatterRefId;
    event.value = value;
    mOwner->PostChatterEvent(event);
}

// Takes the waiting requests in batches until a batch comes back empty, so a request queued while
// another is being handled is still carried out in this call.
void VoiceEngineBase::HandleEventQueue() noexcept
{
    for (;;)
    {
        Vorn::Vector<EngineRequest*> requests = TakeRequests();
        if (requests.IsEmpty())
            return;
        for (EngineRequest* request : requests)
        {
            Handle(*request);
            DeleteRequest(request);
        }
    }
}

void VoiceEngineBase::Handle(EngineRequest& request) noexcept
{
    switch (request.kind)
    {
    case EngineRequest::ON_ADD_CHATTER:
        HandleAddChatter(request);
        break;
    case EngineRequest::ON_REMOVE_CHATTER:
        HandleRemoveChatter(request.chatterRefId);
        break;
    case EngineRequest::LINK_CHATTER:
    {
        // The key ties a session, a peer and a controller index to a chatter. DeliverVoiceMessage
        // builds the same key from an incoming packet to find whose voice it is.
        const LinkKey key(request.sessionRefId, request.sessionPeerId, request.controllerIndex);
        EngineChatter* chatter = Find(request.chatterRefId);
        auto found = mLinks.Find(key);
        if (found == mLinks.End())
            mLinks.Insert(key, chatter);
        else
        {
            // The first link stays in force and the new one is reported. The log shows -1 when the
            // stored link has no chatter.
            const S32 old = found->second ? found->second->chatterRefId : -1;
            LogEngine(mLog, LOG_ERROR, [&request, old](Vorn::String& line)
                      {
                          line << "VoiceEngine::LinkChatter - EngineChatterId SessionRefId(" << request.sessionRefId
                               << ") SessionPeerId(" << request.sessionPeerId << ") ControllerIndex("
                               << U32(request.controllerIndex) << ") already linked to EngineChatter " << old;
                      });
        }
        break;
    }
    case EngineRequest::UNLINK_CHATTER:
        mLinks.EraseKey(LinkKey(request.sessionRefId, request.sessionPeerId, request.controllerIndex));
        break;
    case EngineRequest::ON_ENABLE_COMMUNICATION_WITH_CHATTER:
        // An unknown id gives a null pointer here, which leaves the sets alone and ends in a
        // warning.
        ProcessEventEnableCommunicationWithChatter(Find(request.chatterRefId), Find(request.otherChatterRefId),
                                                   request.transmit, request.receive, request.gain);
        break;
    case EngineRequest::REGISTER_VOICE_PACKET_HANDLER:
        if (!request.handler)
            break;
        if (!mHandlers.Contains(request.sessionRefId))
            mHandlers.Insert(request.sessionRefId, request.handler);
        request.handler->RegisterEngine(this, VoicePacket::BYTES);
        // A local chatter may have selected this session before its handler was known. It then
        // holds the session id with no active handler, and gets the handler now.
        for (auto& item : mLocal)
            if (item.second->sessionRefId == request.sessionRefId)
                item.second->activeHandler = request.handler;
        break;
    case EngineRequest::UNREGISTER_VOICE_PACKET_HANDLER:
    {
        auto found = mHandlers.Find(request.sessionRefId);
        if (found != mHandlers.End())
        {
            VoicePacketHandler* handler = found->second;
            handler->UnregisterEngine(this);
            mHandlers.Erase(found);
            // A chatter that kept this pointer would go on queuing voice on a handler that has
            // left. With null, UpdateCapture skips it.
            for (auto& item : mLocal)
                if (item.second->activeHandler == handler)
                    item.second->activeHandler = nullptr;
            // With the last handler gone no session is left to serve, so messages still waiting
            // are released undelivered.
            if (mHandlers.IsEmpty())
                ClearReceivedVoiceMessages();
        }
        // Signalled even when the session was unknown, because the caller of
        // UnregisterVoicePacketHandler is waiting either way.
        mUnregisterDone.Set();
        break;
    }
    case EngineRequest::SELECT_ACTIVE_VOICE_PACKET_HANDLER:
    {
        EngineChatter* chatter = Find(request.chatterRefId);
        if (!chatter)
            break;
        auto found = mHandlers.Find(request.sessionRefId);
        // Session -1 means no session, which also resets the peer to -1. A session whose handler
        // isn't registered yet leaves the handler null but is remembered below, so that a later
        // registration can fill it in.
        chatter->activeHandler = request.sessionRefId == -1 || found == mHandlers.End() ? nullptr : found->second;
        chatter->sessionRefId = request.sessionRefId;
        chatter->sessionPeerId = request.sessionRefId == -1 ? -1 : request.sessionPeerId;
        break;
    }
    case EngineRequest::VOICE_CHAT_EVENT:
        if (request.event)
            HandleVoiceChatEvent(*request.event);
        break;
    default:
        break;
    }
}

// Creates the chatter, gets its device and files it by id, undoing the earlier steps if a later
// one fails. A result is posted on every path, so the owner learns of a refusal through a full
// map, a duplicate id or a missing device.
void VoiceEngineBase::HandleAddChatter(EngineRequest& request) noexcept
{
    EngineChatter* chatter = NewObject<EngineChatter>();
    EResult result = EResult::Failed;
    if (chatter)
    {
        chatter->chatterRefId = request.chatterRefId;
        chatter->controllerIndex = request.controllerIndex;
        chatter->isLocal = request.isLocal;
        chatter->platformId = request.platformId;
        chatter->captureDevice = OrDefault(request.captureDevice);
        chatter->playbackDevice = OrDefault(request.playbackDevice);
        chatter->deviceText = OrDefault(request.deviceText);
        auto& map = chatter->isLocal ? mLocal : mRemote;
        const U32 limit = chatter->isLocal ? MAX_LOCAL_CHATTERS : MAX_REMOTE_CHATTERS;
        // The count is taken before the insert, so a limit of 4 admits a chatter while 3 are
        // present and refuses one at 4. A refused chatter keeps the initial Failed result and no
        // device is acquired for it.
        if (map.Count() < limit && !Find(chatter->chatterRefId))
            result = OnAddChatter(*chatter);
        if (result.GetCode() < EResult::Ok || !map.Insert(chatter->chatterRefId, chatter).second)
        {
            // Here the device was acquired but the map refused the entry. The chatter must be
            // taken apart before it is deleted, or its device would stay acquired; when
            // OnAddChatter itself failed, it has already released the device.
            if (result.GetCode() >= EResult::Ok)
            {
                OnRemoveChatter(*chatter);
                result = EResult::Failed;
            }
            DeleteObject(chatter);
        }
    }
    Post(VoiceChatterEvent::ADD_CHATTER_RESULT, request.chatterRefId, result.GetCode());
}

// Acquires and initialises a device for the chatter. A remote device is started at once, while a
// local one must have its playback device present and is started later, when the chatter has
// somebody to send to.
EResult VoiceEngineBase::OnAddChatter(EngineChatter& chatter) noexcept
{
    if (chatter.device)
        return EResult::Ok;
    if (!mAudio)
        return EResult::Failed;
    AudioDevice* device = nullptr;
    LocalAudioDevice* local = nullptr;
    if (chatter.isLocal)
    {
        VoiceDeviceTexts texts;
        texts.capture = chatter.captureDevice.CStr();
        texts.playback = chatter.playbackDevice.CStr();
        texts.device = chatter.deviceText.CStr();
        local = mFactory.AcquireLocalAudioDevice(chatter.controllerIndex, U32(chatter.chatterRefId), texts);
        device = local;
    }
    else
        device = mFactory.AcquireRemoteAudioDevice(U32(chatter.chatterRefId), chatter.deviceText.CStr());
    if (!device)
        return EResult::Failed;
    // Stored before Init, because ReleaseDevice works from this field and the failure paths below
    // depend on it.
    chatter.device = device;
    const EResult initialised = device->Init(mLog, AudioParams());
    if (initialised.GetCode() < EResult::Ok)
    {
        LogEngine(mLog, LOG_INFO, [](Vorn::String& line)
                  { line << "VoiceEngine::OnAddChatter() - AudioDevice initialization failed"; });
        ReleaseDevice(chatter);
        return initialised;
    }
    // The local pointer is null for a remote chatter, so this also tells the two kinds apart.
    if (!local)
    {
        const EResult started = device->Startup();
        if (started.GetCode() < EResult::Ok)
        {
            LogEngine(mLog, LOG_INFO, [](Vorn::String& line)
                      { line << "VoiceEngine::OnAddChatter() - AudioDevice startup failed"; });
            ReleaseDevice(chatter);
            return started;
        }
    }
    else if (!local->GetPlayback() || !local->GetPlayback()->IsDevicePresent())
    {
        ReleaseDevice(chatter);
        LogEngine(mLog, LOG_INFO, [](Vorn::String& line)
                  { line << "VoiceEngine::OnAddChatter() - Voice device was NOT found"; });
        return EResult::Failed;
    }
    // With loopback the chatter is its own partner. It must be in its own transmit set before the
    // call, since a set that isn't empty is what starts the device and its capture; its playback
    // is then enabled for itself at gain 1.
    if (local && local->GetLoopbackType() != LoopbackType::None)
    {
        Put(chatter.transmit, &chatter, true);
        Put(chatter.receive, &chatter, true);
        OnEnableCommunicationWithChatter(&chatter, &chatter, true, true, 1.0f);
    }
    LogEngine(mLog, LOG_INFO, [](Vorn::String& line)
              { line << "VoiceEngine::OnAddChatter() - AudioDevice added successfully"; });
    return EResult::Ok;
}

// Local devices are returned by controller index and remote ones by chatter id, the same keys they
// were acquired with. Clearing the pointer makes a second call harmless.
void VoiceEngineBase::ReleaseDevice(EngineChatter& chatter) noexcept
{
    if (!chatter.device)
        return;
    if (chatter.isLocal)
        mFactory.ReleaseLocalAudioDevice(chatter.controllerIndex);
    else
        mFactory.ReleaseRemoteAudioDevice(U32(chatter.chatterRefId));
    chatter.device = nullptr;
}

// The chatter leaves its map before it is taken apart and deleted. An unknown id is logged, yet
// the result is still posted as Ok: either way no such chatter exists afterwards.
void VoiceEngineBase::HandleRemoveChatter(S32 chatterRefId) noexcept
{
    auto local = mLocal.Find(chatterRefId);
    if (local != mLocal.End())
    {
        EngineChatter* chatter = local->second;
        mLocal.Erase(local);
        OnRemoveChatter(*chatter);
        DeleteObject(chatter);
    }
    else if (auto remote = mRemote.Find(chatterRefId); remote != mRemote.End())
    {
        EngineChatter* chatter = remote->second;
        // Done while the remote still has its device, because a local playback needs that device
        // to switch it off. A local that was sending to this remote alone also has its capture
        // shut down here.
        for (auto& item : mLocal)
            ProcessEventEnableCommunicationWithChatter(item.second, chatter, false, false, 0.0f);
        mRemote.Erase(remote);
        OnRemoveChatter(*chatter);
        DeleteObject(chatter);
    }
    else
        LogEngine(mLog, LOG_WARNING, [chatterRefId](Vorn::String& line)
                  { line << "VoiceEngine::OnRemoveChatter - ChatterRefId(" << chatterRefId << ") not found!"; });
    Post(VoiceChatterEvent::DELETE_CHATTER_RESULT, chatterRefId, EResult::Ok);
}

// Cuts the ties other chatters and links have to this one, then gives back its device. The caller
// deletes the object afterwards, so a pointer left in a set or link would dangle.
void VoiceEngineBase::OnRemoveChatter(EngineChatter& chatter) noexcept
{
    Put(chatter.transmit, &chatter, false);
    Put(chatter.receive, &chatter, false);
    // Nobody may go on pointing at a chatter that goes.
    for (auto* map : {&mLocal, &mRemote})
        for (auto& item : *map)
        {
            if (item.second == &chatter)
                continue;
            // Must be read before the next line removes the entry. It decides whether a local
            // sender needs its capture looked at again.
            const bool sent = Has(item.second->transmit, &chatter);
            Put(item.second->transmit, &chatter, false);
            Put(item.second->receive, &chatter, false);
            // If local A sends to local B alone and B goes, A's set is now empty and this call
            // shuts down A's capture. Remote chatters had this done in HandleRemoveChatter.
            if (sent && item.second->isLocal && chatter.isLocal)
                OnEnableCommunicationWithChatter(item.second, &chatter, false, false, 0.0f);
        }
    // Erasing yields the next entry, so the iterator moves on by itself in that case and must not
    // be advanced again. Several links may lead to one chatter.
    for (auto it = mLinks.Begin(); it != mLinks.End();)
        it = it->second == &chatter ? mLinks.Erase(it) : ++it;
    // Comes last because the calls above still use this device to switch off playback.
    ReleaseDevice(chatter);
}

// Updates the sets before the devices, since the device step reads the transmit set to decide
// whether to record. With a null chatter the sets stay as they are.
void VoiceEngineBase::ProcessEventEnableCommunicationWithChatter(EngineChatter* from, EngineChatter* to,
                                                                 bool transmit, bool receive, F32 gain) noexcept
{
    if (from && to)
    {
        Put(from->transmit, to, transmit);
        Put(from->receive, to, receive);
    }
    OnEnableCommunicationWithChatter(from, to, transmit, receive, gain);
}

// Recording depends on whether the local chatter sends to anybody, not on this one pair, so the
// transmit flag is unused. If A sends to B and C and B is switched off, C remains in the set and
// capture goes on; it stops once C is off too. Playback is set per pair.
void VoiceEngineBase::OnEnableCommunicationWithChatter(EngineChatter* local, EngineChatter* remote, bool,
                                                       bool receive, F32 gain) noexcept
{
    if (!local || !remote)
    {
        LogEngine(mLog, LOG_WARNING, [](Vorn::String& line)
                  { line << "VoiceEngine::OnEnableCommunicationWithChatter - engineChatter is invalid."; });
        return;
    }
    // The cast below holds for local chatters alone. A remote chatter as first argument has
    // nothing to switch on this side.
    if (!local->isLocal || !local->device)
        return;
    auto* device = static_cast<LocalAudioDevice*>(local->device);
    if (!local->transmit.IsEmpty())
    {
        device->Startup();
        if (device->GetCapture())
            device->GetCapture()->Startup();
    }
    else if (device->GetCapture())
        device->GetCapture()->Shutdown();
    if (device->GetPlayback() && remote->device)
        device->GetPlayback()->EnablePlayback(remote->device, receive, gain);
}

namespace
{
// Hands the devices' values to a data event.
class CounterDataSink : public VoiceCounterSink
{
public:
    explicit CounterDataSink(CounterDataEvent& event) noexcept : mEvent(event) {}
    void Add(const char* group, const char* name, U32 id, U32 value) noexcept override
    {
        mEvent.Add(CounterDataSingle(CounterId::Of(group, name, id), value));
    }

private:
    // Held by reference, so the event must outlive the sink. UpdateCounters keeps both on its
    // stack, the event declared first.
    CounterDataEvent& mEvent;
};

// The chatter id goes into each descriptor because devices of one kind share counter names and
// couldn't be told apart otherwise.
void ListDeviceCounters(CounterListEvent& list, const VoiceDeviceCounters& counters, U32 id,
                        U32 periodSeconds) noexcept
{
    for (U32 i = 0; i < 2; ++i)
    {
        CounterDescriptor descriptor(COUNTER_PERF, "VoiceEngine", counters.GetName(i), id);
        descriptor.samplingPeriod = periodSeconds;
        list.Add(descriptor);
    }
}
} // namespace

// A period above zero turns reports on for a target, and zero turns them off. Both send the target
// a list of the counters with their periods, so a reader also learns that reports have ended. A
// positive period without a target is refused before anything changes.
EResult VoiceEngineBase::OnVoiceChatEnableCounters(U32 periodSeconds, S32 target) noexcept
{
    LogEngine(mLog, LOG_INFO, [](Vorn::String& line) { line << "VoiceEngine::OnVoiceChatEnableCounters()"; });
    if (periodSeconds > 0)
    {
        if (target == -1)
            return EResult::Failed;
        // The first report is scheduled only when reports were off. Changing the period while they
        // run keeps the date already set, and the new period counts from there.
        if (mCounterPeriodMs == 0)
            mNextCounterDump = mClock.GetElapsedMilliseconds() + periodSeconds * 1000;
        mCounterPeriodMs = periodSeconds * 1000;
        mCounterTarget = target;
    }
    else
    {
        mNextCounterDump = 0xFFFFFFFF;
        mCounterPeriodMs = 0;
    }
    mCounters[PACKETS_SENT].samplingPeriod = periodSeconds;
    mCounters[PACKETS_RECEIVED].samplingPeriod = periodSeconds;
    if (mCounterTarget != -1)
    {
        CounterListEvent list(mLog, 16);
        for (U32 index : {PACKETS_RECEIVED, PACKETS_SENT, BYTES_RECEIVED, BYTES_SENT, SAMPLES_RECORDED, SAMPLES_PLAYED,
                          MESSAGES_NOT_SENT})
            list.Add(mCounters[index]);
        for (auto* map : {&mLocal, &mRemote})
            for (auto& item : *map)
            {
                AudioDevice* device = item.second->device;
                if (!device)
                    continue;
                device->EnableCounters(periodSeconds > 0);
                const U32 id = U32(item.second->chatterRefId);
                if (item.second->isLocal)
                    ListDeviceCounters(list, static_cast<LocalAudioDevice*>(device)->GetCounters(), id, periodSeconds);
                else
                    ListDeviceCounters(list, static_cast<RemoteAudioDevice*>(device)->GetCounters(), id, periodSeconds);
            }
        if (mOwner)
            mOwner->PostCounterEvent(mCounterTarget, list);
    }
    // Cleared after the list was posted, because the closing list still needs to know its target.
    if (periodSeconds == 0)
        mCounterTarget = -1;
    return EResult::Ok;
}

// Sends a report when one is due and resets the chatters' counts, so a report covers the time
// since the one before.
void VoiceEngineBase::UpdateCounters() noexcept
{
    if (mCounterPeriodMs == 0 || mClock.GetElapsedMilliseconds() <= mNextCounterDump)
        return;
    // Adds to the planned time and not to the current one, so late passes don't shift the
    // schedule. With a period of 5000 and a report planned for 15000, a pass at 15020 reports and
    // plans the next for 20000.
    mNextCounterDump += mCounterPeriodMs;
    if (mCounterTarget == -1)
        return;
    U32 sums[COUNTER_COUNT] = {};
    // Locals supply the sent, recorded and played sums and remotes the received ones, matching
    // where UpdateCapture, UpdatePlayback and DeliverVoiceMessage count them.
    for (auto& item : mLocal)
    {
        EngineChatter& chatter = *item.second;
        sums[BYTES_SENT] += chatter.bytesSent;
        sums[PACKETS_SENT] += chatter.packetsSent;
        sums[SAMPLES_RECORDED] += chatter.samplesRecorded;
        sums[SAMPLES_PLAYED] += chatter.samplesPlayed;
        chatter.bytesSent = chatter.packetsSent = chatter.samplesRecorded = chatter.samplesPlayed = 0;
        // Chatters sharing a handler: the first takes its count, the others find 0.
        if (chatter.activeHandler)
            sums[MESSAGES_NOT_SENT] += chatter.activeHandler->TakeNotSentCount();
    }
    for (auto& item : mRemote)
    {
        EngineChatter& chatter = *item.second;
        sums[BYTES_RECEIVED] += chatter.bytesReceived;
        sums[PACKETS_RECEIVED] += chatter.packetsReceived;
        chatter.bytesReceived = chatter.packetsReceived = 0;
    }
    CounterDataEvent data(mLog);
    for (U32 i = 0; i < COUNTER_COUNT; ++i)
        data.Add(CounterDataSingle(mCounters[i].identifier, sums[i]));
    OnUpdateCounters(data);
    CounterDataSink sink(data);
    for (auto* map : {&mLocal, &mRemote})
        for (auto& item : *map)
        {
            AudioDevice* device = item.second->device;
            if (!device)
                continue;
            if (item.second->isLocal)
                static_cast<LocalAudioDevice*>(device)->FlushCounters(sink);
            else
                static_cast<RemoteAudioDevice*>(device)->FlushCounters(sink);
        }
    if (mOwner)
        mOwner->PostCounterEvent(mCounterTarget, data);
}

// Each cast rests on the type test just before it. Events for an unknown chatter, or one without a
// device, are ignored without a log.
void VoiceEngineBase::HandleVoiceChatEvent(const Event& event) noexcept
{
    namespace in = voicechat::inEvent;
    if (IsA<in::EnableCounters>(event))
    {
        const auto& counters = static_cast<const in::EnableCounters&>(event);
        OnVoiceChatEnableCounters(counters.period, counters.destination);
        return;
    }
    if (IsA<in::SetPlaybackVolume>(event))
    {
        const auto& volume = static_cast<const in::SetPlaybackVolume&>(event);
        auto found = mLocal.Find(S32(volume.chatterId));
        if (found != mLocal.End() && found->second->device)
        {
            auto* device = static_cast<LocalAudioDevice*>(found->second->device);
            if (device->GetPlayback())
                device->GetPlayback()->SetPlaybackVolume(volume.volume);
        }
    }
    else if (IsA<in::SetRelationGain>(event))
    {
        const auto& gain = static_cast<const in::SetRelationGain&>(event);
        EngineChatter* from = Find(S32(gain.fromChatterId));
        EngineChatter* to = Find(S32(gain.toChatterId));
        if (from && to && from->isLocal && from->device && to->device)
        {
            auto* device = static_cast<LocalAudioDevice*>(from->device);
            // Keeps the gain between 0 and 1: -0.5 becomes 0, 1.7 becomes 1, and 0.4 stays as it
            // is.
            const F32 clamped = gain.gain < 0.0f ? 0.0f : gain.gain > 1.0f ? 1.0f : gain.gain;
            if (device->GetPlayback())
                device->GetPlayback()->SetRelationGain(to->device, clamped);
        }
    }
}

// Records for local chatters that have a handler, a device and somebody to send to, then queues
// the finished packets once per matching remote target. Nothing is queued while the device has no
// packet ready.
void VoiceEngineBase::UpdateCapture() noexcept
{
    U8 buffer[SEND_BUFFER];
    for (auto& item : mLocal)
    {
        EngineChatter& chatter = *item.second;
        if (!chatter.activeHandler || chatter.transmit.IsEmpty() || !chatter.device)
            continue;
        auto* device = static_cast<LocalAudioDevice*>(chatter.device);
        chatter.samplesRecorded += device->UpdateCapture();
        const U32 bytes = device->GetPackets(buffer, SEND_BUFFER);
        if (bytes == 0)
            continue;
        for (EngineChatter* target : chatter.transmit)
        {
            // Local targets need no network message, and a target in another session can't be
            // reached through this handler.
            if (target->isLocal || target->sessionRefId != chatter.sessionRefId)
                continue;
            // The packets are written already: the stream holds all their bits.
            BitStream stream(bytes, bytes * 8, buffer);
            chatter.activeHandler->QueueVoiceMessage(chatter.sessionPeerId, target->sessionPeerId,
                                                     chatter.platformId, stream);
            // Counts what is queued for sending, not what was recorded: two packets for three
            // targets add 6 to the packets and three times the buffer's bytes.
            chatter.packetsSent += bytes / VoicePacket::BYTES;
            chatter.bytesSent += bytes;
        }
    }
}

// Holds the lock during the whole delivery, so VoiceMessageReceived waits meanwhile and can't
// change the list being walked. Messages are released after delivery because their packets are
// read in place.
void VoiceEngineBase::DeliverReceivedVoiceMessages() noexcept
{
    mReceivedLock.Lock();
    for (VoicePeerMessage* message : mReceived)
    {
        DeliverVoiceMessage(*message);
        message->GetPools()->ReleaseMessage(message);
    }
    mReceived.Clear();
    mReceivedLock.Unlock();
}

// Sorts the packets of one message to the remote devices. Chatters are looked up per packet, since
// several controllers on one peer may share a message.
void VoiceEngineBase::DeliverVoiceMessage(const VoicePeerMessage& message) noexcept
{
    for (U32 i = 0; i < message.GetPacketCount(); ++i)
    {
        const VoicePacket& packet = message.GetPacket(i);
        // A wrong size ends the whole message, so its later packets are dropped too; those before
        // it have been delivered. The test also guards the read of the first byte and the fixed
        // length passed on below.
        if (packet.size != VoicePacket::BYTES)
        {
            LogEngine(mLog, LOG_WARNING,
                      [](Vorn::String& line) { line << "VoiceEngine::DeliverVoiceMessage - VoiceData read error"; });
            return;
        }
        // The first byte of the packet carries the sender's controller index and completes the
        // link key.
        const U8 index = packet.data[0];
        const S32 session = message.GetSessionRefId(), peer = message.GetSource();
        auto found = mLinks.Find(LinkKey(session, peer, index));
        EngineChatter* chatter = found != mLinks.End() ? found->second : nullptr;
        auto key = [session, peer, index](Vorn::String& line)
        {
            line << "EngineChatterId SessionRefId(" << session << ") SessionPeerId(" << peer << ") ControllerIndex("
                 << U32(index) << ")";
        };
        // Covers both a missing link and a link stored without a chatter. Only this packet is
        // skipped, as the next may come from another controller.
        if (!chatter)
        {
            LogEngine(mLog, LOG_WARNING, [&key](Vorn::String& line)
                      {
                          line << "VoiceEngine::DeliverVoiceMessage - EngineChatter ";
                          key(line);
                          line << " not found for Voice Packet - Discarding received message";
                      });
            continue;
        }
        // Both cases must be turned away before the cast to a remote device below. A local chatter
        // with a device is logged as an error, a missing device as a warning.
        if (!chatter->device || chatter->isLocal)
        {
            const bool local = chatter->isLocal && chatter->device;
            LogEngine(mLog, local ? LOG_ERROR : LOG_WARNING, [&key, local](Vorn::String& line)
                      {
                          line << "VoiceEngine::DeliverVoiceMessage - ";
                          if (local)
                          {
                              line << "EngineChatter ";
                              key(line);
                              line << " AudioDevice is not a remote device! - Discarding received message";
                          }
                          else
                          {
                              line << "AudioDevice not found for EngineChatter ";
                              key(line);
                              line << " - Discarding received message";
                          }
                      });
            continue;
        }
        static_cast<RemoteAudioDevice*>(chatter->device)->ReceivePacket(packet.data, VoicePacket::BYTES);
        chatter->packetsReceived += 1;
        chatter->bytesReceived += VoicePacket::BYTES;
    }
}

// Releases waiting messages without delivering them, under the same lock that guards their
// arrival.
void VoiceEngineBase::ClearReceivedVoiceMessages() noexcept
{
    mReceivedLock.Lock();
    for (VoicePeerMessage* message : mReceived)
        message->GetPools()->ReleaseMessage(message);
    mReceived.Clear();
    mReceivedLock.Unlock();
}

void VoiceEngineBase::UpdateDecode() noexcept
{
    for (auto& item : mRemote)
        if (item.second->device)
            static_cast<RemoteAudioDevice*>(item.second->device)->UpdateDecode();
}

// Plays for local chatters that listen to somebody. An empty receive set skips the playback update
// altogether.
void VoiceEngineBase::UpdatePlayback() noexcept
{
    for (auto& item : mLocal)
    {
        EngineChatter& chatter = *item.second;
        if (chatter.receive.IsEmpty() || !chatter.device)
            continue;
        auto* device = static_cast<LocalAudioDevice*>(chatter.device);
        if (!device->GetPlayback())
            continue;
        device->GetPlayback()->Update();
        const U32 played = device->GetPlayback()->TakeSamplesPlayed();
        // The chatter's count is reset with each counter report, while the engine's total below is
        // not reset there.
        chatter.samplesPlayed += played;
        mSamplesPlayed += played;
    }
}

// Compares the devices' present state with the one last posted and posts an event when they
// differ, so an unchanged state costs the owner nothing.
void VoiceEngineBase::UpdateChatterStates() noexcept
{
    for (auto* map : {&mLocal, &mRemote})
        for (auto& item : *map)
        {
            EngineChatter& chatter = *item.second;
            if (!chatter.device)
                continue;
            if (chatter.isLocal)
            {
                auto* device = static_cast<LocalAudioDevice*>(chatter.device);
                // A chatter without a playback device counts as having no headset. The value is 0
                // or 1, which makes the comparison with the stored state exact.
                const U8 headset = device->GetPlayback() && device->GetPlayback()->IsDevicePresent();
                if (headset != chatter.headset)
                {
                    chatter.headset = headset;
                    Post(VoiceChatterEvent::HEADSET_CONNECTED, chatter.chatterRefId, headset);
                }
            }
            // Asked of local and remote devices alike, so the owner hears about speech from both
            // sides.
            const U8 talking = chatter.device->IsTalking();
            if (talking != chatter.talking)
            {
                chatter.talking = talking;
                Post(VoiceChatterEvent::IS_TALKING, chatter.chatterRefId, talking);
            }
        }
}
} // namespace nimbral::sonvel::voice
