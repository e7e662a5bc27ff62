#pragma once

// The voice chat's main-side module: it owns the chatter table and the voice engine, answers the
// game's voice-chat requests, and once per update applies what the voice engine reported
// (headset, talking, hardware mute, and the answers to chatter creation and deletion). Requests
// whose answer needs the voice thread are answered later with result events. Main thread only,
// but for PostChatterEvent, which the voice thread calls.

#include "nimbral/sonvel/VoiceChatEvents.hpp"
#include "nimbral/voice/ChatterTable.hpp"
#include "nimbral/voice/VoiceEngine.hpp"

namespace nimbral::sonvel::voice
{
class ChatterManager_Main : public ChatterEventSink, public VoiceEngineOwner
{
public:
    // Events for the game (results and chatter notifications) go to posts.
    ChatterManager_Main(LogContext* log, const MillisecondClock& clock, ChatterEventSink& posts) noexcept;
    ~ChatterManager_Main() override;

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
    void ApplyChatterEvent(const VoiceChatterEvent& event) noexcept;

    LogContext* mLog;
    ChatterEventSink& mPosts;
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
