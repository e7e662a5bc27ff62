#include "squirrel/squirrel.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// The sanitizers reserve their shadow memory up front and answer a failed allocation with their own
// report, so a limit on the address space says nothing of the VM there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SQ_TEST_UNDER_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SQ_TEST_UNDER_SANITIZER 1
#endif
#endif

namespace
{
void printToStandardError(HSQUIRRELVM, const SQChar* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

// Runs the script with the process's address space held to what it uses now and 256 MiB more, and
// ends the process: 0 when the script ran to its end, 1 when it did not.
[[maybe_unused]] [[noreturn]] void fRunWithLittleMemory(const std::string& script)
{
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    const rlimit limit{pages * 4096ull + (256ull << 20), pages * 4096ull + (256ull << 20)};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(2);
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, printToStandardError);
    if (SQ_FAILED(sq_compilebuffer(v, script.c_str(), -1, "memory", SQTrue)))
        std::_Exit(3);
    sq_pushroottable(v);
    const bool ran = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
    std::fflush(stderr);
    std::_Exit(ran ? 0 : 1);
}

// Memory running out inside the VM, whatever it was making one item at a time (held in an array made
// big enough beforehand, so that only the items need memory), is the catchable "not enough memory":
// the script's catch sees it, lets the items go and goes on.
TEST(SquirrelOutOfMemory, AFailedAllocationIsTheCatchableNotEnoughMemory)
{
#ifdef SQ_TEST_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers answer a failed allocation themselves";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* mName;
        const char* mItem;
    } cases[] = {
        {"closures", "function() { return i; }"},
        {"small arrays", "[i]"},
        {"instances", "Item(i)"},
        {"interned strings", "\"item \" + i"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::string script = std::string("class Item { constructor(n) { value = n; } value = 0; }\n"
                                               "local items = array(8000000);\n"
                                               "local i = 0;\n"
                                               "try { while (true) { items[i] = ") +
                                   c.mItem +
                                   "; i += 1; } }\n"
                                   "catch (e) { items = null; print(\"caught \" + e + \"\\n\"); }\n"
                                   "print(\"went on\\n\");\n";
        EXPECT_EXIT(fRunWithLittleMemory(script), ::testing::ExitedWithCode(0),
                    "caught not enough memory\nwent on");
    }
#endif
}
} // namespace
