#include "support/PortLease.hpp"

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace TestSupport
{
namespace
{
// The ports leased: above the well-known and registered ones that services of the machine hold,
// below the ephemeral range.
constexpr int cFirstPort = 10000;
constexpr int cEndPort = 32768;

// A description of the shared lock file of its own, holding the locks of one lease: open file
// description locks conflict between descriptions, within one process as between processes
// (a forked child included), and go with the description, which the process's end closes. -1
// when the file cannot be opened.
int fOpenLockFile()
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("gavrolt-test-ports-" + std::to_string(::getuid())))
            .string();
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool fLock(int file, int port, int count)
{
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = port;
    range.l_len = count;
    return ::fcntl(file, F_OFD_SETLK, &range) == 0;
}

void fUnlock(int file, int port, int count)
{
    struct flock range = {};
    range.l_type = F_UNLCK;
    range.l_whence = SEEK_SET;
    range.l_start = port;
    range.l_len = count;
    ::fcntl(file, F_OFD_SETLK, &range);
}
} // namespace

int fLeasePorts(int count, const std::function<bool(int port)>& isFree)
{
    const int file = fOpenLockFile();
    if (file < 0 || count < 1)
    {
        if (file >= 0)
        {
            ::close(file);
        }
        return 0;
    }
    const int span = cEndPort - cFirstPort - count;
    const int start = static_cast<int>(::getpid() % span);
    for (int step = 0; step < span; ++step)
    {
        const int port = cFirstPort + (start + step) % span;
        if (!fLock(file, port, count))
        {
            continue;
        }
        bool free = true;
        for (int at = port; free && at < port + count; ++at)
        {
            free = isFree(at);
        }
        if (free)
        {
            // The description stays open, holding the lease, until the process ends.
            return port;
        }
        fUnlock(file, port, count);
    }
    ::close(file);
    return 0;
}
} // namespace TestSupport
