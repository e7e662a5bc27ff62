#pragma once
// Test helpers: programs the test servers need (the `openssl` command, Python), started with an
// argument vector through posix_spawn, never through a shell, so that no path or argument is
// ever read as shell text.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace avuservices::testing
{

namespace detail
{

inline std::vector<char*> argumentVector(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace detail

// Runs a program found on the path, its output and errors sent to /dev/null; its exit code, or
// -1 when it could not run or did not exit normally.
inline int runTestProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv = detail::argumentVector(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A server program that prints one line once it listens (its ports) and runs until it is
// stopped; it is stopped and waited for when this object goes.
class TestServerProcess
{
public:
    // A server that has not printed its line within this time counts as not started.
    static constexpr int kStartTimeoutMs = 30000;

    TestServerProcess() = default;
    TestServerProcess(const TestServerProcess&) = delete;
    TestServerProcess& operator=(const TestServerProcess&) = delete;
    ~TestServerProcess() { stop(); }

    // Starts the program and reads its first line; false when either fails.
    bool start(const std::vector<std::string>& arguments)
    {
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0)
            return false;
        std::vector<char*> argv = detail::argumentVector(arguments);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        const int spawned = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        if (spawned != 0)
        {
            m_pid = 0;
            close(output[0]);
            return false;
        }
        pollfd readable{output[0], POLLIN, 0};
        char c = 0;
        while (poll(&readable, 1, kStartTimeoutMs) == 1 && read(output[0], &c, 1) == 1 && c != '\n')
            m_line.push_back(c);
        close(output[0]);
        return c == '\n';
    }

    const std::string& firstLine() const { return m_line; }

    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
    std::string m_line;
};

} // namespace avuservices::testing
