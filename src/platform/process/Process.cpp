#include "platform/process/Process.hpp"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform
{
namespace
{
// Closes a descriptor once, on every path out of a function.
class tDescriptor
{
public:
    tDescriptor() noexcept = default;
    ~tDescriptor() { fClose(); }
    tDescriptor(const tDescriptor&) = delete;
    tDescriptor& operator=(const tDescriptor&) = delete;

    void fClose() noexcept
    {
        if (mFd >= 0)
        {
            ::close(mFd);
            mFd = -1;
        }
    }

    int mFd = -1;
};

// A pipe whose ends this process does not hand to other children by accident.
bool fMakePipe(tDescriptor& readEnd, tDescriptor& writeEnd) noexcept
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
    {
        return false;
    }
    readEnd.mFd = ends[0];
    writeEnd.mFd = ends[1];
    return true;
}

std::uint32_t fExitCodeOf(int status) noexcept
{
    if (WIFEXITED(status))
    {
        return static_cast<std::uint32_t>(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status))
    {
        return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    }
    return 1;
}

// Blocks until the child has ended; false when it is not this process's child.
bool fWaitBlocking(tProcessId id, int& status) noexcept
{
    for (;;)
    {
        const pid_t result = ::waitpid(id, &status, 0);
        if (result == id)
        {
            return true;
        }
        if (result < 0 && errno != EINTR)
        {
            return false;
        }
    }
}

void* fReap(void* argument)
{
    // Named from inside: the detached thread may have ended before its creator could name it.
    ::pthread_setname_np(::pthread_self(), "ProcessReaper");
    int status = 0;
    fWaitBlocking(static_cast<tProcessId>(reinterpret_cast<std::intptr_t>(argument)), status);
    return nullptr;
}

// Everything posix_spawn is told, released on the way out.
class tSpawnSetup
{
public:
    tSpawnSetup() noexcept
    {
        mActionsMade = ::posix_spawn_file_actions_init(&mActions) == 0;
        mAttributesMade = ::posix_spawnattr_init(&mAttributes) == 0;
    }
    ~tSpawnSetup()
    {
        if (mActionsMade)
        {
            ::posix_spawn_file_actions_destroy(&mActions);
        }
        if (mAttributesMade)
        {
            ::posix_spawnattr_destroy(&mAttributes);
        }
    }
    tSpawnSetup(const tSpawnSetup&) = delete;
    tSpawnSetup& operator=(const tSpawnSetup&) = delete;

    bool fPrepare(int output, int errors, const std::string& folder) noexcept
    {
        if (!mActionsMade || !mAttributesMade)
        {
            return false;
        }
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        bool ok =
            ::posix_spawnattr_setsigmask(&mAttributes, &none) == 0 &&
            ::posix_spawnattr_setsigdefault(&mAttributes, &all) == 0 &&
            ::posix_spawnattr_setflags(&mAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
            ::posix_spawn_file_actions_addopen(&mActions, 0, "/dev/null", O_RDONLY, 0) == 0;
        if (ok && output >= 0)
        {
            ok = ::posix_spawn_file_actions_adddup2(&mActions, output, 1) == 0;
        }
        if (ok && errors >= 0)
        {
            ok = ::posix_spawn_file_actions_adddup2(&mActions, errors, 2) == 0;
        }
        if (ok)
        {
            ok = ::posix_spawn_file_actions_addclosefrom_np(&mActions, 3) == 0;
        }
        if (ok && !folder.empty())
        {
            ok = ::posix_spawn_file_actions_addchdir_np(&mActions, folder.c_str()) == 0;
        }
        return ok;
    }

    posix_spawn_file_actions_t mActions;
    posix_spawnattr_t mAttributes;

private:
    bool mActionsMade = false;
    bool mAttributesMade = false;
};

// Appends what one read gives to the text, up to the cap; false at the end of the stream.
bool fDrain(int fd, std::string& text, bool& incomplete)
{
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
        {
            const std::size_t room = text.size() < cMaxCapturedBytes ? cMaxCapturedBytes - text.size() : 0;
            const std::size_t kept = std::min(room, static_cast<std::size_t>(got));
            text.append(buffer, kept);
            incomplete = incomplete || kept < static_cast<std::size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        return got < 0 && errno == EAGAIN;
    }
}

bool fIsNumber(const char* text) noexcept
{
    if (*text == 0)
    {
        return false;
    }
    for (; *text != 0; ++text)
    {
        if (!std::isdigit(static_cast<unsigned char>(*text)))
        {
            return false;
        }
    }
    return true;
}

std::string fLastPart(std::string path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

bool tChildProcess::fStart(const tProcessStart& start)
{
    return fStart(start, -1, -1);
}

bool tChildProcess::fStart(const tProcessStart& start, int output, int errors)
{
    fRelease();
    if (start.mProgram.empty())
    {
        return false;
    }
    const std::string program(start.mProgram);
    const std::string folder(start.mWorkingFolder);
    std::vector<char*> argv;
    argv.reserve(start.mArguments.size() + 2);
    if (start.mArguments.empty())
    {
        argv.push_back(const_cast<char*>(program.c_str()));
    }
    for (const std::string& argument : start.mArguments)
    {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    tSpawnSetup setup;
    if (!setup.fPrepare(output, errors, folder))
    {
        return false;
    }
    pid_t id = 0;
    const int result =
        start.mSearchPath
            ? ::posix_spawnp(&id, program.c_str(), &setup.mActions, &setup.mAttributes, argv.data(), environ)
            : ::posix_spawn(&id, program.c_str(), &setup.mActions, &setup.mAttributes, argv.data(), environ);
    if (result != 0 || id <= 0)
    {
        return false;
    }
    mId = id;
    mEnded = false;
    mExitCode = 0;
    return true;
}

bool tChildProcess::fIsRunning() noexcept
{
    if (mId <= 0 || mEnded)
    {
        return false;
    }
    int status = 0;
    pid_t result;
    do
    {
        result = ::waitpid(mId, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
    {
        return true;
    }
    // Ended, or no longer ours to wait for: either way it runs no more for us.
    mEnded = true;
    mExitCode = result == mId ? fExitCodeOf(status) : 1;
    return false;
}

bool tChildProcess::fWait(std::uint32_t& exitCode) noexcept
{
    if (mId <= 0)
    {
        return false;
    }
    if (!mEnded)
    {
        int status = 0;
        mExitCode = fWaitBlocking(mId, status) ? fExitCodeOf(status) : 1;
        mEnded = true;
    }
    exitCode = mExitCode;
    return true;
}

void tChildProcess::fRelease() noexcept
{
    if (mId > 0 && !mEnded)
    {
        pthread_attr_t attributes;
        pthread_t reaper;
        bool started = false;
        if (::pthread_attr_init(&attributes) == 0)
        {
            started = ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                      ::pthread_create(&reaper, &attributes, &fReap,
                                       reinterpret_cast<void*>(static_cast<std::intptr_t>(mId))) == 0;
            ::pthread_attr_destroy(&attributes);
        }
        if (!started)
        {
            // No thread to spare: wait here rather than leave a zombie behind.
            int status = 0;
            fWaitBlocking(mId, status);
        }
    }
    mId = 0;
    mEnded = false;
    mExitCode = 0;
}

bool fRunAndCapture(const tProcessStart& start, std::string& output, std::string* errors,
                    std::uint32_t* exitCode)
{
    output.clear();
    if (errors != nullptr)
    {
        errors->clear();
    }
    tDescriptor outputRead, outputWrite, errorsRead, errorsWrite;
    if (!fMakePipe(outputRead, outputWrite) || (errors != nullptr && !fMakePipe(errorsRead, errorsWrite)))
    {
        return false;
    }
    tChildProcess child;
    if (!child.fStart(start, outputWrite.mFd, errors != nullptr ? errorsWrite.mFd : outputWrite.mFd))
    {
        return false;
    }
    // Only the child holds the write ends now, so the reads end when it does.
    outputWrite.fClose();
    errorsWrite.fClose();

    // Set when a stream passed the cap or could not be read to its end.
    bool incomplete = false;
    pollfd streams[2] = {{outputRead.mFd, POLLIN, 0}, {errorsRead.mFd, POLLIN, 0}};
    std::string* texts[2] = {&output, errors};
    std::size_t open = errors != nullptr ? 2 : 1;
    while (open > 0)
    {
        const int ready = ::poll(streams, errors != nullptr ? 2 : 1, -1);
        if (ready < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            incomplete = true;
            break;
        }
        for (std::size_t i = 0; i < 2; ++i)
        {
            if (streams[i].fd >= 0 && streams[i].revents != 0 &&
                !fDrain(streams[i].fd, *texts[i], incomplete))
            {
                // A negative descriptor is passed over by poll from now on.
                streams[i].fd = -1;
                --open;
            }
        }
    }
    // Should polling fail, the child must not wait on a full pipe nobody reads.
    outputRead.fClose();
    errorsRead.fClose();
    std::uint32_t code = 0;
    child.fWait(code);
    if (exitCode != nullptr)
    {
        *exitCode = code;
    }
    return !incomplete;
}

tProcessId fCurrentProcessId() noexcept
{
    return static_cast<tProcessId>(::getpid());
}

std::vector<tProcessId> fProcessIds()
{
    std::vector<tProcessId> ids;
    DIR* folder = ::opendir("/proc");
    if (folder == nullptr)
    {
        return ids;
    }
    while (const dirent* entry = ::readdir(folder))
    {
        if (fIsNumber(entry->d_name))
        {
            const long id = std::strtol(entry->d_name, nullptr, 10);
            if (id > 0 && id <= INT32_MAX)
            {
                ids.push_back(static_cast<tProcessId>(id));
            }
        }
    }
    ::closedir(folder);
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool fProcessName(tProcessId id, std::string& name)
{
    name.clear();
    if (id <= 0)
    {
        return false;
    }
    const std::string folder = "/proc/" + std::to_string(id);
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink((folder + "/exe").c_str(), buffer, sizeof buffer - 1);
    if (length > 0)
    {
        std::string program(buffer, static_cast<std::size_t>(length));
        constexpr std::string_view cDeleted = " (deleted)";
        if (program.size() > cDeleted.size() && program.ends_with(cDeleted))
        {
            program.resize(program.size() - cDeleted.size());
        }
        name = fLastPart(program);
        return !name.empty();
    }
    // Another user's process: its short name is still readable.
    const int fd = ::open((folder + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (got <= 0)
    {
        return false;
    }
    name.assign(buffer, static_cast<std::size_t>(got));
    while (!name.empty() && (name.back() == '\n' || name.back() == 0))
    {
        name.pop_back();
    }
    return !name.empty();
}
} // namespace Platform
