/*
 * Runs sockets against real loopback traffic and compares return values, stored errors, log lines
 * and traffic counters with fixed expectations. A shared fixture supplies the log context that
 * every socket is created with, opens UDP sockets on ports the system picks, and waits for
 * arrivals before reading. The tests move from plain datagrams and the loopback filter through
 * streams, closed sockets and interceptors to batched sends and offloaded receives, and end with
 * the counters and timers on their own. Time for the statistics comes from a hand-set clock, and
 * refused sends come from a process-wide fault hook that has to be cleared afterwards. Each socket
 * a test creates is destroyed by that test, before the fixture deletes the context.
 */
#include "nimbral/net/Socket.hpp"
#include "nimbral/net/TrafficStats.hpp"
#include "nimbral/platform/Sockets.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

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
        // The base set-up runs before the context is created, and the base tear-down after it is
        // deleted, so the context lives wholly between the two.
        LeakChecked::SetUp();
        mContext = new Testing::CapturingLogContext();
        // Some tests look for LOG_TRACE lines, such as the one for SendTo(), so the level must let
        // them through.
        mContext->mLogger.SetGlobalLevel(LOG_TRACE);
    }
    void TearDown() override
    {
        delete mContext;
        LeakChecked::TearDown();
    }

    // Port 0 makes the system choose a free port, so tests never collide on a fixed one; the peer
    // address is then read back with GetIpAddress(). The caller owns the socket and ends it with
    // DestroySocket(). Failures are reported with EXPECT because a gtest ASSERT cannot be used in
    // a function that returns a value.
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
        // The wait is bounded at 1500 ms. A time-out leaves the flag false, so the next
        // expectation reports it; that matters because a result of 0 from the read alone would not
        // tell a filtered datagram from an empty queue.
        EXPECT_TRUE(socket.Select(&readable, nullptr, nullptr, 1500));
        EXPECT_TRUE(readable);
        return socket.ReceiveFrom(from, buffer, size);
    }
    // Matches a part of the text on the "socket" channel at exactly this level. Captured lines are
    // not cleared within a test, so a match may come from any earlier call of the same test.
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
    // Binding to port 0 must leave the chosen port in the address, or the other socket would have
    // nowhere to send.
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
    // The datagram makes the socket readable and is taken from the queue, yet the read gives 0.
    // The sender's address is still filled in, as the next line checks.
    EXPECT_EQ(Receive(*receiver, from, buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(from.ToString(false).CStr(), "127.0.0.1");
    // Four bytes instead of three, so this result cannot be mistaken for the datagram that was
    // filtered before it.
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
    // ReceiveWaiting() does not wait by itself, so each send is followed by this bounded wait
    // before the read.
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
    // The order matters: the loop ends with the socket in blocking mode, which the read after it
    // relies on.
    for (const bool blocking : {false, true})
    {
        SCOPED_TRACE(blocking ? "blocking" : "non-blocking");
        EXPECT_TRUE(receiver->SetBlocking(blocking));
        EXPECT_EQ(receiver->ReadsWithoutPoll(), !blocking);
        // Preset to true so that the expectation below proves the call itself writes false on an
        // empty queue.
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
    // A time-out counts as success, so the return value does not say whether anything is ready. A
    // caller has to clear its flags first, as is done before the next Select().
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
    // A negative backlog must still leave the server able to take the connection made below.
    ASSERT_TRUE(server->Listen(-5));
    Socket* client = Socket::CreateSocket(mContext, Socket::TCP, 0, nullptr);
    ASSERT_TRUE(client->Open());
    ASSERT_TRUE(client->Connect(server->GetIpAddress()));
    bool readable = false;
    // A listening socket becomes readable when a connection is waiting, so Accept() has one to
    // return.
    ASSERT_TRUE(server->Select(&readable, nullptr, nullptr, 1500));
    IpAddress remote;
    Socket* accepted = server->Accept(remote);
    ASSERT_NE(accepted, nullptr);
    // The client was never bound, so the system gives it 127.0.0.1. The stream bytes read below
    // still arrive from that address, although the loopback filter would drop a datagram from it.
    EXPECT_STREQ(remote.ToString(false).CStr(), "127.0.0.1");
    EXPECT_EQ(client->Send(server->GetIpAddress(), "stream", 6), 6);
    char buffer[16] = {};
    ASSERT_TRUE(accepted->Select(&readable, nullptr, nullptr, 1500));
    EXPECT_EQ(accepted->Receive(remote, buffer, sizeof(buffer)), 6);
    // An empty stream and an orderly close both read as 0, here and three lines further on, so the
    // return value alone cannot tell them apart.
    EXPECT_EQ(accepted->Receive(remote, buffer, sizeof(buffer)), 0); // would block
    EXPECT_TRUE(client->Shutdown(true, true));
    ASSERT_TRUE(accepted->Select(&readable, nullptr, nullptr, 1500));
    EXPECT_EQ(accepted->Receive(remote, buffer, sizeof(buffer)), 0); // orderly close
    Socket::DestroySocket(accepted);
    Socket::DestroySocket(client);

    // The server's port, no longer listening: the connect is refused and the socket closed.
    const IpAddress closed = server->GetIpAddress();
    // The address was copied into a local object beforehand, so the port remains known whatever
    // closing does to the server's own address.
    server->Close();
    Socket* refused = Socket::CreateSocket(mContext, Socket::TCP, 0, nullptr);
    ASSERT_TRUE(refused->Open());
    EXPECT_FALSE(refused->Connect(closed));
    EXPECT_EQ(refused->GetLastError(), 10061);
    // The failed Connect() has already given up the handle, while the error stays readable
    // afterwards.
    EXPECT_EQ(refused->GetHandle(), -1);
    EXPECT_TRUE(Logged(LOG_ERROR, "Socket::Connect(): connect() error 10061 connecting to 127.0.0.2"));
    Socket::DestroySocket(refused);
    Socket::DestroySocket(server);
}

TEST_F(SocketTest, ClosedAndUnopenedSockets)
{
    Socket* socket = Socket::CreateSocket(mContext, Socket::UDP, 7, nullptr);
    EXPECT_TRUE(Logged(LOG_INFO, "Socket::CreateSocket()(Protocol 1)(Flag 7)(Interceptor FALSE)"));
    // Closing a socket that was never opened succeeds and logs the empty address.
    EXPECT_TRUE(socket->Close());
    EXPECT_TRUE(Logged(LOG_INFO, "Socket::Close()(IpAddress 0.0.0.0:0)"));
    char buffer[4];
    IpAddress from;
    // Failure is -1, distinct from the 0 that means nothing was read.
    EXPECT_EQ(socket->SendTo(IpAddress("127.0.0.2", 9), "x", 1), -1);
    EXPECT_EQ(socket->GetLastError(), 10038);
    EXPECT_EQ(socket->ReceiveFrom(from, buffer, 4), -1);
    EXPECT_FALSE(socket->Bind(IpAddress("127.0.0.2", 0)));
    EXPECT_TRUE(Logged(LOG_ERROR, "Socket::Bind(): bind() error 10038 binding to 127.0.0.2:0"));

    Socket* holder = Udp("127.0.0.2");
    // The check works on a socket that is itself not open. The first address is held by another
    // socket; the second has port 0, which leaves the choice to the system and so can be met.
    EXPECT_FALSE(socket->IsPortAvailable(holder->GetIpAddress()));
    EXPECT_TRUE(socket->IsPortAvailable(IpAddress("127.0.0.2", 0)));
    Socket::DestroySocket(holder);
    Socket::DestroySocket(socket);
}

// Interceptor steered through its public fields, which the test changes between calls. With the
// defaults it withholds each send and lets each received datagram through.
class Withholding : public SocketInterceptor
{
public:
    // Returning true lets the datagram go to the destination written here; returning false
    // withholds it. The redirect pointer therefore decides both whether and where to send.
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
        // The count is written even when the answer is false. The first send in the test must then
        // still report its full 5 bytes, and only the second, with pendingSend set, reports 2.
        count = 2;
        return pendingSend;
    }
    bool PendingReceiveResult(S32&) noexcept override { return false; }

    // Not owned: the address it points to must outlive the sends that use it.
    const IpAddress* redirect = nullptr;
    bool acceptReceived = true;
    bool pendingSend = false;
    Socket* attached = nullptr;
};

TEST_F(SocketTest, InterceptedSockets)
{
    // Declared before the socket and destroyed after it, since the socket calls into it until it
    // is closed.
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
    // The datagram does reach the socket, but the interceptor's refusal turns the read into 0
    // bytes.
    EXPECT_EQ(Receive(*socket, from, buffer, sizeof(buffer)), 0);
    socket->Close();
    // Close() has to detach the interceptor by attaching null, so it keeps no pointer to a socket
    // that is about to go.
    EXPECT_EQ(interceptor.attached, nullptr);
    Socket::DestroySocket(target);
    Socket::DestroySocket(socket);
}

// Time moves only when a test assigns now, which makes durations exact. Tables and timers are
// given its address, so it is declared before them.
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
    // 5 + 3 bytes in two sends; the table's total must follow the record's.
    EXPECT_EQ(stats->SentBytes().GetTotal(), 8);
    EXPECT_EQ(stats->SentPackets().GetTotal(), 2);
    EXPECT_EQ(table.GetSentBytes(), 8);
    EXPECT_FALSE(stats->SendTimer().IsRunning());
    char buffer[8];
    IpAddress from;
    // The queue is empty, so this read must not count as a received packet.
    a->ReceiveFrom(from, buffer, sizeof(buffer));
    EXPECT_EQ(stats->ReceivedPackets().GetTotal(), 0);
    a->Close();
    // Closing the socket also closes the statistics attached to it.
    EXPECT_EQ(stats->GetState(), TrafficStats::CLOSED);
    Socket::DestroySocket(a);
    Socket::DestroySocket(b);
}

