// sqrun FILE: runs a script, a compiled closure (a file that starts with the closure-stream tag), or
// the code of a script-file image (".nutb"), which the engine's loader reads in a helper program,
// sqrun_image beside this one: running scripts neither links nor starts the engine, and sqrun links
// nothing of the project but the script library.
// What the script prints goes to standard output exactly as printed; a compile error, an unreadable
// closure or an error no script catches goes to standard error (a runtime error with its source, line
// and call stack), and the exit code is 1. A file that cannot be read gives exit code 2.
// sqrun -c FILE.nut -o FILE.cnut: compiles the script and writes its closure stream, through the helper
// program and the platform's whole-file write.

#include "ImageSignature.hpp"
#include "squirrel/ClosureStream.hpp"
#include "squirrel/squirrel.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

void printToStdout(HSQUIRRELVM, const SQChar* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void compileError(HSQUIRRELVM, const SQChar* message, const SQChar* source, SQInteger line, SQInteger column)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d:%d: %s\n", source, line, column, message);
}

const char* const cUsage = "usage: sqrun FILE\n       sqrun -c FILE.nut -o FILE.cnut\n";
const char* const cHelp =
    "\n"
    "sqrun FILE runs FILE, which is one of:\n"
    "  a script's text (.nut)\n"
    "  a compiled closure stream (.cnut: a file that starts with the stream tag 0xFAFA), as\n"
    "    sqrun -c writes it or Squirrel 2.2.5's own tools do\n"
    "  a script file of the engine (.nutb, as scriptc writes it): the code it holds, byte code\n"
    "    or text\n"
    "What the script prints goes to standard output. A compile error, an unreadable file or an\n"
    "error no script catches goes to standard error and the exit code is 1; a file that cannot\n"
    "be read gives 2.\n"
    "\n"
    "sqrun -c FILE.nut -o FILE.cnut compiles the script into a closure stream, written whole or\n"
    "not at all.\n";

// The call stack where the last error that left a script function was raised. The VM calls the handler
// also for errors that a script catches further out, so it is only printed when the run fails.
std::string gErrorStack;

SQInteger runtimeError(HSQUIRRELVM v)
{
    std::string stack;
    SQStackInfos info;
    for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &info)); ++level)
    {
        char line[512];
        std::snprintf(line, sizeof line, "  at %s (%s:%d)\n", info.funcname != nullptr ? info.funcname : "?",
                      info.source != nullptr ? info.source : "?", info.line);
        stack += line;
    }
    // An error passing out of a native call (a callback) reaches the handler again further out: keep
    // the deeper stack where it was raised.
    if (!(gErrorStack.size() > stack.size() && gErrorStack.ends_with(stack)))
        gErrorStack = std::move(stack);
    return 0;
}

// Prints the error that ended the run: its message, then where it was raised.
void reportRuntimeError(HSQUIRRELVM v)
{
    std::fflush(stdout);
    sq_getlasterror(v);
    sq_tostring(v, -1);
    const SQChar* message = nullptr;
    sq_getstring(v, -1, &message);
    std::fprintf(stderr, "error: %s\n%s", message != nullptr ? message : "unknown", gErrorStack.c_str());
    sq_pop(v, 2);
}

bool readFile(const char* path, std::string& bytes)
{
    struct stat info;
    std::FILE* file = nullptr;
    int error = 0;
    if (stat(path, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if ((file = std::fopen(path, "rb")) == nullptr)
        error = errno;
    if (error == 0)
    {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, n);
        if (std::ferror(file))
            error = EIO;
        std::fclose(file);
    }
    if (error != 0)
    {
        std::fprintf(stderr, "sqrun: cannot open %s: %s\n", path, std::strerror(error));
        return false;
    }
    return true;
}

bool isClosureStream(const std::string& bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFA &&
           static_cast<unsigned char>(bytes[1]) == 0xFA;
}

// The engine opens its VM with a stack of 1024 slots; the runner does the same.
HSQUIRRELVM openVm()
{
    HSQUIRRELVM v = sq_open(1024);
    if (v == nullptr)
    {
        std::fprintf(stderr, "sqrun: cannot open a VM\n");
        return nullptr;
    }
    sq_setprintfunc(v, printToStdout);
    sq_setcompilererrorhandler(v, compileError);
    sq_newclosure(v, runtimeError, 0);
    sq_seterrorhandler(v);
    return v;
}

// The helper program that serves sqrun the engine's layers: sqrun_image in this program's folder.
std::string helperProgram()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof self)
        return {};
    const std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + "sqrun_image";
}

// Starts the helper with the arguments, one end of a new pipe as its standard input (toHelper) or
// output; gives its process and the pipe's other end, or false with the reason.
bool startHelper(std::initializer_list<const char*> arguments, bool toHelper, pid_t& child, int& end,
                 std::string& message)
{
    const std::string helper = helperProgram();
    int ends[2];
    if (helper.empty() || pipe2(ends, O_CLOEXEC) != 0)
    {
        message = "cannot run the helper program";
        return false;
    }
    const int helperEnd = toHelper ? ends[0] : ends[1];
    end = toHelper ? ends[1] : ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, helperEnd, toHelper ? STDIN_FILENO : STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(helper.c_str())};
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&child, helper.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(helperEnd);
    if (spawned != 0)
    {
        close(end);
        message = "cannot run " + helper + ": " + std::strerror(spawned);
        return false;
    }
    return true;
}

