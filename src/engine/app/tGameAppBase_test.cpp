#include "engine/app/tGameAppBase.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
class tTestGameApp : public tGameAppBase
{
public:
    tTestGameApp() { fSceneGraphRef() = new tSceneGraph(); }
    ~tTestGameApp() override { fSceneGraphRef().fRelease(); }
    void fConfigureApp(tApplicationInfo&, s32&) override {}
    void fMainPackage() override {}
    void fTickWorld(f32 time) override { mWorldTime = time; }
    // A screen whose capture flag is set records every frame.
    void fSetCapturing(bool capturing)
    {
        fScreen() = new Gfx::tScreen(nullptr, fSceneGraph(), Gfx::tScreenCreateOpts());
        fScreen()->fSetCapturing(capturing);
    }

    f32 mWorldTime = 0.0f;
};

// What the scene graph and the game's world are advanced by for a frame of a given length.
TEST(tGameAppBase, FrameTimeIsClampedScaledAndFixedWhileCapturing)
{
    struct tCase
    {
        const char* mFactor;
        bool mCapturing;
        f32 mFrame;
        f32 mExpected;
    };
    const tCase cases[] = {
        {"1", false, 0.25f, 1.0f / 12.0f}, {"0.5", false, 0.25f, (1.0f / 12.0f) * 0.5f},
        {"1", false, 0.02f, 0.02f},        {"1", true, 0.25f, 1.0f / 30.0f},
        {"1", true, 0.01f, 1.0f / 30.0f},
    };
    for (const tCase& test : cases)
    {
        tScopedDevVar factor("Debug_Time_Factor", test.mFactor);
        tTestGameApp app;
        app.fSetCapturing(test.mCapturing);
        app.fStep(test.mFrame);
        SCOPED_TRACE(testing::Message() << "frame " << test.mFrame << " factor " << test.mFactor);
        EXPECT_EQ(app.fSceneGraph()->fFrameTime(), test.mExpected);
        EXPECT_EQ(app.mWorldTime, test.mExpected);
    }
    EXPECT_EQ(1.0f / 12.0f, 0.083333336f);
    EXPECT_EQ(1.0f / 30.0f, 0.033333335f);

    // An inactive world is not advanced.
    tTestGameApp app;
    app.fSetWorldActive(false);
    app.fStep(0.02f);
    EXPECT_EQ(app.fSceneGraph()->fFrameTime(), 0.0f);
    EXPECT_EQ(app.mWorldTime, 0.0f);
}

TEST(tGameAppBase, WarningLinesAreGatheredAgedAndBounded)
{
    tTestGameApp app;
    fLogRaw(-1, "not a warning\n");
    for (int i = 0; i < 3; ++i)
    {
        fLogRaw(-1, "WARNING: disk slow\r\n");
    }
    fLogRaw(-1, "WARNING: other\n");
    tGrowableArray<tWarningEntry> warnings = app.fWarnings();
    ASSERT_EQ(warnings.fCount(), 2u);
    EXPECT_EQ(warnings[0].mText, "WARNING: disk slow");
    EXPECT_EQ(warnings[0].mRepeat, 3u);
    EXPECT_EQ(warnings[1].mRepeat, 1u);

    // Entries past their time go, oldest first, but the last five always stay.
    for (int i = 0; i < 4; ++i)
    {
        fLogRaw(-1, "WARNING: %d\n", i);
    }
    app.fStep(0.05f);
    app.fStep(0.05f);
    EXPECT_EQ(app.fWarnings().fCount(), 6u);
    for (int frame = 0; frame < 20; ++frame)
    {
        app.fStep(0.05f);
    }
    warnings = app.fWarnings();
    ASSERT_EQ(warnings.fCount(), 5u);
    EXPECT_EQ(warnings[0].mText, "WARNING: other");

    {
        tScopedDevVar off("Debug_Warn_Enable", "false");
        fLogRaw(-1, "WARNING: ignored\n");
    }
    EXPECT_EQ(app.fWarnings().fCount(), 5u);
}

TEST(tGameAppBase, TheOldestWarningGoesPastTheLimitAtTheNextFrame)
{
    tTestGameApp app;
    for (u32 i = 0; i <= tGameAppBase::cMaxWarnings; ++i)
    {
        fLogRaw(-1, "WARNING %u\n", i);
    }
    EXPECT_EQ(app.fWarnings().fCount(), 1025u);
    app.fStep(0.0001f);
    const tGrowableArray<tWarningEntry> warnings = app.fWarnings();
    ASSERT_EQ(warnings.fCount(), 1024u);
    EXPECT_EQ(warnings[0].mText, "WARNING 1");
}
} // namespace
} // namespace Ekr
