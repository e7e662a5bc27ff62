#include "avuservices/core/facade.hpp"
#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/testSupport/servicesFake.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace avuservices
{
namespace
{

using testing::FakeReply;
using testing::FakeRequest;
using testing::jsonQuote;
using testing::ServicesFake;
using testing::text;

constexpr uint64_t kThreeHoursMs = 3ull * 60 * 60 * 1000;
constexpr uint64_t kPeriodMs = 144ull * 60 * 1000;

std::string ticketNumber(int n)
{
    return "renewed-ticket-" + std::to_string(n) + "-" + testing::ServicesFakeTest::kSecretMark;
}

// The library's jobs run on the test's thread against a steady clock the test moves; a session
// and a configuration with every switch on are stored directly, so that each renewal's timing
// counts from a known moment.
class Renewal : public testing::ServicesFakeTest
{
protected:
    Renewal() : ServicesFakeTest(true) {}

    void SetUp() override
    {
        ServicesFakeTest::SetUp();
        if (IsSkipped())
            return;
        // The transfers run in real time while the test moves the clock in small steps: the
        // engine's inactivity limit must not count those steps.
        const uint64_t timeoutMs = 24ull * 60 * 60 * 1000;
        InstancesManager::getInstancePointer()->getHttpInternalClient()->getEngine()->setOption(
            HTTPEngineConfiguration::Timeout, &timeoutMs);
        m_listener = authentication().createNotificationListener();
        configure(allSwitches());
    }
    void TearDown() override
    {
        m_listener.release();
        ServicesFakeTest::TearDown();
    }

    void configure(const std::vector<std::pair<std::string, bool>>& switches)
    {
        ConfigInfo configuration;
        ASSERT_TRUE(configuration.parseJson(JsonReader(String(configurationAnswer(switches).c_str()))));
        m_facade->getConfigurationClient()->setConfigInfo(configuration);
        m_facade->getConfigurationClient()->updateFeatureSwitches();
    }

    // A session valid for `validityMs` from now, with the first ticket.
    void signIn(uint64_t validityMs)
    {
        auto* session =
            AVU_NEW SessionInfo(PlayerCredentials(ticketNumber(0).c_str(), PlayerCredentials::OrviaPC));
        session->sessionId = kSessionId;
        session->ticket = ticketNumber(1).c_str();
        session->profileId = kProfileId;
        session->userId = kUserId;
        session->spaceId = kSpaceId;
        session->localExpiryMs = ClockSteady::getTimeMs() + validityMs;
        authentication().setSessionInfo(session);
        drain();
    }

    // The notifications since the last call: kind and time.
    std::vector<std::pair<int32_t, uint64_t>> drain()
    {
        std::vector<std::pair<int32_t, uint64_t>> notifications;
        while (SmartPointer<AuthenticationNotification> notification = m_listener->popNotification())
            notifications.emplace_back(notification->kind, notification->timeMs);
        return notifications;
    }

    // Runs what is due now, several passes, giving a request that would go out time to arrive.
    void runDueJobs()
    {
        for (int pass = 0; pass < 5; ++pass)
        {
            dispatchWhenExternal(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Moves the clock to `targetMs` (steady milliseconds).
    void advanceTo(uint64_t targetMs)
    {
        const uint64_t now = ClockSteady::getTimeMs();
        ASSERT_LE(now, targetMs);
        advanceMs(targetMs - now);
    }

    // Runs the jobs 20 ms and 1 ms before `dueMs`: a renewal due before then has sent its PUT
    // by the second pass (its request job waits 10 ms before it sends).
    void runUntilJustBefore(uint64_t dueMs)
    {
        advanceTo(dueMs - 20);
        runDueJobs();
        advanceTo(dueMs - 1);
        runDueJobs();
    }

    std::vector<FakeRequest> renewals() { return ServicesFake::get().records("PUT", kSessionsPath); }

    // Runs the jobs until a notification arrives; its kind and time.
    std::pair<int32_t, uint64_t> nextNotification()
    {
        std::vector<std::pair<int32_t, uint64_t>> seen;
        EXPECT_TRUE(pumpUntil(
            [&]
            {
                seen = drain();
                return !seen.empty();
            }));
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? std::pair<int32_t, uint64_t>{0, 0} : seen.front();
    }

    static FakeReply renewedAnswer(int n) { return {200, sessionAnswer(ticketNumber(n))}; }

    SmartPointer<AuthenticationListener> m_listener;
};

TEST_F(Renewal, AThreeHourSessionIsRenewedEvery144Minutes)
{
    ServicesFake::get().setReplies("PUT", kSessionsPath, {renewedAnswer(2), renewedAnswer(3)});
    signIn(kThreeHoursMs);
    const uint64_t start = ClockSteady::getTimeMs();
    authentication().startSessionExtension();

    // The first renewal comes 10 ms after 144 minutes, not before.
    advanceTo(start + kPeriodMs + 9);
    runDueJobs();
    EXPECT_TRUE(renewals().empty());
    advanceMs(1);
    const auto [kind, renewedAt] = nextNotification();
    EXPECT_EQ(kind, AuthenticationNotification::SessionExtended);
    std::vector<FakeRequest> sent = renewals();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Authorization"), "Avu_v1 t=" + ticketNumber(1));
    EXPECT_EQ(sent[0].header("Avu-SessionId"), kSessionId);
    EXPECT_EQ(sent[0].body, "{}");

    // The new ticket goes out with the next request; the due time of the login stays.
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(2));
    EXPECT_EQ(text(buildRequestHeaders(*m_facade)["Authorization"]), "Avu_v1 t=" + ticketNumber(2));
    EXPECT_EQ(authentication().getExtensionDueTimeMs(), start + kThreeHoursMs);

    // The next one 144 minutes after the renewal, without the 10 ms.
    advanceTo(renewedAt + kPeriodMs - 1);
    runDueJobs();
    EXPECT_EQ(renewals().size(), 1u);
    advanceMs(1);
    EXPECT_EQ(nextNotification().first, AuthenticationNotification::SessionExtended);
    sent = renewals();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].header("Authorization"), "Avu_v1 t=" + ticketNumber(2));
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(3));
    EXPECT_TRUE(authentication().getExtensionResult().isProcessing());
}

TEST_F(Renewal, AnErrorStatusKeepsTheSessionAndEndsTheRenewal)
{
    ServicesFake::get().setReply("PUT", kSessionsPath, {401, errorAnswer(3, 401)});
    signIn(kThreeHoursMs);
    const uint64_t start = ClockSteady::getTimeMs();
    authentication().startSessionExtension();
    advanceTo(start + kPeriodMs + 10);
    EXPECT_EQ(nextNotification().first, AuthenticationNotification::ExtensionFailed);
    const AsyncResult<int32_t> renewal = authentication().getExtensionResult();
    ASSERT_TRUE(pumpUntil([&] { return renewal.isFinal(); }));
    EXPECT_EQ(renewal.getError().code, 262) << text(renewal.getError().message);
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(1));

    drain();
    advanceMs(2 * kPeriodMs);
    runDueJobs();
    EXPECT_EQ(renewals().size(), 1u);
}

