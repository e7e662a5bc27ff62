/*
 * Makes a set of TLS certificates with openssl, runs testServer.py with them and turns the one
 * line the script prints into a map from listener to port. The certificates are a single static
 * object that the servers of a test program share, and a server asks for them before it starts
 * anything. Failures end in state, not in a message: a server that could not start keeps an empty
 * port map, which fRunning reads as not running.
 */
#include "support/TestServer.hpp"

#include <cstdlib>
#include <exception>
#include <sstream>
#include <utility>

#include <unistd.h>

namespace TestSupport
{
namespace
{
// Debian's interpreter where it is, so that no wrapper on PATH stands between the test and the
// server; any python3 on PATH otherwise.
const char* fPython()
{
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// Only exit code 0 counts as success; what openssl printed is not passed on.
bool fOpenssl(std::vector<std::string> arguments)
{
    tChildRun run;
    run.mProgram = "openssl";
    run.mArguments = std::move(arguments);
    return fRunChild(run).fExitCode() == 0;
}
} // namespace

const tTestCertificates& tTestCertificates::fGet()
{
    // Built by the first call and kept until the program ends, so a failed attempt is not
    // repeated: fReady then stays false for later tests too.
    static const tTestCertificates certificates;
    return certificates;
}

tTestCertificates::tTestCertificates()
{
    try
    {
        mFolder = std::make_unique<tTempFolder>("gavrolt-certificates");
    }
    catch (const std::exception&)
    {
        return;
    }
    const tTempFolder& folder = *mFolder;
    const std::vector<std::string> key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                          "-nodes"};
    auto with = [&key](std::vector<std::string> arguments)
    {
        // The key options go in behind the subcommand, which openssl wants first: {"req", "-x509"}
        // becomes req -newkey ec ... -nodes -x509. The list must therefore hold at least one
        // element. With -nodes the key is written without a passphrase, so openssl does not ask
        // for one.
        arguments.insert(arguments.begin() + 1, key.begin(), key.end());
        return arguments;
    };
    const std::string names = "subjectAltName=IP:127.0.0.1,DNS:localhost";
    const std::string extensions = folder.fWrite("server.cnf", names + "\n");
    // The order matters: signing server.csr needs ca.pem and ca.key, and && stops at the first
    // command that fails. The signing step makes no key, so it goes without the key options.
    mReady = fOpenssl(with({"req", "-x509", "-keyout", fFile("ca.key"), "-out", fFile("ca.pem"), "-days",
                            "30", "-subj", "/CN=Gavrolt Test CA"})) &&
             fOpenssl(with({"req", "-keyout", fFile("server.key"), "-out", fFile("server.csr"), "-subj",
                            "/CN=localhost"})) &&
             fOpenssl({"x509", "-req", "-in", fFile("server.csr"), "-CA", fFile("ca.pem"), "-CAkey",
                       fFile("ca.key"), "-CAcreateserial", "-CAserial", fFile("ca.srl"), "-out",
                       fFile("server.pem"), "-days", "30", "-extfile", extensions}) &&
             fOpenssl(with({"req", "-x509", "-keyout", fFile("other.key"), "-out", fFile("other.pem"),
                            "-days", "30", "-subj", "/CN=localhost", "-addext", names}));
}

tTestServer::tTestServer(const tTestServerSetup& setup)
{
    const tTestCertificates& certificates = tTestCertificates::fGet();
    if (!certificates.fReady())
    {
        return;
    }
    // Loopback traffic never goes through a proxy the environment may name.
    ::setenv("NO_PROXY", "127.0.0.1,127.0.0.2,127.0.0.3,localhost", 1);
    ::setenv("no_proxy", "127.0.0.1,127.0.0.2,127.0.0.3,localhost", 1);
    tChildRun run;
    run.mProgram = fPython();
    run.mArguments = {GAV_TEST_SUPPORT_FOLDER "/testServer.py", "--certificate",
                      certificates.fServerCertificateFile(), "--key", certificates.fServerKeyFile()};
    for (const std::string& host : setup.mHttpsHosts)
    {
        run.mArguments.insert(run.mArguments.end(), {"--https", host});
    }
    for (const std::string& host : setup.mHttpHosts)
    {
        run.mArguments.insert(run.mArguments.end(), {"--http", host});
    }
    if (setup.mControl)
    {
        run.mArguments.push_back("--control");
    }
    if (setup.mWebSockets)
    {
        run.mArguments.push_back("--websocket");
    }
    if (!mProcess.fStart(run))
    {
        return;
    }
    // "<listener>=<port>" for each listener.
    std::istringstream line(mProcess.fFirstLine());
    std::string word;
    while (line >> word)
    {
        const std::size_t equals = word.rfind('=');
        const int port = equals == std::string::npos ? 0 : std::atoi(word.c_str() + equals + 1);
        if (port <= 0)
        {
            // One bad word discards the ports read before it; otherwise fRunning would be true for
            // a stopped server.
            mPorts.clear();
            mProcess.fStop();
            return;
        }
        mPorts[word.substr(0, equals)] = port;
    }
    if (mPorts.empty())
    {
        mProcess.fStop();
    }
}

int tTestServer::fPort(const std::string& listener) const
{
    const auto found = mPorts.find(listener);
    return found == mPorts.end() ? 0 : found->second;
}

std::string tTestServer::fUrl(const std::string& scheme, const std::string& host,
                              const std::string& path) const
{
    return scheme + "://" + host + ":" + std::to_string(fPort(scheme + ":" + host)) + path;
}
} // namespace TestSupport
