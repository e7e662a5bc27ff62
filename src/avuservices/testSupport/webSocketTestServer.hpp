#pragma once
// Test fixture: the shared test server's websockets (support/testServer.py lists their paths and
// commands): plain on 127.0.0.1 and 127.0.0.2, the same over TLS (the test certificate, which
// names 127.0.0.1 only), a CONNECT proxy on 127.0.0.3 and a log port on 127.0.0.1 that answers
// every connection with the lines recorded so far. Lines start with the request path, so that
// each test reads only its own.
#include "avuservices/http/httpResponse.hpp"
#include "support/TestServer.hpp"

#include <string>

namespace avuservices::testing
{

// The servers live for the whole test program.
class WebSocketTestServers
{
public:
    enum Port
    {
        Plain = 0,
        PlainSecond,
        Secure,
        SecureSecond,
        Proxy,
        Log,
        PortCount
    };

    static WebSocketTestServers& get()
    {
        static WebSocketTestServers servers;
        return servers;
    }

    bool ready() const { return m_server.fRunning(); }
    int port(Port which) const
    {
        static const char* const kListeners[PortCount] = {"ws1", "ws2", "wss1", "wss2", "proxy", "log"};
        return m_server.fPort(kListeners[which]);
    }
    std::string authorityFile() const { return TestSupport::tTestCertificates::fGet().fAuthorityFile(); }

private:
    WebSocketTestServers() : m_server({.mWebSockets = true}) {}

    TestSupport::tTestServer m_server;
};

} // namespace avuservices::testing
