#include "game/app/GameNetworkHandOver.hpp"

#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppSession.hpp"
#include "game/online/tOnlineServices.hpp"
#include "game/player/tPlayer.hpp"
#include "game/webbackend/ClientSettings.hpp"

#include <memory>

namespace Gav
{
namespace
{
// The punch-through addresses come from the online services of the user signing in.
std::string fPunchUrl(const char* key)
{
    const tGameApp* app = tGameApp::fInstance();
    Ekr::tUser* user = app != nullptr ? app->fFrontEndOrJoiningUser() : nullptr;
    if (user == nullptr)
    {
        return std::string();
    }
    const Online::tOnlineServicesPtr services = Online::tOnlineServices::fFindOrCreate(user);
    return services ? services->fGetPunchUrl(key) : std::string();
}
} // namespace

tPlayer* tGameNetworkAppSide::fPlayerOfUser(const Ekr::tUser* user) const
{
    const tGameApp* app = tGameApp::fInstance();
    return app != nullptr && user != nullptr ? app->fGetPlayerByUser(user) : nullptr;
}

tPlayer* tGameNetworkAppSide::fPlayerOfPlatformId(Ekr::u64 platformId) const
{
    const tGameApp* app = tGameApp::fInstance();
    if (app == nullptr || platformId == 0)
    {
        return nullptr;
    }
    for (Ekr::u32 i = 0; i < app->fPlayers().fCount(); ++i)
    {
        tPlayer* player = app->fPlayers()[i].fGetRawPtr();
        if (player != nullptr && player->fUserPtr() != nullptr && player->fUserPtr()->fSteamId() == platformId)
        {
            return player;
        }
    }
    return nullptr;
}

tOZMNetwork::tSettings fGameNetworkSettings(const std::string& commandLine, const Ekr::s32 (&contentValues)[4])
{
    tOZMNetwork::tSettings settings;
    settings.mCommandLine = commandLine;
    settings.mPunchUrl = &fPunchUrl;
    static tGameNetworkAppSide sAppSide;
    settings.mAppSide = &sAppSide;
    const Ekr::tVersionNumber& client = Client::fClientVersion();
    // The client's third number is always 0.
    settings.mClientVersion =
        static_cast<Ekr::u32>(tOZMNetwork::fPackVersion(client.mMajor, client.mMinor, 0, client.mRevision));
    settings.mContentVersion = static_cast<Ekr::u32>(
        tOZMNetwork::fPackVersion(contentValues[0], contentValues[1], contentValues[2], contentValues[3]));
    return settings;
}

bool tSessionNotificationReceiver::fAcceptsNotifications() const noexcept
{
    return !mSession.fLoadingLevel();
}

bool tSessionNotificationReceiver::fDeliver(const tAppNotification& note)
{
    mTaken.push_back(note);
    return true;
}

void fHandOverContentVersion(tOZMNetwork& network, const Ekr::s32 (&contentValues)[4]) noexcept
{
    network.fSetPackedContentVersion(static_cast<Ekr::u32>(
        tOZMNetwork::fPackVersion(contentValues[0], contentValues[1], contentValues[2], contentValues[3])));
}

tSessionNotificationReceiver& fHandOverNotifications(tOZMNetwork& network, const tGameAppSession& session)
{
    static std::unique_ptr<tSessionNotificationReceiver> sReceiver;
    sReceiver = std::make_unique<tSessionNotificationReceiver>(session);
    network.fSetNotificationReceiver(sReceiver.get());
    return *sReceiver;
}
} // namespace Gav
