#include "nimbral/net/SocketScheduler.hpp"

#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <memory>
#include <vector>

namespace nimbral
{
namespace
{
using SocketSchedulerTest = Vorn::Testing::LeakChecked;

// Counts callbacks per socket handle; a wake-up socket behind it drains what arrives.
class SchedulerTestListener : public SocketListener
{
public:
    EResult OnException(Socket&) noexcept override { return EResult::Ok; }
    EResult OnRead(Socket& socket) noexcept override
    {
        reads.push_back(socket.GetHandle());
        if (drain)
            drain->OnRead(socket);
        else
        {
            U8 buffer[16];
            IpAddress source;
            socket.ReceiveFrom(source, buffer, sizeof(buffer));
        }
        return EResult::Ok;
    }
    EResult OnWrite(Socket&) noexcept override { return EResult::Ok; }
    std::vector<int> reads;
    WakeUpSocket* drain = nullptr;
};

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

TEST_F(SocketSchedulerTest, WakeUpEndsTheWaitAndEachDatagramIsDrainedInItsOwnUpdate)
{
    Testing::CapturingLogContext context;
    WakeUpSocket wake(&context);
    ASSERT_EQ(wake.Open(true, 0).GetCode(), EResult::Ok);
    const IpAddress& bound = wake.GetSocket().GetIpAddress();
    EXPECT_EQ(bound.ToString(false), Vorn::String("127.0.0.1"));
    EXPECT_NE(bound.GetPort(), 0);

    SocketScheduler scheduler(&context);
    SchedulerTestListener listener;
    listener.drain = &wake;
    scheduler.AddSocket(&wake.GetSocket(), &listener);
    scheduler.Update(3); // nothing sent: no callback
    EXPECT_TRUE(listener.reads.empty());

    wake.Wake();
    wake.Wake();
    scheduler.SetWaitTime(5000); // ends at once: a datagram is waiting
    scheduler.Update(3);
    EXPECT_EQ(listener.reads.size(), 1u);
    scheduler.Update(3);
    EXPECT_EQ(listener.reads.size(), 2u);
    scheduler.SetWaitTime(0);
    scheduler.Update(3);
    EXPECT_EQ(listener.reads.size(), 2u);
    scheduler.RemoveSocket(&wake.GetSocket());
    wake.Close();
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
} // namespace
} // namespace nimbral
