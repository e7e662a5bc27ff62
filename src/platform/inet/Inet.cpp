/*
 * Runs HTTP and HTTPS requests on libcurl behind blocking session, connection and request objects.
 * A session holds the agent and time-outs in shared state, a connection adds host and port, and a
 * request builds the URL and owns the curl handles. Nothing reaches the network until fSend, which
 * drives the transfer up to the first body bytes or its end; fRead drives it further as the caller
 * asks for more. Failures return false and leave a code for fInetLastError on the same thread.
 */
#include "platform/inet/Inet.hpp"

#include "platform/kernel/InjectedFailures.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

namespace Platform
{
// Shared by the session and the connections and requests opened from it, so it lives until the
// last of them lets go. The time-outs and the closed mark are atomic because they can change while
// a request on another thread reads them; the agent is set once, before the state is shared.
struct tInetSessionState
{
    std::string mAgent;
    std::atomic<std::uint32_t> mSendMs{0};
    std::atomic<std::uint32_t> mReceiveMs{0};
    std::atomic<bool> mClosed{false};
};

namespace
{
// One value for each thread. Success does not reset it, so it means something only right after a
// call that returned false.
thread_local std::uint32_t tLastError = cInetErrorNone;

std::mutex& fCertificateLock()
{
    static std::mutex lock;
    return lock;
}

// Read or written only with fCertificateLock held. The string is never deleted, so it stays usable
// while other static objects are destroyed at exit.
std::string& fCertificateFile()
{
    static std::string* file = new std::string;
    return *file;
}

// Returns false so that a caller can set the code and leave in one statement.
bool fFail(std::uint32_t error) noexcept
{
    tLastError = error;
    return false;
}

// Indexed by the value of eInetFailure, so a new kind there needs room here.
tInjectedFailures gInetFailures[3];

bool fInjectedFailure(eInetFailure kind) noexcept
{
    return gInetFailures[static_cast<int>(kind)].fTake();
}

// Folds curl's many results into the few codes callers know. A result not listed becomes
// cInetErrorInternal.
std::uint32_t fErrorOf(CURLcode code) noexcept
{
    switch (code)
    {
        case CURLE_OK:
            return cInetErrorNone;
        case CURLE_OUT_OF_MEMORY:
            return cInetErrorOutOfMemory;
        case CURLE_OPERATION_TIMEDOUT:
            return cInetErrorTimeout;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return cInetErrorInvalidUrl;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return cInetErrorNameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return cInetErrorCannotConnect;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
            return cInetErrorInvalidCa;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_SHUTDOWN_FAILED:
            return cInetErrorSecureChannel;
        case CURLE_TOO_MANY_REDIRECTS:
            return cInetErrorRedirectFailed;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_WEIRD_SERVER_REPLY:
            return cInetErrorConnectionAborted;
        default:
            return cInetErrorInternal;
    }
}

// The static makes curl's global start-up run once, even when several threads open their first
// session together. A failure is remembered as well: later calls return false without another try.
bool fStartLibrary() noexcept
{
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return started;
}

// Tests plain ASCII ranges, so the locale has no say. Empty text fails, as a request needs a verb.
bool fIsLetters(std::string_view text) noexcept
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Refuses spaces, control characters and DEL, which would break up the URL. The cast keeps bytes
// from 0x80 up from turning negative and failing the comparison. Empty text passes, so the host is
// checked for that separately, while an empty path is allowed.
bool fIsPrintable(std::string_view text) noexcept
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) > ' ' && c != 0x7F; });
}
} // namespace

std::uint32_t fInetLastError() noexcept
{
    return tLastError;
}

void fInjectInetFailures(eInetFailure kind, std::uint32_t count) noexcept
{
    gInetFailures[static_cast<int>(kind)].fSet(count);
}

void fSetInetCertificateFile(std::string_view path)
{
    const std::lock_guard<std::mutex> lock(fCertificateLock());
    fCertificateFile().assign(path);
}

