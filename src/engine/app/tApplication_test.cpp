#include "engine/app/tApplication.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/memory/tMallocHeap.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "platform/kernel/ProgramFolder.hpp"
#include "platform/net/Udp.hpp"
#include "platform/steam/SteamClient.hpp"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
tDevVarS32 gLaterWins("Test_Application_LaterWins", 0, -100, 100);

// The frame timer's clock: stands still unless moved, or moves by a step on each reading.
struct tTestClock
{
    Time::tStamp mNow = Time::fAddSeconds(0, 1000.0f);
    f32 mStepPerRead = 0.0f;

    tApplication::tClock fClock()
    {
        return [this]
        {
            const Time::tStamp now = mNow;
            mNow = Time::fAddSeconds(mNow, mStepPerRead);
            return now;
        };
    }
    void fAdvance(f32 seconds) { mNow = Time::fAddSeconds(mNow, seconds); }
};

// Engine paths are lower case: the file on disk may carry the name in another case.
bool fExistsInAnyCase(const std::string& folder, const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0)
        {
            return true;
        }
    }
    return false;
}

class tTestApp : public tApplication
{
public:
    explicit tTestApp(u32 exitAfterFrames = 0) : mExitAfterFrames(exitAfterFrames) {}

    void fConfigureApp(tApplicationInfo& info, s32& iconId) override
    {
        info.mAppName = "GavroltTest";
        info.mMinFrameTime = mMinFrameTime;
        info.mMaxFrameTime = 1.0f / 15.0f;
        // The test's folder itself, unless the program's path is to give the root.
        if (!mRootFromProgram)
        {
            info.mRootPath = tFilePathPtr("");
        }
        iconId = 101;
    }
    void fStartup() override
    {
        ++mStartups;
        mCommandLineAtStartup = fCommandLine();
    }
    void fTickApp() override
    {
        ++mFrames;
        if (mFrames == mExitAfterFrames)
        {
            fExitGame();
        }
    }
    void fShutdownApp() override
    {
        ++mShutdowns;
        if (mExitInShutdown)
        {
            std::_Exit(7);
        }
    }
    void fOnOutOfMemory() override { ++mOutOfMemory; }
    void fOnResourceUnloaded(tResource* resource) override
    {
        mUnloaded.emplace_back(resource->fId().mPath.fView());
    }

    u32 mExitAfterFrames;
    f32 mMinFrameTime = 1.0f / 60.0f;
    u32 mStartups = 0;
    u32 mFrames = 0;
    u32 mShutdowns = 0;
    bool mExitInShutdown = false;
    bool mRootFromProgram = false;
    std::string mCommandLineAtStartup;
    u32 mOutOfMemory = 0;
    std::vector<std::string> mUnloaded;
};

struct tTestState : public tApplicationState
{
    using tApplicationState::tApplicationState;
    void fBegin() override { ++mBegins; }
    void fTick() override { ++mTicks; }
    u32 mBegins = 0;
    u32 mTicks = 0;
};

class Application : public ::testing::Test, public tTempFolder
{
protected:
    Application() : mWorkingDirectory(Platform::fWorkingDirectory())
    {
        ::unsetenv(Platform::Steam::cUnavailableVariable);
        Platform::Steam::Test::fReset();
        gLaterWins.mValue = 0;
    }
    ~Application() override
    {
        Platform::fSetWorkingDirectory(mWorkingDirectory);
        Platform::fSetDriveFolder(tApplication::cGameRootDrive, "");
    }

    std::string mWorkingDirectory;
    tScopedDevVar mQuitBeforeCrash{"Hack_QuitBeforeCrash", "false"};
    tTestClock mClock;
};
} // namespace

