// What the player tells the sound engine: its camera's height while it plays, and the end of
// its level.

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/view/tPlayerCameraServices.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "platform/sound/SoundEngine.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace Gav
{
namespace
{
namespace Sound = Platform::Sound;
namespace Probe = Platform::Sound::Test;

// Answers the two questions the player puts to its host in these tests. The reference height is
// fixed at 10, and viewport notices are recorded for the tests to compare.
class tSoundHost : public tPlayerHost
{
public:
    bool fLevelReferenceHeight(Ekr::f32& height) const override
    {
        // The height is written even when the answer is false, so a player that ignored the return
        // value would measure from 10 without a level.
        height = 10.0f;
        return mHasLevel;
    }
    void fOnViewportGone(Ekr::s32 viewport) const override { mGone.push_back(viewport); }
    bool mHasLevel = true;
    // Mutable because the notice arrives through a const method.
    mutable std::vector<Ekr::s32> mGone;
};

class PlayerSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Values of an earlier test would break the checks that a parameter has not been set.
        Probe::fReset();
        Ekr::tAudioSettings settings;
        mAudio = new Ekr::tAudioSystem(settings);
        ASSERT_TRUE(mAudio->fStartup(settings));
        // The host goes in before the player is made and comes out only after the fixture has let
        // the player go.
        mHostScope.emplace(mHost);
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());
        mPlayer = new tPlayer(mUser);
    }
    void TearDown() override
    {
        mPlayer.fRelease();
        mHostScope.reset();
        mAudio.fRelease();
        Ekr::tAudioSystem::fInstance().fRelease();
        Probe::fReset();
    }

    tSoundHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    Ekr::tAudioSystemPtr mAudio;
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(1, nullptr)};
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    tPlayerPtr mPlayer;
};

TEST_F(PlayerSound, TheCameraHeightIsMeasuredFromTheLevelsReference)
{
    const Sound::tUniqueId height = Sound::fIdFromString(tPlayer::cCameraHeightParam);
    float value = -1.0f;
    mViewport->fCamera().fSetEye({3.0f, 25.0f, -4.0f});
    // The tick without a level has to come first: nothing resets the probe between the ticks, so
    // the check relies on no height having been set yet.
    mHost.mHasLevel = false;
    mPlayer->fTick(0.1f);
    EXPECT_FALSE(Probe::fRtpcValue(height, Sound::cGlobalGameObject, value)) << "no level logic";
    mHost.mHasLevel = true;
    mPlayer->fTick(0.1f);
    ASSERT_TRUE(Probe::fRtpcValue(height, Sound::cGlobalGameObject, value));
    // The eye is at 25 and the reference at 10, so 25 - 10 = 15; the eye's other two coordinates
    // do not count.
    EXPECT_FLOAT_EQ(value, 15.0f);
}

TEST_F(PlayerSound, TheLevelEndResetsTheStatePostsTheEventAndLetsTheViewportGo)
{
    const Sound::tUniqueId group = Sound::fIdFromString(tPlayer::cLevelEndStateGroup);
    // A state other than 0 is set first, so that the 0 read after the level end must come from the
    // reset.
    mAudio->fSetState(Ekr::tStringPtr(tPlayer::cLevelEndStateGroup), Ekr::tStringPtr("Playing"));
    ASSERT_NE(Probe::fState(group), 0u);
    // Forgets the calls made so far, which leaves only those of fOnLevelEnd for the loop below.
    Probe::fClearCalls();
    mPlayer->fOnLevelEnd();
    EXPECT_EQ(Probe::fState(group), 0u);
    std::vector<std::uint64_t> events;
    for (const Probe::tCall& call : Probe::fCalls())
    {
        if (call.mCall == Probe::eCall::cPostEvent)
        {
            EXPECT_EQ(call.mB, mPlayer->fAudioSource()->fGameObjectId());
            events.push_back(call.mA);
        }
    }
    // Comparing the whole list also fails on a second event or a repeated one.
    EXPECT_EQ(events, (std::vector<std::uint64_t>{Sound::fIdFromString(tPlayer::cLevelEndEvent)}));
    // The 1 is the number mViewport was built with, and it must be reported once.
    EXPECT_EQ(mHost.mGone, (std::vector<Ekr::s32>{1}));
}

// The strategy camera's eye speed goes to the player's own audio source as a game parameter; a
// camera without player sets nothing.
TEST_F(PlayerSound, TheCamerasEyeSpeedIsAParameterOfThePlayersSource)
{
    const Sound::tUniqueId eyeSpeed = 0x26341EDE;
    // The call without a player comes first, while the source still has no value that could hide a
    // wrong write.
    tPlayerCameraServices::fInstance().fSetAudioParam(nullptr, eyeSpeed, 3.0f);
    float value = -1.0f;
    EXPECT_FALSE(Probe::fRtpcValue(eyeSpeed, mPlayer->fAudioSource()->fGameObjectId(), value));
    tPlayerCameraServices::fInstance().fSetAudioParam(mPlayer.fGetRawPtr(), eyeSpeed, 7.5f);
    ASSERT_TRUE(Probe::fRtpcValue(eyeSpeed, mPlayer->fAudioSource()->fGameObjectId(), value));
    EXPECT_FLOAT_EQ(value, 7.5f);
}
} // namespace
} // namespace Gav
