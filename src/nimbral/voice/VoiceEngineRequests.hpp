#pragma once

// The requests the main thread makes of the voice engine. The main thread appends them to the
// engine's locked queue and returns at once; the voice thread takes them at the start of its pass
// and handles them in order.

#include "nimbral/base/Types.hpp"
#include "nimbral/events/Event.hpp"

#include "vorn/containers/Vector.hpp"
#include "vorn/text/String.hpp"
#include "vorn/threads/CriticalSection.hpp"

namespace nimbral::sonvel::voice
{
class VoicePacketHandler;

struct EngineRequest
{
    enum Kind : S32
    {
        ON_ADD_CHATTER = 0,
        ON_REMOVE_CHATTER = 1,
        LINK_CHATTER = 2,
        UNLINK_CHATTER = 3,
        ON_ENABLE_COMMUNICATION_WITH_CHATTER = 4,
        REGISTER_VOICE_PACKET_HANDLER = 5,
        UNREGISTER_VOICE_PACKET_HANDLER = 6,
        SELECT_ACTIVE_VOICE_PACKET_HANDLER = 7,
        VOICE_CHAT_EVENT = 8,
    };

    EngineRequest() noexcept = default;
    EngineRequest(const EngineRequest&) = delete;
    EngineRequest& operator=(const EngineRequest&) = delete;
    ~EngineRequest();

    S32 kind = -1;
    U64 platformId = 0;
    Vorn::String captureDevice;
    Vorn::String playbackDevice;
    Vorn::String deviceText;
    // The chatter concerned; for communication the local one, with the remote one second.
    S32 chatterRefId = -1;
    S32 otherChatterRefId = -1;
    S32 sessionRefId = -1;
    S32 sessionPeerId = -1;
    U8 isLocal = 0;
    U8 controllerIndex = 0;
    U8 transmit = 0;
    U8 receive = 0;
    F32 gain = 0.0f;
    VoicePacketHandler* handler = nullptr;
    // An owned clone of a voice-chat request the engine carries out itself.
    Event* event = nullptr;
};

// The engine's request queue. Any thread may append; the voice thread takes. The lock is held only
// to append or take pointers.
class VoiceEngineRequests
{
public:
    VoiceEngineRequests() noexcept = default;
    VoiceEngineRequests(const VoiceEngineRequests&) = delete;
    VoiceEngineRequests& operator=(const VoiceEngineRequests&) = delete;
    virtual ~VoiceEngineRequests();

    void AddChatter(S32 chatterRefId, bool isLocal, U8 controllerIndex, U64 platformId,
                    const Vorn::String& captureDevice, const Vorn::String& playbackDevice,
                    const Vorn::String& deviceText) noexcept;
    void RemoveChatter(S32 chatterRefId) noexcept;
    void LinkChatter(S32 chatterRefId, S32 sessionRefId, S32 sessionPeerId, U8 controllerIndex) noexcept;
    void UnlinkChatter(S32 sessionRefId, S32 sessionPeerId, U8 controllerIndex) noexcept;
    void EnableCommunicationWithChatter(S32 localChatterRefId, S32 remoteChatterRefId, bool transmit,
                                        bool receive, F32 gain) noexcept;
    void RegisterVoicePacketHandler(S32 sessionRefId, VoicePacketHandler* handler) noexcept;
    void SelectActiveVoicePacketHandler(S32 chatterRefId, S32 sessionRefId, S32 sessionPeerId) noexcept;

    // Every request queued so far, in order, now the caller's (who deletes them with DeleteRequest).
    Vorn::Vector<EngineRequest*> TakeRequests() noexcept;
    static void DeleteRequest(EngineRequest* request) noexcept;

protected:
    // Appends a new request of the kind; null (nothing queued) when out of memory. The caller
    // fills it before calling Queue.
    static EngineRequest* NewRequest(S32 kind) noexcept;
    void Queue(EngineRequest* request) noexcept;

private:
    Vorn::CriticalSection mRequestLock;
    Vorn::Vector<EngineRequest*> mRequests;
};
} // namespace nimbral::sonvel::voice
