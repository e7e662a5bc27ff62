#include "game/player/tPlayerHost.hpp"

#include "game/level/tTutorialEvent.hpp"

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerBot.hpp"

#include "engine/app/tOnlineSession.hpp"
#include "engine/user/tUser.hpp"

namespace Gav
{
namespace
{
tPlayerHost* gHost = nullptr;

class tDefaultHost final : public tPlayerHost
{
};
const tDefaultHost gDefaultHost;
const tPlayerBotWorld gEmptyBotWorld;
} // namespace

const tPlayerBotWorld& tPlayerHost::fBotWorld() const
{
    return gEmptyBotWorld;
}

void tPlayerHost::fSet(tPlayerHost* host) noexcept
{
    gHost = host;
    // Finished leaderboard writes reach the players while a host can find them.
    if (host != nullptr)
    {
        Ekr::fSetLeaderboardWriteCallback(&fOnLeaderboardWriteDone);
    }
    else if (Ekr::fLeaderboardWriteCallback() == &fOnLeaderboardWriteDone)
    {
        Ekr::fSetLeaderboardWriteCallback(nullptr);
    }
}

void fOnLeaderboardWriteDone(Ekr::tUser* user, const Ekr::Time::tDateTime& dueTime)
{
    if (tPlayer* const player = fPlayerHost().fPlayerByUser(user))
    {
        player->fOnLeaderboardWriteDone(dueTime);
    }
}

tPlayerHost* tPlayerHost::fGet() noexcept
{
    return gHost;
}

void tPlayerHost::fFireTutorialEvent(const tTutorialEvent& event) const
{
    tTutorialEvent::fFire(event);
}

Ekr::s32 tPlayerHost::fLocalUserIndex(const Ekr::tUser* user) const
{
    const Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tUser>>& users = Ekr::tUser::fLocalUsers();
    for (Ekr::u32 i = 0; i < users.fCount(); ++i)
    {
        if (user != nullptr && users[i].fGetRawPtr() == user)
        {
            return static_cast<Ekr::s32>(i);
        }
    }
    return 0;
}

const tPlayerHost& fPlayerHost() noexcept
{
    if (gHost != nullptr)
    {
        return *gHost;
    }
    return gDefaultHost;
}
} // namespace Gav
