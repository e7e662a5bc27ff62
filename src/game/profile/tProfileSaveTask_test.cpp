#include "game/profile/tProfileSaveTask.hpp"

#include "engine/base/files/tTempFolder_test.hpp"
#include "game/profile/ProfileStorage.hpp"
#include "platform/steam/SteamUser.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace Gav
{
namespace
{
class ProfileSaveTask : public ::testing::Test, public Ekr::tTempFolder
{
protected:
    ProfileSaveTask() { Platform::Steam::fSetRemoteStorageFolder(mFolder + "/steam"); }
    ~ProfileSaveTask() override { Platform::Steam::fSetRemoteStorageFolder(""); }

    static Ekr::tRefCounterPtr<tProfileSaveTask> fTask(Ekr::tUser* user, const std::vector<Ekr::u8>& bytes)
    {
        Ekr::tByteArray archive;
        for (const Ekr::u8 byte : bytes)
        {
            archive.fPushBack(byte);
        }
        Ekr::tRefCounterPtr<tProfileSaveTask> task(new tProfileSaveTask(user, archive));
        EXPECT_EQ(archive.fCount(), 0u) << "the task took the archive";
        return task;
    }

    // Runs the task to its end.
    static void fRun(tProfileSaveTask& task)
    {
        task.fStartOrFail();
        EXPECT_TRUE(task.fIsStarted());
        task.fWait(true);
        EXPECT_TRUE(task.fFinished());
    }

    std::vector<Ekr::u8> fCloudFile() const
    {
        std::ifstream file(mFolder + "/steam/profile", std::ios::binary);
        return std::vector<Ekr::u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
};

// The cloud file holds the block (the archive's length and the word 11, little-endian, then
// the archive) followed by the exclusive-or of every byte before it.
TEST_F(ProfileSaveTask, TheCloudFileHoldsTheBlockAndItsCheckByte)
{
    Ekr::tRefCounterPtr<tProfileSaveTask> task = fTask(mUser.fGetRawPtr(), {0x09, 0x18, 0x00, 0xA5, 0x5A});
    EXPECT_FALSE(task->fIsStarted());
    fRun(*task);
    EXPECT_FALSE(task->fFailed());
    const std::vector<Ekr::u8> expected = {
        5, 0, 0, 0, 11, 0, 0, 0, 0x09, 0x18, 0x00, 0xA5, 0x5A, 5 ^ 11 ^ 0x09 ^ 0x18 ^ 0xA5 ^ 0x5A};
    EXPECT_EQ(fCloudFile(), expected);

    // The store reads back what was written.
    std::vector<Ekr::u8> read;
    ASSERT_TRUE(mUser->fCloudProfileStore()->fRead(read));
    EXPECT_EQ(read, std::vector<Ekr::u8>(expected.begin(), expected.end() - 1));
}

TEST_F(ProfileSaveTask, AWriteThatCannotHappenEndsFailed)
{
    // The storage folder lies below a plain file: no write can succeed.
    std::ofstream(mFolder + "/plain") << "x";
    Platform::Steam::fSetRemoteStorageFolder(mFolder + "/plain/steam");
    Ekr::tRefCounterPtr<tProfileSaveTask> refused = fTask(mUser.fGetRawPtr(), {1, 2, 3});
    fRun(*refused);
    EXPECT_TRUE(refused->fFailed());

    // A remote user has no store to write to.
    Ekr::tUserInfo info;
    info.mUserId = 5;
    Ekr::tRefCounterPtr<Ekr::tUser> remote(new Ekr::tUser(info));
    Ekr::tRefCounterPtr<tProfileSaveTask> storeless = fTask(remote.fGetRawPtr(), {1});
    fRun(*storeless);
    EXPECT_TRUE(storeless->fFailed());
}

// An empty archive still makes a blob, {0, 11}, which a load refuses for its length.
TEST_F(ProfileSaveTask, AnEmptyArchiveWritesAnEmptyBlob)
{
    Ekr::tRefCounterPtr<tProfileSaveTask> task = fTask(mUser.fGetRawPtr(), {});
    fRun(*task);
    EXPECT_FALSE(task->fFailed());
    EXPECT_EQ(fCloudFile(), (std::vector<Ekr::u8>{0, 0, 0, 0, 11, 0, 0, 0, 11}));
    std::vector<Ekr::u8> read;
    ASSERT_TRUE(mUser->fCloudProfileStore()->fRead(read));
    tUserProfile profile;
    EXPECT_FALSE(fLoadProfileBlob(read.data(), static_cast<Ekr::u32>(read.size()), profile));
}

// Several saves in flight at once, each polled from this thread while the workers write.
TEST_F(ProfileSaveTask, SavesInFlightTogether)
{
    std::vector<Ekr::tRefCounterPtr<tProfileSaveTask>> tasks;
    for (Ekr::u8 i = 0; i < 8; ++i)
    {
        tasks.push_back(fTask(mUser.fGetRawPtr(), std::vector<Ekr::u8>(64, i)));
        tasks.back()->fStartOrFail();
    }
    for (auto& task : tasks)
    {
        task->fWait(true);
        EXPECT_FALSE(task->fFailed());
    }
    EXPECT_EQ(fCloudFile().size(), 8u + 64u + 1u);
    tasks.clear();
}
} // namespace
} // namespace Gav
