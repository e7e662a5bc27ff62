#pragma once

// A local player as the menus and the input relay see it: counted, with a user of its own
// keyboard and mouse, a profile and a controller.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/user/tUser.hpp"
#include "game/controls/tGameController.hpp"
#include "game/profile/tUserProfile.hpp"

namespace Gav
{
struct tMenuPlayer : Ekr::tThreadSafeRefCounter
{
    tMenuPlayer()
        : mUser(new Ekr::tUser(false)), mKeyboard(new Ekr::tKeyboard), mMouse(new Ekr::tMouse),
          mController(&mUser, this,
                      [](const void* owner) noexcept
                      { return &const_cast<tMenuPlayer*>(static_cast<const tMenuPlayer*>(owner))->mProfile; })
    {
        mUser->fBindKeyboard(mKeyboard.fGetRawPtr());
        mUser->fBindMouse(mMouse.fGetRawPtr());
    }

    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    Ekr::tRefCounterPtr<Ekr::tKeyboard> mKeyboard;
    Ekr::tRefCounterPtr<Ekr::tMouse> mMouse;
    tUserProfile mProfile;
    tGameController mController;
};
} // namespace Gav