TEST_F(Application, FramesKeepToTheMinimumAndMaximumTimes)
{
    tTestApp app;
    app.fSetClock(mClock.fClock());
    app.fAppInfo().mMinFrameTime = 1.0f / 60.0f;
    app.fAppInfo().mMaxFrameTime = 1.0f / 15.0f;

    // 5 ms after the last frame is too early: nothing changes.
    mClock.fAdvance(0.005f);
    EXPECT_FALSE(app.fPreTick(-1.0f));
    EXPECT_EQ(app.fFrameDeltaTime(), 0.0f);
    EXPECT_EQ(app.fTotalTime(), 0.0f);

    // The timer kept its start: 5 + 15 ms is late enough.
    mClock.fAdvance(0.015f);
    EXPECT_TRUE(app.fPreTick(-1.0f));
    EXPECT_NEAR(app.fFrameDeltaTime(), 0.020f, 1e-4f);

    // A 2-second stall counts as the maximum, and the timer starts again from there.
    mClock.fAdvance(2.0f);
    EXPECT_TRUE(app.fPreTick(-1.0f));
    EXPECT_FLOAT_EQ(app.fFrameDeltaTime(), 1.0f / 15.0f);
    EXPECT_NEAR(app.fTotalTime(), 0.020f + 1.0f / 15.0f, 1e-4f);
    mClock.fAdvance(0.005f);
    EXPECT_FALSE(app.fPreTick(-1.0f));

    // A host's own positive time is used as it is, not measured.
    app.fStep(0.02f);
    EXPECT_FLOAT_EQ(app.fFrameDeltaTime(), 0.02f);
    EXPECT_EQ(app.mFrames, 1u);
    app.fStep(0.01f);
    EXPECT_EQ(app.mFrames, 1u);
}

// One reading of the clock a frame: the reading that ends a frame begins the next, so the game's
// time is the clock's. The clock moves 4 ms with each reading, so each frame takes five readings
// to pass the 1/60 s minimum (by hand: 4 x 4 = 16 ms is short of 16.7, 5 x 4 = 20 ms is not);
// ten frames are then 200 ms of game time and of clock time alike. (Read once more to restart
// the timer, the clock ran 24 ms a frame while the game counted 20.)
TEST_F(Application, EachFrameReadsTheClockOnceAndLosesNoTime)
{
    tTestApp app;
    mClock.mStepPerRead = 0.004f;
    const Time::tStamp start = mClock.mNow;
    app.fSetClock(mClock.fClock());
    app.fAppInfo().mMinFrameTime = 1.0f / 60.0f;
    u32 refused = 0;
    for (u32 accepted = 0; accepted < 10;)
    {
        if (app.fPreTick(-1.0f))
        {
            ++accepted;
            EXPECT_NEAR(app.fFrameDeltaTime(), 0.020f, 1e-5f);
        }
        else
        {
            ++refused;
        }
    }
    EXPECT_EQ(refused, 40u);
    const f32 clockTime = Time::fStampDeltaSeconds(start, mClock.mNow) - mClock.mStepPerRead;
    EXPECT_NEAR(clockTime, 0.2f, 1e-4f);
    EXPECT_NEAR(app.fTotalTime(), clockTime, 1e-4f);
}

// A fixed step: the run loop's frames follow each other at once, each exactly the step, whatever
// the clock says (here it jumps half a second a reading); a step below the minimum frame time
// is taken as the minimum rather than refused for ever. By hand: 120 frames of 1/60 s are 2 s.
TEST_F(Application, AFixedStepMakesEveryFrameOfTheRunThatStep)
{
    for (const f32 step : {1.0f / 60.0f, 1.0f / 1000.0f})
    {
        mClock.mStepPerRead = 0.5f;
        tTestApp app(120);
        app.fSetClock(mClock.fClock());
        app.fSetFixedStep(step);
        std::vector<f32> times;
        app.fSetFrameHook(
            [&](u32 frame)
            {
                EXPECT_EQ(frame, times.size() + 1);
                times.push_back(app.fFrameDeltaTime());
            });
        EXPECT_EQ(app.fRun("game"), 0);
        ASSERT_EQ(times.size(), 120u);
        for (const f32 time : times)
        {
            EXPECT_EQ(time, 1.0f / 60.0f);
        }
        EXPECT_NEAR(app.fTotalTime(), 2.0f, 1e-4f);
        EXPECT_EQ(app.fFrameCount(), 120u);
    }
}

