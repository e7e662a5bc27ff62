/*
 * Checks the save path on a roaming drive mapped to a temporary folder, first under the default
 * title and then under one that is set.
 */
#include "engine/resource/save/SaveFolder.hpp"

#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tTempFolder_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
class SaveFolder : public ::testing::Test, public tTempFolder
{
protected:
    SaveFolder() { Platform::fSetDriveFolder(Platform::cRoamingAppDataDrive, mFolder + "/roaming"); }
    ~SaveFolder() override
    {
        // The title outlives the fixture because it is process-wide, so it is reset for the tests
        // that follow.
        fSetSaveTitle(tFilePathPtr());
        Platform::fSetDriveFolder(Platform::cRoamingAppDataDrive, "");
    }
};

TEST_F(SaveFolder, LiesBelowTheTitleInTheRoamingFolder)
{
    const tFilePathPtr folder = fSaveFolder();
    EXPECT_EQ(folder.fView(), "r:\\unknown quorvel title\\saves");
    EXPECT_TRUE(std::filesystem::is_directory(mFolder + "/roaming/unknown quorvel title/saves"));
    EXPECT_EQ(fSaveFilePath(tFilePathPtr("slot1.bin")).fView(),
              "r:\\unknown quorvel title\\saves\\slot1.bin");

    fSetSaveTitle(tFilePathPtr("Dellquist"));
    // The call above has already cached the default title's folder, so this also shows that
    // setting a title discards it.
    EXPECT_EQ(fSaveFilePath(tFilePathPtr("slot1.bin")).fView(), "r:\\dellquist\\saves\\slot1.bin");
    EXPECT_TRUE(FileSystem::fWriteBytes("save", 4, fSaveFilePath(tFilePathPtr("slot1.bin"))));
    EXPECT_TRUE(std::filesystem::exists(mFolder + "/roaming/dellquist/saves/slot1.bin"));
}
} // namespace Ekr
