// The game program against the online-services fake: a player joins the front end at once, its
// user signed in to the platform client stand-in, and logs in to the services the program is
// pointed at. A services server that stalls or cuts its answer leaves the player offline and the
// program running to its last frame and its clean end.

#include "GameTree.hpp"

#include "avuservices/testSupport/servicesFake.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace
{
using avuservices::testing::FakeReply;
using avuservices::testing::FakeRequest;
using avuservices::testing::HttpTestServers;
using avuservices::testing::ServicesFake;
using GameTests::fLinesWith;
using GameTests::tGameTree;

// Only the fake and its canned answers: the library runs in the program, not here.
class GameOnline : public avuservices::testing::ServicesFakeTest
{
protected:
    void SetUp() override
    {
        if (!ServicesFake::get().ready())
        {
            GTEST_SKIP() << "no openssl or python3 to run the services fake";
        }
        ServicesFake::get().reset();
    }
    void TearDown() override {}

    static std::string fSearchPath()
    {
        return std::string("/v1/spaces/") + kSpaceId + "/entities?tags=tag1&offset=0&limit=10";
    }

    // A player joining at once, the services the fake, their certificate authority the fake's.
    static std::string fOnlineOptions()
    {
        return "Debug_Players_JoinWithoutInput = 1\n"
               "Debug_Log_Flags_Client = 1\n"
               "Avuservices_ApplicationId = \"" +
               std::string(kApplicationId) +
               "\"\n"
               "Avuservices_SpaceId = \"" +
               kSpaceId +
               "\"\n"
               "Avuservices_ServicesHostName = \"" +
               ServicesFake::get().host() +
               "\"\n"
               "Avuservices_CertificateAuthorityFile = \"" +
               HttpTestServers::get().authorityFile() + "\"\n";
    }

    // The sample tree staying in its front end, pointed at the fake, a player joining at once,
    // its frames at the machine's pace (1/60 s each at most) for as long as it takes: `until` sets
    // when the run is asked to end (a termination request, which the program takes in order), on
    // what the test waits for, however long a loaded machine takes to bring it.
    TestSupport::tChildResult fRun(const std::function<void(TestSupport::tChildRun&)>& until) const
    {
        const tGameTree tree;
        tree.fCopySampleTreeStayingInTheFrontEnd();
        tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
        tree.fWrite("online.ini", fOnlineOptions());
        TestSupport::tChildRun run = tree.fProgramRun(
            {"--headless"}, {"GAVROLT_HEADLESS_CLOSE_FRAMES=100000", "GAVROLT_ORVIA_ACCOUNT_ID=account-1",
                             "GAVROLT_ORVIA_TICKET=" + secret("orvia-ticket")});
        until(run);
        return TestSupport::fRunChild(run);
    }
    // Until the program's log has the text.
    TestSupport::tChildResult fRunUntilItLogs(const std::string& text) const
    {
        return fRun(
            [&](TestSupport::tChildRun& run)
            {
                run.mSignalWhen = text;
                run.mSignal = SIGTERM;
            });
    }
    // Until the fake has had the request, for a request the program logs nothing of.
    TestSupport::tChildResult fRunUntilTheFakeHas(const std::string& method, const std::string& path) const
    {
        return fRun(
            [&](TestSupport::tChildRun& run)
            {
                run.mWhileRunning = [&](pid_t pid)
                {
                    // A program that ends is not reaped before this returns: a look that leaves it
                    // to be reaped tells whether it ended without the request.
                    const auto fRunning = [pid]
                    {
                        siginfo_t ended{};
                        return ::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) ==
                                   0 &&
                               ended.si_pid == 0;
                    };
                    while (fRunning() && ServicesFake::get().records(method, path).empty() &&
                           TestSupport::tTestClock::now() < TestSupport::fTestDeadline())
                    {
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                    ::kill(pid, SIGTERM);
                };
            });
    }

    // The proving level played headless by a player who joins at once, online against the fake,
    // its script ending the match with a win. Its frames come at the machine's pace, as a person
    // plays (1/60 s each at most), or as fast as they are made. A fast match can end before the
    // events client's set-up after the login has fetched its configuration (the tags it may send):
    // the logout then waits for that set-up, at most 5 s, before it sends the match's events.
    // Without the platform client the player never logs in.
    TestSupport::tChildResult fPlayTheProvingLevel(bool fast = false, bool platformClient = true) const
    {
        const tGameTree tree;
        std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), std::filesystem::copy_options::recursive);
        tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
        tree.fWrite("online.ini", fOnlineOptions() + "Gameplay_Vehicle_ExpireTime = 2\n");
        std::vector<std::string> arguments = {"--headless", "--level", "proving_level"};
        if (fast)
        {
            arguments.push_back("--fast");
        }
        std::vector<std::string> environment = {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"};
        if (platformClient)
        {
            environment.push_back("GAVROLT_ORVIA_ACCOUNT_ID=account-1");
            environment.push_back("GAVROLT_ORVIA_TICKET=" + secret("orvia-ticket"));
        }
        return tree.fRunWith(arguments, environment);
    }

    static std::string fWallPath() { return std::string("/v1/profiles/") + kProfileId + "/wall"; }

    // The answers of a login whose events are set up (sent every `sendPeriod` seconds, the game's
    // result and wallet transactions among their tags), and of the wall posts.
    static void fAnswerAMatch(int sendPeriod = 1)
    {
        answerLogin(sessionAnswer(secret("session-ticket")), configurationAnswer(allSwitches({}, true)));
        ServicesFake::get().setReply("GET", std::string("/v1/populations?spaceIds=") + kSpaceId,
                                     {200, R"({"populations":[]})"});
        ServicesFake::get().setReply("GET", std::string("/v2/spaces/") + kSpaceId + "/configs/events",
                                     {200, R"({"config":{"sendPeriodSeconds":)" + std::to_string(sendPeriod) +
                                               R"(,"tags":["custom.gameResult",)"
                                               R"("custom.walletTransaction"]}})"});
        ServicesFake::get().setReply("POST", "/v2/events", {200, ""});
        ServicesFake::get().setReply("POST", fWallPath(), {200, fStoredPost()});
    }

    // The services' answer to a post they stored (the library reads the post back from it).
    static std::string fStoredPost()
    {
        return std::string(R"({"post":{"id":"p1","from":{"id":")") + kProfileId + R"("},"to":{"id":")" +
               kProfileId +
               R"("},"type":"status","subtype":"Hero","message":"SocialFeed_CampaignLevelComplete"}})";
    }

    // The bodies of every batch of events the fake received, one after the other.
    static std::string fEventsSent()
    {
        std::string sent;
        for (const FakeRequest& batch : ServicesFake::get().records("POST", "/v2/events"))
        {
            sent += batch.body;
        }
        return sent;
    }

    static void fExpectCleanEnd(const TestSupport::tChildResult& result)
    {
        EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"Gavrolt: Dellquist stopped after"}), 1) << result.mErrors;
        EXPECT_EQ(result.mErrors.find(kSecretMark), std::string::npos) << "a secret was written out";
    }
};

