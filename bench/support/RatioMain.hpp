#pragma once

// The main function of a benchmark program that compares our code with a reference in one process
// run. Unless the command line says otherwise, each benchmark runs seven times (or as often as the
// program asks) with the repetitions of all benchmarks interleaved in random order, so that other
// work on a shared machine falls on both sides alike; at the end each pair's ratio of median times per
// iteration is printed (below 1.00: ours is faster): wall-clock times for benchmarks that use real or manual
// time, processor times for the others.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace GavBench
{
// The median of the values (0 for none), and the value at a fraction of their sorted order.
inline double fMedian(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

inline double fQuantile(std::vector<double> values, double at)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(at * static_cast<double>(values.size() - 1))];
}

struct tRatio
{
    const char* mLabel;
    std::string mOurs;      // full benchmark name, arguments included ("Tick/4")
    std::string mReference; // the same for the reference side
    // The processor times (of the whole process for benchmarks that measure it) even where the
    // benchmarks use real time.
    bool mProcessorTime = false;
};

class tMedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations != 0 && !run.error_occurred)
            {
                // Wall-clock time where the benchmark asks for it (threads, sleeps), else the
                // processor time, which other work on the machine disturbs less.
                const std::string& type = run.run_name.time_type;
                const bool wall = type.find("real_time") != std::string::npos ||
                                  type.find("manual_time") != std::string::npos;
                const double time = wall ? run.real_accumulated_time : run.cpu_accumulated_time;
                mTimes[run.run_name.str()].push_back(time / double(run.iterations));
                mProcessorTimes[run.run_name.str()].push_back(run.cpu_accumulated_time /
                                                              double(run.iterations));
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // 0 when the benchmark did not run.
    double fMedian(const std::string& name, bool processorTime = false) const
    {
        const auto& table = processorTime ? mProcessorTimes : mTimes;
        const auto found = table.find(name);
        return found == table.end() ? 0.0 : GavBench::fMedian(found->second);
    }

private:
    std::map<std::string, std::vector<double>> mTimes;
    std::map<std::string, std::vector<double>> mProcessorTimes;
};

inline int fRunWithRatios(int argc, char** argv, const char* heading, const std::vector<tRatio>& ratios,
                          int defaultRepetitions = 7)
{
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(defaultRepetitions);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!repetitionsGiven)
    {
        args.push_back(repetitions.data());
        args.push_back(interleave);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    tMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%s (ratio of median times, below 1.00: ours is faster):\n", heading);
    for (const tRatio& ratio : ratios)
    {
        const double ours = reporter.fMedian(ratio.mOurs, ratio.mProcessorTime);
        const double reference = reporter.fMedian(ratio.mReference, ratio.mProcessorTime);
        if (ours > 0.0 && reference > 0.0)
            std::printf("  %-40s %6.2f\n", ratio.mLabel, ours / reference);
    }
    benchmark::Shutdown();
    return 0;
}
} // namespace GavBench
