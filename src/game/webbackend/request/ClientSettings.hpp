#pragma once

// The settings of the web-backend client (dev variables, set by option files): the client
// version, the capacities of the request queues, the send limit and retry delay of requests,
// the time limit of jobs that wait for Steam, the backend host of each environment, and the
// signing key. The four hosts are empty by default except the local development server, so a
// build that is given no host sends nothing. The signing key's identifier and text are empty
// (unsigned requests) until an option file sets them; the dev menu shows only whether the key
// text is set.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/base/text/tVersionNumber.hpp"
#include "game/webbackend/request/tSigningKey.hpp"

namespace Gav::Client
{
// The environments of "GameClient_Environment".
enum eEnvironment : Ekr::u32
{
    cEnvironmentDev = 0,
    cEnvironmentQA = 1,
    cEnvironmentStage = 2,
    cEnvironmentProduction = 3,
};

// The host setting of an environment: 0 Dev, 1 QA, 2 Stage, any other Production.
const Ekr::tStringPtr& fHostNameSetting(Ekr::u32 environment) noexcept;
// The client version, built once from the version settings (1.0.0.0 by default) on the first
// call; later changes of the settings do not change it.
const Ekr::tVersionNumber& fClientVersion();

namespace Settings
{
Ekr::u32 fUnlimitedRequestsInitialCapacity() noexcept;
Ekr::u32 fLimitedRequestsCapacity() noexcept;
Ekr::u32 fMaxSendCount() noexcept;
Ekr::f32 fRetryDelayS() noexcept;
// How long a purchase job may wait for Steam's authorization or the overlay.
Ekr::f32 fPurchaseTimeLimitS() noexcept;
// "GameClient_Downloads_ChunkSize": the bytes each ranged request of a content download asks
// for (at least 1).
Ekr::u32 fDownloadChunkSize() noexcept;
// "GameClient_Environment".
Ekr::u32 fEnvironment() noexcept;
// "Player_AppServices_ForceDefaultHostName": the host comes from the environment setting.
bool fForceDefaultHostName() noexcept;
// The key of "GameClient_SigningKey_Id" (a decimal number, the all-zero key when it is not
// one) and "GameClient_SigningKey_Text".
tSigningKey fSigningKey() noexcept;
} // namespace Settings
} // namespace Gav::Client
