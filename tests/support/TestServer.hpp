#pragma once

// The test servers: testServer.py in this folder (its head lists the routes and listeners),
// started on loopback addresses in a process of its own and stopped with the object. Its
// certificates are made once per test program with the openssl command.

#include "support/ChildProcess.hpp"
#include "support/TempFolder.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport
{
// A test authority ("Gavrolt Test CA"), a server certificate it signed for 127.0.0.1 and
// localhost (not 127.0.0.2), and another self-signed certificate for the same names that signs
// nothing a server presents. Made on first use, removed when the test program ends.
class tTestCertificates
{
public:
    static const tTestCertificates& fGet();

    // False when the openssl command could not make them.
    bool fReady() const noexcept { return mReady; }
    std::string fAuthorityFile() const { return fFile("ca.pem"); }
    std::string fServerCertificateFile() const { return fFile("server.pem"); }
    std::string fServerKeyFile() const { return fFile("server.key"); }
    std::string fOtherAuthorityFile() const { return fFile("other.pem"); }

private:
    tTestCertificates();
    std::string fFile(const char* name) const { return mFolder ? mFolder->fPathOf(name) : std::string(); }

    std::unique_ptr<tTempFolder> mFolder;
    bool mReady = false;
};

// Which listeners a server process opens.
struct tTestServerSetup
{
    // HTTP routes over TLS with the server certificate, and plain, one listener per address.
    std::vector<std::string> mHttpsHosts{};
    std::vector<std::string> mHttpHosts{};
    // The control port of the services fake.
    bool mControl = false;
    // The websocket servers, their proxy and their log port.
    bool mWebSockets = false;
};

class tTestServer
{
public:
    explicit tTestServer(const tTestServerSetup& setup);

    // False when python3 or the certificates are missing or the server did not start.
    bool fRunning() const noexcept { return !mPorts.empty(); }
    // The port of a listener ("https:127.0.0.1", "http:127.0.0.1", "control", "ws1", "ws2",
    // "wss1", "wss2", "proxy", "log"); 0 when the server has none of that name.
    int fPort(const std::string& listener) const;
    // "<scheme>://<host>:<port>" of the listener "<scheme>:<host>", then the path.
    std::string fUrl(const std::string& scheme, const std::string& host, const std::string& path = "") const;

private:
    tServerProcess mProcess;
    std::map<std::string, int> mPorts;
};
} // namespace TestSupport
