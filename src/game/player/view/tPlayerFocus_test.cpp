// The player's focus events as its frames play them: when an event becomes current, when its
// view opens and how long both last.

#include "game/camera/tFocusEventCamera.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/match/tBarrage.hpp"
#include "game/player/tBarrageController.hpp"
#include "game/player/tFakeUnit_test.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
class PlayerFocus : public ::testing::Test
{
protected:
    PlayerFocus()
    {
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());
        EXPECT_TRUE(mUser->fBindGamepad(mPad.fGetRawPtr()));
        mPad->fSetConnected(true);
        mPlayer = new tPlayer(mUser);
        tGameController& controller = mPlayer->fGameController();
        controller.fClearGameControlsBindings();
        controller.fSetGamepadBinding(tGameController::cProfileCamera, tPlayer::cFocusViewAction,
                                      Ekr::GAMEPAD_BUTTON_Y);
        mPlayer->fCreateFocalPrompt();
        mTarget->fAcquireLogic(new tFakeUnit(UNIT_TYPE_TURRET, 10.0f));
        mScene->fRootEntity().fAddChild(mTarget.fGetRawPtr());
    }
    ~PlayerFocus() override
    {
        mPlayer->fClearCameraStack();
        mUser->fBindGamepad(nullptr);
    }

    tFocusEvent fEvent(Ekr::f32 delay, Ekr::f32 duration, Ekr::u32 word) const
    {
        tFocusEvent event;
        event.mDelay = delay;
        event.mDuration = duration;
        event.mWord = word;
        event.mPrompt = Ekr::tStringPtr("Enemy_Tanks");
        event.mTarget = mTarget.fGetRawPtr();
        return event;
    }
    // One frame of a quarter second, the view button held or not.
    void fFrame(bool held)
    {
        Ekr::tGamepadState state;
        state.mButtons = held ? Ekr::GAMEPAD_BUTTON_Y : 0u;
        mPad->fPushState(state);
        mPlayer->fUpdateFocusEvents(0.25f);
    }
    bool fFocusCameraOnTop() const
    {
        return mPlayer->fTopCameraSlot() != nullptr &&
               mPlayer->fTopCameraSlot()->fQueryDerived(tFocusEventCamera::fClassId()) != nullptr;
    }
    const std::vector<std::string>& fPromptCalls() const { return mPlayer->fFocalPrompt()->fCalls(); }

    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    Ekr::tRefCounterPtr<Ekr::tGamepad> mPad{new Ekr::tGamepad(mUser.fGetRawPtr(), 2)};
    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mScene{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
    Ekr::tRefCounterPtr<Ekr::tEntity> mTarget{new Ekr::tEntity};
    tPlayerPtr mPlayer;
};

// An automatic event (manual word 0) with a delay of two frames: it becomes current in the
// second frame and its view opens in that frame; focus mode lasts for the duration (it ends in
// the first frame its timer is below 0), and the view at least until it has been open for more
// than 2 s. Frames are a quarter second, so the counts below follow from the times alone.
TEST_F(PlayerFocus, AnAutomaticEventOpensItsViewAtOnceAndKeepsItAtLeastTwoSeconds)
{
    struct tCase
    {
        Ekr::f32 mDuration;
        Ekr::u32 mFocusOffFrame;
        Ekr::u32 mViewClosedFrame;
    };
    // Duration 1: the timer reads 1 in frame 2 and falls below 0 in frame 7; the view, open
    // from frame 2, has 2.25 s in frame 11. Duration 3: the timer falls below 0 in frame 15,
    // when the view already has 3.25 s.
    for (const tCase& test : {tCase{1.0f, 7, 11}, tCase{3.0f, 15, 15}})
    {
        SCOPED_TRACE(test.mDuration);
        mPlayer->fQueueFocusEvent(fEvent(0.5f, test.mDuration, 0));
        fFrame(false);
        EXPECT_FALSE(mPlayer->fFocusModeOn()) << "the delay has a quarter second left";
        for (Ekr::u32 frame = 2; frame <= test.mViewClosedFrame; ++frame)
        {
            fFrame(false);
            EXPECT_EQ(mPlayer->fFocusModeOn(), frame < test.mFocusOffFrame) << frame;
            EXPECT_EQ(mPlayer->fFocusViewOpen(), frame < test.mViewClosedFrame) << frame;
            EXPECT_EQ(fFocusCameraOnTop(), frame < test.mViewClosedFrame) << frame;
        }
        ASSERT_GE(fPromptCalls().size(), 3u);
        // Shown as the event became current, hidden as its view opened, hidden at its end.
        const std::vector<std::string> tail(fPromptCalls().end() - 3, fPromptCalls().end());
        EXPECT_EQ(tail, (std::vector<std::string>{"Show(Enemy_Tanks)", "Hide(1)", "Hide(1)"}));
    }
}