TEST_F(GameOnline, ASignedInPlayerIsOnlineAndTakesTheWebBackendAddressFromTheSpace)
{
    answerLogin(sessionAnswer(secret("session-ticket")));
    const std::string entity =
        std::string(R"({"entityId":"e1e1e1e1-1111-2222-3333-444444444444","profileId":")") + kProfileId +
        R"(","spaceId":")" + kSpaceId +
        R"(","type":"config","name":"loadbalancerUrl","tags":["tag1"],)"
        R"("obj":{"appServUrl":"https://127.0.0.1:9/backend"},"revision":1})";
    ServicesFake::get().setReply("GET", fSearchPath(),
                                 {200, R"({"entities":[)" + entity + R"(],"total":1})"});

    const TestSupport::tChildResult result =
        fRunUntilItLogs("the web backend's address came from the services");
    fExpectCleanEnd(result);
    EXPECT_EQ(fLinesWith(result.mErrors, {"online services: player", "is online"}), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"is offline"}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"the web backend's address came from the services"}), 1)
        << result.mErrors;

    // One login, then the one search of the space.
    EXPECT_EQ(ServicesFake::get().records("POST", kSessionsPath).size(), 1u);
    EXPECT_EQ(ServicesFake::get().records("GET", fSearchPath()).size(), 1u);
}

