#pragma once

// The network thread's half of the stream packer: each sending tick one packing pass over the peer
// streams of every session, and the reading of every stream packet received. It owns its
// per-session elements and the regulator; network thread only.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/actors/ModuleOwner.hpp"
#include "nimbral/base/Timer.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/packer/StreamPackerElement.hpp"
#include "nimbral/packer/StreamPackerParams.hpp"
#include "nimbral/packer/StreamPacker_Common.hpp"
#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/transport/PeerManagerListener.hpp"

#include <atomic>

namespace nimbral
{
class CoreImpl;
}

namespace nimbral::sonvel
{
namespace stats
{
class StatsManager;
}
class PeerPacket;
using StreamElementTable = SessionDemux<StreamElementRule>;

// Hands a peer-channel request to its session's element in the table (ModuleOnlyInSession while
// there is no session); a send whose session has no element is logged as dropped.
EResult InvokePeerChannels(StreamElementTable& table, bool sessions, Event& event, LogContext* log) noexcept;

// The network thread's half of the stream packer. Each sending tick it runs one packing pass over
// the peer streams of every session in round-robin order: for each stream that is active, open and
// due, it takes a stream packet from the peer manager, lets the peer-channel, object and voice
// owners write their blocks within the regulator's budget, and sends it with a transmission slot;
// a pass ends when the regulator refuses, when a cycle over the streams sent nothing, or when its
// time slice is spent. It also reads every stream packet received and hands each block to its owner.
//
// A stream packet's content after the peer header: the remote session reference id packed as 4
// bytes (8 to 33 bits), then for the peer-channel, object and voice blocks in turn a presence bit
// and, when present, a 16-bit length in bits and the content. Nothing follows; a packet whose
// blocks do not end exactly at its last bit is refused. The packet cipher covers the packet up to
// 128 bits into the voice content (to the end without voice).
class StreamPacker_Network : public Actor, public Handler, public PeerPacketHandler
{
public:
    // Without a core nothing is posted or registered; without a clock a private one is used.
    explicit StreamPacker_Network(CoreImpl* core = nullptr, const MillisecondClock* clock = nullptr,
                                  LogContext* log = nullptr) noexcept;
    ~StreamPacker_Network() override;

    // The core half it registers with and posts through (before OnLocalInit).
    void AttachCore(CoreImpl* core) noexcept;
    // Events are acted on only while the owner has started (always, without one).
    void SetOwner(const ModuleOwner* owner) noexcept { mOwner = owner; }

    // One packing pass.
    void Run() noexcept;
    // A received stream packet; Ok whether or not its blocks were valid (each refusal is logged).
    EResult OnPacket(BasePacket* packet) noexcept override;
    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult OnSyncEvent(const CallRecord& call, void* data) noexcept override;
    EResult NetInvoke(Event& event) noexcept;

    // The session steps, called by the main half under the engine lock.
    EResult OnSessionCreated(S32 sessionRefId) noexcept;
    // For a remote peer's stream; null for the local peer (nothing to do).
    EResult OnSessionPeerDiscovered(PeerStream* stream) noexcept;
    EResult OnSessionPeerGone(PeerStream& stream) noexcept;
    EResult OnSessionHostMigrationStart(S32 sessionRefId) noexcept;
    EResult OnSessionHostMigrationEnd(S32 sessionRefId, S32 peerId) noexcept;
    EResult OnSessionLeave(S32 sessionRefId) noexcept;
    // The migration flag of the session's record, set while its host migrates (by its session on
    // the network thread); Ok, and nothing done for a session without a record.
    EResult SetSessionMigrationMode(S32 sessionRefId, bool on) noexcept;
    bool GetSessionMigrationMode(S32 sessionRefId) const noexcept;
    // Every session's elements go (the engine's shutdown).
    void RemoveAllElements() noexcept;

    // The session's elements; null for an id outside 0 to 127 or an empty slot.
    StreamPackerElement* GetObjectElement(S32 sessionRefId) const noexcept;
    StreamPackerElement* GetPeerChannelElement(S32 sessionRefId) const noexcept;
    StreamPackerElement* GetVoiceElement(S32 sessionRefId) const noexcept;

