#include "nimbral/core/Core.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/punch/PunchClient.hpp"
#include "nimbral/punch/PeerManagerNatPort.hpp"
#include "nimbral/punch/PunchTraversal.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/transport/Packets.hpp"

#include "vorn/system/Random.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::punch
{
namespace
{
const char* const GUID_A = "0000.1111.2222.3333-44445555:6666";
const char* const GUID_B = "7777.1111.2222.3333-44445555:6666";

// Plays the traversal module: records each request ("<class> <request id>"); its answers are the
// tests' to give (a request it takes answers Ok_Async).
class TraversalModule : public Handler
{
public:
    EResult OnEvent(Event& event) noexcept override
    {
        const std::string name = event.GetType().GetEntry(event.GetType().GetDepth() - 1).GetText();
        requests.push_back(name.substr(name.rfind(':') + 1) + " " + std::to_string(event.GetCookie()));
        if (IsA<traversal::inEvent::RegisterPacketHandler>(event))
        {
            const auto& registered = static_cast<const traversal::inEvent::RegisterPacketHandler&>(event);
            header.assign(registered.header.Data(), registered.header.Data() + registered.header.Count());
            localAddress = registered.localAddress.ToString().CStr();
        }
        if (IsA<traversal::inEvent::ReceivePacket>(event))
        {
            const auto& received = static_cast<const traversal::inEvent::ReceivePacket&>(event);
            payloads.emplace_back(received.payload.Data(), received.payload.Data() + received.payload.Count());
        }
        return EResult::OkAsync;
    }
    std::vector<std::string> requests;
    std::vector<U8> header;
    std::string localAddress;
    std::vector<std::vector<U8>> payloads;
};

// The peer manager's side: ready or not, it records the datagrams and releases packets.
class RecordingPort : public NatPacketPort
{
public:
    bool IsReadyToSend() const noexcept override { return ready; }
    EResult SendNatDatagram(const IpAddress& destination, const U8* bytes, U32 count) noexcept override
    {
        sent.push_back(std::string(destination.ToString().CStr()) + " " + std::to_string(count));
        (void)bytes;
        return EResult::Ok;
    }
    EResult SetNatPacketHandler(sonvel::PeerPacketHandler* installed) noexcept override
    {
        handler = installed;
        return refuseHandler ? EResult(EResult::Failed) : EResult(EResult::Ok);
    }
    void ReleasePacket(sonvel::BasePacket* packet) noexcept override
    {
        ++released;
        auto* nat = static_cast<sonvel::NatPacket*>(packet);
        sonvel::PacketBuffer* buffer = nat->buffer;
        nat->AttachBuffer(nullptr);
        DeleteObject(buffer);
        DeleteObject(nat);
    }
    const char* GetBindAddress() const noexcept override { return "127.0.0.2"; }
    bool ready = true;
    bool refuseHandler = false;
    sonvel::PeerPacketHandler* handler = nullptr;
    std::vector<std::string> sent;
    int released = 0;
};

class PunchTraversalTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log.mLogger.SetGlobalLevel(3);
        CoreSettings settings;
        settings.useNetworkThread = 0;
        core = CreateCore();
        ASSERT_TRUE(core->Startup(settings).HasSucceeded());
        core->AddHandler(&module, __FILE__, __LINE__);
        client = CreatePunchClient(core, module.GetRefId());
        traversal.OnLocalInit(&port, &core->GetHolder().GetMain(), client);
    }
    void TearDown() override
    {
        traversal.OnShutdown();
        traversal.OnLocalFree();
        client->Release();
        Pump();
        core->RemoveHandler(&module);
        core->Destroy();
    }
    void Pump()
    {
        for (int i = 0; i < 5; ++i)
            core->Update();
    }
    // Answers the handler at once, as the module does through the dispatcher.
    void Answer(Handler& handler, ResultEvent& result) { handler.OnEvent(result); }
    CopyableContainer<sonvel::PeerDescriptor> Peer(U16 port, U8 guid, const char* punchGuid)
    {
        CopyableContainer<sonvel::PeerDescriptor> peer;
        peer.address.Set(IpAddress("10.0.0.5", port));
        peer.peerGuid.Set(&guid, 1);
        peer.punchGuid.Set(punchGuid);
        return peer;
    }
    // A received NAT packet of the version with the header and the payload bytes.
    sonvel::NatPacket* Received(U8 version, std::initializer_list<U8> payload)
    {
        auto* packet = NewObject<sonvel::NatPacket>();
        packet->AttachBuffer(NewObject<sonvel::PacketBuffer>());
        packet->type = sonvel::EPacketType_Nat;
        packet->natVersion = version;
        packet->sourceAddress = IpAddress("10.0.0.9", 4000);
        U8* bytes = packet->stream.GetData();
        const U8 header[7] = {0x80, 0, 0, 0, 0, 0, version};
        std::copy(header, header + 7, bytes);
        std::copy(payload.begin(), payload.end(), bytes + 7);
        packet->stream.SetWritePosition(U32(8 * (7 + payload.size())));
        return packet;
    }
    bool Logged(const std::string& text) const { return log.Contains(text); }

    Testing::CapturingLogContext log;
    Core* core = nullptr;
    TraversalModule module;
    RecordingPort port;
    PunchClient* client = nullptr;
    PunchTraversal traversal{&log};
};