// The bytes of datagram n of a batch test: its number, then a pattern that follows from it.
std::vector<U8> BatchDatagram(U32 number, S32 size)
{
    std::vector<U8> bytes(static_cast<size_t>(size));
    // Byte 0 carries the number, which tells the fault hook and a reader of a failure which
    // datagram it is. The rest wraps at 256: byte 3 of datagram 2 is 62 + 21 = 83. Neighbouring
    // datagrams differ throughout, so swapped or shifted contents show up.
    for (S32 i = 0; i < size; ++i)
        bytes[size_t(i)] = U8(i == 0 ? number : number * 31 + U32(i) * 7);
    return bytes;
}

// Reads what waits at the socket (without waiting: loopback delivers during the send).
std::vector<std::vector<U8>> Drain(Socket& socket)
{
    std::vector<std::vector<U8>> datagrams;
    // Larger than any datagram the callers send (1124 bytes at most), so nothing is cut.
    U8 buffer[2048];
    IpAddress from;
    // Stops at the first result that is not positive: an empty queue, an error or a filtered
    // datagram. Senders must therefore not use 127.0.0.1.
    for (S32 length; (length = socket.ReceiveFrom(from, buffer, sizeof(buffer))) > 0;)
        datagrams.emplace_back(buffer, buffer + length);
    return datagrams;
}

