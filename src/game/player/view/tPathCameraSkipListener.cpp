/*
 * Gives the path cameras of a player one shared object to ask whether to skip. A listener enters a
 * static list when constructed and leaves it when destroyed, and fFindOrCreate searches that list
 * before making a new one. The list holds plain pointers, so it does not keep a listener alive;
 * the returned counted pointers do.
 */
#include "game/player/view/tPathCameraSkipListener.hpp"

#include "game/controls/tGameController.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"

#include <algorithm>
#include <vector>

namespace Gav
{
namespace
{
// Not counted: a listener leaves the list as it goes.
std::vector<tPathCameraSkipListener*>& fListeners()
{
    static std::vector<tPathCameraSkipListener*> listeners;
    return listeners;
}
} // namespace

tPathCameraSkipListener::tPathCameraSkipListener(tPlayer& player) : mPlayer(&player)
{
    fListeners().push_back(this);
}

tPathCameraSkipListener::~tPathCameraSkipListener()
{
    std::vector<tPathCameraSkipListener*>& listeners = fListeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
}

tPathCameraSkipListenerPtr tPathCameraSkipListener::fFindOrCreate(tPlayer& player)
{
    for (tPathCameraSkipListener* listener : fListeners())
    {
        // A listener whose player is gone yields null here, so it cannot match a later player.
        if (listener->fPlayer() == &player)
        {
            return tPathCameraSkipListenerPtr(listener);
        }
    }
    return tPathCameraSkipListenerPtr(new tPathCameraSkipListener(player));
}

Ekr::u32 tPathCameraSkipListener::fCount() noexcept
{
    return static_cast<Ekr::u32>(fListeners().size());
}

bool tPathCameraSkipListener::fIsSkipAllowed() noexcept
{
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    // With no current level, skipping is allowed.
    return level == nullptr || level->fIsFlyInSkippable();
}

bool tPathCameraSkipListener::fSkipRequested() const noexcept
{
    const tPlayer* const player = mPlayer.fGet();
    // The null test must come before the controller is read, as the listener can outlive its
    // player.
    return fIsSkipAllowed() && player != nullptr &&
           player->fGameController().fButtonDown(tGameController::cProfileCamera, cSkipInput);
}
} // namespace Gav
