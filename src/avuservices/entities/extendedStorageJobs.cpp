/*
 * Moves an entity's extended storage between memory or a caller's stream context and the storage
 * provider, as jobs that run step by step. A constructor prepares the first step; that step calls
 * startTransfer, which has already completed the job when it returns false. Transfers through the
 * caller's context then just wait for the end, while byte buffer transfers poll the stream's
 * notifications until the transfer is final. Both ways end in getTransferOutcome, which turns the
 * HTTP answer into the job's ErrorDetails. Giving an existing entity a storage chains two inner
 * jobs, the entity update and then the upload, because the put address comes with the update's
 * answer.
 */
#include "avuservices/entities/extendedStorageJobs.hpp"

#include "avuservices/json/jsonSecrets.hpp"

#include <algorithm>

namespace avuservices
{
namespace
{

// Pause between two polling rounds of the manageStream steps while a transfer is still running.
constexpr uint64_t kStreamPollMs = 10;
constexpr const char* kMissingStorage =
    "The extended storage doesn't seem to exists. This may be due to misconfiguration on the provider side. "
    "For instance, the amazon bucket could be missing.";

} // namespace

// Cuts the next piece from m_bytes and advances m_sent: 20000 bytes go out as 8192, 8192 and 3616,
// then with length 0. The chunk points into m_bytes without a copy, so that buffer must stay alive
// and unchanged while the transfer reads it.
HttpBuffer ChunkFeeder::next()
{
    const size_t length = std::min<size_t>(m_bytes.size() - m_sent, kChunkSize);
    HttpBuffer chunk{const_cast<char*>(m_bytes.data()) + m_sent, static_cast<int32_t>(length), 0};
    m_sent += length;
    return chunk;
}

// The scheme is compared in lower case, so "HTTPS" passes too; an address without a host is
// refused even when its scheme is right.
bool isSecureStorageUrl(const String& url)
{
    const URLInfo parsed(url);
    return parsed.scheme.toLower() == "https" && !parsed.host.isEmpty();
}

ErrorDetails refuseStorageAddress(const String& url)
{
    StringStream message;
    message << "The extended storage address is not an https address, nothing was transferred: "
            << URLInfo(url).toDisplayString();
    AVU_LOG(Error, Entity, message.getString());
    return ErrorDetails(1540, message.getString(), String(__FILE__), __LINE__);
}

// Success needs both a transfer that ended well and a successful HTTP status. Any other end yields
// a text with the request and the error, which is logged and returned; the error's code is kept,
// except that 95 becomes 1540.
ErrorDetails getTransferOutcome(const HttpRequest& request, const AsyncResult<HttpResponse>& transfer,
                                const char* step)
{
    // The engine ends a transfer with another status as a success of the call: not of the job.
    if (transfer.hasSucceeded() && transfer.getResult().isSuccessful())
    {
        AVU_LOG(Debug, Entity, step << " ExtendedStorage successfully streamed.");
        return ErrorDetails(0, String("OK"), String(__FILE__), __LINE__);
    }
    // A transfer that ended with a bad status holds no error of its own, so one is made from the
    // status code; otherwise the transfer's error is used.
    const ErrorDetails error = transfer.hasSucceeded()
                                   ? getHttpStatusError(transfer.getResult().getStatusCode())
                                   : transfer.getError();
    StringStream text;
    text << request.toString() << "\n" << error.toString();
    int32_t code = error.code;
    if (error.code == 95)
    {
        text << "\n" << kMissingStorage;
        code = 1540;
    }
    AVU_LOG(Error, Entity, text.getString());
    return ErrorDetails(code, text.getString(), String(__FILE__), __LINE__);
}

// The initialisers depend on the member order in the class: m_payload is copied first, then
// m_feeder keeps a reference to that copy's bytes and m_request reads its size. Declaring
// m_payload later would make both use an object not yet built. For a byte buffer the request gets
// a fresh context, which manageStream fetches back from it.
JobExtendedStorageUpload::JobExtendedStorageUpload(ServiceHub& facade, const AsyncResult<void>& result,
                                                   const Entity& entity, const StoragePayload& payload)
    : EntityJob<void>(result, facade), m_payload(payload), m_feeder(m_payload.bytes),
      m_request(URLInfo(entity.extendedStorage.putUrl), m_payload.size, HttpHeader(),
                m_payload.streaming ? m_payload.context : HttpStreamContext()),
      m_transfer(String("avuservices::JobExtendedStorageUpload::JobExtendedStorageUpload")),
      m_putUrl(entity.extendedStorage.putUrl)
{
    AVU_ASSERT(entity.hasExtendedStorage(), "NULL not expected");
    prepareServiceJob(&JobExtendedStorageUpload::streamRequest, "JobExtendedStorageUpload::streamRequest");
}

void JobExtendedStorageUpload::streamRequest()
{
    if (!startTransfer(m_request, m_putUrl, m_transfer))
        return;
    // With the caller's context the caller feeds the data and the job only waits for the end; a
    // byte buffer has to be fed by this job, in manageStream.
    if (m_payload.streaming)
        waitAsync(m_transfer, &JobExtendedStorageUpload::reportOutcome,
                  "JobExtendedStorageUpload::reportOutcome");
    else
        setStep(&JobExtendedStorageUpload::manageStream, String("JobExtendedStorageUpload::manageStream"));
}

// Handles the pending notifications, then either sleeps and runs again as the same step or, once
// the transfer is final, moves on to reportOutcome. It must not block, as it is one step of a
// scheduled job.
void JobExtendedStorageUpload::manageStream()
{
    HttpStreamContext context = m_request.getStreamContext();
    for (int32_t type = context.getNotification(); type != HttpStreamNotification::None;
         type = context.getNotification())
    {
        // Chunks point into m_payload, so a returned buffer is just popped and there is nothing to
        // free. The size notification needs no action, since the size was given with the request.
        if (type == HttpStreamNotification::WaitingForBuffer)
            context.pushBuffer(m_feeder.next());
        else if (type == HttpStreamNotification::BufferReady)
            context.popBuffer();
        else if (type != HttpStreamNotification::SizeKnown)
            break;
    }
    if (!m_transfer.isFinal())
    {
        setWaitDelay(kStreamPollMs);
        setState(JobState::Waiting);
        return;
    }
    setStep(&JobExtendedStorageUpload::reportOutcome, String("JobExtendedStorageUpload::reportOutcome"));
}

void JobExtendedStorageUpload::reportOutcome()
{
    completeJob(
        getTransferOutcome(m_request, m_transfer, "avuservices::JobExtendedStorageUpload::reportOutcome"));
}

// Cancels only a running transfer, so a job cancelled before streamRequest has started one, or
// after the end, leaves m_transfer alone.
bool JobExtendedStorageUpload::onCancel()
{
    // Runs under the scheduler's execution lock, never beside a step of this job.
    if (m_transfer.isProcessing())
        m_transfer.cancel();
    return true;
}

// m_context is missing from the list but is declared before m_request, so it is already built when
// the request takes it. The job later reads its notifications from m_context, the same stream the
// request writes to.
JobExtendedStorageDownload::JobExtendedStorageDownload(ServiceHub& facade,
                                                       const AsyncResult<ByteBuffer>& result,
                                                       const Entity& entity, uint32_t maxBytes)
    : EntityJob<ByteBuffer>(result, facade), m_maxBytes(maxBytes),
      m_request(URLInfo(entity.extendedStorage.getUrl), HttpHeader(), m_context),
      m_transfer(String("avuservices::JobExtendedStorageDownload::JobExtendedStorageDownload")),
      m_getUrl(entity.extendedStorage.getUrl)
{
    AVU_ASSERT(entity.hasExtendedStorage(), "NULL not expected");
    prepareServiceJob(&JobExtendedStorageDownload::streamRequest,
                      "JobExtendedStorageDownload::streamRequest");
}

void JobExtendedStorageDownload::streamRequest()
{
    if (!startTransfer(m_request, m_getUrl, m_transfer))
        return;
    setStep(&JobExtendedStorageDownload::manageStream, String("JobExtendedStorageDownload::manageStream"));
}

// Collects the body in m_received by lending blocks to the stream and copying them out when they
// come back filled. The limit m_maxBytes is checked twice: against the announced size, and against
// the running total as data arrives.
void JobExtendedStorageDownload::manageStream()
{
    for (int32_t type = m_context.getNotification(); type != HttpStreamNotification::None;
         type = m_context.getNotification())
    {
        if (type == HttpStreamNotification::SizeKnown)
        {
            const int32_t announced = m_context.getTotalSize();
            // The test for a positive value comes first because a negative size cast to uint64_t
            // would become huge and be refused. A size of zero or less is not judged here; the
            // running total below still applies the limit.
            if (announced > 0 && static_cast<uint64_t>(announced) > m_maxBytes)
            {
                refuseSize(static_cast<uint64_t>(announced));
                return;
            }
            // Reserving the announced size saves repeated growth; it is only a hint, and the
            // inserts work without it.
            if (announced > 0 && m_received.capacity() < static_cast<size_t>(announced))
                m_received.reserve(static_cast<size_t>(announced));
        }
        else if (type == HttpStreamNotification::BufferReady)
        {
            const HttpBuffer buffer = m_context.popBuffer();
            if (buffer.data && buffer.processed > 0)
            {
                // The total is checked before the bytes are added, so m_received never exceeds the
                // limit. With a limit of 10000 and 8192 bytes held, another 8192 would give 16384
                // and is refused; a total of exactly 10000 passes.
                const uint64_t total = m_received.size() + static_cast<uint64_t>(buffer.processed);
                if (total > m_maxBytes)
                {
                    refuseSize(total);
                    return;
                }
                m_received.insert(m_received.end(), buffer.data, buffer.data + buffer.processed);
            }
            // The block is found by its data address and freed only after its bytes were copied
            // above; the other order would read freed memory.
            m_lent.remove_if([&buffer](const ByteBuffer& block) { return block.data() == buffer.data; });
        }
        else if (type == HttpStreamNotification::WaitingForBuffer)
        {
            // The stream writes into this block after the step has returned, so m_lent owns it
            // until it comes back as ready.
            m_lent.emplace_back(ChunkFeeder::kChunkSize);
            m_context.pushBuffer(HttpBuffer{m_lent.back().data(), ChunkFeeder::kChunkSize, 0});
        }
        else
            break;
    }
    if (!m_transfer.isFinal())
    {
        setWaitDelay(kStreamPollMs);
        setState(JobState::Waiting);
        return;
    }
    setStep(&JobExtendedStorageDownload::reportOutcome, String("JobExtendedStorageDownload::reportOutcome"));
}

// Callers must return right after this, as the job is complete. Assigning a new buffer gives the
// memory back, which clear() would not do. m_lent is left untouched, so blocks the transfer may
// still hold live as long as the job.
void JobExtendedStorageDownload::refuseSize(uint64_t size)
{
    m_transfer.cancel();
    m_received = ByteBuffer();
    StringStream message;
    message << "The extended storage is larger than the " << m_maxBytes
            << " bytes a download into memory may hold (" << size << " bytes). The download was cancelled.";
    AVU_LOG(Error, Entity, message.getString());
    completeJob(ErrorDetails(1540, message.getString(), String(__FILE__), __LINE__));
}

// The body of an error answer is collected like any other, so m_received is handed out only under
// the same condition that getTransferOutcome takes as success; otherwise the result is an empty
// buffer.
void JobExtendedStorageDownload::reportOutcome()
{
    completeJob(
        getTransferOutcome(m_request, m_transfer, "avuservices::JobExtendedStorageDownload::reportOutcome"),
        m_transfer.hasSucceeded() && m_transfer.getResult().isSuccessful() ? m_received : ByteBuffer());
}

bool JobExtendedStorageDownload::onCancel()
{
    if (m_transfer.isProcessing())
        m_transfer.cancel();
    return true;
}

// The caller reads the data from its own context, so this job holds no bytes and applies no size
// limit.
JobExtendedStorageDownloadStream::JobExtendedStorageDownloadStream(ServiceHub& facade,
                                                                   const AsyncResult<void>& result,
                                                                   const Entity& entity,
                                                                   const HttpStreamContext& context)
    : EntityJob<void>(result, facade),
      m_request(URLInfo(entity.extendedStorage.getUrl), HttpHeader(), context),
      m_transfer(String("avuservices::JobExtendedStorageDownloadStream::JobExtendedStorageDownloadStream")),
      m_getUrl(entity.extendedStorage.getUrl)
{
    AVU_ASSERT(entity.hasExtendedStorage(), "NULL not expected");
    prepareServiceJob(&JobExtendedStorageDownloadStream::streamRequest,
                      "JobExtendedStorageDownloadStream::streamRequest");
}

void JobExtendedStorageDownloadStream::streamRequest()
{
    if (!startTransfer(m_request, m_getUrl, m_transfer))
        return;
    waitAsync(m_transfer, &JobExtendedStorageDownloadStream::reportOutcome,
              "JobExtendedStorageDownloadStream::reportOutcome");
}

void JobExtendedStorageDownloadStream::reportOutcome()
{
    completeJob(getTransferOutcome(m_request, m_transfer,
                                   "avuservices::JobExtendedStorageDownloadStream::reportOutcome"));
}

JobExtendedStorageCreate::JobExtendedStorageCreate(ServiceHub& facade, const AsyncResult<Entity>& result,
                                                   const Entity& entity, int32_t provider,
                                                   const StoragePayload& payload)
    : EntityJob<Entity>(result, facade), m_entity(entity), m_provider(provider), m_payload(payload),
      m_updateResult(String("avuservices::JobExtendedStorageCreate::JobExtendedStorageCreate")),
      m_uploadResult(String("avuservices::JobExtendedStorageCreate::JobExtendedStorageCreate"))
{
    prepareServiceJob(&JobExtendedStorageCreate::updateEntity, "JobExtendedStorageCreate::updateEntity");
}

// m_updateResult both runs the inner job and receives its answer, which the next step reads.
void JobExtendedStorageCreate::updateEntity()
{
    m_updateResult.startTask(
        AVU_NEW JobUpdateProfileEntityWithFeedback(m_facade, m_updateResult, m_entity, m_provider));
    waitAsync(m_updateResult, &JobExtendedStorageCreate::reportUpdateEntityOutcome,
              "JobExtendedStorageCreate::reportUpdateEntityOutcome");
}

void JobExtendedStorageCreate::reportUpdateEntityOutcome()
{
    if (!m_updateResult.hasSucceeded())
    {
        const ErrorDetails error = m_updateResult.getError();
        completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
        return;
    }
    // A successful update may still answer with another provider than the one asked for; the job
    // then ends with 1541 before any data is sent.
    if (m_updateResult.getResult().extendedStorage.provider != m_provider)
    {
        completeJob(ErrorDetails(1541,
                                 String("The created extended storage should the same as the one required."),
                                 String(__FILE__), __LINE__));
        return;
    }
    // The upload takes the put address from m_entity, so the service's answer must replace the
    // caller's entity before the next step.
    m_entity = m_updateResult.getResult();
    setStep(&JobExtendedStorageCreate::uploadExtendedStorage,
            String("JobExtendedStorageCreate::uploadExtendedStorage"));
}

void JobExtendedStorageCreate::uploadExtendedStorage()
{
    m_uploadResult.startTask(AVU_NEW JobExtendedStorageUpload(m_facade, m_uploadResult, m_entity, m_payload));
    waitAsync(m_uploadResult, &JobExtendedStorageCreate::reportUploadExtendedStorageOutcome,
              "JobExtendedStorageCreate::reportUploadExtendedStorageOutcome");
}

// The entity is handed out only when the upload succeeded. After a failed upload the storage entry
// stays on the entity, as nothing here undoes the update. Only the upload's code is passed on, for
// instance 1540 for a missing storage; its detailed text is in the log.
void JobExtendedStorageCreate::reportUploadExtendedStorageOutcome()
{
    if (m_uploadResult.hasSucceeded())
    {
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), m_entity);
        return;
    }
    completeJob(
        ErrorDetails(m_uploadResult.getError().code,
                     String("The extended storage entry was added to the entity, but the data couldn't be "
                            "uploaded to the external storage provider."),
                     String(__FILE__), __LINE__));
}

} // namespace avuservices
