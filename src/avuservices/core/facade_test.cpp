/*
 * Checks a facade's life against the library instance: made too early, registered, invalidated by
 * the application or by shutdown, and deleted before or after the library. A LibraryScope keeps
 * the library up during a test, while an AssertRecorder counts reported assertions, so misuse is
 * checked by how far that count moves. The recorded log lines then tell which report it was.
 * Facades declared after the scope are destroyed before it, unless the test ends the library
 * early.
 */
#include "avuservices/core/facade.hpp"

#include "avuservices/core/facadesManager.hpp"
#include "avuservices/core/instancesManager.hpp"
#include "avuservices/notifications/platformNotificationDispatcher.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::LogLines;
using testing::RecordingOutput;

// getEventClient reports under the name of the shared getClient, so the expected text does not
// hold the getter's own name.
const char kInvalidated[] = "avuservices::Facade::getClient: The invalidate() method has been called. The "
                            "facade cannot be used anymore. "
                            "Delete it!";

TEST(Facade, MadeBeforeInitializeIsInvalid)
{
    AssertRecorder asserts;
    auto facade = std::make_unique<Facade>();
    EXPECT_FALSE(facade->isValid());
    const size_t afterConstruction = AssertRecorder::count(); // the missing instance is reported
    EXPECT_EQ(facade->getAuthenticationClient(), nullptr);
    // A getter on an invalid facade reports once and returns null. The baseline is taken after
    // construction because construction without an instance already reports.
    EXPECT_EQ(AssertRecorder::count(), afterConstruction + 1);
    facade.reset();
    EXPECT_GT(AssertRecorder::count(), afterConstruction + 1); // deleted with no instance
}

TEST(Facade, RegistrationIsCheckedAndDispatcherIsShared)
{
    LibraryScope library;
    AssertRecorder asserts;
    FacadesManager& manager = *InstancesManager::getInstancePointer()->getFacadesManager();
    Facade first;
    Facade second;
    ASSERT_TRUE(first.isValid());
    EXPECT_TRUE(library.lines().contains("Facade is created."));

    EXPECT_FALSE(manager.registerFacade(&first));
    EXPECT_TRUE(library.lines().contains("This facade has already been registered."));
    int notAFacade = 0;
    // The manager only searches its list for this address and never follows it, so the address of
    // an int can stand for a facade that was never registered.
    EXPECT_FALSE(manager.unregisterFacade(reinterpret_cast<Facade*>(&notAFacade)));
    EXPECT_TRUE(library.lines().contains("This facade has not been registred."));
    EXPECT_FALSE(manager.registerFacade(nullptr));
    // One report each for the duplicate, the unknown address and the null pointer: 1 + 1 + 1 = 3.
    // The same total at the end shows that the valid calls in between reported nothing.
    EXPECT_EQ(AssertRecorder::count(), 3u);

    EXPECT_NE(first.getPlatformNotificationDispatcher(), nullptr);
    EXPECT_EQ(first.getPlatformNotificationDispatcher(), second.getPlatformNotificationDispatcher());
    // Clients are made once per facade.
    EXPECT_EQ(first.getUserClient(), first.getUserClient());
    EXPECT_NE(first.getUserClient(), static_cast<UserClient*>(nullptr));
    EXPECT_NE(static_cast<void*>(first.getUserClient()), static_cast<void*>(second.getUserClient()));
    EXPECT_EQ(first.getConfigurationClient()->getApplicationId(),
              InstancesManager::getInstancePointer()->getApplicationId());
    EXPECT_EQ(AssertRecorder::count(), 3u);
}

TEST(Facade, ShutdownInvalidatesEveryFacadeButKeepsItsWebSocketClient)
{
    LogLines lines; // outlives the library scope
    AssertRecorder asserts;
    std::optional<LibraryScope> library;
    library.emplace();
    library->log().setOutput(AVU_NEW RecordingOutput(lines));
    // Both outlive the library: deleting them afterwards is reported and still frees them.
    auto first = std::make_unique<Facade>();
    Facade second;
    // Fetched while the facade is valid, to be compared with what the getter returns after
    // shutdown.
    WebSocketClient* socket = second.getWebSocketClient();
    ASSERT_NE(second.getUserClient(), nullptr);
    const size_t before = AssertRecorder::count();

    library.reset();
    EXPECT_EQ(lines.countContaining("Invalidating facade."), 2u);
    EXPECT_TRUE(lines.contains("Entering FacadesManager destructor"));
    EXPECT_FALSE(first->isValid());
    EXPECT_FALSE(second.isValid());
    EXPECT_EQ(AssertRecorder::count(), before);

    EXPECT_EQ(second.getWebSocketClient(), socket);
    EXPECT_EQ(second.getUserClient(), nullptr);
    // Both getters report misuse, although the first still returns its client: before + 1 + 1.
    EXPECT_EQ(AssertRecorder::count(), before + 2);
}

TEST(Facade, InvalidatedCheckNamesTheOperation)
{
    LibraryScope library;
    AssertRecorder asserts;
    Facade facade;
    facade.invalidate();
    EXPECT_EQ(facade.getEventClient(), nullptr);
    EXPECT_TRUE(library.lines().contains(kInvalidated));
    // The dispatcher belongs to the instance, not to the facade, so an invalid facade still
    // returns it, but reports the call under this method's own name.
    EXPECT_NE(facade.getPlatformNotificationDispatcher(), nullptr);
    EXPECT_TRUE(
        library.lines().contains("avuservices::Facade::getPlatformNotificationDispatcher: The invalidate()"));
}

TEST(Facade, InvalidatedByTheApplicationStillLeavesTheManagerWhenDeleted)
{
    LibraryScope library;
    AssertRecorder asserts;
    FacadesManager& manager = *InstancesManager::getInstancePointer()->getFacadesManager();
    auto facade = std::make_unique<Facade>();
    Facade* const address = facade.get();
    facade->invalidate();
    facade.reset();
    // Still listed, the deleted facade would be invalidated again by the shutdown below. The
    // manager only compares the address here.
    EXPECT_FALSE(manager.unregisterFacade(address));
    EXPECT_TRUE(library.lines().contains("This facade has not been registred."));
    EXPECT_FALSE(library.lines().contains("Failed to unregister this facade"));
}

TEST(Facade, TwoThreadsAskingAtOnceGetOneClient)
{
    LibraryScope library;
    // A new facade in each round means that its client does not exist yet, so the two threads
    // compete for a first creation 20 times.
    for (int round = 0; round < 20; ++round)
    {
        Facade facade;
        MessagingClient* seen[2] = {nullptr, nullptr};
        std::thread other([&] { seen[1] = facade.getMessagingClient(); });
        seen[0] = facade.getMessagingClient();
        // The join must come before the reads: it makes the other thread's write to seen[1]
        // visible here.
        other.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
    }
}

} // namespace
} // namespace avuservices
