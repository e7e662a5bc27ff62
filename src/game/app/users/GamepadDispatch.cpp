/*
 * Settles a gamepad's user by trying the cases in turn and returning right after the callback of
 * the first that fits.
 */
#include "game/app/users/GamepadDispatch.hpp"

namespace Gav
{
void fDispatchGamepadToUser(Ekr::tGamepad& gamepad, tOnGamepadUser onUser, tOnGamepadNoUser onNoUser)
{
    if (!gamepad.fConnected())
    {
        onNoUser(gamepad);
        return;
    }
    if (Ekr::tUser* const owner = gamepad.fOwner())
    {
        const Ekr::tRefCounterPtr<Ekr::tUser> held(owner);
        onUser(gamepad, *owner);
        return;
    }
    for (const Ekr::tRefCounterPtr<Ekr::tUser>& user : Ekr::tUser::fLocalUsers())
    {
        if (!user || user->fGamepad() != nullptr)
        {
            continue;
        }
        if (user->fBindGamepad(&gamepad))
        {
            // A copy, because user refers into the list of local users, which the callback may
            // change while it still uses the user.
            const Ekr::tRefCounterPtr<Ekr::tUser> taker(user);
            onUser(gamepad, *taker);
            return;
        }
    }
    onNoUser(gamepad);
}
} // namespace Gav
