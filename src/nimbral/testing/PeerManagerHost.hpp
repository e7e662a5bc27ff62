#pragma once

// A peer manager run as an engine runs it, for tests and benchmarks: both halves are modules of a
// core of their own (a main product and a network product driven through the core's product
// steps), the main socket bound to the given loopback address. The core runs without its network
// thread, so the caller drives both halves with Pump and may call the network half between pumps;
// the peer manager reads a clock the caller sets.
#include "nimbral/core/Core.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogOutput.hpp"
#include "nimbral/transport/BanManager_Network.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"
#include "nimbral/transport/PeerManager_Main.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"
#include "nimbral/transport/SecureKeyManager_Network.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace nimbral::Testing
{
// A clock that moves only when told.
class ManualClock : public MillisecondClock
{
public:
    explicit ManualClock(U32 start = 1000) : now(start) {}
    U32 GetElapsedMilliseconds() const noexcept override { return now; }
    U32 now;
};

// Keeps every event it receives, on the thread of its dispatcher.
class RecordingHandler : public Handler
{
public:
    ~RecordingHandler() override { Clear(); }
    EResult OnEvent(Event& event) noexcept override
    {
        events.push_back(event.Clone());
        return EResult::Ok;
    }
    template <class T>
    size_t Count() const
    {
        size_t count = 0;
        for (const Event* event : events)
            count += IsA<T>(*event);
        return count;
    }
    void Clear()
    {
        for (Event* event : events)
            Event::Destroy(event);
        events.clear();
    }
    std::vector<Event*> events;
};

// The lines a core writes, kept as text (or only counted, for long runs).
class CapturedLog
{
public:
    CapturedLog() : output(CreateCallbackOutput(&Capture, this)) {}
    ~CapturedLog() { output->Release(); }
    bool Contains(const std::string& piece) const
    {
        for (const std::string& line : lines)
            if (line.find(piece) != std::string::npos)
                return true;
        return false;
    }
    size_t CountContaining(const std::string& piece) const
    {
        size_t count = 0;
        for (const std::string& line : lines)
            count += line.find(piece) != std::string::npos;
        return count;
    }
    LogOutput* output;
    std::vector<std::string> lines;
    bool keep = true;
    size_t written = 0;

private:
    static void Capture(const LogRecord& record, void* self)
    {
        auto* log = static_cast<CapturedLog*>(self);
        ++log->written;
        if (log->keep)
            log->lines.push_back(record.text.CStr());
    }
};

// The bytes of a peer packet of the type: the header fields as the caller sets them on the
// packet (after they were cleared), then the content the writer appends.
template <class Fill, class Write>
std::vector<U8> BuildPeerPacket(U8 type, U64 applicationId, Fill fill, Write write)
{
    using namespace sonvel;
    PacketBuffer buffer{};
    PeerPacket packet;
    packet.AttachBuffer(&buffer);
    packet.ResetHeader(type, applicationId);
    packet.ResetPeer();
    fill(packet);
    std::vector<U8> bytes;
    if (!packet.RewriteHeader() || !write(packet.stream) || !packet.RewriteHeader())
        return bytes;
    bytes.assign(buffer.bytes, buffer.bytes + packet.GetByteCount());
    return bytes;
}

// The bytes of a contact packet as a peer with the given descriptor and key sends it, first by
// default (no activation id known for the receiver yet), announcing the packet size in bits.
inline std::vector<U8> BuildContact(const sonvel::PeerDescriptor& source, U64 secureKey, U64 applicationId,
                                    U16 sourceActivationId = 0x4242, U16 sourceConnectionId = 1,
                                    U16 destinationActivationId = 0, U32 maximumBits = 8 * 1464)
{
    using namespace sonvel;
    return BuildPeerPacket(
        EPacketType_Contact, applicationId,
        [&](PeerPacket& packet)
        {
            packet.sourceDescriptor.AssignFrom(source);
            packet.secureKey = secureKey;
            packet.sourceConnectionId = sourceConnectionId;
            packet.sourceActivationId = sourceActivationId;
            packet.destinationActivationId = destinationActivationId;
            packet.sendId = PeerTransmissionAgent::FIRST_SEND_ID;
            packet.confirmId = PeerTransmissionAgent::FIRST_SEND_ID - 1;
            packet.historyBits = 0xFFFFFFFFu;
        },
        [&](BitStream& stream)
        {
            DefaultApplicationDescriptor descriptor;
            descriptor.applicationId.Set(applicationId);
            return stream.WriteU32(maximumBits) && SerializeObject(descriptor, stream).HasSucceeded();
        });
}

class PeerManagerHost
{
public:
    // The start-up parameters with the address to bind (port 0: the system's choice) and a GUID.
    static sonvel::engine::SEngineParamStartUp Parameters(const char* address, U8 guid)
    {
        sonvel::engine::SEngineParamStartUp parameters;
        std::strncpy(parameters.bindAddress, address, sizeof(parameters.bindAddress) - 1);
        parameters.useBindAddress = true;
        parameters.localPort = 0;
        parameters.key[0] = guid;
        parameters.keyLength = 1;
        return parameters;
    }

    PeerManagerHost(const sonvel::engine::SEngineParamStartUp& parameters, const MillisecondClock& clock,
                    U64 applicationId = 0x0102030405060708ull, LogOutput* output = nullptr, S32 logLevel = 1)
        : mParameters(parameters), mClock(clock), mNetwork(*this), mMain(*this)
    {
        mDescriptor.applicationId.Set(applicationId);
        RegisterDefaultFactoryEntry<sonvel::DefaultApplicationDescriptor>(mFactory);
        mCore = CreateCore();
        CoreSettings settings;
        settings.useNetworkThread = 0;
        settings.logOutput = output;
        settings.defaultLogLevel = logLevel;
        mCore->Startup(settings);
        mCore->AddHandler(&mNotified, __FILE__, __LINE__);
    }

    ~PeerManagerHost()
    {
        Stop();
        mCore->RemoveHandler(&mNotified);
        mNotified.Clear();
        mCore->Destroy();
    }

    // Runs the product steps; true once the network half reported its start-up.
    bool Start()
    {
        mNotified.Clear();
        mFailed = false;
        core::internal::ProductImplMainStep step(PRODUCT_STEP_INIT, &mMain);
        mCore->GetHolder().Invoke(&step, mCore->GetHolder().GetCoreHandlerRefId());
        for (int i = 0; i < 100 && !mNotified.Count<sonvel::peerManager::internal::Started>() && !mFailed;
             ++i)
            Pump();
        return mNotified.Count<sonvel::peerManager::internal::Started>() == 1;
    }

    // Shuts both halves down and tears them down.
    void Stop()
    {
        if (!mMain.initialised)
            return;
        for (S32 kind : {S32(PRODUCT_STEP_SHUTDOWN), S32(PRODUCT_STEP_TEARDOWN)})
        {
            const size_t before = mMain.results.size();
            mCore->GetHolder().Guarded([&](CoreImplMain& core) { return mMain.Post(core, kind); });
            for (int i = 0; i < 100 && mMain.results.size() == before; ++i)
                Pump();
        }
        mMain.initialised = false;
    }

    // One pass of each half: the network half (receive loop and update), then the main half.
    void Pump()
    {
        mCore->NetworkUpdate(3);
        mCore->Update();
    }

    // The start-up parameters, which the caller may still change before Start.
    sonvel::engine::SEngineParamStartUp& Settings() { return mParameters; }
    sonvel::PeerManager_Network& Network() { return mNetwork.peerManager; }
    sonvel::PeerManager_Main& Main() { return mMain.peerManager; }
    // The ban list the network half asks, updated before it reads.
    sonvel::BanManager_Network& Bans() { return mNetwork.bans; }
    const sonvel::PeerDescriptor& Descriptor() { return mNetwork.peerManager.GetLocalPeerDescriptor(); }
    Core& GetCore() { return *mCore; }
    RecordingHandler& Notified() { return mNotified; }
    ObjectFactory& Factory() { return mFactory; }
    // Posts an event to the network half through the core, as the engine does.
    EResult PostToNetwork(Event& event)
    {
        return mCore->GetHolder().Invoke(event.Clone(), mNetwork.peerManager.GetRefId());
    }

private:
    class NetworkProduct : public ProductImplNetwork, public sonvel::PeerManagerOwner
    {
    public:
        explicit NetworkProduct(PeerManagerHost& host) noexcept
            : ProductImplNetwork("PeerManagerHostNetwork"), host(host), peerManager(nullptr, &host.mClock),
              bans(nullptr, &host.mClock)
        {
        }
        EResult OnNetworkInit(CoreImplNetwork& core, ActorParam* param, ActorResult* second) noexcept override
        {
            mCore = &core;
            core.RegisterProductImplNetwork(this);
            peerManager.AttachCore(&core);
            peerManager.SetOwner(this);
            peerManager.SetSocketScheduler(core.GetSocketScheduler());
            bans.AttachCore(&core);
            bans.SetOwner(this);
            startup.secureKeyManager = &keys;
            startup.banManager = &bans;
            startup.engineParameters = &host.mParameters;
            startup.applicationDescriptor = &host.mDescriptor;
            startup.factory = &host.mFactory;
            startup.startupResultHandler = host.mMain.peerManager.GetRefId();
            AddActor(&keys, nullptr, nullptr);
            AddActor(&bans, nullptr, nullptr);
            AddActor(&peerManager, &init, &startup);
            return Init(&core, param, second);
        }
        bool IsModuleStarted() const noexcept override { return started; }
        bool IsSendAllowed() const noexcept override { return true; }
        void MarkModuleStarted() noexcept override
        {
            started = true;
            if (mCore && GetStepKind() == PRODUCT_STEP_STARTUP)
                mCore->PostNetworkStepResult(GetStepMain(), PRODUCT_STEP_STARTUP, EResult::Ok,
                                             GetStepReplyTo(), GetStepCookie());
        }

        PeerManagerHost& host;
        sonvel::SecureKeyManager_Network keys;
        sonvel::PeerManager_Network peerManager;
        sonvel::BanManager_Network bans;
        sonvel::PeerManagerNetInitParams init;
        sonvel::PeerManagerNetStartupParams startup;
        bool started = false;

    protected:
        EResult OnInit(ActorParam*, ActorResult*) noexcept override { return InitAllActors(); }
        EResult OnStartup(ActorParam*, ActorResult*) noexcept override { return StartupAllActors(); }
        EResult OnUpdate(U32 flags) noexcept override
        {
            if (peerManager.GetInitState() == Actor::STARTING || peerManager.GetInitState() == Actor::STARTED)
            {
                bans.Update(flags);
                peerManager.ReceivePackets();
                peerManager.Update(flags);
            }
            return EResult::Ok;
        }
        EResult OnShutdown() noexcept override
        {
            started = false;
            return ShutdownAllActors();
        }
        EResult OnTeardown() noexcept override
        {
            const EResult result = TeardownAllActors();
            if (mCore)
                mCore->UnregisterProductImplNetwork(this);
            return result;
        }

    private:
        CoreImplNetwork* mCore = nullptr;
    };

    class MainProduct : public ProductImplMain
    {
    public:
        explicit MainProduct(PeerManagerHost& host) noexcept
            : ProductImplMain("PeerManagerHostMain"), host(host), peerManager(nullptr, &host.mFactory)
        {
        }
        EResult OnMainStep(CoreImplMain& core, core::internal::ProductImplMainStep& step) noexcept override
        {
            if (step.kind != PRODUCT_STEP_INIT)
                return Post(core, step.kind);
            mCore = &core;
            core.RegisterProductImplMain(this);
            peerManager.AttachCore(&core);
            AddActor(&peerManager, nullptr, &startup);
            Init(&core, nullptr, nullptr);
            initialised = true;
            return Post(core, PRODUCT_STEP_INIT);
        }
        EResult OnProductImplNetworkStepResult(S32 kind, const EResult& result) noexcept override
        {
            mCore->RemoveProductStep();
            results.push_back(result.GetCode());
            if (result.HasFailed())
                host.mFailed = true;
            else if (kind == PRODUCT_STEP_INIT)
            {
                startup.networkHandler = host.mNetwork.peerManager.GetRefId();
                startup.notifyHandler = host.mNotified.GetRefId();
                Startup(nullptr, nullptr);
                Post(*mCore, PRODUCT_STEP_STARTUP);
            }
            else if (kind == PRODUCT_STEP_SHUTDOWN)
                Shutdown();
            else if (kind == PRODUCT_STEP_TEARDOWN)
            {
                Teardown();
                mCore->UnregisterProductImplMain(this);
            }
            return EResult::Ok;
        }
        EResult Post(CoreImplMain& core, S32 kind)
        {
            core.AddProductStep();
            const EResult posted = core.PostNetworkStep(kind, &host.mNetwork, nullptr, nullptr, this);
            if (posted.HasFailed())
                core.RemoveProductStep();
            return posted;
        }

        PeerManagerHost& host;
        sonvel::PeerManager_Main peerManager;
        sonvel::PeerManagerMainStartupParams startup;
        std::vector<S32> results;
        bool initialised = false;

    protected:
        EResult OnInit(ActorParam*, ActorResult*) noexcept override { return InitAllActors(); }
        EResult OnStartup(ActorParam*, ActorResult*) noexcept override { return StartupAllActors(); }
        EResult OnShutdown() noexcept override { return ShutdownAllActors(); }
        EResult OnTeardown() noexcept override { return TeardownAllActors(); }

    private:
        CoreImplMain* mCore = nullptr;
    };

    sonvel::engine::SEngineParamStartUp mParameters;
    const MillisecondClock& mClock;
    ObjectFactory mFactory;
    sonvel::DefaultApplicationDescriptor mDescriptor;
    Core* mCore = nullptr;
    RecordingHandler mNotified;
    bool mFailed = false;
    NetworkProduct mNetwork;
    MainProduct mMain;
};
} // namespace nimbral::Testing