TEST_F(Renewal, NoTimeLeftRenewsOnceAfter10Ms)
{
    ServicesFake::get().setReply("PUT", kSessionsPath, renewedAnswer(2));
    signIn(0);
    authentication().startSessionExtension();
    advanceMs(9);
    runDueJobs();
    EXPECT_TRUE(renewals().empty());
    advanceMs(1);
    const AsyncResult<int32_t> renewal = authentication().getExtensionResult();
    ASSERT_TRUE(pumpUntil([&] { return renewal.isFinal(); }));
    EXPECT_TRUE(renewal.hasSucceeded());
    EXPECT_EQ(text(renewal.getError().message), "OK");
    EXPECT_EQ(renewals().size(), 1u);
    advanceMs(kPeriodMs);
    runDueJobs();
    EXPECT_EQ(renewals().size(), 1u);
}

TEST_F(Renewal, ASwitchTurnedOffEndsTheRenewalWithoutARequest)
{
    signIn(kThreeHoursMs);
    const uint64_t start = ClockSteady::getTimeMs();
    authentication().startSessionExtension();
    configure(allSwitches({"ExtendSession"}));
    advanceTo(start + kPeriodMs + 10);
    const AsyncResult<int32_t> renewal = authentication().getExtensionResult();
    ASSERT_TRUE(pumpUntil([&] { return renewal.isFinal(); }));
    EXPECT_EQ(renewal.getError().code, 2);
    EXPECT_EQ(text(renewal.getError().message),
              "ExtendSession feature/service shut down by feature switch. Skipping the request.");
    EXPECT_TRUE(renewals().empty());

    // With the switch off no renewal starts at all; Everything off likewise.
    for (const char* off : {"ExtendSession", "Everything"})
    {
        configure(allSwitches({off}));
        authentication().startSessionExtension();
        EXPECT_TRUE(authentication().getExtensionResult().sharesStateWith(renewal)) << off;
    }
}

