// squirrel_bench_launcher PROGRAM ARGS...: runs the program with its output thrown away and prints the
// peak resident size of its run in kB; exits 0 when the program did, 1 otherwise. A child's peak counts
// the pages it shared with its parent at the fork, so the bench's runs for peak memory start from this
// small static program instead of from the bench's own process.

#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return 1;
    std::printf("%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
