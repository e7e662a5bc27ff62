/*
 * Defines the network dev variables as namespace-scope objects, each built from its registered
 * name and its default value, some with bounds as well. They are constructed from top to bottom
 * during static initialization. Their order against globals of other source files is not fixed, so
 * an initializer elsewhere must not read them.
 */
#include "game/multiplayer/NetworkDevVars.hpp"

#include <limits>

namespace Gav
{
namespace
{
constexpr Ekr::s32 cMost = std::numeric_limits<Ekr::s32>::max();
constexpr Ekr::s32 cLeast = std::numeric_limits<Ekr::s32>::min();
} // namespace

// The unit of a time is part of its name: this one is in milliseconds, so 5000 is five seconds,
// while the searching timeouts below are in seconds.
Ekr::tDevVarS32 gNetworkKeepAliveTimeoutInMs("Network_KeepAlive_TimeoutInMs", 5000);
Ekr::tDevVarU64 gNetworkNimbralAppId("Network_NimbralAppId", 22112);
Ekr::tDevVarBool gDebugNetworkEnableLogging("Debug_Network_EnableLogging", false);
// The default is 32 within 1 to 1024. The bound holds for each of two log files, so the default
// allows 64 megabytes in all.
Ekr::tDevVarS32 gDebugNetworkLogFileMegabytes("Debug_Network_LogFileMegabytes", 32, 1, 1024);
Ekr::tDevVarS32 gNetworkNimbralLongTimeoutInMs("Network_Nimbral_LongTimeoutInMs", 100000);
Ekr::tDevVarS32 gNetworkNimbralShortTimeoutInMs("Network_Nimbral_ShortTimeoutInMs", 5000);
Ekr::tDevVarStringPtr gNetworkGameName("Network_GameName", Ekr::tStringPtr("ozm"));
Ekr::tDevVarStringPtr gNetworkGameVersion("Network_GameVersion", Ekr::tStringPtr("1.0.3"));
Ekr::tDevVarStringPtr gNetworkDebugThemeCustomize("Network_Debug_ThemeCustomize", Ekr::tStringPtr("GERMAN_EMPIRE"));
Ekr::tDevVarStringPtr gNetworkDebugGuestPostFix("Network_Debug_GuestPostFix", Ekr::tStringPtr("-Guest"));
// In seconds: 600 is ten minutes.
Ekr::tDevVarS32 gNetworkOnlineSearchingTimeoutInSec("Network_OnlineSearchingTimeoutInSec", 600);
Ekr::tDevVarS32 gNetworkLANSearchingTimeoutInSec("Network_LANSearchingTimeoutInSec", 3);
Ekr::tDevVarS32 gNetworkPlayerCountRequiredForEnterMap("Network_PlayerCountRequiredForEnterMap", 2);
Ekr::tDevVarFloat gNetworkSendMsgFPS("Network_SendMsgFPS", 10.0f);
Ekr::tDevVarS32 gNetworkBandWidthMoniterOutputInMs("Network_BandWidthMoniterOutputInMs", 10000);
Ekr::tDevVarS32 gNetworkForceCountingdown("Network_ForceCountingdown", 0);
Ekr::tDevVarS32 gNetworkHackDisablePlayer2Chatter("Network_HackDisablePlayer2Chatter", 1);
Ekr::tDevVarStringPtr gNetworkVoiceDevices("Network_VoiceDevices", Ekr::tStringPtr(""));
Ekr::tDevVarStringPtr gNetworkVoiceTestMute("Network_VoiceTestMute", Ekr::tStringPtr(""));
Ekr::tDevVarS32 gNetworkDebugUseTestMap("Network_Debug_UseTestMap", 0);
Ekr::tDevVarS32 gNetworkDebugReservedTimeInMSec("Network_Debug_ReservedTimeInMSec", 15000);
// The bounds span the whole signed 32-bit range, so they shut out no value and the negative
// default of -1 lies inside them.
Ekr::tDevVarS32 gNetworkDebugHeadToHeadMapIndex("Network_Debug_HeadToHeadMapIndex", -1, cLeast, cMost);
Ekr::tDevVarS32 gNetworkDebugToyBoxHPCustomize("Network_Debug_ToyBoxHPCustomize", 100);
Ekr::tDevVarS32 gNetworkDebugStartingMoneyCustomize("Network_Debug_StartingMoneyCustomize", 0);
Ekr::tDevVarS32 gDebugNetworkIncreaseCountingdownInSec("Debug_Network_IncreaseCountingdownInSec", 20);
Ekr::tDevVarS32 gDebugNetworkEnableFollowPreGameLobbyHostToJoinGameLobby(
    "Debug_Network_EnableFollowPreGameLobbyHostToJoinGameLobby", 1);
Ekr::tDevVarS32 gDebugNetworkUseHostCamera("Debug_Network_UseHostCamera", 0);
} // namespace Gav