// A batch waits in the socket until its flush, and whatever runs it was cut into (a shorter
// datagram ends a run, so does another address or the 64th datagram), every datagram arrives
// alone, whole and in order, and the statistics count each.
TEST_F(SocketTest, BatchedDatagramsWaitForTheFlushAndArriveOneByOne)
{
    TestClock clock;
    TrafficStatsTable table(&clock);
    TrafficStats* stats = table.Create(1);
    stats->Open();
    Socket* a = Udp("127.0.0.2");
    Socket* b = Udp("127.0.0.3");
    Socket* c = Udp("127.0.0.4");
    a->AttachTrafficStats(stats);
    struct Sends
    {
        Socket* to;
        S32 size;
        S32 count;
    };
    // Full packets, a short one, full ones again, one to another address, then more than a run holds.
    const Sends sequence[] = {{b, 1124, 5}, {b, 300, 1}, {b, 1124, 2}, {c, 1124, 1}, {b, 64, 66}, {b, 1, 1}};
    // The sequence makes 76 datagrams, 75 for b and one for c, with 13517 bytes in all.
    std::vector<std::vector<U8>> toB, toC;
    U32 number = 0;
    S64 bytes = 0;
    a->BeginSendBatch();
    for (const Sends& sends : sequence)
        for (S32 i = 0; i < sends.count; ++i)
        {
            const std::vector<U8> datagram = BatchDatagram(number++, sends.size);
            // The full size is reported although the datagram may only be waiting. The vector is
            // gone at the end of this iteration, before the flush, so the batch has to keep its
            // own copy of the bytes.
            EXPECT_EQ(a->SendTo(sends.to->GetIpAddress(), datagram.data(), sends.size), sends.size);
            (sends.to == b ? toB : toC).push_back(datagram);
            bytes += sends.size;
            // Five equal datagrams have been queued and nothing has ended their run yet; the
            // 300-byte one comes next.
            if (number == 5)
            {
                EXPECT_TRUE(Drain(*b).empty()) << "the first run waits for the flush";
            }
        }
    // Runs that ended during the loop have already arrived. Reading b before and after the flush
    // and joining the results checks the order across both.
    std::vector<std::vector<U8>> atB = Drain(*b);
    EXPECT_TRUE(a->FlushSendBatch());
    for (const std::vector<U8>& datagram : Drain(*b))
        atB.push_back(datagram);
    EXPECT_EQ(atB, toB);
    EXPECT_EQ(Drain(*c), toC);
    // Counted per datagram, not per system call: 76 packets however the runs were cut.
    EXPECT_EQ(stats->SentPackets().GetTotal(), S64(number));
    EXPECT_EQ(stats->SentBytes().GetTotal(), bytes);
    // After the flush a datagram leaves at once.
    EXPECT_EQ(a->SendTo(b->GetIpAddress(), "now", 3), 3);
    EXPECT_EQ(Drain(*b).size(), 1u);
    // Closing flushes what waits.
    a->BeginSendBatch();
    for (U32 i = 0; i < 3; ++i)
        a->SendTo(c->GetIpAddress(), BatchDatagram(i, 700).data(), 700);
    a->Close();
    EXPECT_EQ(Drain(*c).size(), 3u);
    Socket::DestroySocket(a);
    Socket::DestroySocket(b);
    Socket::DestroySocket(c);
}

