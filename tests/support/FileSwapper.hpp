#pragma once

// Another program replacing a file while a test reads it: a thread that writes each of two
// contents in turn to a new file beside the path and renames it over the path, as a game saving
// its settings does, until the object goes.

#include <atomic>
#include <string>
#include <thread>

namespace TestSupport
{
class tFileSwapper
{
public:
    // Starts with `first`; the path's folder must exist.
    tFileSwapper(std::string path, std::string first, std::string second);
    ~tFileSwapper();
    tFileSwapper(const tFileSwapper&) = delete;
    tFileSwapper& operator=(const tFileSwapper&) = delete;

private:
    const std::string mPath;
    const std::string mContents[2];
    std::atomic<bool> mStop{false};
    std::thread mThread;
};
} // namespace TestSupport
