// Every test of the game application runs with the per-user data folder in a folder of its own,
// so that the user folder the application makes never lands in the home folder of whoever runs
// the tests.

#include "platform/file/FileSystem.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

namespace
{
class tUserFolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A static of this function: it goes at exit before the helper's own bookkeeping, also
        // in a death test's child, which ends without the tear-down.
        static const TestSupport::tTempFolder folder("gavrolt-local");
        Platform::fSetDriveFolder(Platform::cLocalAppDataDrive, folder.fString());
    }
    void TearDown() override { Platform::fSetDriveFolder(Platform::cLocalAppDataDrive, ""); }
};

[[maybe_unused]] ::testing::Environment* const gUserFolderEnvironment =
    ::testing::AddGlobalTestEnvironment(new tUserFolderEnvironment);
} // namespace
