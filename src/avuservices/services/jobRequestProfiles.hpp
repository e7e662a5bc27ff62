#pragma once

// Profile look-ups. An entry job per kind of id runs one `JobRequestProfiles`, which cuts the ids
// into batches of at most 50 and runs them one after the other (`JobRequestProfilesBatch`, one
// GET each), and turns the records into the map its caller asked for. A batch keeps only the
// records filed under an id it asked for. A failing batch fails the whole look-up with its code
// and message.

#include "avuservices/services/profileClient.hpp"
#include "avuservices/services/serviceJob.hpp"

namespace avuservices
{

class JobManager;

// Each record filed under the key of the look-up's kind, byte for byte.
using ProfilesByKey = ProfilesByText;

// The resource "profiles" (version 2) and the kind's query with the ids joined by ","; each id
// percent-encoded (a GUID passes unchanged). "" when the resource is missing or the kind unknown.
String getProfilesLookupUrl(ServiceHub& facade, ProfileLookupType kind, const List<String>& ids);

class JobRequestProfilesBatch final : public ServiceJob<ProfilesByKey>
{
public:
    JobRequestProfilesBatch(const AsyncResult<ProfilesByKey>& result, ServiceHub& facade,
                            ProfileLookupType kind, const List<String>& ids);

private:
    void requestId();
    void reportOutcome();

    ProfileLookupType m_kind;
    List<String> m_ids;
};

class JobRequestProfiles final : public ServiceJob<ProfilesByKey>
{
public:
    static constexpr size_t kBatchSize = 50;

    JobRequestProfiles(const AsyncResult<ProfilesByKey>& result, ServiceHub& facade, ProfileLookupType kind,
                       const List<String>& ids);
    // Cancels a batch still running.
    ~JobRequestProfiles() override;

private:
    void requestId();

    ProfileLookupType m_kind;
    List<String> m_ids;
    List<String>::const_iterator m_next;
    ProfilesByKey m_records;
    AsyncResult<ProfilesByKey> m_batchResult;
    JobManager* m_batchJobManager;
};

// What an entry job needs to know of its kind: the ids it takes and the map it answers.
struct ProfileIdLookup
{
    using Id = ProfileId;
    using Value = ProfilesByProfileId;
    static constexpr ProfileLookupType kKind = ProfileLookupType::ProfileId;
};
struct PlatformIdLookup
{
    using Id = PlatformId;
    using Value = ProfilesByText;
    static constexpr ProfileLookupType kKind = ProfileLookupType::PlatformId;
};
struct UserIdLookup
{
    using Id = UserId;
    using Value = ProfilesByUserId;
    static constexpr ProfileLookupType kKind = ProfileLookupType::UserId;
};
struct UsernameLookup
{
    using Id = String;
    using Value = ProfilesByText;
    static constexpr ProfileLookupType kKind = ProfileLookupType::Username;
};

template <class Lookup>
class JobRequestProfilesFrom final : public ServiceJob<typename Lookup::Value>
{
public:
    using Value = typename Lookup::Value;

    JobRequestProfilesFrom(const AsyncResult<Value>& result, ServiceHub& facade,
                           const List<typename Lookup::Id>& ids);

private:
    void requestProfiles();
    void reportOutcome();

    List<String> m_ids;
    AsyncResult<ProfilesByKey> m_innerResult;
};

using JobRequestProfileFromProfileIds = JobRequestProfilesFrom<ProfileIdLookup>;
using JobRequestProfilesFromPlatformIds = JobRequestProfilesFrom<PlatformIdLookup>;
using JobRequestProfilesFromUserIds = JobRequestProfilesFrom<UserIdLookup>;
using JobRequestProfilesFromUserNames = JobRequestProfilesFrom<UsernameLookup>;

extern template class JobRequestProfilesFrom<ProfileIdLookup>;
extern template class JobRequestProfilesFrom<PlatformIdLookup>;
extern template class JobRequestProfilesFrom<UserIdLookup>;
extern template class JobRequestProfilesFrom<UsernameLookup>;

} // namespace avuservices
