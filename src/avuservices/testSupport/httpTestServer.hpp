#pragma once
// Test fixture: the shared HTTPS test server (support/testServer.py lists its routes, the services
// fake under /fake among them) on 127.0.0.1 and 127.0.0.2 with the same certificate, which names
// 127.0.0.1 only, and the services fake's control port; and a library trusting its authority.
#include "avuservices/core/instancesManager.hpp"
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/httpCertificateValidator.hpp"
#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/httpEngine/httpModule.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "support/TestServer.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace avuservices::testing
{

// The server lives for the whole test program.
class HttpTestServers
{
public:
    static HttpTestServers& get()
    {
        static HttpTestServers servers;
        return servers;
    }

    std::string authorityFile() const { return TestSupport::tTestCertificates::fGet().fAuthorityFile(); }
    // "https://127.0.0.1:<port><path>", or the same server on 127.0.0.2.
    std::string url(const std::string& path, bool secondAddress = false) const
    {
        return m_server.fUrl("https", secondAddress ? "127.0.0.2" : "127.0.0.1", path);
    }
    // The server on 127.0.0.1 under the name "localhost", which its certificate names too: another
    // origin than `url`'s, for redirects that leave it.
    std::string otherOriginUrl(const std::string& path) const
    {
        return m_server.fUrl("https", "127.0.0.1", path).replace(8, 9, "localhost");
    }
    // The path of the route that redirects to `target` with `status`.
    static std::string redirectPath(const std::string& target, int status = 302)
    {
        static const char kHex[] = "0123456789ABCDEF";
        std::string encoded;
        for (const unsigned char c : target)
        {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
                encoded += static_cast<char>(c);
            else
                encoded += std::string("%") + kHex[c >> 4] + kHex[c & 15];
        }
        return "/redirect?status=" + std::to_string(status) + "&to=" + encoded;
    }
    bool ready() const { return m_server.fRunning(); }
    // The plain HTTP port on 127.0.0.1 through which tests script the services fake.
    int controlPort() const { return m_server.fPort("control"); }

private:
    HttpTestServers() : m_server({.mHttpsHosts = {"127.0.0.1", "127.0.0.2"}, .mControl = true}) {}

    TestSupport::tTestServer m_server;
};

// A library with its dispatcher thread, trusting the test authority, with a public client.
inline constexpr uint64_t kClientWaitMs = 20000;

// Waits, at most kClientWaitMs, until the condition (brought about by the server or the library's
// threads) holds; the test then relies on the condition itself, so a busy machine only waits longer.
template <class Condition>
bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kClientWaitMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class HttpClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HttpTestServers::get().ready())
            GTEST_SKIP() << "no openssl or python3 to run the test servers";
        m_library = std::make_unique<LibraryScope>(LogLevel::Debug, true);
        HTTPModule::getCurrent()->setCertificateAuthorityFile(
            String(HttpTestServers::get().authorityFile().c_str()));
        m_client = std::make_unique<HttpClient>(&InstancesManager::findLibraryHttpInternalClient);
    }
    void TearDown() override
    {
        m_client.reset();
        m_library.reset();
        HttpCertificateValidator::setCertificateTable(String());
    }

    static URLInfo clientUrl(const std::string& path, bool secondAddress = false)
    {
        return URLInfo(String(HttpTestServers::get().url(path, secondAddress).c_str()));
    }
    // Sends and waits for the end; the result's value is the response.
    AsyncResult<HttpResponse> send(const HttpRequest& request)
    {
        AsyncResult<HttpResponse> result = m_client->sendRequest(request);
        EXPECT_TRUE(result.wait(kClientWaitMs));
        return result;
    }
    static void setEngineOption(int32_t option, const void* value)
    {
        InstancesManager::getInstancePointer()->getHttpInternalClient()->getEngine()->setOption(option,
                                                                                                value);
    }
    std::string seen()
    {
        AsyncResult<HttpResponse> result = send(HttpGet(clientUrl("/seen")));
        return text(result.getResult().getBody());
    }

    std::unique_ptr<LibraryScope> m_library;
    std::unique_ptr<HttpClient> m_client;
};

} // namespace avuservices::testing
