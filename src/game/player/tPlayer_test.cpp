#include "game/player/tPlayer.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "platform/sound/SoundEngine.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
namespace Probe = Platform::Sound::Test;

class PlayerListener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Probe::fReset();
        mAudio = new Ekr::tAudioSystem;
        ASSERT_TRUE(mAudio->fStartup(Ekr::tAudioSettings()));
    }
    void TearDown() override
    {
        Ekr::tAudioSystem::fInstance().fRelease();
        mAudio.fRelease();
        Probe::fReset();
    }

    Ekr::tAudioSystemPtr mAudio;
};

TEST_F(PlayerListener, APlayersEarJoinsTheListenersWhileItHasAUserAndFollowsItsCamera)
{
    const tPlayerPtr nobody(new tPlayer);
    EXPECT_EQ(mAudio->fListenerCount(), 0u) << "no user, no listener";
    {
        const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
        EXPECT_EQ(mAudio->fListenerCount(), 1u);
        Ekr::Gfx::tTripod tripod;
        tripod.mEye = Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f);
        tripod.mLookAt = Ekr::Math::tVec3f(5.0f, 2.0f, 3.0f);
        local->fCamera().fSet(Ekr::Gfx::tLens(), tripod);
        local->fOnTick(1.0f / 60.0f);
        // Looking along +x with +y up, from (1, 2, 3); the sound engine's x runs the other way.
        Platform::Sound::tListenerPosition heard;
        ASSERT_TRUE(Probe::fListenerPosition(0, heard));
        const float expected[9] = {-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f, 2.0f, 3.0f};
        const float got[9] = {heard.mFront.mX,    heard.mFront.mY,    heard.mFront.mZ,
                              heard.mTop.mX,      heard.mTop.mY,      heard.mTop.mZ,
                              heard.mPosition.mX, heard.mPosition.mY, heard.mPosition.mZ};
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
        }

        // A new level starts outside every audio zone.
        local->fAudioListener().fPushAudioZone(new Ekr::tAudioZone(7));
        local->fResetForLevel();
        EXPECT_EQ(local->fAudioListener().fZones().fCount(), 0u);
    }
    EXPECT_EQ(mAudio->fListenerCount(), 0u) << "gone with its player";

    Probe::fClearCalls();
    nobody->fOnTick(1.0f / 60.0f);
    EXPECT_EQ(Probe::fCallCount(Probe::eCall::cSetListenerPosition), 0u) << "only local players listen";
}
} // namespace
} // namespace Gav
