/*
 * Tests the overlay's text, placement and one-shot dumps, then the build-stamp reload and the
 * frame-time panel. The overlay tests set dev variables through tScopedDevVar and compare complete
 * strings, so a changed space or line feed in the output fails them. The reload and panel tests
 * replace time and background work with values the test controls: elapsed time is passed to fTick,
 * jobs are queued until fRunJobs, and the panel reads a clock driven by gPanelSeconds. No test has
 * to wait for real time to pass.
 */
#include "engine/app/tStatsOverlay.hpp"

#include "engine/app/tBuildStampReload.hpp"
#include "engine/app/tFrameTimePanel.hpp"
#include "engine/app/tGameAppBase.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/ui/tFuiSystem.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
tWarningEntry fOverlayWarning(const char* text, u32 repeat)
{
    tWarningEntry entry;
    entry.mText = text;
    entry.mRepeat = repeat;
    return entry;
}

TEST(StatsOverlay, WarningLinesShowTheOldestFiveWithTheirRepeats)
{
    tGrowableArray<tWarningEntry> warnings;
    warnings.fPushBack(fOverlayWarning("WARNING: a", 4));
    warnings.fPushBack(fOverlayWarning("WARNING: b", 1));
    // A repeat count of 1 adds no suffix; only the entry that arrived four times gets one.
    EXPECT_EQ(tStatsOverlay::fWarningText(warnings), "WARNING: a(SPAM x4)\nWARNING: b\n");
    // Four more entries make six, one over the limit, so the newest, "f", must be missing from the
    // next text.
    for (const char* text : {"c", "d", "e", "f"})
    {
        warnings.fPushBack(fOverlayWarning(text, 1));
    }
    EXPECT_EQ(tStatsOverlay::fWarningText(warnings), "WARNING: a(SPAM x4)\nWARNING: b\nc\nd\ne\n");
    EXPECT_EQ(tStatsOverlay::fWarningText({}), "");
}

// The screen's counts reach the graphics lines: triangles are those of triangle lists and
// strips (lines are none), batches the draw runs and draws the draw calls, the world's as the
// main figures, the shadow maps' after them, the screen-space layer's triangles last.
TEST(StatsOverlay, TheScreensDrawCountsFillTheGraphicsLines)
{
    Gfx::tRenderStats world;
    world.mRuns = 6;
    world.mInstances = 8;
    // The four counters get different values so that the sum shows which of them were counted. The
    // expected 1,000,009 is 1000000 + 9, so the 14 and the 3 at the last two indices must stay
    // out.
    world.mPrimitives[0] = 1000000;
    world.mPrimitives[1] = 9;
    world.mPrimitives[2] = 14;
    world.mPrimitives[3] = 3;
    Gfx::tRenderStats shadows;
    shadows.mRuns = 1234;
    shadows.mInstances = 2345;
    shadows.mPrimitives[0] = 6;
    Gfx::tRenderStats screenSpace;
    screenSpace.mRuns = 1;
    screenSpace.mInstances = 1;
    screenSpace.mPrimitives[1] = 2;
    // The 40 must not reach the text: the screen figure expected below is only the 2 at index 1.
    screenSpace.mPrimitives[2] = 40;
    tStatsFigures figures;
    tStatsOverlay::fTakeRenderCounts(figures, world, shadows, screenSpace);
    // With the three other groups off, the text consists of the graphics lines alone and can be
    // compared whole.
    tScopedDevVar ents("Debug_Stats_RenderEnts", "false");
    tScopedDevVar memory("Debug_Stats_RenderMemory", "false");
    tScopedDevVar times("Debug_Stats_RenderGameTimes", "false");
    EXPECT_EQ(tStatsOverlay::fStatsText(figures), "tris = 1,000,009 (+ 6 shadows, 2 screen)\n"
                                                  "batches = 6 (+ 1,234 shadows) \n"
                                                  "draws = 8 (+ 2,345 shadows) \n");
}

