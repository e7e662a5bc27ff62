#include "nimbral/punch/NATTraversalEngine.hpp"
#include "nimbral/punch/TraversalMessage.hpp"
#include "nimbral/testing/PunchTestHost.hpp"

#include "support/PunchServers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::punch
{
namespace
{
constexpr S32 REQUESTER = 0x55;
const std::vector<U8> MARK = {0xAB, 0xCD};

// The session layer's side of one client: its socket on a loopback address carries the engine's
// raw datagrams out, and hands every datagram that begins with the registered mark back to the
// engine without it.
class SessionSocketRig : public Handler
{
public:
    SessionSocketRig(Testing::PunchTestHost& host, NATTraversalEngine& engine, const char* ip)
        : mHost(host), mEngine(engine)
    {
        socket.fOpen(ip, 0);
        host.AddHandler(*this);
    }
    ~SessionSocketRig() override { mHost.RemoveHandler(*this); }
    EResult OnEvent(Event& event) noexcept override
    {
        if (!IsA<Traversal::SendRawPacketEvent>(event))
            return EResult::NotImplemented;
        const auto& send = static_cast<const Traversal::SendRawPacketEvent&>(event);
        socket.fSend(send.destination.ToString(false).CStr(), send.destination.GetPort(),
                     std::vector<U8>(send.bytes.Data(), send.bytes.Data() + send.bytes.Count()));
        ++sent;
        return EResult::Ok;
    }
    void Poll()
    {
        std::vector<U8> bytes;
        std::string ip;
        U16 port = 0;
        while (socket.fReceive(bytes, ip, port))
            if (bytes.size() > MARK.size() && std::equal(MARK.begin(), MARK.end(), bytes.begin()))
                mEngine.ProcessTraversalServerCommand(IpAddress(ip.c_str(), port), bytes.data() + MARK.size(),
                                                      U32(bytes.size() - MARK.size()));
    }
    IpAddress Address() const { return IpAddress(socket.fIp().c_str(), socket.fPort()); }
    EResult Register()
    {
        return mEngine.RegisterMpePacketHandler(GetRefId(), Address(), MARK.data(), U32(MARK.size()));
    }

    TestSupport::tUdpSocket socket;
    int sent = 0;

private:
    Testing::PunchTestHost& mHost;
    NATTraversalEngine& mEngine;
};

// One client: its thread, its engine (started, bound to any address) and its session socket.
struct ClientSide
{
    ClientSide(const TestSupport::tTraversalServer& server, const char* sessionIp)
    {
        EXPECT_EQ(engine.Initialise(IpAddress(server.fIp().c_str(), server.fPort()), 0).GetCode(),
                  EResult::Ok);
        engine.SetKeepAlivePeriods(8000, 8000);
        engine.Start();
        rig = std::make_unique<SessionSocketRig>(host, engine, sessionIp);
    }
    ~ClientSide()
    {
        engine.Shutdown();
        engine.Teardown();
    }
    Testing::PunchTestHost host;
    NATTraversalEngine engine{host};
    std::unique_ptr<SessionSocketRig> rig;
};

class TraversalEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.fOpen("127.0.0.4"));
        a = std::make_unique<ClientSide>(server, "127.0.0.2");
    }
    // One millisecond for every side: the server answers, the session sockets read, clocks move.
    void Step(std::initializer_list<ClientSide*> sides)
    {
        server.fPoll();
        for (ClientSide* side : sides)
        {
            side->rig->Poll();
            side->host.Advance(1);
        }
    }
    // Steps until the condition holds or the cap (test-clock milliseconds) runs out.
    template <class Condition>
    bool RunUntil(Condition condition, U32 cap, std::initializer_list<ClientSide*> sides)
    {
        for (U32 i = 0; i < cap && !condition(); ++i)
            Step(sides);
        return condition();
    }
    void Run(U32 milliseconds, std::initializer_list<ClientSide*> sides)
    {
        for (U32 i = 0; i < milliseconds; ++i)
            Step(sides);
    }
    bool LogIn(ClientSide& side)
    {
        side.host.ClearResults();
        if (side.engine.LoginServer(REQUESTER, MakeCookie(3, 4)).GetCode() != EResult::OkAsync)
            return false;
        return RunUntil([&] { return !side.host.Results<Traversal::ServerLoginResult>(REQUESTER).empty(); },
                        5000, {&side}) &&
               side.engine.IsLoggedIn();
    }
    // A message of the command from the address: its header, then the payload bytes given.
    EResult Feed(ClientSide& side, const IpAddress& source, U16 command, U16 result, U32 size,
                 std::vector<U8> payload = {})
    {
        std::vector<U8> bytes(size > 24 ? size : 24, 0);
        TraversalMessage::WriteHeader(bytes.data(), U16(size), command, result, 0, PunchGuid());
        std::copy(payload.begin(), payload.end(), bytes.begin() + 24);
        return side.engine.ProcessTraversalServerCommand(source, bytes.data(), size);
    }
    IpAddress Server() const { return IpAddress(server.fIp().c_str(), server.fPort()); }

    TestSupport::tTraversalServer server;
    std::unique_ptr<ClientSide> a;
};