// Uneven steps, as a loaded machine's frames come: the same seed gives the same steps, another
// seed others; every step lies from the fixed step (here below the test app's minimum frame
// time, 1/60 s, which the shorter draws are taken as) to the maximum frame time (1/15 s), and
// both ends come up among a few hundred frames (a hitch at the maximum is one frame in about
// thirty, 1/60 s itself more than one in four). A fixed
// step set afterwards (as a recording sets its own) makes every later frame that step again.
TEST_F(Application, UnevenStepsAreTheSeedsFromTheFixedStepToTheLongestFrame)
{
    const auto run = [this](u32 seed, u32 frames, bool fixAfterHalf)
    {
        tTestApp app(frames);
        app.fSetClock(mClock.fClock());
        app.fSetFixedStep(1.0f / 120.0f);
        app.fSetUnevenSteps(seed);
        std::vector<f32> times;
        app.fSetFrameHook(
            [&](u32 frame)
            {
                times.push_back(app.fFrameDeltaTime());
                if (fixAfterHalf && frame == frames / 2)
                {
                    app.fSetFixedStep(1.0f / 30.0f);
                }
            });
        EXPECT_EQ(app.fRun("game"), 0);
        return times;
    };
    const std::vector<f32> first = run(7, 600, false);
    ASSERT_EQ(first.size(), 600u);
    EXPECT_EQ(run(7, 600, false), first);
    EXPECT_NE(run(8, 600, false), first);
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 1.0f / 60.0f);
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), 1.0f / 15.0f);
    EXPECT_GT(std::count(first.begin(), first.end(), 1.0f / 60.0f), 0);

    const std::vector<f32> fixedLater = run(7, 200, true);
    ASSERT_EQ(fixedLater.size(), 200u);
    EXPECT_TRUE(std::equal(fixedLater.begin(), fixedLater.begin() + 100, first.begin()));
    EXPECT_TRUE(
        std::all_of(fixedLater.begin() + 100, fixedLater.end(), [](f32 t) { return t == 1.0f / 30.0f; }));
}

// Uneven steps at a fixed step longer than the test app's shortest frame (1/60 s), as a run at
// 30 steps a second has them: no step is shorter than the fixed one, which most of them are (the
// draws of 1/60 s and shorter are raised to it), and the longest is a hitch at the maximum frame
// time (1/15 s).
TEST_F(Application, UnevenStepsAtALongFixedStepNeverComeShorterThanIt)
{
    for (const f32 fixed : {1.0f / 30.0f, 1.0f / 20.0f})
    {
        tTestApp app(600);
        app.fSetClock(mClock.fClock());
        app.fSetFixedStep(fixed);
        app.fSetUnevenSteps(3);
        std::vector<f32> times;
        app.fSetFrameHook([&](u32) { times.push_back(app.fFrameDeltaTime()); });
        EXPECT_EQ(app.fRun("game"), 0);
        ASSERT_EQ(times.size(), 600u) << fixed;
        EXPECT_EQ(*std::min_element(times.begin(), times.end()), fixed);
        EXPECT_EQ(*std::max_element(times.begin(), times.end()), 1.0f / 15.0f) << fixed;
        EXPECT_GT(std::count(times.begin(), times.end(), fixed), 300) << fixed;
    }
}

// The steps' spread where no shortest frame raises them: as short as 1/120 s (or the fixed step,
// where that is longer), mostly 1/60 s, and one in about thirty as long as a frame may cover
// (1/15 s).
TEST_F(Application, UnevenStepsAreMostlySixtiethsWithAHitchInAboutThirty)
{
    for (const f32 fixed : {1.0f / 120.0f, 1.0f / 1000.0f})
    {
        constexpr u32 cFrames = 3000;
        tTestApp app(cFrames);
        app.mMinFrameTime = 0.0f;
        app.fSetClock(mClock.fClock());
        app.fSetFixedStep(fixed);
        app.fSetUnevenSteps(11);
        std::map<f32, u32> counts;
        app.fSetFrameHook([&](u32) { ++counts[app.fFrameDeltaTime()]; });
        EXPECT_EQ(app.fRun("game"), 0);
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.begin()->first, 1.0f / 120.0f) << fixed;
        EXPECT_EQ(counts.rbegin()->first, 1.0f / 15.0f) << fixed;
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_EQ(most->first, 1.0f / 60.0f) << "the most common step at " << fixed;
        EXPECT_GT(counts[1.0f / 15.0f], cFrames / 60) << "hitches at " << fixed;
        EXPECT_LT(counts[1.0f / 15.0f], cFrames / 15) << "hitches at " << fixed;
    }
}

