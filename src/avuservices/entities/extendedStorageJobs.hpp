#pragma once

// The transfers of an entity's extended storage: the payload goes by a streamed PUT to the
// storage's put address and comes back by a streamed GET from its get address, either through the
// caller's own stream context or from and into a byte buffer that the job moves in 8192-byte
// chunks. The addresses come from the services' answers, so a transfer goes only to an https
// address and carries none of the services' headers.

#include "avuservices/entities/entityJobs.hpp"
#include "avuservices/http/httpStreamContext.hpp"
#include "avuservices/http/httpStreamRequest.hpp"

#include <cstdint>

namespace avuservices
{

// Hands out a buffer in chunks of at most 8192 bytes, then empty chunks.
class ChunkFeeder
{
public:
    static constexpr int32_t kChunkSize = 8192;

    explicit ChunkFeeder(const ByteBuffer& bytes) : m_bytes(bytes) {}
    HttpBuffer next();
    size_t getSent() const noexcept { return m_sent; }

private:
    const ByteBuffer& m_bytes;
    size_t m_sent = 0;
};

class JobExtendedStorageUpload final : public EntityJob<void>
{
public:
    JobExtendedStorageUpload(ServiceHub& facade, const AsyncResult<void>& result, const Entity& entity,
                             const StoragePayload& payload);

private:
    void streamRequest();
    void manageStream();
    void reportOutcome();
    bool onCancel() override;

    StoragePayload m_payload;
    ChunkFeeder m_feeder;
    HttpStreamPut m_request;
    AsyncResult<HttpResponse> m_transfer;
    String m_putUrl;
};

class JobExtendedStorageDownload final : public EntityJob<ByteBuffer>
{
public:
    JobExtendedStorageDownload(ServiceHub& facade, const AsyncResult<ByteBuffer>& result,
                               const Entity& entity, uint32_t maxBytes);

private:
    void streamRequest();
    void manageStream();
    void reportOutcome();
    bool onCancel() override;
    // Cancels the transfer and ends the job with 1540, keeping nothing.
    void refuseSize(uint64_t size);

    uint32_t m_maxBytes;
    HttpStreamContext m_context;
    HttpStreamGet m_request;
    AsyncResult<HttpResponse> m_transfer;
    String m_getUrl;
    ByteBuffer m_received;
    // The buffers handed to the transfer and not yet back.
    List<ByteBuffer> m_lent;
};

class JobExtendedStorageDownloadStream final : public EntityJob<void>
{
public:
    JobExtendedStorageDownloadStream(ServiceHub& facade, const AsyncResult<void>& result,
                                     const Entity& entity, const HttpStreamContext& context);

private:
    void streamRequest();
    void reportOutcome();

    HttpStreamGet m_request;
    AsyncResult<HttpResponse> m_transfer;
    String m_getUrl;
};

// Gives an existing entity an extended storage: the entity is updated with the provider, then the
// payload goes to the address the answer holds.
class JobExtendedStorageCreate final : public EntityJob<Entity>
{
public:
    JobExtendedStorageCreate(ServiceHub& facade, const AsyncResult<Entity>& result, const Entity& entity,
                             int32_t provider, const StoragePayload& payload);

private:
    void updateEntity();
    void reportUpdateEntityOutcome();
    void uploadExtendedStorage();
    void reportUploadExtendedStorageOutcome();

    Entity m_entity;
    int32_t m_provider;
    StoragePayload m_payload;
    AsyncResult<Entity> m_updateResult;
    AsyncResult<void> m_uploadResult;
};

} // namespace avuservices