// The start logs in (request id 0) and registers the adapter with the NAT packet header: kind 8
// in the top nibble, three 16-bit fields 0, version 2 in the last nibble, 7 bytes, at the bind
// address with the socket's port. Before the registration is confirmed a NAT packet is released
// without a word; after it a version-2 packet's payload goes to the module, a version-3 one is
// dropped with its line. The module's datagrams go out while the peer manager can send.
TEST_F(PunchTraversalTestBase, AdapterCarriesTheModulesDatagrams)
{
    IpAddress address;
    EXPECT_TRUE(traversal.ResolvePublicAddress(address));
    EXPECT_TRUE(Logged("PunchTraversal::ResolvePublicAddress() login not started."));
    ASSERT_EQ(traversal.OnStartup(0, 3074).GetCode(), EResult::Ok);
    Pump();
    EXPECT_EQ(module.requests, (std::vector<std::string>{"LoginServer 0", "RegisterPacketHandler 10"}));
    EXPECT_EQ(module.header, (std::vector<U8>{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}));
    EXPECT_EQ(traversal.GetAdapter().GetHeaderBits(), 56u);
    EXPECT_EQ(module.localAddress, "127.0.0.2:3074");
    ASSERT_EQ(port.handler, &traversal.GetAdapter());

    PunchTraversalAdapter& adapter = traversal.GetAdapter();
    log.mLines.clear();
    adapter.OnPacket(Received(2, {1, 2, 3}));
    EXPECT_EQ(port.released, 1);
    EXPECT_TRUE(log.mLines.empty());
    ResultEvent registered(EResult::Ok, PunchTraversalAdapter::REGISTER_REQUEST_ID);
    Answer(adapter, registered);
    ASSERT_TRUE(adapter.IsRegistered());
    adapter.OnPacket(Received(2, {1, 2, 3}));
    adapter.OnPacket(Received(3, {4, 5}));
    EXPECT_EQ(port.released, 3);
    Pump();
    EXPECT_EQ(module.payloads, (std::vector<std::vector<U8>>{{1, 2, 3}}));
    EXPECT_TRUE(Logged("PunchTraversalAdapter: RECV <-8- (Src: 10.0.0.9:4000) invalid version, DROP."));

    Traversal::SendRawPacketEvent send;
    send.destination = IpAddress("10.0.0.9", 4000);
    send.bytes.Resize(9, 0);
    EXPECT_EQ(adapter.OnEvent(send).GetCode(), EResult::Ok);
    port.ready = false;
    EXPECT_EQ(adapter.OnEvent(send).GetCode(), EResult::Ok);
    EXPECT_EQ(port.sent, (std::vector<std::string>{"10.0.0.9:4000 9"}));
    EXPECT_TRUE(Logged("Packet dropped, PeerManager is not ready to send packets."));

    // A second shut-down sends another logout and nothing else.
    module.requests.clear();
    traversal.OnShutdown();
    EXPECT_EQ(port.handler, nullptr);
    EXPECT_FALSE(adapter.IsStarted());
    EXPECT_EQ(module.requests, (std::vector<std::string>{"UnregisterPacketHandler 11", "LogoutServer 0"}));
    module.requests.clear();
    traversal.OnShutdown();
    EXPECT_EQ(module.requests, (std::vector<std::string>{"LogoutServer 0"}));
    EXPECT_EQ(traversal.GetLoginState(), PunchTraversal::Login_NotStarted);
}

