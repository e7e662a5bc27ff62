/*
 * Exercises the resolver on the running test program, whose functions and load base are real. The
 * plain test covers symbol names, the hexadecimal fallback and process numbers. The fixture finds
 * the program's own image with dladdr and maps drive m to its folder, so that fLoadModule can open
 * it through a drive path.
 */
#include "engine/base/symbols/tSymbolResolver.hpp"

#include "engine/base/debug/tCallStack.hpp"
#include "platform/file/FileSystem.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <dlfcn.h>

namespace Ekr
{
namespace
{
// A function of the test program itself (in no dynamic symbol table).
__attribute__((noinline)) int fProgramFunction(int x)
{
    return x + 1;
}

TEST(SymbolResolver, NamesKnownFunctionsAndPrintsOthersInHex)
{
    const tSymbolResolver resolver("", true);
    tCallStackSymbol unknown;
    unknown.mModule = "kept";
    EXPECT_FALSE(resolver.fDescribeAddress(0x401000, unknown));
    // 0x401000 has six digits and is padded to eight; the eleven digits of the later address are
    // printed in full.
    EXPECT_EQ(unknown.mSymbol, "0x00401000");
    EXPECT_EQ(unknown.mModule, "kept");
    EXPECT_FALSE(resolver.fDescribeAddress(0x12345678ABCull, unknown));
    EXPECT_EQ(unknown.mSymbol, "0x12345678ABC");

    tCallStackSymbol known;
    EXPECT_TRUE(resolver.fDescribeAddress(reinterpret_cast<std::uintptr_t>(&std::abort), known));
    EXPECT_EQ(known.mSymbol, "abort");

    const tSymbolResolver first("", false);
    const tSymbolResolver second("", false);
    // Numbers are handed out in sequence, so this holds only while no other numbered resolver is
    // created between the two.
    EXPECT_EQ(second.fProcess(), first.fProcess() + 1);
}

// The test program's own image, reached through a drive mapped to its folder.
class SymbolResolverModules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dl_info info{};
        // dladdr returns 0 on failure, and info would then hold no usable base or file name.
        ASSERT_NE(dladdr(reinterpret_cast<void*>(&fProgramFunction), &info), 0);
        // The load base is what the resolver compares with a record's mBaseAddress, so it has to
        // come from the running image.
        mBase = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        const std::filesystem::path image = info.dli_fname;
        Platform::fSetDriveFolder('m', image.parent_path().string());
        mImage = "m:\\" + image.filename().string();
    }
    void TearDown() override { Platform::fSetDriveFolder('m', ""); }

    // With an empty path mPdbPath stays unset, which makes the resolver open the image by the
    // module's name instead.
    tModuleInfo fModule(const std::string& name, u64 base, const std::string& path) const
    {
        tModuleInfo module;
        module.mModuleName = name;
        module.mBaseAddress = base;
        module.mModuleSize = 0x100000;
        module.mExtraValue = 5;
        module.mPdbGuid = {0xDEADBEEF, 1, 2, {9, 9, 9, 9, 9, 9, 9, 9}};
        module.mPdbAge = 12;
        if (!path.empty())
        {
            module.mPdbPath = tFilePathPtr(path);
        }
        return module;
    }

    u64 mBase = 0;
    std::string mImage;
};

TEST_F(SymbolResolverModules, ALoadedModuleNamesTheAddressesOfItsImage)
{
    tSymbolResolver resolver("", true);
    const u64 address = reinterpret_cast<std::uintptr_t>(&fProgramFunction);
    tCallStackSymbol before;
    // The result is ignored because the function is in no dynamic symbol table; only the module
    // name matters here.
    resolver.fDescribeAddress(address, before);
    EXPECT_EQ(before.mModule, "") << "no module loaded yet";

    // Found by its path, then one found by its name alone; the identity is carried as it is.
    const tModuleInfo program = fModule("gavrolt_tests", mBase, mImage);
    ASSERT_TRUE(resolver.fLoadModule(program));
    // The drive path is passed as the name this time, so the image opens without a debug path.
    EXPECT_TRUE(resolver.fLoadModule(fModule(mImage, 0x10000, "")));
    for (const std::string& missing : {std::string("m:\\missing.pdb"), std::string("")})
    {
        // The first round fails on its path; the second has no path and fails on the name "gone".
        EXPECT_FALSE(resolver.fLoadModule(fModule("gone", 0x20000, missing))) << missing;
    }
    ASSERT_EQ(resolver.fModules().fCount(), 2u) << "refused modules are not kept";
    EXPECT_EQ(resolver.fModules()[0], program);

    tCallStackSymbol symbol;
    symbol.mModule = "old";
    resolver.fDescribeAddress(address, symbol);
    EXPECT_EQ(symbol.mModule, "gavrolt_tests");
    tCallStackSymbol libc;
    libc.mModule = "kept";
    EXPECT_TRUE(resolver.fDescribeAddress(reinterpret_cast<std::uintptr_t>(&std::abort), libc));
    EXPECT_EQ(libc.mModule, "kept") << "no module record at the C library's base";

    resolver.fUnloadModules();
    EXPECT_EQ(resolver.fModules().fCount(), 0u);
    tCallStackSymbol after;
    resolver.fDescribeAddress(address, after);
    EXPECT_EQ(after.mModule, "");
    // Unloading again meets a list that is already empty.
    resolver.fUnloadModules();
}
} // namespace
} // namespace Ekr
