#include "engine/web/tHttpRequest.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/workers/tEventThread.hpp"
#include "engine/web/tHttpSystem.hpp"
#include "engine/base/containers/tRingQueue.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

namespace Ekr
{
namespace
{
// The send and receive time-outs of every request, in seconds.
tDevVarFloat gHttpRequestDefaultTimeoutS("HttpRequest_DefaultTimeoutS", 15.0f, 0.0f,
                                         std::numeric_limits<f32>::max(), 1);

u32 fTimeoutMs() noexcept
{
    const f64 ms = std::floor(static_cast<f64>(gHttpRequestDefaultTimeoutS.fValue()) * 1000.0 + 0.5);
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<u32>(ms);
}

bool fHasLineBreak(const char* text) noexcept
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

// Performs queued requests one after the other. Made by the first request that starts and
// kept for the whole process (never destroyed, so that no request is cut off at exit).
// Requests may be started from any thread: producers take turns through a lock, while the
// downloader takes requests out of the ring without one.
class tHttpDownloader final : public tEventThread
{
public:
    static tHttpDownloader& fInstance()
    {
        static tNeverDestroyed<tHttpDownloader> downloader;
        return downloader.fGet();
    }

    tHttpDownloader()
        : tEventThread("HTTP WinINet Background Downloader Thread", static_cast<s32>(0xFFFFFFFE)), mRing(100)
    {
        mSpaceEvent.fCreate(false, false);
        fStartThread();
    }

    // Blocks while the ring is full, until the downloader has taken a request out.
    void fQueue(tHttpRequest* request)
    {
        const tRefCounterPtr<tHttpRequest> queued(request);
        for (;;)
        {
            {
                std::lock_guard lock(mProducerLock);
                if (mRing.fPush(queued))
                {
                    break;
                }
            }
            if (mSpaceEvent.fIsCreated())
            {
                mSpaceEvent.fWait(cSpaceWaitMs);
            }
            else
            {
                std::this_thread::yield();
            }
        }
        fWake();
    }

private:
    // A producer that waits for space looks again at least this often, in case the
    // downloader's signal went to another producer.
    static constexpr u32 cSpaceWaitMs = 50;

    void fProcess() override
    {
        tRefCounterPtr<tHttpRequest> request;
        while (fIsRunning() && mRing.fPop(request))
        {
            mSpaceEvent.fSignal();
            if (request)
            {
                request->fExecute();
            }
            request.fRelease();
        }
    }

    std::mutex mProducerLock;
    tEvent mSpaceEvent;
    tRingQueue<tRefCounterPtr<tHttpRequest>> mRing;
};
} // namespace

tHttpRequest::tHttpRequest(u32 bufferSize) : mBufferSize(bufferSize != 0 ? bufferSize : cDefaultBufferSize)
{
    mBuffer.fResize(mBufferSize);
    mFinishedEvent.fCreate(false, true);
}

tHttpRequest::~tHttpRequest()
{
    fClose();
}

bool tHttpRequest::fInit(tHttpServer* server, const tStringPtr& path, const tStringPtr& verb)
{
    if (server == nullptr || verb.fNull() || fState() != HTTP_REQUEST_STATE_IDLE)
    {
        return false;
    }
    mVerb = verb;
    mPath = path;
    mServer = server;
    mHost = server->mHost;
    mPort = server->mPort;
    mSecure = server->mSecure;
    mSession = server->mSession;
    // A closed request gave its buffer up; it gets one of its first size again.
    if (mBuffer.fCount() == 0)
    {
        mBuffer.fResize(mBufferSize);
    }
    std::memset(mBuffer.begin(), 0, mBuffer.fCount());
    mETag.clear();
    mHeaders.fSetCount(0);
    mBody.fSetCount(0);
    mLastRead = 0;
    mStatus = 0;
    mContentLength = 0;
    mReceived = 0;
    mSpace = 0;
    mFinishedEvent.fReset();
    mState.store(HTTP_REQUEST_STATE_READY, std::memory_order_release);
    return true;
}

bool tHttpRequest::fAddHeader(const char* name, const char* value)
{
    if (name == nullptr || value == nullptr || fHasLineBreak(name) || fHasLineBreak(value))
    {
        return false;
    }
    const auto append = [this](const char* text)
    { mHeaders.fInsert(mHeaders.fCount(), text, text + std::strlen(text)); };
    append(name);
    append(": ");
    append(value);
    append("\r\n");
    return true;
}

bool tHttpRequest::fAddRawHeaders(const char* text)
{
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length < 2 || !StringUtil::fEndsWith(text, "\r\n") || StringUtil::fStartsWith(text, "\r\n") ||
        StringUtil::fFindNoCase(text, "\r\n\r\n") != nullptr)
    {
        return false;
    }
    mHeaders.fInsert(mHeaders.fCount(), text, text + length);
    return true;
}

