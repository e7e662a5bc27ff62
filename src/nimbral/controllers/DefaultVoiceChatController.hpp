#pragma once

// The game's view of voice chat: the local chatter's requests and one record per chatter. It owns
// its records; main thread only.

#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
// What this peer knows of one chatter, local or remote, as the voice engine reports it.
struct ChatterRecord
{
    U32 chatterId = 0;
    U8 ready = 0;
    U8 discovered = 0;
    U8 headset = 0;
    U8 local = 0;
    U8 firstMute = 1;
    S32 sessionRefId = -1;
    U8 secondMute = 1;
    U8 talking = 0;
    U8 creationFlag = 0;
    DefaultChatterDescriptor descriptor;
};

// The game's view of voice chat: the local chatter's requests, and one record per chatter kept up
// to date from the engine's notifications. Games derive from it to hear about the notifications.
class DefaultVoiceChatController : public Controller
{
public:
    DefaultVoiceChatController() noexcept : Controller(__FILE__, __LINE__) {}
    ~DefaultVoiceChatController() override;

    // The chatter of one controller, with the default devices (or those the device text names:
    // the voice engine's test devices for a text ending in "Test"); its notifications come here.
    EResult CreateLocalChatter(ResultRelayer& relayer, const sonvel::ChatterDescriptor& descriptor,
                               const Vorn::String& name, U8 controllerIndex,
                               const Vorn::String& devices = Vorn::String()) noexcept;
    EResult DeleteLocalChatter(ResultRelayer& relayer, U32 chatterId) noexcept;
    // Posts nothing (and answers Ok) unless the chatter is known and ready.
    EResult MoveLocalChatterToSession(ResultRelayer& relayer, U32 chatterId, S32 session) noexcept;
    EResult MuteLocalMic(ResultRelayer& relayer, U32 chatterId, bool mute) noexcept;
    EResult MuteLocalSpeaker(ResultRelayer& relayer, U32 chatterId, bool mute) noexcept;
    EResult MuteRelation(ResultRelayer& relayer, U32 chatterId, U32 otherChatterId, bool mute) noexcept;
    EResult SetPlaybackVolume(ResultRelayer& relayer, U32 chatterId, U32 volume) noexcept;
    EResult SetRelationGain(ResultRelayer& relayer, U32 chatterId, U32 otherChatterId, F32 gain) noexcept;
    // Counter reports and discovery notifications to this controller, or none.
    void EnableEvents() noexcept;
    // A refused switch-off is answered; otherwise the remote records go, the local ones stay.
    EResult DisableEvents() noexcept;

    const ChatterRecord* FindChatter(U32 chatterId) const noexcept;
    // The index-th record in id order, or null.
    const ChatterRecord* GetChatterByIndex(U32 index) const noexcept;
    const ChatterRecord* FirstChatter() const noexcept { return GetChatterByIndex(0); }
    U32 GetChatterCount() const noexcept { return mChatters.Count(); }
    U32 GetReadyCount() const noexcept { return mReadyCount; }
    U32 GetKnownCount() const noexcept { return mKnownCount; }
    void ClearChatters() noexcept;

    EResult OnEvent(Event& event) noexcept override;

protected:
    using ChatterDiscovered = sonvel::voicechat::outEvent::ChatterDiscovered;
    using ChatterReady = sonvel::voicechat::outEvent::ChatterReady;
    using ChatterGone = sonvel::voicechat::outEvent::ChatterGone;
    using ChatterTalking = sonvel::voicechat::outEvent::ChatterTalking;
    using HeadsetConnected = sonvel::voicechat::outEvent::HeadsetConnected;
    using LocalChatterMuted = sonvel::voicechat::outEvent::LocalChatterMuted;
    using RelationMuted = sonvel::voicechat::outEvent::RelationMuted;
    using ChatterEnterSession = sonvel::voicechat::outEvent::ChatterEnterSession;
    using ChatterLeaveSession = sonvel::voicechat::outEvent::ChatterLeaveSession;

    virtual EResult
    OnCreateLocalChatterResult(const sonvel::voicechat::resultEvent::CreateLocalChatter& result) noexcept;
    virtual EResult
    OnDeleteLocalChatterResult(const sonvel::voicechat::resultEvent::DeleteLocalChatter& result) noexcept;
    virtual EResult OnResult(const ResultEvent& result) noexcept;
    virtual EResult OnChatterDiscovered(const ChatterDiscovered& event) noexcept;
    virtual EResult OnChatterReady(const ChatterReady& event) noexcept;
    virtual EResult OnChatterGone(const ChatterGone& event) noexcept;
    virtual EResult OnChatterTalking(const ChatterTalking& event) noexcept;
    virtual EResult OnHeadsetConnected(const HeadsetConnected& event) noexcept;
    virtual EResult OnLocalChatterMuted(const LocalChatterMuted& event) noexcept;
    virtual EResult OnRelationMuted(const RelationMuted& event) noexcept;
    virtual EResult OnChatterEnterSession(const ChatterEnterSession& event) noexcept;
    virtual EResult OnChatterLeaveSession(const ChatterLeaveSession& event) noexcept;

    EResult OnInitialize(void* argument) noexcept override;
    EResult OnRegister(IProductParamStartup* parameters) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;
    EResult OnUpdate() noexcept override { return EResult::Ok; }

private:
    ChatterRecord* Find(U32 chatterId) const noexcept;
    // A new record under the id, replacing one already there; null when out of memory.
    ChatterRecord* AddRecord(U32 chatterId, const DataContainer* descriptor) noexcept;
    void EraseRecord(U32 chatterId) noexcept;
    EResult Post(ResultRelayer& relayer, Event& request) noexcept;

    Vorn::Map<U32, ChatterRecord*> mChatters;
    U32 mReadyCount = 0;
    U32 mKnownCount = 0;
};
} // namespace nimbral
