#pragma once

// The game's online layer as the application drives it: the online-services client started
// with the game's application id and build, the per-frame pump of the game's web requests, and
// the wait for the client to finish at shutdown. The online-services session comes later;
// until then the start only switches the layer on.

#include <string>
#include <string_view>

namespace Gav::Online
{
// The version text of the game client, as content lists record it.
const std::string& fGameClientVersion();

// Starts the online-services client: the application id is a 36-character lower-case GUID,
// the build a version text, the language the localisation's current one.
void fInitializeOnlineServices(std::string_view applicationId, std::string_view buildId,
                               std::string_view language);
bool fOnlineServicesRunning() noexcept;
// Asks the client to shut down and yields the thread until it reports that it is done.
void fWaitForOnlineServices();
// Once a frame (and while start-up waits for a local user): the engine HTTP system's pump when
// the online layer is on, then every web-backend client.
void fPumpWebRequests();

// What the layer was given and did, for tests.
struct tOnlineServicesRecord
{
    std::string mApplicationId;
    std::string mBuildId;
    std::string mLanguage;
    unsigned mStarts = 0;
    unsigned mWaits = 0;
    unsigned mPumps = 0;
    unsigned mHttpPumps = 0;
};
const tOnlineServicesRecord& fOnlineServicesRecord() noexcept;
void fResetOnlineServicesRecord();
} // namespace Gav::Online