// The spread uneven steps are drawn from where nothing raises them (a fixed step of 1/1000 s),
// as the steps' table gives it: frames at 120 a second 15 in a hundred, at 90 10, at 60 30, at
// 50 15, at 40 10, at 30 10, at 20 7, and hitches as long as a frame may cover (1/15 s) 3; each
// within half a point of its share over 100,000 steps (some three standard deviations).
TEST_F(Application, UnevenStepsComeAtEachRateByItsShare)
{
    tTestApp app;
    app.fSetClock(mClock.fClock());
    app.fAppInfo().mMaxFrameTime = 1.0f / 15.0f;
    app.fSetFixedStep(1.0f / 1000.0f);
    app.fSetUnevenSteps(5);
    constexpr u32 cSteps = 100000;
    std::map<f32, u32> counts;
    for (u32 i = 0; i < cSteps; ++i)
    {
        ++counts[app.fNextFixedStep()];
    }
    const std::map<f32, f64> shares = {{1.0f / 120.0f, 0.15}, {1.0f / 90.0f, 0.10}, {1.0f / 60.0f, 0.30},
                                       {1.0f / 50.0f, 0.15},  {1.0f / 40.0f, 0.10}, {1.0f / 30.0f, 0.10},
                                       {1.0f / 20.0f, 0.07},  {1.0f / 15.0f, 0.03}};
    EXPECT_EQ(counts.size(), shares.size()) << "kinds of step";
    for (const auto& [step, share] : shares)
    {
        EXPECT_NEAR(static_cast<f64>(counts.contains(step) ? counts.at(step) : 0u) / cSteps, share, 0.005)
            << "a step of " << step << " s";
    }
    // A hitch is as long as the application's longest frame (a second or more too), 1/15 s where
    // it sets none (0).
    for (const auto& [longest, hitch] :
         {std::pair{0.1f, 0.1f}, std::pair{2.0f, 2.0f}, std::pair{0.0f, 1.0f / 15.0f}})
    {
        app.fAppInfo().mMaxFrameTime = longest;
        app.fSetFixedStep(1.0f / 1000.0f);
        app.fSetUnevenSteps(5);
        f32 most = 0.0f;
        for (u32 i = 0; i < 1000; ++i)
        {
            most = std::max(most, app.fNextFixedStep());
        }
        EXPECT_EQ(most, hitch) << "the longest frame " << longest;
    }
}

TEST_F(Application, StatesBeginAtTheNextFrameAndTheLastSetWins)
{
    tTestApp app;
    app.fSetClock(mClock.fClock());
    ASSERT_TRUE(app.fInitOnly("test"));
    tRefCounterPtr<tTestState> first(new tTestState(app));
    tRefCounterPtr<tTestState> second(new tTestState(app));

    app.fSetNextState(first.fGetRawPtr());
    EXPECT_EQ(first->mBegins, 0u);
    app.fStep(0.02f);
    EXPECT_EQ(first->mBegins, 1u);
    EXPECT_EQ(first->mTicks, 1u);

    // The current state set again begins again.
    first->fSetNextState(first.fGetRawPtr());
    app.fStep(0.02f);
    EXPECT_EQ(first->mBegins, 2u);
    EXPECT_EQ(first->mTicks, 2u);

    // Of two states set in one frame only the second begins.
    app.fSetNextState(first.fGetRawPtr());
    app.fSetNextState(second.fGetRawPtr());
    app.fStep(0.02f);
    EXPECT_EQ(first->mBegins, 2u);
    EXPECT_EQ(first->mTicks, 2u);
    EXPECT_EQ(second->mBegins, 1u);
    EXPECT_EQ(second->mTicks, 1u);
    EXPECT_EQ(app.fCurrentState(), second.fGetRawPtr());
}

TEST_F(Application, RootOptionFilesActBeforeTheResourceListsAndDepotFilesAfter)
{
    // The root's "@CmdLine" is in force when the providers are made: the query log opens.
    fWriteRaw("a.ini", "@CmdLine = \"game -logRes\"\nTest_Application_LaterWins = 1\n");
    {
        tTestApp app;
        ASSERT_TRUE(app.fInitOnly("game"));
        EXPECT_TRUE(app.fResourceDepot().fIsQueryLogOpen());
        EXPECT_EQ(app.mCommandLineAtStartup, "game -logRes");
        EXPECT_TRUE(std::filesystem::exists(mFolder + "/resQueries.txt")) << "named as written";
    }
    std::filesystem::remove(mFolder + "/resQueries.txt");

    // In a file the depot finds below the root the entry changes the command line only after
    // the providers were made; that file, read later, wins over the root's.
    fWriteRaw("a.ini", "Test_Application_LaterWins = 1\n");
    fWriteRaw("config/late.ini", "@CmdLine = \"game -logRes\"\nDevStart = \"level_one\"\n"
                                 "Test_Application_LaterWins = 2\n");
    tTestApp app;
    ASSERT_TRUE(app.fInitOnly("game"));
    EXPECT_FALSE(app.fResourceDepot().fIsQueryLogOpen());
    EXPECT_FALSE(fExistsInAnyCase(mFolder, "resQueries.txt"));
    EXPECT_EQ(app.mCommandLineAtStartup, "game -logRes");
    EXPECT_EQ(app.fDevStart(), "level_one");
    EXPECT_EQ(gLaterWins.mValue, 2);
    ASSERT_GE(app.fOptionsFiles().fCount(), 2u);
}