TEST_F(Renewal, AnUnreadableAnswerKeepsTheSessionUntilTheNextPeriod)
{
    ServicesFake::get().setReplies(
        "PUT", kSessionsPath, {{200, "not json"}, {200, "[]"}, {200, sessionAnswer("")}, renewedAnswer(2)});
    signIn(kThreeHoursMs);
    const uint64_t start = ClockSteady::getTimeMs();
    authentication().startSessionExtension();
    advanceTo(start + kPeriodMs + 10);
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        const auto [kind, at] = nextNotification();
        EXPECT_EQ(kind, AuthenticationNotification::ExtensionFailed) << cycle;
        EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(1));
        advanceTo(at + kPeriodMs);
    }
    EXPECT_EQ(nextNotification().first, AuthenticationNotification::SessionExtended);
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(2));
    EXPECT_EQ(renewals().size(), 4u);
}

// A login session of a second, shorter than the floor (60 s by default): waiting one period would
// leave the player logged out for most of a minute. It is renewed at once (10 ms after the
// renewal starts); the three-hour session the server answers keeps the player logged in twelve
// seconds on, and the next renewal comes a floor after the first.
TEST_F(Renewal, ASessionShorterThanTheFloorIsRenewedAtOnce)
{
    ServicesFake::get().setReplies("PUT", kSessionsPath, {renewedAnswer(2), renewedAnswer(3)});
    signIn(1000);
    const uint64_t start = ClockSteady::getTimeMs();
    authentication().startSessionExtension();
    advanceMs(9);
    runDueJobs();
    EXPECT_TRUE(renewals().empty());
    advanceMs(1);
    const auto [kind, renewedAt] = nextNotification();
    EXPECT_EQ(kind, AuthenticationNotification::SessionExtended);
    ASSERT_EQ(renewals().size(), 1u);
    EXPECT_EQ(renewals()[0].header("Authorization"), "Avu_v1 t=" + ticketNumber(1));

    advanceTo(start + 12000);
    runDueJobs();
    EXPECT_TRUE(authentication().hasValidSessionInfo());
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(2));
    EXPECT_EQ(renewals().size(), 1u);
    runUntilJustBefore(renewedAt + kDefaultSessionRenewalFloorMs);
    EXPECT_EQ(renewals().size(), 1u);
    advanceMs(1);
    EXPECT_EQ(nextNotification().first, AuthenticationNotification::SessionExtended);
    EXPECT_EQ(renewals().size(), 2u);
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(3));
}

// A server that gives sessions of one second every time: after the renewal at once, the renewal
// waits the floor between two requests, and the session each answer brings does not shorten it.
TEST_F(Renewal, ASessionOfASecondIsRenewedNoMoreOftenThanTheFloor)
{
    const std::string oneSecond = "2026-05-01T00:00:01";
    ServicesFake::get().setReplies("PUT", kSessionsPath,
                                   {{200, sessionAnswer(ticketNumber(2), oneSecond)},
                                    {200, sessionAnswer(ticketNumber(3), oneSecond)},
                                    {200, sessionAnswer(ticketNumber(4), oneSecond)}});
    signIn(1000);
    const uint64_t start = ClockSteady::getTimeMs();
    authentication().startSessionExtension();
    advanceTo(start + 10);
    const auto [kind, renewedAt] = nextNotification();
    EXPECT_EQ(kind, AuthenticationNotification::SessionExtended);
    EXPECT_LT(renewedAt, start + 1000) << "renewed before the login's session ran out";
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(2));

    // Ten seconds pass without another request (the lifetime alone would have asked ten times).
    for (int second = 1; second <= 10; ++second)
    {
        advanceTo(renewedAt + second * 1000ull);
        runDueJobs();
    }
    EXPECT_EQ(renewals().size(), 1u);
    runUntilJustBefore(renewedAt + kDefaultSessionRenewalFloorMs);
    EXPECT_EQ(renewals().size(), 1u);
    advanceMs(1);
    const auto [secondKind, secondAt] = nextNotification();
    EXPECT_EQ(secondKind, AuthenticationNotification::SessionExtended);
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(3));

    runUntilJustBefore(secondAt + kDefaultSessionRenewalFloorMs);
    EXPECT_EQ(renewals().size(), 2u);
    advanceMs(1);
    EXPECT_EQ(nextNotification().first, AuthenticationNotification::SessionExtended);
    EXPECT_EQ(renewals().size(), 3u);
}

