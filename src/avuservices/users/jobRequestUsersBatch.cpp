#include "avuservices/users/jobRequestUsersBatch.hpp"

#include "avuservices/http/urlCoding.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{
namespace
{

String guidMemberOf(const ProfilesLookupHelper::MemberTable& table, const char* name)
{
    const String value = ProfilesLookupHelper::memberOf(table, name);
    return Guid::isValidText(value, true) ? value : String();
}

} // namespace

JobRequestUsersBatch::JobRequestUsersBatch(const AsyncResult<UserInfosById>& result, ServiceHub& facade,
                                           const List<String>& userIds)
    : UserServiceJob<UserInfosById>(result, facade), m_userIds(userIds)
{
    m_httpResult = AsyncResult<HttpResponse>(String("JobRequestUsersBatch/PlatformOnlineId"));
    prepareServiceJob(&JobRequestUsersBatch::requestId, "JobRequestUsersBatch::requestId");
}

void JobRequestUsersBatch::requestId()
{
    if (!allowsService())
        return;
    if (m_userIds.empty())
    {
        completeJob(ErrorDetails(2563, String("Invalid parameter: empty list"), String(__FILE__), __LINE__));
        return;
    }
    const ConfigurationClient* configuration = m_facade.getConfigurationClient();
    StringStream url;
    url << (configuration ? configuration->getResourceUrl(String("profiles"), 2) : String()) << "?userId=";
    bool first = true;
    for (const String& userId : m_userIds)
    {
        url << (first ? "" : ",") << percentEncode(userId);
        first = false;
    }
    const HttpGet request(URLInfo(url.getString()), buildRequestHeaders(m_facade));
    UserServiceJob::sendRequest(request, LogCategory::User, "JobRequestProfilesBatch",
                                &JobRequestUsersBatch::reportOutcome, "JobRequestUsersBatch::reportOutcome",
                                AVU_NEW RestErrorHandler(2565, LogLevel::Warning, LogCategory::User));
}

void JobRequestUsersBatch::reportOutcome()
{
    List<ProfilesLookupHelper::MemberTable> tables;
    StringStream errors;
    if (!ProfilesLookupHelper::parse(getResponse().getBody(), tables, errors))
    {
        AVU_LOG(Info, User, "Invalid JSON. Exiting.");
        completeJob(ErrorDetails(6, errors.getString(), String(__FILE__), __LINE__));
        return;
    }
    UserInfosById users;
    if (tables.empty())
        AVU_LOG(Info, User, "Empty JSON");
    for (const ProfilesLookupHelper::MemberTable& table : tables)
    {
        ProfileInfo profile;
        profile.profileId = guidMemberOf(table, "profileId");
        profile.userId = guidMemberOf(table, "userId");
        profile.platformType = ProfilesLookupHelper::memberOf(table, "platformType");
        profile.idOnPlatform = ProfilesLookupHelper::memberOf(table, "idOnPlatform");
        profile.nameOnPlatform = ProfilesLookupHelper::memberOf(table, "nameOnPlatform");
        if (!ProfilesLookupHelper::answersLookup(m_userIds, profile.userId, LogCategory::User))
            continue;
        const auto [entry, inserted] = users.try_emplace(profile.userId);
        if (inserted)
            entry->second.userId = profile.userId;
        entry->second.profiles.push_back(profile);
    }
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), users);
}

} // namespace avuservices
