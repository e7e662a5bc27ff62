#pragma once

// The object through which the lobby and session controllers learn the local user the network
// manager plays with. The manager tells it its current user (fSetUser, not owned: the manager
// keeps that one) and activates it once the user is there. The networking side asks it for the
// user: fAcquire holds the manager's current user with a reference of its own, fReleaseUser lets
// go of it, and fIsSignedInOnline tells whether the held user is signed in online.

#include "engine/base/core/tRefCounter.hpp"
#include "nimbral/base/EResult.hpp"

namespace Ekr
{
class tUser;
}

namespace Gav
{
class tLobbyUserSource
{
public:
    virtual ~tLobbyUserSource();

    void fSetUser(Ekr::tUser* user) noexcept { mUser = user; }
    Ekr::tUser* fUser() const noexcept { return mUser; }
    void fActivate() noexcept { mActive = true; }
    bool fIsActive() const noexcept { return mActive; }
    // The session controller's readiness: active with a user.
    virtual bool fIsReady() const noexcept { return mActive && mUser != nullptr; }

    // Holds the manager's current user (one reference, however often asked; a new user takes
    // the old one's place). Ok while a user is held, Failed without one.
    nimbral::EResult fAcquire();
    nimbral::EResult fReleaseUser();
    // The held user's sign-in state is online (2) or online as a guest (4); false with none.
    bool fIsSignedInOnline() const noexcept;
    Ekr::tUser* fHeldUser() const noexcept { return mHeld.fGetRawPtr(); }

private:
    Ekr::tUser* mUser = nullptr;
    Ekr::tRefCounterPtr<Ekr::tUser> mHeld;
    bool mActive = false;
};
} // namespace Gav
