#pragma once

// The facade's entity client: small JSON entities kept per player profile or per space, searched
// by name, type and tags, with an optional extended storage (a binary payload with the storage
// provider, moved by streamed transfers). Each operation checks the session and its arguments on
// the caller's thread and returns at once; at most two of the client's operations run at a time
// (a third fails at once with 7).

#include "avuservices/entities/entityJobs.hpp"
#include "avuservices/http/httpStreamContext.hpp"
#include "avuservices/services/entity.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <atomic>
#include <cstdint>

namespace avuservices
{

class JobManager;

class EntityClient final : public ServiceClient
{
public:
    // The most a download into memory may hold, the same as the HTTP engine's answer bodies.
    static constexpr uint32_t kDefaultMaxDownloadBytes = 64u * 1024u * 1024u;

    explicit EntityClient(ServiceHub& facade);
    // Cancels the client's jobs still processing.
    ~EntityClient() override;

    // Creates an entity of the player's profile (an invalid or all-zero space id: the configured
    // one); with a provider, the payload then goes to the new storage (a failed upload: 1540 with
    // the created entity).
    AsyncResult<Entity> createProfileEntity(const Entity& entity, int32_t provider,
                                            const HttpStreamContext& context, int32_t size);
    AsyncResult<Entity> createProfileEntity(const Entity& entity, int32_t provider, const ByteBuffer& bytes);
    // Gives an entity without storage an extended storage and uploads the payload.
    AsyncResult<Entity> createExtendedStorage(const Entity& entity, int32_t provider,
                                              const HttpStreamContext& context, int32_t size);
    AsyncResult<Entity> createExtendedStorage(const Entity& entity, int32_t provider,
                                              const ByteBuffer& bytes);
    // Updates the entity without its storage, which removes it.
    AsyncResult<Entity> deleteExtendedStorage(const Entity& entity);
    AsyncResult<void> deleteProfileEntity(const Guid& entityId);
    AsyncResult<Entity> requestProfileEntity(const Guid& entityId);
    AsyncResult<Entity> requestSpaceEntity(const Guid& entityId);
    // The player's own entities that match the filter.
    AsyncResult<List<Entity>> searchProfileEntities(const EntitySearchFilter& filter,
                                                    const ResultRange& range);
    AsyncResult<List<Entity>> searchProfileEntities(const List<Guid>& profileIds,
                                                    const EntitySearchFilter& filter,
                                                    const ResultRange& range);
    AsyncResult<List<Entity>> searchSpaceEntities(const List<Guid>& spaceIds,
                                                  const EntitySearchFilter& filter, const ResultRange& range);
    // Sends the entity with its own storage provider; the answer is the entity as stored.
    AsyncResult<Entity> updateProfileEntity(const Entity& entity);
    // The payload into memory (at most `getMaxDownloadBytes`), or into the caller's context.
    AsyncResult<ByteBuffer> requestExtendedStorage(const Entity& entity);
    AsyncResult<void> requestExtendedStorage(const Entity& entity, const HttpStreamContext& context);
    AsyncResult<void> updateExtendedStorage(const Entity& entity, const HttpStreamContext& context,
                                            int32_t size);
    AsyncResult<void> updateExtendedStorage(const Entity& entity, const ByteBuffer& bytes);

    // A download into memory that announces or brings more is cancelled with 1540.
    void setMaxDownloadBytes(uint32_t bytes) noexcept { m_maxDownloadBytes.store(bytes); }
    uint32_t getMaxDownloadBytes() const noexcept { return m_maxDownloadBytes.load(); }

private:
    AsyncResult<Entity> createProfileEntity(const Entity& entity, int32_t provider,
                                            const StoragePayload& payload);
    AsyncResult<Entity> createExtendedStorage(const Entity& entity, int32_t provider,
                                              const StoragePayload& payload, const char* noProviderMessage);
    AsyncResult<void> updateExtendedStorage(const Entity& entity, const StoragePayload& payload);
    AsyncResult<List<Entity>> search(const char* description, EntityOwnerKind kind, const List<Guid>& owners,
                                     const EntitySearchFilter& filter, const ResultRange& range,
                                     const char* invalidMessage, bool ownProfile);
    // The session check of every operation: false after completing the result with 258.
    bool admit(AsyncResultBase& result, const char* file, int line);
    void start(AsyncResultBase& result, Job* job);

    JobManager* m_jobManager;
    std::atomic<uint32_t> m_maxDownloadBytes{kDefaultMaxDownloadBytes};
};

} // namespace avuservices
