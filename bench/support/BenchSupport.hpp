#pragma once

// What several benchmark programs share: a console reporter that keeps each benchmark's best
// wall time over its repetitions (for the ratios the programs print at the end), and a fresh
// temporary folder that the engine's relative paths land in while it lives.

#include "platform/file/FileSystem.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Ekr::Bench
{
class tBestTimeReporter : public benchmark::ConsoleReporter
{
public:
    // "function/args" to the best adjusted real time.
    std::map<std::string, double> mBest;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Iteration && run.iterations != 0)
            {
                const double time = run.GetAdjustedRealTime();
                const std::string name = run.run_name.function_name + "/" + run.run_name.args;
                const auto found = mBest.find(name);
                if (found == mBest.end() || time < found->second)
                {
                    mBest[name] = time;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

class tTempRoot
{
public:
    tTempRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gavrolt-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
        {
            std::abort();
        }
        mFolder = pattern;
        Platform::fSetRootFolder(mFolder);
    }
    ~tTempRoot()
    {
        Platform::fSetRootFolder(".");
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    tTempRoot(const tTempRoot&) = delete;
    tTempRoot& operator=(const tTempRoot&) = delete;

    std::string mFolder;
};
} // namespace Ekr::Bench
