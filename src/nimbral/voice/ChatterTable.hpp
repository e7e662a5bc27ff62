#pragma once

// Every chatter of the process, the sessions the voice chat knows and the mute and gain relations
// between chatters. Each change of a mute, a relation, a headset or the active session becomes
// requests to the voice engine, which turn the audio paths between a local and a remote chatter
// on or off, and notifications to the chatter's handler. Main thread only.

#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/voice/SessionChatter.hpp"
#include "nimbral/voice/VoiceEngineRequests.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel::voice
{
class Chatter;
class ChatterTable;

// Where chatter notifications go: the game's handler named by its reference id.
class ChatterEventSink
{
public:
    virtual ~ChatterEventSink() = default;
    virtual void PostChatterOutEvent(S32 handlerRefId, Event& event) noexcept = 0;
};

// Who a chatter found in a session is, as its owner published it.
struct DiscoveredChatter
{
    const ChatterDescriptor* descriptor = nullptr;
    Vorn::String name;
    Vorn::String deviceText;
    U64 platformId = 0;
    U8 controllerIndex = 0;
    // The replicated descriptor the chatter was found by; null where no object is made.
    const SessionChatterDescriptor* object = nullptr;
};

class Chatter
{
public:
    static constexpr U8 DISCOVERED_SENT = 0x01;
    static constexpr U8 READY_SENT = 0x02;
    static constexpr U8 ADDED_TO_ENGINE = 0x04;
    static constexpr U8 MIC_MUTED = 0x08;
    static constexpr U8 SPEAKER_MUTED = 0x10;
    static constexpr U8 TALKING = 0x20;
    static constexpr U8 HEADSET = 0x40;
    static constexpr U8 LOCAL = 0x80;

    Chatter(ChatterTable& table, U32 chatterRefId, U8 controllerIndex) noexcept;
    ~Chatter();
    Chatter(const Chatter&) = delete;
    Chatter& operator=(const Chatter&) = delete;

    U32 GetId() const noexcept { return mId; }
    U8 GetControllerIndex() const noexcept { return mControllerIndex; }
    U8 GetFlags() const noexcept { return mFlags; }
    bool IsLocal() const noexcept { return mFlags & LOCAL; }
    bool IsMicMuted() const noexcept { return mFlags & MIC_MUTED; }
    bool IsSpeakerMuted() const noexcept { return mFlags & SPEAKER_MUTED; }
    bool IsReadySent() const noexcept { return mFlags & READY_SENT; }
    const ChatterDescriptor* GetDescriptor() const noexcept
    {
        return static_cast<const ChatterDescriptor*>(mDescriptor.Get());
    }
    const Vorn::String& GetName() const noexcept { return mName; }
    const Vorn::String& GetDeviceText() const noexcept { return mDeviceText; }
    U64 GetPlatformId() const noexcept { return mPlatformId; }
    S32 GetEventHandler() const noexcept { return mEventHandler; }
    U32 GetSessionCount() const noexcept { return mSessions.Count(); }
    SessionChatter_Main* GetActiveSessionChatter() const noexcept { return mActive; }
    // Whether a relation with the other chatter exists, and its mute and gain.
    bool GetRelation(U32 otherId, bool& mute, F32& gain) const noexcept;

    // False for a descriptor of the wrong kind or one that cannot be copied.
    bool Initialize(const ChatterDescriptor& descriptor, const Vorn::String& name, const Vorn::String& deviceText,
                    U64 platformId) noexcept;
    void SetEventHandler(S32 handlerRefId) noexcept;
    void SetAddedToEngine() noexcept { mFlags |= ADDED_TO_ENGINE; }
    bool IsAddedToEngine() const noexcept { return mFlags & ADDED_TO_ENGINE; }

    void AddChatterRelation(Chatter& other) noexcept;
    void RemoveChatterRelation(Chatter& other) noexcept;

    EResult Addsession(const VoiceSessionRecord& session) noexcept;
    EResult SessionChatterDiscovered(S32 sessionRefId, S32 sessionPeerId, const Vorn::String& guid,
                                     const SessionChatterDescriptor* object = nullptr) noexcept;
    EResult RemoveSession(S32 sessionRefId) noexcept { return LoseSession(sessionRefId, EResult::Ok); }
    EResult SessionChatterGone(S32 sessionRefId) noexcept { return LoseSession(sessionRefId, EResult::Failed); }
    void RemoveAllSessions(bool silent) noexcept;
    SessionChatter_Main* FindSessionChatter(S32 sessionRefId) const noexcept;
    ChatterTable& GetTable() const noexcept { return mTable; }
    // The mute of the relation toward the chatter of that peer and controller index in the session;
    // true (muted) when there is none.
    bool GetRelationMuteForPeer(S32 sessionRefId, S32 sessionPeerId, U8 controllerIndex) const noexcept;
    void UpdateSessionGUID(S32 sessionRefId, const Vorn::String& guid) noexcept;
    // A local chatter's headset and mutes, sent through every ready session chatter.
    void BroadcastLocalState() noexcept;
    // The session chatter's object has become ready.
    void SessionChatterReady(S32 sessionRefId) noexcept;

    EResult SetActiveSession(const Vorn::String& guid) noexcept;
    EResult MuteLocalMic(bool mute) noexcept { return SetMuteBit(MIC_MUTED, mute, "Chatter::MuteLocalMic - "); }
    EResult MuteLocalSpeaker(bool mute) noexcept
    {
        return SetMuteBit(SPEAKER_MUTED, mute, "Chatter::MuteLocalSpeaker - ");
    }
    EResult SetHeadsetConnected(bool connected) noexcept;
    EResult SetTalking(bool talking) noexcept;
    EResult MuteRelation(Chatter& other, bool mute) noexcept;
    // The owner of this replica changed its relation to one of our local chatters.
    EResult UpdateChatterRelation(const ChatterDescriptor& localDescriptor, bool mute) noexcept;
    EResult SetRelationGain(Chatter& other, F32 gain) noexcept;
    void UpdateOneMuteRelation(Chatter& other) noexcept;
    void UpdateAllRelations() noexcept;

    void SendChatterDiscovered() noexcept;
    void SendChatterReady() noexcept;

private:
    struct Relation
    {
        Chatter* other = nullptr;
        bool mute = true;
        F32 gain = 1.0f;
    };
    EResult SetMuteBit(U8 bit, bool mute, const char* operation) noexcept;
    EResult LoseSession(S32 sessionRefId, EResult missing) noexcept;
    void DestroySessionChatter(SessionChatter_Main* sessionChatter) noexcept;
    const Relation* FindRelation(const Chatter& other) const noexcept;
    bool HasCommonActiveSession(const Chatter& other) const noexcept;
    // The two path mutes between this chatter and the other, after the relation rules.
    void EvaluatePaths(const Chatter& other, bool& micMuted, bool& speakerMuted) const noexcept;
    void Post(Event& event, bool toDiscoveryHandler = false) noexcept;
    void Log(S32 level, const char* text) const noexcept;

    ChatterTable& mTable;
    S32 mEventHandler = -1;
    SessionChatter_Main* mActive = nullptr;
    OwnedDataContainer mDescriptor;
    Vorn::String mName;
    Vorn::String mDeviceText;
    Vorn::Map<S32, SessionChatter_Main*> mSessions;
    Vorn::Map<U32, Relation*> mRelations;
    U64 mPlatformId = 0;
    U32 mId;
    U8 mControllerIndex;
    U8 mFlags;
};

class ChatterTable
{
public:
    ChatterTable(LogContext* log, VoiceEngineRequests& engine, ChatterEventSink& events) noexcept
        : mLog(log), mEngine(engine), mEvents(events)
    {
    }
    ~ChatterTable() { Shutdown(); }
    ChatterTable(const ChatterTable&) = delete;
    ChatterTable& operator=(const ChatterTable&) = delete;

    // Ok with the new id, or Failed (nothing made) when the controller has a chatter already or
    // the descriptor cannot be kept.
    EResult CreateLocalChatter(U32& chatterRefId, const ChatterDescriptor& descriptor, const Vorn::String& name,
                               U8 controllerIndex, const Vorn::String& captureDevice,
                               const Vorn::String& playbackDevice, S32 eventHandler) noexcept;
    EResult DeleteLocalChatter(U32 chatterRefId) noexcept;
    // The engine accepted the chatter: a local one now joins every known session.
    void ChatterAddedToEngine(Chatter& chatter) noexcept;

    EResult AddSession(const VoiceSessionRecord& session) noexcept;
    void AddKnownSessions(Chatter& chatter) noexcept;
    EResult RemoveSession(S32 sessionRefId) noexcept;
    void RemoveAllSessions() noexcept;
    EResult SessionChatterDiscovered(S32 sessionRefId, S32 sessionPeerId, const DiscoveredChatter& found,
                                     const Vorn::String& guid) noexcept;
    EResult SessionChatterGone(S32 sessionRefId, const ChatterDescriptor& descriptor) noexcept;

    Chatter* FindChatter(U32 chatterRefId) const noexcept;
    Chatter* FindChatterByDescriptor(const ChatterDescriptor& descriptor) const noexcept;
    Chatter* FindLocalChatterByDescriptor(const ChatterDescriptor& descriptor) const noexcept;
    // The chatter whose session chatter in that session is at that peer, with that controller index.
    Chatter* FindChatterInSession(S32 sessionRefId, S32 sessionPeerId, U8 controllerIndex) const noexcept;
    void UpdateSessionGUID(S32 sessionRefId, const Vorn::String& guid) noexcept;
    // Where session chatters send their object requests; none (tests of the table alone): no objects.
    void SetReplication(SessionChatterReplication* replication) noexcept { mReplication = replication; }
    SessionChatterReplication* GetReplication() const noexcept { return mReplication; }
    Vorn::String GetSessionGUID(S32 sessionRefId) const noexcept;
    U32 GetChatterCount() const noexcept { return mChatters.Count(); }
    void SetDiscoveryHandler(S32 handlerRefId) noexcept { mDiscoveryHandler = handlerRefId; }
    S32 GetDiscoveryHandler() const noexcept { return mDiscoveryHandler; }
    void AnnounceRemoteChatters() noexcept;
    void Shutdown() noexcept;

    LogContext* GetLog() const noexcept { return mLog; }
    VoiceEngineRequests& GetEngine() const noexcept { return mEngine; }
    ChatterEventSink& GetEvents() const noexcept { return mEvents; }
    const Vorn::Map<U16, Chatter*>& GetChatters() const noexcept { return mChatters; }

private:
    Chatter* NewChatter(U32 chatterRefId, U8 controllerIndex) noexcept;
    // Takes the chatter out of every relation, out of the engine and out of the table.
    void DestroyChatter(Chatter* chatter) noexcept;
    void AddChatterRelation(Chatter& chatter) noexcept;
    void RemoveChatterRelation(Chatter& chatter) noexcept;

    LogContext* mLog;
    VoiceEngineRequests& mEngine;
    ChatterEventSink& mEvents;
    SessionChatterReplication* mReplication = nullptr;
    Vorn::Map<U16, Chatter*> mChatters;
    Vorn::Map<S32, VoiceSessionRecord> mSessions;
    U32 mCounter = 0;
    S32 mDiscoveryHandler = -1;
};
} // namespace nimbral::sonvel::voice
