#include "game/player/controls/tPlayerControlData.hpp"

namespace Gav
{
tPlayerControlData::tPlayerControlData() = default;

tPlayerControlData::~tPlayerControlData()
{
    // In this order: delegates, selected unit, hero batch, storage delegate, user, waves, save
    // chooser and focus events (plain values), action menu, camera stack, held reference.
    for (tUserListener& delegate : mServiceDelegates)
    {
        delegate.fDisconnectAll();
    }
    mSelectedUnit.fUnlink();
    mHeroResourceBatch.fRelease();
    mStorageStateDelegate.fDisconnectAll();
    mUser.fRelease();
    mPendingOffensiveWaves.fDeleteArray();
    fResetFocusEvents();
    mCameraStack.fClear();
    mHeld.fRelease();
}

void tPlayerControlData::fResetFocusEvents()
{
    mFocusEvent = tFocusEvent();
    for (tFocusEvent& event : mFocusQueue)
    {
        event = tFocusEvent();
    }
    mFocusHead = mFocusTail = mFocusCount = 0;
    mHasCurrentFocus = 0;
    mFocusTimer = 0.0f;
    mFocusView = 0;
    mViewTime = 0.0f;
}
} // namespace Gav
