#pragma once
// Test fixture: a fake of the online services inside the HTTPS test server (httpTestServer.hpp).
// Under https://127.0.0.1:<port>/fake it answers each method and path (the part after "/fake")
// with the canned replies a test set, in order, the last one for good; it records every request
// (method, path, headers, body). A reply may carry a scripted fault: "stall" (half the body, then
// silence), "cut" (half the body, then the connection closes), a declared length shorter than the
// body (the answer ends early), "oversized" (a huge declared length, sent until the client
// goes), or "drop" (the request read, then the connection closed without a reply), and header
// lines of its own. A path ending in "/websocket" opens a websocket link instead (unless a canned
// reply for its path refuses it) that sends the texts the test gives it. Tests script it through
// a plain HTTP control port on 127.0.0.1, never through the library.
#include "avuservices/core/facade.hpp"
#include "avuservices/core/settings.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/serviceData/playerCredentials.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/testSupport/httpTestServer.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/types/localeCodes.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>
#include <utility>
#include <vector>

namespace avuservices::testing
{

// One canned answer.
struct FakeReply
{
    FakeReply(int replyStatus = 200, std::string replyBody = std::string(),
              std::string replyFault = std::string(), int replyDelayMs = 0, int replyStallSeconds = 5,
              int64_t replyDeclaredLength = -1)
        : status(replyStatus), body(std::move(replyBody)), fault(std::move(replyFault)),
          delayMs(replyDelayMs), stallSeconds(replyStallSeconds), declaredLength(replyDeclaredLength)
    {
    }

    int status = 200;
    std::string body;
    // "", "stall", "cut", "oversized" or "drop".
    std::string fault;
    int delayMs = 0;
    int stallSeconds = 5;
    // The Content-Length sent; -1: the body's own length.
    int64_t declaredLength = -1;
    // Header lines sent besides the Content-Length.
    std::vector<std::pair<std::string, std::string>> headers;

    FakeReply& withHeader(const std::string& name, const std::string& value)
    {
        headers.emplace_back(name, value);
        return *this;
    }
};

struct FakeRequest
{
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The order of the request's arrival and of the end of its reply among all of the fake's
    // (0 when the reply has not ended).
    int arrived = 0;
    int answered = 0;

    // The first header of that name (ASCII letter case ignored), or "".
    std::string header(const std::string& name) const
    {
        for (const auto& [key, value] : headers)
            if (strcasecmp(key.c_str(), name.c_str()) == 0)
                return value;
        return std::string();
    }
    bool hasHeader(const std::string& name) const
    {
        for (const auto& entry : headers)
            if (strcasecmp(entry.first.c_str(), name.c_str()) == 0)
                return true;
        return false;
    }
};

// A JSON string literal of the text.
inline std::string jsonQuote(const std::string& text)
{
    std::string quoted = "\"";
    for (const unsigned char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (c < 0x20)
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        }
        else
            quoted += static_cast<char>(c);
    }
    return quoted + "\"";
}

class ServicesFake
{
public:
    static ServicesFake& get()
    {
        static ServicesFake fake;
        return fake;
    }

    bool ready() const { return HttpTestServers::get().ready() && HttpTestServers::get().controlPort() > 0; }
    // The services host the library is pointed at: "127.0.0.1:<port>/fake".
    std::string host() const
    {
        return HttpTestServers::get().url("/fake").substr(std::string("https://").size());
    }
    // "https://{env}127.0.0.1:<port>/fake/{version}": the fake's address template.
    std::string addressTemplate(const char* scheme = "https") const
    {
        return std::string(scheme) + "://{env}" + host() + "/{version}";
    }

    // Forgets every reply and record, and ends every websocket link.
    void reset()
    {
        exchange("POST", "/reset", "{}");
        exchange("POST", "/ws/reset", "{}");
    }