// Closes the old session first, so connections made from it keep the old state, marked as closed,
// and do not slip over to the new one.
bool tInetSession::fOpen(std::string_view agent)
{
    fClose();
    if (!fStartLibrary())
    {
        return fFail(cInetErrorInternal);
    }
    mState = std::make_shared<tInetSessionState>();
    mState->mAgent.assign(agent);
    return true;
}

void tInetSession::fClose() noexcept
{
    if (mState != nullptr)
    {
        // The mark comes before the pointer is dropped: connections still hold the state and learn
        // only from it that the session has ended. Requests that are already open keep their state
        // and are not stopped here.
        mState->mClosed.store(true, std::memory_order_release);
        mState.reset();
    }
}

bool tInetSession::fIsOpen() const noexcept
{
    return mState != nullptr && !mState->mClosed.load(std::memory_order_acquire);
}

// The receive time-out is read anew at each wait for data, so a change reaches open requests. The
// send time-out is read when a request opens and applies only to later ones.
void tInetSession::fSetTimeouts(std::uint32_t sendMs, std::uint32_t receiveMs) noexcept
{
    if (mState != nullptr)
    {
        mState->mSendMs.store(sendMs, std::memory_order_relaxed);
        mState->mReceiveMs.store(receiveMs, std::memory_order_relaxed);
    }
}

// Checks and stores its arguments without any network traffic; an unreachable host shows up only
// in tInetRequest::fSend. The old connection is closed first, so a failed call leaves this one
// closed.
bool tInetConnection::fOpen(const tInetSession& session, std::string_view host, std::uint32_t port)
{
    fClose();
    if (!session.fIsOpen())
    {
        return fFail(cInetErrorInvalidHandle);
    }
    if (host.empty() || port > 0xFFFF || !fIsPrintable(host))
    {
        return fFail(cInetErrorInvalidUrl);
    }
    if (fInjectedFailure(eInetFailure::cConnect))
    {
        return fFail(cInetErrorCannotConnect);
    }
    mSession = session.mState;
    mHost.assign(host);
    mPort = port;
    return true;
}

void tInetConnection::fClose() noexcept
{
    mSession.reset();
    mHost.clear();
    mPort = 0;
}

// Everything one request owns. It sits on the heap and must not move, because curl holds its
// address as the write context and points into its header list and body.
struct tInetRequest::tState
{
    ~tState()
    {
        // The easy handle has to leave the multi handle before either is cleaned up. The header
        // list goes last, as the easy handle refers to it until then.
        if (mMulti != nullptr && mEasy != nullptr && mAdded)
        {
            curl_multi_remove_handle(mMulti, mEasy);
        }
        if (mEasy != nullptr)
        {
            curl_easy_cleanup(mEasy);
        }
        if (mMulti != nullptr)
        {
            curl_multi_cleanup(mMulti);
        }
        curl_slist_free_all(mHeaders);
    }

    // Called by curl with each block of body data. It fills the caller's buffer first and queues
    // the rest: with a room of 100, 60 filled and a block of 70, 40 bytes are copied and 30 go to
    // mPending. Outside a read mDestination is null and the whole block is queued.
    static std::size_t fWrite(char* data, std::size_t size, std::size_t count, void* context)
    {
        tState& state = *static_cast<tState*>(context);
        std::size_t bytes = size * count;
        state.mReceived += bytes;
        if (state.mDestination != nullptr)
        {
            const std::size_t taken = std::min(bytes, state.mRoom - state.mFilled);
            std::memcpy(state.mDestination + state.mFilled, data, taken);
            state.mFilled += taken;
            data += taken;
            bytes -= taken;
        }
        state.mPending.append(data, bytes);
        // Any other number than the full size makes curl abort the transfer, so queued bytes are
        // reported as taken too.
        return size * count;
    }