// Unreadable answers in a row each double the wait, from the floor up to an hour; the first
// answer read brings the wait back to the floor.
TEST_F(Renewal, UnreadableAnswersInARowBackOffUntilOneIsRead)
{
    constexpr uint64_t kSecond = 1000;
    const uint64_t waits[] = {120 * kSecond,  240 * kSecond,  480 * kSecond, 960 * kSecond,
                              1920 * kSecond, 3600 * kSecond, 3600 * kSecond};
    std::vector<FakeReply> replies(std::size(waits), FakeReply{200, "<html>busy</html>"});
    replies.push_back(renewedAnswer(2));
    replies.push_back(renewedAnswer(3));
    ServicesFake::get().setReplies("PUT", kSessionsPath, replies);
    signIn(1000);
    authentication().startSessionExtension();
    advanceMs(kDefaultSessionRenewalFloorMs + 10);
    auto [kind, at] = nextNotification();
    EXPECT_EQ(kind, AuthenticationNotification::ExtensionFailed);
    size_t sent = 1;
    for (const uint64_t wait : waits)
    {
        SCOPED_TRACE(wait);
        runUntilJustBefore(at + wait);
        EXPECT_EQ(renewals().size(), sent);
        advanceMs(1);
        std::tie(kind, at) = nextNotification();
        EXPECT_EQ(renewals().size(), ++sent);
    }
    EXPECT_EQ(kind, AuthenticationNotification::SessionExtended);
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(2));
    runUntilJustBefore(at + kDefaultSessionRenewalFloorMs);
    EXPECT_EQ(renewals().size(), sent);
    advanceMs(1);
    EXPECT_EQ(nextNotification().first, AuthenticationNotification::SessionExtended);
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(3));
}

// A renewal answer for another profile or user is no answer to this session's renewal: the
// stored session stays (kind 4) and the next cycle asks again.
TEST_F(Renewal, ASessionOfAnotherPlayerIsNotStored)
{
    const std::string otherProfile = "7b7b7b7b-9999-2222-3333-444444444444";
    const std::string otherUser = "9c9c9c9c-9999-2222-3333-444444444444";
    ServicesFake::get().setReplies(
        "PUT", kSessionsPath,
        {{200, sessionAnswerWith(ticketNumber(2), "profileId", jsonQuote(otherProfile))},
         {200, sessionAnswerWith(ticketNumber(3), "userId", jsonQuote(otherUser))},
         renewedAnswer(4)});
    signIn(kThreeHoursMs);
    const uint64_t start = ClockSteady::getTimeMs();
    authentication().startSessionExtension();
    advanceTo(start + kPeriodMs + 10);
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        const auto [kind, at] = nextNotification();
        EXPECT_EQ(kind, AuthenticationNotification::ExtensionFailed) << cycle;
        EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(1));
        EXPECT_EQ(text(authentication().getSessionInfo()->profileId), kProfileId);
        advanceTo(at + kPeriodMs);
    }
    EXPECT_EQ(nextNotification().first, AuthenticationNotification::SessionExtended);
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), ticketNumber(4));
    EXPECT_TRUE(m_library->lines().contains(
        "The session renewal answered a session of another player (profile " + otherProfile));
}

// The floor is a start-up setting.
class RenewalWithAShortFloor : public Renewal
{
protected:
    RenewalWithAShortFloor() { m_sessionRenewalFloorMs = 5000; }
};

// A six-second session outlives the five-second floor: its first renewal waits the floor (the
// default floor would have renewed it at once).
TEST_F(RenewalWithAShortFloor, TheFloorComesFromTheStartUp)
{
    ServicesFake::get().setReply("PUT", kSessionsPath, renewedAnswer(2));
    signIn(6000);
    const uint64_t start = ClockSteady::getTimeMs();
    authentication().startSessionExtension();
    runUntilJustBefore(start + 5010);
    EXPECT_TRUE(renewals().empty());
    advanceMs(1);
    EXPECT_EQ(nextNotification().first, AuthenticationNotification::SessionExtended);
}

} // namespace
} // namespace avuservices