// A datagram the system refuses at the flush fails alone: the flush says so with its error stored
// and logged as a send's, the datagrams around it arrive, and later batches go on.
TEST_F(SocketTest, ADatagramRefusedAtTheFlushFailsAlone)
{
    Socket* a = Udp("127.0.0.2");
    Socket* b = Udp("127.0.0.3");
    Socket* c = Udp("127.0.0.4");
    struct Restore
    {
        // Clears the hook on every way out of the test, because it is global and would otherwise
        // refuse datagrams in later tests.
        ~Restore() { platform::SetSendToFault(nullptr); }
    } restore;
    // Static so that the lambda can read it without a capture, while the loop changes it between
    // rounds.
    static int refusal = 0;
    // Refuses the datagrams numbered 2 and 5.
    platform::SetSendToFault([](const void* data, size_t) noexcept
                             { return *static_cast<const U8*>(data) % 3 == 2 ? refusal : 0; });
    for (const int error : {EPERM, ENOBUFS})
    {
        SCOPED_TRACE(error);
        refusal = error;
        std::vector<std::vector<U8>> expected;
        a->BeginSendBatch();
        for (U32 number = 0; number < 7; ++number)
        {
            const std::vector<U8> datagram = BatchDatagram(number, 1000);
            // Also 1000 for the datagrams that will be refused, since the refusal happens only
            // when the run leaves. The flush is where the caller learns of it.
            EXPECT_EQ(a->SendTo(b->GetIpAddress(), datagram.data(), 1000), 1000);
            if (number % 3 != 2)
                expected.push_back(datagram);
        }
        // Another address: the run with the refusals leaves before the flush, which still tells.
        EXPECT_EQ(a->SendTo(c->GetIpAddress(), BatchDatagram(7, 1000).data(), 1000), 1000);
        EXPECT_FALSE(a->FlushSendBatch());
        // The stored error is the mapped number, not the system's errno value.
        EXPECT_EQ(a->GetLastError(), MapSocketError(error));
        EXPECT_EQ(Drain(*b), expected);
        EXPECT_EQ(Drain(*c).size(), 1u);
    }
    EXPECT_TRUE(Logged(LOG_ERROR, "Socket::SendTo(): sendto error "));
    // Cleared here already, not just at the end, so that number 2 of the next batch gets through
    // and all four arrive.
    platform::SetSendToFault(nullptr);
    a->BeginSendBatch();
    for (U32 number = 0; number < 4; ++number)
        a->SendTo(b->GetIpAddress(), BatchDatagram(number, 1000).data(), 1000);
    EXPECT_TRUE(a->FlushSendBatch());
    EXPECT_EQ(Drain(*b).size(), 4u);
    Socket::DestroySocket(a);
    Socket::DestroySocket(b);
    Socket::DestroySocket(c);
}

