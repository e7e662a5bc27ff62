#include "avuservices/entities/entityJobs.hpp"

#include "avuservices/entities/extendedStorageJobs.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{
namespace
{

constexpr const char* kReportCreate = "avuservices::JobCreateProfileEntity::reportCreateProfileOutcome ";
constexpr const char* kSameStorage = "The created extended storage should the same as the one required.";

} // namespace

StoragePayload StoragePayload::fromStream(const HttpStreamContext& context, int32_t size)
{
    StoragePayload payload;
    payload.streaming = true;
    payload.context = context;
    payload.size = size;
    return payload;
}

StoragePayload StoragePayload::fromBuffer(const ByteBuffer& bytes)
{
    StoragePayload payload;
    payload.bytes = bytes;
    payload.size = static_cast<int32_t>(bytes.size());
    return payload;
}

void EntityErrorHandler::handleErrorImpl(RestServerFault& fault)
{
    String reason;
    switch (fault.httpCode)
    {
        case 403:
            fault.code = 1542;
            reason = "The current space has reached the maximum number of entities.";
            break;
        case 409:
            fault.code = fault.errorCode == 1011 ? 1538 : getDefaultErrorCode();
            reason = fault.serverMessage;
            break;
        case 413:
            fault.code = 1537;
            reason = "The entity requested is too large. Maximum size allowed on the server is 8KB.";
            break;
        default:
            return;
    }
    fault.message = String("avuservices::EntityErrorHandler::handleErrorImpl: Failed reason: ") + reason;
}

JobCreateProfileEntity::JobCreateProfileEntity(const AsyncResult<Entity>& result, const Entity& entity,
                                               ServiceHub& facade, int32_t provider,
                                               const StoragePayload& payload)
    : EntityJob<Entity>(result, facade), m_entity(entity), m_provider(provider), m_payload(payload),
      m_uploadResult(String("avuservices::JobCreateProfileEntity::JobCreateProfileEntity"))
{
    prepareServiceJob(&JobCreateProfileEntity::createProfile, "JobCreateProfileEntity::createProfile");
}

void JobCreateProfileEntity::createProfile()
{
    if (!allowsEntities())
        return;
    const SmartPointer<const SessionInfo> session = currentSession();
    if (!session)
    {
        // Nothing goes out without a session: the profile's address needs its id.
        AVU_LOG(Error, Entity, "Creation of profile entity failed. There is no session info.");
        completeJob(ErrorDetails(1536, String("Creation of profile entity failed. There is no session info."),
                                 String(__FILE__), __LINE__));
        return;
    }
    const HttpPost request(URLInfo(getProfileEntitiesUrl(m_facade, percentEncode(session->profileId))),
                           buildRequestHeaders(m_facade),
                           buildCreateEntityBody(m_facade, m_entity, m_provider));
    sendRequest(request, LogCategory::Entity, "avuservices::JobCreateProfileEntity::createProfile",
                &JobCreateProfileEntity::reportCreateProfileOutcome,
                "JobCreateProfileEntity::reportCreateProfileOutcome", AVU_NEW EntityErrorHandler());
}

void JobCreateProfileEntity::reportCreateProfileOutcome()
{
    const JsonReader body(getResponse().getBody());
    Entity created;
    if (!created.parseJson(body))
    {
        AVU_LOG(Error, Entity,
                kReportCreate << "Creation of profile entity failed. Invalid JSON in response's body: "
                              << maskJsonSecrets(getResponse().getBody()));
        completeJob(
            ErrorDetails(6, String("Creation of profile entity failed. Invalid JSON in response's body."),
                         String(__FILE__), __LINE__));
        return;
    }
    m_entity = created;
    AVU_LOG(Debug, Entity, kReportCreate << "Created new Entity: " << m_entity);
    if (m_entity.extendedStorage.provider != m_provider)
    {
        completeJob(ErrorDetails(1541, String(kSameStorage), String(__FILE__), __LINE__));
        return;
    }
    if (m_provider == ExtendedStorageNone)
    {
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), m_entity);
        return;
    }
    AVU_LOG(Debug, Entity,
            kReportCreate << "Entity successfully create external storage." << m_entity.extendedStorage);
    setStep(&JobCreateProfileEntity::createExtendedStorage,
            String("JobCreateProfileEntity::createExtendedStorage"));
}

