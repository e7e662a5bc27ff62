// The sample soldier's run, its skeleton, animations and motion map compiled from their
// sources: the run carries it 3 m a second at a run speed of 1 and twice that at 2, in between
// by the run speed (a copy of another machine's soldier catches up at 1.8: 5.4 m a second).

#include "game/anim/tSampleSource_test.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/files/tAniMapFile.hpp"
#include "engine/anim/files/tMotionMapFile.hpp"
#include "engine/anim/motionmap/tMotionMapTree.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace Gav
{
namespace
{
using namespace Ekr;
using Math::tMat3f;

class SoldierRun : public ::testing::Test, public AnimTest::tAnimDepot
{
protected:
    void SetUp() override
    {
        const std::pair<const char*, const char*> sources[] = {{"soldier.sklml", "soldier.sklb"},
                                                               {"soldier.anipk", "soldier.anib"},
                                                               {"soldier.momap", "soldier.momapb"},
                                                               {"soldier.animap", "soldier.animapb"}};
        for (const auto& [source, compiled] : sources)
        {
            const std::string text = fSampleSource(std::string("units/soldier/") + source);
            ASSERT_FALSE(text.empty()) << source;
            fWriteSource(std::string("units/soldier/") + compiled, text);
        }
        mRig = fLoad("units/soldier/soldier.sklb");
        mMoves = fLoad("units/soldier/soldier.anib");
        mMotionMap = fLoad("units/soldier/soldier.momapb");
        mAniMap = fLoad("units/soldier/soldier.animapb");
        ASSERT_TRUE(mRig->fIsLoaded() && mMoves->fIsLoaded() && mMotionMap->fIsLoaded() &&
                    mAniMap->fIsLoaded());
    }

    // How far the run carries the soldier in a second of 60 frames at a full run blend and the
    // run speed, as the soldier's logic binds its floats to the motion map's inputs of their
    // names (an input the map lacks reads nothing).
    f32 fMetresInASecond(f32 runSpeed)
    {
        tRefCounterPtr<Anim::tAnimatedSkeleton> skeleton(new Anim::tAnimatedSkeleton(mRig, nullptr));
        tRefCounterPtr<Anim::tMotionMapTree> tree(
            new Anim::tMotionMapTree(*fLoadedMotionMapFile(mMotionMap.fGetRawPtr()),
                                     *fLoadedAniMapFile(mAniMap.fGetRawPtr()), *skeleton));
        const f32 idleRun = 1.0f;
        const std::pair<const char*, const f32*> inputs[] = {{"IdleRun", &idleRun}, {"RunSpeed", &runSpeed}};
        for (const auto& [name, value] : inputs)
        {
            if (Anim::tBlendInput* input = tree->fFindBlendInput(tStringPtr(name)))
            {
                input->mValueSource = value;
            }
        }
        tMat3f placement = tMat3f::cIdentity;
        for (int frame = 0; frame < 60; ++frame)
        {
            tree->fTick(1.0f / 60.0f);
            skeleton->fAnimate(1.0f / 60.0f);
            skeleton->fApplyRefFrameDelta(placement);
        }
        tree = nullptr;
        skeleton->fShutdown();
        return placement.fTranslation().fLength();
    }

    tResourcePtr mRig;
    tResourcePtr mMoves;
    tResourcePtr mMotionMap;
    tResourcePtr mAniMap;
};

TEST_F(SoldierRun, TheRunCarriesTheSoldierThreeMetresASecondTimesItsRunSpeed)
{
    struct tCase
    {
        f32 mRunSpeed;
        f32 mMetres;
    };
    // 3 m at 1, 6 m at 2 (the sprint), linear between; below 1 the run, above 2 the sprint.
    for (const tCase& c : {tCase{1.0f, 3.0f}, tCase{1.8f, 5.4f}, tCase{1.3f, 3.9f}, tCase{2.0f, 6.0f},
                           tCase{0.5f, 3.0f}, tCase{2.5f, 6.0f}})
    {
        EXPECT_NEAR(fMetresInASecond(c.mRunSpeed), c.mMetres, 0.02f) << "at a run speed of " << c.mRunSpeed;
    }
}
} // namespace
} // namespace Gav
