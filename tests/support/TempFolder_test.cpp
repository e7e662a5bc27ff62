#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace TestSupport
{
namespace
{
namespace fs = std::filesystem;

TEST(TempFolder, EachIsFreshUnderTheTemporaryFolderAndGoesWithEverythingInIt)
{
    fs::path first;
    fs::path second;
    {
        const tTempFolder one("gavrolt-support");
        const tTempFolder two("gavrolt-support");
        first = one.fPath();
        second = two.fPath();
        EXPECT_NE(first, second);
        EXPECT_EQ(first.parent_path(), fs::temp_directory_path());
        EXPECT_EQ(first.filename().string().rfind("gavrolt-support-", 0), 0u) << first;
        ASSERT_TRUE(fs::is_directory(first));
        EXPECT_TRUE(fs::is_empty(first));
        EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);

        const std::string bytes("a\0b\xff", 4);
        EXPECT_EQ(one.fWrite("deep/er/file.bin", bytes), (first / "deep/er/file.bin").string());
        EXPECT_EQ(one.fRead("deep/er/file.bin"), bytes);
        EXPECT_EQ(one.fRead("missing"), "");
        EXPECT_EQ(one.fPathOf("x/y"), (first / "x/y").string());
        fs::create_symlink("/", first / "link-to-root");
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists("/")) << "a link is removed, not followed";
}

TEST(TempFolder, AProcessThatExitsInsideATestRemovesItsOwnFoldersOnly)
{
    const tTempFolder outer("gavrolt-support");
    // This process's folder whose object the child destroys, as its exit destroys the static
    // objects (the test certificates' folder) that this process made before the fork.
    auto shared = std::make_unique<tTempFolder>("gavrolt-support");
    shared->fWrite("file", "bytes");
    // The child is a fork: it holds the outer folder too, which stays for this process.
    EXPECT_EXIT(
        {
            const tTempFolder inner("inner", outer.fPath());
            inner.fWrite("file", "bytes");
            shared.reset();
            std::exit(fs::is_directory(inner.fPath()) ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_TRUE(fs::is_directory(outer.fPath()));
    EXPECT_TRUE(fs::is_empty(outer.fPath()));
    EXPECT_EQ(shared->fRead("file"), "bytes") << "removed by the child";
}

TEST(TempFolder, AFolderThatCannotBeMadeThrows)
{
    EXPECT_THROW(tTempFolder("no/such/folder/below"), fs::filesystem_error);
}
} // namespace
} // namespace TestSupport
