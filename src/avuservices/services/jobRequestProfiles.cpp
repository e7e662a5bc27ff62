#include "avuservices/services/jobRequestProfiles.hpp"

#include "avuservices/http/urlCoding.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/tasks/jobManager.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{
namespace
{

// The texts of an entry job, by kind.
struct EntryTexts
{
    const char* requestStep;
    const char* reportStep;
    const char* innerDescription;
    const char* failure;
};

const EntryTexts& entryTexts(ProfileLookupType kind)
{
    static const EntryTexts kTexts[] = {
        {"JobRequestProfileFromProfileIds::requestProfiles", "JobRequestProfileFromProfileIds::reportOutcome",
         "JobRequestProfileProfileIds", "RequestProfileFromProfileIds failed for the following reason: '"},
        {"JobRequestProfilesFromPlatformIds::requestProfiles",
         "JobRequestProfilesFromPlatformIds::reportOutcome", "JobRequestProfilesFromPlatformIds",
         "RequestProfileFromPlatformIds failed for the following reason: '"},
        {"JobRequestProfilesFromUserIds::requestProfiles", "JobRequestProfilesFromUserIds::reportOutcome",
         "JobRequestProfilesFromUserIds", "RequestProfileFromUserIds failed for the following reason: '"},
        {"JobRequestProfilesFromUserNames::requestProfiles", "JobRequestProfilesFromUserNames::reportOutcome",
         "JobRequestProfilesByUsernames", "RequestProfileFromUsernameIds failed for the following reason: '"},
    };
    return kTexts[static_cast<size_t>(kind)];
}

String guidText(const String& text, bool logErrors)
{
    return !text.isEmpty() && Guid::isValidText(text, logErrors) ? text : String();
}

const String& keyOf(const ProfileInfo& profile, ProfileLookupType kind)
{
    switch (kind)
    {
        case ProfileLookupType::ProfileId:
            return profile.profileId;
        case ProfileLookupType::PlatformId:
            return profile.idOnPlatform;
        case ProfileLookupType::UserId:
            return profile.userId;
        default:
            return profile.nameOnPlatform;
    }
}

String idText(const ProfileId& id)
{
    return id.id;
}
String idText(const PlatformId& id)
{
    return id.id;
}
String idText(const UserId& id)
{
    return id.id;
}
String idText(const String& id)
{
    return id;
}

// The entry jobs' answers, built from the records filed by key.
ProfilesByProfileId buildValue(const ProfilesByKey& records, const List<String>&, ProfileIdLookup)
{
    ProfilesByProfileId value;
    for (const auto& [key, profile] : records)
        value[ProfileId{guidText(key, true)}] = profile;
    return value;
}

ProfilesByUserId buildValue(const ProfilesByKey& records, const List<String>&, UserIdLookup)
{
    ProfilesByUserId value;
    for (const auto& [key, profile] : records)
        value[UserId{guidText(key, true)}] = profile;
    return value;
}

// Each asked id that the returned id equals, also without regard to letter case, gets the
// record under its own spelling.
ProfilesByText buildValue(const ProfilesByKey& records, const List<String>& asked, PlatformIdLookup)
{
    ProfilesByText value;
    for (const auto& [key, profile] : records)
        for (const String& id : asked)
            if (id == key || id.compare(key) == 0)
                value[id] = profile;
    return value;
}

ProfilesByText buildValue(const ProfilesByKey& records, const List<String>&, UsernameLookup)
{
    return records;
}

} // namespace

String getProfilesLookupUrl(ServiceHub& facade, ProfileLookupType kind, const List<String>& ids)
{
    const ConfigurationClient* configuration = facade.getConfigurationClient();
    const String resource = configuration ? configuration->getResourceUrl(String("profiles"), 2) : String();
    if (resource.isEmpty())
        return String();
    StringStream joined;
    bool first = true;
    for (const String& id : ids)
    {
        joined << (first ? "" : ",") << percentEncode(id);
        first = false;
    }
    switch (kind)
    {
        case ProfileLookupType::ProfileId:
            return resource + "?profileId=" + joined.getString();
        case ProfileLookupType::PlatformId:
        case ProfileLookupType::UserId:
            return resource + "?idOnPlatform=" + joined.getString() + "&platformType=orvia";
        case ProfileLookupType::Username:
            return resource + "?platformType=orvia&nameOnPlatform=" + joined.getString();
    }
    return String();
}

JobRequestProfilesBatch::JobRequestProfilesBatch(const AsyncResult<ProfilesByKey>& result, ServiceHub& facade,
                                                 ProfileLookupType kind, const List<String>& ids)
    : ServiceJob<ProfilesByKey>(result, facade), m_kind(kind), m_ids(ids)
{
    prepareServiceJob(&JobRequestProfilesBatch::requestId, "JobRequestProfilesBatch::requestId");
}

void JobRequestProfilesBatch::requestId()
{
    if (!allowsService(FeatureSwitchId::Profiles, LogCategory::Profile))
        return;
    if (m_ids.empty())
    {
        AVU_LOG(Debug, Profile,
                "Provided an empty list to RequestProfile. Returning success without calling the server");
        completeJob(success(), ProfilesByKey());
        return;
    }
    const String url = getProfilesLookupUrl(m_facade, m_kind, m_ids);
    if (url.isEmpty())
    {
        AVU_LOG(Error, Profile, "Couldn't get url to query profiles");
        completeJob(
            ErrorDetails(1792, String("Couldn't get url to query profiles"), String(__FILE__), __LINE__));
        return;
    }
    HttpHeader headers = buildRequestHeaders(m_facade);
    headers.setValue(String("GenomeId"), headers[String("Avu-AppId")]);
    const HttpGet request(URLInfo(url), headers);
    sendRequest(request, LogCategory::Profile, "JobRequestProfilesBatch",
                &JobRequestProfilesBatch::reportOutcome, "JobRequestProfilesBatch::reportOutcome",
                AVU_NEW RestErrorHandler(1793, LogLevel::Warning, LogCategory::Profile));
}