// With the receive offload a run that left in one call may come in one read: the socket still
// gives each datagram alone, whole, in order and with its sender, says it is readable while some
// wait in it, cuts one longer than the buffer as a plain read does, and reads plain datagrams too.
TEST_F(SocketTest, AReceiveOffloadStillGivesDatagramsOneByOne)
{
    Socket* a = Udp("127.0.0.2");
    Socket* c = Udp("127.0.0.4");
    Socket* b = Udp("127.0.0.3");
    TestClock clock;
    TrafficStatsTable table(&clock);
    TrafficStats* stats = table.Create(1);
    stats->Open();
    b->AttachTrafficStats(stats);
    // Only the receiver needs this; the sender merely batches, which lets several datagrams leave
    // in one call.
    ASSERT_TRUE(b->EnableReceiveOffload());
    std::vector<std::vector<U8>> expected;
    a->BeginSendBatch();
    for (U32 number = 0; number < 6; ++number)
    {
        // Five of 1124 bytes and a shorter sixth make one run, since a shorter datagram may close
        // a run but not continue it.
        expected.push_back(BatchDatagram(number, number == 5 ? 300 : 1124));
        a->SendTo(b->GetIpAddress(), expected.back().data(), S32(expected.back().size()));
    }
    EXPECT_TRUE(a->FlushSendBatch());
    expected.push_back(BatchDatagram(6, 40));
    // A different sender and then a lone datagram follow the run, so index 6 must report c's
    // address and index 7 a's again.
    c->SendTo(b->GetIpAddress(), expected.back().data(), 40);
    expected.push_back(BatchDatagram(7, 1124));
    a->SendTo(b->GetIpAddress(), expected.back().data(), 1124);

    U8 buffer[2048];
    IpAddress from;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        bool readable = false;
        // After one read took in several datagrams the system's queue may be empty, so Select()
        // must also count those held in the socket, or this loop would time out.
        ASSERT_TRUE(b->Select(&readable, nullptr, nullptr, 1500));
        ASSERT_TRUE(readable);
        const S32 length = b->ReceiveFrom(from, buffer, sizeof(buffer));
        // The length is clamped at 0, so an error result of -1 compares as an empty datagram
        // instead of forming an invalid range.
        EXPECT_EQ(std::vector<U8>(buffer, buffer + (length > 0 ? length : 0)), expected[i]);
        EXPECT_STREQ(from.ToString().CStr(), (i == 6 ? c : a)->GetIpAddress().ToString().CStr());
    }
    EXPECT_EQ(b->ReceiveFrom(from, buffer, sizeof(buffer)), 0);
    // All eight count as packets, even those that came together in one read.
    EXPECT_EQ(stats->ReceivedPackets().GetTotal(), S64(expected.size()));
    // A short buffer takes the beginning of each datagram of a run.
    a->BeginSendBatch();
    for (U32 number = 0; number < 3; ++number)
        a->SendTo(b->GetIpAddress(), BatchDatagram(number, 1000).data(), 1000);
    a->FlushSendBatch();
    for (U32 number = 0; number < 3; ++number)
    {
        // The other 990 bytes are discarded: the next read must start at the next datagram, not
        // continue this one.
        EXPECT_EQ(Receive(*b, from, reinterpret_cast<char*>(buffer), 10), 10);
        const std::vector<U8> whole = BatchDatagram(number, 1000);
        EXPECT_EQ(std::vector<U8>(buffer, buffer + 10), std::vector<U8>(whole.begin(), whole.begin() + 10));
    }
    EXPECT_EQ(b->ReceiveFrom(from, buffer, sizeof(buffer)), 0);
    Socket::DestroySocket(a);
    Socket::DestroySocket(b);
    Socket::DestroySocket(c);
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
    // Removing lowers the total, 12 - 4 = 8, but is tracked apart from the amounts added.
    EXPECT_EQ(counter.GetTotal(), 8);
    EXPECT_EQ(counter.GetLargestRemoved(), 4);
    // Returns the 8 gathered so far and starts the next interval at 2000.
    EXPECT_EQ(counter.TakeInterval(2000), 8);
    EXPECT_EQ(counter.GetIntervalStart(), 2000u);
    EXPECT_EQ(counter.UpdateAverage(2), 0); // averaging is off
    counter.SetAveraging(true);
    EXPECT_EQ(counter.UpdateAverage(2), 2); // (8 / 2 + 0) / 2

    TestClock clock;
    DurationTimer timer;
    // Without a clock there is no start time to take, so the start is refused.
    EXPECT_FALSE(timer.Start());
    timer.SetClock(&clock);
    EXPECT_TRUE(timer.Start());
    clock.now = 110;
    EXPECT_FALSE(timer.Start()); // keeps the first start
    // Measured from the first start at 100 to 110, which gives 10; had the second start counted,
    // it would be 0.
    EXPECT_TRUE(timer.Stop());
    EXPECT_EQ(timer.GetAverage(), 10u);
    timer.Start();
    clock.now = 130;
    // From 110 to 130 is 20 ms, and the mean of that and the previous average is (10 + 20) / 2 =
    // 15.
    EXPECT_EQ(timer.StopAndGetAverage(), 15u);
    timer.Start();
    // Averaging the zero in would have pulled the value down to 7.
    EXPECT_TRUE(timer.Stop()); // 0 ms leaves the average
    EXPECT_EQ(timer.GetAverage(), 15u);
    EXPECT_FALSE(timer.Stop());

    TrafficStatsTable table(&clock);
    // Each update halves the sum of the old average and the new value, in whole numbers: (0 + 10)
    // / 2 = 5, then (5 + 20) / 2 = 12.
    EXPECT_EQ(table.UpdateReceiveAverage(10), 5u);
    EXPECT_EQ(table.UpdateReceiveAverage(20), 12u);
    TrafficStats* open = table.Create(3);
    TrafficStats* closed = table.Create(4);
    open->Open();
    open->Received(100);
    // Bytes count for a record that was never opened too, hence the table's total of 150.
    closed->Received(50);
    EXPECT_TRUE(table.IsOpen(3));
    EXPECT_FALSE(table.IsOpen(4));
    // An id that was never created answers false, just like a record that is not open.
    EXPECT_FALSE(table.IsOpen(5));
    EXPECT_EQ(table.GetReceivedBytes(), 150);
    // The open record is dropped, while the unopened one stays at the same address with its
    // counters at zero. The pointer to the open record is not used beyond this call.
    table.ResetAll();
    EXPECT_EQ(table.Find(3), nullptr);
    ASSERT_EQ(table.Find(4), closed);
    EXPECT_EQ(closed->ReceivedBytes().GetTotal(), 0);
    EXPECT_EQ(table.GetReceivedBytes(), 0);
}
} // namespace
} // namespace nimbral
