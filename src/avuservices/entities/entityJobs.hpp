#pragma once

// The jobs behind the entity client that talk to the entity service: create, update, delete,
// read and search entities. Each sends one request and completes the client's call; the create
// job goes on with the upload of the new entity's extended storage.

#include "avuservices/http/httpStreamContext.hpp"
#include "avuservices/services/entity.hpp"
#include "avuservices/http/urlCoding.hpp"
#include "avuservices/services/serviceJob.hpp"

#include <cstdint>

namespace avuservices
{

using ByteBuffer = Vector<char>;

// What an upload sends: the caller's context with the size it will feed, or a copy of a buffer.
struct StoragePayload
{
    static StoragePayload fromStream(const HttpStreamContext& context, int32_t size);
    static StoragePayload fromBuffer(const ByteBuffer& bytes);

    bool streaming = false;
    HttpStreamContext context;
    int32_t size = 0;
    ByteBuffer bytes;
};

// The entity service's decisions on an error answer: 403 is a full space (1542), 409 a conflict
// (1538 for the server's 1011, else 1536), 413 a too large entity (1537).
class EntityErrorHandler final : public RestErrorHandler
{
public:
    EntityErrorHandler() : RestErrorHandler(1536, LogLevel::Error, LogCategory::Entity) {}

protected:
    void handleErrorImpl(RestServerFault& fault) override;
};

// Storage addresses arrive in the services' answers: a transfer goes only to an https address.
bool isSecureStorageUrl(const String& url);
// The refusal of an address that is not https (1540, logged).
ErrorDetails refuseStorageAddress(const String& url);
// How a finished transfer ends its job: "OK" (logged at Debug under `step`), or its failure with
// the request, and after "not found" the provider hint and 1540 (logged at Error).
ErrorDetails getTransferOutcome(const HttpRequest& request, const AsyncResult<HttpResponse>& transfer,
                                const char* step);

template <class T>
class EntityJob : public ServiceJob<T>
{
protected:
    EntityJob(const AsyncResult<T>& result, ServiceHub& facade) : ServiceJob<T>(result, facade) {}

    // Everything and Entities both on; otherwise the job ends with 2.
    bool allowsEntities() { return this->allowsService(FeatureSwitchId::Entities, LogCategory::Entity); }
    // Starts a transfer with the storage provider through the facade's HTTP client; false when
    // the job ended instead (service off, an address that is not https, the facade going).
    bool startTransfer(const HttpRequest& request, const String& url, AsyncResult<HttpResponse>& transfer)
    {
        if (!allowsEntities())
            return false;
        HttpClient* client = this->m_facade.getHttpClient();
        if (!isSecureStorageUrl(url) || !client)
        {
            this->completeJob(client ? refuseStorageAddress(url) : this->goingAway());
            return false;
        }
        transfer = client->sendRequest(request);
        return true;
    }
    static RestErrorHandler* makePlainHandler()
    {
        return AVU_NEW RestErrorHandler(1536, LogLevel::Error, LogCategory::Entity);
    }
};

class JobCreateProfileEntity final : public EntityJob<Entity>
{
public:
    JobCreateProfileEntity(const AsyncResult<Entity>& result, const Entity& entity, ServiceHub& facade,
                           int32_t provider, const StoragePayload& payload);

private:
    void createProfile();
    void reportCreateProfileOutcome();
    void createExtendedStorage();
    void reportCreateExtendedStorageOutcome();

    Entity m_entity;
    int32_t m_provider;
    StoragePayload m_payload;
    AsyncResult<void> m_uploadResult;
};

class JobUpdateProfileEntityWithFeedback final : public EntityJob<Entity>
{
public:
    // The request is built at once; provider none leaves the storage out, which removes it.
    JobUpdateProfileEntityWithFeedback(ServiceHub& facade, const AsyncResult<Entity>& result,
                                       const Entity& entity, int32_t provider);

private:
    void updateProfile();
    void onHttpResponse();

    HttpPut m_request;
};

class JobDeleteProfileEntity final : public EntityJob<void>
{
public:
    JobDeleteProfileEntity(const AsyncResult<void>& result, const Guid& entityId, ServiceHub& facade);

private:
    void deleteEntity();
    void onHttpResponse();

    Guid m_entityId;
};

class JobRequestEntity final : public EntityJob<Entity>
{
public:
    JobRequestEntity(const AsyncResult<Entity>& result, const Guid& entityId, ServiceHub& facade,
                     EntityOwnerKind kind);

private:
    void requestEntity();
    void onHttpResponse();

    Guid m_entityId;
    EntityOwnerKind m_kind;
};

class JobSearchEntities final : public EntityJob<List<Entity>>
{
public:
    JobSearchEntities(const AsyncResult<List<Entity>>& result, EntityOwnerKind kind, const List<Guid>& owners,
                      const EntitySearchFilter& filter, const ResultRange& range, ServiceHub& facade);

private:
    void sendRequest();
    void onHttpResponse();

    EntityOwnerKind m_kind;
    List<Guid> m_owners;
    EntitySearchFilter m_filter;
    ResultRange m_range;
};

} // namespace avuservices
