#include "nimbral/net/Socket.hpp"
#include "nimbral/net/TrafficStats.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <cstring>
#include <string>

namespace nimbral
{
namespace
{
// Peers bind 127.0.0.N with N other than 1: sockets drop datagrams from exactly 127.0.0.1.
class SocketTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        mContext = new Testing::CapturingLogContext();
        mContext->mLogger.SetGlobalLevel(LOG_TRACE);
    }
    void TearDown() override
    {
        delete mContext;
        LeakChecked::TearDown();
    }

    Socket* Udp(const char* address)
    {
        Socket* socket = Socket::CreateSocket(mContext, Socket::UDP, 0, nullptr);
        EXPECT_TRUE(socket->Open());
        EXPECT_TRUE(socket->Bind(IpAddress(address, 0)));
        return socket;
    }
    // Waits until a datagram is there, then reads it.
    S32 Receive(Socket& socket, IpAddress& from, char* buffer, S32 size)
    {
        bool readable = false;
        EXPECT_TRUE(socket.Select(&readable, nullptr, nullptr, 1500));
        EXPECT_TRUE(readable);
        return socket.ReceiveFrom(from, buffer, size);
    }
    bool Logged(S32 level, const std::string& text) const
    {
        for (const auto& line : mContext->mLines)
            if (line.channel == "socket" && line.level == level && line.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    Testing::CapturingLogContext* mContext = nullptr;
};

TEST_F(SocketTest, DatagramsBetweenTwoLoopbackAddresses)
{
    Socket* a = Udp("127.0.0.2");
    Socket* b = Udp("127.0.0.3");
    EXPECT_NE(a->GetIpAddress().GetPort(), 0);
    EXPECT_STREQ(a->GetIpAddress().ToString(false).CStr(), "127.0.0.2");
    EXPECT_EQ(a->SendTo(b->GetIpAddress(), "hello", 5), 5);
    char buffer[32] = {};
    IpAddress from;
    EXPECT_EQ(Receive(*b, from, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_STREQ(from.ToString().CStr(), a->GetIpAddress().ToString().CStr());
    ASSERT_EQ(from.GetRawBytes().Count(), 4u);
    EXPECT_EQ(from.GetRawBytes()[0], 2);
    EXPECT_EQ(from.GetRawBytes()[3], 127);
    // Nothing more waiting: would-block reads 0 and stores nothing.
    EXPECT_EQ(b->ReceiveFrom(from, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(b->GetLastError(), 0);
    EXPECT_TRUE(Logged(LOG_TRACE, "Socket::SendTo()(IpAddress 127.0.0.2:"));
    EXPECT_TRUE(Logged(LOG_INFO, "Socket::Bind()(IpAddress 127.0.0.3:"));
    Socket::DestroySocket(a);
    Socket::DestroySocket(b);
}

TEST_F(SocketTest, LoopbackFilterDropsDatagramsFromTheLoopbackAddress)
{
    Socket* sender = Udp("127.0.0.1");
    Socket* receiver = Udp("127.0.0.2");
    Socket* other = Udp("127.0.0.3");
    char buffer[16];
    IpAddress from;
    EXPECT_TRUE(receiver->IsLoopbackFilterOn());
    sender->SendTo(receiver->GetIpAddress(), "abc", 3);
    EXPECT_EQ(Receive(*receiver, from, buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(from.ToString(false).CStr(), "127.0.0.1");
    other->SendTo(receiver->GetIpAddress(), "abcd", 4);
    EXPECT_EQ(Receive(*receiver, from, buffer, sizeof(buffer)), 4);
    receiver->EnableLoopbackFilter(false);
    sender->SendTo(receiver->GetIpAddress(), "abc", 3);
    EXPECT_EQ(Receive(*receiver, from, buffer, sizeof(buffer)), 3);
    Socket::DestroySocket(sender);
    Socket::DestroySocket(receiver);
    Socket::DestroySocket(other);
}

// Reading until empty without a poll per datagram: a waiting datagram is taken, a filtered one is
// taken as 0 bytes, an empty queue answers at once with nothing taken, a blocking socket too.
TEST_F(SocketTest, ReceiveWaitingTakesWhatWaitsAndAnswersEmptyAtOnce)
{
    Socket* loopback = Udp("127.0.0.1");
    Socket* sender = Udp("127.0.0.3");
    Socket* receiver = Udp("127.0.0.2");
    EXPECT_TRUE(receiver->ReadsWithoutPoll());
    char buffer[16] = {};
    IpAddress from;
    bool taken = false;
    const auto waitFor = [&]
    {
        bool readable = false;
        EXPECT_TRUE(receiver->Select(&readable, nullptr, nullptr, 1500));
        EXPECT_TRUE(readable);
    };
    sender->SendTo(receiver->GetIpAddress(), "abcd", 4);
    waitFor();
    EXPECT_EQ(receiver->ReceiveWaiting(from, buffer, sizeof(buffer), taken), 4);
    EXPECT_TRUE(taken);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    loopback->SendTo(receiver->GetIpAddress(), "xyz", 3);
    waitFor();
    EXPECT_EQ(receiver->ReceiveWaiting(from, buffer, sizeof(buffer), taken), 0);
    EXPECT_TRUE(taken) << "a filtered datagram still left the queue";
    for (const bool blocking : {false, true})
    {
        SCOPED_TRACE(blocking ? "blocking" : "non-blocking");
        EXPECT_TRUE(receiver->SetBlocking(blocking));
        EXPECT_EQ(receiver->ReadsWithoutPoll(), !blocking);
        taken = true;
        EXPECT_EQ(receiver->ReceiveWaiting(from, buffer, sizeof(buffer), taken), 0);
        EXPECT_FALSE(taken);
        EXPECT_EQ(receiver->GetLastError(), 0);
    }
    // Once blocking, a waiting datagram is still read, through the poll.
    sender->SendTo(receiver->GetIpAddress(), "ef", 2);
    waitFor();
    EXPECT_EQ(receiver->ReceiveWaiting(from, buffer, sizeof(buffer), taken), 2);
    EXPECT_TRUE(taken);
    Socket::DestroySocket(loopback);
    Socket::DestroySocket(sender);
    Socket::DestroySocket(receiver);
}

TEST_F(SocketTest, SelectForms)
{
    Socket* socket = Udp("127.0.0.2");
    // Nothing asked: refused with the invalid-argument number.
    EXPECT_FALSE(socket->Select(nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(socket->GetLastError(), SOCKET_ERROR_INVALID_ARGUMENT);
    EXPECT_TRUE(Logged(LOG_ERROR, "Socket::Select(): select error 10022"));
    // A poll that times out leaves the flags as they were.
    bool readable = true;
    EXPECT_TRUE(socket->Select(&readable, nullptr, nullptr, 0));
    EXPECT_TRUE(readable);
    EXPECT_EQ(socket->GetLastError(), 0);
    // A time-out of more than a second is a valid wait (here cut short by a waiting datagram).
    socket->SendTo(socket->GetIpAddress(), "x", 1);
    readable = false;
    bool writable = false;
    EXPECT_TRUE(socket->Select(&readable, &writable, nullptr, 1500));
    EXPECT_TRUE(readable);
    EXPECT_TRUE(writable);
    Socket::DestroySocket(socket);
}

TEST_F(SocketTest, StreamConnectionAndRefusedConnect)
{
    Socket* server = Socket::CreateSocket(mContext, Socket::TCP, 0, nullptr);
    ASSERT_TRUE(server->Open());
    ASSERT_TRUE(server->Bind(IpAddress("127.0.0.2", 0)));
    ASSERT_TRUE(server->Listen(-5));
    Socket* client = Socket::CreateSocket(mContext, Socket::TCP, 0, nullptr);
    ASSERT_TRUE(client->Open());
    ASSERT_TRUE(client->Connect(server->GetIpAddress()));
    bool readable = false;
    ASSERT_TRUE(server->Select(&readable, nullptr, nullptr, 1500));
    IpAddress remote;
    Socket* accepted = server->Accept(remote);
    ASSERT_NE(accepted, nullptr);
    EXPECT_STREQ(remote.ToString(false).CStr(), "127.0.0.1");
    EXPECT_EQ(client->Send(server->GetIpAddress(), "stream", 6), 6);
    char buffer[16] = {};
    ASSERT_TRUE(accepted->Select(&readable, nullptr, nullptr, 1500));
    EXPECT_EQ(accepted->Receive(remote, buffer, sizeof(buffer)), 6);
    EXPECT_EQ(accepted->Receive(remote, buffer, sizeof(buffer)), 0); // would block
    EXPECT_TRUE(client->Shutdown(true, true));
    ASSERT_TRUE(accepted->Select(&readable, nullptr, nullptr, 1500));
    EXPECT_EQ(accepted->Receive(remote, buffer, sizeof(buffer)), 0); // orderly close
    Socket::DestroySocket(accepted);
    Socket::DestroySocket(client);

    // The server's port, no longer listening: the connect is refused and the socket closed.
    const IpAddress closed = server->GetIpAddress();
    server->Close();
    Socket* refused = Socket::CreateSocket(mContext, Socket::TCP, 0, nullptr);
    ASSERT_TRUE(refused->Open());
    EXPECT_FALSE(refused->Connect(closed));
    EXPECT_EQ(refused->GetLastError(), 10061);
    EXPECT_EQ(refused->GetHandle(), -1);
    EXPECT_TRUE(Logged(LOG_ERROR, "Socket::Connect(): connect() error 10061 connecting to 127.0.0.2"));
    Socket::DestroySocket(refused);
    Socket::DestroySocket(server);
}

TEST_F(SocketTest, ClosedAndUnopenedSockets)
{
    Socket* socket = Socket::CreateSocket(mContext, Socket::UDP, 7, nullptr);
    EXPECT_TRUE(Logged(LOG_INFO, "Socket::CreateSocket()(Protocol 1)(Flag 7)(Interceptor FALSE)"));
    EXPECT_TRUE(socket->Close());
    EXPECT_TRUE(Logged(LOG_INFO, "Socket::Close()(IpAddress 0.0.0.0:0)"));
    char buffer[4];
    IpAddress from;
    EXPECT_EQ(socket->SendTo(IpAddress("127.0.0.2", 9), "x", 1), -1);
    EXPECT_EQ(socket->GetLastError(), 10038);
    EXPECT_EQ(socket->ReceiveFrom(from, buffer, 4), -1);
    EXPECT_FALSE(socket->Bind(IpAddress("127.0.0.2", 0)));
    EXPECT_TRUE(Logged(LOG_ERROR, "Socket::Bind(): bind() error 10038 binding to 127.0.0.2:0"));

    Socket* holder = Udp("127.0.0.2");
    EXPECT_FALSE(socket->IsPortAvailable(holder->GetIpAddress()));
    EXPECT_TRUE(socket->IsPortAvailable(IpAddress("127.0.0.2", 0)));
    Socket::DestroySocket(holder);
    Socket::DestroySocket(socket);
}

class Withholding : public SocketInterceptor
{
public:
    bool OnSend(IpAddress, IpAddress& destination, const void*, S32) noexcept override
    {
        if (redirect)
            destination = *redirect;
        return redirect != nullptr;
    }
    bool OnReceive(const IpAddress&, IpAddress, void*, S32) noexcept override { return acceptReceived; }
    void AttachSocket(Socket* socket) noexcept override { attached = socket; }
    bool PendingSendResult(S32& count) noexcept override
    {
        count = 2;
        return pendingSend;
    }
    bool PendingReceiveResult(S32&) noexcept override { return false; }

    const IpAddress* redirect = nullptr;
    bool acceptReceived = true;
    bool pendingSend = false;
    Socket* attached = nullptr;
};

TEST_F(SocketTest, InterceptedSockets)
{
    Withholding interceptor;
    Socket* socket = Socket::CreateSocket(mContext, Socket::UDP, 0, &interceptor);
    EXPECT_EQ(interceptor.attached, socket);
    // Withheld without any system call (the socket is not even open).
    EXPECT_EQ(socket->SendTo(IpAddress("127.0.0.9", 1), "12345", 5), 5);
    interceptor.pendingSend = true;
    EXPECT_EQ(socket->SendTo(IpAddress("127.0.0.9", 1), "12345", 5), 2);

    ASSERT_TRUE(socket->Open());
    ASSERT_TRUE(socket->Bind(IpAddress("127.0.0.2", 0)));
    Socket* target = Udp("127.0.0.3");
    const IpAddress redirect = target->GetIpAddress();
    interceptor.redirect = &redirect;
    EXPECT_EQ(socket->SendTo(IpAddress("127.0.0.9", 1), "abc", 3), 3);
    char buffer[8];
    IpAddress from;
    EXPECT_EQ(Receive(*target, from, buffer, sizeof(buffer)), 3);
    target->SendTo(socket->GetIpAddress(), "back", 4);
    interceptor.acceptReceived = false;
    EXPECT_EQ(Receive(*socket, from, buffer, sizeof(buffer)), 0);
    socket->Close();
    EXPECT_EQ(interceptor.attached, nullptr);
    Socket::DestroySocket(target);
    Socket::DestroySocket(socket);
}

class TestClock : public MillisecondClock
{
public:
    U32 GetElapsedMilliseconds() const noexcept override { return now; }
    U32 now = 100;
};

TEST_F(SocketTest, AttachedStatisticsCountTraffic)
{
    TestClock clock;
    TrafficStatsTable table(&clock);
    TrafficStats* stats = table.Create(1);
    stats->Open();
    Socket* a = Udp("127.0.0.2");
    Socket* b = Udp("127.0.0.3");
    a->AttachTrafficStats(stats);
    a->SendTo(b->GetIpAddress(), "12345", 5);
    a->SendTo(b->GetIpAddress(), "123", 3);
    EXPECT_EQ(stats->SentBytes().GetTotal(), 8);
    EXPECT_EQ(stats->SentPackets().GetTotal(), 2);
    EXPECT_EQ(table.GetSentBytes(), 8);
    EXPECT_FALSE(stats->SendTimer().IsRunning());
    char buffer[8];
    IpAddress from;
    a->ReceiveFrom(from, buffer, sizeof(buffer));
    EXPECT_EQ(stats->ReceivedPackets().GetTotal(), 0);
    a->Close();
    EXPECT_EQ(stats->GetState(), TrafficStats::CLOSED);
    Socket::DestroySocket(a);
    Socket::DestroySocket(b);
}

TEST_F(SocketTest, RateCountersTimersAndTables)
{
    RateCounter counter(1000);
    counter.Add(5);
    counter.Add(7);
    EXPECT_EQ(counter.GetTotal(), 12);
    EXPECT_EQ(counter.GetLargestAdded(), 7);
    EXPECT_EQ(counter.GetSmallestAdded(), 0);
    counter.Remove(4);
    EXPECT_EQ(counter.GetTotal(), 8);
    EXPECT_EQ(counter.GetLargestRemoved(), 4);
    EXPECT_EQ(counter.TakeInterval(2000), 8);
    EXPECT_EQ(counter.GetIntervalStart(), 2000u);
    EXPECT_EQ(counter.UpdateAverage(2), 0); // averaging is off
    counter.SetAveraging(true);
    EXPECT_EQ(counter.UpdateAverage(2), 2); // (8 / 2 + 0) / 2

    TestClock clock;
    DurationTimer timer;
    EXPECT_FALSE(timer.Start());
    timer.SetClock(&clock);
    EXPECT_TRUE(timer.Start());
    clock.now = 110;
    EXPECT_FALSE(timer.Start()); // keeps the first start
    EXPECT_TRUE(timer.Stop());
    EXPECT_EQ(timer.GetAverage(), 10u);
    timer.Start();
    clock.now = 130;
    EXPECT_EQ(timer.StopAndGetAverage(), 15u);
    timer.Start();
    EXPECT_TRUE(timer.Stop()); // 0 ms leaves the average
    EXPECT_EQ(timer.GetAverage(), 15u);
    EXPECT_FALSE(timer.Stop());

    TrafficStatsTable table(&clock);
    EXPECT_EQ(table.UpdateReceiveAverage(10), 5u);
    EXPECT_EQ(table.UpdateReceiveAverage(20), 12u);
    TrafficStats* open = table.Create(3);
    TrafficStats* closed = table.Create(4);
    open->Open();
    open->Received(100);
    closed->Received(50);
    EXPECT_TRUE(table.IsOpen(3));
    EXPECT_FALSE(table.IsOpen(4));
    EXPECT_FALSE(table.IsOpen(5));
    EXPECT_EQ(table.GetReceivedBytes(), 150);
    table.ResetAll();
    EXPECT_EQ(table.Find(3), nullptr);
    ASSERT_EQ(table.Find(4), closed);
    EXPECT_EQ(closed->ReceivedBytes().GetTotal(), 0);
    EXPECT_EQ(table.GetReceivedBytes(), 0);
}
} // namespace
} // namespace nimbral
