#pragma once

// The stream packer's two halves and their shared part, without a core: a fake packet port, an
// injected clock, a capturing log, and test owners made by a factory for each kind of element. The
// caller posts the session manager's notices to the main half and runs passes on the network half.
#include "nimbral/packer/StreamPackerEvents.hpp"
#include "nimbral/packer/StreamPacker_Main.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/StreamPacketPorts.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nimbral::Testing
{
// An owner of one block kind of one session: it writes a set number of bits (a fixed pattern),
// answers "more" as told, and keeps what it reads and is told.
class TestOwner : public sonvel::StreamPackerElement
{
public:
    TestOwner(sonvel::StreamElementKind kind, S32 session) : kind(kind), session(session) {}

    bool EncryptsWholeContent() const noexcept override { return encryptsWhole; }
    U32 GetEncryptedPrefixInBits() const noexcept override { return prefix; }
    void ReserveBits(S32, U32 offered, U32& used) noexcept override
    {
        ++reserveCalls;
        lastOffered = offered;
        used = reserve;
    }
    bool SerializeContent(const sonvel::PackContext& context, BitStream& writer) noexcept override
    {
        ++serializeCalls;
        lastContext = context;
        if (onSerialize)
            onSerialize();
        const U32 count = writeBits < context.budgetBits ? writeBits : context.budgetBits;
        for (U32 i = 0; i < count; ++i)
            writer.WriteBit((pattern >> (7 - i % 8)) & 1);
        return more;
    }
    void DeserializeContent(const sonvel::UnpackContext& context, BitStream& reader) noexcept override
    {
        std::string bits;
        const U32 count = context.lengthBits > readShort ? context.lengthBits - readShort : 0;
        for (U32 i = 0; i < count + readMore; ++i)
        {
            bool bit = false;
            if (!reader.ReadBit(bit))
                break;
            bits += bit ? '1' : '0';
        }
        received.push_back(bits);
    }
    void OnSessionPeerDiscovered(S32, S32 peer, const sonvel::PeerDescriptor&, U32 step, U32 service,
                                 sonvel::TransmissionWindow& window) noexcept override
    {
        trace.push_back("discovered " + std::to_string(peer) + " step " + std::to_string(step) + " service " +
                        std::to_string(service));
        windows[peer] = &window;
    }
    void OnSessionLocalPeer(S32, S32 peer) noexcept override { localPeer = peer; }
    void OnSessionLocalPeerDescriptor(S32, const sonvel::PeerDescriptor& peer) noexcept override
    {
        localGuid.assign(peer.peerGuid.GetData(), peer.peerGuid.GetData() + peer.peerGuid.GetCount());
    }
    void OnSessionPeerGone(S32, S32 peer, const sonvel::PeerDescriptor&, U32) noexcept override
    {
        trace.push_back("gone " + std::to_string(peer));
        windows.erase(peer);
    }
    EResult OnSessionHostMigrationStart(S32) noexcept override
    {
        trace.push_back("migration start");
        return EResult::Ok;
    }
    EResult OnSessionHostElected(S32, S32 host) noexcept override
    {
        trace.push_back("host " + std::to_string(host));
        return EResult::Ok;
    }
    EResult OnSessionHostMigrationEnd(S32, S32 peer) noexcept override
    {
        trace.push_back("migration end " + std::to_string(peer));
        return EResult::Ok;
    }
    EResult OnSessionLeave(S32) noexcept override
    {
        trace.push_back("leave");
        return EResult::Ok;
    }
    EResult OnEvent(Event&) noexcept override
    {
        ++events;
        return EResult::Ok;
    }
    EResult Update() noexcept override
    {
        ++updates;
        if (onUpdate)
            onUpdate();
        return EResult::Ok;
    }

    sonvel::StreamElementKind kind;
    S32 session;
    U32 writeBits = 0;
    U8 pattern = 0xA5;
    bool more = false;
    U32 reserve = 0;
    bool encryptsWhole = true;
    U32 prefix = 0;
    U32 readShort = 0;
    U32 readMore = 0;
    std::function<void()> onSerialize;
    // Called by each update of the element.
    std::function<void()> onUpdate;
    int serializeCalls = 0;
    int reserveCalls = 0;
    U32 lastOffered = 0;
    sonvel::PackContext lastContext;
    std::vector<std::string> received;
    std::vector<std::string> trace;
    std::map<S32, sonvel::TransmissionWindow*> windows;
    // The local peer and its persistent id as last told (-1 and empty until then).
    S32 localPeer = -1;
    std::vector<U8> localGuid;
    int events = 0;
    int updates = 0;
};

// Makes a TestOwner for each kind it is told to serve.
class TestOwnerFactory : public sonvel::StreamElementFactory
{
public:
    sonvel::StreamPackerElement* CreateElement(sonvel::StreamElementKind kind, S32 session,
                                               bool mesh) noexcept override
    {
        if (!serves[U32(kind)])
            return nullptr;
        auto* owner = new TestOwner(kind, session);
        if (setup)
            setup(*owner);
        owners[{U32(kind), session}] = owner;
        meshFlags[{U32(kind), session}] = mesh;
        return owner;
    }
    void DestroyElement(sonvel::StreamElementKind kind,
                        sonvel::StreamPackerElement* element) noexcept override
    {
        auto* owner = static_cast<TestOwner*>(element);
        owners.erase({U32(kind), owner->session});
        delete owner;
    }
    TestOwner* Get(sonvel::StreamElementKind kind, S32 session)
    {
        auto found = owners.find({U32(kind), session});
        return found == owners.end() ? nullptr : found->second;
    }

    bool serves[5] = {true, true, true, true, false};
    std::function<void(TestOwner&)> setup;
    std::map<std::pair<U32, S32>, TestOwner*> owners;
    std::map<std::pair<U32, S32>, bool> meshFlags;
};

// The halves, keeping what they post.
class PostingNetwork : public sonvel::StreamPacker_Network
{
public:
    using StreamPacker_Network::StreamPacker_Network;
    ~PostingNetwork() override { Forget(); }
    void Forget()
    {
        for (Event* event : posted)
            Event::Destroy(event);
        posted.clear();
    }
    std::vector<Event*> posted;

protected:
    EResult PostEvent(Event* event, S32) noexcept override
    {
        posted.push_back(event);
        return EResult::OkAsync;
    }
};

class PostingMain : public sonvel::StreamPacker_Main
{
public:
    using StreamPacker_Main::StreamPacker_Main;
    ~PostingMain() override { Forget(); }
    void Forget()
    {
        for (Event* event : posted)
            Event::Destroy(event);
        posted.clear();
    }
    template <class T>
    size_t Count() const
    {
        size_t count = 0;
        for (const Event* event : posted)
            count += IsA<T>(*event);
        return count;
    }
    std::vector<Event*> posted;

protected:
    EResult PostEvent(Event* event, S32) noexcept override
    {
        posted.push_back(event);
        return EResult::OkAsync;
    }
};

class StreamPackerRig
{
public:
    StreamPackerRig() : network(nullptr, &clock, &log), main(nullptr, &log)
    {
        log.mLogger.SetGlobalLevel(4);
        parameters.regulatorEnabled = false;
        parameters.engineOutEventTarget = 77;
        for (U8 i = 0; i < 8; ++i)
        {
            char address[32];
            std::snprintf(address, sizeof(address), "127.0.0.%u", unsigned(i + 2));
            peers[i].address.Set(IpAddress(address, U16(3000 + i)));
            const U8 guid = U8(0x40 + i);
            peers[i].peerGuid.Set(&guid, 1);
        }
    }
    ~StreamPackerRig() { Stop(); }

    // The halves send through the port and take their owners from the factory given (by default
    // the rig's fake port and test owners).
    void Start(sonvel::StreamPacketPort* usePort = nullptr,
               sonvel::StreamElementFactory* useElements = nullptr)
    {
        sonvel::StreamPacketPort* const packetPort = usePort ? usePort : &port;
        sonvel::StreamElementFactory* const elements = useElements ? useElements : &factory;
        commonStartup.log = &log;
        commonStartup.engineParameters = &parameters;
        common.Init(nullptr, nullptr, nullptr);
        common.Startup(&commonStartup, nullptr);
        networkStartup.common = &common;
        networkStartup.port = packetPort;
        networkStartup.engineParameters = &parameters;
        networkStartup.elements = elements;
        networkStartup.main = &main;
        networkStartup.peerChannelShare = parameters.peerChannelShare;
        network.Init(nullptr, nullptr, nullptr);
        network.Startup(&networkStartup, nullptr);
        mainStartup.common = &common;
        mainStartup.network = &network;
        mainStartup.port = packetPort;
        mainStartup.elements = elements;
        mainStartup.replyTarget = 55;
        main.Init(nullptr, nullptr, nullptr);
        main.Startup(&mainStartup, nullptr);
        started = true;
    }
    void Stop()
    {
        if (!started)
            return;
        main.Shutdown();
        network.Shutdown();
        common.Shutdown();
        main.Teardown();
        network.Teardown();
        common.Teardown();
        started = false;
    }

    // The session's creation notice; the local peer and its descriptor are those of the notice (by
    // default none).
    EResult CreateSession(S32 session, U32 mesh = 1, S32 localPeer = -1,
                          const sonvel::PeerDescriptor& local = sonvel::PeerDescriptor())
    {
        sonvel::session::internal::inEvent::SessionCreated created;
        CopyableContainer<sonvel::SessionDescriptor> descriptor;
        descriptor.meshFlag.Set(mesh);
        sonvel::session::SessionInfo summary;
        summary.SetLocalPeerId(localPeer);
        created.Init(nullptr, session, descriptor, local, sonvel::PeerDescriptor(), summary);
        return main.NetInvoke(created);
    }
    // A remote peer (index into peers), discovered and, unless told otherwise, connected; its
    // connection id is 10 + the index.
    EResult AddPeer(S32 session, S32 peerId, U32 index, S32 remoteSession = 3, bool connect = true)
    {
        port.connections[U16(10 + index)] = &peers[index];
        sonvel::session::internal::inEvent::PeerDiscovered discovered;
        CopyableContainer<sonvel::SecureKey> key;
        key.value.Set(0x1000 + index);
        sonvel::session::SessionInfo summary;
        summary.SetLocalPeerId(localPeerId);
        discovered.Init(nullptr, session, peerId, remoteSession, peers[index], key, summary, Vorn::Vector<U8>());
        const EResult result = main.NetInvoke(discovered);
        if (connect)
            Notify<sonvel::session::outEvent::PeerConnected>(session, peerId);
        return result;
    }
    // A session notice with the fields its record has: the peer (a migration's previous host), the
    // host and the summary's local peer.
    template <class Notice>
    EResult Notify(S32 session, S32 peerId, S32 host = -1)
    {
        Notice notice;
        notice.sessionRefId = session;
        if constexpr (requires { notice.peerId; })
            notice.peerId = peerId;
        if constexpr (requires { notice.info; })
        {
            notice.info.SetLocalPeerId(localPeerId);
            notice.info.SetHostPeerId(host);
        }
        if constexpr (requires { notice.hostPeerId; })
        {
            notice.hostPeerId = host;
            notice.previousHostPeerId = peerId;
        }
        return main.NetInvoke(notice);
    }
    EResult Leave(S32 session)
    {
        sonvel::session::internal::outEvent::Leave leave;
        leave.Init(nullptr, session, "bye", NameId::FromId(4));
        return main.NetInvoke(leave);
    }
    TestOwner* Owner(sonvel::StreamElementKind kind, S32 session) { return factory.Get(kind, session); }

    bool Logged(const std::string& piece) const { return CountLogged(piece) != 0; }
    size_t CountLogged(const std::string& piece) const
    {
        size_t count = 0;
        for (const auto& line : log.mLines)
            count += line.text.find(piece) != std::string::npos;
        return count;
    }
    // The stream (in list order) of the peer.
    sonvel::PeerStream* Stream(S32 session, S32 peerId) { return common.FindPeerStream(session, peerId); }

    CapturingLogContext log;
    ManualClock clock{1000};
    FakeStreamPort port;
    TestOwnerFactory factory;
    sonvel::engine::SEngineParamStartUp parameters;
    sonvel::StreamPacker_Common common;
    PostingNetwork network;
    PostingMain main;
    sonvel::StreamPackerCommonStartupParams commonStartup;
    sonvel::StreamPackerManagerNetStartupParams networkStartup;
    sonvel::StreamPackerMainStartupParams mainStartup;
    sonvel::PeerDescriptor peers[8];
    S32 localPeerId = 1;
    bool started = false;
};
} // namespace nimbral::Testing
