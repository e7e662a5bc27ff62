// The Steam platform part of the local users: one local user, its sign-in state kept in step
// with the Steam client, its identity from Steam, the overlay pages of the system UI.

#include "engine/user/tUser.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/ui/FuiServices.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamUser.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
// Sign-in state by (logged on) + 2 × (guest).
constexpr s32 cSteamSignInStates[4] = {SIGN_IN_OFFLINE, SIGN_IN_ONLINE, SIGN_IN_GUEST_OFFLINE,
                                       SIGN_IN_GUEST_ONLINE};

// Local users beyond the signed-in one, guests at this machine (a development aid for
// split-screen play: the shipped program has its one local user).
tDevVarU32 gLocalGuests("Debug_Users_LocalGuests", 0, 0, 3);

tUser::tProfileFallback& fProfileFallback()
{
    static tNeverDestroyed<tUser::tProfileFallback> fallback;
    return fallback.fGet();
}
} // namespace

void tUser::fSteamCreateLocalUsers()
{
    tGrowableArray<tRefCounterPtr<tUser>>& list = fLocalUserList();
    // Exactly one slot (and a slot per development guest): users beyond them go, an empty list
    // gets empty slots.
    list.fSetCount(1 + std::min<u32>(gLocalGuests.fValue(), 3));
    for (u32 slot = 0; slot < list.fCount(); ++slot)
    {
        list[slot] = fMakeLocalUser(slot);
    }
}

tRefCounterPtr<tUser> tUser::fMakeLocalUser(u32 slot)
{
    const Gfx::tViewportScreen* const screen = fUserScreen();
    const Gfx::tViewport* viewport = nullptr;
    if (screen != nullptr && screen->fViewportCount() > 0)
    {
        viewport = screen->fViewport(std::min(slot, screen->fViewportCount() - 1));
    }
    tRefCounterPtr<tUser> user(new tUser(slot > 0));
    user->fSetViewport(screen, viewport);
    user->fInitDevMenu();
    return user;
}

tRefCounterPtr<tUser> tUser::fAddGuestLocalUser()
{
    tGrowableArray<tRefCounterPtr<tUser>>& list = fLocalUserList();
    const u32 slot = list.fCount();
    if (slot == 0 || slot >= tGamepad::cSlotCount)
    {
        return {};
    }
    tRefCounterPtr<tUser> user = fMakeLocalUser(slot);
    list.fPushBack(user);
    return user;
}

bool tUser::fSteamUpdateLocalUsers()
{
    bool refreshed = false;
    const s32 loggedOn = Platform::Steam::fLoggedOn() ? 1 : 0;
    for (const tRefCounterPtr<tUser>& user : fLocalUsers())
    {
        if (!user)
        {
            continue;
        }
        if (user->mGamepad && !user->mGamepad->fConnected())
        {
            user->mGamepad.fRelease();
        }
        user->mInfo.mSignInState = cSteamSignInStates[loggedOn + 2 * user->mIsGuest];
        if (user->mInfo.mSignInState != user->mInfo.mPrevSignInState)
        {
            user->fRefreshSteamIdentity();
            refreshed = true;
        }
    }
    tGamepad::fScanDevices();
    for (const tRefCounterPtr<tUser>& user : fLocalUsers())
    {
        if (user && user->mProfileLockCount > 0 && !user->mGamepad)
        {
            user->fAcquireGamepad();
        }
    }
    return refreshed;
}

void tUser::fRefreshSteamIdentity()
{
    const s32 position = fListPosition();
    if (!fIsLocal() || position < 0 || !Platform::Steam::fIsInitialised())
    {
        return;
    }
    mInfo.mUserId = Platform::Steam::fCurrentUser();
    mInfo.mPlatformIndex = static_cast<u64>(position) + 1;
    const std::string name = Platform::Steam::fPersonaName();
    if (!fIsGuest())
    {
        const std::u16string wide = StringUtil::fUtf8ToWide(name);
        mInfo.mName.fSet(wide.c_str(), static_cast<s32>(wide.size()));
    }
    else
    {
        mInfo.mName = fGuestName(name);
    }
}

tLocalizedString tUser::fGuestName(const std::string& persona)
{
    tLocalizedString name = tLocMgr::fInstance().fLocString(tStringPtr("Profile_Guest_Name"));
    const std::u16string wide = StringUtil::fUtf8ToWide(persona);
    tLocalizedString value;
    value.fSet(wide.c_str(), static_cast<s32>(wide.size()));
    name.fReplace("Name", value);
    return name;
}

bool tUser::fIsOnlineEnabled() const
{
    return Platform::Steam::fLoggedOn();
}

bool tUser::fPlatformHasPrivilege(s32) const noexcept
{
    return true;
}

void tUser::fShowAchievementsUI() const
{
    Platform::Steam::fActivateGameOverlay("Achievements");
}

void tUser::fShowFriendsUI() const
{
    Platform::Steam::fActivateGameOverlay("Friends");
}

void tUser::fShowInviteUI() const
{
    Platform::Steam::fActivateGameOverlay("LobbyInvite");
}

void tUser::fShowCommunitySessionsUI() const
{
    Platform::Steam::fActivateGameOverlay("Community");
}

void tUser::fShowPlayerProfile(void* player, u64 steamId)
{
    if (fIsInternetAvailable())
    {
        Platform::Steam::fActivateGameOverlayToUser("steamid", steamId);
    }
    else
    {
        fCallProfileFallback(player);
    }
}

void tUser::fSetProfileFallback(tProfileFallback fallback)
{
    fProfileFallback() = std::move(fallback);
}

void tUser::fCallProfileFallback(void* player)
{
    if (fProfileFallback())
    {
        fProfileFallback()(player);
    }
}
} // namespace Ekr
