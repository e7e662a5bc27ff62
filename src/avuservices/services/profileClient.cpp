#include "avuservices/services/profileClient.hpp"

#include "avuservices/services/serviceHub.hpp"

namespace avuservices
{

const ProfileInfo* findProfileByPlatformType(const List<ProfileInfo>& profiles, const String& platformType)
{
    for (const ProfileInfo& profile : profiles)
        if (profile.platformType == platformType)
            return &profile;
    return nullptr;
}

const ProfileInfo* findOrviaProfile(const List<ProfileInfo>& profiles)
{
    return findProfileByPlatformType(profiles, "orvia");
}

ApplicationUsedClient::ApplicationUsedClient(ServiceHub& facade)
    : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(1))
{
}

ApplicationUsedClient::~ApplicationUsedClient()
{
    AVU_DELETE(m_jobManager);
}

ProfileClient::ProfileClient(ServiceHub& facade)
    : ServiceClient(&facade), m_applicationUsedClient(AVU_NEW ApplicationUsedClient(facade))
{
}

ProfileClient::~ProfileClient()
{
    AVU_DELETE(m_applicationUsedClient);
}

} // namespace avuservices
