#pragma once

// The network manager's dev variables, registered before the program's main code.

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/devvars/tDevVarU64.hpp"
// The lobby records' own: "Network_MaxPlayerCount" and the lobby times.
#include "game/uidata/tLobbyInfo.hpp"

namespace Gav
{
extern Ekr::tDevVarS32 gNetworkKeepAliveTimeoutInMs;
extern Ekr::tDevVarU64 gNetworkNimbralAppId;
extern Ekr::tDevVarBool gDebugNetworkEnableLogging;
// The bound of each of the library log's two files, in megabytes.
extern Ekr::tDevVarS32 gDebugNetworkLogFileMegabytes;
extern Ekr::tDevVarS32 gNetworkNimbralLongTimeoutInMs;
extern Ekr::tDevVarS32 gNetworkNimbralShortTimeoutInMs;
extern Ekr::tDevVarStringPtr gNetworkGameName;
extern Ekr::tDevVarStringPtr gNetworkGameVersion;
extern Ekr::tDevVarStringPtr gNetworkDebugThemeCustomize;
extern Ekr::tDevVarStringPtr gNetworkDebugGuestPostFix;
extern Ekr::tDevVarS32 gNetworkOnlineSearchingTimeoutInSec;
extern Ekr::tDevVarS32 gNetworkLANSearchingTimeoutInSec;
extern Ekr::tDevVarS32 gNetworkPlayerCountRequiredForEnterMap;
extern Ekr::tDevVarFloat gNetworkSendMsgFPS;
extern Ekr::tDevVarS32 gNetworkBandWidthMoniterOutputInMs;
extern Ekr::tDevVarS32 gNetworkForceCountingdown;
extern Ekr::tDevVarS32 gNetworkHackDisablePlayer2Chatter;
// The local chatters' devices: empty for the machine's microphones and speakers, "Test" for the
// voice chat's test devices (a numbered pattern spoken, and checked where it is heard).
extern Ekr::tDevVarStringPtr gNetworkVoiceDevices;
// With the test devices, the mute command (a debug-menu command of the network) that a co-op
// host of the command line runs once it has listened to its joiner: empty for none.
extern Ekr::tDevVarStringPtr gNetworkVoiceTestMute;
extern Ekr::tDevVarS32 gNetworkDebugUseTestMap;
extern Ekr::tDevVarS32 gNetworkDebugReservedTimeInMSec;
extern Ekr::tDevVarS32 gNetworkDebugHeadToHeadMapIndex;
extern Ekr::tDevVarS32 gNetworkDebugToyBoxHPCustomize;
extern Ekr::tDevVarS32 gNetworkDebugStartingMoneyCustomize;
extern Ekr::tDevVarS32 gDebugNetworkIncreaseCountingdownInSec;
extern Ekr::tDevVarS32 gDebugNetworkEnableFollowPreGameLobbyHostToJoinGameLobby;
extern Ekr::tDevVarS32 gDebugNetworkUseHostCamera;
} // namespace Gav