TEST(StatsOverlay, TheStatisticsTextShowsTheSwitchedOnGroups)
{
    tStatsFigures figures;
    figures.mLiveLogics = 3;
    figures.mTotalLogics = 5;
    figures.mLiveEntities = 2;
    figures.mTotalEntities = 4;
    figures.mGoals = 1;
    figures.mTriangles = 1234567;
    figures.mShadowTriangles = 1000;
    figures.mScreenTriangles = 12;
    figures.mBatches = 1500;
    figures.mShadowBatches = 2500;
    figures.mDraws = 7;
    // The megabyte values are exact in binary, so their six printed decimals carry no rounding
    // noise.
    figures.mResourceMB[0] = 1.5f;
    figures.mResourceMB[1] = 64.0f;
    figures.mResourceMB[2] = 10.25f;
    figures.mMainMB[0] = 2.25f;
    figures.mMainMB[1] = 128.0f;
    figures.mMainMB[2] = 100.0f;
    figures.mGroundCoverMB = 0.5f;
    // The two times cover both directions of rounding: 125.6 goes up to 126 seconds, shown as
    // 2:06, and 59.4 goes down to 0:59.
    figures.mGameTime = 125.6f;
    figures.mUnpausedTime = 59.4f;
    figures.mLoadTime = 3.5f;
    // mShadowDraws was left at its default, which is why the last line expects 0 shadows.
    const std::string gfx = "tris = 1,234,567 (+ 1,000 shadows, 12 screen)\n"
                            "batches = 1500 (+ 2,500 shadows) \n"
                            "draws = 7 (+ 0 shadows) \n";
    const std::string times = "time = 2:06\nunpaused time = 0:59\nload = 3.500000 s\n";
    EXPECT_EQ(tStatsOverlay::fStatsText(figures), "logics = 3 / 5\nents = 2 / 4\ngoals = 1\n" + gfx +
                                                      "memory = 3.75 (free: 0.00)\n"
                                                      "   mem abyss = 0.00\n"
                                                      "   res = 1.500000/64.000000, 10.250000MB contig\n"
                                                      "   main = 2.250000/128.000000, 100.000000MB contig\n"
                                                      "   audio = 0.00\n"
                                                      "   sqrat = 0.00\n"
                                                      "   gc = 0.50\n" +
                                                      times);
    // Switching off the first and third groups shows that the remaining two close up without a
    // gap.
    tScopedDevVar ents("Debug_Stats_RenderEnts", "false");
    tScopedDevVar memory("Debug_Stats_RenderMemory", "false");
    EXPECT_EQ(tStatsOverlay::fStatsText(figures), gfx + times);
}

// A heap whose usage text is two known lines, or a text larger than the statistics text.
class tOverlayPoolHeap : public tHeap
{
public:
    // The filler is the number of extra characters after the two known lines; 0 leaves just those
    // lines.
    explicit tOverlayPoolHeap(u32 filler = 0) : tHeap("tOverlayPoolHeap"), mFiller(filler) {}
    // The allocation methods are stubs that hand out nothing, because the tests use this heap only
    // for its usage report.
    void* fDoAlloc(u32, const tAllocStamp&) override { return nullptr; }
    void* fRealloc(void*, u32, const tAllocStamp&) override { return nullptr; }
    void fDoFree(void*) override {}
    u32 fGetAllocSize(void*) override { return 0; }
    void fDumpUsage(tFixedString& text) override
    {
        text.fAppend("Pool[___8,  512] pages: __10 objs: ______20  waste: 40800 bytes\n");
        text.fAppend("Total pool usage: 0.04MB\n");
        // The filler is appended one character at a time, so a long report fills the fixed text
        // gradually and the known lines stay at its front.
        for (u32 i = 0; i < mFiller; ++i)
        {
            text.fAppend("x");
        }
    }

private:
    u32 mFiller;
};

