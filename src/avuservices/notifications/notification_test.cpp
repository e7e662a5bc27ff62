#include "avuservices/notifications/notificationQueue.hpp"
#include "avuservices/notifications/platformNotificationDispatcher.hpp"
#include "avuservices/notifications/platformNotificationPublisher.hpp"

#include "avuservices/core/instancesManager.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

struct KindNotification : RefCountedObject
{
    explicit KindNotification(int32_t value) : kind(value) {}
    KindNotification(const KindNotification& other) : RefCountedObject(), kind(other.kind) {}
    int32_t kind;
};

using Queue = NotificationQueue<KindNotification>;

class NotificationQueueTest : public testing::InjectedSteadyClock
{
protected:
    NotificationQueueTest() : InjectedSteadyClock(10 * kNanosecondsPerSecond) {}

    static int32_t pop(NotificationListener<KindNotification>& listener)
    {
        SmartPointer<KindNotification> popped = listener.popNotification();
        return popped ? popped->kind : 0;
    }

    LibraryScope m_library;
    SmartPointer<Queue> m_queue{AVU_NEW Queue(1000)};
};

TEST_F(NotificationQueueTest, EachListenerHasItsOwnLineFromItsCreationOn)
{
    m_queue->pushNotification(KindNotification(1)); // nobody listens: dropped
    auto first = m_queue->createListener();
    m_queue->pushNotification(KindNotification(2));
    auto second = m_queue->createListener();
    m_queue->pushNotification(KindNotification(3));

    EXPECT_EQ(pop(*first), 2);
    EXPECT_EQ(pop(*second), 3);
    EXPECT_EQ(pop(*second), 0);
    EXPECT_EQ(pop(*first), 3);
    EXPECT_EQ(pop(*first), 0);
}

TEST_F(NotificationQueueTest, EntryAtItsExpiryStaysOneMillisecondOlderGoes)
{
    auto listener = m_queue->createListener();
    m_queue->pushNotification(KindNotification(1));
    advanceMs(500);
    m_queue->pushNotification(KindNotification(2));
    advanceMs(500); // the first is exactly 1000 ms old
    m_queue->pushNotification(KindNotification(3));
    EXPECT_FALSE(m_library.lines().contains("expired"));

    advanceMs(1); // the first is now 1001 ms old, the others younger
    EXPECT_EQ(pop(*listener), 2);
    EXPECT_EQ(
        m_library.lines().countContaining(
            "[AvuServices - Warning| Notification]: Removing 1 expired notification(s) from the queue."),
        1u);
    EXPECT_EQ(pop(*listener), 3);
}

TEST_F(NotificationQueueTest, ListenerIdsAreNeverReusedAndRemovalKeepsOtherLines)
{
    auto zero = m_queue->createListener();
    auto one = m_queue->createListener();
    m_queue->pushNotification(KindNotification(7));
    EXPECT_EQ(zero->getId(), 0u);
    EXPECT_EQ(one->getId(), 1u);
    zero.release();
    auto two = m_queue->createListener();
    EXPECT_EQ(two->getId(), 2u);
    EXPECT_EQ(pop(*one), 7);
    EXPECT_EQ(pop(*two), 0);
}

TEST_F(NotificationQueueTest, ListenerKeepsItsQueueAlive)
{
    auto listener = m_queue->createListener();
    m_queue->pushNotification(KindNotification(4));
    m_queue.release();
    EXPECT_EQ(pop(*listener), 4);
}

TEST_F(NotificationQueueTest, UnknownListenerIdGetsNothingThenAFillingLine)
{
    EXPECT_FALSE(m_queue->popNotification(42));
    m_queue->pushNotification(KindNotification(5));
    SmartPointer<KindNotification> popped = m_queue->popNotification(42);
    ASSERT_TRUE(popped);
    EXPECT_EQ(popped->kind, 5);
}

class RecordingPublisher final : public PlatformNotificationPublisher
{
public:
    RecordingPublisher(std::vector<std::string>& calls, std::string name)
        : m_calls(calls), m_name(std::move(name))
    {
    }
    void activate() override { m_calls.push_back("activate " + m_name); }
    void deactivate() override { m_calls.push_back("deactivate " + m_name); }
    void takeSubscribersFrom(PlatformNotificationPublisher* previous) override
    {
        m_calls.push_back("take " + m_name + " from " + static_cast<RecordingPublisher*>(previous)->m_name);
    }

private:
    std::vector<std::string>& m_calls;
    std::string m_name;
};

TEST(PlatformNotificationDispatcherTest, RegisterReplaceAndDestroy)
{
    LibraryScope library;
    std::vector<std::string> calls;
    RecordingPublisher a(calls, "a"), b(calls, "b"), c(calls, "c");
    {
        PlatformNotificationDispatcher dispatcher;
        dispatcher.logPublishers(LogLevel::Info);
        EXPECT_TRUE(library.lines().get().empty());

        dispatcher.registerPublisher(9, &a);
        EXPECT_EQ(calls, std::vector<std::string>{"activate a"});
        EXPECT_TRUE(library.lines().get().empty());

        dispatcher.registerPublisher(9, &b);
        dispatcher.registerPublisher(3, &c);
        EXPECT_EQ(dispatcher.getPublisher(9), &b);
        EXPECT_EQ(calls, (std::vector<std::string>{"activate a", "deactivate a", "take b from a",
                                                   "activate b", "activate c"}));
        EXPECT_TRUE(library.lines().contains("migrating subscribers to new publisher."));

        library.lines().clear();
        dispatcher.logPublishers(LogLevel::Info);
        EXPECT_EQ(library.lines().get(),
                  (std::vector<std::string>{
                      "[AvuServices - Info| Notification]: There is an event publisher for eventType: 3\n",
                      "[AvuServices - Info| Notification]: There is an event publisher for eventType: 9\n"}));
        calls.clear();
    }
    // Destruction deactivates in ascending event-type order and deletes nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"deactivate c", "deactivate b"}));
    calls.clear();
}

TEST(PlatformNotificationDispatcherTest, WithoutDefaultPublisherNothingIsActivated)
{
    LibraryScope library;
    AssertRecorder asserts;
    std::vector<std::string> calls;
    RecordingPublisher a(calls, "a");
    PlatformNotificationDispatcher& dispatcher =
        *InstancesManager::getInstancePointer()->getPlatformNotificationDispatcher();

    EXPECT_EQ(dispatcher.getPublisher(4), nullptr);
    EXPECT_EQ(AssertRecorder::count(), 1u);
    EXPECT_TRUE(library.lines().contains("Unexpected logic"));
    // The unknown type stayed unknown: a later registration is a first one.
    dispatcher.registerPublisher(4, &a);
    dispatcher.unregisterPublisher(4);
    EXPECT_EQ(dispatcher.getPublisher(4), &a);
    EXPECT_EQ(calls, std::vector<std::string>{"activate a"});
    EXPECT_TRUE(library.lines().contains("PlatformNotificationDispatcher: Unregistering a publisher"));
    dispatcher.setPublisher(4, nullptr); // leave nothing registered for the library's teardown
    calls.clear();
}

} // namespace
} // namespace avuservices
