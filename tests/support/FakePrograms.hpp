#pragma once

// Stand-in programs for a test: small scripts written to a fresh folder that comes first on
// PATH while the object lives, so that the test, not the system, answers for "p4" or
// "xdg-open". A logging stand-in appends each argument it was given to "<name>.log" in that
// folder, one line each, between brackets, so that the test sees where one argument ends.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace Platform
{
class tFakePrograms
{
public:
    tFakePrograms()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gavrolt-programs-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        const char* path = std::getenv("PATH");
        mHadPath = path != nullptr;
        mOldPath = mHadPath ? path : "";
        ::setenv("PATH", (mFolder + (mHadPath ? ":" + mOldPath : std::string())).c_str(), 1);
    }
    ~tFakePrograms()
    {
        if (mHadPath)
        {
            ::setenv("PATH", mOldPath.c_str(), 1);
        }
        else
        {
            ::unsetenv("PATH");
        }
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    tFakePrograms(const tFakePrograms&) = delete;
    tFakePrograms& operator=(const tFakePrograms&) = delete;

    // Writes an executable /bin/sh script of that name and body; its full path.
    std::string fAdd(const std::string& name, const std::string& body) const
    {
        const std::string path = mFolder + "/" + name;
        {
            std::ofstream file(path, std::ios::binary);
            file << "#!/bin/sh\n" << body;
        }
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // A stand-in that logs its arguments and then runs `then`.
    std::string fAddLogging(const std::string& name, const std::string& then = "") const
    {
        return fAdd(name,
                    "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '" + fLogPath(name) + "'\n" + then);
    }

    std::string fLogPath(const std::string& name) const { return mFolder + "/" + name + ".log"; }

    std::string fLog(const std::string& name) const
    {
        std::ifstream file(fLogPath(name), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // For stand-ins nobody waits for: the log once it holds `lines` lines, or what it holds
    // after ten seconds.
    std::string fAwaitLog(const std::string& name, std::size_t lines) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string text = fLog(name);
        while (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) < lines &&
               std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            text = fLog(name);
        }
        return text;
    }

    std::string mFolder;

private:
    bool mHadPath = false;
    std::string mOldPath;
};
} // namespace Platform