TEST(StatsOverlay, TailAddsPoolLinesBuildInfoDepotAndFlashUiLines)
{
    tOverlayPoolHeap heap;
    tResourceDepot depot;
    const tFuiSystem& ui = tFuiSystem::fInstance();
    const std::string pool = "Pool[___8,  512] pages: __10 objs: ______20  waste: 40800 bytes\n"
                             "Total pool usage: 0.04MB\n";
    const std::string depotLine =
        "tResourceDepot loading 0 resources... { 0 of 0, 0 of 0, 0 of 0, 0 of 0, 0 of 0 }\n";
    // The Flash UI's own lines (their figures are its report's); here only their place is shown.
    tFixedStringN<512> report;
    // The report is taken before the loop changes "Debug_Stats_RenderFui", so it holds the lines
    // that the cases with that variable on expect.
    ui.fReportMemory(report);
    const std::string fuiLines(report.fView());
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // check. It also stops the test if the report is empty, since the cases below would then prove
    // nothing about its place.
    ASSERT_EQ(fuiLines.rfind("FUI = \n   Render Targets = ", 0), 0u) << fuiLines;
    struct tCase
    {
        const char* mPooled;
        const char* mDepotLine;
        const char* mFui;
        std::string mExpected;
    };
    // The cases switch the pool, depot and Flash UI lines separately; the build line has no switch
    // and appears in each expected text.
    const tCase cases[] = {
        {"false", "true", "false", "figures\nbuild 7\n" + depotLine},
        {"true", "true", "false", "figures\n" + pool + "build 7\n" + depotLine},
        {"true", "false", "false", "figures\n" + pool + "build 7\n"},
        {"false", "true", "true", "figures\nbuild 7\n" + depotLine + fuiLines},
        {"false", "false", "true", "figures\nbuild 7\n" + fuiLines},
    };
    for (const tCase& c : cases)
    {
        tScopedDevVar pooled("Debug_Memory_DisplayMainMemPooled", c.mPooled);
        tScopedDevVar resources("Debug_Stats_RenderResources", c.mDepotLine);
        tScopedDevVar fui("Debug_Stats_RenderFui", c.mFui);
        std::string text = "figures\n";
        tStatsOverlay::fAppendTail(text, heap, "build 7\n", depot, ui);
        EXPECT_EQ(text, c.mExpected) << c.mPooled << " " << c.mDepotLine << " " << c.mFui;
    }

    // However long the heap's report, the whole text keeps within its 8192 bytes with the end.
    tOverlayPoolHeap bigHeap(9000);
    tScopedDevVar pooled("Debug_Memory_DisplayMainMemPooled", "true");
    std::string text = "figures\n";
    tStatsOverlay::fAppendTail(text, bigHeap, "build 7\n", depot, ui);
    EXPECT_EQ(text.size(), 8191u);
    EXPECT_EQ(text.compare(0, 8 + pool.size(), "figures\n" + pool), 0);
}

TEST(StatsOverlay, PlacementAndVisibility)
{
    // This must come before the scoped variable below, as it checks the default value.
    EXPECT_FALSE(tStatsOverlay::fVisible(false)) << "off by default";
    tScopedDevVar render("Debug_Stats_Render", "true");
    EXPECT_TRUE(tStatsOverlay::fVisible(false));
    EXPECT_FALSE(tStatsOverlay::fVisible(true)) << "not while capturing";
    // The 30 is the safe area's 10 plus the default position of 20, and the open menu adds 300 to
    // it.
    EXPECT_EQ(tStatsOverlay::fOverlayX(10.0f, false), 30.0f);
    EXPECT_EQ(tStatsOverlay::fOverlayX(10.0f, true), 330.0f) << "an open dev menu pushes it right";
    EXPECT_EQ(tStatsOverlay::fOverlayY(720.0f, 100.0f, 200.0f), 210.0f);
    EXPECT_EQ(tStatsOverlay::fWarningY(66.0f), 600.0f);
    const Math::tVec4f colour = tStatsOverlay::fTextColour();
    EXPECT_EQ(colour.x, 0.75f);
    EXPECT_EQ(colour.z, 1.0f);
    EXPECT_EQ(colour.w, 0.75f);
}

