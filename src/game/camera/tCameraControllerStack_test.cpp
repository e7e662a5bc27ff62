#include "game/camera/tCameraControllerStack.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
// Writes every call the stack makes into a shared log: "<name>+", "<name>-", "<name>x".
class tLoggedCamera : public Ekr::tCameraController
{
public:
    tLoggedCamera(std::string& log, char name, bool exclusive)
        : tCameraController(nullptr), mLog(log), mName(name), mExclusive(exclusive)
    {
    }
    bool fIsOverlay() override { return mFinished; }
    bool fBlocksBelow() override { return mExclusive; }
    void fOnTick(Ekr::f32) override { mLog += mName; }
    void fSetActive(bool active) override
    {
        mLog += std::string(1, mName) + (active ? "+" : "-");
        tCameraController::fSetActive(active);
    }
    void fOnRemoved() override { mLog += std::string(1, mName) + "x"; }
    bool mFinished = false;

private:
    std::string& mLog;
    char mName;
    bool mExclusive;
};
using tLoggedCameraPtr = Ekr::tRefCounterPtr<tLoggedCamera>;

TEST(CameraControllerStack, PushPopAndTheActivityWalk)
{
    std::string log;
    tCameraControllerStack stack;
    const tLoggedCameraPtr bottom(new tLoggedCamera(log, 'a', true));
    const tLoggedCameraPtr middle(new tLoggedCamera(log, 'b', false));
    const tLoggedCameraPtr top(new tLoggedCamera(log, 'c', true));
    stack.fPush(bottom.fGetRawPtr());
    stack.fPush(middle.fGetRawPtr());
    EXPECT_EQ(log, "a+b+") << "a controller that does not block leaves the one below active";
    stack.fPush(top.fGetRawPtr());
    EXPECT_EQ(log, "a+b+a-b-c+");

    // Removing and inserting the bottom: the middle stays hidden under the top, and the
    // bottom follows the middle, which does not block.
    log.clear();
    stack.fRemoveAt(0);
    EXPECT_EQ(log, "ax");
    stack.fInsert(bottom.fGetRawPtr(), 0);
    EXPECT_EQ(log, "axa+");
    EXPECT_FALSE(middle->fIsActive());

    // Popping the top wakes the middle; the bottom is active already.
    log.clear();
    stack.fPop();
    EXPECT_EQ(log, "c-cxb+");

    // An overlay top is popped in the tick that made it one.
    log.clear();
    middle->mFinished = true;
    stack.fTick(0.1f);
    EXPECT_EQ(log, "abb-bx");
    ASSERT_EQ(stack.fCount(), 1u);
    EXPECT_EQ(stack.fTop().fGetRawPtr(), bottom.fGetRawPtr());

    log.clear();
    stack.fPop();
    EXPECT_EQ(log, "a-ax");
    EXPECT_TRUE(stack.fEmpty());
    stack.fPop();
    stack.fTick(0.1f);
    EXPECT_EQ(log, "a-ax") << "an empty stack does nothing";
}

TEST(CameraControllerStack, PoppingABlockingTopWakesTheControllersDownToTheNextBlockingOne)
{
    std::string log;
    tCameraControllerStack stack;
    const tLoggedCameraPtr under(new tLoggedCamera(log, 'z', true));
    const tLoggedCameraPtr base(new tLoggedCamera(log, 'a', true));
    const tLoggedCameraPtr bottom(new tLoggedCamera(log, 'b', false));
    const tLoggedCameraPtr middle(new tLoggedCamera(log, 'c', false));
    const tLoggedCameraPtr top(new tLoggedCamera(log, 'd', true));
    for (const tLoggedCameraPtr& camera : {under, base, bottom, middle, top})
    {
        stack.fPush(camera.fGetRawPtr());
    }
    EXPECT_EQ(log, "z+z-a+b+c+a-b-c-d+");
    log.clear();
    stack.fPop();
    // From the new top down: c and b do not block, so the walk goes on to a, which blocks; z
    // below it is not touched.
    EXPECT_EQ(log, "d-dxc+b+a+");
    EXPECT_FALSE(under->fIsActive());
}

TEST(CameraControllerStack, ClearDeactivatesOnlyTheTopAndRemovesAllTopFirst)
{
    std::string log;
    tCameraControllerStack stack;
    const tLoggedCameraPtr a(new tLoggedCamera(log, 'a', false));
    const tLoggedCameraPtr b(new tLoggedCamera(log, 'b', false));
    stack.fPush(a.fGetRawPtr());
    stack.fPush(b.fGetRawPtr());
    log.clear();
    stack.fClear();
    EXPECT_EQ(log, "b-bxax");
    EXPECT_TRUE(stack.fEmpty());
    EXPECT_TRUE(a->fIsActive()) << "only the top is deactivated";
}
} // namespace
} // namespace Gav
