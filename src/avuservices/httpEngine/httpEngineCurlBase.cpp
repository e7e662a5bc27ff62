/*
 * Runs HTTP transfers on one libcurl multi handle per engine. A request lives in `m_requests`
 * under its number from creation to release; scheduling adds a record to `m_requestData` that ties
 * the transfer to its result and state. `update` resumes, performs, collects finished transfers
 * and checks deadlines, while the stream callbacks run inside libcurl and pause a transfer through
 * its record. Methods that need several locks take the scheduler's execution lock first, then
 * `m_engineRequestLock`, then `m_curlOperationLock`. The first `initialize` sets up libcurl and
 * the shared DNS cache, and the last destructor takes them down.
 */
#include "avuservices/httpEngine/httpEngineCurlBase.hpp"

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/httpEngine/httpCurlRequest.hpp"
#include "avuservices/httpEngine/httpStream.hpp"
#include "avuservices/httpEngine/jobHttpScheduleRequest.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/tasks/scheduler.hpp"

#include <cstring>

namespace avuservices
{
namespace
{

// Process-wide state shared by every engine: the locks of libcurl's share handle, and the
// initialisation lock guarding the engine count, the share handle and libcurl's global set-up.
struct SharedState
{
    CriticalSection* sharedLocks[3] = {};
    CriticalSection* initializationLock = nullptr;
    int32_t liveEngines = 0;
    bool shareInitialized = false;
    CURLSH* share = nullptr;
};

// The static local is built on first use, so the state exists whichever engine or static function
// asks first.
SharedState& shared()
{
    static SharedState state;
    return state;
}

// Guards the making and freeing of the locks, which `initializationLock` can't do because it is
// one of them.
std::mutex s_sharedLocksCreation;

// Every block libcurl gets carries a 16-byte header in front: the asked size, then the header
// size, so that the payload keeps the alignment of the allocator.
constexpr size_t kHookHeader = 16;

// On a 64-bit build a request for 100 bytes allocates 116, stores 100 and 16 in the two header
// words and returns the address 16 bytes in. libcurl only sees that payload address, so each block
// must come back through the matching hooks.
void* hookMalloc(size_t size)
{
    if (size == 0)
        return nullptr;
    auto* block = static_cast<unsigned char*>(RootObject::operator new(size + kHookHeader));
    if (!block)
        return nullptr;
    reinterpret_cast<size_t*>(block)[0] = size;
    reinterpret_cast<size_t*>(block)[1] = kHookHeader;
    return block + kHookHeader;
}

void hookFree(void* pointer)
{
    if (!pointer)
        return;
    auto* payload = static_cast<unsigned char*>(pointer);
    // The second header word tells how far to step back to the start of the block, the address
    // `operator delete` needs.
    const size_t header = reinterpret_cast<size_t*>(payload - kHookHeader)[1];
    RootObject::operator delete(payload - header);
}

size_t hookSize(void* pointer)
{
    return reinterpret_cast<size_t*>(static_cast<unsigned char*>(pointer) - kHookHeader)[0];
}

// Moves the data to a new block every time. Growing from 100 to 300 bytes copies 100, shrinking
// from 100 to 40 copies 40. If the new block can't be had, the old one is left untouched and still
// belongs to the caller, as with the standard `realloc`.
void* hookRealloc(void* pointer, size_t size)
{
    if (size == 0)
    {
        hookFree(pointer);
        return nullptr;
    }
    void* fresh = hookMalloc(size);
    if (!fresh)
        return nullptr;
    if (pointer)
    {
        const size_t old = hookSize(pointer);
        std::memcpy(fresh, pointer, old < size ? old : size);
        hookFree(pointer);
    }
    return fresh;
}

char* hookStrdup(const char* text)
{
    // Counts the terminating zero too: "abc" takes 4 bytes.
    const size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(hookMalloc(length));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

void* hookCalloc(size_t count, size_t size)
{
    // Dividing avoids the overflow it tests for: with a size of 16, a count above SIZE_MAX / 16 is
    // refused before the product can wrap to a small block.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* block = hookMalloc(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

// DNS data uses lock 1 and every other kind lock 0. The answer is null while the locks don't
// exist, and the two callbacks then skip locking.
CriticalSection* shareLockFor(curl_lock_data data)
{
    const size_t index = data == CURL_LOCK_DATA_DNS ? 1 : 0;
    return shared().sharedLocks[index];
}

void shareLock(CURL*, curl_lock_data data, curl_lock_access, void* user)
{
    AVU_ASSERT(user != nullptr, "NULL pointer not allowed");
    if (CriticalSection* lock = shareLockFor(data))
        lock->lock();
}

void shareUnlock(CURL*, curl_lock_data data, void* user)
{
    AVU_ASSERT(user != nullptr, "NULL pointer not allowed");
    if (CriticalSection* lock = shareLockFor(data))
        lock->unlock();
}

// This and the next two checks log libcurl's own text for a failure and reduce the code to a bool
// that `AVU_VERIFY` can take.
bool shareCheck(CURLSHcode code)
{
    if (code == CURLSHE_OK)
        return true;
    AVU_LOG(Error, HttpInternal,
            "CURL Share Error " << static_cast<int>(code) << ":" << curl_share_strerror(code));
    return false;
}

bool easyCheck(CURLcode code)
{
    if (code == CURLE_OK)
        return true;
    AVU_LOG(Error, HttpInternal, "Curl easy error: " << curl_easy_strerror(code));
    return false;
}

bool multiCheck(CURLMcode code)
{
    if (code == CURLM_OK)
        return true;
    AVU_LOG(Error, HttpInternal, "Curl multi error: " << curl_multi_strerror(code));
    return false;
}

// Holds the scheduler's execution lock while it lives (nothing without one), so that
// completing results never interleaves with the dispatch of jobs.
class ExecutionLockHold
{
public:
    ExecutionLockHold()
    {
        // The lock's address is kept, so the destructor releases exactly the one taken here
        // without asking for the scheduler again.
        if (Scheduler* scheduler = Scheduler::findLibraryScheduler())
            m_lock = &scheduler->getExecutionLock();
        if (m_lock)
            m_lock->lock();
    }
    ~ExecutionLockHold()
    {
        if (m_lock)
            m_lock->unlock();
    }
    // A copy would unlock a second time.
    ExecutionLockHold(const ExecutionLockHold&) = delete;
    ExecutionLockHold& operator=(const ExecutionLockHold&) = delete;

private:
    CriticalSection* m_lock = nullptr;
};

} // namespace

void HTTPEngineCurlBase::createSharedLocks()
{
    std::lock_guard<std::mutex> guard(s_sharedLocksCreation);
    SharedState& state = shared();
    // `initialize` calls this for each engine, so an existing set of locks must be kept: other
    // engines may be holding them.
    if (state.initializationLock)
        return;
    for (int i = 0; i < 3; ++i)
        state.sharedLocks[i] = AVU_NEW CriticalSection(
            String::formatText("HTTPEngineCurlBase::m_sharedLocks[%d]", i), 1073741824u);
    state.initializationLock =
        AVU_NEW CriticalSection(String("HTTPEngineCurlBase::m_initializationLock"), 536870912u);
}

void HTTPEngineCurlBase::freeSharedLocks()
{
    std::lock_guard<std::mutex> guard(s_sharedLocksCreation);
    SharedState& state = shared();
    // A live engine still needs these locks, for its destructor and for the share callbacks, so
    // nothing is freed until the count is back to zero.
    if (state.liveEngines != 0)
        return;
    for (CriticalSection*& lock : state.sharedLocks)
        AVU_DELETE(lock);
    AVU_DELETE(state.initializationLock);
}

HTTPEngineCurlBase::HTTPEngineCurlBase()
    : m_engineRequestLock(String("HTTPEngineCurlBase::m_engineRequestLock"), 16),
      m_curlOperationLock(String("HTTPEngineCurlBase::m_curlOperationLock"), 512)
{
}

void HTTPEngineCurlBase::initialize()
{
    createSharedLocks();
    SharedState& state = shared();
    // Held to the end, so two engines starting together can't both run the global set-up, and the
    // second one finds the share handle ready.
    ScopedCS lock(*state.initializationLock);
    ++state.liveEngines;
    if (!state.shareInitialized)
    {
        state.shareInitialized = true;
        // The memory hooks have to be in place before libcurl allocates anything, since a block
        // without the header would break `hookFree`.
        AVU_VERIFY(curl_global_init_mem(CURL_GLOBAL_ALL, &hookMalloc, &hookFree, &hookRealloc, &hookStrdup,
                                        &hookCalloc) == CURLE_OK);
        state.share = curl_share_init();
        AVU_ASSERT(state.share != nullptr, "Unexpected state");
        if (state.share)
        {
            // The lock callbacks only compare this pointer with null and never follow it, so it
            // may outlive the engine that set it; the locks themselves come from `shared()`.
            AVU_VERIFY(shareCheck(curl_share_setopt(state.share, CURLSHOPT_USERDATA, this)));
            AVU_VERIFY(shareCheck(curl_share_setopt(state.share, CURLSHOPT_LOCKFUNC, &shareLock)));
            AVU_VERIFY(shareCheck(curl_share_setopt(state.share, CURLSHOPT_UNLOCKFUNC, &shareUnlock)));
            // Only DNS entries are shared between engines.
            AVU_VERIFY(shareCheck(curl_share_setopt(state.share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS)));
        }
    }
    m_multi = curl_multi_init();
    AVU_ASSERT(m_multi != nullptr, "Unexpected");
}

HTTPEngineCurlBase::~HTTPEngineCurlBase()
{
    SharedState& state = shared();
    // An engine that never ran `initialize` has no multi handle and was not counted, so it must
    // not lower the count.
    if (!state.initializationLock || !m_multi)
        return;
    ScopedCS lock(*state.initializationLock);
    --state.liveEngines;
    // The last engine clears the flag as well, so a later `initialize` repeats the whole set-up.
    // Requests should be released before this point: libcurl refuses to clean up a share handle
    // that easy handles still use.
    if (state.shareInitialized && state.liveEngines == 0)
    {
        AVU_ASSERT(state.share != nullptr, "Unexpected state");
        AVU_VERIFY(shareCheck(curl_share_setopt(state.share, CURLSHOPT_UNSHARE, CURL_LOCK_DATA_DNS)));
        curl_share_cleanup(state.share);
        state.share = nullptr;
        state.shareInitialized = false;
    }
    AVU_VERIFY(multiCheck(curl_multi_cleanup(m_multi)));
    m_multi = nullptr;
    // Comes after the multi handle is gone, as cleaning that up still needs libcurl's global
    // state.
    if (state.liveEngines == 0)
        curl_global_cleanup();
}

int32_t HTTPEngineCurlBase::createRequest(const HttpRequest& request)
{
    return create(Kind::Plain, request, nullptr, nullptr);
}

int32_t HTTPEngineCurlBase::createStreamDownloadRequest(const HttpRequest& request, HTTPWriter* sink)
{
    return create(Kind::Download, request, nullptr, sink);
}

int32_t HTTPEngineCurlBase::createStreamUploadRequest(const HttpRequest& request, HTTPReader* source,
                                                      HTTPWriter* sink)
{
    return create(Kind::Upload, request, source, sink);
}

// Builds and configures the request fully before storing it, so a number handed out refers to a
// complete request. Nothing is sent until `scheduleRequest`. The answer is -1 when the request
// can't be made, which can't be mistaken for a handle since those count up from 0.
int32_t HTTPEngineCurlBase::create(Kind kind, const HttpRequest& request, HTTPReader* source,
                                   HTTPWriter* sink)
{
    ScopedCS lock(m_engineRequestLock);
    HttpCurlRequest* curlRequest = AVU_NEW HttpCurlRequest();
    if (!curlRequest || !curlRequest->getHandle())
    {
        AVU_DELETE(curlRequest);
        return -1;
    }
    // A request libcurl cannot take (its URL) or whose header could smuggle lines is never stored.
    if (!curlRequest->configure(shared().share, request, m_userAgent) || hasLineBreak(request.getHeader()))
    {
        AVU_DELETE(curlRequest);
        return -1;
    }
    // A missing source announces a body of 0 bytes.
    if (kind == Kind::Upload)
        AVU_VERIFY(
            curlRequest->setReadSource(&readCallback, &seekCallback, source, source ? source->getSize() : 0));
    // Uploads get the sink too, for the answer body. The pointer goes to libcurl as an
    // `HTTPWriter*`, the very type `writeCallback` casts it back to.
    if (kind != Kind::Plain)
    {
        curlRequest->setSink(sink);
        AVU_VERIFY(curlRequest->setOption(CURLOPT_WRITEFUNCTION, &writeCallback) &&
                   curlRequest->setOption(CURLOPT_WRITEDATA, static_cast<void*>(sink)));
    }
    AVU_VERIFY(curlRequest->enableRedirects());
    AVU_VERIFY(curlRequest->setHeaders(request.getHeader()));
    // Numbers of released requests are not handed out again, so a stale handle finds nothing
    // instead of someone else's request.
    const int32_t handle = m_nextHandle++;
    m_requests[handle] = curlRequest;
    if (m_configuration)
        curlRequest->applyConfiguration(*m_configuration);
    return handle;
}

// The caller holds `m_engineRequestLock`; null means unknown or already released.
HttpCurlRequest* HTTPEngineCurlBase::findRequest(int32_t handle)
{
    const auto found = m_requests.find(handle);
    return found == m_requests.end() ? nullptr : found->second;
}

// libcurl reports only its easy handle, so this goes from each record through its number to the
// request and compares there. Callers hold `m_engineRequestLock`, as both containers are read.
HTTPClientRequestData* HTTPEngineCurlBase::findRecord(CURL* easy)
{
    for (HTTPClientRequestData* record : m_requestData)
    {
        HttpCurlRequest* request = findRequest(record->handle);
        if (request && request->getHandle() == easy)
            return record;
    }
    return nullptr;
}

AsyncResult<HttpInternalResponse> HTTPEngineCurlBase::scheduleRequest(int32_t handle, uintptr_t callerWord)
{
    // Must come before the engine lock, the order the completing passes use too; the reverse order
    // could deadlock against them.
    ExecutionLockHold executionLock;
    ScopedCS lock(m_engineRequestLock);
    AsyncResult<HttpInternalResponse> result(String("JobHttpScheduleRequest"));
    HttpCurlRequest* request = findRequest(handle);
    if (!request)
    {
        // An unknown handle still gives a result, already completed with error 82, so a caller
        // waiting on it is not left hanging.
        result.registerCallContext();
        result.setToComplete(
            ErrorDetails(82, String("HTTP request failed to launch."), String(__FILE__), __LINE__));
        return result;
    }
    // Applied a second time after `create`, so options changed between creation and scheduling
    // count for this transfer.
    if (m_configuration)
        request->applyConfiguration(*m_configuration);
    auto* record = AVU_NEW HTTPClientRequestData(callerWord, handle, this);
    result.startTask(AVU_NEW JobHttpScheduleRequest(record, result));
    // The call id is the key by which `readProgress` and `setSpeed` find the record from a result.
    record->ownerId = result.getCallId();
    m_requestData.push_back(record);
    request->setRequestData(record);
    // The streams need the record before the transfer starts, because the callbacks fetch it from
    // them to mark a pause.
    if (request->getSink())
        request->getSink()->setRequestData(record);
    if (request->getSource())
        request->getSource()->setRequestData(record);
    ScopedCS curlLock(m_curlOperationLock);
    // From here on `update` drives the transfer. A multi handle must not be used by two threads at
    // once, so the curl lock keeps this call out of a running perform.
    AVU_VERIFY(multiCheck(curl_multi_add_handle(m_multi, request->getHandle())));
    return result;
}

void HTTPEngineCurlBase::releaseRequest(int32_t handle)
{
    ScopedCS lock(m_engineRequestLock);
    if (HttpCurlRequest* request = findRequest(handle))
    {
        // The streams may outlive the transfer: they forget its record.
        if (request->getSink())
            request->getSink()->setRequestData(nullptr);
        if (request->getSource())
            request->getSource()->setRequestData(nullptr);
        {
            // A transfer released while still running leaves the multi handle first.
            ScopedCS curlLock(m_curlOperationLock);
            // Also reached for requests that were never scheduled, have finished or were
            // cancelled; libcurl accepts removing a handle that isn't attached. An easy handle has
            // to leave the multi handle before it is destroyed.
            curl_multi_remove_handle(m_multi, request->getHandle());
        }
        AVU_DELETE(request);
        m_requests.erase(handle);
    }
    // Request and record go under the same hold of the lock, so no pass of `update` sees one
    // without the other.
    for (auto it = m_requestData.begin(); it != m_requestData.end(); ++it)
    {
        if ((*it)->handle != handle)
            continue;
        // The pointer is saved first because `erase` invalidates the iterator, which is also why
        // the loop ends right after.
        HTTPClientRequestData* record = *it;
        m_requestData.erase(it);
        AVU_DELETE(record);
        break;
    }
}

// Takes the transfer off the multi handle, after which libcurl reports no completion for it. The
// Done state makes `timeoutPass` and the fail methods pass over the record. The request itself
// stays stored until `releaseRequest`.
void HTTPEngineCurlBase::cancelRequest(int32_t handle)
{
    ScopedCS lock(m_engineRequestLock);
    HttpCurlRequest* request = findRequest(handle);
    for (HTTPClientRequestData* record : m_requestData)
    {
        if (record->handle != handle || record->isDone() || !request)
            continue;
        CURLMcode code;
        {
            ScopedCS curlLock(m_curlOperationLock);
            code = curl_multi_remove_handle(m_multi, request->getHandle());
        }
        record->setState(HTTPClientRequestData::Done);
        AVU_VERIFY(multiCheck(code));
    }
}

// Stops both directions at once, unlike `resumeRequest`, which leaves the libcurl call to the next
// `update`.
void HTTPEngineCurlBase::pauseRequest(int32_t handle)
{
    ScopedCS lock(m_engineRequestLock);
    HttpCurlRequest* request = findRequest(handle);
    for (HTTPClientRequestData* record : m_requestData)
    {
        if (record->handle != handle || record->isPaused() || !request)
            continue;
        CURLcode code;
        {
            ScopedCS curlLock(m_curlOperationLock);
            code = curl_easy_pause(request->getHandle(), CURLPAUSE_ALL);
        }
        record->setState(HTTPClientRequestData::Paused);
        AVU_VERIFY(easyCheck(code));
    }
}

// Only marks the record: a paused one goes to ResumeAsked here, and `resumePass` turns that into
// Running and unpauses the transfer.
void HTTPEngineCurlBase::resumeRequest(int32_t handle)
{
    ScopedCS lock(m_engineRequestLock);
    for (HTTPClientRequestData* record : m_requestData)
    {
        if (record->handle != handle)
            continue;
        // The stream callbacks set Paused without holding the engine lock, so the test and the
        // change need the record's own lock to form one step.
        ScopedCS stateLock(record->m_requestStateLock);
        if (record->isPaused())
            record->setState(HTTPClientRequestData::ResumeAsked);
    }
}

// Looks the transfer up by the result's call id. With no matching record it answers UnknownResult
// and leaves both counters unwritten.
int32_t HTTPEngineCurlBase::readProgress(const AsyncResultBase& result, CURLINFO totalInfo, CURLINFO doneInfo,
                                         uint64_t& transferred, uint64_t& total)
{
    ScopedCS lock(m_engineRequestLock);
    const uint32_t owner = result.getCallId();
    for (HTTPClientRequestData* record : m_requestData)
    {
        if (record->ownerId != owner)
            continue;
        HttpCurlRequest* request = findRequest(record->handle);
        curl_off_t length = -1;
        curl_off_t done = 0;
        if (request)
        {
            ScopedCS curlLock(m_curlOperationLock);
            curl_easy_getinfo(request->getHandle(), totalInfo, &length);
            curl_easy_getinfo(request->getHandle(), doneInfo, &done);
        }
        // libcurl gives -1 for a length it doesn't know, reported here as 0. After 500 bytes of a
        // body of unknown length the caller gets a total of 0, 500 transferred and SomeBytes.
        total = length < 0 ? 0 : static_cast<uint64_t>(length);
        transferred = done < 0 ? 0 : static_cast<uint64_t>(done);
        return transferred > 0 ? SomeBytes : NoBytes;
    }
    return UnknownResult;
}

int32_t HTTPEngineCurlBase::getDownloadProgress(const AsyncResultBase& result, uint64_t& transferred,
                                                uint64_t& total)
{
    return readProgress(result, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, CURLINFO_SIZE_DOWNLOAD_T, transferred,
                        total);
}

int32_t HTTPEngineCurlBase::getUploadProgress(const AsyncResultBase& result, uint64_t& transferred,
                                              uint64_t& total)
{
    return readProgress(result, CURLINFO_CONTENT_LENGTH_UPLOAD_T, CURLINFO_SIZE_UPLOAD_T, transferred, total);
}

// Changes the running transfer only, not the engine's configuration. libcurl takes 0 as no limit.
// The answer is true whether or not a record matched.
bool HTTPEngineCurlBase::setSpeed(const AsyncResultBase& result, CURLoption option, uint64_t bytesPerSecond)
{
    ScopedCS lock(m_engineRequestLock);
    for (HTTPClientRequestData* record : m_requestData)
    {
        if (record->ownerId != result.getCallId())
            continue;
        if (HttpCurlRequest* request = findRequest(record->handle))
        {
            ScopedCS curlLock(m_curlOperationLock);
            request->setOption(option, static_cast<curl_off_t>(bytesPerSecond));
        }
    }
    return true;
}

bool HTTPEngineCurlBase::setMaxSendSpeed(const AsyncResultBase& result, uint64_t bytesPerSecond)
{
    return setSpeed(result, CURLOPT_MAX_SEND_SPEED_LARGE, bytesPerSecond);
}

bool HTTPEngineCurlBase::setMaxRecvSpeed(const AsyncResultBase& result, uint64_t bytesPerSecond)
{
    return setSpeed(result, CURLOPT_MAX_RECV_SPEED_LARGE, bytesPerSecond);
}

void HTTPEngineCurlBase::update()
{
    // Goes first so that a resumed transfer already moves in this pass.
    resumePass();
    {
        ScopedCS curlLock(m_curlOperationLock);
        // The read, write and seek callbacks run inside this call, on the calling thread and with
        // the curl lock held.
        const CURLMcode code = curl_multi_perform(m_multi, &m_runningTransfers);
        // Older libcurl uses CURLM_CALL_MULTI_PERFORM to ask for another call, which the next
        // `update` makes anyway, so it is no error.
        if (code != CURLM_OK && code != CURLM_CALL_MULTI_PERFORM)
            AVU_VERIFY(multiCheck(code));
    }
    // Has to precede the time-out check: a transfer that finished in this pass gets its real
    // outcome even if its deadline has just gone by.
    completionPass();
    timeoutPass();
}

void HTTPEngineCurlBase::resumePass()
{
    ScopedCS lock(m_engineRequestLock);
    for (HTTPClientRequestData* record : m_requestData)
    {
        if (record->getState() != HTTPClientRequestData::ResumeAsked)
            continue;
        HttpCurlRequest* request = findRequest(record->handle);
        // Set before unpausing, because libcurl may deliver held-back data from within
        // `curl_easy_pause`. If the sink answers "not now" again, the callback sets Paused, and a
        // later change to Running would wipe that out.
        record->setState(HTTPClientRequestData::Running);
        if (!request)
            continue;
        CURLcode code;
        {
            ScopedCS curlLock(m_curlOperationLock);
            code = curl_easy_pause(request->getHandle(), CURLPAUSE_CONT);
        }
        AVU_VERIFY(easyCheck(code));
    }
}

void HTTPEngineCurlBase::completionPass()
{
    AVU_ASSERT(m_multi != nullptr, "Unexpected result");
    for (;;)
    {
        // Both locks are taken afresh for each message, which lets other threads in between two
        // completions.
        ExecutionLockHold executionLock;
        ScopedCS lock(m_engineRequestLock);
        CURLMsg* message;
        int queued = 0;
        {
            ScopedCS curlLock(m_curlOperationLock);
            message = curl_multi_info_read(m_multi, &queued);
        }
        if (!message)
            return;
        if (message->msg != CURLMSG_DONE)
            continue;
        // Handle and code are copied out now, since the message's memory is no longer valid once
        // `completeRequest` removes the handle from the multi handle.
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        HTTPClientRequestData* record = findRecord(easy);
        HttpCurlRequest* request = record ? findRequest(record->handle) : nullptr;
        // The more specific causes are tested first. A failed certificate or a refused redirect is
        // reported with its own error whatever code libcurl ended with, CURLE_OK included.
        if (request && request->getValidator().isValidated() && request->getValidator().hasFailed())
        {
            AVU_LOG(Error, HttpInternal, "HTTPEngineCurlBase: certification error.");
            completeRequest(easy, request->getValidator().getError());
        }
        else if (request && request->isRedirectRefused())
            completeRequest(easy, request->getRedirectRefusal());
        else if (code == CURLE_OK)
            completeRequest(easy, ErrorDetails(0, String("http success")));
        else
        {
            // A cut body (CURLE_PARTIAL_FILE among them) is a failure like any other.
            AVU_LOG(Error, HttpInternal, "HTTP itRequest error: " << curl_easy_strerror(code));
            // The libcurl code itself is not passed on; the caller sees 83 with libcurl's text.
            completeRequest(easy, ErrorDetails(83, String(curl_easy_strerror(code))));
        }
    }
}

// Compares each scheduled transfer with its deadline, including those libcurl has nothing to say
// about because no data moves.
void HTTPEngineCurlBase::timeoutPass()
{
    ExecutionLockHold executionLock;
    ScopedCS lock(m_engineRequestLock);
    for (auto& [handle, request] : m_requests)
    {
        // A created request that was never scheduled has no transfer to watch.
        if (!request->getRequestData())
            continue;
        curl_off_t downloaded = 0;
        curl_off_t uploaded = 0;
        {
            ScopedCS curlLock(m_curlOperationLock);
            curl_easy_getinfo(request->getHandle(), CURLINFO_SIZE_DOWNLOAD_T, &downloaded);
        }
        {
            ScopedCS curlLock(m_curlOperationLock);
            curl_easy_getinfo(request->getHandle(), CURLINFO_SIZE_UPLOAD_T, &uploaded);
        }
        // The byte totals are handed over before the deadline is read, so progress made in this
        // pass can still count.
        request->noteProgress(static_cast<double>(downloaded), static_cast<double>(uploaded));
        // The deadline itself is still in time: with a deadline of 5000 ms, a clock at 5000 passes
        // and one at 5001 fails.
        if (ClockSteady::getTimeMs() <= request->getDeadline())
            continue;
        HTTPClientRequestData* record = findRecord(request->getHandle());
        AVU_ASSERT(record != nullptr, "Http client data not found");
        // Finished and cancelled requests stay in the map until released, long after their
        // deadline; without this test their results would be completed again.
        if (!record || record->isDone())
            continue;
        const HttpCertificateValidator& validator = request->getValidator();
        // A transfer that stalled after a failed certificate check reports that failure instead of
        // the plain time-out, error 84.
        if (validator.isValidated() && validator.hasFailed())
        {
            AVU_LOG(Error, HttpInternal, "HTTPEngineCurlBase: certification error.");
            completeRequest(request->getHandle(), validator.getError());
        }
        else
        {
            AVU_LOG(Error, HttpInternal, "HTTPEngineCurlBase: timeout error");
            completeRequest(request->getHandle(), ErrorDetails(84, String("Http timeout")));
        }
    }
}

// An unknown handle, a request never scheduled and one already Done are all left alone.
void HTTPEngineCurlBase::failRequest(int32_t handle, const ErrorDetails& error)
{
    ExecutionLockHold executionLock;
    ScopedCS lock(m_engineRequestLock);
    HttpCurlRequest* request = findRequest(handle);
    HTTPClientRequestData* record = request ? findRecord(request->getHandle()) : nullptr;
    if (record && !record->isDone())
        completeRequest(request->getHandle(), error);
}

void HTTPEngineCurlBase::failUnfinishedRequests(const ErrorDetails& error)
{
    ExecutionLockHold executionLock;
    ScopedCS lock(m_engineRequestLock);
    for (auto& [handle, request] : m_requests)
    {
        // Requests that were created but not scheduled have no record and no result waiting, so
        // they are passed over.
        HTTPClientRequestData* record =
            request->getRequestData() ? findRecord(request->getHandle()) : nullptr;
        if (record && !record->isDone())
            completeRequest(request->getHandle(), error);
    }
}

// The one place where a scheduled transfer's result gets its outcome. Callers hold the execution
// lock and `m_engineRequestLock`, and check for Done where the transfer may have ended earlier.
void HTTPEngineCurlBase::completeRequest(CURL* easy, const ErrorDetails& error)
{
    CURLMcode code;
    {
        ScopedCS curlLock(m_curlOperationLock);
        // Detaching comes first, so no callback can add to the response while it is being read.
        // The easy handle stays usable, and its status code can still be fetched.
        code = curl_multi_remove_handle(m_multi, easy);
    }
    AVU_VERIFY(multiCheck(code));
    HTTPClientRequestData* record = findRecord(easy);
    if (!record)
        return;
    HttpCurlRequest* request = findRequest(record->handle);
    // Response and state must be in place before `setToComplete`, because whoever waits on the
    // result may read them as soon as it completes.
    record->response.setStatusAndHeader(request->getResponseCode(), request->getResponseHeaders());
    record->setState(HTTPClientRequestData::Done);
    record->result.setToComplete(error);
    AVU_LOG(Debug, HttpInternal, "Internal async is set to complete : " << record->result);
}

// Tells libcurl how the sink took a chunk. Returning the full size accepts it; returning 0 for a
// non-empty chunk aborts the transfer, which `completionPass` then reports as error 83.
size_t HTTPEngineCurlBase::writeCallback(char* data, size_t size, size_t count, void* sinkPointer)
{
    auto* sink = static_cast<HTTPWriter*>(sinkPointer);
    const size_t n = size * count;
    AVU_ASSERT(sink != nullptr, "NULL pointer not allowed");
    if (!sink)
        return 0;
    const int32_t answer = sink->write(data, n);
    if (answer == HttpStreamDone)
        return n;
    if (answer == HttpStreamNotNow)
    {
        HTTPClientRequestData* record = sink->getRequestData();
        AVU_ASSERT(record != nullptr, "Pausable stream must have a Client request data!");
        if (record)
            record->setState(HTTPClientRequestData::Paused);
        // libcurl keeps the chunk and delivers it again after the resume, so a sink that answers
        // "not now" must not have consumed part of it.
        return CURL_WRITEFUNC_PAUSE;
    }
    return 0;
}

size_t HTTPEngineCurlBase::readCallback(char* data, size_t size, size_t count, void* sourcePointer)
{
    auto* source = static_cast<HTTPReader*>(sourcePointer);
    AVU_ASSERT(source != nullptr, "NULL pointer not allowed");
    if (!source)
        return CURL_READFUNC_ABORT;
    AVU_ASSERT(size == 1, "This libcurl version always call read with size = 1");
    size_t copied = 0;
    const int32_t answer = source->read(data, size * count, copied);
    // A count of 0 here tells libcurl that the body has ended, so a source that is merely waiting
    // for data has to answer "not now".
    if (answer == HttpStreamDone)
        return copied;
    if (answer == HttpStreamNotNow)
    {
        // The pause code takes the place of the byte count, so bytes copied in the same call would
        // be lost.
        AVU_ASSERT(copied == 0, "Number of bytes read must be 0 to pause a stream");
        HTTPClientRequestData* record = source->getRequestData();
        AVU_ASSERT(record != nullptr, "Pausable stream must have a Client request data!");
        if (record)
            record->setState(HTTPClientRequestData::Paused);
        return CURL_READFUNC_PAUSE;
    }
    return CURL_READFUNC_ABORT;
}

// libcurl calls this when it has to send the body again, for example after a redirect. A missing
// source or a failed seek makes the transfer fail instead of sending the body from the wrong
// position.
int HTTPEngineCurlBase::seekCallback(void* sourcePointer, curl_off_t offset, int origin)
{
    auto* source = static_cast<HTTPReader*>(sourcePointer);
    return source && source->seek(offset, origin) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

} // namespace avuservices
