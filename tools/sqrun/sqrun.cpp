// sqrun FILE.nut: compiles and runs a script. What the script prints goes to standard output exactly as
// printed; a compile error or an error no script catches goes to standard error, and the exit code is 1.

#include "squirrel/squirrel.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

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
    std::fprintf(stderr, "%s:%d:%d: error: %s\n", source, line, column, message);
}

SQInteger runtimeError(HSQUIRRELVM v)
{
    const SQChar* message = nullptr;
    if (sq_gettop(v) >= 2)
    {
        sq_tostring(v, 2);
        sq_getstring(v, -1, &message);
    }
    std::fprintf(stderr, "AN ERROR HAS OCCURED [%s]\n", message != nullptr ? message : "unknown");
    return 0;
}

int run(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "sqrun: cannot open %s\n", path);
        return 2;
    }
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    // The engine opens its VM with a stack of 1024 slots; the runner does the same.
    HSQUIRRELVM v = sq_open(1024);
    if (v == nullptr)
    {
        std::fprintf(stderr, "sqrun: cannot open a VM\n");
        return 2;
    }
    sq_setprintfunc(v, printToStdout);
    sq_setcompilererrorhandler(v, compileError);
    sq_newclosure(v, runtimeError, 0);
    sq_seterrorhandler(v);

    int status = 0;
    if (SQ_FAILED(sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), path, SQTrue)))
    {
        status = 1;
    }
    else
    {
        sq_pushroottable(v);
        if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)))
            status = 1;
        sq_pop(v, 1);
    }
    std::fflush(stdout);
    sq_close(v);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: sqrun FILE.nut\n");
        return 2;
    }
    return run(argv[1]);
}
