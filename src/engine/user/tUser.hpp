#pragma once

// A person known to the game: a local player at this machine, or a remote player built from
// network data. A user carries its identity, the input devices it reads (with the arbitration
// of gamepads, mice and keyboards between local users), a stack of input filter levels that
// decides which code may read those devices, its viewport and the rectangles made from it, a
// debug menu, its session contexts and properties, and its saved profile, loaded in the
// background from Steam's remote storage. The engine keeps one local user, ticked once a frame.
//
// Everything runs on the main thread except the profile load, which runs on a background
// worker and hands its bytes over under the user's lock.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/input/tTouchDevice.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/user/tCloudProfileStore.hpp"
#include "engine/user/tDataValue.hpp"
#include "engine/user/tDebugMenu.hpp"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ekr
{
class tResource;
class tScriptVm;

enum eSignInState : s32
{
    SIGN_IN_NONE = 0,
    SIGN_IN_GUEST_OFFLINE = 1,
    SIGN_IN_GUEST_ONLINE = 2,
    SIGN_IN_OFFLINE = 3,
    SIGN_IN_ONLINE = 4,
};

// The identity record, also the wire form from which remote users are made.
struct tUserInfo
{
    s32 mPrevSignInState = 0;
    s32 mSignInState = 0;
    u64 mUserId = 0;
    // Position in the local-user list plus 1; 0 for none.
    u64 mPlatformIndex = 0;
    s32 mIsLocal = 0;
    tLocalizedString mName;

    // Sign-in state, both ids and the name cleared.
    void fReset();
};

// The devices a user reads, and the screen its viewport belongs to.
class tUserDevices : public tThreadSafeRefCounter
{
public:
    tUserDevices();

    // The screen owns its viewports and outlives the users.
    const Gfx::tViewport* mViewport = nullptr;
    const Gfx::tViewportScreen* mScreen = nullptr;
    tRefCounterPtr<tMouse> mMouse;
    tRefCounterPtr<tTouchDevice> mTouch;
    tRefCounterPtr<tKeyboard> mKeyboard;
    // Held while the user's save data is read from platform storage.
    tCriticalSection mStorageLock;
};

class tUser : public tThreadSafeRefCounter
{
public:
    static constexpr s32 cRawFilterLevel = -2;
    static constexpr s32 cWarningFilterLevel = -1;
    static constexpr s32 cPrivilegeMultiplayer = 0;
    // The run-time type name under which the UI's data store knows users.
    static constexpr const char* cDataStoreName = "class Ekr::tUser";

    // Told, on the main thread, whether a background profile load read valid data.
    using tProfileTask = std::function<void(bool valid)>;
    // Shows a player's profile page another way when the overlay cannot.
    using tProfileFallback = std::function<void(void* player)>;

    // A local user; further local users are guests.
    explicit tUser(bool isGuest);
    // A remote user made from a received identity.
    explicit tUser(const tUserInfo& info);
    ~tUser() override;

    const tUserInfo& fInfo() const noexcept { return mInfo; }
    bool fIsLocal() const noexcept { return mInfo.mIsLocal != 0; }
    bool fIsGuest() const noexcept { return mIsGuest != 0; }
    // Set from construction; a user whose flag is clear is left out of the weapon HUD's
    // attacker direction.
    bool fIsActive() const noexcept { return mActive; }
    void fSetActive(bool active) noexcept { mActive = active; }
    s32 fSignInState() const noexcept { return mInfo.mSignInState; }
    bool fSignedIn() const noexcept { return mInfo.mSignInState != SIGN_IN_NONE; }
    bool fSignedInOnline() const noexcept
    {
        return mInfo.mSignInState == SIGN_IN_GUEST_ONLINE || mInfo.mSignInState == SIGN_IN_ONLINE;
    }
    // Signed in as a guest, locally or online (sign-in state 1 or 2).
    bool fSignedInAsGuest() const noexcept
    {
        return mInfo.mSignInState == SIGN_IN_GUEST_OFFLINE || mInfo.mSignInState == SIGN_IN_GUEST_ONLINE;
    }
    const tLocalizedString& fGamerTag() const noexcept { return mInfo.mName; }

    // Devices: the bound one, or the null device of its kind.
    tGamepad& fRawGamepad() const noexcept;
    tMouse& fRawMouse() const noexcept;
    tKeyboard& fRawKeyboard() const noexcept;
    tTouchDevice& fRawTouch() const noexcept;
    // The raw device when the level may read, else the null device.
    tGamepad& fFilteredGamepad(s32 level) const noexcept;
    tMouse& fFilteredMouse(s32 level) const noexcept;
    tKeyboard& fFilteredKeyboard(s32 level) const noexcept;
    tTouchDevice& fFilteredTouch(s32 level) const noexcept;
    tGamepad* fGamepad() const noexcept { return mGamepad.fGetRawPtr(); }

    // False when the gamepad is reserved for another user, or held by the profile user while
    // this one is not; the user holding it otherwise loses it. Null unbinds.
    bool fBindGamepad(tGamepad* gamepad);
    void fBindMouse(tMouse* mouse);
    void fBindKeyboard(tKeyboard* keyboard);
    // For a user without a connected gamepad: takes the first connected one with a button
    // going down that no other user holds. 2 when the user then has a connected gamepad,
    // else 0.
    s32 fAcquireGamepad();
    static tRefCounterPtr<tUser> fFindByGamepad(const tGamepad* gamepad);
    static tRefCounterPtr<tUser> fFindByMouse(const tMouse* mouse);
    static tRefCounterPtr<tUser> fFindByKeyboard(const tKeyboard* keyboard);
    // Appends a state to the bound gamepad; dropped when none is bound.
    void fPushGamepadState(const tGamepadState& state);
    const tGamepadState& fNewestGamepadState() const noexcept { return fRawGamepad().fState(0); }

    // Input filter levels: only the current (newest) level may read, or -1 alone while a
    // warning is open; -2 may always read.
    s32 fInputFilterLevel() const noexcept
    {
        return mFilterLevels.fCount() > 0 ? mFilterLevels[mFilterLevels.fCount() - 1] : 0;
    }
    bool fInputFilterAllows(s32 level) const noexcept;
    // 1 + the largest open level.
    s32 fIncInputFilterLevel();
    s32 fIncWarningInputFilterLevel() noexcept;
    // How many warning levels are open.
    s32 fWarningInputFilterCount() const noexcept { return mWarningFilterCount; }
    // Closes the level wherever it lies (0 is never closed).
    void fDecInputFilterLevel(s32 level);
    void fResetInputFilterLevels();

    // Viewport and rectangles (top, left, bottom, right).
    void fSetViewport(const Gfx::tViewportScreen* screen, const Gfx::tViewport* viewport);
    s32 fViewportIndex() const noexcept;
    // The viewport whose camera the user's camera controllers write; null without one.
    Gfx::tViewport* fViewport() const noexcept;
    // How many players are bound to the user.
    s32 fBoundPlayerCount() const noexcept { return mBoundPlayerCount; }
    void fAddBoundPlayer(s32 delta) noexcept { mBoundPlayerCount += delta; }
    bool fIsViewportVirtual() const noexcept;
    // In the 1280 x 720 layout space.
    Math::tRect fComputeViewportRect() const noexcept;
    // In back-buffer pixels.
    Math::tRect fComputeScissorRect() const noexcept;
    Math::tRect fComputeViewportSafeRect() const noexcept;
    // The layout space less the safe-area margins, whatever the viewport.
    Math::tRect fComputeScreenSafeRect() const noexcept;
    f32 fViewportAspect() const noexcept;
    // The world point the viewport's render camera shows at a point of the layout space: the
    // point is taken relative to the viewport rectangle's top-left corner and converted with the
    // rectangle's size. (0, 0, 0) without a viewport or for an empty rectangle. Float
    // coordinates are truncated.
    Math::tVec3f fScreenToViewport(s32 x, s32 y) const noexcept;
    Math::tVec3f fScreenToViewport(f32 x, f32 y) const noexcept
    {
        return fScreenToViewport(static_cast<s32>(x), static_cast<s32>(y));
    }

    // Debug menu.
    void fInitDevMenu();
    // Toggles the menu on its chord and ticks it.
    void fTickDevMenu(f32 frameTime);
    tDebugMenu& fDevMenu() noexcept { return *mDevMenu; }

    // Profile data: the profile user's save data is loaded in the background. The load starts
    // with the next update; `onRead`, when given, hears on the main thread how it ended (the
    // tasks of a user asked for again while its load is under way join that load). Tasks of a
    // user who stops being the profile user before its load ends are dropped.
    static void fSetProfileUser(tUser* user, tProfileTask onRead = {});
    static tRefCounterPtr<tUser> fTakeProfileUser();
    static void fClearProfileUser();
    static tUser* fProfileUser() noexcept;
    // 0 idle, 1 requested, 2 loading, 3 loaded.
    static s32 fProfileLoadState() noexcept;
    static void fQueueProfileTask(tUser* user, tProfileTask task);
    // Copies the loaded save data; its byte count.
    u32 fCopyProfileData(std::vector<u8>& bytes);
    bool fProfileLoaded();
    // What the last read found in storage; meaningful once `fProfileLoaded`.
    tCloudProfileStore::eRead fProfileRead();
    // After a save that storage accepted: the loaded data becomes what storage now holds, so
    // that a player bound to the user later loads the saved profile, not the one first read.
    void fSetStoredProfileData(const u8* bytes, u32 length);
    s32 fProfileLockCount() const noexcept { return mProfileLockCount; }
    // Where the user's profile is stored: Steam's copy for a local user, none for a remote one.
    tRefCounterPtr<tCloudProfileStore> fCloudProfileStore() const;

    // The local users, exactly one on this platform at start-up.
    static void fCreateLocalUsers(const Gfx::tViewportScreen* screen, tResource* devMenuFont,
                                  const std::string& devMenuStartPath);
    // A further person on this machine (a second gamepad's start): a guest local user in the
    // next slot, on the screen's viewport of that slot (the last one the screen has); null once
    // every gamepad slot has its user.
    static tRefCounterPtr<tUser> fAddGuestLocalUser();
    // Once a frame: runs finished profile tasks, moves the profile load on, brings sign-in
    // states and gamepads up to date; true when a sign-in state changed.
    static bool fUpdateLocalUsers();
    // Once a frame, after the devices' updates: every local user's debug menu.
    static void fTickLocalUserDevMenus(f32 frameTime);
    static void fShutdownLocalUsers();
    static const tGrowableArray<tRefCounterPtr<tUser>>& fLocalUsers() noexcept;

    // Steam platform part.
    static void fSteamCreateLocalUsers();
    // True when some user's identity was refreshed this frame.
    static bool fSteamUpdateLocalUsers();
    static void fSteamShutdownUsers() {}
    void fRefreshSteamIdentity();
    // The name a guest goes by: the localised "Profile_Guest_Name" with the persona name (UTF-8)
    // put in as "Name".
    static tLocalizedString fGuestName(const std::string& persona);
    u64 fSteamId() const noexcept { return mInfo.mUserId; }
    bool fIsOnlineEnabled() const;
    bool fPlatformHasPrivilege(s32 privilege) const noexcept;
    bool fPlatformIsInActiveParty() const noexcept { return false; }
    void fShowSignInUI(bool) const noexcept {}
    void fShowAchievementsUI() const;
    void fShowFriendsUI() const;
    void fShowInviteUI() const;
    void fShowCommunitySessionsUI() const;
    static void fShowPlayerProfile(void* player, u64 steamId);
    static void fSetProfileFallback(tProfileFallback fallback);
    static void fCallProfileFallback(void* player);

    // Session contexts and properties, published for matchmaking.
    void fSetContext(u32 id, u32 value) { mContexts[id] = value; }
    bool fGetContext(u32 id, u32& value) const;
    void fSetProperty(u32 id, const tDataValue& value);
    const std::unordered_map<u32, tDataValue>& fProperties() const noexcept { return mProperties; }

    // Control defaults of a new profile.
    static bool fYAxisInvertedDefault() noexcept { return false; }
    static bool fSouthpawDefault() noexcept { return false; }

    // The script class "User" (after the typed-value class under that name) and its
    // constants; and the users' classes and the "Users" instance of the UI's data store.
    static void fExportScriptInterface(tScriptVm& vm);
    static void fRegisterDataStore();
    // Pushes the user's one script instance, made on first use in the VM. Script holds the
    // user weakly: the instance is cut off when the user goes, and calls on a kept one then
    // fail instead of reaching a freed user.
    void fPushScriptInstance(HSQUIRRELVM vm);

    // The list itself, for the platform part and for tests.
    static tGrowableArray<tRefCounterPtr<tUser>>& fLocalUserList() noexcept;
    // The screen the local users were made on; null once they were shut down.
    static const Gfx::tViewportScreen* fUserScreen() noexcept;

private:
    // A local user of the slot: a guest beyond slot 0, on the screen's viewport of the slot.
    static tRefCounterPtr<tUser> fMakeLocalUser(u32 slot);
    void fConstruct();
    s32 fListPosition() const noexcept;
    static void fStartProfileLoad();
    // On a worker: reads the profile and queues the completion, which takes over `held`.
    void fReadProfileFile(tProfileTask task, tRefCounterPtr<tUser>& held);

    s32 mIsGuest = 0;
    bool mActive = true;
    tScriptObject mScriptInstance;
    s32 mBoundPlayerCount = 0;
    std::unique_ptr<tDebugMenu> mDevMenu;
    tUserInfo mInfo;
    s32 mProfileLockCount = 0;
    s32 mWarningFilterCount = 0;
    tGrowableArray<s32> mFilterLevels;
    tRefCounterPtr<tGamepad> mGamepad;
    std::unordered_map<u32, u32> mContexts;
    std::unordered_map<u32, tDataValue> mProperties;
    tCriticalSection mLock;
    std::vector<u8> mProfileData;
    s32 mProfileLoaded = 0;
    tCloudProfileStore::eRead mProfileRead = tCloudProfileStore::eRead::cNone;
    tRefCounterPtr<tUserDevices> mDevices;
};
} // namespace Ekr