void JobCreateProfileEntity::createExtendedStorage()
{
    AVU_LOG(Debug, Entity,
            "avuservices::JobCreateProfileEntity::createExtendedStorage Uploading Extended Storage for new "
            "Entity.");
    m_uploadResult.startTask(AVU_NEW JobExtendedStorageUpload(m_facade, m_uploadResult, m_entity, m_payload));
    waitAsync(m_uploadResult, &JobCreateProfileEntity::reportCreateExtendedStorageOutcome,
              "JobCreateProfileEntity::reportCreateExtendedStorageOutcome");
}

void JobCreateProfileEntity::reportCreateExtendedStorageOutcome()
{
    if (m_uploadResult.hasSucceeded())
    {
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), m_entity);
        return;
    }
    // The entity exists on the server, with a storage entry whose data is missing.
    completeJob(ErrorDetails(1540, m_uploadResult.getError().message, String(__FILE__), __LINE__), m_entity);
}

JobUpdateProfileEntityWithFeedback::JobUpdateProfileEntityWithFeedback(ServiceHub& facade,
                                                                       const AsyncResult<Entity>& result,
                                                                       const Entity& entity, int32_t provider)
    : EntityJob<Entity>(result, facade),
      m_request(URLInfo(buildEntityUrl(facade, EntityOwnerKind::Profile, entity.entityId)),
                buildRequestHeaders(facade), buildUpdateEntityBody(entity, provider))
{
    prepareServiceJob(&JobUpdateProfileEntityWithFeedback::updateProfile,
                      "JobUpdateProfileEntityWithFeedback::updateProfile");
}

void JobUpdateProfileEntityWithFeedback::updateProfile()
{
    if (!allowsEntities())
        return;
    sendRequest(m_request, LogCategory::Entity, "JobUpdateProfileEntity",
                &JobUpdateProfileEntityWithFeedback::onHttpResponse,
                "JobUpdateProfileEntityWithFeedback::onHttpResponse", AVU_NEW EntityErrorHandler());
}

void JobUpdateProfileEntityWithFeedback::onHttpResponse()
{
    Entity updated;
    if (!updated.parseJson(JsonReader(getResponse().getBody())))
    {
        AVU_LOG(Error, Entity,
                "avuservices::JobUpdateProfileEntityWithFeedback::onHttpResponse Update of profile entity "
                "failed. "
                "Invalid JSON in response's body: "
                    << maskJsonSecrets(getResponse().getBody()));
        completeJob(ErrorDetails(6,
                                 String("Update of profile entity failed. Invalid JSON in response's body."),
                                 String(__FILE__), __LINE__));
        return;
    }
    AVU_LOG(Debug, Entity,
            "avuservices::JobUpdateProfileEntityWithFeedback::onHttpResponse Updated Entity: " << updated);
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), updated);
}

JobDeleteProfileEntity::JobDeleteProfileEntity(const AsyncResult<void>& result, const Guid& entityId,
                                               ServiceHub& facade)
    : EntityJob<void>(result, facade), m_entityId(entityId)
{
    prepareServiceJob(&JobDeleteProfileEntity::deleteEntity, "JobDeleteProfileEntity::deleteEntity");
}

void JobDeleteProfileEntity::deleteEntity()
{
    if (!allowsEntities())
        return;
    const HttpDelete request(URLInfo(buildEntityUrl(m_facade, EntityOwnerKind::Profile, m_entityId)),
                             buildRequestHeaders(m_facade), String());
    sendRequest(request, LogCategory::Entity, "JobDeleteProfileEntity",
                &JobDeleteProfileEntity::onHttpResponse, "JobDeleteProfileEntity::onHttpResponse",
                makePlainHandler());
}

void JobDeleteProfileEntity::onHttpResponse()
{
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
}

