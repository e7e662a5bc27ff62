#pragma once

// The input through which a player may skip a camera flight along a path: one listener per
// player, shared by every path camera built for that player while any of them holds it.

#include "game/player/tPlayerWeakPtr.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/camera/tFollowPathCameraController.hpp"

namespace Gav
{
class tPlayer;

class tPathCameraSkipListener : public Ekr::tFollowPathCameraSkipCondition
{
public:
    // The game input that skips, in the camera input mode.
    static constexpr Ekr::u32 cSkipInput = 15;

    // The player's listener, or a new one.
    static Ekr::tRefCounterPtr<tPathCameraSkipListener> fFindOrCreate(tPlayer& player);
    // Listeners alive.
    static Ekr::u32 fCount() noexcept;
    // No one skips a flight in a versus match.
    static bool fIsSkipAllowed() noexcept;

    ~tPathCameraSkipListener() override;

    // Skipping is allowed, the player is still there and pressed the skip input this frame.
    bool fSkipRequested() const noexcept;
    bool fShouldSkip() override { return fSkipRequested(); }
    tPlayer* fPlayer() const noexcept { return mPlayer.fGet(); }

private:
    explicit tPathCameraSkipListener(tPlayer& player);

    tPlayerWeakPtr mPlayer;
};
using tPathCameraSkipListenerPtr = Ekr::tRefCounterPtr<tPathCameraSkipListener>;
} // namespace Gav
