#pragma once

// One request of the engine HTTP system. The owner's thread builds it (verb, path, headers,
// body) and starts it; the downloader thread performs it with one attempt and writes the
// response into the request's buffer; the owner polls it for the end. Status codes of 400 and
// above, and responses without a Content-Length, fail it; the status stays readable, and so
// does the body of an error reply. No response body may be larger than cMaxResponseSize: a
// larger Content-Length fails the request before any buffer grows.
//
// The downloader writes the counters, the buffer and the ETag first and the final state last,
// so a finished request's results may be read without a lock.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/base/threads/tEvent.hpp"
#include "platform/inet/Inet.hpp"

#include <atomic>
#include <string>

namespace Ekr
{
class tHttpServer;

enum eHttpRequestState : u32
{
    HTTP_REQUEST_STATE_IDLE = 0,
    HTTP_REQUEST_STATE_READY = 1,
    HTTP_REQUEST_STATE_DONE = 11,
    HTTP_REQUEST_STATE_FAILED = 12,
};

class tHttpRequest : public tThreadSafeRefCounter
{
public:
    // The response buffer when 0 is given.
    static constexpr u32 cDefaultBufferSize = 16384;
    // The largest response body a request reads.
    static constexpr u32 cMaxResponseSize = 64u << 20;

    explicit tHttpRequest(u32 bufferSize = 0);
    ~tHttpRequest() override;

    // Prepares an idle request for the server; false without a server or verb, or when the
    // request is not idle.
    bool fInit(tHttpServer* server, const tStringPtr& path, const tStringPtr& verb);
    // Appends "name: value"; false (nothing appended) when either holds a line break.
    bool fAddHeader(const char* name, const char* value);
    // Appends complete header lines: the text must end with "\r\n" and hold no empty line.
    bool fAddRawHeaders(const char* text);
    bool fSetBody(const void* data, u32 length);
    // Queues a prepared request to the downloader thread (blocking while its queue is full);
    // false unless the request is ready and not started yet.
    bool fStart();

    u32 fState() const noexcept { return mState.load(std::memory_order_acquire); }
    bool fIsFinished() const noexcept
    {
        const u32 state = fState();
        return state == HTTP_REQUEST_STATE_DONE || state == HTTP_REQUEST_STATE_FAILED;
    }
    bool fSucceeded() const noexcept { return fState() == HTTP_REQUEST_STATE_DONE; }
    bool fFailed() const noexcept { return fState() == HTTP_REQUEST_STATE_FAILED; }
    // Waits until the request has finished (on an event the downloader signals at the end).
    void fWait() const noexcept;

    // The response body is the first fContentLength() bytes once the request is done.
    const u8* fBuffer() const noexcept { return mBuffer.begin(); }
    u32 fBufferSize() const noexcept { return mBuffer.fCount(); }
    u32 fContentLength() const noexcept { return mContentLength; }
    // The body bytes that arrived in the buffer: the whole body once done; after a failure
    // those that came before it (all of an error reply's body when it arrived whole).
    u32 fBodySize() const noexcept
    {
        const u32 size = mReceived < mContentLength ? mReceived : mContentLength;
        return size < mBuffer.fCount() ? size : mBuffer.fCount();
    }
    // The response's ETag, or null when it had none.
    const char* fETag() const noexcept { return mETag.empty() ? nullptr : mETag.c_str(); }
    // A response header of a finished request.
    bool fQueryHeader(const char* name, std::string& out);
    // Waits for a started request to finish, closes its handles, makes it idle and empties
    // its buffer.
    void fClose();

    // Performs the request on the downloader thread.
    void fExecute();
    // Ends a request that was queued but will never be performed.
    void fAbandon() noexcept { fFinish(HTTP_REQUEST_STATE_FAILED); }

    std::atomic<u32> mState{HTTP_REQUEST_STATE_IDLE};
    tDynamicArray<u8> mBuffer;
    std::string mETag;
    tStringPtr mVerb;
    tStringPtr mPath;
    tGrowableArray<char> mHeaders;
    tGrowableArray<u8> mBody;
    u32 mLastRead = 0;
    u32 mStatus = 0;
    u32 mContentLength = 0;
    u32 mReceived = 0;
    u32 mSpace = 0;
    Platform::tInetRequest mRequestHandle;
    Platform::tInetConnection mConnectHandle;
    tHttpServer* mServer = nullptr;

private:
    // What the status line and headers decide: read the body, then finish as done or as
    // failed (an error reply whose body is still wanted), or fail at once.
    enum class eResponse
    {
        cRead,
        cReadThenFail,
        cFail,
    };
    eResponse fCheckResponse();
    void fFinish(u32 state) noexcept;

    u32 mBufferSize;
    // Started and not yet finished.
    std::atomic<bool> mStarted{false};
    // Where the request goes, taken from the server when it is prepared so that the
    // downloader never reaches into the owner's objects.
    tStringPtr mHost;
    u32 mPort = 0;
    u32 mSecure = 0;
    Platform::tInetSession mSession;
    // Signalled when the request finishes, reset when it is prepared again.
    mutable tEvent mFinishedEvent;
};
} // namespace Ekr
