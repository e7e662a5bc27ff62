#include "nimbral/net/SocketScheduler.hpp"

#include "nimbral/testing/CapturingLogContext.hpp"
#include "support/TestTime.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <poll.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace nimbral
{
namespace
{
using SocketSchedulerTest = Vorn::Testing::LeakChecked;

// Counts callbacks per socket handle and reads one datagram each time.
class SchedulerTestListener : public SocketListener
{
public:
    EResult OnException(Socket&) noexcept override { return EResult::Ok; }
    EResult OnRead(Socket& socket) noexcept override
    {
        reads.push_back(socket.GetHandle());
        U8 buffer[16];
        IpAddress source;
        socket.ReceiveFrom(source, buffer, sizeof(buffer));
        return EResult::Ok;
    }
    EResult OnWrite(Socket&) noexcept override { return EResult::Ok; }
    std::vector<int> reads;
};

// One update of the scheduler on a thread of its own. Should the wake-up fail, the destructor ends
// the wait with a datagram to a socket the scheduler also watches, so that the thread can be
// joined.
class SchedulerTestPass
{
public:
    SchedulerTestPass(SocketScheduler& scheduler, Socket& rescue)
        : mRescue(rescue), mFinished(mDone.get_future()), mThread(
                                                              [&scheduler, this]
                                                              {
                                                                  scheduler.Update(3);
                                                                  mDone.set_value();
                                                              })
    {
    }
    ~SchedulerTestPass()
    {
        if (!Finished())
        {
            Socket sender(nullptr, Socket::UDP);
            const U8 byte = 1;
            if (sender.Open() && sender.Bind(IpAddress("127.0.0.3", 0)))
                sender.SendTo(mRescue.GetIpAddress(), &byte, 1);
        }
        mThread.join();
    }
    // Whether the update has returned; FinishesInTime waits for it until the test's time runs out.
    bool Finished() { return mFinished.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    bool FinishesInTime()
    {
        return mFinished.wait_until(TestSupport::fTestDeadline()) == std::future_status::ready;
    }

private:
    Socket& mRescue;
    std::promise<void> mDone;
    std::future<void> mFinished;
    std::thread mThread;
};

bool IsReadable(int handle)
{
    pollfd entry{handle, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

TEST_F(SocketSchedulerTest, RegistrationsAreKeptOnceAndMissesAreLogged)
{
    Testing::CapturingLogContext context;
    context.mLogger.SetGlobalLevel(LOG_INFO);
    SocketScheduler scheduler(&context);
    Socket socket(&context, Socket::UDP);
    ASSERT_TRUE(socket.Open());
    SchedulerTestListener first;
    SchedulerTestListener second;
    context.mLines.clear();
    EXPECT_EQ(scheduler.AddSocket(&socket, &first).GetCode(), EResult::Ok);
    EXPECT_EQ(scheduler.AddSocket(&socket, &second).GetCode(), EResult::Ok);
    EXPECT_EQ(scheduler.GetSocketCount(), 1u);
    const std::string handle = std::to_string(socket.GetHandle());
    ASSERT_EQ(context.mLines.size(), 1u);
    EXPECT_EQ(context.mLines[0].text,
              "SocketScheduler::AddSocket, SocketDescriptor(" + handle + ") already present.");
    EXPECT_EQ(scheduler.RemoveSocket(&socket).GetCode(), EResult::Ok);
    EXPECT_EQ(scheduler.RemoveSocket(&socket).GetCode(), EResult::Ok);
    ASSERT_EQ(context.mLines.size(), 2u);
    EXPECT_EQ(context.mLines[1].text,
              "SocketScheduler::RemoveSocket, Can't find SocketDescriptor(" + handle + ").");

    // Nothing registered and no wait: the system is not asked.
    scheduler.Update(3);
    EXPECT_EQ(scheduler.GetWaitCount(), 0u);
}

// A socket registered only to end the wait is not asked about by an update without a wait; one
// whose listener takes its readiness is, and the listener hears of a datagram.
TEST_F(SocketSchedulerTest, AnUpdateWithoutAWaitAsksOnlyAboutSocketsWhoseListenersListen)
{
    struct WakeOnly : SchedulerTestListener
    {
        bool TakesReadiness() const noexcept override { return false; }
    };
    Testing::CapturingLogContext context;
    SocketScheduler scheduler(&context);
    Socket watched(&context, Socket::UDP);
    Socket told(&context, Socket::UDP);
    ASSERT_TRUE(watched.Open() && watched.Bind(IpAddress("127.0.0.2", 0)));
    ASSERT_TRUE(told.Open() && told.Bind(IpAddress("127.0.0.2", 0)));
    WakeOnly wakeOnly;
    SchedulerTestListener listener;
    scheduler.AddSocket(&watched, &wakeOnly);
    scheduler.Update(3);
    EXPECT_EQ(scheduler.GetWaitCount(), 0u);

    scheduler.AddSocket(&told, &listener);
    Socket sender(&context, Socket::UDP);
    ASSERT_TRUE(sender.Open() && sender.Bind(IpAddress("127.0.0.3", 0)));
    const U8 byte = 1;
    ASSERT_EQ(sender.SendTo(told.GetIpAddress(), &byte, 1), 1);
    // The datagram ends the wait.
    scheduler.SetWaitTime(600000);
    scheduler.Update(3);
    EXPECT_EQ(scheduler.GetWaitCount(), 1u);
    EXPECT_EQ(listener.reads, std::vector<int>{told.GetHandle()});
    EXPECT_TRUE(wakeOnly.reads.empty());

    // Without a wait the system is still asked about the listened-to socket.
    ASSERT_EQ(sender.SendTo(told.GetIpAddress(), &byte, 1), 1);
    scheduler.SetWaitTime(0);
    scheduler.Update(3);
    EXPECT_EQ(scheduler.GetWaitCount(), 2u);
    EXPECT_EQ(listener.reads, (std::vector<int>{told.GetHandle(), told.GetHandle()}));
}

// The wake-up needs no datagram: wakes while the scheduler runs signal nothing and make its next
// wait end at once; a wake from another thread while it waits signals the event once, ends the
// wait and leaves nothing to read. The waits are ten minutes long: only a wake ends them.
TEST_F(SocketSchedulerTest, AWakeEndsTheWaitWithoutADatagram)
{
    Testing::CapturingLogContext context;
    WakeUpEvent wake;
    ASSERT_EQ(wake.Open().GetCode(), EResult::Ok);
    SocketScheduler scheduler(&context);
    Socket rescue(&context, Socket::UDP);
    ASSERT_TRUE(rescue.Open());
    ASSERT_TRUE(rescue.Bind(IpAddress("127.0.0.2", 0)));
    SchedulerTestListener listener;
    scheduler.AddSocket(&rescue, &listener);
    scheduler.SetWakeUp(&wake);
    scheduler.SetWaitTime(600000);

    for (int i = 0; i < 100; ++i)
        wake.Wake();
    EXPECT_EQ(wake.GetSignalCount(), 0u);
    {
        SchedulerTestPass pass(scheduler, rescue);
        EXPECT_TRUE(pass.FinishesInTime());
    }
    EXPECT_EQ(wake.GetSignalCount(), 0u);

    {
        SchedulerTestPass pass(scheduler, rescue);
        const auto limit = TestSupport::fTestDeadline();
        while (!wake.IsWaiting() && !pass.Finished() && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_TRUE(wake.IsWaiting());
        wake.Wake();
        wake.Wake();
        EXPECT_TRUE(pass.FinishesInTime());
    }
    EXPECT_EQ(wake.GetSignalCount(), 1u);
    EXPECT_FALSE(IsReadable(wake.GetHandle()));
    EXPECT_FALSE(wake.IsWaiting());
    EXPECT_TRUE(listener.reads.empty()) << "a wait ended by the rescue datagram, not by the wake";
    scheduler.SetWakeUp(nullptr);
    scheduler.RemoveSocket(&rescue);
}

TEST_F(SocketSchedulerTest, EverySocketIsWatchedPastSixtyFour)
{
    Testing::CapturingLogContext context;
    SocketScheduler scheduler(&context);
    SchedulerTestListener listener;
    std::vector<std::unique_ptr<Socket>> sockets;
    for (int i = 0; i < 70; ++i)
    {
        sockets.push_back(std::make_unique<Socket>(&context, Socket::UDP));
        ASSERT_TRUE(sockets.back()->Open());
        ASSERT_TRUE(sockets.back()->Bind(IpAddress("127.0.0.2", 0)));
        scheduler.AddSocket(sockets.back().get(), &listener);
    }
    Socket sender(&context, Socket::UDP);
    ASSERT_TRUE(sender.Open());
    ASSERT_TRUE(sender.Bind(IpAddress("127.0.0.3", 0)));
    const U8 byte = 7;
    ASSERT_EQ(sender.SendTo(sockets.back()->GetIpAddress(), &byte, 1), 1);
    scheduler.SetWaitTime(5000);
    scheduler.Update(3);
    EXPECT_EQ(listener.reads, std::vector<int>{sockets.back()->GetHandle()});
    scheduler.Shutdown();
}
// A socket registered only to end the wait, whose owner reads it in a paced update: while the owner
// says its next read is some time off, a datagram waiting there ends no wait before then (it
// would end every wait at once, and the thread would spin until that update), the wait lasts no
// longer than that time however long the wait time, and the other sockets still end it at once.
TEST_F(SocketSchedulerTest, ASocketItsOwnerReadsLaterEndsNoWaitBeforeThen)
{
    struct Paced : SchedulerTestListener
    {
        EResult OnRead(Socket& socket) noexcept override
        {
            reads.push_back(socket.GetHandle());
            return EResult::Ok;
        }
        bool TakesReadiness() const noexcept override { return false; }
        U32 GetReadDelayMs() const noexcept override { return delay; }
        U32 delay = 0;
    };
    Testing::CapturingLogContext context;
    SocketScheduler scheduler(&context);
    Socket paced(&context, Socket::UDP);
    Socket told(&context, Socket::UDP);
    ASSERT_TRUE(paced.Open() && paced.Bind(IpAddress("127.0.0.2", 0)));
    ASSERT_TRUE(told.Open() && told.Bind(IpAddress("127.0.0.2", 0)));
    Paced owner;
    SchedulerTestListener listener;
    scheduler.AddSocket(&paced, &owner);
    scheduler.AddSocket(&told, &listener);
    scheduler.SetWaitTime(600000);
    Socket sender(&context, Socket::UDP);
    ASSERT_TRUE(sender.Open() && sender.Bind(IpAddress("127.0.0.3", 0)));
    const U8 byte = 1;
    ASSERT_EQ(sender.SendTo(paced.GetIpAddress(), &byte, 1), 1);
    ASSERT_TRUE(IsReadable(paced.GetHandle())) << "loopback delivers as it sends";

    // Its owner reads at the next update: the datagram ends the wait.
    {
        SchedulerTestPass pass(scheduler, told);
        EXPECT_TRUE(pass.FinishesInTime());
    }
    EXPECT_EQ(owner.reads, std::vector<int>{paced.GetHandle()});

    // Its owner reads 150 ms from now: the wait runs those 150 ms and tells nobody.
    owner.delay = 150;
    const auto start = std::chrono::steady_clock::now();
    {
        SchedulerTestPass pass(scheduler, told);
        EXPECT_TRUE(pass.FinishesInTime()) << "the wait ran its ten minutes";
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_EQ(owner.reads.size(), 1u);
    EXPECT_TRUE(listener.reads.empty());
    EXPECT_TRUE(IsReadable(paced.GetHandle()));

    // A millisecond off is off too.
    owner.delay = 1;
    {
        SchedulerTestPass pass(scheduler, told);
        EXPECT_TRUE(pass.FinishesInTime());
    }
    EXPECT_EQ(owner.reads.size(), 1u);

    // Ten minutes off: a datagram to the other socket ends the wait, and only its listener hears.
    owner.delay = 600000;
    ASSERT_EQ(sender.SendTo(told.GetIpAddress(), &byte, 1), 1);
    {
        SchedulerTestPass pass(scheduler, told);
        EXPECT_TRUE(pass.FinishesInTime());
    }
    EXPECT_EQ(listener.reads, std::vector<int>{told.GetHandle()});
    EXPECT_EQ(owner.reads.size(), 1u);
    scheduler.RemoveSocket(&told);
    scheduler.RemoveSocket(&paced);
}
// A socket that read a run of datagrams at once holds the rest itself, where no system wait sees
// them: the scheduler tells its listener at once instead of waiting (ten minutes, here).
TEST_F(SocketSchedulerTest, DatagramsASocketHoldsNeedNoWait)
{
    Testing::CapturingLogContext context;
    SocketScheduler scheduler(&context);
    SchedulerTestListener listener;
    Socket receiver(&context, Socket::UDP);
    ASSERT_TRUE(receiver.Open());
    ASSERT_TRUE(receiver.Bind(IpAddress("127.0.0.2", 0)));
    ASSERT_TRUE(receiver.EnableReceiveOffload());
    Socket sender(&context, Socket::UDP);
    ASSERT_TRUE(sender.Open());
    ASSERT_TRUE(sender.Bind(IpAddress("127.0.0.3", 0)));
    const U8 bytes[3][100] = {{1}, {2}, {3}};
    sender.BeginSendBatch();
    for (const auto& datagram : bytes)
        sender.SendTo(receiver.GetIpAddress(), datagram, sizeof(datagram));
    ASSERT_TRUE(sender.FlushSendBatch());
    scheduler.AddSocket(&receiver, &listener);
    scheduler.SetWaitTime(600000);
    // Each pass reads one datagram; the first finds the run in the system's queue.
    for (int pass = 0; pass < 3; ++pass)
    {
        {
            SchedulerTestPass run(scheduler, receiver);
            EXPECT_TRUE(run.FinishesInTime()) << "pass " << pass;
        }
        if (pass == 0)
        {
            ASSERT_TRUE(receiver.HoldsDatagrams()) << "the system gave the run in one read";
        }
    }
    EXPECT_EQ(listener.reads.size(), 3u);
    EXPECT_FALSE(receiver.HoldsDatagrams());
    scheduler.RemoveSocket(&receiver);
}
} // namespace
} // namespace nimbral
