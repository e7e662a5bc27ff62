#include "avuservices/services/requestHeaders.hpp"

#include "avuservices/core/facade.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace avuservices
{
namespace
{

using testing::LibraryScope;
using testing::text;
using Headers = std::map<std::string, std::string>;

const char kGuid[] = "6f1c2a4e-3b7d-4c9a-8e21-0d5f6a7b8c9d";

class RequestHeaders : public testing::InjectedSteadyClock
{
protected:
    RequestHeaders() : InjectedSteadyClock(5000 * kNanosecondsPerMillisecond) {}

    static Headers entries(const HttpHeader& header)
    {
        Headers all;
        for (const auto& [name, value] : header.getEntries())
            all[text(name)] = text(value);
        return all;
    }

    LibraryScope m_library;
};

TEST_F(RequestHeaders, FollowTheSession)
{
    // The test library runs in the automatic environment with an empty build id.
    const Headers common = {{"Content-Type", "application/json"},
                            {"Avu-AppId", text(testing::testApplicationSettings().applicationId)},
                            {"avu-appbuildid", "QK_SDK_EMPTY_APPBUILDID"}};
    auto with = [&common](Headers extra)
    {
        extra.insert(common.begin(), common.end());
        return extra;
    };
    struct Case
    {
        const char* what;
        const char* sessionId; // null: no session
        const char* ticket;
        uint64_t expirationMs;
        Headers expected;
    };
    const Case cases[] = {
        {"no session", nullptr, "", 0, common},
        {"valid, expiring now", kGuid, "T1", 5000,
         with({{"Avu-SessionId", kGuid}, {"Authorization", "Avu_v1 t=T1"}})},
        {"expired 1 ms ago", kGuid, "T1", 4999, with({{"Authorization", "Avu_v1 t=T1"}})},
        {"id is not a GUID", "not-a-guid", "T1", 9000, with({{"Authorization", "Avu_v1 t=T1"}})},
        {"no ticket", kGuid, "", 9000, common},
    };
    Facade facade;
    AuthenticationClient* client = facade.getAuthenticationClient();
    ASSERT_NE(client, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        client->setSessionInfo(c.sessionId ? AVU_NEW SessionInfo(c.sessionId, c.ticket, c.expirationMs)
                                           : nullptr);
        EXPECT_EQ(entries(buildRequestHeaders(facade)), c.expected);
        Headers withoutAuthorization = c.expected;
        withoutAuthorization.erase("Authorization");
        EXPECT_EQ(entries(buildCommonRequestHeaders(facade)), withoutAuthorization);
    }
}

TEST_F(RequestHeaders, AHeldSessionOutlivesItsReplacement)
{
    Facade facade;
    AuthenticationClient& client = *facade.getAuthenticationClient();
    client.setSessionInfo(AVU_NEW SessionInfo(kGuid, "old", 9000));
    const SmartPointer<const SessionInfo> held = client.getSessionInfo();
    client.setSessionInfo(AVU_NEW SessionInfo(kGuid, "new", 9000));
    EXPECT_EQ(text(held->ticket), "old");
    EXPECT_EQ(text(client.getSessionInfo()->ticket), "new");
    EXPECT_TRUE(client.hasValidSessionInfo());
    client.setSessionInfo(nullptr);
    EXPECT_FALSE(client.hasValidSessionInfo());
}

} // namespace
} // namespace avuservices