JobRequestEntity::JobRequestEntity(const AsyncResult<Entity>& result, const Guid& entityId,
                                   ServiceHub& facade, EntityOwnerKind kind)
    : EntityJob<Entity>(result, facade), m_entityId(entityId), m_kind(kind)
{
    AVU_ASSERT(kind == EntityOwnerKind::Profile || kind == EntityOwnerKind::Space,
               "The requested resource is invalid.");
    prepareServiceJob(&JobRequestEntity::requestEntity, "JobRequestEntity::requestEntity");
}

void JobRequestEntity::requestEntity()
{
    if (!allowsEntities())
        return;
    const HttpGet request(URLInfo(buildEntityUrl(m_facade, m_kind, m_entityId)),
                          buildRequestHeaders(m_facade));
    sendRequest(request, LogCategory::Entity, "JobRequestEntity", &JobRequestEntity::onHttpResponse,
                "JobRequestEntity::onHttpResponse", makePlainHandler());
}

void JobRequestEntity::onHttpResponse()
{
    const String& text = getResponse().getBody();
    const JsonReader body(text);
    if (!body.isValid())
    {
        AVU_LOG(Error, Entity,
                "Request entity failed. Invalid JSON in response's body: " << maskJsonSecrets(text));
        completeJob(ErrorDetails(6, String("Request entity failed. Invalid JSON in response's body."),
                                 String(__FILE__), __LINE__));
        return;
    }
    Entity entity;
    if (!entity.parseJson(body))
    {
        AVU_LOG(Error, Entity,
                "Request entity failed. Unexpected JSON in response's body: "
                    << maskJsonSecrets(body.renderContent(0)));
        completeJob(ErrorDetails(6, String("Request entity failed. Unexpected JSON in response's body."),
                                 String(__FILE__), __LINE__));
        return;
    }
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), entity);
}

JobSearchEntities::JobSearchEntities(const AsyncResult<List<Entity>>& result, EntityOwnerKind kind,
                                     const List<Guid>& owners, const EntitySearchFilter& filter,
                                     const ResultRange& range, ServiceHub& facade)
    : EntityJob<List<Entity>>(result, facade), m_kind(kind), m_owners(owners), m_filter(filter),
      m_range(range)
{
    AVU_ASSERT(kind == EntityOwnerKind::Profile || kind == EntityOwnerKind::Space,
               "The provided resource type is out of bounds");
    prepareServiceJob(&JobSearchEntities::sendRequest, "JobSearchEntities::sendRequest");
}

void JobSearchEntities::sendRequest()
{
    if (!allowsEntities())
        return;
    const HttpGet request(URLInfo(buildEntitySearchUrl(m_facade, m_kind, m_owners, m_filter, m_range)),
                          buildRequestHeaders(m_facade));
    ServiceJob::sendRequest(request, LogCategory::Entity, "JobSearchEntities",
                            &JobSearchEntities::onHttpResponse, "JobSearchEntities::onHttpResponse",
                            makePlainHandler());
}

void JobSearchEntities::onHttpResponse()
{
    const String& text = getResponse().getBody();
    const JsonReader body(text);
    // Other members of the answer are left alone; an answer without the list is refused.
    List<JsonReader> lists;
    if (body.isTypeObject())
        for (const JsonReader& member : body.getItems())
            if (member.getName() == "entities" && member.isTypeArray())
                lists.push_back(member);
    if (lists.empty())
    {
        AVU_LOG(Error, Entity,
                "Search entity failed. Unexpected JSON in response's body: " << maskJsonSecrets(text));
        completeJob(ErrorDetails(6, String("Search entity failed. Unexpected JSON in response's body."),
                                 String(__FILE__), __LINE__));
        return;
    }
    List<Entity> found;
    for (const JsonReader& element : lists.back().getItems())
    {
        Entity entity;
        if (entity.parseJson(element))
            found.push_back(entity);
        else
            AVU_LOG(
                Warning, Entity,
                "Unexpected Entity Json format, ignoring it: " << maskJsonSecrets(element.renderContent(0)));
    }
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), found);
}

} // namespace avuservices
