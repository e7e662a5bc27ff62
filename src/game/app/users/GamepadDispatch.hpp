#pragma once

// Which local user a gamepad that asks to take part belongs to. A disconnected gamepad belongs
// to nobody; one reserved for a user belongs to that user; any other is offered, in the order
// of the local users, to each user that holds no gamepad, and the first that takes it is its
// user (it may be taken from a user that held it, never given to one that holds another).
// Exactly one of the two calls is made, once. Main thread only.

#include "engine/input/tGamepad.hpp"
#include "engine/user/tUser.hpp"

#include <functional>

namespace Gav
{
using tOnGamepadUser = std::function<void(Ekr::tGamepad& gamepad, Ekr::tUser& user)>;
using tOnGamepadNoUser = std::function<void(Ekr::tGamepad& gamepad)>;

void fDispatchGamepadToUser(Ekr::tGamepad& gamepad, tOnGamepadUser onUser, tOnGamepadNoUser onNoUser);
} // namespace Gav
