/*
 * Puts a temporary folder first on PATH while the object lives and writes shell scripts into it,
 * so that lookups by name find them first. PATH belongs to the whole process, so objects whose
 * lives overlap must go in reverse order of their making.
 */
#include "support/FakePrograms.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace TestSupport
{
tFakePrograms::tFakePrograms()
{
    const char* path = std::getenv("PATH");
    mHadPath = path != nullptr;
    // Copied before setenv, which may invalidate getenv's pointer.
    mOldPath = mHadPath ? path : "";
    ::setenv("PATH", (mFolder + (mHadPath ? ":" + mOldPath : std::string())).c_str(), 1);
}

tFakePrograms::~tFakePrograms()
{
    if (mHadPath)
    {
        ::setenv("PATH", mOldPath.c_str(), 1);
    }
    else
    {
        ::unsetenv("PATH");
    }
}

std::string tFakePrograms::fAdd(const std::string& name, const std::string& body) const
{
    const std::string path = mTemp.fWrite(name, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

std::string tFakePrograms::fAddLogging(const std::string& name, const std::string& then) const
{
    // Arguments "a b" and "" add the lines "[a b]" and "[]".
    return fAdd(name,
                "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '" + fLogPath(name) + "'\n" + then);
}

std::string tFakePrograms::fAwaitLog(const std::string& name, std::size_t lines) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string text = fLog(name);
    // Counts line ends, so a half-written last line does not count.
    while (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) < lines &&
           std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        text = fLog(name);
    }
    return text;
}
} // namespace TestSupport