// A heap's out-of-memory report and a resource's unload reach the application of the moment;
// once it is gone they reach nothing.
TEST_F(Application, OutOfMemoryAndUnloadsReachTheApplication)
{
    fWriteRaw("notes.txt", "hello");
    tMallocHeap heap("test heap");
    const tAllocStamp stamp(nullptr, nullptr, tAllocStamp::cNoLine, nullptr, 64);
    tLogCapture log;
    {
        tTestApp app;
        ASSERT_TRUE(app.fInitOnly("game"));
        heap.fReportOutOfMemory(stamp);
        EXPECT_EQ(app.mOutOfMemory, 1u);

        tResourcePtr notes = app.fResourceDepot().fQuery(fResourceIdFromPath(tFilePathPtr("notes.txt")));
        ASSERT_TRUE(notes);
        notes->fLoadDefault(nullptr);
        notes->fBlockUntilLoaded();
        ASSERT_TRUE(notes->fIsLoaded());
        EXPECT_TRUE(app.mUnloaded.empty());
        notes->fUnload();
        notes->fUnload();
        EXPECT_EQ(app.mUnloaded, std::vector<std::string>{"notes.txt"});
        // The last reference given up unloads it too.
        notes->fLoadDefault(nullptr);
        notes->fBlockUntilLoaded();
        notes.fRelease();
        EXPECT_EQ(app.mUnloaded, (std::vector<std::string>{"notes.txt", "notes.txt"}));
    }
    heap.fReportOutOfMemory(stamp);
}

// The application offers its window's messages to its sink from construction to destruction;
// a sink of the game's replaces it.
TEST_F(Application, TheWindowsMessagesGoToTheApplicationsSink)
{
    EXPECT_EQ(tAppWindow::fMessageSink(), nullptr);
    {
        tTestApp app;
        EXPECT_EQ(tAppWindow::fMessageSink(), &app.fMessageSink());
        EXPECT_EQ(app.fMessageSink().fOnMessage(nullptr, Platform::cWmClose, 0, 0), 1u);
        auto own = std::make_unique<tAppMessageSink>();
        tAppMessageSink* const installed = own.get();
        app.fSetMessageSink(std::move(own));
        EXPECT_EQ(tAppWindow::fMessageSink(), installed);
        EXPECT_EQ(&app.fMessageSink(), installed);
    }
    EXPECT_EQ(tAppWindow::fMessageSink(), nullptr);
}

// A viewer's position is its camera's eye, itself rather than a copy.
TEST(ApplicationViewer, TheViewerPositionIsTheCamerasEye)
{
    Gfx::tTripod tripod;
    tripod.mEye = Math::tVec3f(1.0f, 2.0f, 3.0f);
    tripod.mLookAt = Math::tVec3f(1.0f, 2.0f, 4.0f);
    const Gfx::tCamera camera(Gfx::tLens(), tripod);
    EXPECT_EQ(&tApplication::fViewerPosition(camera), &camera.fEye());
    EXPECT_EQ(tApplication::fViewerPosition(camera), Math::tVec3f(1.0f, 2.0f, 3.0f));
}

TEST_F(Application, AFailingOptionFileIsDroppedAndStartUpGoesOn)
{
    // A folder named like an option file cannot be read as one.
    std::filesystem::create_directories(mFolder + "/broken.ini");
    tTestApp app;
    ASSERT_TRUE(app.fInitOnly("game"));
    EXPECT_EQ(app.fOptionsFiles().fCount(), 0u);
}

TEST_F(Application, StartUpMakesTheSceneGraphAndTheGameRootTheWorkingFolder)
{
    tTestApp app;
    ASSERT_TRUE(app.fInitOnly("game"));
    EXPECT_EQ(app.mStartups, 1u);
    ASSERT_NE(app.fSceneGraph(), nullptr);
    EXPECT_EQ(tSceneGraph::fApplicationSceneGraph(), app.fSceneGraph());
    EXPECT_EQ(std::filesystem::canonical(Platform::fWorkingDirectory()), std::filesystem::canonical(mFolder));
    EXPECT_TRUE(app.fUserDataPath().fEmpty());
    // A second start does nothing.
    EXPECT_TRUE(app.fInit());
    EXPECT_EQ(app.mStartups, 1u);
}

