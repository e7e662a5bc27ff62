// The game program against the online-services fake: a player joins the front end at once, its
// user signed in to the platform client stand-in, and logs in to the services the program is
// pointed at. A services server that stalls or cuts its answer leaves the player offline and the
// program running to its last frame and its clean end.

#include "GameTree.hpp"

#include "avuservices/testSupport/servicesFake.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using avuservices::testing::FakeReply;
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

    // The sample tree staying in its front end, pointed at the fake, a player joining at once;
    // the run's frames at the machine's pace (1/60 s each at most).
    TestSupport::tChildResult fRun(unsigned frames) const
    {
        const tGameTree tree;
        tree.fCopySampleTreeStayingInTheFrontEnd();
        tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
        tree.fWrite("online.ini", "Debug_Players_JoinWithoutInput = 1\n"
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
                                      HttpTestServers::get().authorityFile() + "\"\n");
        return tree.fRun({"GAVROLT_HEADLESS_CLOSE_FRAMES=" + std::to_string(frames),
                          "GAVROLT_ORVIA_ACCOUNT_ID=account-1",
                          "GAVROLT_ORVIA_TICKET=" + secret("orvia-ticket")});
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

    const TestSupport::tChildResult result = fRun(480);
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
// no search, and the program ends after its frames as it would have.
TEST_F(GameOnline, AServerThatStallsOrCutsLeavesThePlayerOfflineAndTheGameRunning)
{
    for (const char* fault : {"stall", "cut", "drop"})
    {
        SCOPED_TRACE(fault);
        ServicesFake::get().reset();
        answerLogin(sessionAnswer(secret("session-ticket")));
        ServicesFake::get().setReply("POST", kSessionsPath,
                                     FakeReply(200, sessionAnswer(secret("session-ticket")), fault, 0, 600));
        const TestSupport::tChildResult result = fRun(240);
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
} // namespace