    // The texts each websocket link sends as soon as it opens (none by default).
    void setWebSocketGreeting(const std::vector<std::string>& texts)
    {
        std::string list;
        for (const std::string& text : texts)
            list += (list.empty() ? "" : ",") + jsonQuote(text);
        exchange("POST", "/ws/greeting", "{\"texts\":[" + list + "]}");
    }
    // Sends the text on every open link; the number of links it went to.
    int sendOnWebSockets(const std::string& text)
    {
        return std::atoi(exchange("POST", "/ws/send", "{\"text\":" + jsonQuote(text) + "}").c_str());
    }
    // Ends every open link without a close frame; the number of links ended.
    int dropWebSockets() { return std::atoi(exchange("POST", "/ws/drop", "{}").c_str()); }
    int openWebSockets() { return std::atoi(exchange("POST", "/ws/count", "{}").c_str()); }
    void setReplies(const std::string& method, const std::string& path, const std::vector<FakeReply>& replies)
    {
        std::string list;
        for (const FakeReply& reply : replies)
        {
            if (!list.empty())
                list += ",";
            list += "{\"status\":" + std::to_string(reply.status) + ",\"body\":" + jsonQuote(reply.body) +
                    ",\"fault\":" + jsonQuote(reply.fault) + ",\"delayMs\":" + std::to_string(reply.delayMs) +
                    ",\"stallSeconds\":" + std::to_string(reply.stallSeconds);
            if (reply.declaredLength >= 0)
                list += ",\"declaredLength\":" + std::to_string(reply.declaredLength);
            std::string headers;
            for (const auto& [name, value] : reply.headers)
                headers += (headers.empty() ? "[" : ",") + std::string("[") + jsonQuote(name) + "," +
                           jsonQuote(value) + "]";
            if (!headers.empty())
                list += ",\"headers\":" + headers + "]";
            list += "}";
        }
        exchange("POST", "/reply",
                 "{\"method\":" + jsonQuote(method) + ",\"path\":" + jsonQuote(path) + ",\"replies\":[" +
                     list + "]}");
    }
    void setReply(const std::string& method, const std::string& path, const FakeReply& reply)
    {
        setReplies(method, path, {reply});
    }

    // Every request received since the last reset, in order.
    std::vector<FakeRequest> records()
    {
        std::vector<FakeRequest> requests;
        const std::string text = exchange("GET", "/records", "");
        cJSON* root = cJSON_ParseWithLength(text.data(), text.size());
        const cJSON* record = nullptr;
        cJSON_ArrayForEach(record, root)
        {
            FakeRequest request;
            request.method = stringOf(cJSON_GetObjectItemCaseSensitive(record, "method"));
            request.path = stringOf(cJSON_GetObjectItemCaseSensitive(record, "path"));
            request.body = stringOf(cJSON_GetObjectItemCaseSensitive(record, "body"));
            request.arrived = intOf(cJSON_GetObjectItemCaseSensitive(record, "arrived"));
            request.answered = intOf(cJSON_GetObjectItemCaseSensitive(record, "answered"));
            const cJSON* header = nullptr;
            cJSON_ArrayForEach(header, cJSON_GetObjectItemCaseSensitive(record, "headers"))
                request.headers.emplace_back(stringOf(cJSON_GetArrayItem(header, 0)),
                                             stringOf(cJSON_GetArrayItem(header, 1)));
            requests.push_back(request);
        }
        cJSON_Delete(root);
        return requests;
    }
    // The recorded requests of one method and path.
    std::vector<FakeRequest> records(const std::string& method, const std::string& path)
    {
        std::vector<FakeRequest> matching;
        for (const FakeRequest& request : records())
            if (request.method == method && request.path == path)
                matching.push_back(request);
        return matching;
    }

private:
    ServicesFake() = default;

    static int intOf(const cJSON* item) { return cJSON_IsNumber(item) ? item->valueint : 0; }
    static std::string stringOf(const cJSON* item)
    {
        return cJSON_IsString(item) && item->valuestring ? std::string(item->valuestring) : std::string();
    }

