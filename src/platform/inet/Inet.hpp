#pragma once

// The internet boundary of the engine's HTTP client, over libcurl: a session that carries the
// agent text and the two time-outs, a connection to one host and port, and a request on it
// that is sent, then read with blocking reads, with queries of its status and response
// headers. Secure requests always check the server's certificate and name. Redirects are
// followed (never from https to http). Errors are kept per thread, with the numbers of the
// Windows internet errors they stand for.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Platform
{
enum eInetError : std::uint32_t
{
    cInetErrorNone = 0,
    cInetErrorOutOfMemory = 8,
    cInetErrorTimeout = 12002,
    cInetErrorInternal = 12004,
    cInetErrorInvalidUrl = 12005,
    cInetErrorNameNotResolved = 12007,
    cInetErrorInvalidHandle = 12017,
    cInetErrorCannotConnect = 12029,
    cInetErrorConnectionAborted = 12030,
    cInetErrorInvalidCa = 12045,
    cInetErrorHeaderNotFound = 12150,
    cInetErrorRedirectFailed = 12156,
    cInetErrorSecureChannel = 12157,
};

// The error of the calling thread's last failed call.
std::uint32_t fInetLastError() noexcept;

// For tests: the next `count` calls of one kind fail as a broken network would. A connection
// cannot be opened (cInetErrorCannotConnect); a send, or a read of the body, fails with
// cInetErrorConnectionAborted.
enum class eInetFailure
{
    cConnect,
    cSend,
    cRead,
};
void fInjectInetFailures(eInetFailure kind, std::uint32_t count) noexcept;

// The certificate authorities that secure requests trust, as a PEM file; empty (the default)
// for the system's store. Taken by requests opened afterwards.
void fSetInetCertificateFile(std::string_view path);

struct tInetSessionState;

// A handle to a session; copies refer to the same session. Closing it makes later
// connections on any copy fail.
class tInetSession
{
public:
    // False when the library cannot be started.
    bool fOpen(std::string_view agent);
    void fClose() noexcept;
    bool fIsOpen() const noexcept;
    // Milliseconds; 0 waits without a limit. The send time-out bounds connecting, the receive
    // time-out each wait for data.
    void fSetTimeouts(std::uint32_t sendMs, std::uint32_t receiveMs) noexcept;

private:
    friend class tInetConnection;
    std::shared_ptr<tInetSessionState> mState;
};

class tInetConnection
{
public:
    // Keeps the host and port; false when the session is not open or the host is empty.
    bool fOpen(const tInetSession& session, std::string_view host, std::uint32_t port);
    void fClose() noexcept;
    bool fIsOpen() const noexcept { return mSession != nullptr; }

private:
    friend class tInetRequest;
    std::shared_ptr<tInetSessionState> mSession;
    std::string mHost;
    std::uint32_t mPort = 0;
};

class tInetRequest
{
public:
    tInetRequest() noexcept = default;
    ~tInetRequest() { fClose(); }
    tInetRequest(const tInetRequest&) = delete;
    tInetRequest& operator=(const tInetRequest&) = delete;

    // Prepares a request of the verb (letters only) for the path (with its query; a leading
    // "/" is added when missing; no spaces or control characters).
    bool fOpen(const tInetConnection& connection, std::string_view verb, std::string_view path, bool secure);
    // Sends the request with a block of "Name: value\r\n" lines and the body, and waits until
    // the response begins.
    bool fSend(const char* headers, std::uint32_t headersLength, const void* body, std::uint32_t bodyLength);
    // Waits for body bytes and gives at most `bytes` of them; 0 bytes read at the end of the
    // body. False when the transfer failed or timed out.
    bool fRead(void* buffer, std::uint32_t bytes, std::uint32_t& read);
    // The final response's status code.
    bool fQueryStatusCode(std::uint32_t& status);
    // The final response's first header of that name (any case); fails with
    // cInetErrorHeaderNotFound when there is none.
    bool fQueryHeader(std::string_view name, std::string& value);
    void fClose() noexcept;
    bool fIsOpen() const noexcept { return mState != nullptr; }

private:
    struct tState;
    tState* mState = nullptr;
};
} // namespace Platform
