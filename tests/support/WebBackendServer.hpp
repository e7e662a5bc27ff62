#pragma once

// The fake of the game's web backend (webBackend.py in this folder, whose head tells what it
// checks, answers and records) over HTTPS on 127.0.0.1 with the test certificates, started in a
// process of its own and stopped with the object. Tests script it with one-line JSON commands.

#include "support/ChildProcess.hpp"

#include <cstdint>
#include <string>

namespace TestSupport
{
class tWebBackendServer
{
public:
    tWebBackendServer();

    // False when python3 or the certificates are missing or the fake did not start.
    bool fRunning() const noexcept { return mPort > 0; }
    // "https://127.0.0.1:<port>".
    std::string fUrl() const;

    // Sends a command and returns the fake's answer line ("ok" for most; empty when the fake
    // did not answer in time).
    std::string fCommand(const std::string& json);
    bool fSetKey(std::int64_t id, const std::string& text);
    bool fReset();
    // `replies` is the JSON array of replies for the method and path.
    bool fScript(const std::string& method, const std::string& path, const std::string& replies);
    bool fRequireSession(bool required);
    // Serves `repeat` copies of the ASCII text at the path, unsigned, in the mode ("range",
    // "ignore", "overlong", "stall", "cut", "flood", "wrong" or "wrongonce", see webBackend.py).
    bool fAsset(const std::string& path, const std::string& data, int repeat = 1,
                const std::string& mode = "range");
    bool fExpireSessions();
    // The requests received so far, as the fake's JSON array.
    std::string fRecords();

private:
    tServerProcess mProcess;
    int mPort = 0;
};
} // namespace TestSupport
