/*
 * Checks the save tasks against real files in a temporary folder. Each storage task is started
 * with fStartOrFail, waited for with fWait(true), then judged by its flags and, where the file
 * matters, by the bytes found on disk. The fixture points the roaming drive at that folder first
 * and undoes this at the end. The second test makes starts fail, once in the thread layer and once
 * in a task type of its own.
 */
#include "engine/resource/save/tSaveTask.hpp"

#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/resource/save/SaveFolder.hpp"
#include "platform/thread/Thread.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace Ekr
{
namespace
{
class SaveTask : public ::testing::Test, public tTempFolder
{
protected:
    SaveTask() { Platform::fSetDriveFolder(Platform::cRoamingAppDataDrive, mFolder + "/roaming"); }
    ~SaveTask() override
    {
        // These settings are not members of the fixture and would outlast it, so they are reset
        // for the next test.
        fSetSaveTitle(tFilePathPtr());
        Platform::fSetDriveFolder(Platform::cRoamingAppDataDrive, "");
    }

    static tRefCounterPtr<tSaveStorageTask> fTask(const char* name, const std::string& bytes)
    {
        tByteArray data;
        for (const char c : bytes)
        {
            data.fPushBack(static_cast<u8>(c));
        }
        tRefCounterPtr<tSaveStorageTask> task(
            new tSaveStorageTask(tSaveUserPtr(), {0, tStringPtr(name), u"QuickieSave"}, data));
        EXPECT_EQ(data.fCount(), 0u) << "the task took the bytes";
        return task;
    }

    std::string fSaved(const char* name) const
    {
        std::ifstream file(mFolder + "/roaming/unknown quorvel title/saves/" + name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return file ? text.str() : "<none>";
    }
};

TEST_F(SaveTask, AStorageTaskWritesItsFileAndTellsFailures)
{
    // The length is given because the bytes start with a zero: 1 + 4 + 1 = 6, where a plain C
    // string would end at once.
    tRefCounterPtr<tSaveStorageTask> task = fTask("temp_save_0.bin", std::string("\x00game\xff", 6));
    EXPECT_FALSE(task->fIsStarted());
    task->fStartOrFail();
    EXPECT_TRUE(task->fIsStarted());
    task->fWait(true);
    EXPECT_TRUE(task->fFinished());
    EXPECT_FALSE(task->fFailed());
    EXPECT_EQ(fSaved("temp_save_0.bin"), std::string("\x00game\xff", 6));

    // A write stopped before it replaces the save: finished, failed, the old save kept.
    tRefCounterPtr<tSaveStorageTask> broken = fTask("temp_save_0.bin", "lost");
    broken->fRequest().mBeforeReplace = [] { return false; };
    broken->fStartOrFail();
    broken->fWait(true);
    EXPECT_TRUE(broken->fFailed());
    EXPECT_EQ(fSaved("temp_save_0.bin"), std::string("\x00game\xff", 6));

    // A file name that leaves the save folder is refused by the write.
    tRefCounterPtr<tSaveStorageTask> escaping = fTask("..\\outside.bin", "x");
    escaping->fStartOrFail();
    escaping->fWait(true);
    EXPECT_TRUE(escaping->fFailed());
}

TEST_F(SaveTask, ATaskThatCannotStartEndsFailed)
{
    tRefCounterPtr<tSaveStorageTask> task = fTask("temp_save_1.bin", "bytes");
    Platform::fInjectThreadStartFailures(1);
    task->fStartOrFail();
    EXPECT_TRUE(task->fIsStarted());
    EXPECT_TRUE(task->fHasEnded());
    EXPECT_TRUE(task->fFailed());
    // Returns without yielding, since the failed start already counts as ended.
    task->fWait(true);
    EXPECT_EQ(fSaved("temp_save_1.bin"), "<none>");

    // Any kind of task: one whose start is refused has ended, although it never reports
    // finished itself.
    struct tNeverFinishes : tSaveTask
    {
        bool fStart() override { return false; }
        bool fIsFinished() override { return false; }
    };
    tRefCounterPtr<tNeverFinishes> stuck(new tNeverFinishes);
    // Before the start neither condition of fHasEnded holds; afterwards only the failed start
    // does.
    EXPECT_FALSE(stuck->fHasEnded());
    stuck->fStartOrFail();
    EXPECT_TRUE(stuck->fHasEnded());
    EXPECT_TRUE(stuck->fFailed());
    stuck->fWait(true);
}
} // namespace
} // namespace Ekr