    // Drives the transfer until `ready` holds or it ends; a wait without new data longer than
    // the receive time-out ends it as timed out.
    template <typename tReady>
    void fPump(tReady ready)
    {
        using tClock = std::chrono::steady_clock;
        // Zero means no limit on the wait.
        const std::uint32_t timeout = mSession->mReceiveMs.load(std::memory_order_relaxed);
        std::uint64_t seen = mReceived;
        tClock::time_point lastData = tClock::now();
        while (!ready() && !mDone)
        {
            int running = 0;
            if (curl_multi_perform(mMulti, &running) != CURLM_OK)
            {
                fEnd(CURLE_OUT_OF_MEMORY);
                break;
            }
            int left = 0;
            // curl reports the end of a transfer only through this queue; without draining it
            // mDone would never be set.
            while (CURLMsg* message = curl_multi_info_read(mMulti, &left))
            {
                if (message->msg == CURLMSG_DONE)
                {
                    fEnd(message->data.result);
                }
            }
            // Asked again before waiting, so that data or an end from this pass is handed over at
            // once and not after a needless poll.
            if (ready() || mDone)
            {
                break;
            }
            const tClock::time_point now = tClock::now();
            // Any new body bytes restart the clock, so the limit is on silence and not on the
            // length of the whole transfer.
            if (mReceived != seen)
            {
                seen = mReceived;
                lastData = now;
            }
            int waitMs = 1000;
            if (timeout != 0)
            {
                const auto waited =
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - lastData).count();
                if (waited >= timeout)
                {
                    fEnd(CURLE_OPERATION_TIMEDOUT);
                    break;
                }
                // Sleeps no longer than what is left of the limit. With 2500 ms and no activity
                // the waits are about 1000, 1000 and 500, and the next pass ends the transfer.
                waitMs = static_cast<int>(std::min<std::int64_t>(waitMs, timeout - waited));
            }
            curl_multi_poll(mMulti, nullptr, 0, waitMs, nullptr);
        }
    }

    void fEnd(CURLcode result) noexcept
    {
        mDone = true;
        mResult = result;
    }

    CURL* mEasy = nullptr;
    CURLM* mMulti = nullptr;
    curl_slist* mHeaders = nullptr;
    std::shared_ptr<tInetSessionState> mSession;
    std::string mVerb;
    std::string mBody;
    // Set once fSend has handed the request to curl. It bars a second send and allows reading.
    bool mAdded = false;
    bool mDone = false;
    CURLcode mResult = CURLE_OK;
    std::uint64_t mReceived = 0;
    // The caller's buffer during a read; bytes that do not fit wait in mPending.
    char* mDestination = nullptr;
    std::size_t mRoom = 0;
    std::size_t mFilled = 0;
    // Bytes before mPendingRead have already been given out. Both are reset when the queue runs
    // empty, so consumed data does not pile up.
    std::string mPending;
    std::size_t mPendingRead = 0;
};

