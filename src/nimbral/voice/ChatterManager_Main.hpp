#pragma once

// The voice chat's main-side module: it owns the chatter table and the voice engine, answers the
// game's voice-chat requests, and once per update applies what the voice engine reported
// (headset, talking, hardware mute, and the answers to chatter creation and deletion). Requests
// whose answer needs the voice thread are answered later with result events. Main thread only,
// but for PostChatterEvent, which the voice thread calls.

#include "nimbral/sonvel/events/VoiceChatEvents.hpp"
#include "nimbral/voice/ChatterTable.hpp"
#include "nimbral/voice/VoiceEngine.hpp"

namespace nimbral
{
class CoreImpl;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
class ObjectTypeRegistry_Common;
}

namespace nimbral::sonvel::voice
{
// The session chatters' object requests through the engine's dispatch, and their handlers
// registered with its main half.
class EngineChatterReplication : public SessionChatterReplication
{
public:
    explicit EngineChatterReplication(CoreImpl* core = nullptr) noexcept : mCore(core) {}
    void SetCore(CoreImpl* core) noexcept { mCore = core; }
    EResult AddHandler(Handler& handler) noexcept override;
    void RemoveHandler(Handler& handler) noexcept override;
    EResult Create(S32 sessionRefId, U32 role, const ObjectDescriptor& descriptor, S32 handler) noexcept override;
    EResult Activate(S32 objectRefId, S32 handler) noexcept override;
    EResult Delete(S32 objectRefId, S32 handler) noexcept override;
    EResult UpdateDescriptor(S32 objectRefId, const ObjectDescriptor& descriptor, S32 handler) noexcept override;
    EResult Broadcast(S32 objectRefId, const NameId& entry, const DataContainer& message,
                      S32 handler) noexcept override;
    EResult Unicast(S32 objectRefId, S32 peer, const NameId& entry, const DataContainer& message,
                    S32 handler) noexcept override;

private:
    CoreImpl* mCore;
};

class ChatterManager_Main : public ChatterEventSink, public VoiceEngineOwner
{
public:
    // Events for the game (results and chatter notifications) go to posts.
    ChatterManager_Main(LogContext* log, const MillisecondClock& clock, ChatterEventSink& posts) noexcept;
    ~ChatterManager_Main() override;

    // The engine the manager runs in: its dispatch (the manager's own handler and the session
    // chatters' requests), the registry that learns the session chatter type and the factory that
    // makes its classes. Before OnInit; without it (tests) no object is replicated.
    void AttachEngine(CoreImpl* core, ObjectTypeRegistry_Common* registry, ObjectFactory* factory) noexcept;
    // Without a replication of its own (tests): the one given.
    void SetReplication(SessionChatterReplication* replication) noexcept { mTable.SetReplication(replication); }
    // The handler the session manager, the stream packer and the object observer notify; -1 before
    // OnInit or without an engine.
    S32 GetHandlerRefId() const noexcept { return mHandler.GetRefId(); }
    EResult HandleEvent(Event& event) noexcept { return NetInvoke(event); }

    EResult OnInit() noexcept;
    // Starts the voice engine when voice chat is on; every chatter creation is refused otherwise.
    EResult OnStartup(bool voiceEnabled) noexcept;
    EResult OnUpdate() noexcept;
    EResult OnShutdown() noexcept;
    void OnFree() noexcept;

    EResult NetInvoke(Event& event) noexcept;
    // A session the voice chat now knows, and one this peer left (waits for the voice thread).
    EResult SessionCreated(const VoiceSessionRecord& session) noexcept;
    EResult Leave(S32 sessionRefId) noexcept;

    // The voice thread's reports, kept while the module runs.
    void PostChatterEvent(const VoiceChatterEvent& event) noexcept override;
    // Called on the voice thread: the event is queued for the receiver's thread, never delivered here.
    void PostCounterEvent(S32 target, Event& event) noexcept override;
    void PostChatterOutEvent(S32 handlerRefId, Event& event) noexcept override
    {
        mPosts.PostChatterOutEvent(handlerRefId, event);
    }

    ChatterTable& GetTable() noexcept { return mTable; }
    VoiceEngineBase& GetEngine() noexcept { return mEngine; }

private:
    struct ReplyAddress
    {
        S32 handler = -1;
        U64 requestId = 0;
    };
    EResult OnCreateLocalChatter(const voicechat::inEvent::CreateLocalChatter& request) noexcept;
    EResult OnDeleteLocalChatter(const voicechat::inEvent::DeleteLocalChatter& request) noexcept;
    Chatter* FindLocal(U32 chatterRefId) const noexcept;
    EResult OnObjectDiscovered(S32 sessionRefId, S32 masterPeerId, const DataContainer* object) noexcept;
    EResult OnObjectGone(S32 sessionRefId, const DataContainer* object) noexcept;
    EResult RegisterTypes() noexcept;
    void ApplyChatterEvent(const VoiceChatterEvent& event) noexcept;

    LogContext* mLog;
    ChatterEventSink& mPosts;
    CoreImpl* mCore = nullptr;
    ObjectTypeRegistry_Common* mRegistry = nullptr;
    ObjectFactory* mFactory = nullptr;
    EngineChatterReplication mReplication;
    DelegatingHandler<ChatterManager_Main> mHandler{*this};
    Vorn::Map<U32, ReplyAddress> mPendingCreations;
    Vorn::Map<U32, ReplyAddress> mPendingDeletions;
    Vorn::CriticalSection mChatterEventLock;
    Vorn::Vector<VoiceChatterEvent> mChatterEvents;
    VoiceEngine mEngine;
    ChatterTable mTable;
    bool mRunning = false;
    bool mVoiceEnabled = false;
};
} // namespace nimbral::sonvel::voice
