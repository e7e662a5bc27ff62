#pragma once

// The object through which the session controller learns the first local user and whether the
// lobby is ready for sessions: the network manager gives it the user, and activates it once the
// user is there. It holds the user without owning it (the manager keeps the counted reference).

namespace Ekr
{
class tUser;
}

namespace Gav
{
class tLobbyUserSource
{
public:
    virtual ~tLobbyUserSource() = default;

    void fSetUser(Ekr::tUser* user) noexcept { mUser = user; }
    Ekr::tUser* fUser() const noexcept { return mUser; }
    void fActivate() noexcept { mActive = true; }
    bool fIsActive() const noexcept { return mActive; }
    // The session controller's readiness: active with a user.
    virtual bool fIsReady() const noexcept { return mActive && mUser != nullptr; }

private:
    Ekr::tUser* mUser = nullptr;
    bool mActive = false;
};
} // namespace Gav
