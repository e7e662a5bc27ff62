// Every test of the game application runs with the per-user data folder in a folder of its own,
// so that the user folder the application makes never lands in the home folder of whoever runs
// the tests.

#include "platform/file/FileSystem.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class tUserFolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mFolder = std::make_unique<TestSupport::tTempFolder>("gavrolt-local");
        Platform::fSetDriveFolder(Platform::cLocalAppDataDrive, mFolder->fString());
    }
    void TearDown() override
    {
        Platform::fSetDriveFolder(Platform::cLocalAppDataDrive, "");
        mFolder.reset();
    }

private:
    std::unique_ptr<TestSupport::tTempFolder> mFolder;
};

[[maybe_unused]] ::testing::Environment* const gUserFolderEnvironment =
    ::testing::AddGlobalTestEnvironment(new tUserFolderEnvironment);
} // namespace
