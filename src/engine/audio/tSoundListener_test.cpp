#include "engine/audio/tSoundListener.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "platform/sound/SoundEngine.hpp"
#include "platform/sound/SoundTestSupport_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
namespace Sound = Platform::Sound;
namespace Probe = Platform::Sound::Test;

class SoundListener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Probe::fReset();
        ASSERT_TRUE(Sound::Testing::fStartForTests(&mIo));
    }
    void TearDown() override { Probe::fReset(); }

    // The events posted on the listener's source since the calls were cleared.
    static std::vector<u64> fPosted(const tSoundListener& listener)
    {
        std::vector<u64> events;
        for (const Probe::tCall& call : Probe::fCalls())
        {
            if (call.mCall == Probe::eCall::cPostEvent && call.mB == listener.fSource()->fGameObjectId())
            {
                events.push_back(call.mA);
            }
        }
        return events;
    }

    Sound::Testing::tMemoryIo mIo;
};

TEST_F(SoundListener, LeavingTheCurrentZoneReentersTheOneBelow)
{
    tSoundListenerPtr listener(new tSoundListener);
    tAudioZonePtr a(new tAudioZone(100));
    tAudioZonePtr b(new tAudioZone(200));
    tAudioZonePtr absent(new tAudioZone(300));
    Probe::fClearCalls();
    listener->fPushAudioZone(a.fGetRawPtr());
    listener->fPushAudioZone(b.fGetRawPtr());
    a->mActive = false;
    EXPECT_EQ(listener->fRemoveAudioZone(absent.fGetRawPtr()), -1);
    EXPECT_EQ(listener->fZones().fCount(), 2u);
    EXPECT_EQ(listener->fRemoveAudioZone(b.fGetRawPtr()), 0);
    EXPECT_EQ(fPosted(*listener), (std::vector<u64>{100, 200, 100}));
    EXPECT_TRUE(a->mActive);
    EXPECT_TRUE(a->mListenerInside);
    // A zone below the current one leaves quietly.
    listener->fPushAudioZone(b.fGetRawPtr());
    EXPECT_EQ(listener->fRemoveAudioZone(a.fGetRawPtr()), 1);
    EXPECT_EQ(fPosted(*listener).size(), 4u);
    listener->fClearAudioZones();
    EXPECT_EQ(listener->fZones().fCount(), 0u);
    EXPECT_EQ(b->fRefCount(), 1);
}

// Zones walk the audio system's listeners as they are entered and left.
TEST_F(SoundListener, ZonesEnterAndLeaveEveryListener)
{
    tAudioSystemPtr audio(new tAudioSystem);
    tSoundListenerPtr first(new tSoundListener);
    tSoundListenerPtr second(new tSoundListener);
    first->fRegisterAudioListener();
    second->fRegisterAudioListener();
    tAudioZonePtr a(new tAudioZone(100));
    tAudioZonePtr b(new tAudioZone(200));
    Probe::fClearCalls();
    a->fEnter();
    a->fEnter();
    b->fEnter();
    b->fLeave();
    for (const tSoundListenerPtr& listener : {first, second})
    {
        EXPECT_EQ(fPosted(*listener), (std::vector<u64>{100, 200, 100})) << "entered once, then again";
        ASSERT_EQ(listener->fZones().fCount(), 1u);
        EXPECT_EQ(listener->fZones()[0], a);
    }
    EXPECT_TRUE(a->mActive && a->mListenerInside);
    EXPECT_FALSE(b->mActive || b->mListenerInside);

    // Leaving a zone below the current one, or one never entered, posts nothing.
    b->fEnter();
    Probe::fClearCalls();
    a->fLeave();
    tAudioZonePtr(new tAudioZone(300))->fLeave();
    EXPECT_TRUE(fPosted(*first).empty());
    EXPECT_EQ(first->fZones().fCount(), 1u);
    b->fLeave();
    EXPECT_EQ(first->fZones().fCount() + second->fZones().fCount(), 0u);
    EXPECT_EQ(a->fRefCount(), 1);
    EXPECT_EQ(b->fRefCount(), 1);
    first->fUnregisterAudioListener();
    second->fUnregisterAudioListener();
    tAudioSystem::fInstance().fRelease();
}

TEST_F(SoundListener, PositionIsSentThroughTheFlipAndNotStoredWithAudioOff)
{
    tSoundListenerPtr listener(new tSoundListener);
    Math::tMat3f transform = Math::tMat3f::cIdentity;
    transform.fSetTranslation(Math::tVec3f(1.0f, 2.0f, 3.0f));
    listener->fSetAudioListener(transform, 1);
    Sound::tListenerPosition sent;
    ASSERT_TRUE(Probe::fListenerPosition(1, sent));
    EXPECT_EQ(sent.mPosition.mX, -1.0f);
    EXPECT_EQ(sent.mFront.mZ, 1.0f);
    EXPECT_EQ(sent.mTop.mY, 1.0f);
    EXPECT_EQ(listener->fTransform().fTranslation().x, 1.0f);

    tScopedDevVar off("Debug_Audio_Disable", "true");
    transform.fSetTranslation(Math::tVec3f(9.0f, 9.0f, 9.0f));
    listener->fSetAudioListener(transform, 1);
    EXPECT_EQ(listener->fTransform().fTranslation().x, 1.0f);
}

TEST_F(SoundListener, RegistersWithTheAudioSystemOnce)
{
    tAudioSystemPtr audio(new tAudioSystem);
    tSoundListenerPtr listener(new tSoundListener);
    listener->fRegisterAudioListener();
    listener->fRegisterAudioListener();
    EXPECT_EQ(audio->fListenerCount(), 1u);
    listener->fUnregisterAudioListener();
    EXPECT_EQ(audio->fListenerCount(), 0u);
    tAudioSystem::fInstance().fRelease();
}
} // namespace
} // namespace Ekr