// Kept outside the test because the handler is a plain function pointer: only a lambda without
// captures converts to one, so it can't reach a local vector.
std::vector<std::string> sDumps;

TEST(StatsOverlay, DumpRequestsAreOneShots)
{
    sDumps.clear();
    tStatsOverlay::fSetMemoryDumpHandler([](const char* title) { sDumps.emplace_back(title); });
    // The two requests overlap: the second asks for all dumps, including the textures and meshes
    // of the first. Each title must still arrive once.
    tScopedDevVar meshes("Debug_Memory_DumpMeshesAndTextures", "true");
    tScopedDevVar resources("Debug_Memory_DumpResources", "true");
    tStatsOverlay::fResetOneShots();
    // The second call stands for the next frame and must add nothing, since the first has cleared
    // the requests.
    tStatsOverlay::fResetOneShots();
    // Null brings back the logging handler before the checks, so later tests don't write into
    // sDumps.
    tStatsOverlay::fSetMemoryDumpHandler(nullptr);
    EXPECT_EQ(sDumps, (std::vector<std::string>{"Scene graph files", "Textures", "Meshes", "Anim Packs"}))
        << "each dump runs once";
    // The values are read through the dev menu, which shows that a request also looks cleared
    // there. Two of these variables were never set and must simply remain false.
    for (const char* name : {"Debug_Memory_DumpMeshesAndTextures", "Debug_Memory_DumpResources",
                             "Debug_Memory_DumpSceneGraphs", "Debug_Memory_DumpAnims"})
    {
        std::string value;
        tDevMenu::fInstance().fFindVariable(name)->fValueText(value, 0);
        EXPECT_EQ(value, "false") << name;
    }
}

// Build stamp ---------------------------------------------------------------------------------------

class BuildStamp : public ::testing::Test, public tTempFolder
{
protected:
    // Jobs run when the test says so.
    tBuildStampReload mReload{"zzz.buildstamp",
                              [this](tBuildStampReload::tJob job) { mJobs.push_back(job); }};
    // Constructed after mReload, whose callback pushes into it, so the callback may run only once
    // the fixture is complete.
    std::vector<tBuildStampReload::tJob> mJobs;

    void fRunJobs()
    {
        // The jobs run in the order they were queued. A job must not queue another one here,
        // because growing the vector would invalidate this loop.
        for (const auto& job : mJobs)
        {
            job();
        }
        mJobs.clear();
    }
};

TEST_F(BuildStamp, NoStampFileNoReloadButTheForcedOneOnce)
{
    tScopedDevVar autoReload("Resources_AutoReload", "true");
    // Each argument is the time since the previous call. After the starting call, 5.0 isn't yet
    // over the interval, while the further 0.5 makes 5.5 and queues one job.
    EXPECT_FALSE(mReload.fTick(0.0f)) << "the first call starts the timer";
    EXPECT_FALSE(mReload.fTick(5.0f)) << "not more than the interval";
    EXPECT_FALSE(mReload.fTick(0.5f));
    ASSERT_EQ(mJobs.size(), 1u);
    fRunJobs();
    EXPECT_FALSE(mReload.fTick(0.0f)) << "no stamp file";

    tScopedDevVar force("Resources_ForceAutoReload", "true");
    // The forced request needs no stamp file and is used up by the first call that reports it.
    EXPECT_TRUE(mReload.fTick(0.0f));
    EXPECT_FALSE(mReload.fTick(0.0f)) << "once";
}

