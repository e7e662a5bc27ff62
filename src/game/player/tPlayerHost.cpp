/*
 * Holds the player host's default answers that need more than a constant, and ties the platform's
 * leaderboard callback to the host's lifetime. Installing a host registers the callback, which
 * looks up the user's player through whichever host is current and passes the due time on. The
 * other defaults act directly on the level's tutorial events, the unit or the audio system.
 */
#include "game/player/tPlayerHost.hpp"

#include "game/level/tTutorialEvent.hpp"

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerBot.hpp"

#include "engine/app/tOnlineSession.hpp"
#include "engine/audio/tAudioSource.hpp"
#include "engine/audio/tAudioSystem.hpp"
#include "engine/user/tUser.hpp"

namespace Gav
{
namespace
{
// Lives at namespace scope because fBotWorld returns a reference that must outlast the call.
const tPlayerBotWorld gEmptyBotWorld;
} // namespace

const tPlayerBotWorld& tPlayerHost::fBotWorld() const
{
    return gEmptyBotWorld;
}

void tPlayerHost::fOnInstalled(tPlayerHost* installed) noexcept
{
    // Finished leaderboard writes reach the players while a host can find them.
    if (installed != nullptr)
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

void tPlayerHost::fFireTutorialEvent(const tTutorialEvent& event) const
{
    tTutorialEvent::fFire(event);
}

void tPlayerHost::fRemoveDeliveredUnit(tPlayer&, Ekr::tEntity& unit) const
{
    unit.fDelete();
}

void tPlayerHost::fPostGlobalSound(const Ekr::tStringPtr& event) const
{
    const Ekr::tRefCounterPtr<Ekr::tAudioSystem>& audio = Ekr::tAudioSystem::fInstance();
    // Without an audio system or a global source the sound is silently dropped.
    if (audio && audio->fGlobalSource())
    {
        audio->fGlobalSource()->fPostEventByName(event);
    }
}

// A result of 0 is ambiguous: the first local user, a null user and an unknown user all give it.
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
} // namespace Gav