TEST_F(Application, WithoutAnExplicitRootTheProgramsPathGivesIt)
{
    // This program lies in <build>/src/engine/app: the root is <build>/game/pcdx11, which the
    // build makes.
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
    const std::filesystem::path expected = program.parent_path() / "../../../game/pcdx11";
    ASSERT_TRUE(std::filesystem::is_directory(expected));
    tTestApp app;
    app.mRootFromProgram = true;
    ASSERT_TRUE(app.fInitOnly("game"));
    EXPECT_EQ(app.fGameRootPath(), tFilePathPtr("g:"));
    EXPECT_EQ(std::filesystem::canonical(Platform::fWorkingDirectory()),
              std::filesystem::canonical(expected));
}

TEST_F(Application, AnOrderlyRunEndsWithZeroAfterTheGamesShutdown)
{
    mClock.mStepPerRead = 0.02f;
    tTestApp app(5);
    app.fSetClock(mClock.fClock());
    EXPECT_EQ(app.fRun("game"), 0);
    EXPECT_EQ(app.mFrames, 5u);
    EXPECT_EQ(app.mShutdowns, 1u);
}

TEST_F(Application, AQuitMessageEndsTheLoop)
{
    mClock.mStepPerRead = 0.02f;
    tTestApp app;
    app.fSetClock(mClock.fClock());
    Platform::fPostQuitMessage(0);
    EXPECT_EQ(app.fRun("game"), 0);
    EXPECT_EQ(app.mFrames, 1u);
}

TEST_F(Application, AHostWindowIsAttachedAndANullOneStopsStartUp)
{
    tTestApp app;
    app.fSetHostWindow([](void*) -> Platform::tWindow { return nullptr; }, nullptr);
    EXPECT_FALSE(app.fInitOnly("game"));
    EXPECT_EQ(app.mStartups, 0u);
}

TEST_F(Application, WithoutTimeOutsNewPeersNeverTimeOut)
{
    // The library's own defaults stand until the application changes them.
    EXPECT_EQ(Platform::cUdpDefaultTimeoutMinimum, static_cast<u32>(ENET_PEER_TIMEOUT_MINIMUM));
    EXPECT_EQ(Platform::cUdpDefaultTimeoutMaximum, static_cast<u32>(ENET_PEER_TIMEOUT_MAXIMUM));
    {
        tScopedDevVar noTimeout("Debug_Network_NoTimeout", "true");
        tTestApp app;
        ASSERT_TRUE(app.fInitOnly("game"));
    }
    ENetHost* const host = enet_host_create(nullptr, 1, 1, 0, 0);
    ASSERT_NE(host, nullptr);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 9;
    ENetPeer* const peer = Platform::fUdpConnect(host, address, 1, 0);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->timeoutMinimum, 0xFFFFFFFFu);
    EXPECT_EQ(peer->timeoutMaximum, 0xFFFFFFFFu);
    enet_host_destroy(host);
    Platform::fSetUdpPeerTimeouts(Platform::cUdpDefaultTimeoutMinimum, Platform::cUdpDefaultTimeoutMaximum);
}

TEST_F(Application, ByDefaultTheProcessEndsInTheShutdownBeforeTheGamesShutdown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mQuitBeforeCrash.fRestore();
    const char* const arguments[] = {"game"};
    EXPECT_EXIT(
        {
            mClock.mStepPerRead = 0.02f;
            auto* app = new tTestApp(3);
            app->fSetClock(mClock.fClock());
            // Reaching the game's shutdown would end with 7.
            app->mExitInShutdown = true;
            std::exit(fApplicationMain(app, 1, arguments));
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Application, WithoutSteamTheProgramReportsItAndEndsWith255)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const arguments[] = {"game"};
    EXPECT_EXIT(
        {
            ::setenv(Platform::Steam::cUnavailableVariable, "1", 1);
            auto* app = new tTestApp;
            app->mExitInShutdown = true;
            std::exit(fApplicationMain(app, 1, arguments));
        },
        ::testing::ExitedWithCode(255), "Couldn't initialize steam.\nPlease install/run steam.");
}
} // namespace Ekr
