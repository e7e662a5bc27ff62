#pragma once

// Back-end environments, the service base address, the HTTP client agent and the name tables of
// the library's small public enumerations. Name tables never fail: a value outside a table gives
// a fixed fallback text.

#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

enum class Environment : uint8_t
{
    lt = 0,
    lt2 = 1,
    automatic = 2,
    automaticCn = 3,
    dev = 4,
    uat = 5,
    cert = 6,
    cert2 = 7,
    demo = 8,
    prod = 9,
    devCn = 10,
    uatCn = 11,
    certCn = 12,
    cert2Cn = 13,
    demoCn = 14,
    prodCn = 15,
};
constexpr int32_t kEnvironmentCount = 16;

enum class PlatformType : int32_t
{
    Facebook = 0,
    OrviaPC = 1,
    AvuMobile = 2,
    AvuServices = 3,
};

enum class FeatureSwitchId : int32_t
{
    ContentFiltering,
    FriendsProposal,
    FriendsRequest,
    FriendsLookup,
    SocialfeedRead,
    SocialfeedWrite,
    Localization,
    OrviaWin,
    OrviaFriends,
    Entities,
    Profiles,
    Users,
    Connection,
    Messaging,
    News,
    Populations,
    SendPopulationsInPlayerStart,
    Event,
    OrviaPassport,
    ExtendSession,
    KeepAlive,
    ApplicationUsed,
    FixAccountIssues,
    Everything,
};

enum class FriendPlatform : int32_t
{
    XBL,
    PSN,
    WiiU,
    None,
};

enum class ProfileLookupType : int32_t
{
    ProfileId,
    PlatformId,
    UserId,
    Username,
};

// Only the low 8 bits count; an unmanaged value is logged and production's name or prefix is used.
String getEnvironmentName(int32_t environment);
String getEnvironmentUrlPrefix(int32_t environment);
inline String getEnvironmentName(Environment environment)
{
    return getEnvironmentName(static_cast<int32_t>(environment));
}
inline String getEnvironmentUrlPrefix(Environment environment)
{
    return getEnvironmentUrlPrefix(static_cast<int32_t>(environment));
}

// "https://{env}" + services host + "/{version}". The host is a setting of the library.
String getServicesBaseUrlTemplate();
void setServicesHostName(const String& hostName);
String getServicesHostName();

// "AvuServices_SDK_HTTP_Client_2.2.17.130364_PC".
String getHttpClientAgent();

struct LibraryVersion
{
    static constexpr uint32_t major = 2;
    static constexpr uint32_t minor = 2;
    static constexpr uint32_t revision = 17;
    static constexpr unsigned long build = 130364;
};

const char* getPlatformTypeName(PlatformType type) noexcept;
const char* getFeatureSwitchName(FeatureSwitchId id) noexcept;
// Exact comparison; an unknown name gives ContentFiltering.
FeatureSwitchId getFeatureSwitchIdFromName(const char* name) noexcept;
String getFriendPlatformName(FriendPlatform platform);
String getProfileLookupTypeName(ProfileLookupType type);

} // namespace avuservices
