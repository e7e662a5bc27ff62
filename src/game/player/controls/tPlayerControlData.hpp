#pragma once

// What a player keeps for its controlling user rather than for itself as a game object: the
// camera-controller stack, the bound user, the action meter and menu state, the focus-event
// queue, the save-device chooser, the selected unit and the delegates through which the
// user's services call back into the player. The player makes one in its constructor and
// holds it for its whole life. Teardown runs in the reverse order of the members.

#include "game/camera/tCameraControllerStack.hpp"
#include "game/level/tWaveList.hpp"
#include "game/hud/elements/tFocalPrompt.hpp"

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/user/tUser.hpp"

namespace Gav
{
// One step of a focus sequence: the camera turns to the target after the delay, holds for the
// duration at the distance and shows the prompt.
struct tFocusEvent
{
    Ekr::f32 mDelay = 1.0f;
    Ekr::f32 mDuration = 3.0f;
    Ekr::f32 mCameraDistance = 10.0f;
    Ekr::u32 mWord = 0;
    Ekr::tStringPtr mPrompt;
    Ekr::tRefCounterPtr<Ekr::tThreadSafeRefCounter> mTarget;
};

class tPlayerControlData : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::u32 cFocusQueueSize = 10;
    // The device id of a chooser that has no storage device.
    static constexpr Ekr::u32 cNoDevice = 0xFFFFFFFFu;
    // The room a profile save needs on its device: 6 MiB.
    static constexpr Ekr::u32 cSaveSpaceRequired = 0x600000u;

    struct tSaveDeviceChooser
    {
        Ekr::u32 mWords[3] = {};
        Ekr::u32 mHandle = 0;
        Ekr::u32 mSpaceRequired = cSaveSpaceRequired;
        Ekr::u32 mWord = 0;
        Ekr::u32 mDeviceId = cNoDevice;
    };
    using tUserListener = Ekr::tCallbackListener<Ekr::tUser*>;
    // The user-service delegates, in their order: online session changed, application
    // parameters received, platform actions, platform rewards, platform account information.
    static constexpr Ekr::u32 cServiceDelegateCount = 5;

    tPlayerControlData();
    ~tPlayerControlData() override;
    tPlayerControlData(const tPlayerControlData&) = delete;
    tPlayerControlData& operator=(const tPlayerControlData&) = delete;

    tCameraControllerStack& fCameraStack() noexcept { return mCameraStack; }
    const tCameraControllerStack& fCameraStack() const noexcept { return mCameraStack; }
    // From the top down, the index of the first controller of the class; -1 when none is.
    static Ekr::s32 fTopCameraIndexOfClass(const tCameraControllerStack& stack, Ekr::u32 classId)
    {
        return stack.fTopIndexOfClass(classId);
    }
    // Removes every controller of the class, the others keeping their order.
    static bool fRemoveCamerasOfClass(tCameraControllerStack& stack, Ekr::u32 classId)
    {
        return stack.fRemoveOfClass(classId);
    }

    // The focus-event queue back to its defaults: every event, head, tail and count.
    void fResetFocusEvents();

    // The application time of the last news-feed refresh, in seconds.
    Ekr::f32 mLastFeedRefresh = 0.0f;
    // The web client's flags, set when the player chooses its web server: whether the client
    // had a connection then, and whether that is known yet.
    struct tConnectionFlags
    {
        Ekr::u32 mConnected = 0;
        Ekr::u32 mKnown = 0;
    };
    tConnectionFlags mConnectionFlags;
    Ekr::tRefCounterPtr<Ekr::tRefCounter> mHeld;
    tCameraControllerStack mCameraStack;
    tFocusEvent mFocusEvent;
    // Whether a focus event is current, and the seconds its focus has left (below 0 once run
    // out while the camera still follows it).
    Ekr::u32 mHasCurrentFocus = 0;
    Ekr::f32 mFocusTimer = 0.0f;
    // Whether a focus camera shows the current event (or the one just over), and for how long.
    Ekr::u32 mFocusView = 0;
    Ekr::f32 mViewTime = 0.0f;
    tFocusEvent mFocusQueue[cFocusQueueSize];
    Ekr::u32 mFocusHead = 0;
    Ekr::u32 mFocusTail = 0;
    Ekr::u32 mFocusCount = 0;
    tSaveDeviceChooser mSaveDevice;
    // Offensive wave lists waiting for room to launch, oldest first.
    Ekr::tGrowableArray<tWaveListPtr> mPendingOffensiveWaves;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    tUserListener mStorageStateDelegate;
    Ekr::tRefCounterPtr<Ekr::tRefCounter> mHeroResourceBatch;
    Ekr::u32 mGrantingRewards = 0;
    // The unit the player has selected; reads null when none is or once it is gone.
    Ekr::tEntityWeakPtr mSelectedUnit;
    // The focus prompt of the player's HUD; null outside a level.
    Gui::tFocalPromptPtr mFocalPrompt;
    tUserListener mServiceDelegates[cServiceDelegateCount];
    // Whether a weapon of the station the player holds reloads (the station sets it each frame).
    Ekr::u32 mWeaponReloading = 0;
    // Two notification words that a user change clears.
    Ekr::u32 mNotificationWords[2] = {};
};
using tPlayerControlDataPtr = Ekr::tRefCounterPtr<tPlayerControlData>;
} // namespace Gav
