#pragma once

// Stand-in programs for a test: small scripts written to a fresh folder that comes first on
// PATH while the object lives, so that the test, not the system, answers for "p4" or
// "xdg-open". A logging stand-in appends each argument it was given to "<name>.log" in that
// folder, one line each, between brackets, so that the test sees where one argument ends.

#include "support/TempFolder.hpp"

#include <cstddef>
#include <string>

namespace TestSupport
{
class tFakePrograms
{
public:
    tFakePrograms();
    ~tFakePrograms();
    tFakePrograms(const tFakePrograms&) = delete;
    tFakePrograms& operator=(const tFakePrograms&) = delete;

    // Writes an executable /bin/sh script of that name and body; its full path.
    std::string fAdd(const std::string& name, const std::string& body) const;
    // A stand-in that logs its arguments and then runs `then`.
    std::string fAddLogging(const std::string& name, const std::string& then = "") const;

    std::string fLogPath(const std::string& name) const { return mTemp.fPathOf(name + ".log"); }
    std::string fLog(const std::string& name) const { return mTemp.fRead(name + ".log"); }
    // For stand-ins nobody waits for: the log once it holds `lines` lines, or what it holds
    // after ten seconds.
    std::string fAwaitLog(const std::string& name, std::size_t lines) const;

private:
    tTempFolder mTemp{"gavrolt-programs"};

public:
    const std::string mFolder = mTemp.fString();

private:
    bool mHadPath = false;
    std::string mOldPath;
};
} // namespace TestSupport