// A refused adapter start leaves nothing behind; the start still answers Ok.
TEST_F(PunchTraversalTestBase, RefusedAdapterStartKeepsNothing)
{
    port.refuseHandler = true;
    EXPECT_EQ(traversal.OnStartup(0, 3074).GetCode(), EResult::Ok);
    EXPECT_FALSE(traversal.GetAdapter().IsStarted());
    EXPECT_EQ(traversal.GetAdapter().GetRefId(), -1);
    EXPECT_EQ(traversal.GetAdapter().GetHeader(), nullptr);
    EXPECT_TRUE(Logged("PunchTraversal::OnStartup() failed to start up travesal adapter. "));
}

// Login, resolutions and probes: request ids count from 1 across resolutions and probes; a
// settled resolution is handed out once, the next call asks again; a second probe of a peer sends
// nothing; a punch GUID of the wrong form is refused; an unknown peer's stop fails; a connect
// result completes its probe, a failed one with the empty address; one for a stopped probe changes
// nothing.
TEST_F(PunchTraversalTestBase, ResolutionsAndProbesShareTheRequestIds)
{
    traversal.OnStartup(0, 3074);
    IpAddress address("1.2.3.4", 5);
    EXPECT_FALSE(traversal.ResolvePublicAddress(address));
    EXPECT_TRUE(Logged("PunchTraversal::ResolvePublicAddress() wait for login."));
    Traversal::ServerLoginResult login(EResult::Ok, 0);
    login.punchGuid = GUID_A;
    Answer(traversal, login);
    EXPECT_EQ(traversal.GetLoginState(), PunchTraversal::Login_LoggedIn);
    EXPECT_STREQ(traversal.GetPunchGuid().CStr(), GUID_A);

    EXPECT_FALSE(traversal.ResolvePublicAddress(address));
    EXPECT_FALSE(address.IsSet());
    const CopyableContainer<sonvel::PeerDescriptor> first = Peer(3074, 1, GUID_A);
    const CopyableContainer<sonvel::PeerDescriptor> sameAddress = Peer(3074, 2, GUID_B);
    ASSERT_EQ(traversal.StartProbePeer(first, 500).GetCode(), EResult::Ok);
    EXPECT_EQ(traversal.StartProbePeer(first, 500).GetCode(), EResult::Ok);
    ASSERT_EQ(traversal.StartProbePeer(sameAddress, 500).GetCode(), EResult::Ok);
    EXPECT_EQ(traversal.GetProbeCount(), 2u);
    EXPECT_EQ(traversal.StartProbePeer(Peer(4000, 3, "not-a-punch-guid"), 500).GetCode(), EResult::Failed);
    EXPECT_EQ(traversal.GetProbeCount(), 2u);
    EXPECT_TRUE(Logged("PunchTraversal::StartProbePeer() failed for 10.0.0.5:4000"));
    EXPECT_EQ(traversal.StopProbePeer(Peer(4001, 4, GUID_A)).GetCode(), EResult::Failed);
    EXPECT_EQ(traversal.GetProbeCount(), 2u);
    Pump();
    EXPECT_EQ(module.requests,
              (std::vector<std::string>{"LoginServer 0", "RegisterPacketHandler 10", "ResolvePublicAddress 1",
                                        "ConnectEndPoints 2", "ConnectEndPoints 3"}));

    Traversal::PublicAddressResolved resolved(EResult::Ok, 1);
    resolved.address = IpAddress("81.2.3.4", 3074);
    Answer(traversal, resolved);
    EXPECT_TRUE(traversal.ResolvePublicAddress(address));
    EXPECT_EQ(std::string(address.ToString().CStr()), "81.2.3.4:3074");
    module.requests.clear();
    EXPECT_FALSE(traversal.ResolvePublicAddress(address));
    Pump();
    // The refused probe took id 4.
    EXPECT_EQ(module.requests, (std::vector<std::string>{"ResolvePublicAddress 5"}));

    Traversal::EndpointConnectedEvent connected(EResult::Ok, 2);
    connected.connectedAddress = IpAddress("192.168.1.7", 3074);
    Answer(traversal, connected);
    Traversal::EndpointConnectedEvent failed(EResult::Failed, 3);
    failed.endpoint.punchGuid = GUID_B;
    Answer(traversal, failed);
    bool completed = false;
    EXPECT_EQ(traversal.GetPreferredAddress(address, first, completed).GetCode(), EResult::Ok);
    EXPECT_TRUE(completed);
    EXPECT_EQ(std::string(address.ToString().CStr()), "192.168.1.7:3074");
    EXPECT_EQ(traversal.GetPreferredAddress(address, sameAddress, completed).GetCode(), EResult::Ok);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(address.IsSet());
    EXPECT_TRUE(Logged("PunchTraversal::OnEndpointConnectedEvent() failed PunchGUID(" + std::string(GUID_B)));
    ASSERT_EQ(traversal.StopProbePeer(first).GetCode(), EResult::Ok);
    Traversal::EndpointConnectedEvent late(EResult::Ok, 2);
    EXPECT_EQ(traversal.OnEvent(late).GetCode(), EResult::Ok);
    EXPECT_EQ(traversal.GetProbeCount(), 1u);
    traversal.OnShutdown();
    EXPECT_EQ(traversal.GetProbeCount(), 0u);
}