// A login: the result carries the GUID whose public part is where the server saw the traversal
// socket; a second login is refused ("Already logged in."); the session socket's public address
// comes back from the echo; a logout answers and makes the next login possible.
TEST_F(TraversalEngineTest, LoginResolveLogout)
{
    ASSERT_TRUE(LogIn(*a));
    const auto* login = a->host.Results<Traversal::ServerLoginResult>(REQUESTER)[0];
    EXPECT_EQ(login->GetCookie(), MakeCookie(3, 4));
    PunchGuid guid;
    ASSERT_TRUE(guid.Parse(login->punchGuid.CStr()));
    const auto& challenge = server.mReceived.back();
    EXPECT_EQ(challenge.command, 102);
    EXPECT_EQ(challenge.signature, server.mSignature);
    IpAddress seen(challenge.ip.c_str(), challenge.port);
    EXPECT_TRUE(TraversalMessage::WithPublicAddress(guid, seen) == guid);
    EXPECT_EQ(guid.GetPublicPort(), challenge.port);
    EXPECT_EQ(guid.GetLocalPort(), a->engine.GetBoundAddress().GetPort());

    EXPECT_EQ(a->engine.LoginServer(REQUESTER, 0).GetCode(), EResult::Failed);
    EXPECT_TRUE(a->host.Logged("NATTraversalEngine::LoginServer: Already logged in."));

    EXPECT_EQ(a->engine.ResolveMpePublicAddress(REQUESTER, 9).GetCode(), EResult::Failed);
    ASSERT_EQ(a->rig->Register().GetCode(), EResult::Ok);
    EXPECT_EQ(a->rig->Register().GetCode(), EResult::Failed);
    ASSERT_EQ(a->engine.ResolveMpePublicAddress(REQUESTER, 9).GetCode(), EResult::Ok);
    EXPECT_EQ(a->engine.ResolveMpePublicAddress(REQUESTER, 9).GetCode(), EResult::Failed);
    ASSERT_TRUE(RunUntil([&]
                         { return !a->host.Results<Traversal::PublicAddressResolved>(REQUESTER).empty(); },
                         2000, {a.get()}));
    const auto* resolved = a->host.Results<Traversal::PublicAddressResolved>(REQUESTER)[0];
    EXPECT_GT(resolved->GetResult().GetCode(), 0);
    EXPECT_EQ(std::string(resolved->address.ToString().CStr()),
              std::string(a->rig->Address().ToString().CStr()));

    EXPECT_EQ(a->engine.Logout(REQUESTER, 5).GetCode(), EResult::Ok);
    ASSERT_TRUE(RunUntil([&] { return server.fCount(104) == 1; }, 1000, {a.get()}));
    EXPECT_EQ(a->host.Results<Traversal::ServerLogoutResult>(REQUESTER).size(), 1u);
    EXPECT_FALSE(a->engine.IsLoggedIn());
    EXPECT_TRUE(LogIn(*a));
}

