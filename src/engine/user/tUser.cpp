#include "engine/user/tUser.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "engine/base/workers/tWorkerJobPool.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/ui/FuiServices.hpp"
#include "engine/user/tCloudProfileStore.hpp"

#include <cmath>
#include <mutex>

namespace Ekr
{
namespace
{
constexpr u32 cMapBuckets = 8;

struct tUsersState
{
    tGrowableArray<tRefCounterPtr<tUser>> mLocalUsers;
    tRefCounterPtr<tUser> mProfileUser;
    s32 mProfileLoadState = 0;
    // Told how the profile user's load ended; taken by the load's completion.
    std::vector<tUser::tProfileTask> mProfileReadTasks;
    const Gfx::tViewportScreen* mScreen = nullptr;
    tResourcePtr mDevMenuFont;
    std::string mDevMenuStartPath;
    // Calls that background jobs hand to the main thread, run by the users' update.
    std::mutex mDeferredLock;
    std::vector<std::function<void()>> mDeferred;
};

tUsersState& fUsers()
{
    static tNeverDestroyed<tUsersState> users;
    return users.fGet();
}

tCloudProfileStore& fProfileStore()
{
    static tNeverDestroyed<tRefCounterPtr<tCloudProfileStore>> store(new tCloudProfileStore);
    return *store.fGet();
}

bool fDevMenuEnabled()
{
    const tDevVarBase* const variable = tDevMenu::fInstance().fFindVariable("DevMenu_Enabled");
    return variable == nullptr || static_cast<bool>(*static_cast<const tDevVarBool*>(variable));
}

// The camera's picking conversion: the world point just beyond the near distance that a pixel
// of a view of the given size shows. Pixels outside the view give points outside it; an empty
// view gives (0, 0, 0).
Math::tVec3f fCameraScreenToWorld(const Gfx::tCamera& camera, s32 px, s32 py, s32 width, s32 height) noexcept
{
    if (width <= 0 || height <= 0)
    {
        return Math::tVec3f(0.0f, 0.0f, 0.0f);
    }
    const f32 x = static_cast<f32>(px);
    const f32 y = static_cast<f32>(py);
    const f32 w = static_cast<f32>(width);
    const f32 h = static_cast<f32>(height);
    // The depth of the point in the projection's [0, 1] range.
    constexpr f32 cPickDepth = 0.01f;
    const Gfx::tLens& lens = camera.fLens();
    if (lens.mKind == Gfx::tLens::cPerspective)
    {
        const Math::tVec4f clip(2.0f * x / w - 1.0f, 2.0f * (h - y) / h - 1.0f, cPickDepth, 1.0f);
        const Math::tVec4f point = camera.fWorldToProjection().fInverse() * clip;
        const f32 pw = point.w != 0.0f ? point.w : 1.0f;
        return Math::tVec3f(point.x / pw, point.y / pw, point.z / pw);
    }
    // The orthographic kinds: across the lens's extents on the camera's axes.
    const f32 across = lens.mLeft + (lens.mRight - lens.mLeft) * x / w;
    const f32 up = lens.mBottom + (lens.mTop - lens.mBottom) * (1.0f - y / h);
    const Math::tMat3f& axes = camera.fWorldToCamera();
    const Math::tVec3f xAxis(axes.mRow0.x, axes.mRow0.y, axes.mRow0.z);
    const Math::tVec3f yAxis(axes.mRow1.x, axes.mRow1.y, axes.mRow1.z);
    const Math::tVec3f zAxis(axes.mRow2.x, axes.mRow2.y, axes.mRow2.z);
    return camera.fEye() - xAxis * across + yAxis * up + zAxis * cPickDepth;
}

template <typename tDevice, typename tGet>
tRefCounterPtr<tUser> fFindByDevice(const tDevice* device, tGet get)
{
    if (device == nullptr)
    {
        return {};
    }
    for (const tRefCounterPtr<tUser>& user : fUsers().mLocalUsers)
    {
        if (user && get(*user) == device)
        {
            return user;
        }
    }
    return {};
}
} // namespace

void tUserInfo::fReset()
{
    mSignInState = 0;
    mUserId = 0;
    mPlatformIndex = 0;
    mName = tLocalizedString();
}

tUserDevices::tUserDevices()
    : mMouse(&tMouse::fInstance()), mTouch(tTouchDevice::fInstance()), mKeyboard(&tKeyboard::fInstance())
{
}

tUser::tUser(bool isGuest) : mIsGuest(isGuest ? 1 : 0)
{
    mInfo.mIsLocal = 1;
    fConstruct();
    fRefreshSteamIdentity();
}

tUser::tUser(const tUserInfo& info) : mInfo(info)
{
    fConstruct();
    // A remote user is signed in once it has a platform index, and online once it has an id.
    if (mInfo.mPlatformIndex != 0)
    {
        mInfo.mSignInState = SIGN_IN_OFFLINE;
    }
    if (mInfo.mUserId != 0)
    {
        mInfo.mSignInState = SIGN_IN_ONLINE;
    }
}

void tUser::fConstruct()
{
    mDevMenu = std::make_unique<tDebugMenu>();
    mDevices = new tUserDevices;
    mContexts.max_load_factor(1.0f);
    mContexts.rehash(cMapBuckets);
    mProperties.max_load_factor(1.0f);
    mProperties.rehash(cMapBuckets);
    fResetInputFilterLevels();
}

tUser::~tUser()
{
    fDetachScriptInstance(mScriptInstance);
}

void tUser::fPushScriptInstance(HSQUIRRELVM vm)
{
    if (mScriptInstance.fIsNull() || !mScriptInstance.fIsLive() || mScriptInstance.fVm() != vm)
    {
        mScriptInstance = fMakeScriptInstance<tUser>(vm, this);
    }
    sq_pushobject(vm, mScriptInstance.fGetObject());
}

// Devices -------------------------------------------------------------------------------------

tGamepad& tUser::fRawGamepad() const noexcept
{
    return mGamepad ? *mGamepad : tGamepad::fNull();
}

tMouse& tUser::fRawMouse() const noexcept
{
    return mDevices->mMouse ? *mDevices->mMouse : tMouse::fNull();
}

tKeyboard& tUser::fRawKeyboard() const noexcept
{
    return mDevices->mKeyboard ? *mDevices->mKeyboard : tKeyboard::fNull();
}

tTouchDevice& tUser::fRawTouch() const noexcept
{
    return mDevices->mTouch ? *mDevices->mTouch : tTouchDevice::fNull();
}

tGamepad& tUser::fFilteredGamepad(s32 level) const noexcept
{
    return fInputFilterAllows(level) ? fRawGamepad() : tGamepad::fNull();
}

tMouse& tUser::fFilteredMouse(s32 level) const noexcept
{
    return fInputFilterAllows(level) ? fRawMouse() : tMouse::fNull();
}

tKeyboard& tUser::fFilteredKeyboard(s32 level) const noexcept
{
    return fInputFilterAllows(level) ? fRawKeyboard() : tKeyboard::fNull();
}

tTouchDevice& tUser::fFilteredTouch(s32 level) const noexcept
{
    return fInputFilterAllows(level) ? fRawTouch() : tTouchDevice::fNull();
}

bool tUser::fBindGamepad(tGamepad* gamepad)
{
    if (gamepad == mGamepad.fGetRawPtr())
    {
        return true;
    }
    if (gamepad != nullptr && gamepad->fOwner() != nullptr && gamepad->fOwner() != this)
    {
        return false;
    }
    const tRefCounterPtr<tUser> holder = fFindByGamepad(gamepad);
    if (holder && holder.fGetRawPtr() != this)
    {
        if (holder->mProfileLockCount > 0 && mProfileLockCount <= 0)
        {
            return false;
        }
        holder->mGamepad.fRelease();
    }
    mGamepad = gamepad;
    return true;
}

void tUser::fBindMouse(tMouse* mouse)
{
    mDevices->mMouse = mouse;
    for (const tRefCounterPtr<tUser>& user : fUsers().mLocalUsers)
    {
        if (user && user.fGetRawPtr() != this && user->mDevices->mMouse.fGetRawPtr() == mouse)
        {
            user->mDevices->mMouse.fRelease();
        }
    }
}

void tUser::fBindKeyboard(tKeyboard* keyboard)
{
    mDevices->mKeyboard = keyboard;
    for (const tRefCounterPtr<tUser>& user : fUsers().mLocalUsers)
    {
        if (user && user.fGetRawPtr() != this && user->mDevices->mKeyboard.fGetRawPtr() == keyboard)
        {
            user->mDevices->mKeyboard.fRelease();
        }
    }
}

s32 tUser::fAcquireGamepad()
{
    if (mGamepad && mGamepad->fConnected())
    {
        return 2;
    }
    const tGrowableArray<tGamepad*>& gamepads = tGamepad::fAllGamepads();
    for (u32 i = 0; i < gamepads.fCount(); ++i)
    {
        tGamepad* const gamepad = gamepads[i];
        if (!gamepad->fConnected() || !gamepad->fButtonDown(0xFFFFFFFF))
        {
            continue;
        }
        // Only a free pad: one another user holds is that person's own (a guest who came in
        // with it holds no profile, and would otherwise lose it to the profile user at his
        // next press).
        const tRefCounterPtr<tUser> holder = fFindByGamepad(gamepad);
        if (holder && holder.fGetRawPtr() != this)
        {
            continue;
        }
        fBindGamepad(gamepad);
        break;
    }
    return mGamepad && mGamepad->fConnected() ? 2 : 0;
}

tRefCounterPtr<tUser> tUser::fFindByGamepad(const tGamepad* gamepad)
{
    return fFindByDevice(gamepad, [](const tUser& user) { return user.mGamepad.fGetRawPtr(); });
}

tRefCounterPtr<tUser> tUser::fFindByMouse(const tMouse* mouse)
{
    return fFindByDevice(mouse, [](const tUser& user) { return user.mDevices->mMouse.fGetRawPtr(); });
}

tRefCounterPtr<tUser> tUser::fFindByKeyboard(const tKeyboard* keyboard)
{
    return fFindByDevice(keyboard, [](const tUser& user) { return user.mDevices->mKeyboard.fGetRawPtr(); });
}

void tUser::fPushGamepadState(const tGamepadState& state)
{
    // The shared null gamepad never changes: a user without a gamepad drops the state.
    if (mGamepad)
    {
        mGamepad->fPushState(state);
    }
}

// Input filter levels -------------------------------------------------------------------------

bool tUser::fInputFilterAllows(s32 level) const noexcept
{
    if (fFuiIgnoreInput())
    {
        return false;
    }
    if (level == cRawFilterLevel)
    {
        return true;
    }
    if (mWarningFilterCount > 0)
    {
        return level == cWarningFilterLevel;
    }
    return level == fInputFilterLevel();
}

s32 tUser::fIncInputFilterLevel()
{
    u32 largest = 0;
    for (s32 level : mFilterLevels)
    {
        largest = std::max(largest, static_cast<u32>(level));
    }
    const s32 level = static_cast<s32>(largest + 1);
    mFilterLevels.fPushBack(level);
    return level;
}

s32 tUser::fIncWarningInputFilterLevel() noexcept
{
    ++mWarningFilterCount;
    return cWarningFilterLevel;
}

void tUser::fDecInputFilterLevel(s32 level)
{
    if (level == 0)
    {
        return;
    }
    if (level == cWarningFilterLevel)
    {
        --mWarningFilterCount;
        return;
    }
    mFilterLevels.fFindAndErase(level);
}

void tUser::fResetInputFilterLevels()
{
    mFilterLevels.fSetCount(0);
    mFilterLevels.fPushBack(0);
}

// Viewport and rectangles ---------------------------------------------------------------------

void tUser::fSetViewport(const Gfx::tViewportScreen* screen, const Gfx::tViewport* viewport)
{
    mDevices->mScreen = screen;
    mDevices->mViewport = viewport;
}

Gfx::tViewport* tUser::fViewport() const noexcept
{
    // The screen owns its viewports and lets game code write their cameras.
    return const_cast<Gfx::tViewport*>(mDevices->mViewport);
}

s32 tUser::fViewportIndex() const noexcept
{
    return mDevices->mViewport != nullptr ? mDevices->mViewport->fIndex() : 0;
}

bool tUser::fIsViewportVirtual() const noexcept
{
    return mDevices->mViewport != nullptr && mDevices->mViewport->fIsVirtual();
}

Math::tRect tUser::fComputeViewportRect() const noexcept
{
    return mDevices->mViewport != nullptr ? mDevices->mViewport->fVirtualRect() : Math::tRect();
}

Math::tRect tUser::fComputeScissorRect() const noexcept
{
    const Gfx::tViewport* const viewport = mDevices->mViewport;
    const Gfx::tViewportScreen* const screen = mDevices->mScreen;
    if (viewport == nullptr || screen == nullptr)
    {
        return Math::tRect();
    }
    return viewport->fRectInPixels(static_cast<f32>(screen->fBackBufferWidth()),
                                   static_cast<f32>(screen->fBackBufferHeight()));
}

Math::tRect tUser::fComputeViewportSafeRect() const noexcept
{
    return mDevices->mViewport != nullptr ? mDevices->mViewport->fSafeRect() : Math::tRect();
}

Math::tRect tUser::fComputeScreenSafeRect() const noexcept
{
    const f32 marginX = std::floor(Gfx::tViewport::cSafeMarginX + 0.5f);
    const f32 marginY = std::floor(Gfx::tViewport::cSafeMarginY + 0.5f);
    Math::tRect rect;
    rect.mTop = marginY;
    rect.mLeft = marginX;
    rect.mBottom = Gfx::tViewport::cVirtualHeight - marginY;
    rect.mRight = Gfx::tViewport::cVirtualWidth - marginX;
    return rect;
}

f32 tUser::fViewportAspect() const noexcept
{
    const Math::tRect rect = fComputeViewportRect();
    return (rect.mRight - rect.mLeft) / (rect.mBottom - rect.mTop);
}

Math::tVec3f tUser::fScreenToViewport(s32 x, s32 y) const noexcept
{
    const Gfx::tViewport* const viewport = mDevices->mViewport;
    if (viewport == nullptr)
    {
        return Math::tVec3f(0.0f, 0.0f, 0.0f);
    }
    const Math::tRect rect = fComputeViewportRect();
    const s32 left = static_cast<s32>(rect.mLeft);
    const s32 top = static_cast<s32>(rect.mTop);
    const s32 width = static_cast<s32>(rect.mRight - rect.mLeft);
    const s32 height = static_cast<s32>(rect.mBottom - rect.mTop);
    return fCameraScreenToWorld(viewport->fRenderCamera(), x - left, y - top, width, height);
}

// Debug menu ----------------------------------------------------------------------------------

void tUser::fInitDevMenu()
{
    mDevMenu->fSetFont(fUsers().mDevMenuFont.fGetRawPtr());
    mDevMenu->fSetStartPage(fUsers().mDevMenuStartPath);
}

void tUser::fTickDevMenu(f32 frameTime)
{
    if (mDevices->mViewport == nullptr || !fIsLocal())
    {
        return;
    }
    const tGamepad& gamepad = fRawGamepad();
    const tKeyboard& keyboard = fRawKeyboard();
    constexpr u32 cKeyC = 67;
    constexpr u32 cKeyEscape = 27;
    const bool chord =
        (gamepad.fButtonHeld(GAMEPAD_BUTTON_SELECT) != 0 && gamepad.fButtonDown(GAMEPAD_BUTTON_START)) ||
        (gamepad.fButtonHeld(GAMEPAD_BUTTON_LTHUMB) != 0 && gamepad.fButtonDown(GAMEPAD_BUTTON_RTHUMB)) ||
        (keyboard.fButtonHeld(cKeyC) && keyboard.fButtonDown(cKeyEscape));
    if (chord && fDevMenuEnabled())
    {
        if (mDevMenu->fIsOpen())
        {
            mDevMenu->fClose(*this);
        }
        else
        {
            const Math::tRect safe = fComputeViewportSafeRect();
            mDevMenu->fOpen(*this, {safe.mLeft, safe.mTop}, safe.mBottom - safe.mTop);
        }
    }
    mDevMenu->fTick(*this, frameTime);
}

// Profile data --------------------------------------------------------------------------------

void tUser::fSetProfileUser(tUser* user, tProfileTask onRead)
{
    tUsersState& users = fUsers();
    if (user != nullptr && users.mProfileUser.fGetRawPtr() == user &&
        (users.mProfileLoadState == 1 || users.mProfileLoadState == 2))
    {
        if (onRead)
        {
            users.mProfileReadTasks.push_back(std::move(onRead));
        }
        return;
    }
    users.mProfileReadTasks.clear();
    if (onRead && user != nullptr)
    {
        users.mProfileReadTasks.push_back(std::move(onRead));
    }
    if (users.mProfileUser)
    {
        --users.mProfileUser->mProfileLockCount;
    }
    users.mProfileUser = user;
    if (user != nullptr)
    {
        ++user->mProfileLockCount;
    }
    users.mProfileLoadState = user != nullptr ? 1 : 0;
}

tRefCounterPtr<tCloudProfileStore> tUser::fCloudProfileStore() const
{
    return fIsLocal() ? tRefCounterPtr<tCloudProfileStore>(&fProfileStore())
                      : tRefCounterPtr<tCloudProfileStore>();
}

tRefCounterPtr<tUser> tUser::fTakeProfileUser()
{
    tUsersState& users = fUsers();
    tRefCounterPtr<tUser> user = users.mProfileUser;
    if (user)
    {
        --user->mProfileLockCount;
    }
    users.mProfileUser.fRelease();
    users.mProfileLoadState = 0;
    users.mProfileReadTasks.clear();
    return user;
}

void tUser::fClearProfileUser()
{
    fTakeProfileUser();
}

tUser* tUser::fProfileUser() noexcept
{
    return fUsers().mProfileUser.fGetRawPtr();
}

s32 tUser::fProfileLoadState() noexcept
{
    return fUsers().mProfileLoadState;
}

void tUser::fStartProfileLoad()
{
    tUser* const user = fUsers().mProfileUser.fGetRawPtr();
    if (user == nullptr)
    {
        return;
    }
    // Loaded again once this read has ended, so that the load is not taken as done before.
    {
        tScopedLock lock(user->mLock);
        user->mProfileLoaded = 0;
    }
    // The tasks are taken when the load ends, so that those that joined it meanwhile hear too;
    // none when the user is no longer the profile user by then.
    fQueueProfileTask(user,
                      [user](bool valid)
                      {
                          tUsersState& users = fUsers();
                          if (users.mProfileUser.fGetRawPtr() != user)
                          {
                              return;
                          }
                          std::vector<tProfileTask> tasks;
                          tasks.swap(users.mProfileReadTasks);
                          for (const tProfileTask& task : tasks)
                          {
                              task(valid);
                          }
                      });
}

void tUser::fQueueProfileTask(tUser* user, tProfileTask task)
{
    if (user == nullptr)
    {
        return;
    }
    tRefCounterPtr<tUser> held(user);
    fPostWorkerJob([held, task]() mutable { held->fReadProfileFile(task, held); });
}

void tUser::fReadProfileFile(tProfileTask task, tRefCounterPtr<tUser>& held)
{
    std::vector<u8> bytes;
    tCloudProfileStore::eRead read = tCloudProfileStore::eRead::cNone;
    {
        tScopedLock storage(mDevices->mStorageLock);
        read = fProfileStore().fReadFile(bytes);
    }
    const bool valid = read == tCloudProfileStore::eRead::cValid;
    // Data that fails its check is not handed on.
    if (!valid)
    {
        bytes.clear();
    }
    // The completion takes over the job's reference, so that the user's last release happens
    // on the main thread; the job touches the user no more once the call is queued.
    std::function<void()> call = [user = held, task, valid]()
    {
        if (task)
        {
            task(valid);
        }
    };
    held.fRelease();
    tUsersState& users = fUsers();
    // The load ends with its completion queued, in one step as the main thread sees them (the
    // queued call keeps the user alive until then).
    std::lock_guard deferred(users.mDeferredLock);
    {
        tScopedLock lock(mLock);
        mProfileData.swap(bytes);
        mProfileRead = read;
        mProfileLoaded = 1;
    }
    users.mDeferred.push_back(std::move(call));
}

u32 tUser::fCopyProfileData(std::vector<u8>& bytes)
{
    tScopedLock lock(mLock);
    bytes = mProfileData;
    return static_cast<u32>(bytes.size());
}

bool tUser::fProfileLoaded()
{
    tScopedLock lock(mLock);
    return mProfileLoaded != 0;
}

tCloudProfileStore::eRead tUser::fProfileRead()
{
    tScopedLock lock(mLock);
    return mProfileRead;
}

void tUser::fSetStoredProfileData(const u8* bytes, u32 length)
{
    tScopedLock lock(mLock);
    mProfileData.assign(bytes, bytes + length);
    mProfileRead = tCloudProfileStore::eRead::cValid;
    mProfileLoaded = 1;
}

// Local-user list -----------------------------------------------------------------------------

void tUser::fCreateLocalUsers(const Gfx::tViewportScreen* screen, tResource* devMenuFont,
                              const std::string& devMenuStartPath)
{
    tUsersState& users = fUsers();
    users.mScreen = screen;
    users.mDevMenuFont = tResourcePtr(devMenuFont);
    users.mDevMenuStartPath = devMenuStartPath;
    fSteamCreateLocalUsers();
}

bool tUser::fUpdateLocalUsers()
{
    tUsersState& users = fUsers();
    std::vector<std::function<void()>> deferred;
    // The profile user whose load had ended when its completion was taken: a read marks the load
    // ended and queues its completion under the same lock, so that the load is only taken as done
    // once the tasks waiting for it have heard.
    const tUser* loadEnded = nullptr;
    {
        std::lock_guard lock(users.mDeferredLock);
        deferred.swap(users.mDeferred);
        if (users.mProfileUser && users.mProfileUser->fProfileLoaded())
        {
            loadEnded = users.mProfileUser.fGetRawPtr();
        }
    }
    for (const std::function<void()>& call : deferred)
    {
        call();
    }

    if (users.mProfileUser && users.mProfileLoadState != 0)
    {
        if (users.mProfileLoadState == 1)
        {
            fStartProfileLoad();
            users.mProfileLoadState = 2;
        }
        else if (users.mProfileLoadState == 2 && users.mProfileUser->fSignedIn() &&
                 users.mProfileUser.fGetRawPtr() == loadEnded)
        {
            users.mProfileLoadState = 3;
        }
    }
    for (const tRefCounterPtr<tUser>& user : users.mLocalUsers)
    {
        if (user)
        {
            user->mInfo.mPrevSignInState = user->mInfo.mSignInState;
        }
    }
    fSteamUpdateLocalUsers();
    bool changed = false;
    for (const tRefCounterPtr<tUser>& user : users.mLocalUsers)
    {
        changed = changed || (user && user->mInfo.mPrevSignInState != user->mInfo.mSignInState);
    }
    return changed;
}

void tUser::fTickLocalUserDevMenus(f32 frameTime)
{
    for (const tRefCounterPtr<tUser>& user : fUsers().mLocalUsers)
    {
        if (user)
        {
            user->fTickDevMenu(frameTime);
        }
    }
}

void tUser::fShutdownLocalUsers()
{
    fSteamShutdownUsers();
    tUsersState& users = fUsers();
    users.mDevMenuFont.fRelease();
    users.mDevMenuStartPath.clear();
    fClearProfileUser();
    users.mLocalUsers.fSetCount(0);
    users.mScreen = nullptr;
}

const tGrowableArray<tRefCounterPtr<tUser>>& tUser::fLocalUsers() noexcept
{
    return fUsers().mLocalUsers;
}

tGrowableArray<tRefCounterPtr<tUser>>& tUser::fLocalUserList() noexcept
{
    return fUsers().mLocalUsers;
}

const Gfx::tViewportScreen* tUser::fUserScreen() noexcept
{
    return fUsers().mScreen;
}

s32 tUser::fListPosition() const noexcept
{
    const tGrowableArray<tRefCounterPtr<tUser>>& list = fUsers().mLocalUsers;
    for (u32 i = 0; i < list.fCount(); ++i)
    {
        if (list[i].fGetRawPtr() == this)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

// Contexts and properties ---------------------------------------------------------------------

bool tUser::fGetContext(u32 id, u32& value) const
{
    const auto found = mContexts.find(id);
    if (found == mContexts.end())
    {
        return false;
    }
    value = found->second;
    return true;
}

void tUser::fSetProperty(u32 id, const tDataValue& value)
{
    mProperties[id] = value;
}
} // namespace Ekr
