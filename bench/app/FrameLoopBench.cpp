// The frame loop of an application that does nothing in its frames, capped at 60 frames a second,
// against a plain loop that sleeps to absolute deadlines 1/60 s apart. Each iteration is 600
// frames; the ratio of their times says how well the loop holds the rate (1.00: exactly), and the
// "cpu" counter is the process's processor time over the wall-clock time (1.0: one whole core).

#include "engine/app/tApplication.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

namespace
{
using namespace Ekr;

constexpr u32 cFrames = 600;
constexpr f32 cPeriod = 1.0f / 60.0f;

double fProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

double fWallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

class tEmptyApp : public tApplication
{
public:
    void fConfigureApp(tApplicationInfo& info, s32&) override
    {
        info.mAppName = "FrameLoopBench";
        info.mMinFrameTime = cPeriod;
        info.mMaxFrameTime = 1.0f / 15.0f;
        info.mRootPath = tFilePathPtr("");
    }
    void fStartup() override {}
    void fShutdownApp() override {}
    void fTickApp() override
    {
        if (++mFrames == cFrames)
        {
            fExitGame();
        }
    }
    u32 mFrames = 0;
};

void fMeasure(benchmark::State& state, double wall, double cpu)
{
    state.counters["fps"] = double(cFrames) / wall;
    state.counters["cpu"] = cpu / wall;
}

void fFrameLoop_Application(benchmark::State& state)
{
    // The application's shutdown ends the process unless told not to.
    if (tDevVarBase* const quit = tDevMenu::fInstance().fFindVariable("Hack_QuitBeforeCrash"))
    {
        quit->fSetItemFromText(0, "false");
    }
    for (auto _ : state)
    {
        tEmptyApp app;
        if (!app.fInitOnly("bench"))
        {
            state.SkipWithError("the application did not start");
            return;
        }
        // Time from the first frame on: start-up is not the loop's.
        const double wall = fWallSeconds();
        const double cpu = fProcessCpuSeconds();
        app.fRun("bench");
        fMeasure(state, fWallSeconds() - wall, fProcessCpuSeconds() - cpu);
        state.SetIterationTime(fWallSeconds() - wall);
    }
}
BENCHMARK(fFrameLoop_Application)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void fFrameLoop_Plain(benchmark::State& state)
{
    for (auto _ : state)
    {
        const double wall = fWallSeconds();
        const double cpu = fProcessCpuSeconds();
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        for (u32 frame = 0; frame < cFrames; ++frame)
        {
            deadline.tv_nsec += long(1e9 / 60.0);
            if (deadline.tv_nsec >= 1000000000L)
            {
                deadline.tv_nsec -= 1000000000L;
                ++deadline.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        }
        fMeasure(state, fWallSeconds() - wall, fProcessCpuSeconds() - cpu);
        state.SetIterationTime(fWallSeconds() - wall);
    }
}
BENCHMARK(fFrameLoop_Plain)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return GavBench::fRunWithRatios(argc, argv, "frame loop / plain deadline loop, 600 frames at 60 a second",
                                    {{"time of 600 frames", "fFrameLoop_Application/iterations:1/manual_time",
                                      "fFrameLoop_Plain/iterations:1/manual_time"}},
                                    3);
}