// Prepares the curl handles but sends nothing. The state is stored in mState as soon as it exists,
// so each failure after that can free all of it through fClose.
bool tInetRequest::fOpen(const tInetConnection& connection, std::string_view verb, std::string_view path,
                         bool secure)
{
    fClose();
    if (!connection.fIsOpen() || connection.mSession->mClosed.load(std::memory_order_acquire))
    {
        return fFail(cInetErrorInvalidHandle);
    }
    if (!fIsLetters(verb) || !fIsPrintable(path))
    {
        return fFail(cInetErrorInvalidUrl);
    }
    tState* state = new tState;
    mState = state;
    state->mSession = connection.mSession;
    state->mVerb.assign(verb);
    state->mEasy = curl_easy_init();
    state->mMulti = curl_multi_init();
    if (state->mEasy == nullptr || state->mMulti == nullptr)
    {
        fClose();
        return fFail(cInetErrorOutOfMemory);
    }

    // A colon in the host marks an IPv6 literal, which needs brackets to keep its own colons apart
    // from the one before the port.
    const bool literalV6 = connection.mHost.find(':') != std::string::npos;
    std::string url = secure ? "https://" : "http://";
    url += literalV6 ? "[" + connection.mHost + "]" : connection.mHost;
    url += ":" + std::to_string(connection.mPort);
    // A path of "a" becomes "/a", and an empty path becomes "/".
    if (path.empty() || path.front() != '/')
    {
        url += '/';
    }
    url.append(path);

    std::string certificates;
    {
        // Copied under the lock, so that a change of the path on another thread cannot disturb the
        // calls below.
        const std::lock_guard<std::mutex> lock(fCertificateLock());
        certificates = fCertificateFile();
    }
    CURL* easy = state->mEasy;
    const std::uint32_t sendMs = state->mSession->mSendMs.load(std::memory_order_relaxed);
    // curl copies the strings given here, so the local URL may go away afterwards. A secure
    // request follows redirects to https only, a plain one to either scheme, and ten at the most.
    // The peer's certificate must verify and its name must match the host. NOSIGNAL keeps curl's
    // time-outs from using signals, which suit a program with threads badly.
    bool ok =
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https") == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_USERAGENT, state->mSession->mAgent.c_str()) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(sendMs)) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &tState::fWrite) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, state) == CURLE_OK;
    // With no file set, curl's default certificates stay in use.
    if (ok && !certificates.empty())
    {
        ok = curl_easy_setopt(easy, CURLOPT_CAINFO, certificates.c_str()) == CURLE_OK;
    }
    if (!ok)
    {
        fClose();
        return fFail(cInetErrorInvalidUrl);
    }
    return true;
}

// Sends once for each fOpen, then waits for the first body bytes or the end. A response without a
// body thus returns true when the transfer completes, and the status and headers can be asked for
// before any read.
bool tInetRequest::fSend(const char* headers, std::uint32_t headersLength, const void* body,
                         std::uint32_t bodyLength)
{
    tState* state = mState;
    if (state == nullptr || state->mAdded)
    {
        return fFail(cInetErrorInvalidHandle);
    }
    if (fInjectedFailure(eInetFailure::cSend))
    {
        return fFail(cInetErrorConnectionAborted);
    }
    // One header per line; lines that are empty or hold a stray line break are left out.
    bool contentType = false;
    const std::string_view block(headers != nullptr ? headers : "", headers != nullptr ? headersLength : 0);
    for (std::size_t at = 0; at < block.size();)
    {
        std::size_t end = block.find("\r\n", at);
        end = end == std::string_view::npos ? block.size() : end;
        const std::string line(block.substr(at, end - at));
        // Skips the two characters of the line break. After the last line this lands past the end,
        // which stops the loop.
        at = end + 2;
        if (line.empty() || line.find_first_of("\r\n") != std::string::npos)
        {
            continue;
        }
        contentType = contentType || curl_strnequal(line.c_str(), "Content-Type:", 13);
        state->mHeaders = curl_slist_append(state->mHeaders, line.c_str());
    }
    // The request carries no headers but those given.
    state->mHeaders = curl_slist_append(state->mHeaders, "Expect:");
    // A name with nothing after the colon tells curl to leave that header out; otherwise it would
    // add a form content type to a posted body.
    if (!contentType)
    {
        state->mHeaders = curl_slist_append(state->mHeaders, "Content-Type:");
    }

    CURL* easy = state->mEasy;
    const std::string& verb = state->mVerb;
    // curl keeps only a pointer to the posted data, so the body is copied into the state and lives
    // as long as the transfer.
    state->mBody.assign(static_cast<const char*>(body), body != nullptr ? bodyLength : 0);
    bool ok = curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state->mHeaders) == CURLE_OK;
    if (!state->mBody.empty() || verb == "POST" || verb == "PUT" || verb == "PATCH")
    {
        // The explicit size lets a body hold zero bytes and gives an empty POST a length of 0.
        // Setting the fields turns the request into a POST, so another verb must be put back by
        // name.
        ok = ok &&
             curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                              static_cast<curl_off_t>(state->mBody.size())) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state->mBody.data()) == CURLE_OK;
        if (verb != "POST")
        {
            ok = ok && curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str()) == CURLE_OK;
        }
    }
    else if (verb == "HEAD")
    {
        // Without this curl would wait for a body that a HEAD response never has.
        ok = ok && curl_easy_setopt(easy, CURLOPT_NOBODY, 1L) == CURLE_OK;
    }
    else if (verb != "GET")
    {
        ok = ok && curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str()) == CURLE_OK;
    }
    if (!ok || curl_multi_add_handle(state->mMulti, easy) != CURLM_OK)
    {
        return fFail(cInetErrorInternal);
    }
    state->mAdded = true;
    state->fPump([state] { return state->mReceived != 0; });
    if (state->mDone && state->mResult != CURLE_OK)
    {
        return fFail(fErrorOf(state->mResult));
    }
    return true;
}

