#include "avuservices/entities/entityClient.hpp"

#include "avuservices/entities/extendedStorageJobs.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{
namespace
{

constexpr const char* kNoStorage = "The entity doesn't have extended storage capacity.";

template <class T>
AsyncResult<T> refused(AsyncResult<T> result, int32_t code, const char* message)
{
    result.setToComplete(ErrorDetails(code, String(message), String(__FILE__), __LINE__));
    return result;
}

template <class T>
AsyncResult<T> newResult(const char* description)
{
    AsyncResult<T> result{String(description)};
    result.registerCallContext();
    return result;
}

} // namespace

EntityClient::EntityClient(ServiceHub& facade) : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(2))
{
}

EntityClient::~EntityClient()
{
    AVU_DELETE(m_jobManager);
}

bool EntityClient::admit(AsyncResultBase& result, const char* file, int line)
{
    return checkLoggedIn(*getFacade(), result, file, line);
}

void EntityClient::start(AsyncResultBase& result, Job* job)
{
    launchAsyncJob(*m_jobManager, result, job);
}

AsyncResult<Entity> EntityClient::createProfileEntity(const Entity& entity, int32_t provider,
                                                      const HttpStreamContext& context, int32_t size)
{
    return createProfileEntity(entity, provider, StoragePayload::fromStream(context, size));
}

AsyncResult<Entity> EntityClient::createProfileEntity(const Entity& entity, int32_t provider,
                                                      const ByteBuffer& bytes)
{
    return createProfileEntity(entity, provider, StoragePayload::fromBuffer(bytes));
}

AsyncResult<Entity> EntityClient::createProfileEntity(const Entity& entity, int32_t provider,
                                                      const StoragePayload& payload)
{
    AsyncResult<Entity> result = newResult<Entity>("EntityClient::createProfileEntity");
    if (admit(result, __FILE__, __LINE__))
        start(result, AVU_NEW JobCreateProfileEntity(result, entity, *getFacade(), provider, payload));
    return result;
}

AsyncResult<Entity> EntityClient::createExtendedStorage(const Entity& entity, int32_t provider,
                                                        const HttpStreamContext& context, int32_t size)
{
    return createExtendedStorage(
        entity, provider, StoragePayload::fromStream(context, size),
        "Cannot create a null extended storage. An extended storage provider should be defined.");
}

AsyncResult<Entity> EntityClient::createExtendedStorage(const Entity& entity, int32_t provider,
                                                        const ByteBuffer& bytes)
{
    return createExtendedStorage(
        entity, provider, StoragePayload::fromBuffer(bytes),
        "Cannot create a null extended storage. A extended storage provider should be defined.");
}

AsyncResult<Entity> EntityClient::createExtendedStorage(const Entity& entity, int32_t provider,
                                                        const StoragePayload& payload,
                                                        const char* noProviderMessage)
{
    AsyncResult<Entity> result = newResult<Entity>("avuservices::EntityClient::createExtendedStorage");
    if (!admit(result, __FILE__, __LINE__))
        return result;
    if (entity.hasExtendedStorage())
        return refused(result, 1539, "The entity already have extended storage capacity.");
    if (provider == ExtendedStorageNone)
        return refused(result, 1539, noProviderMessage);
    start(result, AVU_NEW JobExtendedStorageCreate(*getFacade(), result, entity, provider, payload));
    return result;
}

AsyncResult<Entity> EntityClient::deleteExtendedStorage(const Entity& entity)
{
    AsyncResult<Entity> result = newResult<Entity>("avuservices::EntityClient::deleteExtendedStorage");
    if (!admit(result, __FILE__, __LINE__))
        return result;
    if (!entity.hasExtendedStorage())
        return refused(result, 1539, kNoStorage);
    start(result,
          AVU_NEW JobUpdateProfileEntityWithFeedback(*getFacade(), result, entity, ExtendedStorageNone));
    return result;
}

AsyncResult<void> EntityClient::deleteProfileEntity(const Guid& entityId)
{
    AsyncResult<void> result = newResult<void>("EntityClient::deleteProfileEntity");
    if (admit(result, __FILE__, __LINE__))
        start(result, AVU_NEW JobDeleteProfileEntity(result, entityId, *getFacade()));
    return result;
}

AsyncResult<Entity> EntityClient::requestProfileEntity(const Guid& entityId)
{
    AsyncResult<Entity> result = newResult<Entity>("EntityClient::requestProfileEntity");
    if (admit(result, __FILE__, __LINE__))
        start(result, AVU_NEW JobRequestEntity(result, entityId, *getFacade(), EntityOwnerKind::Profile));
    return result;
}

AsyncResult<Entity> EntityClient::requestSpaceEntity(const Guid& entityId)
{
    AsyncResult<Entity> result = newResult<Entity>("EntityClient::requestSpaceEntity");
    if (admit(result, __FILE__, __LINE__))
        start(result, AVU_NEW JobRequestEntity(result, entityId, *getFacade(), EntityOwnerKind::Space));
    return result;
}

