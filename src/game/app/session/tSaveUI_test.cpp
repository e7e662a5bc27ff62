#include "game/app/session/tSaveUI.hpp"

#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/save/SaveFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace Gav
{
namespace
{
using Ekr::tRefCounterPtr;

// A task whose work the test finishes by hand; it writes what happens to it into a journal.
class tJournalTask : public Ekr::tSaveTask
{
public:
    tJournalTask(const char* name, std::string& journal) : mName(name), mJournal(journal) {}

    bool fStart() override
    {
        mJournal += std::string("start:") + mName + " ";
        return mRefuseStart ? false : tSaveTask::fStart();
    }
    bool fIsFinished() override
    {
        mFinished = mDone ? 1 : 0;
        return mDone;
    }
    void fOnFinished() override { mJournal += std::string("finished:") + mName + " "; }

    bool mDone = false;
    bool mRefuseStart = false;

private:
    const char* mName;
    std::string& mJournal;
};

// A save queue without a script file (it is ready at its first owner tick) and without a frame.
class SaveUI : public ::testing::Test
{
protected:
    tRefCounterPtr<tJournalTask> fPush(const char* name)
    {
        tRefCounterPtr<tJournalTask> task(new tJournalTask(name, mJournal));
        mQueue->fPushTask(task.fGetRawPtr());
        return task;
    }

    std::string fTakeJournal() { return std::exchange(mJournal, std::string()); }

    std::string mJournal;
    Gui::tSaveUIPtr mQueue{
        new Gui::tSaveUI(Ekr::tResourcePtr(), Ekr::tScriptInstanceRef<Ekr::Gui::tCanvasFrame>())};
};

// One task at a time, in push order: a tick starts a task, a later one removes it, and only
// the tick after that starts the next.
TEST_F(SaveUI, TasksRunOneAtATimeInPushOrder)
{
    tRefCounterPtr<tJournalTask> first = fPush("a");
    tRefCounterPtr<tJournalTask> second = fPush("b");
    EXPECT_EQ(mQueue->fTasks().fCapacity(), 2u);
    tRefCounterPtr<tJournalTask> third = fPush("c");
    EXPECT_EQ(mQueue->fTasks().fCapacity(), 6u);
    EXPECT_TRUE(mQueue->fTickForOwner(0.1f));
    EXPECT_TRUE(mQueue->fIsReady());
    EXPECT_EQ(fTakeJournal(), "start:a ") << "ready starts the first task at once";
    EXPECT_FLOAT_EQ(mQueue->fTimeLeft(), 3.0f) << "readiness ticks no time";

    mQueue->fTick(0.1f);
    EXPECT_EQ(fTakeJournal(), "");
    first->mDone = true;
    second->mDone = true;
    mQueue->fTick(0.1f);
    EXPECT_EQ(fTakeJournal(), "finished:a ");
    mQueue->fTick(0.1f);
    EXPECT_EQ(fTakeJournal(), "start:b ");
    mQueue->fTick(0.1f);
    EXPECT_EQ(fTakeJournal(), "finished:b ");
    third->mDone = true;
    mQueue->fTick(0.1f);
    mQueue->fTick(0.1f);
    EXPECT_EQ(fTakeJournal(), "start:c finished:c ");
    EXPECT_TRUE(mQueue->fTasks().fIsEmpty());
    EXPECT_EQ(first->fRefCount(), 1) << "the queue let go of its tasks";
}

// The indicator stays for 3 seconds of ticked time from readiness, however quick the save.
TEST_F(SaveUI, TheIndicatorStaysThreeSeconds)
{
    tRefCounterPtr<tJournalTask> task = fPush("a");
    task->mDone = true;
    ASSERT_TRUE(mQueue->fTickForOwner(0.25f));
    // 0.5 s a frame: the task is gone after the first frame, the indicator after the sixth.
    for (int frame = 1; frame <= 6; ++frame)
    {
        EXPECT_FALSE(mQueue->fIsFinishedSaving()) << frame;
        EXPECT_TRUE(mQueue->fTickForOwner(0.5f)) << frame;
    }
    EXPECT_EQ(fTakeJournal(), "start:a finished:a ");
    EXPECT_FLOAT_EQ(mQueue->fTimeLeft(), 0.0f);
    EXPECT_TRUE(mQueue->fIsFinishedSaving()) << "at most 0 is done";
    EXPECT_FALSE(mQueue->fTickForOwner(0.5f)) << "the owner drops it at the next frame";
    mQueue->fTick(0.5f);
    EXPECT_FLOAT_EQ(mQueue->fTimeLeft(), 0.0f) << "time left stops counting at 0 or below";
}

// An observer hears once, with the task, after the task's own `fOnFinished`.
TEST_F(SaveUI, ObserversHearOnceAfterTheTask)
{
    tRefCounterPtr<tJournalTask> task = fPush("a");
    struct tHeard
    {
        Ekr::tSaveTask* mTask = nullptr;
        std::string* mJournal = nullptr;
    } heard{nullptr, &mJournal};
    Ekr::tSaveTask::tObserver observer(&heard,
                                       [](void* object, Ekr::tSaveTask* finished)
                                       {
                                           auto* record = static_cast<tHeard*>(object);
                                           record->mTask = finished;
                                           *record->mJournal += "observer ";
                                       });
    task->mOnFinished.fConnect(&observer);
    mQueue->fOnScriptReady();
    task->mDone = true;
    mQueue->fTick(0.0f);
    EXPECT_EQ(fTakeJournal(), "start:a finished:a observer ");
    EXPECT_EQ(heard.mTask, task.fGetRawPtr());
    EXPECT_EQ(observer.mEvents.fCount(), 0u) << "disconnected before it was called";
    task->mOnFinished.fFire(task.fGetRawPtr());
    EXPECT_EQ(fTakeJournal(), "");
}

// A task that cannot start ends failed, and the queue goes on with the next.
TEST_F(SaveUI, AFailedStartDoesNotHoldTheQueue)
{
    tRefCounterPtr<tJournalTask> refused = fPush("a");
    refused->mRefuseStart = true;
    tRefCounterPtr<tJournalTask> next = fPush("b");
    mQueue->fOnScriptReady();
    mQueue->fTick(0.1f);
    mQueue->fTick(0.1f);
    EXPECT_EQ(fTakeJournal(), "start:a finished:a start:b ");
    EXPECT_TRUE(refused->fFinished());
    EXPECT_TRUE(refused->fFailed());
    // The queue's end waits for the running task.
    next->mDone = true;
}

class SaveUIStorage : public SaveUI, public Ekr::tTempFolder
{
protected:
    SaveUIStorage() { Platform::fSetDriveFolder(Platform::cRoamingAppDataDrive, mFolder + "/roaming"); }
    ~SaveUIStorage() override
    {
        Ekr::fSetSaveTitle(Ekr::tFilePathPtr());
        Platform::fSetDriveFolder(Platform::cRoamingAppDataDrive, "");
    }

    void fPushSave(const char* name)
    {
        Ekr::tByteArray bytes;
        bytes.fPushBack(7);
        mQueue->fPushTask(
            Ekr::tSaveTaskPtr(new Ekr::tSaveStorageTask(Ekr::tSaveUserPtr(),
                                                        {0, Ekr::tStringPtr(name), u"QuickieSave"}, bytes))
                .fGetRawPtr());
    }

    bool fSaved(const char* name) const
    {
        return std::filesystem::exists(mFolder + "/roaming/unknown quorvel title/saves/" + name);
    }
};

// No save is lost when the queue goes: queued tasks are started and waited for, ready or not,
// and one that cannot start does not hold the others.
TEST_F(SaveUIStorage, DestroyingTheQueueFinishesEverySave)
{
    fPushSave("temp_save_0.bin");
    tRefCounterPtr<tJournalTask> refused = fPush("refused");
    refused->mRefuseStart = true;
    fPushSave("temp_save_1.bin");
    EXPECT_FALSE(mQueue->fIsReady());
    mQueue.fRelease();
    EXPECT_TRUE(fSaved("temp_save_0.bin"));
    EXPECT_TRUE(fSaved("temp_save_1.bin"));
    EXPECT_TRUE(refused->fFailed());
    EXPECT_EQ(fTakeJournal(), "start:refused ") << "drained tasks are not reported finished";
}

// The blocking finish ticks the queue until it is empty and the indicator's time is up.
TEST_F(SaveUIStorage, TheBlockingFinishRunsTheQueueOut)
{
    fPushSave("temp_save_2.bin");
    mQueue->fFinish(true);
    EXPECT_TRUE(mQueue->fIsFinishedSaving());
    EXPECT_TRUE(fSaved("temp_save_2.bin"));
}
} // namespace
} // namespace Gav
