#pragma once

// A player of the session, local or remote: its user, its camera and its per-frame share of
// the game. Heroes, money, statistics records and the player's UI come later; until then the
// application's calls on them are counted.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/user/tUser.hpp"

namespace Gav
{
class tPlayer : public Ekr::tRefCounter
{
public:
    explicit tPlayer(Ekr::tRefCounterPtr<Ekr::tUser> user = {}) : mUser(std::move(user)) {}

    // May be null.
    Ekr::tUser* fUserPtr() const noexcept { return mUser.fGetRawPtr(); }
    bool fIsLocalUser() const noexcept { return mUser && mUser->fIsLocal(); }
    // The camera the player sees the world through.
    Ekr::Gfx::tCamera& fCamera() noexcept { return mCamera; }
    const Ekr::Gfx::tCamera& fCamera() const noexcept { return mCamera; }

    void fOnTick(Ekr::f32) noexcept { ++mTicks; }
    void fRefreshPlatformStatus() noexcept { ++mPlatformRefreshes; }
    // The player's UI data provider, when it has one, refreshes its data.
    bool fHasUIProvider() const noexcept { return mHasUIProvider != 0; }
    void fRefreshUIProvider() noexcept { ++mUIRefreshes; }
    void fStoreStatsInCurrentHero() noexcept { ++mStatsStores; }
    void fStartNewSessionStats() noexcept { ++mNewSessionStats; }
    // Starts bringing the content packages the player's profile lists up to date.
    void fStartContentPackageUpdate() noexcept { ++mContentUpdates; }

    Ekr::u32 mHasUIProvider = 0;
    Ekr::u32 mTicks = 0;
    Ekr::u32 mPlatformRefreshes = 0;
    Ekr::u32 mUIRefreshes = 0;
    Ekr::u32 mStatsStores = 0;
    Ekr::u32 mNewSessionStats = 0;
    Ekr::u32 mContentUpdates = 0;

private:
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    Ekr::Gfx::tCamera mCamera;
};
using tPlayerPtr = Ekr::tRefCounterPtr<tPlayer>;
} // namespace Gav
