/*
 * Checks the stack by the order of its calls: probe controllers write a mark into one shared log
 * for each call, and the tests compare the log with the expected sequence. fTakeLog empties the
 * log as it returns it, so an expectation covers just the calls since the previous one. The
 * fixture holds its own reference to every probe it makes, so a probe can be inspected or pushed
 * again after the stack has let it go.
 */
#include "engine/camera/tCameraControllerStack.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// Writes what the stack tells it into a shared log: "name+" activated, "name-" deactivated,
// "name~" removed, "name." ticked.
class tProbe : public tCameraController
{
public:
    tProbe(std::string name, bool exclusive, std::vector<std::string>& log)
        : tCameraController(nullptr), mName(std::move(name)), mExclusive(exclusive), mLog(log)
    {
    }
    static Rtti::tClassId fClassId() noexcept
    {
        static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
        return id;
    }
    tCameraController* fQueryDerived(Rtti::tClassId id) override
    {
        return id == fClassId() ? this : tCameraController::fQueryDerived(id);
    }
    bool fIsExclusive() const override { return mExclusive; }
    bool fIsFinished() const override { return mFinished; }
    void fOnTick(f32) override { mLog.push_back(mName + "."); }
    void fSetActive(bool active) override
    {
        // Logged on every call, even one that changes nothing, so a needless call by the stack
        // would show up as an extra entry.
        mLog.push_back(mName + (active ? "+" : "-"));
        tCameraController::fSetActive(active);
    }
    void fOnRemoved() override { mLog.push_back(mName + "~"); }

    std::string mName;
    bool mExclusive;
    bool mFinished = false;
    std::vector<std::string>& mLog;
};

// Has no class id of its own, so it answers to the base class's id but not to the probe's.
class tOther : public tCameraController
{
public:
    tOther() : tCameraController(nullptr) {}
    void fOnTick(f32) override {}
};

class CameraControllerStack : public ::testing::Test
{
protected:
    tProbe* fMake(const char* name, bool exclusive)
    {
        mHeld.push_back(tRefCounterPtr<tProbe>(new tProbe(name, exclusive, mLog)));
        return mHeld.back().fGetRawPtr();
    }
    std::vector<std::string> fTakeLog() { return std::exchange(mLog, {}); }

    std::vector<std::string> mLog;
    std::vector<tRefCounterPtr<tProbe>> mHeld;
    // Declared last and so destroyed first: its destructor still calls the probes, which write
    // into the log, and both must be alive then.
    tCameraControllerStack mStack;
};

using tLog = std::vector<std::string>;

TEST_F(CameraControllerStack, PushAndPopFollowExclusivity)
{
    tProbe* bottom = fMake("B", true);
    tProbe* middle = fMake("M", false);
    tProbe* top = fMake("T", true);
    mStack.fPush(bottom);
    mStack.fPush(middle);
    EXPECT_EQ(fTakeLog(), (tLog{"B+", "M+"})) << "a non-exclusive controller leaves the one below";
    mStack.fPush(top);
    EXPECT_EQ(fTakeLog(), (tLog{"B-", "M-", "T+"}));
    mStack.fPop();
    EXPECT_EQ(fTakeLog(), (tLog{"T-", "T~", "M+", "B+"})) << "down to the first exclusive one";
    mStack.fPop();
    mStack.fPop();
    EXPECT_EQ(fTakeLog(), (tLog{"M-", "M~", "B-", "B~"}));
    // The stack is empty by now, so this pop must do nothing.
    mStack.fPop();
    EXPECT_EQ(mStack.fCount(), 0u);
    EXPECT_TRUE(fTakeLog().empty());
}

TEST_F(CameraControllerStack, InsertAndRemoveWalkTheActivityFromTheTop)
{
    tProbe* bottom = fMake("B", true);
    tProbe* middle = fMake("M", false);
    tProbe* top = fMake("T", true);
    mStack.fPush(bottom);
    mStack.fPush(top);
    fTakeLog();
    // Index 1 of two entries lies between B and T.
    mStack.fInsert(middle, 1);
    EXPECT_TRUE(fTakeLog().empty()) << "below an exclusive top: stays inactive, no call";
    EXPECT_FALSE(middle->fIsActive());
    mStack.fRemoveAt(2);
    EXPECT_EQ(fTakeLog(), (tLog{"T-", "T~", "M+", "B+"}));
    mStack.fRemoveAt(5);
    EXPECT_TRUE(fTakeLog().empty());
    // T was let go above but lives on through the fixture's reference.
    mStack.fInsert(top, 7);
    EXPECT_EQ(fTakeLog(), (tLog{"B-", "M-", "T+"})) << "past the top is a push";
    // B is already inactive under T, so it is told of its removal without a deactivation first.
    mStack.fRemoveAt(0);
    EXPECT_EQ(fTakeLog(), (tLog{"B~"}));
    mStack.fClear();
    EXPECT_EQ(fTakeLog(), (tLog{"T-", "T~", "M~"})) << "only the top is deactivated";
}

TEST_F(CameraControllerStack, TickRunsEveryControllerAndPopsAFinishedTop)
{
    tProbe* bottom = fMake("B", true);
    tProbe* top = fMake("T", true);
    mStack.fPush(bottom);
    mStack.fPush(top);
    fTakeLog();
    bottom->mFinished = true;
    mStack.fTick(0.1f);
    EXPECT_EQ(fTakeLog(), (tLog{"B.", "T."})) << "only the top's end counts";
    top->mFinished = true;
    // B has reported itself finished since the earlier tick, yet stays: the top is asked once per
    // tick, before B becomes the top.
    mStack.fTick(0.1f);
    EXPECT_EQ(fTakeLog(), (tLog{"B.", "T.", "T-", "T~", "B+"}));
    EXPECT_EQ(mStack.fTop(), bottom);
}

TEST_F(CameraControllerStack, FindsTheTopmostControllerOfAClass)
{
    EXPECT_EQ(mStack.fTopIndexOfClass(tProbe::fClassId()), -1);
    mStack.fPush(fMake("A", false));
    mStack.fPush(fMake("B", false));
    mStack.fPush(new tOther());
    EXPECT_EQ(mStack.fTopIndexOfClass(tProbe::fClassId()), 1);
    EXPECT_EQ(mStack.fTopIndexOfClass(tCameraController::fClassId()), 2) << "every controller is one";
    EXPECT_EQ(fCameraCast<tProbe>(mStack.fTop()), nullptr);
    EXPECT_EQ(fCameraCast<tProbe>(mStack.fAt(1)), mHeld[1].fGetRawPtr());
}
} // namespace
} // namespace Ekr