TEST_F(BuildStamp, ANewStampRaisesTheRequest)
{
    tScopedDevVar autoReload("Resources_AutoReload", "true");
    fWriteRaw("zzz.buildstamp", "1");
    // The write time is set explicitly so that the stamp doesn't depend on when the test runs.
    fSetWriteTime("zzz.buildstamp", 1000);
    // Reads the stamp directly, without a tick or a queued job, to give the later polls something
    // to compare with.
    mReload.fReadNow();
    const u64 first = mReload.fStamp();
    EXPECT_NE(first, 0u);
    mReload.fTick(0.0f);
    mReload.fTick(6.0f);
    fRunJobs();
    EXPECT_FALSE(mReload.fTick(0.0f)) << "the same build";

    // The content stays "1" and only the write time moves, so the changed stamp must come from the
    // time.
    fSetWriteTime("zzz.buildstamp", 2000);
    mReload.fTick(6.0f);
    fRunJobs();
    EXPECT_NE(mReload.fStamp(), first);
    // The request is raised by the tick after the job has run, and the following tick no longer
    // reports it.
    EXPECT_TRUE(mReload.fTick(0.0f));
    EXPECT_FALSE(mReload.fTick(0.0f));
}

TEST(BuildStampOff, NothingIsPolledWhileAutoReloadIsOff)
{
    u32 jobs = 0;
    tBuildStampReload reload("missing.buildstamp", [&jobs](tBuildStampReload::tJob) { ++jobs; });
    reload.fTick(0.0f);
    // 60 is far beyond the interval that queues a job in the tests above, so the zero count comes
    // from the switch and not from a short wait.
    reload.fTick(60.0f);
    EXPECT_EQ(jobs, 0u);
}

// Frame-time panel ----------------------------------------------------------------------------------

f32 gPanelSeconds = 0.0f;
// The panel takes a plain function as its clock, so the time comes from the file-level variable.
// Stamps count from a fixed non-zero base.
Time::tStamp fPanelClock()
{
    return Time::fAddSeconds(1u << 30, gPanelSeconds);
}

TEST(FrameTimePanel, FramesPerSecondOverWholePeriods)
{
    gPanelSeconds = 0.0f;
    tFrameTimePanel panel(&fPanelClock);
    // The arguments are in seconds and the text in milliseconds, so 0.004 shows as 4.00.
    EXPECT_EQ(panel.fUpdate(0.004f, 0.002f),
              "BUILD: PLAYTEST\nfps 0.00\nlogic = 0.00 ms\nrender cpu = 4.00 ms\nwait for gpu = 2.00 ms\n")
        << "nothing before the first period ends";
    // Two more frames, the last 1.25 s after the start; each render step ends 0.25 s before the
    // next frame starts.
    for (const f32 frameStart : {0.5f, 1.25f})
    {
        // fEndFrame is called at 0.25 s and 1.0 s and the next frames start at 0.5 s and 1.25 s,
        // which gives two work spans of 0.25 s.
        gPanelSeconds = frameStart - 0.25f;
        panel.fEndFrame();
        gPanelSeconds = frameStart;
        panel.fUpdate(0.0f, 0.0f);
    }
    EXPECT_FLOAT_EQ(panel.fCounter().mFramesPerSecond, 3.0f) << "three frames over the 1 s period";
    // The two spans add up to 500 ms and are shared among all three frames, about 166.7 ms each.
    EXPECT_NEAR(panel.fCounter().mAverageWorkMs, 500.0f / 3.0f, 0.1f)
        << "0.25 s twice, after each render step";
    EXPECT_EQ(panel.fCounter().fFrameCount(), 0u);
    // The first period closed at 1.25 s, so 0.25 s already counts towards the second: 1.95 s is
    // 0.95 s into it, and 2.05 s ends it with two frames.
    gPanelSeconds = 1.95f;
    panel.fUpdate(0.0f, 0.0f);
    EXPECT_EQ(panel.fCounter().fFrameCount(), 1u) << "0.25 s carried over: the next period ends at 2.0 s";
    gPanelSeconds = 2.05f;
    panel.fUpdate(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(panel.fCounter().mFramesPerSecond, 2.0f);
}
} // namespace
} // namespace Ekr
