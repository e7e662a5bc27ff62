/*
 * Starts webBackend.py with the shared test certificates, learns its port from the first line it
 * prints and then drives it by JSON commands, one line out and one line back. The setters all go
 * through fCommand and hold only when the answer is exactly "ok". A port of 0 marks a fake that is
 * not running.
 */
#include "support/WebBackendServer.hpp"

#include "support/TestServer.hpp"

#include <cstdlib>

#include <unistd.h>

namespace TestSupport
{
namespace
{
// Ten seconds for each answer, a bound of its own that does not follow the test's deadline.
constexpr int cAnswerTimeoutMs = 10000;

// Makes a JSON string by escaping quotes and backslashes: a"b becomes "a\"b". Other characters
// pass unchanged, so the text must hold no control characters such as line breaks.
std::string fQuoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
        {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}
} // namespace

tWebBackendServer::tWebBackendServer()
{
    const tTestCertificates& certificates = tTestCertificates::fGet();
    if (!certificates.fReady())
    {
        return;
    }
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    tChildRun run;
    run.mProgram = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    run.mArguments = {GAV_TEST_SUPPORT_FOLDER "/webBackend.py", "--certificate",
                      certificates.fServerCertificateFile(), "--key", certificates.fServerKeyFile()};
    run.mKeepOutput = true;
    if (!mProcess.fStart(run))
    {
        return;
    }
    const std::string& line = mProcess.fFirstLine();
    // The line must begin with "port=", whose five characters are skipped: "port=40123" gives
    // 40123. With another line mPort stays 0 and the process is stopped below.
    if (line.rfind("port=", 0) == 0)
    {
        mPort = std::atoi(line.c_str() + 5);
    }
    if (mPort <= 0)
    {
        mPort = 0;
        mProcess.fStop();
    }
}

std::string tWebBackendServer::fUrl() const
{
    return "https://127.0.0.1:" + std::to_string(mPort);
}

std::string tWebBackendServer::fCommand(const std::string& json)
{
    std::string answer;
    // The checks run in this order, so nothing is sent to a fake that is not running. The empty
    // answer then makes the setters return false.
    if (!fRunning() || !mProcess.fSendLine(json) || !mProcess.fReadLine(answer, cAnswerTimeoutMs))
    {
        return {};
    }
    return answer;
}

bool tWebBackendServer::fSetKey(std::int64_t id, const std::string& text)
{
    return fCommand("{\"cmd\":\"key\",\"id\":" + std::to_string(id) + ",\"text\":" + fQuoted(text) + "}") ==
           "ok";
}

bool tWebBackendServer::fReset()
{
    return fCommand(R"({"cmd":"reset"})") == "ok";
}

bool tWebBackendServer::fScript(const std::string& method, const std::string& path,
                                const std::string& replies)
{
    // The replies go in unquoted, as JSON of their own, so they must be valid and on one line.
    return fCommand("{\"cmd\":\"reply\",\"method\":" + fQuoted(method) + ",\"path\":" + fQuoted(path) +
                    ",\"replies\":" + replies + "}") == "ok";
}

bool tWebBackendServer::fAsset(const std::string& path, const std::string& data, int repeat,
                               const std::string& mode)
{
    return fCommand("{\"cmd\":\"asset\",\"path\":" + fQuoted(path) + ",\"data\":" + fQuoted(data) +
                    ",\"repeat\":" + std::to_string(repeat) + ",\"mode\":" + fQuoted(mode) + "}") == "ok";
}

bool tWebBackendServer::fRequireSession(bool required)
{
    return fCommand(std::string("{\"cmd\":\"session\",\"required\":") + (required ? "true" : "false") +
                    "}") == "ok";
}

bool tWebBackendServer::fExpireSessions()
{
    return fCommand(R"({"cmd":"expire"})") == "ok";
}

std::string tWebBackendServer::fRecords()
{
    return fCommand(R"({"cmd":"records"})");
}
} // namespace TestSupport