// Keep-alives every 8000 ms; with the server silent, three go unanswered and the fourth period
// logs in again. Two relogin triggers within 2000 ms relog once; a third after that relogs.
TEST_F(TraversalEngineTest, SilentKeepAlivesAndSpacedRelogins)
{
    ASSERT_TRUE(LogIn(*a));
    server.mSilent[105] = true;
    const size_t logins = server.fCount(100);
    ASSERT_TRUE(RunUntil([&] { return server.fCount(105) == 3; }, 30000, {a.get()}));
    EXPECT_EQ(server.fCount(100), logins);
    ASSERT_TRUE(RunUntil([&] { return server.fCount(100) == logins + 1; }, 9000, {a.get()}));
    EXPECT_EQ(server.fCount(105), 3u);
    EXPECT_TRUE(a->host.Logged("Connection lost with Punch Server, try to relog in."));
    ASSERT_TRUE(RunUntil([&] { return a->engine.IsLoggedIn(); }, 1000, {a.get()}));

    const U32 relogins = a->engine.GetReloginCount();
    Run(2000, {a.get()});
    EXPECT_EQ(Feed(*a, Server(), TraversalHeader::KeepAlive, TraversalHeader::InvalidPunchGuid, 24).GetCode(),
              EResult::Ok);
    ASSERT_TRUE(RunUntil([&] { return a->engine.IsLoggedIn(); }, 1000, {a.get()}));
    Feed(*a, Server(), TraversalHeader::EchoReply, TraversalHeader::InvalidPunchGuid, 24);
    EXPECT_EQ(a->engine.GetReloginCount(), relogins + 1);
    Run(2000, {a.get()});
    Feed(*a, Server(), TraversalHeader::RelayHolePunchRequest, TraversalHeader::InvalidPunchGuid, 24);
    EXPECT_EQ(a->engine.GetReloginCount(), relogins + 2);
}

// A resolve while logged out sends no echo and fails after 5000 ms with 0.0.0.0:0.
TEST_F(TraversalEngineTest, ResolveWhileLoggedOutFails)
{
    ASSERT_EQ(a->rig->Register().GetCode(), EResult::Ok);
    ASSERT_EQ(a->engine.ResolveMpePublicAddress(REQUESTER, 1).GetCode(), EResult::Ok);
    Run(5000, {a.get()});
    EXPECT_TRUE(a->host.Results<Traversal::PublicAddressResolved>(REQUESTER).empty());
    Run(2, {a.get()});
    ASSERT_EQ(a->host.Results<Traversal::PublicAddressResolved>(REQUESTER).size(), 1u);
    const auto* failed = a->host.Results<Traversal::PublicAddressResolved>(REQUESTER)[0];
    EXPECT_LT(failed->GetResult().GetCode(), 0);
    EXPECT_EQ(std::string(failed->address.ToString().CStr()), "0.0.0.0:0");
    EXPECT_EQ(server.fCount(106), 0u);
}

