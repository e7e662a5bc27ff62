#pragma once

// The real-time half of the voice chat: one engine chatter per chatter with its audio device, the
// voice packet handler of each session, and the voice thread that every 20 ms handles the main
// thread's requests, sends for the local chatters, hands received voice to the remote chatters'
// devices and plays. The main thread only queues requests; the network thread only hands over
// received messages; everything else belongs to the voice thread while it runs.

#include "nimbral/stats/CounterEvents.hpp"
#include "nimbral/voice/PlatformAudio.hpp"
#include "nimbral/voice/VoiceEngineRequests.hpp"
#include "nimbral/voice/VoicePacketHandler.hpp"
#include "nimbral/voice/VoiceThread.hpp"

#include "vorn/containers/Map.hpp"

#include <atomic>
#include <tuple>

namespace nimbral::sonvel::voice
{
// What the engine reports back to the chatter manager.
struct VoiceChatterEvent
{
    enum Type : S32
    {
        HEADSET_CONNECTED = 0,
        IS_TALKING = 1,
        HARDWARE_MIC_MUTE = 2,
        ADD_CHATTER_RESULT = 3,
        DELETE_CHATTER_RESULT = 4,
    };
    S32 type = -1;
    S32 chatterRefId = -1;
    // The flag, or the result's code.
    S32 value = 0;
};

// Takes the engine's reports; called on the voice thread.
class VoiceEngineOwner
{
public:
    virtual ~VoiceEngineOwner() = default;
    virtual void PostChatterEvent(const VoiceChatterEvent& event) noexcept = 0;
    // A counter list or data event for the receiver of the counter report.
    virtual void PostCounterEvent(S32, Event&) noexcept {}
};

struct EngineChatter
{
    Vorn::Vector<EngineChatter*> transmit;
    Vorn::Vector<EngineChatter*> receive;
    U64 platformId = 0;
    VoicePacketHandler* activeHandler = nullptr;
    S32 chatterRefId = -1;
    S32 sessionRefId = -1;
    S32 sessionPeerId = -1;
    Vorn::String captureDevice;
    Vorn::String playbackDevice;
    Vorn::String deviceText;
    U8 isLocal = 1;
    U8 controllerIndex = 255;
    U8 headset = 0;
    U8 talking = 0;
    AudioDevice* device = nullptr;
    U32 bytesSent = 0;
    U32 bytesReceived = 0;
    U32 samplesRecorded = 0;
    U32 samplesPlayed = 0;
    U32 packetsSent = 0;
    U32 packetsReceived = 0;
};

class VoiceEngineBase : public VoiceEngineRequests, public VoiceMessageSink, private VoiceThread::Passes
{
public:
    static constexpr U32 MAX_LOCAL_CHATTERS = 4;
    static constexpr U32 MAX_REMOTE_CHATTERS = 32;
    static constexpr U32 RECEIVED_LIMIT = 256;
    static constexpr U32 SEND_BUFFER = 10 * VoicePacket::BYTES;

    VoiceEngineBase(LogContext* log, const MillisecondClock& clock, AudioCommon& audio,
                    VoiceEngineFactoryBase& factory) noexcept;
    ~VoiceEngineBase() override;

    EResult Initialize(VoiceEngineOwner* owner) noexcept;
    void Deinitialize() noexcept;
    // Failed unless initialised or when the audio system does not start.
    EResult Startup(S32 priority = 0, U64 affinityMask = Vorn::Thread::AFFINITY_NOT_SET) noexcept;
    EResult Shutdown() noexcept;
    bool IsStarted() const noexcept { return mStarted; }

    virtual U64 GetPlatformId(U8) const noexcept { return 0; }
    U32 GetVoicePacketSize() const noexcept { return mAudio ? mAudio->GetVoicePacketSize() : 0; }
    U32 GetMaxLocalChatters() const noexcept { return mStarted ? MAX_LOCAL_CHATTERS : 0; }
    U32 GetMaxRemoteChatters() const noexcept { return mStarted ? MAX_REMOTE_CHATTERS : 0; }

    // Returns once the voice thread has handled it, so that the handler may go; at once when no
    // voice thread runs (the request is then handled here, with the rest of the queue).
    EResult UnregisterVoicePacketHandler(S32 sessionRefId) noexcept;
    // Keeps a copy of a volume, counter or relation-gain request for the voice thread; Ok for
    // anything else, which it ignores.
    EResult DispatchEvent(const Event& event) noexcept;

    void VoiceMessageReceived(VoicePeerMessage* message) noexcept override;