AsyncResult<List<Entity>> EntityClient::search(const char* description, EntityOwnerKind kind,
                                               const List<Guid>& owners, const EntitySearchFilter& filter,
                                               const ResultRange& range, const char* invalidMessage,
                                               bool ownProfile)
{
    AsyncResult<List<Entity>> result = newResult<List<Entity>>(description);
    // The arguments are checked first: a wrong call is wrong whoever is logged in.
    if (!filter.isValid() || (!ownProfile && kind == EntityOwnerKind::Profile && owners.empty()))
        return refused(result, 1536, invalidMessage);
    if (!admit(result, __FILE__, __LINE__))
        return result;
    List<Guid> ids = owners;
    if (ownProfile)
    {
        AuthenticationClient* authentication = getFacade()->getAuthenticationClient();
        const SmartPointer<const SessionInfo> session =
            authentication ? authentication->getSessionInfo() : SmartPointer<const SessionInfo>();
        ids.clear();
        ids.push_back(Guid(session ? session->profileId : String()));
    }
    start(result, AVU_NEW JobSearchEntities(result, kind, ids, filter, range, *getFacade()));
    return result;
}

AsyncResult<List<Entity>> EntityClient::searchProfileEntities(const EntitySearchFilter& filter,
                                                              const ResultRange& range)
{
    return search("EntityClient::searchProfileEntities", EntityOwnerKind::Profile, List<Guid>(), filter,
                  range, "Invalid Filter, enter at least 1 field", true);
}

AsyncResult<List<Entity>> EntityClient::searchProfileEntities(const List<Guid>& profileIds,
                                                              const EntitySearchFilter& filter,
                                                              const ResultRange& range)
{
    return search("EntityClient::searchProfileEntities", EntityOwnerKind::Profile, profileIds, filter, range,
                  "Invalid Filter or profiles list, enter at least 1 item", false);
}

AsyncResult<List<Entity>> EntityClient::searchSpaceEntities(const List<Guid>& spaceIds,
                                                            const EntitySearchFilter& filter,
                                                            const ResultRange& range)
{
    return search("EntityClient::searchSpaceEntities", EntityOwnerKind::Space, spaceIds, filter, range,
                  "Invalid Filter, enter at least 1 field", false);
}

AsyncResult<Entity> EntityClient::updateProfileEntity(const Entity& entity)
{
    AsyncResult<Entity> result = newResult<Entity>("EntityClient::updateProfileEntity");
    if (admit(result, __FILE__, __LINE__))
        start(result, AVU_NEW JobUpdateProfileEntityWithFeedback(*getFacade(), result, entity,
                                                                 entity.extendedStorage.provider));
    return result;
}

AsyncResult<ByteBuffer> EntityClient::requestExtendedStorage(const Entity& entity)
{
    AsyncResult<ByteBuffer> result =
        newResult<ByteBuffer>("avuservices::EntityClient::requestExtendedStorage");
    if (!admit(result, __FILE__, __LINE__))
        return result;
    if (!entity.hasExtendedStorage())
        return refused(result, 1539, "The entity doesn't have extended storage capacity");
    start(result, AVU_NEW JobExtendedStorageDownload(*getFacade(), result, entity, getMaxDownloadBytes()));
    return result;
}

AsyncResult<void> EntityClient::requestExtendedStorage(const Entity& entity, const HttpStreamContext& context)
{
    AsyncResult<void> result = newResult<void>("avuservices::EntityClient::requestExtendedStorage");
    if (!admit(result, __FILE__, __LINE__))
        return result;
    if (!entity.hasExtendedStorage())
        return refused(result, 1539, "The entity doesn't have extended storage capacity");
    start(result, AVU_NEW JobExtendedStorageDownloadStream(*getFacade(), result, entity, context));
    return result;
}

AsyncResult<void> EntityClient::updateExtendedStorage(const Entity& entity, const HttpStreamContext& context,
                                                      int32_t size)
{
    return updateExtendedStorage(entity, StoragePayload::fromStream(context, size));
}

AsyncResult<void> EntityClient::updateExtendedStorage(const Entity& entity, const ByteBuffer& bytes)
{
    return updateExtendedStorage(entity, StoragePayload::fromBuffer(bytes));
}

AsyncResult<void> EntityClient::updateExtendedStorage(const Entity& entity, const StoragePayload& payload)
{
    AsyncResult<void> result = newResult<void>("avuservices::EntityClient::updateExtendedStorage");
    if (!admit(result, __FILE__, __LINE__))
        return result;
    if (!entity.hasExtendedStorage())
        return refused(result, 1539, kNoStorage);
    start(result, AVU_NEW JobExtendedStorageUpload(*getFacade(), result, entity, payload));
    return result;
}

} // namespace avuservices