// The session request's answer stalls past the run's own limit, or ends half-way: no session,
// no search, and the program ends cleanly when asked to, as it would have.
TEST_F(GameOnline, AServerThatStallsOrCutsLeavesThePlayerOfflineAndTheGameRunning)
{
    for (const char* fault : {"stall", "cut", "drop"})
    {
        SCOPED_TRACE(fault);
        ServicesFake::get().reset();
        answerLogin(sessionAnswer(secret("session-ticket")));
        ServicesFake::get().setReply("POST", kSessionsPath,
                                     FakeReply(200, sessionAnswer(secret("session-ticket")), fault, 0, 600));
        // A stalled answer leaves nothing in the log to wait for: the run ends once the request is
        // there.
        const TestSupport::tChildResult result = std::string(fault) == "stall"
                                                     ? fRunUntilTheFakeHas("POST", kSessionsPath)
                                                     : fRunUntilItLogs("online services: player");
        fExpectCleanEnd(result);
        EXPECT_EQ(fLinesWith(result.mErrors, {"is online"}), 0) << result.mErrors;
        // A stalled answer is still awaited as the program ends; a cut one failed the login.
        EXPECT_EQ(fLinesWith(result.mErrors, {"online services: player", "is offline"}),
                  std::string(fault) == "stall" ? 0 : 1)
            << result.mErrors;
        EXPECT_FALSE(ServicesFake::get().records("POST", kSessionsPath).empty());
        EXPECT_TRUE(ServicesFake::get().records("GET", fSearchPath()).empty());
    }
}

// A won match online, its frames as fast as they are made, so that it ends while the login is
// still under way (its session valid or not yet, its configuration still to come) and the wall
// post waits for it: the match's end reaches the services. Its first medal on the
// level (bronze: the sample scoring's defence gold for both goals complete, aggression bronze
// without a kill, profit silver with nothing earned, 3 + 1 + 2 short of silver's 8) is posted
// to the player's own wall ("Hero",
// "SocialFeed_CampaignLevelComplete" with the medal and the level), and the telemetry that the
// player's events client sends (each second, and as the player logs out at the program's end)
// carries the match's "gameResult" and the award's wallet transaction ("Vector_Award"); the
// logout comes last, once. No secret is written out.
TEST_F(GameOnline, AWonMatchReachesTheServicesAsAWallPostAndItsTelemetry)
{
    fAnswerAMatch();
    const TestSupport::tChildResult result = fPlayTheProvingLevel(true);
    fExpectCleanEnd(result);
    EXPECT_TRUE(result.mOutput.starts_with("won ")) << result.mOutput << result.mErrors;
    // What the library asked, in order, for a failure's message.
    std::string asked;
    for (const FakeRequest& request : ServicesFake::get().records())
    {
        asked += request.method + " " + request.path + "\n";
    }
    const std::vector<FakeRequest> posts = ServicesFake::get().records("POST", fWallPath());
    ASSERT_EQ(posts.size(), 1u) << result.mErrors;
    EXPECT_EQ(posts[0].body, R"({"message":"SocialFeed_CampaignLevelComplete","subtype":"Hero",)"
                             R"("obj":{"MedalName":"Bronze","LevelName":"proving_level"}})");
    const std::string sent = fEventsSent();
    EXPECT_NE(sent.find("gameResult"), std::string::npos) << sent << asked << result.mErrors;
    EXPECT_NE(sent.find("Vector_Award"), std::string::npos) << sent;
    const std::vector<FakeRequest> all = ServicesFake::get().records();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().method + " " + all.back().path, std::string("DELETE ") + kSessionsPath);
    EXPECT_EQ(ServicesFake::get().records("DELETE", kSessionsPath).size(), 1u);
    EXPECT_EQ(fLinesWith(result.mErrors, {"within 5000 ms"}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"'s wall post "}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"'s telemetry ("}), 0) << result.mErrors;
}

