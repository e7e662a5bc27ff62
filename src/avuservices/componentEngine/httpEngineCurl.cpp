/*
 * Carries out the engine's transfers with a libcurl multi handle and supplies libcurl with tagged
 * memory functions. Each request owns one easy handle's entry in m_requests, from createRequest to
 * releaseRequest, and finished transfers are matched to their request through that map.
 * processRequests advances the transfers and passes each result on, but leaves the release to a
 * separate call. initialize must succeed before requests are created, and all of them must be
 * released before shutdown.
 */
#include "avuservices/componentEngine/httpEngineCurl.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/threads/objectThreadRoot.hpp"

#include <cstring>

namespace avuservices
{
namespace
{

// 16 bytes keep the blocks libcurl receives aligned as the C heap's are on this platform.
constexpr size_t kCurlBlockHeader = 16;

// Valid only for blocks from curlMalloc, which stores the requested size two words before the
// pointer it returns.
size_t curlBlockSize(void* pointer)
{
    return reinterpret_cast<const size_t*>(pointer)[-2];
}

} // namespace

// Puts a header in front of the block: a request for 100 bytes allocates 116, returns the address
// 16 bytes in and stores 100 and 16 in the two words before it. A size of 0, or one that would
// wrap when the header is added, gives null.
void* HttpEngineCurl::curlMalloc(size_t size)
{
    if (size == 0 || size > SIZE_MAX - kCurlBlockHeader)
        return nullptr;
    auto* block = static_cast<unsigned char*>(
        allocateTagged(size + kCurlBlockHeader, kCurlBlockHeader, ArrayAllocate, __FILE__, __LINE__));
    if (!block)
        return nullptr;
    unsigned char* pointer = block + kCurlBlockHeader;
    reinterpret_cast<size_t*>(pointer)[-2] = size;
    reinterpret_cast<size_t*>(pointer)[-1] = kCurlBlockHeader;
    return pointer;
}

void HttpEngineCurl::curlFree(void* pointer)
{
    if (!pointer)
        return;
    // The stored header length leads back to the address that was really allocated, the only one
    // the allocator can free.
    const size_t header = reinterpret_cast<const size_t*>(pointer)[-1];
    ealFree(static_cast<unsigned char*>(pointer) - header, ArrayFree, __FILE__, __LINE__);
}

// Always moves to a new block, even when shrinking. The copy takes the smaller size: 100 bytes
// resized to 40 copy 40, and resized to 200 copy 100, leaving the rest unset.
void* HttpEngineCurl::curlRealloc(void* pointer, size_t size)
{
    if (!pointer)
        return curlMalloc(size);
    void* moved = curlMalloc(size);
    if (moved)
        std::memcpy(moved, pointer, std::min(size, curlBlockSize(pointer)));
    // A failed growth keeps the old block, as realloc does; a size of 0 frees it.
    if (moved || size == 0)
        curlFree(pointer);
    return moved;
}

char* HttpEngineCurl::curlStrdup(const char* text)
{
    if (!text)
        return nullptr;
    // Counts the terminating zero, so "abc" takes 4 bytes and an empty text still asks for 1,
    // which curlMalloc accepts.
    const size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(curlMalloc(length));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

void* HttpEngineCurl::curlCalloc(size_t count, size_t size)
{
    // Dividing tests for overflow without multiplying first, and the check of count avoids a
    // division by zero. A product of 0 ends as null in curlMalloc.
    if (count != 0 && size > SIZE_MAX / count)
        return nullptr;
    void* block = curlMalloc(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

// Takes ownership of the interface passed in; the destructor deletes it.
HttpEngineCurl::HttpEngineCurl(CurlInterface* curl)
    : m_config(AVU_NEW HttpEngineConfig()), m_curlImpl(curl ? curl : AVU_NEW CurlImpl())
{
}

// The order matters: the multi handle goes before libcurl's global state, and both need
// m_curlImpl, which is deleted after them. The map holds plain pointers, so clearing it deletes no
// request.
HttpEngineCurl::~HttpEngineCurl()
{
    shutdown();
    if (m_globalInitialized)
    {
        m_globalInitialized = false;
        m_curlImpl->globalCleanup();
    }
    AVU_DELETE(m_curlImpl);
    m_requests.clear();
}

bool HttpEngineCurl::initialize(const SmartPointer<HttpEngineConfig>& config)
{
    if (!(config == m_config))
        m_config = config;
    // Has to precede the other libcurl calls, so that all its blocks come from these functions and
    // are freed by them.
    const CURLcode code = m_curlImpl->globalInitMem(CURL_GLOBAL_ALL, &curlMalloc, &curlFree, &curlRealloc,
                                                    &curlStrdup, &curlCalloc);
    if (code != CURLE_OK)
    {
        AVU_LOG(Error, Http, "Curl global init failed, error : " << m_curlImpl->easyStrError(code));
        return false;
    }
    // Set before the multi handle is tried, so the destructor undoes the global setup even if
    // multiInit fails.
    m_globalInitialized = true;
    m_multiHandle = m_curlImpl->multiInit();
    if (!m_multiHandle)
    {
        AVU_LOG(Error, Http, "Curl multi init failed!");
        return false;
    }
    return true;
}

HttpRequestInternal* HttpEngineCurl::createRequest(HttpRequestContextPtr context)
{
    const String prefix = context->getLogPrefix();
    AVU_LOG(Debug, Http, prefix << "HttpEngineCurl creating new HttpRequestCurl.");
    CURL* easy = m_curlImpl->easyInit();
    if (!easy)
    {
        AVU_LOG(Error, Http,
                prefix << "HttpEngineCurl failed to initialize the request : curl_easy_init failed.");
        return nullptr;
    }
    auto* request = AVU_NEW HttpRequestCurl(context, m_curlImpl);
    if (!request || !request->initialize(easy))
    {
        AVU_LOG(Error, Http,
                prefix << "HttpEngineCurl failed to initialize the request : initialize failed.");
        // The easy handle is cleaned up here and in releaseRequest by the engine, separately from
        // deleting the request.
        m_curlImpl->easyCleanup(easy);
        AVU_DELETE(request);
        return nullptr;
    }
    // Settings are read once, at creation, so a later change of configuration affects only
    // requests created after it.
    request->setUserAgent(m_config->userAgent);
    request->setBufferSize(m_config->bufferSize);
    request->setMaxReceiveSpeed(m_config->maxReceiveSpeed);
    request->setMaxSendSpeed(m_config->maxSendSpeed);
    if (!m_config->keepDefaultProxy)
        request->setProxy(m_config->proxy);
    request->setCertificateValidation(m_config->validateCertificates);
    request->setMaxResponseBytes(m_config->maxResponseBytes);

    // Entered in the map under its easy handle, the key by which completeRequest finds it again.
    m_requests[easy] = request;
    const CURLMcode added = m_curlImpl->multiAddHandle(m_multiHandle, easy);
    AVU_ASSERT(added == CURLM_OK, "Curl function "
                                      << "m_curlImpl->multiAddHandle(m_multiHandle, easyHandle)"
                                      << " failed, error: " << m_curlImpl->multiStrError(added));
    return request;
}

// Ignores null. The easy handle leaves the multi handle before its cleanup, as libcurl requires,
// and the request is deleted last because the log prefix and the handle are read from it.
void HttpEngineCurl::releaseRequest(HttpRequestInternal* internal)
{
    auto* request = static_cast<HttpRequestCurl*>(internal);
    if (!request)
        return;
    CURL* easy = request->getEasyHandle();
    const String prefix = request->getContext()->getLogPrefix();
    AVU_ASSERT(m_requests.count(easy) == 1, "HttpEngineCurl can't release request with http handle : "
                                                << request->getContext()->getHandle());
    AVU_LOG(Debug, Http, prefix << "HttpEngineCurl releasing request.");
    const CURLMcode removed = m_curlImpl->multiRemoveHandle(m_multiHandle, easy);
    AVU_ASSERT(removed == CURLM_OK, "Curl function "
                                        << "m_curlImpl->multiRemoveHandle(m_multiHandle, curlHandle)"
                                        << " failed, error: " << m_curlImpl->multiStrError(removed));
    m_curlImpl->easyCleanup(easy);
    m_requests.erase(easy);
    AVU_DELETE(request);
}

HttpRequestExecutor* HttpEngineCurl::createExecutor()
{
    AVU_LOG(Debug, Http, "HttpEngineCurl creating new HttpRequestExecutor.");
    return AVU_NEW HttpRequestExecutor();
}

void HttpEngineCurl::releaseExecutor(HttpRequestExecutor* executor)
{
    if (!executor)
        return;
    // Its request is already gone: only the handle it kept is read.
    AVU_LOG(Debug, Http,
            "HttpEngineCurl deleting HttpRequestExecutor for request : " << executor->getHandle());
    AVU_DELETE(executor);
}

// Clearing the handle makes a repeated call, such as the destructor's, do nothing, and turns
// processRequests into a no-op.
void HttpEngineCurl::shutdown()
{
    if (!m_multiHandle)
        return;
    AVU_ASSERT(m_requests.empty(), "HttpEngineCurl shutdown with active request is not expected!");
    const CURLMcode code = m_curlImpl->multiCleanup(m_multiHandle);
    AVU_ASSERT(code == CURLM_OK, "Curl function "
                                     << "m_curlImpl->multiCleanup(m_multiHandle)"
                                     << " failed, error: " << m_curlImpl->multiStrError(code));
    m_multiHandle = nullptr;
}

void HttpEngineCurl::afterThreadStart(int32_t affinityMask, ObjectThreadRoot* thread)
{
    // The default mask of -1 becomes 0xFFFFFFFF, with all 32 bits set.
    if (thread)
        thread->setAffinity(static_cast<uint32_t>(affinityMask));
}

// Doesn't wait for the network: multiPerform does what it can at once, and the pause between
// passes is left to the caller.
void HttpEngineCurl::processRequests()
{
    if (!m_multiHandle)
        return;
    int running = 0;
    CURLMcode code = CURLM_CALL_MULTI_PERFORM;
    do
        code = m_curlImpl->multiPerform(m_multiHandle, &running);
    while (code == CURLM_CALL_MULTI_PERFORM);
    if (code != CURLM_OK)
        AVU_LOG(Warning, Http,
                "HttpEngineCurl multi perform failed, error : " << m_curlImpl->multiStrError(code));
    // Several transfers may end in one pass. With two finished, the first read leaves queued at 1
    // and the second at 0, which ends the loop without a third read.
    for (;;)
    {
        int queued = 0;
        CURLMsg* message = m_curlImpl->multiInfoRead(m_multiHandle, &queued);
        if (!message)
            break;
        AVU_ASSERT(message->msg == CURLMSG_DONE, "Unsupported curl message type.");
        completeRequest(*message);
        if (queued == 0)
            break;
    }
}

void HttpEngineCurl::completeRequest(const CURLMsg& message)
{
    if (!message.easy_handle)
    {
        AVU_ASSERT(false, "HttpEngineCurl can't complete request with curl handle : "
                              << String::formatText("0x%llx", 0ull));
        return;
    }
    const auto found = m_requests.find(message.easy_handle);
    // A handle that is no longer in the map has no request left to inform, so its message is
    // dropped.
    if (found == m_requests.end())
        return;
    HttpRequestCurl* request = found->second;
    const String prefix = request->getContext()->getLogPrefix();
    AVU_LOG(Debug, Http, prefix << "HttpEngineCurl completing request.");
    // Taken out before the request learns its outcome, since a libcurl message doesn't survive the
    // removal of its handle.
    const CURLcode result = message.data.result;
    // Comes before the result check, so a refused redirect is an error with its own details even
    // when libcurl reports CURLE_OK.
    if (request->isRedirectRefused())
    {
        request->setToError(request->getRedirectRefusal());
        return;
    }
    if (result == CURLE_OK)
    {
        // Fetched first, so the status code is in place when the request turns to success. Its
        // value isn't judged here.
        request->updateStatusCode();
        AVU_LOG(Debug, Http, prefix << "HttpEngineCurl setting request to success.");
        request->setToSuccess();
        return;
    }
    // A body cut short (CURLE_PARTIAL_FILE among them) is a failed transfer, never a success.
    const String text(m_curlImpl->easyStrError(result));
    AVU_LOG(Error, Http, prefix << "Http request failed : " << text);
    // A failed certificate check gets its own code, 144; other failures, such as a lost
    // connection, share 83 and differ only in the text.
    const int32_t code = result == CURLE_PEER_FAILED_VERIFICATION ? 144 : 83;
    request->setToError(ErrorDetails(code, String("Transfer failed : ") + text));
}

} // namespace avuservices
