#include "platform/debug/Debugger.hpp"
#include "platform/debug/StackTrace.hpp"
#include "platform/file/FileSystem.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
namespace
{
// Not exported: the program is linked without its symbols in the dynamic table.
__attribute__((noinline)) int fLocalFunction(int x)
{
    return x * 3;
}
} // namespace

TEST(StackTrace, CapturesTheCallingThreadUpToTheCapacity)
{
    std::uintptr_t frames[64] = {};
    EXPECT_EQ(fCaptureStackBackTrace(frames, 0), 0u);
    const std::size_t all = fCaptureStackBackTrace(frames, 64);
    EXPECT_GT(all, 2u);
    EXPECT_EQ(fCaptureStackBackTrace(frames, 2), 2u);
    EXPECT_NE(frames[0], 0u);
}

TEST(StackTrace, SymbolsComeFromTheDynamicSymbolTables)
{
    tAddressSymbol symbol;
    ASSERT_TRUE(fSymbolFromAddress(reinterpret_cast<std::uintptr_t>(&std::abort), symbol));
    EXPECT_STREQ(symbol.mName, "abort");
    Dl_info libc{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::abort), &libc), 0);
    EXPECT_EQ(symbol.mModuleBase, reinterpret_cast<std::uintptr_t>(libc.dli_fbase));

    // A function of the program itself is in no dynamic symbol table, but its image is known.
    Dl_info program{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&fLocalFunction), &program), 0);
    EXPECT_FALSE(fSymbolFromAddress(reinterpret_cast<std::uintptr_t>(&fLocalFunction), symbol));
    EXPECT_EQ(symbol.mModuleBase, reinterpret_cast<std::uintptr_t>(program.dli_fbase));
    EXPECT_NE(symbol.mModuleBase, 0u);

    EXPECT_FALSE(fSymbolFromAddress(0x10, symbol));
    EXPECT_EQ(symbol.mModuleBase, 0u);
}

TEST(StackTrace, OnlyReadableProgramImagesOpen)
{
    Dl_info program{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&fLocalFunction), &program), 0);
    const std::filesystem::path image = program.dli_fname;
    const TestSupport::tTempFolder temp("gavrolt-module-images");
    const std::filesystem::path& folder = temp.fPath();
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "notes.txt") << "\x7F"
                                           "EL";
    ::mkfifo((folder / "pipe").c_str(), 0600);
    fSetDriveFolder('m', image.parent_path().string());
    fSetRootFolder(folder.string());

    EXPECT_TRUE(fCanOpenModuleImage("m:\\" + image.filename().string()));
    EXPECT_TRUE(fCanOpenModuleImage("m:/" + image.filename().string()));
    for (const char* path : {"", "notes.txt", "missing.so", "sub", "pipe", "..\\x"})
    {
        EXPECT_FALSE(fCanOpenModuleImage(path)) << path;
    }

    fSetRootFolder(".");
    fSetDriveFolder('m', "");
}

TEST(Debugger, TheTrapGoesToTheHookWhenOneIsInstalled)
{
    // The hook is a plain function: its count lives on, set afresh for each run of the test.
    static int breaks;
    breaks = 0;
    const tDebugBreakHook previous = fSetDebugBreakHook([] { ++breaks; });
    fDebugBreak();
    EXPECT_EQ(breaks, 1);
    fSetDebugBreakHook(previous);
    EXPECT_FALSE(fIsDebuggerPresent());
    EXPECT_EXIT(fDebugBreak(), testing::KilledBySignal(SIGTRAP), "");
}
} // namespace Platform
