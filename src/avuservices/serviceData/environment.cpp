#include "avuservices/serviceData/environment.hpp"

#include "avuservices/log/logMacros.hpp"

#include <cstring>
#include <iterator>
#include <mutex>

namespace avuservices
{
namespace
{

struct EnvironmentRow
{
    const char* name;
    const char* prefix;
};

const EnvironmentRow kEnvironments[kEnvironmentCount] = {
    {"lt", "lt-"},           {"lt2", "lt2-"},
    {"automatic", ""},       {"automatic-cn", "cn-"},
    {"dev", "dev-"},         {"uat", "uat-"},
    {"cert", "cert-"},       {"cert2", "cert2-"},
    {"demo", "demo-"},       {"prod", ""},
    {"dev-cn", "dev-cn-"},   {"uat-cn", "uat-cn-"},
    {"cert-cn", "cert-cn-"}, {"cert2-cn", "cert2-cn-"},
    {"demo-cn", "demo-cn-"}, {"prod-cn", "cn-"},
};

const char* const kFeatureSwitchNames[] = {"ContentFiltering",
                                           "FriendsProposal",
                                           "FriendsRequest",
                                           "FriendsLookup",
                                           "SocialfeedRead",
                                           "SocialfeedWrite",
                                           "Localization",
                                           "OrviaWin",
                                           "OrviaFriends",
                                           "Entities",
                                           "Profiles",
                                           "Users",
                                           "Connection",
                                           "Messaging",
                                           "News",
                                           "Populations",
                                           "SendPopulationsInPlayerStart",
                                           "Event",
                                           "OrviaPassport",
                                           "ExtendSession",
                                           "KeepAlive",
                                           "ApplicationUsed",
                                           "FixAccountIssues",
                                           "Everything"};

// The default services host; hosts may point the library elsewhere before initialising it.
const char kDefaultServicesHostName[] = "services.avuservices.com";

std::mutex s_hostLock;
String* s_hostName = nullptr;

const EnvironmentRow* findEnvironment(int32_t environment)
{
    const uint32_t index = static_cast<uint32_t>(environment) & 0xFFu;
    if (index < static_cast<uint32_t>(kEnvironmentCount))
        return &kEnvironments[index];
    AVU_LOG(Error, Core, "Environment value '" << environment << "' is not managed. Using prod by default");
    return nullptr;
}

} // namespace

String getEnvironmentName(int32_t environment)
{
    const EnvironmentRow* row = findEnvironment(environment);
    return row ? String(row->name) : String("prod");
}

String getEnvironmentUrlPrefix(int32_t environment)
{
    const EnvironmentRow* row = findEnvironment(environment);
    return row ? String(row->prefix) : String("");
}

String getServicesHostName()
{
    std::lock_guard guard(s_hostLock);
    return s_hostName ? *s_hostName : String(kDefaultServicesHostName);
}

void setServicesHostName(const String& hostName)
{
    std::lock_guard guard(s_hostLock);
    // Kept for the life of the process (never destroyed, so nothing frees through it at exit).
    if (!s_hostName)
        s_hostName = AVU_NEW String(hostName);
    else
        *s_hostName = hostName;
}

String getServicesBaseUrlTemplate()
{
    return String("https://{env}") + getServicesHostName() + "/{version}";
}

String getHttpClientAgent()
{
    return String::formatText("AvuServices_SDK_HTTP_Client_%u.%u.%u.%lu_", LibraryVersion::major,
                              LibraryVersion::minor, LibraryVersion::revision, LibraryVersion::build) +
           "PC";
}

const char* getPlatformTypeName(PlatformType type) noexcept
{
    switch (type)
    {
        case PlatformType::Facebook:
            return "Facebook";
        case PlatformType::OrviaPC:
            return "OrviaPC";
        case PlatformType::AvuMobile:
            return "AvuMobile";
        case PlatformType::AvuServices:
            return "AvuServices";
    }
    return "Unknown";
}

const char* getFeatureSwitchName(FeatureSwitchId id) noexcept
{
    const auto index = static_cast<uint32_t>(id);
    return index < std::size(kFeatureSwitchNames) ? kFeatureSwitchNames[index] : "";
}

FeatureSwitchId getFeatureSwitchIdFromName(const char* name) noexcept
{
    for (uint32_t i = 0; name && i < std::size(kFeatureSwitchNames); ++i)
        if (std::strcmp(name, kFeatureSwitchNames[i]) == 0)
            return static_cast<FeatureSwitchId>(i);
    return FeatureSwitchId::ContentFiltering;
}

String getFriendPlatformName(FriendPlatform platform)
{
    switch (platform)
    {
        case FriendPlatform::XBL:
            return "XBL";
        case FriendPlatform::PSN:
            return "PSN";
        case FriendPlatform::WiiU:
            return "WiiU";
        case FriendPlatform::None:
            return "None";
    }
    return "Unknown Friend plaform";
}

String getProfileLookupTypeName(ProfileLookupType type)
{
    switch (type)
    {
        case ProfileLookupType::ProfileId:
            return "ProfileId";
        case ProfileLookupType::PlatformId:
            return "PlatformId";
        case ProfileLookupType::UserId:
            return "UserId";
        case ProfileLookupType::Username:
            return "Username";
    }
    return "Unknown Type";
}

} // namespace avuservices