// With the manual word set the view waits for the button; once released, focus mode and the
// view end together when the view has been open for more than 2 s.
TEST_F(PlayerFocus, AManualEventOpensItsViewOnlyWhileTheButtonIsHeld)
{
    mPlayer->fQueueFocusEvent(fEvent(0.0f, 100.0f, 1));
    fFrame(false);
    EXPECT_TRUE(mPlayer->fFocusModeOn());
    EXPECT_FALSE(mPlayer->fFocusViewOpen());
    ASSERT_FALSE(fPromptCalls().empty());
    EXPECT_EQ(fPromptCalls().back(), "Hide(1)") << "a manual event shows no name";
    for (const std::string& call : fPromptCalls())
    {
        EXPECT_NE(call.rfind("Show", 0), 0u) << call;
    }
    fFrame(false);
    EXPECT_FALSE(mPlayer->fFocusViewOpen());
    // Opened in frame 3 (view time 0), held through frame 5 (0.5 s).
    for (Ekr::u32 frame = 3; frame <= 5; ++frame)
    {
        fFrame(true);
        EXPECT_TRUE(fFocusCameraOnTop()) << frame;
    }
    // Released: 0.75 s in frame 6, 2.0 s in frame 11, 2.25 s in frame 12.
    for (Ekr::u32 frame = 6; frame <= 12; ++frame)
    {
        fFrame(false);
        EXPECT_EQ(mPlayer->fFocusViewOpen(), frame < 12) << frame;
        EXPECT_EQ(mPlayer->fFocusModeOn(), frame < 12) << frame;
    }
    EXPECT_FALSE(fFocusCameraOnTop());
}

// While a barrage runs a focus event is dropped, unless the barrage is the bomber's.
TEST_F(PlayerFocus, OnlyTheBombersBarrageLetsAFocusEventQueue)
{
    for (const bool bomber : {false, true})
    {
        const tPlayerPtr player(new tPlayer);
        tBarrageController& barrages = *player->fBarrageControllerPtr();
        tBarrage* const barrage = new tBarrage();
        barrage->mDuration = 100.0f;
        barrage->mDevName = Ekr::tStringPtr(bomber ? "BARRAGE_B52" : "BARRAGE_AC130");
        barrages.fAddBarrage(tBarrageRef(barrage));
        barrages.fGiveInstantBarrage(barrage->mDevName, false);
        ASSERT_EQ(barrages.fState(), tBarrageController::cActive);
        player->fQueueFocusEvent(fEvent(0.0f, 1.0f, 0));
        EXPECT_EQ(player->fControlData().mFocusCount, bomber ? 1u : 0u) << bomber;
    }
}

// A target out of hit points ends focus mode in the next frame; its open view still waits for
// its 2 s. A second event queued meanwhile is dropped, and so is one queued behind another.
TEST_F(PlayerFocus, ADyingTargetEndsFocusAtOnceAndOnlyOneEventIsEverQueued)
{
    mPlayer->fQueueFocusEvent(fEvent(0.0f, 100.0f, 0));
    mPlayer->fQueueFocusEvent(fEvent(0.0f, 100.0f, 0));
    EXPECT_EQ(mPlayer->fControlData().mFocusCount, 1u);
    fFrame(false);
    ASSERT_TRUE(mPlayer->fFocusModeOn());
    ASSERT_TRUE(mPlayer->fFocusViewOpen());
    mPlayer->fQueueFocusEvent(fEvent(0.0f, 1.0f, 0));
    EXPECT_EQ(mPlayer->fControlData().mFocusCount, 0u) << "dropped while one is current";

    static_cast<tFakeUnit*>(mTarget->fLogic())->mHitPoints = 0.0f;
    fFrame(false);
    EXPECT_FALSE(mPlayer->fFocusModeOn());
    EXPECT_TRUE(mPlayer->fFocusViewOpen()) << "0.25 s of view";
    // 2.0 s in frame 9, 2.25 s in frame 10.
    for (Ekr::u32 frame = 3; frame <= 10; ++frame)
    {
        fFrame(false);
        EXPECT_EQ(mPlayer->fFocusViewOpen(), frame < 10) << frame;
    }
}
} // namespace
} // namespace Gav
