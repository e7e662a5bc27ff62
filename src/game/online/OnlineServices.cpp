#include "game/online/OnlineServices.hpp"

#include "game/webbackend/tClient.hpp"

#include <thread>

namespace Gav::Online
{
namespace
{
// Main thread only.
struct tOnlineLayer
{
    bool mRunning = false;
    bool mShuttingDown = false;
    tOnlineServicesRecord mRecord;
};

tOnlineLayer& fLayer()
{
    static auto* layer = new tOnlineLayer;
    return *layer;
}

// The client reports itself done once every job it runs has ended; it runs none yet.
bool fClientDone() noexcept
{
    return true;
}
} // namespace

const std::string& fGameClientVersion()
{
    static const std::string* const version = new std::string("1.0.0.104953");
    return *version;
}

void fInitializeOnlineServices(std::string_view applicationId, std::string_view buildId,
                               std::string_view language)
{
    tOnlineLayer& layer = fLayer();
    layer.mRunning = true;
    layer.mShuttingDown = false;
    layer.mRecord.mApplicationId = applicationId;
    layer.mRecord.mBuildId = buildId;
    layer.mRecord.mLanguage = language;
    ++layer.mRecord.mStarts;
}

bool fOnlineServicesRunning() noexcept
{
    return fLayer().mRunning;
}

void fWaitForOnlineServices()
{
    tOnlineLayer& layer = fLayer();
    ++layer.mRecord.mWaits;
    layer.mShuttingDown = true;
    while (!fClientDone())
    {
        std::this_thread::yield();
    }
    layer.mRunning = false;
    layer.mShuttingDown = false;
}

void fPumpWebRequests()
{
    tOnlineLayer& layer = fLayer();
    ++layer.mRecord.mPumps;
    if (layer.mRunning)
    {
        ++layer.mRecord.mHttpPumps;
    }
    Client::tClient::fTickAll(layer.mRunning);
}

const tOnlineServicesRecord& fOnlineServicesRecord() noexcept
{
    return fLayer().mRecord;
}

void fResetOnlineServicesRecord()
{
    fLayer().mRecord = tOnlineServicesRecord();
}
} // namespace Gav::Online
