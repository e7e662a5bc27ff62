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

#include <cstdint>
#include <memory>
#include <string>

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
    bool ready() const { return m_server.fRunning(); }
    // The plain HTTP port on 127.0.0.1 through which tests script the services fake.
    int controlPort() const { return m_server.fPort("control"); }

private:
    HttpTestServers() : m_server({.mHttpsHosts = {"127.0.0.1", "127.0.0.2"}, .mControl = true}) {}

    TestSupport::tTestServer m_server;
};

// A library with its dispatcher thread, trusting the test authority, with a public client.
inline constexpr uint64_t kClientWaitMs = 20000;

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
