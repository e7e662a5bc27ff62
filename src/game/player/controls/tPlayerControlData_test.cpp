#include "game/player/controls/tPlayerControlData.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
// A controller that answers for one of two classes and writes what the stack tells it.
class tProbeCamera : public Ekr::tCameraController
{
public:
    static Ekr::u32 fClassId() noexcept
    {
        static const Ekr::u32 id = fNewClassId();
        return id;
    }
    explicit tProbeCamera(bool probe, std::vector<const tProbeCamera*>* removed = nullptr)
        : tCameraController(nullptr), mProbe(probe), mRemoved(removed)
    {
    }
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override
    {
        return mProbe && classId == fClassId() ? this : tCameraController::fQueryDerived(classId);
    }
    void fOnTick(Ekr::f32) override {}
    void fOnRemoved() override
    {
        if (mRemoved != nullptr)
        {
            mRemoved->push_back(this);
        }
    }

private:
    bool mProbe;
    std::vector<const tProbeCamera*>* mRemoved;
};

TEST(PlayerControlData, ANewHolderHasNoCamerasNoUserAndNoSaveDevice)
{
    const tPlayerControlDataPtr data(new tPlayerControlData);
    EXPECT_TRUE(data->mCameraStack.fEmpty());
    EXPECT_FALSE(data->mUser);
    EXPECT_EQ(data->mSelectedUnit.fGetEntity(), nullptr);
    EXPECT_EQ(data->mSaveDevice.mDeviceId, tPlayerControlData::cNoDevice);
    EXPECT_EQ(data->mSaveDevice.mSpaceRequired, 0x600000u);
    EXPECT_EQ(data->mGrantingRewards, 0u);
    EXPECT_EQ(data->mFocusCount, 0u);
    EXPECT_EQ(data->mFocusQueue[9].mDuration, 3.0f);
}

TEST(PlayerControlData, CamerasOfAClassAreFoundFromTheTopAndRemovedInOrder)
{
    std::vector<const tProbeCamera*> removed;
    tCameraControllerStack stack;
    const Ekr::u32 probe = tProbeCamera::fClassId();
    EXPECT_EQ(tPlayerControlData::fTopCameraIndexOfClass(stack, probe), -1);

    const Ekr::tRefCounterPtr<tProbeCamera> a(new tProbeCamera(false, &removed));
    const Ekr::tRefCounterPtr<tProbeCamera> b(new tProbeCamera(true, &removed));
    const Ekr::tRefCounterPtr<tProbeCamera> c(new tProbeCamera(false, &removed));
    stack.fPush(a.fGetRawPtr());
    stack.fPush(c.fGetRawPtr());
    EXPECT_FALSE(tPlayerControlData::fRemoveCamerasOfClass(stack, probe));
    ASSERT_EQ(stack.fCount(), 2u);
    EXPECT_EQ(stack[0], a.fGetRawPtr());
    EXPECT_EQ(stack[1], c.fGetRawPtr());
    EXPECT_TRUE(removed.empty());

    const Ekr::tRefCounterPtr<tProbeCamera> d(new tProbeCamera(true, &removed));
    stack.fInsert(b.fGetRawPtr(), 1);
    stack.fPush(d.fGetRawPtr());
    EXPECT_EQ(tPlayerControlData::fTopCameraIndexOfClass(stack, probe), 3) << "the upper of two";
    EXPECT_EQ(tPlayerControlData::fTopCameraIndexOfClass(stack, Ekr::tCameraController::fClassId()), 3);

    EXPECT_TRUE(tPlayerControlData::fRemoveCamerasOfClass(stack, probe));
    ASSERT_EQ(stack.fCount(), 2u);
    EXPECT_EQ(stack[0], a.fGetRawPtr());
    EXPECT_EQ(stack[1], c.fGetRawPtr());
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_TRUE(c->fIsActive()) << "the top is active again";
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// A service delegate subscribed twice to one source hears it once; torn down, it leaves both of
// the two sources it was subscribed to.
TEST(PlayerControlDataDelegates, ASecondSubscriptionIsIgnoredAndTeardownLeavesEverySource)
{
    const tPlayerControlDataPtr control(new tPlayerControlData);
    tPlayerControlData::tUserListener& delegate = control->mServiceDelegates[0];
    Ekr::u32 heard = 0;
    delegate.fBind(&heard, [](void* counter, Ekr::tUser*) { ++*static_cast<Ekr::u32*>(counter); });
    Ekr::tCallbackEvent<Ekr::tUser*> first;
    Ekr::tCallbackEvent<Ekr::tUser*> second;
    first.fConnect(&delegate);
    first.fConnect(&delegate);
    second.fConnect(&delegate);
    first.fFire(nullptr);
    EXPECT_EQ(heard, 1u);
    EXPECT_EQ(delegate.mEvents.fCount(), 2u);
    delegate.fDisconnectAll();
    EXPECT_EQ(first.mListeners.fCount(), 0u);
    EXPECT_EQ(second.mListeners.fCount(), 0u);
    EXPECT_EQ(delegate.mEvents.fCount(), 0u);
    second.fFire(nullptr);
    EXPECT_EQ(heard, 1u);
}
} // namespace
} // namespace Gav
