#include "engine/app/tLoadLevelState.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
class tFadeApp : public tGameAppBase
{
public:
    tFadeApp() { fSceneGraphRef() = new tSceneGraph(); }
    ~tFadeApp() override { fSceneGraphRef().fRelease(); }
    void fConfigureApp(tApplicationInfo&, s32&) override {}
    void fMainPackage() override {}
};

// Each hook notes the frame it ran in.
class tCountingLoad : public tLoadLevelState
{
public:
    tCountingLoad(tGameAppBase& app, const u32& frame)
        : tLoadLevelState(app, tFilePathPtr("a.ekrml"), 3), mFrame(frame)
    {
    }

    struct tCall
    {
        std::string mName;
        u32 mFrame;
    };
    std::vector<tCall> mCalls;
    bool mMayFinish = true;

protected:
    void fNote(const char* name) { mCalls.push_back({name, mFrame}); }
    void fUnloadCurrentLevel() override { fNote("unload"); }
    void fLoadNextStep() override { fNote("step"); }
    void fOnPreStartLevel() override { fNote("start"); }
    void fOnFinished() override { fNote("finished"); }
    bool fCanFinish() override { return mMayFinish; }

private:
    const u32& mFrame;
};

// Frames of 1/16 s (exact in binary), three steps that load at once; the hand-over frames are
// worked out from the machine's rules. A fade is over once its script says so or its time has
// passed. Fades of 1 s that the script holds: the first (asked at 0) lets frame 17 show the load
// screen and fade in (to 33/16); frame 18 unloads and runs step 0, 19 and 20 steps 1 and 2, 21
// starts the level; frames 34 on see the fade-in over, the tenth of them (43) fades to black (to
// 59/16) and frame 60 hands over. With a script that says the fades are over (as a missing one
// does) every fade ends at once: frame 1 shows, 2 to 5 load and start, 6 to 14 count, 15 fades and
// 16 hands over. Held by the finishing wait until frame 70, frames 71 to 79 count and 80 fades:
// the hand-over comes at 81 when fades end at once, at 97 when they take their second.
TEST(tLoadLevelState, PhasesFollowTheFadesTheStepsAndTenFramesAfterTheStart)
{
    struct tCase
    {
        bool mFadeScript;
        bool mHeld;
        std::vector<u32> mFrames;
    };
    const tCase cases[] = {
        {true, false, {18, 18, 19, 20, 21, 60}},
        {true, true, {18, 18, 19, 20, 21, 97}},
        {false, false, {2, 2, 3, 4, 5, 16}},
        {false, true, {2, 2, 3, 4, 5, 81}},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "fade script " << test.mFadeScript << ", held " << test.mHeld);
        tFadeApp app;
        ASSERT_TRUE(tScriptVm::fInstance().fCompileAndRun(
            test.mFadeScript ? "function BlackCanvasFullAlpha() { return false; }"
                               "function BlackCanvasZeroAlpha() { return false; }"
                             : "function BlackCanvasFullAlpha() { return true; }"
                               "function BlackCanvasZeroAlpha() { return true; }",
            "fades.nut"));
        u32 frame = 0;
        const tRefCounterPtr<tCountingLoad> load(new tCountingLoad(app, frame));
        load->mMayFinish = !test.mHeld;
        app.fFadeToBlack(1.0f);
        app.fSetNextState(load.fGetRawPtr());
        for (frame = 1; frame <= 120 && load->fPhase() != tLoadLevelState::cPhaseDone; ++frame)
        {
            ASSERT_TRUE(app.fPreTick(1.0f / 16.0f));
            app.fTickStates();
            if (test.mHeld && frame == 70)
            {
                // Held in the loading phase with the level started; the wait ends here.
                EXPECT_EQ(load->fPhase(), tLoadLevelState::cPhaseLoading);
                EXPECT_EQ(load->fCounter(), 4u);
                load->mMayFinish = true;
            }
        }
        std::vector<std::string> names;
        std::vector<u32> frames;
        for (const tCountingLoad::tCall& call : load->mCalls)
        {
            names.push_back(call.mName);
            frames.push_back(call.mFrame);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"unload", "step", "step", "step", "start", "finished"}));
        EXPECT_EQ(frames, test.mFrames);
        EXPECT_TRUE(load->fIsFinished());
    }
    // The fades are left as a missing script leaves them: over.
    ASSERT_TRUE(tScriptVm::fInstance().fCompileAndRun("function BlackCanvasFullAlpha() { return true; }"
                                                      "function BlackCanvasZeroAlpha() { return true; }",
                                                      "fades.nut"));
}
} // namespace
} // namespace Ekr