// The dispatcher, message by message (from the server's address unless said otherwise).
TEST_F(TraversalEngineTest, DispatcherCases)
{
    ASSERT_TRUE(LogIn(*a));
    ASSERT_EQ(a->rig->Register().GetCode(), EResult::Ok);
    const size_t lines = a->host.log.mLines.size();
    U8 short23[23] = {};
    EXPECT_EQ(a->engine.ProcessTraversalServerCommand(Server(), short23, 23).GetCode(), EResult::Failed);
    EXPECT_EQ(a->host.log.mLines.size(), lines);

    Run(8002, {a.get()});
    server.fPoll();
    EXPECT_EQ(Feed(*a, Server(), TraversalHeader::KeepAlive, 0, 24).GetCode(), EResult::Ok);
    EXPECT_EQ(a->engine.GetUnansweredKeepAlives(), 0u);

    // EchoReply: 29 bytes change nothing, 30 complete; a stranger's never does.
    const std::vector<U8> address = {81, 2, 3, 4, 0x0C, 0x02};
    const IpAddress stranger("127.0.0.5", 4000);
    ASSERT_EQ(a->engine.ResolveMpePublicAddress(REQUESTER, 1).GetCode(), EResult::Ok);
    a->host.ClearResults();
    Feed(*a, Server(), TraversalHeader::EchoReply, 0, 29, {81, 2, 3, 4, 0x0C});
    Feed(*a, stranger, TraversalHeader::EchoReply, 0, 30, address);
    a->host.Pump();
    EXPECT_TRUE(a->host.Results<Traversal::PublicAddressResolved>(REQUESTER).empty());
    Feed(*a, Server(), TraversalHeader::EchoReply, 0, 30, address);
    a->host.Pump();
    ASSERT_EQ(a->host.Results<Traversal::PublicAddressResolved>(REQUESTER).size(), 1u);
    EXPECT_EQ(std::string(a->engine.GetMpePublicAddress().ToString().CStr()), "81.2.3.4:3074");
    Feed(*a, Server(), TraversalHeader::EchoReply, 0, 30, address);
    EXPECT_TRUE(a->host.Logged("Rejecting command, no result handler refId defined."));

    // Probes: 41 bytes ignored, 42 for another GUID rejected.
    const size_t before = a->rig->sent;
    Feed(*a, stranger, TraversalHeader::ProbeRequest, 0, 41);
    EXPECT_FALSE(a->host.Logged("Invalid PunchGUID."));
    Feed(*a, stranger, TraversalHeader::ProbeRequest, 0, 42);
    EXPECT_TRUE(
        a->host.Logged("Rejecting Command(ProbeRequest) from PunchGUID(0000.0000.0001.0000-00000000:0000), "
                       "Invalid PunchGUID."));
    // One addressed to us is answered although nobody seeks its sender.
    std::vector<U8> own(18, 0);
    a->engine.GetPunchGuid().Write(own.data());
    TraversalMessage::Write32(own.data() + 14, 777);
    Feed(*a, stranger, TraversalHeader::ProbeRequest, 0, 42, own);
    a->host.Pump();
    EXPECT_EQ(a->rig->sent, int(before) + 1);

    // Relays: result 2 only logged, 99 bytes ignored, a stranger's ignored, 100 bytes under the
    // login's signature start a seek.
    Feed(*a, Server(), TraversalHeader::RelayHolePunchRequest, TraversalHeader::InvalidDestination, 24);
    EXPECT_TRUE(a->host.Logged(
        "Server reject Command(RelayHolePunchRequest), the destination PunchGuid is invalid."));
    std::vector<U8> relay(100, 0);
    U8 guidAddress[4] = {10, 0, 0, 9};
    TraversalMessage::WriteRelay(relay.data(), a->engine.GetSignature(), PunchGuid(3074, guidAddress, 3074),
                                 a->engine.GetPunchGuid(), IpAddress("127.0.0.3", 4001),
                                 IpAddress("81.2.3.5", 4002), "far");
    EXPECT_EQ(a->engine.ProcessTraversalServerCommand(Server(), relay.data(), 99).GetCode(), EResult::Ok);
    EXPECT_EQ(a->engine.ProcessTraversalServerCommand(stranger, relay.data(), 100).GetCode(), EResult::Ok);
    EXPECT_EQ(a->engine.GetSeekCount(), 0u);
    EXPECT_EQ(a->engine.ProcessTraversalServerCommand(Server(), relay.data(), 100).GetCode(), EResult::Ok);
    EXPECT_EQ(a->engine.GetSeekCount(), 1u);
    EXPECT_TRUE(a->host.Logged("Hole punch request from Local(127.0.0.3:4001) Public(81.2.3.5:4002)"));
    // The same relay again extends that seek.
    a->engine.ProcessTraversalServerCommand(Server(), relay.data(), 100);
    EXPECT_EQ(a->engine.GetSeekCount(), 1u);
    EXPECT_TRUE(a->host.Logged("): A probe already exist for PunchGUID("));

    // Commands a client never receives, and a stranger's challenge.
    for (U16 command : {U16(TraversalHeader::LoginRequest), U16(TraversalHeader::ChallengeRespond),
                        U16(TraversalHeader::Echo), U16(111)})
        EXPECT_EQ(Feed(*a, Server(), command, 0, 24).GetCode(), EResult::Failed);
    EXPECT_TRUE(a->host.Logged("Received an invalid message of size 24 from "));
    const U32 signature = a->engine.GetSignature();
    Feed(*a, stranger, TraversalHeader::KeepAlive, TraversalHeader::InvalidPunchGuid, 24);
    Feed(*a, stranger, TraversalHeader::ChallengeResult, TraversalHeader::InvalidPunchGuid, 24);
    EXPECT_TRUE(a->engine.IsLoggedIn());
    EXPECT_EQ(a->engine.GetSignature(), signature);
}

