#pragma once
// Test fixture: the services fake with a logged-in player for the connection and messaging
// clients, and the texts their server sends: the link's establishment message, instant messages
// and registry entries.
#include "avuservices/core/facade.hpp"
#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/testSupport/servicesFake.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace avuservices::testing
{

class ConnectionFakeTest : public ServicesFakeTest
{
public:
    // Connection ids of the player's own links.
    static constexpr const char* kLinkA = "aaaa0000-1111-2222-3333-444444444444";
    static constexpr const char* kLinkB = "bbbb0000-1111-2222-3333-444444444444";
    // Another player and that player's application.
    static constexpr const char* kFriendProfile = "f0f0f0f0-1111-2222-3333-444444444444";
    static constexpr const char* kFriendApplication = "a0a0a0a0-1111-2222-3333-444444444444";

    using Members = std::vector<std::pair<std::string, std::string>>;

    static std::string object(const Members& members)
    {
        std::string text = "{";
        for (const auto& [name, value] : members)
            text += (text.size() > 1 ? "," : "") + jsonQuote(name) + ":" + value;
        return text + "}";
    }

    // The server's message naming the link; `withDate` false leaves "datePosted" out.
    static std::string establishment(const char* connectionId, bool withDate = true)
    {
        Members members = {{"messageType", "\"QK_CONNECTION_ESTABLISHED\""},
                           {"connectionId", jsonQuote(connectionId)},
                           {"contactUrl", "\"https://notify.example/c\""}};
        if (withDate)
            members.emplace_back("datePosted", "\"2026-05-01T00:00:00\"");
        return object(members);
    }

    // An instant message from the friend; `edit` changes the members before they are written.
    static std::string instantMessage(const std::string& content = "\"hi\"",
                                      const std::function<void(Members&)>& edit = {})
    {
        Members members = {{"sourceProfileId", jsonQuote(kFriendProfile)},
                           {"sourceApplicationId", jsonQuote(kFriendApplication)},
                           {"datePosted", "\"2026-05-01T00:00:00\""},
                           {"messageType", "\"chat\""},
                           {"message", content}};
        if (edit)
            edit(members);
        return object(members);
    }

    // A registry entry of `profileId` with nine members.
    static std::string registryEntry(const std::string& profileId, const std::string& connectionId,
                                     const std::string& contactUrl = "https://notify.example/c",
                                     const std::string& types = "[\"chat\"]",
                                     const std::string& protocol = "HTTP Post")
    {
        return object({{"profileId", jsonQuote(profileId)},
                       {"connectionId", jsonQuote(connectionId)},
                       {"contactUrl", jsonQuote(contactUrl)},
                       {"contactProtocol", jsonQuote(protocol)},
                       {"messageTypes", types},
                       {"obj", "{}"},
                       {"createdDate", "\"2026-05-01T00:00:00\""},
                       {"lastModifiedDate", "\"2026-05-01T00:00:00\""},
                       {"applicationId", jsonQuote(kFriendApplication)}});
    }

    // A connection id: the tag's digits in front of a fixed GUID tail.
    static std::string connectionId(int tag)
    {
        char text[40];
        std::snprintf(text, sizeof text, "%08d-2222-3333-4444-555555555555", tag);
        return text;
    }

    // An address of the fake itself, which the library counts as the services'.
    static std::string serviceAddress(const std::string& path)
    {
        return "https://" + ServicesFake::get().host() + path;
    }

    static std::string page(const std::vector<std::string>& entries)
    {
        std::string list;
        for (const std::string& entry : entries)
            list += (list.empty() ? "" : ",") + entry;
        return "{\"connections\":[" + list + "]}";
    }

    static std::string ticket() { return secret("ticket"); }

protected:
    explicit ConnectionFakeTest(bool injectedClock = false) : ServicesFakeTest(injectedClock) {}

    ConnectionClient& connections() { return *m_facade->getConnectionClient(); }
    MessagingClient& messaging() { return *m_facade->getMessagingClient(); }

    // A session and a configuration (every switch on unless named) stored directly, without
    // requests: for tests that run the jobs themselves.
    void signInDirectly(std::initializer_list<const char*> off = {})
    {
        // Transfers run in real time while such a test moves the clock: the engine's inactivity
        // limit must not count its steps.
        const uint64_t timeoutMs = 24ull * 60 * 60 * 1000;
        InstancesManager::getInstancePointer()->getHttpInternalClient()->getEngine()->setOption(
            HTTPEngineConfiguration::Timeout, &timeoutMs);
        ConfigInfo configuration;
        ASSERT_TRUE(
            configuration.parseJson(JsonReader(String(configurationAnswer(allSwitches(off)).c_str()))));
        m_facade->getConfigurationClient()->setConfigInfo(configuration);
        m_facade->getConfigurationClient()->updateFeatureSwitches();
        auto* session = AVU_NEW SessionInfo(PlayerCredentials("orvia", PlayerCredentials::OrviaPC));
        session->sessionId = kSessionId;
        session->ticket = ticket().c_str();
        session->profileId = kProfileId;
        session->userId = kUserId;
        session->spaceId = kSpaceId;
        session->localExpiryMs = ClockSteady::getTimeMs() + 24ull * 60 * 60 * 1000;
        authentication().setSessionInfo(session);
    }

    // Waits in real time (the library's own threads working) until `done` holds.
    static bool waitFor(const std::function<bool()>& done, int seconds = 20)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < limit)
        {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The client's link, once connected (null when it is not).
    SmartPointer<WebSocketConnection> connectedLink()
    {
        const SmartPointer<WebSocketConnection> link = connections().getConnection();
        return link && link->isConnected() ? link : SmartPointer<WebSocketConnection>();
    }
};

// The same with the player logged in through the fake (the library's own thread runs the jobs).
class LoggedInConnectionTest : public ConnectionFakeTest
{
protected:
    void SetUp() override
    {
        ConnectionFakeTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(logIn(sessionAnswer(ticket())));
    }
};

} // namespace avuservices::testing