// Returns as soon as some bytes are there, so read may be less than asked for. True with read at 0
// for a non-empty buffer means the end of the body.
bool tInetRequest::fRead(void* buffer, std::uint32_t bytes, std::uint32_t& read)
{
    read = 0;
    tState* state = mState;
    if (state == nullptr || !state->mAdded)
    {
        return fFail(cInetErrorInvalidHandle);
    }
    if (fInjectedFailure(eInetFailure::cRead))
    {
        return fFail(cInetErrorConnectionAborted);
    }
    if (bytes == 0)
    {
        return true;
    }
    // Queued bytes came before whatever is still on the wire, so they go out first and without
    // touching the network. With 30 queued and room for 20, two calls give 20 and then 10.
    if (state->mPendingRead < state->mPending.size())
    {
        const std::size_t taken = std::min<std::size_t>(bytes, state->mPending.size() - state->mPendingRead);
        std::memcpy(buffer, state->mPending.data() + state->mPendingRead, taken);
        state->mPendingRead += taken;
        if (state->mPendingRead == state->mPending.size())
        {
            state->mPending.clear();
            state->mPendingRead = 0;
        }
        read = static_cast<std::uint32_t>(taken);
        return true;
    }
    state->mDestination = static_cast<char*>(buffer);
    state->mRoom = bytes;
    state->mFilled = 0;
    state->fPump([state] { return state->mFilled != 0; });
    // The buffer belongs to the caller and may be gone after the return, so later blocks must go
    // to the queue.
    state->mDestination = nullptr;
    read = static_cast<std::uint32_t>(state->mFilled);
    // Bytes that came before a failure are delivered first. The next call finds mDone set, skips
    // the wait and reports the error.
    if (read != 0)
    {
        return true;
    }
    return state->mResult == CURLE_OK || fFail(fErrorOf(state->mResult));
}

bool tInetRequest::fQueryStatusCode(std::uint32_t& status)
{
    long code = 0;
    if (mState == nullptr || curl_easy_getinfo(mState->mEasy, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
    {
        return fFail(cInetErrorInvalidHandle);
    }
    // curl gives 0 as long as no response has come in, so asking before fSend ends here.
    if (code <= 0)
    {
        return fFail(cInetErrorHeaderNotFound);
    }
    status = static_cast<std::uint32_t>(code);
    return true;
}

bool tInetRequest::fQueryHeader(std::string_view name, std::string& value)
{
    if (mState == nullptr || !mState->mAdded)
    {
        return fFail(cInetErrorInvalidHandle);
    }
    const std::string key(name);
    curl_header* header = nullptr;
    // Takes the first header of that name from the last response, so after a redirect the final
    // answer counts. The text belongs to curl and is copied out.
    switch (curl_easy_header(mState->mEasy, key.c_str(), 0, CURLH_HEADER, -1, &header))
    {
        case CURLHE_OK:
            value.assign(header->value);
            return true;
        case CURLHE_MISSING:
        case CURLHE_NOHEADERS:
            return fFail(cInetErrorHeaderNotFound);
        default:
            return fFail(cInetErrorInternal);
    }
}

// Deleting a null state does nothing, so this may be called repeatedly and on a request that was
// never opened.
void tInetRequest::fClose() noexcept
{
    delete mState;
    mState = nullptr;
}
} // namespace Platform
