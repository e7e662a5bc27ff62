/*
 * Works through queued save tasks, either one step per frame or in one blocking run. fTickForOwner
 * waits for the script file, then hands each frame to fTick, which acts on the front task alone:
 * it starts it or, once it has ended, pops and reports it. fFinish(true) and fCompleteTasks loop
 * over fTick, so their tasks are reported as well. The destructor goes through fDrainTasks
 * instead, which empties the same queue without fTick.
 */
#include "game/app/session/tSaveUI.hpp"

#include "engine/base/text/tStringPtr.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "platform/thread/Thread.hpp"

namespace Gav::Gui
{
namespace
{
// The tick of the blocking finish: each pass counts this much, whatever time has passed.
constexpr Ekr::f32 cFinishStep = 0.001f;
} // namespace

tSaveUI::tSaveUI(const Ekr::tResourcePtr& script,
                 const Ekr::tScriptInstanceRef<Ekr::Gui::tCanvasFrame>& frame)
    : tScriptObjectPtr(script), mFrameRef(frame), mFrame(frame.fNative())
{
}

tSaveUI::~tSaveUI()
{
    // False picks the drain, which needs neither script nor canvas and so also works on an element
    // that never became ready.
    fFinish(false);
    mFrameRef.fRelease();
}

void tSaveUI::fPushTask(Ekr::tSaveTask* task)
{
    if (task == nullptr)
    {
        return;
    }
    // Grown ahead of the push, so that no queued task is ever dropped.
    mTasks.fReserve(1);
    mTasks.fPushBack(Ekr::tSaveTaskPtr(task));
}

bool tSaveUI::fOnScriptReady()
{
    mReady = 1;
    fTick(0.0f);
    return true;
}

void tSaveUI::fTick(Ekr::f32 frameTime)
{
    // Counted before the empty check, so the time keeps running out after the last task has gone.
    // It may end below 0: 0.25 left less a 0.5 frame gives -0.25.
    if (mTimeLeft > 0.0f)
    {
        mTimeLeft -= frameTime;
    }
    if (mTasks.fIsEmpty())
    {
        return;
    }
    Ekr::tSaveTask& task = *mTasks.fFront();
    if (!task.fIsStarted())
    {
        if (task.fShowsSaveUI())
        {
            fShowCanvas();
        }
        task.fStartOrFail();
        return;
    }
    if (task.fHasEnded())
    {
        // Popped into a local reference first: the task outlives both callbacks, and the queue
        // they see no longer holds it.
        Ekr::tSaveTaskPtr ended;
        mTasks.fPopFront(ended);
        ended->fOnFinished();
        ended->mOnFinished.fFire(ended.fGetRawPtr());
    }
}

void tSaveUI::fShowCanvas()
{
    if (mCanvasMade != 0)
    {
        return;
    }
    // Set before the script is called, so a failed creation is not tried again by the next task.
    mCanvasMade = 1;
    if (fCreateCanvas(Ekr::tStringPtr(cCreateFunction), this) && mFrame != nullptr)
    {
        fAddToFrame(*mFrame);
    }
}

bool tSaveUI::fIsFinishedSaving() const noexcept
{
    return mTasks.fIsEmpty() && mTimeLeft <= 0.0f;
}

bool tSaveUI::fTickForOwner(Ekr::f32 frameTime)
{
    if (mReady == 0)
    {
        // Without a resource there is nothing to wait for, so the element becomes ready at once.
        if (!mResource || !mResource->fIsLoading())
        {
            fOnScriptReady();
        }
        return true;
    }
    if (fIsFinishedSaving())
    {
        return false;
    }
    fTick(frameTime);
    return true;
}

void tSaveUI::fDrainTasks(bool block)
{
    Ekr::tSaveTaskPtr task;
    while (mTasks.fPopFront(task))
    {
        if (block && !task->fIsStarted())
        {
            task->fStartOrFail();
        }
        task->fWait(block);
        task.fRelease();
    }
}

void tSaveUI::fFinish(bool wait)
{
    if (!wait)
    {
        fDrainTasks(true);
        return;
    }
    fCompleteTasks();
    // About 3000 passes from a full countdown.
    while (mTimeLeft > 0.0f)
    {
        Platform::fYield();
        fTick(cFinishStep);
    }
}

void tSaveUI::fCompleteTasks()
{
    if (mReady == 0)
    {
        if (mResource && mResource->fIsLoading())
        {
            mResource->fBlockUntilLoaded();
        }
        fOnScriptReady();
    }
    // Each task takes at least two passes, one to start and one to be removed; ticks of 0 leave
    // the countdown alone.
    while (!mTasks.fIsEmpty())
    {
        Platform::fYield();
        fTick(0.0f);
    }
}

void tSaveUI::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind("SaveUI",
                               Ekr::tScriptClass<tSaveUI, Ekr::tScriptNoConstructor<tSaveUI>>(vm.fVm()).fFunc(
                                   "IsFinishedSaving", &tSaveUI::fIsFinishedSaving));
}
} // namespace Gav::Gui