void JobRequestProfilesBatch::reportOutcome()
{
    List<ProfilesLookupHelper::MemberTable> tables;
    StringStream errors;
    if (!ProfilesLookupHelper::parse(getResponse().getBody(), tables, errors))
    {
        AVU_LOG(Info, Profile, "Invalid JSON. Exiting.");
        completeJob(ErrorDetails(6, errors.getString(), String(__FILE__), __LINE__));
        return;
    }
    if (tables.empty())
        AVU_LOG(Info, Profile, "Empty JSON");
    ProfilesByKey records;
    for (const ProfilesLookupHelper::MemberTable& table : tables)
    {
        ProfileInfo profile;
        profile.profileId = guidText(ProfilesLookupHelper::memberOf(table, "profileId"), false);
        profile.userId = guidText(ProfilesLookupHelper::memberOf(table, "userId"), false);
        profile.platformType = ProfilesLookupHelper::memberOf(table, "platformType");
        profile.idOnPlatform = ProfilesLookupHelper::memberOf(table, "idOnPlatform");
        profile.nameOnPlatform = ProfilesLookupHelper::memberOf(table, "nameOnPlatform");
        const String& key = keyOf(profile, m_kind);
        if (ProfilesLookupHelper::answersLookup(m_ids, key, LogCategory::Profile))
            records[key] = profile;
    }
    completeJob(success(), records);
}

JobRequestProfiles::JobRequestProfiles(const AsyncResult<ProfilesByKey>& result, ServiceHub& facade,
                                       ProfileLookupType kind, const List<String>& ids)
    : ServiceJob<ProfilesByKey>(result, facade), m_kind(kind), m_ids(ids), m_next(m_ids.begin()),
      m_batchResult(String()), m_batchJobManager(AVU_NEW JobManager(1))
{
    prepareServiceJob(&JobRequestProfiles::requestId, "JobRequestProfiles::requestId");
}

JobRequestProfiles::~JobRequestProfiles()
{
    AVU_DELETE(m_batchJobManager);
}

void JobRequestProfiles::requestId()
{
    if (m_ids.empty())
    {
        completeJob(ErrorDetails(1794, String("Invalid parameter: empty list"), String(__FILE__), __LINE__));
        return;
    }
    if (m_batchResult.hasSucceeded())
    {
        for (const auto& [key, profile] : m_batchResult.getResult())
            m_records[key] = profile;
    }
    else if (m_batchResult.hasFailed() || m_batchResult.isCanceled())
    {
        const ErrorDetails error = m_batchResult.getError();
        AVU_LOG(Error, Profile,
                "Request profile from " << getProfileLookupTypeName(m_kind)
                                        << " failed for the following reason: '" << error.message << "'");
        completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
        return;
    }
    if (m_next == m_ids.end())
    {
        completeJob(success(), m_records);
        return;
    }
    if (!m_batchJobManager)
    {
        completeJob(goingAway());
        return;
    }
    List<String> batch;
    while (m_next != m_ids.end() && batch.size() < kBatchSize)
        batch.push_back(*m_next++);
    m_batchResult = AsyncResult<ProfilesByKey>(String("ConsoleClient::requestProfileId"));
    launchAsyncJob(*m_batchJobManager, m_batchResult,
                   AVU_NEW JobRequestProfilesBatch(m_batchResult, m_facade, m_kind, batch));
    waitAsync(m_batchResult, &JobRequestProfiles::requestId, "JobRequestProfiles::requestId");
}

template <class Lookup>
JobRequestProfilesFrom<Lookup>::JobRequestProfilesFrom(const AsyncResult<Value>& result, ServiceHub& facade,
                                                       const List<typename Lookup::Id>& ids)
    : ServiceJob<Value>(result, facade), m_innerResult(String(entryTexts(Lookup::kKind).innerDescription))
{
    for (const typename Lookup::Id& id : ids)
        m_ids.push_back(idText(id));
    this->prepareServiceJob(&JobRequestProfilesFrom::requestProfiles, entryTexts(Lookup::kKind).requestStep);
}

template <class Lookup>
void JobRequestProfilesFrom<Lookup>::requestProfiles()
{
    m_innerResult.startTask(AVU_NEW JobRequestProfiles(m_innerResult, this->m_facade, Lookup::kKind, m_ids));
    this->waitAsync(m_innerResult, &JobRequestProfilesFrom::reportOutcome,
                    entryTexts(Lookup::kKind).reportStep);
}

template <class Lookup>
void JobRequestProfilesFrom<Lookup>::reportOutcome()
{
    if (!m_innerResult.hasSucceeded())
    {
        const ErrorDetails error = m_innerResult.getError();
        AVU_LOG(Error, Profile, entryTexts(Lookup::kKind).failure << error.message << "'");
        this->completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
        return;
    }
    this->completeJob(this->success(), buildValue(m_innerResult.getResult(), m_ids, Lookup()));
}

template class JobRequestProfilesFrom<ProfileIdLookup>;
template class JobRequestProfilesFrom<PlatformIdLookup>;
template class JobRequestProfilesFrom<UserIdLookup>;
template class JobRequestProfilesFrom<UsernameLookup>;

} // namespace avuservices
