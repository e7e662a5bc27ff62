#include "engine/audio/tSoundListener.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "platform/sound/SoundEngine.hpp"
#include "platform/sound/SoundTestSupport_test.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Ekr
{
namespace
{
namespace Sound = Platform::Sound;
namespace Probe = Platform::Sound::Test;

// A zone that counts, in one shared record, each listener that made it current again.
struct tReentries
{
    std::vector<std::pair<int, const tAudioListener*>> mMade;
};
class tRecordingZone : public tAudioZone
{
public:
    tRecordingZone(int name, tReentries& record) : mName(name), mRecord(record) {}
    void fReenter(tAudioListener& listener) override { mRecord.mMade.emplace_back(mName, &listener); }

private:
    int mName;
    tReentries& mRecord;
};

class SoundListener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Probe::fReset();
        ASSERT_TRUE(Sound::Testing::fStartForTests(&mIo));
    }
    void TearDown() override { Probe::fReset(); }

    Sound::Testing::tMemoryIo mIo;
    tReentries mRecord;
};

// Entering A, then B, then leaving B makes A current again; a zone not on the stack, or below the
// newest, leaves without making any current; a push makes nothing current.
TEST_F(SoundListener, LeavingTheCurrentZoneReentersTheOneBelow)
{
    tSoundListenerPtr listener(new tSoundListener);
    tAudioZonePtr a(new tRecordingZone(1, mRecord));
    tAudioZonePtr b(new tRecordingZone(2, mRecord));
    tAudioZonePtr absent(new tRecordingZone(3, mRecord));
    listener->fPushAudioZone(a.fGetRawPtr());
    listener->fPushAudioZone(b.fGetRawPtr());
    EXPECT_TRUE(mRecord.mMade.empty());
    EXPECT_EQ(listener->fRemoveAudioZone(absent.fGetRawPtr()), -1);
    EXPECT_EQ(listener->fZones().fCount(), 2u);
    EXPECT_EQ(listener->fRemoveAudioZone(b.fGetRawPtr()), 0);
    using tMade = std::vector<std::pair<int, const tAudioListener*>>;
    EXPECT_EQ(mRecord.mMade, (tMade{{1, listener.fGetRawPtr()}}));
    // A zone below the current one leaves quietly; so does the last one.
    listener->fPushAudioZone(b.fGetRawPtr());
    EXPECT_EQ(listener->fRemoveAudioZone(a.fGetRawPtr()), 1);
    EXPECT_EQ(listener->fRemoveAudioZone(b.fGetRawPtr()), 1);
    EXPECT_EQ(mRecord.mMade.size(), 1u);
    listener->fPushAudioZone(b.fGetRawPtr());
    listener->fClearAudioZones();
    EXPECT_EQ(listener->fZones().fCount(), 0u);
    EXPECT_EQ(b->fRefCount(), 1);
}

// Zones walk the audio system's listeners as they are entered and left, each at most once on a
// stack; each listener leaving the newest zone makes the one below current for itself.
TEST_F(SoundListener, ZonesEnterAndLeaveEveryListener)
{
    tAudioSystemPtr audio(new tAudioSystem);
    tSoundListenerPtr first(new tSoundListener);
    tSoundListenerPtr second(new tSoundListener);
    first->fRegisterAudioListener();
    second->fRegisterAudioListener();
    tAudioZonePtr a(new tRecordingZone(1, mRecord));
    tAudioZonePtr b(new tRecordingZone(2, mRecord));
    a->fEnter();
    a->fEnter();
    b->fEnter();
    b->fLeave();
    using tMade = std::vector<std::pair<int, const tAudioListener*>>;
    EXPECT_EQ(mRecord.mMade, (tMade{{1, first.fGetRawPtr()}, {1, second.fGetRawPtr()}}));
    for (const tSoundListenerPtr& listener : {first, second})
    {
        ASSERT_EQ(listener->fZones().fCount(), 1u) << "entered once";
        EXPECT_EQ(listener->fZones()[0], a);
    }

    // Leaving a zone below the current one, or one never entered, makes none current.
    b->fEnter();
    mRecord.mMade.clear();
    a->fLeave();
    tAudioZonePtr(new tRecordingZone(3, mRecord))->fLeave();
    EXPECT_TRUE(mRecord.mMade.empty());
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