// A fast match whose login is answered 3 s late: its medal, posted as the match ends, most often
// before the session exists, waits for the login's end. With the session it is sent once, as it
// was made; when the login is refused the player's log says it was not sent. A post made after
// the login's answer (on a machine slow enough to play the match for 3 s) goes as any other: sent
// with the session, failed at once without one ("not logged in"); the log says it was not sent
// either way. The log tells which: the match's end line comes before the player's
// "online"/"offline" line when the post was made first. The match's telemetry, made before the session too,
// waits for it in the event client: sent with the session, and said lost (once) when the login is refused.
TEST_F(GameOnline, AWallPostMadeBeforeTheSessionWaitsForTheLogin)
{
    const std::string session = sessionAnswer(secret("session-ticket"));
    const struct
    {
        const char* mWhat;
        FakeReply mSession;
        bool mLoggedIn;
    } cases[] = {
        {"late session", FakeReply(200, session, "", 3000), true},
        {"late refusal", FakeReply(401, errorAnswer(1, 401), "", 3000), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ServicesFake::get().reset();
        fAnswerAMatch();
        ServicesFake::get().setReply("POST", kSessionsPath, c.mSession);
        const TestSupport::tChildResult result = fPlayTheProvingLevel(true);
        fExpectCleanEnd(result);
        EXPECT_TRUE(result.mOutput.starts_with("won ")) << result.mOutput << result.mErrors;
        const std::size_t matchEnd = result.mErrors.find("Match end: ");
        ASSERT_NE(matchEnd, std::string::npos) << result.mErrors;
        const bool postedFirst =
            matchEnd < std::min(result.mErrors.find(" is online"), result.mErrors.find(" is offline"));
        SCOPED_TRACE(postedFirst ? "posted before the login's end" : "posted after the login's end");

        const std::vector<FakeRequest> posts = ServicesFake::get().records("POST", fWallPath());
        ASSERT_EQ(posts.size(), c.mLoggedIn ? 1u : 0u) << result.mErrors;
        if (c.mLoggedIn)
        {
            EXPECT_EQ(posts[0].body, R"({"message":"SocialFeed_CampaignLevelComplete","subtype":"Hero",)"
                                     R"("obj":{"MedalName":"Bronze","LevelName":"proving_level"}})");
            EXPECT_GT(posts[0].arrived, ServicesFake::get().records("POST", kSessionsPath).at(0).answered);
            const std::vector<FakeRequest> all = ServicesFake::get().records();
            EXPECT_EQ(all.back().method + " " + all.back().path, std::string("DELETE ") + kSessionsPath);
        }
        // Held and failed with the login ("no session"), or failed at once after it.
        EXPECT_EQ(fLinesWith(result.mErrors, {"wall post SocialFeed_CampaignLevelComplete was not sent: "}),
                  c.mLoggedIn ? 0 : 1)
            << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"'s wall post "}), c.mLoggedIn ? 0 : 1) << result.mErrors;
        EXPECT_EQ(fEventsSent().find("gameResult") != std::string::npos, c.mLoggedIn) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"'s telemetry (", "events) was not sent: no session"}),
                  c.mLoggedIn ? 0 : 1)
            << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"within 5000 ms"}), 0) << result.mErrors;
    }
}

