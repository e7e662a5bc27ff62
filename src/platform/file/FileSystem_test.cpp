#include "platform/file/FileSystem.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace Platform
{
namespace
{
TEST(HostFolders, EnterAsDrivesOfTheirOwnAndGoBackWhole)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "gavrolt-host-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    std::filesystem::create_directories(folder + "/Engine/Bin");

    const std::string engine = fHostFolderAsEnginePath(folder + "/Engine/");
    EXPECT_EQ(engine, "h:");
    EXPECT_EQ(fHostFolderAsEnginePath(folder + "/Engine"), "h:") << "one folder, one drive";
    EXPECT_EQ(fHostFolderAsEnginePath(folder), "i:");
    std::string translated;
    ASSERT_TRUE(fTranslatePath("h:\\bin\\tool", translated));
    EXPECT_EQ(translated, folder + "/Engine/Bin/tool");
    // Parts that exist are found in their own case.
    EXPECT_EQ(fEnginePathAsHostFolder("h:\\bin"), folder + "/Engine/Bin");
    EXPECT_EQ(fEnginePathAsHostFolder("h:"), folder + "/Engine");

    for (const char* text : {"x:\\proj", "relative\\folder", ""})
    {
        EXPECT_EQ(fHostFolderAsEnginePath(text), text);
        EXPECT_EQ(fEnginePathAsHostFolder(text), text);
    }
    // A drive of the range that was not given out is an ordinary drive.
    EXPECT_EQ(fEnginePathAsHostFolder("f:\\x"), "f:\\x");

    for (int i = 0; i < 18; ++i)
    {
        EXPECT_EQ(fHostFolderAsEnginePath("/folder" + std::to_string(i)).size(), 2u);
    }
    EXPECT_EQ(fHostFolderAsEnginePath("/one/too/many"), "");
    std::filesystem::remove_all(folder);
}
} // namespace
} // namespace Platform