    // One pass of the voice thread; Failed (nothing done) before start-up. Public for tests that
    // drive the passes without the thread.
    EResult OnUpdate() noexcept;
    U32 GetGlobalSamplesPlayed() const noexcept { return mSamplesPlayed; }
    // The counter report: its period (0: off), the next time values are due and their receiver.
    U32 GetCounterPeriodMs() const noexcept { return mCounterPeriodMs; }
    U32 GetNextCounterDump() const noexcept { return mNextCounterDump; }
    S32 GetCounterTarget() const noexcept { return mCounterTarget; }
    const EngineChatter* FindEngineChatter(S32 chatterRefId) const noexcept;
    U32 GetLocalChatterCount() const noexcept { return mLocal.Count(); }
    U32 GetRemoteChatterCount() const noexcept { return mRemote.Count(); }

protected:
    void RunPass() noexcept override { OnUpdate(); }
    // Sees every data event before the devices add their values.
    virtual EResult OnUpdateCounters(CounterDataEvent&) noexcept { return EResult::Ok; }
    void OnThreadEnd() noexcept override;

private:
    using LinkKey = std::tuple<S32, S32, U8>;

    void HandleEventQueue() noexcept;
    void Handle(EngineRequest& request) noexcept;
    void HandleAddChatter(EngineRequest& request) noexcept;
    void HandleRemoveChatter(S32 chatterRefId) noexcept;
    void HandleVoiceChatEvent(const Event& event) noexcept;
    EResult OnAddChatter(EngineChatter& chatter) noexcept;
    void OnRemoveChatter(EngineChatter& chatter) noexcept;
    void ProcessEventEnableCommunicationWithChatter(EngineChatter* from, EngineChatter* to, bool transmit,
                                                    bool receive, F32 gain) noexcept;
    void OnEnableCommunicationWithChatter(EngineChatter* local, EngineChatter* remote, bool transmit, bool receive,
                                          F32 gain) noexcept;
    void UpdateCapture() noexcept;
    void DeliverReceivedVoiceMessages() noexcept;
    void DeliverVoiceMessage(const VoicePeerMessage& message) noexcept;
    void ClearReceivedVoiceMessages() noexcept;
    void UpdateDecode() noexcept;
    void UpdatePlayback() noexcept;
    void UpdateChatterStates() noexcept;
    EResult OnVoiceChatEnableCounters(U32 periodSeconds, S32 target) noexcept;
    void UpdateCounters() noexcept;
    void ReleaseDevice(EngineChatter& chatter) noexcept;
    void RemoveAllChatters() noexcept;
    EngineChatter* Find(S32 chatterRefId) const noexcept;
    void Post(S32 type, S32 chatterRefId, S32 value) noexcept;
    void Log(S32 level, const Vorn::String& text) const noexcept;

    LogContext* mLog;
    AudioCommon& mAudioSystem;
    VoiceEngineFactoryBase& mFactory;
    VoiceEngineOwner* mOwner = nullptr;
    Vorn::Map<LinkKey, EngineChatter*> mLinks;
    Vorn::Map<S32, EngineChatter*> mLocal;
    Vorn::Map<S32, EngineChatter*> mRemote;
    Vorn::Event mUnregisterDone{false, true};
    VoicePools* mPools = nullptr;
    VoiceThread mThread;
    std::atomic<bool> mStarted{false};
    bool mInitialised = false;
    Vorn::Map<S32, VoicePacketHandler*> mHandlers;
    AudioCommon* mAudio = nullptr;
    Vorn::CriticalSection mReceivedLock;
    Vorn::Vector<VoicePeerMessage*> mReceived;
    std::atomic<U32> mSamplesPlayed{0};
    const MillisecondClock& mClock;
    U32 mNextCounterDump = 0xFFFFFFFF;
    U32 mCounterPeriodMs = 0;
    S32 mCounterTarget = -1;
    // In the order of the data events.
    enum
    {
        BYTES_RECEIVED,
        BYTES_SENT,
        SAMPLES_RECORDED,
        SAMPLES_PLAYED,
        PACKETS_RECEIVED,
        PACKETS_SENT,
        MESSAGES_NOT_SENT,
        COUNTER_COUNT
    };
    CounterDescriptor mCounters[COUNTER_COUNT];
};

// This platform's audio system and device factory, made before the engine that uses them.
struct VoiceEnginePlatformParts
{
    VoiceEnginePlatformParts(LogContext* log, const MillisecondClock& clock) noexcept : factory(log, clock, &audio) {}
    AudioCommon_Platform audio;
    PlatformVoiceFactory factory;
};

// The engine over this platform's audio system and devices.
class VoiceEngine : private VoiceEnginePlatformParts, public VoiceEngineBase
{
public:
    VoiceEngine(LogContext* log, const MillisecondClock& clock) noexcept
        : VoiceEnginePlatformParts(log, clock), VoiceEngineBase(log, clock, audio, factory)
    {
    }
    ~VoiceEngine() override { VoiceEngineBase::Shutdown(); }
};
} // namespace nimbral::sonvel::voice