    // Where each stream packet is reported (null: nowhere).
    void SetStatistics(stats::StatsManager* statistics) noexcept { mStats = statistics; }

    U32 GetPassNumber() const noexcept { return mPassNumber; }
    float GetPeerChannelShare() const noexcept { return mPeerChannelShare; }
    U32 GetSessionStep() const noexcept { return mSessionStep; }
    PeerStream* GetCursor() const noexcept { return mCursor; }
    StreamPacker_Common* GetCommon() const noexcept { return mCommon; }
    StreamPacketPort* GetPort() const noexcept { return mPort; }
    // The context the slots report in: the network half's.
    LogContext* GetLogContext() const noexcept { return mLog; }

protected:
    // OnLocalInit registers the handler; OnStartup keeps the references and registers the packet
    // handler; the update runs the elements' updates; OnShutdown and OnLocalFree undo.
    EResult OnInit(ActorParam* params, ActorResult* extra) noexcept override;
    EResult OnStartup(ActorParam* params, ActorResult* extra) noexcept override;
    EResult OnUpdate(U32 flags) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;
    // Hands an event to the dispatcher (tests watch the events here).
    virtual EResult PostEvent(Event* event, S32 target) noexcept;

private:
    struct Visit;
    U32 Now() const noexcept { return mClock->GetElapsedMilliseconds(); }
    bool IsRunning() const noexcept { return !mOwner || mOwner->IsModuleStarted(); }
    // Packs one stream; true when a packet went out (its bits in bits).
    bool PackPeer(PeerStream& stream, U32 budget, U32 now, U32 passStart, bool& gotPacket,
                  U32& bits) noexcept;
    // Writes the three blocks; false when none was written.
    bool FillBlocks(PeerStream& stream, BitStream& writer, PackContext context, bool reserve, bool& more,
                    U32& mark) noexcept;
    // One block (part: the owner's place in the stream): its header and the owner's content within
    // the budget, reported to the statistics as one part of the packet.
    bool PackBlock(U32 part, StreamContent* owner, U32 budget, PackContext& context, BitStream& writer,
                   bool& more, U32& mark) noexcept;
    // Hands the blocks of a received packet to their owners; false at the first invalid block.
    // dropSender is set when an owner found the content hostile.
    bool SplitBlocks(PeerStream& stream, PeerPacket& packet, const char*& refusal, bool& dropSender) noexcept;
    void PostPart(U32 part, bool begin, U32 position) const noexcept;
    void CancelPart(U32 part, U32 position) const noexcept;
    void LogVisit(const PeerStream& stream, const char* text) const noexcept;
    void AppendPeer(Vorn::String& line, const PeerStream& stream) const noexcept;
    void SetTables(StreamElementFactory* factory) noexcept;
    // The stream after this session's streams (the cursor's next place when the session goes).
    PeerStream* SkipSession(PeerStream* stream, S32 sessionRefId) const noexcept;

    CoreImpl* mCore;
    LogContext* mLog;
    Timer mOwnClock;
    const MillisecondClock* mClock;
    const ModuleOwner* mOwner = nullptr;
    U32 mPassNumber = 0;
    float mPeerChannelShare = 0.8f;
    U32 mSessionStep = 0;
    PeerStream* mCursor = nullptr;
    StreamPacker_Common* mCommon = nullptr;
    StreamPacketPort* mPort = nullptr;
    StreamPacker_Main* mMain = nullptr;
    const engine::SEngineParamStartUp* mParameters = nullptr;
    stats::StatsManager* mStats = nullptr;
    S32 mOutEventTarget = -1;
    S32 mStreamCreatedTarget = -1;
    StreamElementTable mObjects;
    StreamElementTable mPeerChannels;
    StreamElementTable mVoices;
    std::atomic<bool> mMigrationMode[StreamElementTable::SESSION_COUNT] = {};
    bool mRegisteredHandler = false;
};
} // namespace nimbral::sonvel