// Relayed hole-punch requests from the server's address make this client probe whatever they
// name: one under another signature than this login's, or while logged out, starts nothing; a
// flood of requests under the right one (each for another client, each probing twice) and a seek's
// probe requests from many addresses leave what the client probes bounded per seek and per second.
TEST_F(TraversalEngineTest, RelayedRequestsNeedTheSignatureAndProbeWithinBounds)
{
    ASSERT_TRUE(LogIn(*a));
    ASSERT_EQ(a->rig->Register().GetCode(), EResult::Ok);
    const U32 signature = a->engine.GetSignature();
    ASSERT_NE(signature, 0u);
    const auto relay = [&](U32 withSignature, U32 client)
    {
        std::vector<U8> bytes(100, 0);
        U8 guidAddress[4] = {10, U8(client >> 16), U8(client >> 8), U8(client)};
        TraversalMessage::WriteRelay(bytes.data(), withSignature, PunchGuid(3074, guidAddress, 3074),
                                     a->engine.GetPunchGuid(),
                                     IpAddress("127.0.0.3", U16(4000 + client % 1000)),
                                     IpAddress("127.0.0.6", U16(5000 + client % 1000)), "");
        return a->engine.ProcessTraversalServerCommand(Server(), bytes.data(), 100);
    };
    for (const U32 other : {0u, signature + 1, signature ^ 0x80000000u})
    {
        EXPECT_EQ(relay(other, 1).GetCode(), EResult::Ok);
        EXPECT_EQ(a->engine.GetSeekCount(), 0u) << other;
    }
    EXPECT_TRUE(a->host.Logged("Rejecting Command(RelayHolePunchRequest), Signature("));

    // 400 requests at once, 200 more a second later: each second's probes stay within the budget.
    const int before = a->rig->sent;
    for (U32 client = 1; client <= 400; ++client)
        relay(signature, client);
    a->host.Pump();
    EXPECT_EQ(a->engine.GetSeekCount(), 400u);
    EXPECT_LE(a->rig->sent - before, int(NATTraversalEngine::PROBES_PER_SECOND));
    Run(999, {a.get()});
    EXPECT_LE(a->rig->sent - before, int(NATTraversalEngine::PROBES_PER_SECOND));
    Run(2, {a.get()});
    for (U32 client = 401; client <= 600; ++client)
        relay(signature, client);
    Run(998, {a.get()});
    EXPECT_LE(a->rig->sent - before, 2 * int(NATTraversalEngine::PROBES_PER_SECOND));

    // Probe requests of the sought client from twenty addresses: the seek keeps a few of them.
    U8 guidAddress[4] = {10, 0, 0, 1};
    std::vector<U8> probe(18, 0);
    a->engine.GetPunchGuid().Write(probe.data());
    for (U16 port = 6000; port < 6020; ++port)
    {
        std::vector<U8> bytes(42, 0);
        TraversalMessage::WriteHeader(bytes.data(), 42, TraversalHeader::ProbeRequest, 0, 0,
                                      PunchGuid(3074, guidAddress, 3074));
        std::copy(probe.begin(), probe.end(), bytes.begin() + 24);
        a->engine.ProcessTraversalServerCommand(IpAddress("127.0.0.7", port), bytes.data(), 42);
    }
    const SeekEndpointStateMachine* seek = a->engine.FindSeek(PunchGuid(3074, guidAddress, 3074));
    ASSERT_NE(seek, nullptr);
    EXPECT_EQ(seek->GetCandidates().Count(), SeekEndpointStateMachine::MAX_CANDIDATES);
}