// NAT packets cut short or filled with noise (fixed seed) are released; none crashes or leaks,
// and only whole payloads of 1 to 2000 bytes reach the module.
TEST_F(PunchTraversalTestBase, CutAndNoisyNatPacketsAreReleased)
{
    traversal.OnStartup(0, 3074);
    PunchTraversalAdapter& adapter = traversal.GetAdapter();
    ResultEvent registered(EResult::Ok, PunchTraversalAdapter::REGISTER_REQUEST_ID);
    Answer(adapter, registered);
    Vorn::Random random(29);
    int sent = 0;
    for (int round = 0; round < 200; ++round)
    {
        sonvel::NatPacket* packet = Received(2, {});
        const U32 bytes = random.Next() % 24;
        for (U32 i = 0; i < bytes; ++i)
            packet->stream.GetData()[i] = U8(random.Next());
        packet->stream.SetWritePosition(8 * bytes);
        packet->natVersion = U8(random.Next() % 4);
        sent += packet->natVersion == 2 && bytes > 7;
        adapter.OnPacket(packet);
    }
    EXPECT_EQ(port.released, 200);
    Pump();
    EXPECT_EQ(module.payloads.size(), size_t(sent));
}
// Two peer managers on 127.0.0.2 and .3, each with its traversal: a datagram A's module sends to
// B's main socket arrives as a NAT packet of version 2, and B's module gets its payload without
// the header.
TEST(PunchTraversalSocketTest, ModuleDatagramsTravelOverTheMainSockets)
{
    Testing::ManualClock clock;
    Testing::PeerManagerHost a(Testing::PeerManagerHost::Parameters("127.0.0.2", 0xA1), clock);
    Testing::PeerManagerHost b(Testing::PeerManagerHost::Parameters("127.0.0.3", 0xB2), clock);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    struct Side
    {
        explicit Side(Testing::PeerManagerHost& host) : host(host), port(host.Network())
        {
            host.GetCore().AddHandler(&module, __FILE__, __LINE__);
            client = CreatePunchClient(&host.GetCore(), module.GetRefId());
            traversal.OnLocalInit(&port, &host.GetCore().GetHolder().GetMain(), client);
            traversal.OnStartup(0, host.Descriptor().address.Get().GetPort());
            ResultEvent registered(EResult::Ok, PunchTraversalAdapter::REGISTER_REQUEST_ID);
            traversal.GetAdapter().OnEvent(registered);
        }
        ~Side()
        {
            traversal.OnShutdown();
            traversal.OnLocalFree();
            client->Release();
            host.GetCore().RemoveHandler(&module);
        }
        Testing::PeerManagerHost& host;
        PeerManagerNatPort port;
        TraversalModule module;
        PunchClient* client = nullptr;
        PunchTraversal traversal{nullptr};
    };
    Side sideA(a);
    Side sideB(b);
    ASSERT_TRUE(sideB.traversal.GetAdapter().IsStarted());
    EXPECT_EQ(sideB.module.localAddress, std::string(b.Descriptor().address.Get().ToString().CStr()));
    Traversal::SendRawPacketEvent send;
    send.destination = b.Descriptor().address.Get();
    for (U8 byte : sideA.module.header)
        send.bytes.PushBack(byte);
    for (U8 byte : {0x11, 0x22, 0x33, 0x44})
        send.bytes.PushBack(byte);
    ASSERT_EQ(sideA.traversal.GetAdapter().OnEvent(send).GetCode(), EResult::Ok);
    for (int i = 0; i < 200 && sideB.module.payloads.empty(); ++i)
    {
        clock.now += 1;
        a.Pump();
        b.Pump();
    }
    EXPECT_EQ(sideB.module.payloads, (std::vector<std::vector<U8>>{{0x11, 0x22, 0x33, 0x44}}));
}
} // namespace
} // namespace nimbral::punch
