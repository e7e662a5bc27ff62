#pragma once

// The game's online layer as the application drives it: the online-services library started
// once with the game's application id, build and locale and released at shutdown, its log
// settings (dev variables "Avuservices_LogLevel" and "Avuservices_LogEnableVerbose", applied
// again by the command "Avuservices_ApplyLogLevel"), and the per-frame pump of the game's web
// requests. Main thread only.

#include "engine/base/core/Types.hpp"

#include <string>
#include <string_view>

namespace Gav::Online
{
// The locale code of the engine's language index (0 English to 10 Russian); the default text
// itself for any other index.
const char* fOnlineLocaleCode(Ekr::s32 language, const char* defaultCode) noexcept;

// Starts the online-services library: the application id is a 36-character GUID text, the
// build a text without any of < > * % & : \ ?, the language the engine's language index. False,
// leaving the locale and log settings alone, when the library refuses the settings.
bool fInitializeOnlineServices(std::string_view applicationId, std::string_view buildId, Ekr::s32 language);
bool fOnlineServicesRunning() noexcept;
// Hands the log settings to the library again: the verbose switch, then the chosen level.
void fApplyOnlineLogLevel();
// Releases the library and yields the thread until the release is complete (no time limit: the
// library's jobs are cancelled and end on their own). Every facade must be gone before.
bool fWaitForOnlineServices();
// Once a frame (and while start-up waits for a local user): the engine HTTP system's pump when
// the online layer is on, then every web-backend client.
void fPumpWebRequests();

// What the layer was given and did, for tests.
struct tOnlineServicesRecord
{
    std::string mApplicationId;
    std::string mBuildId;
    std::string mLocaleCode;
    unsigned mStarts = 0;
    unsigned mWaits = 0;
    unsigned mPumps = 0;
    unsigned mHttpPumps = 0;
};
const tOnlineServicesRecord& fOnlineServicesRecord() noexcept;
void fResetOnlineServicesRecord();
} // namespace Gav::Online