// Three endpoints, the first and third with all-zero GUIDs: the first failure is the answer, the
// third's text appended after ", ", and the second is sought. Shutdown logs out before it cancels.
TEST_F(TraversalEngineTest, PrepareAndShutdown)
{
    ASSERT_TRUE(LogIn(*a));
    Vorn::Vector<TraversalEndpoint> endpoints;
    EXPECT_EQ(a->engine.PrepareNATTraversal(endpoints, 0, REQUESTER, 0).GetCode(), EResult::Failed);
    ASSERT_EQ(a->rig->Register().GetCode(), EResult::Ok);
    EXPECT_EQ(a->engine.PrepareNATTraversal(endpoints, 0, REQUESTER, 0).GetCode(), EResult::Ok);
    for (const char* guid : {"0000.0000.0000.0000-00000000:0000", "0000.0000.0001.0C02-057100CB:C350",
                             "0000.0000.0001.0000-00000000:0000"})
    {
        TraversalEndpoint endpoint;
        endpoint.punchGuid = guid;
        endpoint.publicAddress = IpAddress("127.0.0.9", 9);
        endpoints.PushBack(endpoint);
    }
    const EResult answer = a->engine.PrepareNATTraversal(endpoints, 30000, REQUESTER, MakeCookie(1, 2));
    EXPECT_EQ(answer.GetCode(), EResult::Failed);
    EXPECT_EQ(std::string(answer.GetErrorFeed().CStr()),
              ", " + std::string(EResult(EResult::Failed).GetErrorName().CStr()));
    EXPECT_EQ(a->engine.GetSeekCount(), 1u);

    a->host.log.mLines.clear();
    EXPECT_EQ(a->engine.Shutdown().GetCode(), EResult::Ok);
    size_t logout = 0, cancel = 0;
    for (size_t i = 0; i < a->host.log.mLines.size(); ++i)
    {
        if (a->host.log.mLines[i].text.find("Command(Logout)") != std::string::npos && !logout)
            logout = i + 1;
        if (a->host.log.mLines[i].text.find("CancelAllProbes: Canceling probe") != std::string::npos &&
            !cancel)
            cancel = i + 1;
    }
    EXPECT_NE(logout, 0u);
    EXPECT_LT(logout, cancel);
    a->host.Pump();
    EXPECT_EQ(a->host.Results<Traversal::EndpointConnectedEvent>(REQUESTER).size(), 1u);
    EXPECT_EQ(a->engine.GetSeekCount(), 0u);
    Run(100, {});
    EXPECT_EQ(server.fCount(104), 1u);
}