    // One request on the control port (HTTP/1.0, the server closes); the answer's body, or "".
    std::string exchange(const std::string& method, const std::string& path, const std::string& body)
    {
        std::lock_guard guard(m_lock);
        const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
        if (socketFd < 0)
            return std::string();
        timeval limit{10, 0};
        setsockopt(socketFd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(socketFd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(HttpTestServers::get().controlPort()));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        std::string answer;
        if (connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        {
            const std::string request = method + " " + path +
                                        " HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) +
                                        "\r\n\r\n" + body;
            size_t sent = 0;
            while (sent < request.size())
            {
                const ssize_t n = send(socketFd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            char buffer[65536];
            for (;;)
            {
                const ssize_t n = recv(socketFd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                answer.append(buffer, static_cast<size_t>(n));
            }
        }
        close(socketFd);
        const size_t bodyStart = answer.find("\r\n\r\n");
        return bodyStart == std::string::npos ? std::string() : answer.substr(bodyStart + 4);
    }

    std::mutex m_lock;
};

// A library whose services host and trusted authority are the fake's, started in the production
// environment (no build-id header), with a facade. Every log line of every test passes through
// the secret check when the test ends; the locale is read from the process again.
class ServicesFakeTest : public InjectedSteadyClock
{
public:
    static constexpr const char* kApplicationId = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    static constexpr const char* kSpaceId = "5a5a5a5a-1111-2222-3333-444444444444";
    static constexpr const char* kProfileId = "7b7b7b7b-1111-2222-3333-444444444444";
    static constexpr const char* kUserId = "9c9c9c9c-1111-2222-3333-444444444444";
    static constexpr const char* kSessionId = "1d1d1d1d-1111-2222-3333-444444444444";
    // Every secret a test hands the library or the fake carries this mark, so that one search of
    // the log finds any of them.
    static constexpr const char* kSecretMark = "s3cr3t";
    // A secret for a test to hand over: the name, "-" and the mark.
    static std::string secret(const char* name) { return std::string(name) + "-" + kSecretMark; }

protected:
    // A steady clock the test moves (and no dispatcher thread: the test runs the jobs), or the
    // real one with the library's dispatcher thread.
    explicit ServicesFakeTest(bool injectedClock = false)
        : InjectedSteadyClock(1000 * kNanosecondsPerMillisecond, injectedClock),
          m_injectedClock(injectedClock)
    {
    }

    void SetUp() override
    {
        if (!ServicesFake::get().ready())
            GTEST_SKIP() << "no openssl or python3 to run the services fake";
        InjectedSteadyClock::SetUp();
        ServicesFake::get().reset();
        setServicesHostName(String(ServicesFake::get().host().c_str()));
        SystemSettings system;
        system.certificateAuthorityFile = HttpTestServers::get().authorityFile().c_str();
        system.sessionRenewalFloorMs = m_sessionRenewalFloorMs;
        m_library = std::make_unique<LibraryScope>(
            LogLevel::Debug, !m_injectedClock,
            ApplicationSettings(kApplicationId, "", "{}", static_cast<int32_t>(9), "Full"), system);
        m_facade = std::make_unique<Facade>();
    }

    void TearDown() override
    {
        if (!m_library)
            return;
        m_facade.reset();
        for (const std::string& line : m_library->lines().get())
        {
            EXPECT_EQ(line.find(kSecretMark), std::string::npos) << line;
            for (const std::string& secret : extraSecrets())
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
        m_library.reset();
        setEnvironmentReader(nullptr);
        setServicesHostName(String("services.avuservices.com"));
        InjectedSteadyClock::TearDown();
    }

    // Secrets without the mark (the Base64 form of credentials).
    static std::vector<std::string>& extraSecrets()
    {
        static std::vector<std::string> secrets;
        return secrets;
    }

    // Every switch on but those named. The event service's set-up after each login (populations,
    // events configuration) stays switched off unless `eventSetUp`, so that it sends nothing in
    // tests about other services.
    static std::vector<std::pair<std::string, bool>> allSwitches(std::initializer_list<const char*> off = {},
                                                                 bool eventSetUp = false)
    {
        std::vector<std::pair<std::string, bool>> switches;
        for (int32_t id = 0; id <= static_cast<int32_t>(FeatureSwitchId::Everything); ++id)
        {
            const FeatureSwitchId switchId = static_cast<FeatureSwitchId>(id);
            const std::string name = getFeatureSwitchName(switchId);
            bool on = eventSetUp || (switchId != FeatureSwitchId::Event &&
                                     switchId != FeatureSwitchId::SendPopulationsInPlayerStart);
            for (const char* name_off : off)
                on = on && name != name_off;
            switches.emplace_back(name, on);
        }
        return switches;
    }

    // The sessions answer with every member; `ticket` and the rest can be changed by `edit` on
    // the member list before it is written.
    static std::string
    sessionAnswer(const std::string& ticket, const std::string& expiration = "2026-05-01T03:00:00",
                  const std::function<void(std::vector<std::pair<std::string, std::string>>&)>& edit = {})
    {
        std::vector<std::pair<std::string, std::string>> members = {
            {"sessionId", jsonQuote(kSessionId)},
            {"ticket", jsonQuote(ticket)},
            {"token", jsonQuote(std::string("token-") + kSecretMark)},
            {"profileId", jsonQuote(kProfileId)},
            {"userId", jsonQuote(kUserId)},
            {"nameOnPlatform", "\"Dellquist\""},
            {"hasAcceptedLegalOptins", "true"},
            {"spaceId", jsonQuote(kSpaceId)},
            {"environment", "\"Prod\""},
            {"expiration", jsonQuote(expiration)},
            {"serverTime", "\"2026-05-01T00:00:00\""},
            {"clientIp", "\"127.0.0.1\""},
            {"initializeUser", "true"},
            {"platformType", "\"orvia\""},
            {"accountIssues", "[]"},
        };
        if (edit)
            edit(members);
        std::string text = "{";
        for (const auto& [name, value] : members)
            text += (text.size() > 1 ? "," : "") + jsonQuote(name) + ":" + value;
        return text + "}";
    }

    // A configuration that names every resource the library asks for under "gatewayResources"
    // (pointing at the fake), "PC" and the login's space, and the given switches (all on by
    // default).
    static std::string
    configurationAnswer(const std::vector<std::pair<std::string, bool>>& switches = allSwitches())
    {
        const std::string base = ServicesFake::get().addressTemplate();
        struct Resource
        {
            const char* name;
            const char* path;
            int version;
        };
        static const Resource kResources[] = {
            {"all_connections", "/all_connections", 1},
            {"all_profiles/entities", "/all_profiles/entities", 1},
            {"all_profiles/applications", "/all_profiles/applications", 1},
            {"all_spaces/entities", "/all_spaces/entities", 1},
            {"all_walls", "/wall", 1},
            {"applications", "/applications/{applicationId}/configuration", 1},
            {"connections", "/connections", 1},
            {"news", "/news", 1},
            {"populations", "/populations", 1},
            {"profiles/actions", "/profiles/{profileId}/actions", 1},
            {"profiles/applications", "/profiles/{profileId}/applications", 1},
            {"profiles/entities", "/profiles/{profileId}/entities", 1},
            {"profiles/rewards", "/profiles/{profileId}/rewards", 1},
            {"spaces/entities", "/spaces/{spaceId}/entities", 1},
            {"wall", "/profiles/{profileId}/wall", 1},
            {"wall/comments", "/wall/posts/{postId}/comments", 1},
            {"wall/likes", "/wall/posts/{postId}/likes", 1},
            {"wall/post", "/wall/{profileId}/posts/{postId}", 1},
            {"configs/events", "/spaces/{spaceId}/configs/events", 2},
            {"events", "/events", 2},
            {"friends", "/profiles/{profileId}/friends", 2},
            {"policies", "/policies", 2},
            {"profiles", "/profiles", 2},
            {"sessions", "/profiles/sessions", 2},
            {"users", "/users", 2},
        };
        std::string resources;
        for (const Resource& resource : kResources)
            resources += (resources.empty() ? "" : ",") + std::string("{\"name\":") +
                         jsonQuote(resource.name) + ",\"url\":" + jsonQuote(base + resource.path) +
                         ",\"version\":" + std::to_string(resource.version) + "}";
        resources += ",{\"name\":\"websocket/server\",\"url\":" +
                     jsonQuote(ServicesFake::get().addressTemplate("wss") + "/websocket") + ",\"version\":1}";
        std::string switchList;
        for (const auto& [name, on] : switches)
            switchList += (switchList.empty() ? "" : ",") + std::string("{\"name\":") + jsonQuote(name) +
                          ",\"value\":" + (on ? "true" : "false") + "}";
        return std::string("{\"configuration\":{\"platformConfig\":{\"platform\":\"PC\",\"spaceId\":") +
               jsonQuote(kSpaceId) + "},\"gatewayResources\":[" + resources + "],\"featuresSwitches\":[" +
               switchList + "]}}";
    }

    static std::string configurationPath()
    {
        return std::string("/v1/applications/") + kApplicationId + "/configuration";
    }
    static constexpr const char* kSessionsPath = "/v2/profiles/sessions";

    // An error answer of the services with every member the error reader needs.
    static std::string errorAnswer(int serverCode, int httpCode, const std::string& message = "refused")
    {
        return "{\"transactionId\":\"tx\",\"errorCode\":" + std::to_string(serverCode) +
               ",\"errorContext\":\"ctx\",\"httpCode\":" + std::to_string(httpCode) +
               ",\"message\":" + jsonQuote(message) + ",\"moreInfo\":\"\",\"transactionTime\":\"now\"}";
    }

    // The sessions answer with one member's JSON text replaced.
    static std::string sessionAnswerWith(const std::string& ticket, const std::string& member,
                                         const std::string& value)
    {
        return sessionAnswer(ticket, "2026-05-01T03:00:00",
                             [&](std::vector<std::pair<std::string, std::string>>& members)
                             {
                                 for (auto& entry : members)
                                     if (entry.first == member)
                                         entry.second = value;
                             });
    }

    // The locale the library reads from now on ("LANG" alone; null: none), until the test ends.
    static void useLocale(const char* lang)
    {
        localeText() = lang;
        setEnvironmentReader([](const char* name) -> const char*
                             { return std::strcmp(name, "LANG") == 0 ? localeText() : nullptr; });
    }

    AuthenticationClient& authentication() { return *m_facade->getAuthenticationClient(); }
    UserClient& users() { return *m_facade->getUserClient(); }

    // The result once it has ended (a failed check when it has not within the client wait).
    template <class T>
    static AsyncResult<T> waited(AsyncResult<T> result)
    {
        EXPECT_TRUE(result.wait(kClientWaitMs));
        return result;
    }

    // The canned answers of a login: the session, the configuration and the logout.
    static void answerLogin(const std::string& session,
                            const std::string& configuration = configurationAnswer())
    {
        ServicesFake::get().setReply("POST", kSessionsPath, {200, session});
        ServicesFake::get().setReply("GET", configurationPath(), {200, configuration});
        ServicesFake::get().setReply("DELETE", kSessionsPath, {200, ""});
    }

    // Logs the facade in with an Orvia ticket against those answers (the library's dispatcher
    // thread runs the jobs); true when the login succeeded.
    bool logIn(const std::string& session, const std::string& configuration = configurationAnswer())
    {
        answerLogin(session, configuration);
        const std::string ticket = std::string("orvia-ticket-") + kSecretMark;
        AsyncResult<int32_t> result =
            m_facade->login(PlayerCredentials(ticket.c_str(), PlayerCredentials::OrviaPC), JsonWriter());
        return result.wait(kClientWaitMs) && result.hasSucceeded();
    }

    // With the injected clock: runs the library's jobs on this thread, moving the clock by `stepMs`
    // after each pass, until `done` holds (false after 20 s of real time).
    bool pumpUntil(const std::function<bool()>& done, uint64_t stepMs = 5)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit)
        {
            dispatchWhenExternal(0);
            if (done())
                return true;
            advanceMs(stepMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::unique_ptr<LibraryScope> m_library;
    std::unique_ptr<Facade> m_facade;
    // The start-up's renewal floor; a test's constructor may change it.
    uint64_t m_sessionRenewalFloorMs = kDefaultSessionRenewalFloorMs;

private:
    static const char*& localeText()
    {
        static const char* text = nullptr;
        return text;
    }

    bool m_injectedClock;
};

} // namespace avuservices::testing