bool tHttpRequest::fSetBody(const void* data, u32 length)
{
    const u8* bytes = static_cast<const u8*>(data);
    mBody.fInsert(mBody.fCount(), bytes, bytes + length);
    return true;
}

bool tHttpRequest::fStart()
{
    if (fState() != HTTP_REQUEST_STATE_READY || mStarted.exchange(true))
    {
        return false;
    }
    static constexpr char cEnd[] = "\r\n";
    mHeaders.fInsert(mHeaders.fCount(), cEnd, cEnd + 2);
    tHttpDownloader::fInstance().fQueue(this);
    return true;
}

void tHttpRequest::fWait() const noexcept
{
    while (!fIsFinished())
    {
        // Without its event (it could not be made) the request is polled.
        if (!mFinishedEvent.fIsCreated())
        {
            std::this_thread::yield();
            continue;
        }
        mFinishedEvent.fWait();
    }
}

bool tHttpRequest::fQueryHeader(const char* name, std::string& out)
{
    if (!fIsFinished() || !mRequestHandle.fIsOpen() || name == nullptr || *name == '\0')
    {
        return false;
    }
    return mRequestHandle.fQueryHeader(name, out);
}

void tHttpRequest::fClose()
{
    if (mStarted.load(std::memory_order_acquire))
    {
        fWait();
        mStarted.store(false, std::memory_order_relaxed);
    }
    mRequestHandle.fClose();
    mConnectHandle.fClose();
    mSession = Platform::tInetSession();
    mState.store(HTTP_REQUEST_STATE_IDLE, std::memory_order_release);
    mBuffer.fDeleteArray();
}

void tHttpRequest::fFinish(u32 state) noexcept
{
    mState.store(state, std::memory_order_release);
    mFinishedEvent.fSignal();
}

void tHttpRequest::fExecute()
{
    const u32 timeout = fTimeoutMs();
    mSession.fSetTimeouts(timeout, timeout);
    if (!mConnectHandle.fOpen(mSession, mHost.fView(), mPort) ||
        !mRequestHandle.fOpen(mConnectHandle, mVerb.fView(), mPath.fView(), mSecure != 0) ||
        !mRequestHandle.fSend(mHeaders.fBegin(), mHeaders.fCount(), mBody.fBegin(), mBody.fCount()))
    {
        fFinish(HTTP_REQUEST_STATE_FAILED);
        return;
    }
    mReceived = 0;
    mSpace = mBuffer.fCount();
    // Where the body's end leaves the request: failed for an error reply.
    u32 end = HTTP_REQUEST_STATE_DONE;
    for (;;)
    {
        u32 read = 0;
        if (!mRequestHandle.fRead(mBuffer.begin() + mReceived, mSpace, read))
        {
            fFinish(HTTP_REQUEST_STATE_FAILED);
            return;
        }
        if (mStatus == 0)
        {
            const eResponse response = fCheckResponse();
            if (response == eResponse::cFail)
            {
                fFinish(HTTP_REQUEST_STATE_FAILED);
                return;
            }
            end = response == eResponse::cRead ? HTTP_REQUEST_STATE_DONE : HTTP_REQUEST_STATE_FAILED;
        }
        if (read == 0)
        {
            fFinish(end);
            return;
        }
        mLastRead = read;
        mReceived += read;
        const u32 toBufferEnd = mBuffer.fCount() - mReceived;
        const u32 toContentEnd = mContentLength > mReceived ? mContentLength - mReceived : 0;
        mSpace = toBufferEnd < toContentEnd ? toBufferEnd : toContentEnd;
        if (mSpace == 0)
        {
            fFinish(end);
            return;
        }
    }
}

tHttpRequest::eResponse tHttpRequest::fCheckResponse()
{
    std::string text;
    if (mRequestHandle.fQueryHeader("ETag", text))
    {
        mETag = text;
    }
    else if (Platform::fInetLastError() != Platform::cInetErrorHeaderNotFound)
    {
        return eResponse::cFail;
    }
    u32 status = 0;
    if (!mRequestHandle.fQueryStatusCode(status))
    {
        return eResponse::cFail;
    }
    mStatus = status;
    // The status's dev variable is filed by the owner's tick, not on this thread. An error
    // reply's body is read like any other, and the request then fails.
    const bool error = status >= 400;
    u32 length = 0;
    if (!mRequestHandle.fQueryHeader("Content-Length", text) ||
        !StringUtil::fParseInt(&length, text.c_str(), static_cast<u32>(text.size())))
    {
        return eResponse::cFail;
    }
    // A body that does not fit fails rather than arriving cut.
    if (length > cMaxResponseSize || (length > mBuffer.fCount() && !mBuffer.fResize(length)))
    {
        return eResponse::cFail;
    }
    mContentLength = length;
    return error ? eResponse::cReadThenFail : eResponse::cRead;
}
} // namespace Ekr