// A seamless login that fails while logged out retries after 30000 to 120000 ms.
TEST_F(TraversalEngineTest, FailedSeamlessLoginRetriesLater)
{
    ASSERT_TRUE(LogIn(*a));
    server.mSilent[100] = true;
    Feed(*a, Server(), TraversalHeader::KeepAlive, TraversalHeader::InvalidPunchGuid, 24);
    const size_t logins = server.fCount(100);
    ASSERT_TRUE(RunUntil([&] { return a->host.Logged("login failed."); }, 6000, {a.get()}));
    ASSERT_TRUE(RunUntil([&] { return server.fCount(100) > logins + 3; }, 6000, {a.get()}));
    const U32 failedAt = a->host.clock.now;
    const size_t afterFailure = server.fCount(100);
    server.mSilent[100] = false;
    Run(29990, {a.get()});
    EXPECT_EQ(server.fCount(100), afterFailure);
    ASSERT_TRUE(RunUntil([&] { return a->engine.IsLoggedIn(); }, 92000, {a.get()}));
    EXPECT_GE(a->host.clock.now - failedAt, 30000u);
    EXPECT_LE(a->host.clock.now - failedAt, 120100u);
}

// Two clients on 127.0.0.2 and .3 with the server on .4: both log in and resolve their session
// sockets; A reaches B by probing B's addresses, and through the server's relay when the address A
// was given is wrong (B probes A back and A then finds B where B's probe came from). Spoofed
// server commands from 127.0.0.5 change nothing.
TEST_F(TraversalEngineTest, TwoClientsReachEachOther)
{
    ClientSide b(server, "127.0.0.3");
    const std::initializer_list<ClientSide*> both = {a.get(), &b};
    for (ClientSide* side : both)
    {
        side->host.ClearResults();
        ASSERT_EQ(side->engine.LoginServer(REQUESTER, 0).GetCode(), EResult::OkAsync);
    }
    ASSERT_TRUE(RunUntil([&] { return a->engine.IsLoggedIn() && b.engine.IsLoggedIn(); }, 5000, both));
    for (ClientSide* side : both)
    {
        ASSERT_EQ(side->rig->Register().GetCode(), EResult::Ok);
        ASSERT_EQ(side->engine.ResolveMpePublicAddress(REQUESTER, 0).GetCode(), EResult::Ok);
    }
    ASSERT_TRUE(RunUntil(
        [&] { return a->engine.GetMpePublicAddress().IsSet() && b.engine.GetMpePublicAddress().IsSet(); },
        3000, both));

    TraversalEndpoint bEndpoint;
    bEndpoint.punchGuid = b.engine.GetPunchGuid().ToString();
    bEndpoint.publicAddress = b.engine.GetMpePublicAddress();
    Vorn::Vector<TraversalEndpoint> endpoints;
    endpoints.PushBack(bEndpoint);
    ASSERT_EQ(a->engine.PrepareNATTraversal(endpoints, 30000, REQUESTER, 1).GetCode(), EResult::Ok);
    ASSERT_TRUE(RunUntil(
        [&] { return !a->host.Results<Traversal::EndpointConnectedEvent>(REQUESTER).empty(); }, 3000, both));
    const auto* direct = a->host.Results<Traversal::EndpointConnectedEvent>(REQUESTER)[0];
    EXPECT_GT(direct->GetResult().GetCode(), 0);
    EXPECT_EQ(std::string(direct->connectedAddress.ToString().CStr()),
              std::string(b.rig->Address().ToString().CStr()));
    // The seek map's queries: resolved at B's host (any port), nothing at another host.
    IpAddress resolvedAt;
    EXPECT_TRUE(
        a->engine.GetResolvedEndpoint(b.engine.GetPunchGuid(), IpAddress("127.0.0.3", 1), resolvedAt));
    EXPECT_TRUE(TraversalMessage::SameAddress(resolvedAt, b.rig->Address()));
    bool usedUp = false;
    EXPECT_GE(a->engine.GetRoundTrip(b.engine.GetPunchGuid(), b.rig->Address(), usedUp), 0);
    EXPECT_FALSE(usedUp);
    EXPECT_FALSE(
        a->engine.GetResolvedEndpoint(b.engine.GetPunchGuid(), IpAddress("127.0.0.9", 1), resolvedAt));
    EXPECT_EQ(a->engine.GetRoundTrip(b.engine.GetPunchGuid(), IpAddress("127.0.0.9", 1), usedUp), -1);
    EXPECT_TRUE(usedUp);
    a->engine.LogSeekEndpoints();
    EXPECT_TRUE(a->host.Logged("State(Done) ResolvedAddress(127.0.0.3:"));
    a->engine.CancelAllProbes();
    b.engine.CancelAllProbes();
    a->host.Pump();
    a->host.ClearResults();

    // A wrong public address and no local one: only the relay can make the two meet.
    bEndpoint.publicAddress = IpAddress("127.0.0.9", 9);
    endpoints.Clear();
    endpoints.PushBack(bEndpoint);
    ASSERT_EQ(a->engine.PrepareNATTraversal(endpoints, 30000, REQUESTER, 2).GetCode(), EResult::Ok);
    ASSERT_TRUE(RunUntil(
        [&] { return !a->host.Results<Traversal::EndpointConnectedEvent>(REQUESTER).empty(); }, 4000, both));
    const auto* relayed = a->host.Results<Traversal::EndpointConnectedEvent>(REQUESTER)[0];
    EXPECT_GT(relayed->GetResult().GetCode(), 0);
    EXPECT_EQ(std::string(relayed->connectedAddress.ToString().CStr()),
              std::string(b.rig->Address().ToString().CStr()));
    EXPECT_GE(server.fCount(110), 1u);
    EXPECT_NE(b.engine.FindSeek(a->engine.GetPunchGuid()), nullptr);

    // A stranger on .5 plays the server towards A's traversal and session sockets.
    TestSupport::tUdpSocket spoofer;
    ASSERT_TRUE(spoofer.fOpen("127.0.0.5", 0));
    const U32 signature = a->engine.GetSignature();
    const IpAddress mpePublic = a->engine.GetMpePublicAddress();
    ASSERT_EQ(a->engine.ResolveMpePublicAddress(REQUESTER, 0).GetCode(), EResult::Ok);
    server.mSilent[106] = true;
    for (U16 command : {U16(TraversalHeader::ChallengeRequest), U16(TraversalHeader::ChallengeResult),
                        U16(TraversalHeader::KeepAlive), U16(TraversalHeader::EchoReply),
                        U16(TraversalHeader::RelayHolePunchRequest)})
    {
        std::vector<U8> bytes(100, 0);
        TraversalMessage::WriteHeader(
            bytes.data(), 100, command,
            command == TraversalHeader::EchoReply ? 0 : TraversalHeader::InvalidPunchGuid, 0, PunchGuid());
        TraversalMessage::WriteAddress(bytes.data() + 24, IpAddress("6.6.6.6", 666));
        spoofer.fSend("127.0.0.1", a->engine.GetBoundAddress().GetPort(), bytes);
        std::vector<U8> framed(MARK);
        framed.insert(framed.end(), bytes.begin(), bytes.end());
        spoofer.fSend("127.0.0.2", a->rig->Address().GetPort(), framed);
    }
    const U32 relogins = a->engine.GetReloginCount();
    Run(200, both);
    EXPECT_TRUE(a->engine.IsLoggedIn());
    EXPECT_EQ(a->engine.GetSignature(), signature);
    EXPECT_EQ(a->engine.GetReloginCount(), relogins);
    EXPECT_TRUE(TraversalMessage::SameAddress(a->engine.GetMpePublicAddress(), mpePublic));
    EXPECT_TRUE(a->host.Logged("Rejecting command, sender is not the traversal server: 127.0.0.5:"));
}
} // namespace
} // namespace nimbral::punch
