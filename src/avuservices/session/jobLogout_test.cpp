#include "avuservices/session/jobLogout.hpp"

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/core/facade.hpp"
#include "avuservices/testSupport/httpTestServer.hpp"
#include "avuservices/services/authenticationClient.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace avuservices
{
namespace
{

using testing::HttpTestServers;

const char kLogoutSession[] = "6f1c2a4e-3b7d-4c9a-8e21-0d5f6a7b8c9d";

// A facade whose services host is the local test server (the automatic environment has no
// prefix, so the sessions resource is https://127.0.0.1:<port><suffix>/v2/profiles/sessions).
class JobLogoutTest : public testing::HttpClientFixture
{
protected:
    void SetUp() override
    {
        HttpClientFixture::SetUp();
        if (IsSkipped())
            return;
        m_facade = std::make_unique<Facade>();
    }
    void TearDown() override
    {
        m_facade.reset();
        setServicesHostName(String("services.avuservices.com"));
        HttpClientFixture::TearDown();
    }

    void pointServicesAt(const std::string& suffix)
    {
        const std::string url = HttpTestServers::get().url(suffix);
        setServicesHostName(String(url.substr(std::string("https://").size()).c_str()));
    }
    void signIn()
    {
        m_facade->getAuthenticationClient()->setSessionInfo(
            AVU_NEW SessionInfo(kLogoutSession, "ticket", ClockSteady::getTimeMs() + 600000));
    }

    std::unique_ptr<Facade> m_facade;
};

TEST_F(JobLogoutTest, DeletesTheSessionOnTheServerAndForgetsItAtOnce)
{
    struct Case
    {
        const char* hostSuffix;
        const char* seenLine;
        bool succeeds;
    };
    const Case cases[] = {
        // Answers 200 only to the body "{}" with the session's ticket.
        {"/ok", "DELETE /ok/v2/profiles/sessions", true},
        // Answers 400: the logout fails, yet the session is gone all the same.
        {"", "DELETE /v2/profiles/sessions", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seenLine);
        pointServicesAt(c.hostSuffix);
        // The default addresses are taken when the facade's configuration is made.
        m_facade = std::make_unique<Facade>();
        signIn();
        AsyncResult<int32_t> result = m_facade->logout();
        EXPECT_FALSE(m_facade->getAuthenticationClient()->hasValidSessionInfo());
        EXPECT_FALSE(m_facade->getAuthenticationClient()->getSessionInfo());
        ASSERT_TRUE(result.wait(testing::kClientWaitMs));
        EXPECT_EQ(result.hasSucceeded(), c.succeeds);
        if (!c.succeeds)
        {
            EXPECT_NE(result.getError().code, 0);
        }
        EXPECT_NE(seen().find(c.seenLine), std::string::npos);
    }
}

} // namespace
} // namespace avuservices