// A match played without the platform client: no login is asked for, so the medal's post and
// the match's telemetry cannot reach the services. The player's log says so, once each, as the
// post is made and as the program ends; nothing reaches the services. Before, both were lost
// without a word.
TEST_F(GameOnline, AMatchWithNoLoginSaysItsPostAndTelemetryWereNotSent)
{
    fAnswerAMatch();
    const TestSupport::tChildResult result = fPlayTheProvingLevel(true, false);
    fExpectCleanEnd(result);
    EXPECT_TRUE(result.mOutput.starts_with("won ")) << result.mOutput << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors,
                         {"online services: player", "'s wall post SocialFeed_CampaignLevelComplete "
                                                     "was not sent: not logged in to the services"}),
              1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors,
                         {"online services: player", "'s telemetry (", "events) was not sent: no session"}),
              1)
        << result.mErrors;
    EXPECT_TRUE(ServicesFake::get().records().empty());
}

// The program's end waits for the wall post and then for the logout, at most 5 s each: an answer
// that stalls, is cut, is dropped, ends before the length it gives, runs past it or claims a huge
// one leaves the program ending as it would have (a wait that ran out says so), the telemetry
// sent where the library still counts its user online (the logout sends it before its own
// request), and no secret written out.
struct tMisbehaviour
{
    const char* mWhat;
    std::string mMethod;
    std::string mPath;
    FakeReply mReply;
    // The line the wait leaves, or none.
    const char* mWaitLine;
    // Whether the logout still sends the telemetry: not once an answer was refused as too large
    // (the library then counts its user offline and keeps the events).
    bool mTelemetry = true;
};

class GameOnlineMisbehaving : public GameOnline
{
protected:
    void fPlayAgainst(const std::vector<tMisbehaviour>& cases) const
    {
        for (const tMisbehaviour& c : cases)
        {
            SCOPED_TRACE(c.mWhat);
            ServicesFake::get().reset();
            // Only the logout sends the events: a periodic send between the game's result and
            // the post's refusal would send them whatever the answer did.
            fAnswerAMatch(3600);
            ServicesFake::get().setReply(c.mMethod, c.mPath, c.mReply);
            const TestSupport::tChildResult result = fPlayTheProvingLevel();
            fExpectCleanEnd(result);
            EXPECT_TRUE(result.mOutput.starts_with("won ")) << result.mOutput;
            EXPECT_EQ(fLinesWith(result.mErrors, {"within 5000 ms"}), c.mWaitLine != nullptr ? 1 : 0)
                << result.mErrors;
            if (c.mWaitLine != nullptr)
            {
                EXPECT_EQ(fLinesWith(result.mErrors, {c.mWaitLine}), 1) << result.mErrors;
            }
            // A dropped post is tried again.
            EXPECT_FALSE(ServicesFake::get().records("POST", fWallPath()).empty());
            EXPECT_EQ(fEventsSent().find("gameResult") != std::string::npos, c.mTelemetry) << result.mErrors;
        }
    }
};

TEST_F(GameOnlineMisbehaving, ALogoutThatStallsOrIsCutLeavesTheProgramEndingInTime)
{
    fPlayAgainst({
        {"stalled logout", "DELETE", kSessionsPath, FakeReply(200, "{}", "stall", 0, 600),
         "logout did not end"},
        {"cut logout", "DELETE", kSessionsPath, FakeReply(200, R"({"a":1})", "cut"), nullptr},
    });
}

TEST_F(GameOnlineMisbehaving, AWallPostsBadAnswerLeavesTheProgramEndingInTime)
{
    fPlayAgainst({
        {"stalled post", "POST", fWallPath(), FakeReply(200, R"({"a":1})", "stall", 0, 600),
         "wall posts got no answer"},
        {"dropped post", "POST", fWallPath(), FakeReply(200, "{}", "drop"), nullptr},
        {"post that ends before its length", "POST", fWallPath(), FakeReply(200, R"({"a":1})", "", 0, 5, 40),
         "wall posts got no answer"},
        {"post longer than its length", "POST", fWallPath(), FakeReply(200, R"({"a":1})", "", 0, 5, 3),
         nullptr},
        {"oversized post", "POST", fWallPath(), FakeReply(200, "{}", "oversized"), nullptr, false},
    });
}
} // namespace