// The helper's exit code, or -1 when it did not exit.
int helperExitCode(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The code of the script-file image at path (of size bytes), as the helper's image reader gives it;
// false with the reason when the loader refuses the file or the reader cannot run.
bool readImage(const char* path, std::size_t size, std::string& code, std::string& message)
{
    pid_t child = 0;
    int out = -1;
    if (!startHelper({path}, false, child, out, message))
        return false;
    // The code lies inside the file, so the reader never writes more than the file's size (a reason for
    // a refusal is a line).
    const std::size_t limit = size + 4096;
    std::string text;
    bool tooLong = false;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (text.size() + static_cast<std::size_t>(n) > limit)
            tooLong = true;
        else
            text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out);
    const int exitCode = helperExitCode(child);
    if (exitCode == 0 && !tooLong && text.size() <= size)
    {
        code = std::move(text);
        return true;
    }
    message = exitCode == 1 && !tooLong ? text : "the image reader failed";
    return false;
}

// Writes the bytes to the file at path, whole or not at all, through the helper, which says on
// standard error why it could not; gives the exit code for the run (0, or 2).
int writeWholeFile(const char* path, const std::string& bytes)
{
    const std::string size = std::to_string(bytes.size());
    pid_t child = 0;
    int in = -1;
    std::string message;
    if (!startHelper({"-o", path, size.c_str()}, true, child, in, message))
    {
        std::fprintf(stderr, "sqrun: cannot write %s: %s\n", path, message.c_str());
        return 2;
    }
    // A helper that stops reading ends the write with an error, not this process.
    std::signal(SIGPIPE, SIG_IGN);
    for (std::size_t done = 0; done < bytes.size();)
    {
        const ssize_t n = write(in, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    close(in);
    const int exitCode = helperExitCode(child);
    if (exitCode == 0)
        return 0;
    if (exitCode != 2)
        std::fprintf(stderr, "sqrun: cannot write %s: the helper program failed\n", path);
    return 2;
}

// Pushes the main closure of a script's text or of a closure stream.
bool loadCode(HSQUIRRELVM v, const char* path, const std::string& bytes)
{
    if (!isClosureStream(bytes))
        return SQ_SUCCEEDED(
            sq_compilebuffer(v, bytes.data(), static_cast<SQInteger>(bytes.size()), path, SQTrue));
    Sq::ByteSource source{bytes.data(), bytes.size()};
    if (SQ_SUCCEEDED(sq_readclosure(v, Sq::readByteSource, &source)))
        return true;
    sq_getlasterror(v);
    const SQChar* error = nullptr;
    sq_getstring(v, -1, &error);
    std::fprintf(stderr, "sqrun: %s: %s\n", path, error != nullptr ? error : "unreadable");
    sq_pop(v, 1);
    return false;
}

// Pushes the main closure of a script, a closure stream or the code a script-file image holds (which
// is run as it is: an image inside an image is text).
bool load(HSQUIRRELVM v, const char* path, const std::string& bytes)
{
    if (!SqRun::hasImageSignature(bytes))
        return loadCode(v, path, bytes);
    std::string code;
    std::string message;
    if (readImage(path, bytes.size(), code, message))
        return loadCode(v, path, code);
    std::fprintf(stderr, "sqrun: %s: %s\n", path, message.c_str());
    return false;
}

// Reads the file, opens a VM and hands both to the action, which gives the exit code.
template <typename Action>
int withFileAndVm(const char* path, Action action)
{
    std::string bytes;
    if (!readFile(path, bytes))
        return 2;
    HSQUIRRELVM v = openVm();
    if (v == nullptr)
        return 2;
    const int status = action(v, bytes);
    std::fflush(stdout);
    sq_close(v);
    return status;
}

int run(const char* path)
{
    return withFileAndVm(path,
                         [&](HSQUIRRELVM v, const std::string& bytes)
                         {
                             if (!load(v, path, bytes))
                                 return 1;
                             sq_pushroottable(v);
                             const SQRESULT result = sq_call(v, 1, SQFalse, SQTrue);
                             if (SQ_FAILED(result))
                                 reportRuntimeError(v);
                             sq_pop(v, 1);
                             return SQ_FAILED(result) ? 1 : 0;
                         });
}

int compile(const char* path, const char* output)
{
    return withFileAndVm(
        path,
        [&](HSQUIRRELVM v, const std::string& source)
        {
            std::string stream;
            if (SQ_FAILED(sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), path,
                                           SQTrue)) ||
                SQ_FAILED(sq_writeclosure(v, Sq::appendToString, &stream)))
                return 1;
            return writeWholeFile(output, stream);
        });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(cUsage, stdout);
        std::fputs(cHelp, stdout);
        return 0;
    }
    if (argc == 2 && argv[1][0] == '-' && argv[1][1] != 0)
    {
        std::fprintf(stderr, "sqrun: unknown option %s (--help for the options)\n", argv[1]);
        return 2;
    }
    if (argc == 2)
        return run(argv[1]);
    if (argc == 5 && std::strcmp(argv[1], "-c") == 0 && std::strcmp(argv[3], "-o") == 0)
        return compile(argv[2], argv[4]);
    std::fputs(cUsage, stderr);
    return 2;
}
