#pragma once

// The save queue and its on-screen indicator. The game's saves run as save tasks, one at a
// time in the order they were pushed: a tick starts the oldest task, later ticks poll it, and
// the tick after the one that removed it starts the next. The first task that shows the
// indicator has the script "gui/scripts/asyncui/saveui.nut" build its canvas through
// "CanvasCreateSaveUI", handing it this element as a "Gui.SaveUI" instance; the script asks
// "IsFinishedSaving" until it may go, which is once no task is left and the indicator has been
// up for 3 seconds of ticked time.
//
// Nothing runs until the script file has stopped loading (`fOnScriptReady`). The game
// application owns the element while saves are pending and drops it once it has finished.
// Destroying it loses no save: every task still queued is started if need be and waited for.
// Main thread only.

#include "engine/base/containers/tRingBuffer.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/ui/canvas/tScriptObjectPtr.hpp"
#include "engine/resource/save/tSaveTask.hpp"
#include "engine/script/tScriptInstanceRef.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav::Gui
{
class tSaveUI : public Ekr::tScriptObjectPtr
{
public:
    // The least time the indicator stays up, in seconds of ticked time.
    static constexpr Ekr::f32 cMinimumShowTime = 3.0f;
    // The script file, in its source form (the depot is asked for the compiled ".nutb").
    static constexpr const char* cScriptPath = "gui\\scripts\\asyncui\\saveui.nut";
    static constexpr const char* cCreateFunction = "CanvasCreateSaveUI";

    // Starts loading the script file on this element's behalf; the indicator's canvas goes
    // into the frame (none: it is made but shown nowhere).
    tSaveUI(const Ekr::tResourcePtr& script, const Ekr::tScriptInstanceRef<Ekr::Gui::tCanvasFrame>& frame);
    // Finishes every queued task (see above).
    ~tSaveUI() override;

    // Queues a task after the others; the queue holds a reference until it has run.
    void fPushTask(Ekr::tSaveTask* task);
    // The script file has stopped loading: tasks may run. Starts the first at once.
    bool fOnScriptReady();
    // One frame: counts the time down, then starts the oldest task, or removes it once it has
    // ended (calling its `fOnFinished`, then firing its `mOnFinished` with it).
    void fTick(Ekr::f32 frameTime);
    // Asks the script for the indicator's canvas, the first time only.
    void fShowCanvas();
    // True when no task is queued and the indicator has been up long enough.
    bool fIsFinishedSaving() const noexcept;
    // The owner's frame: while the script file loads nothing happens; the first frame after,
    // the element becomes ready; from then on each frame ticks it. False once the element has
    // finished saving: the owner drops it then.
    bool fTickForOwner(Ekr::f32 frameTime);
    // Takes every task out of the queue; with `block` each is started if need be and waited
    // for, in order. Neither `fOnFinished` nor the notification runs for them.
    void fDrainTasks(bool block);
    // With `wait`: lets the script file finish loading and ticks the queue until it is empty
    // and the indicator's time is up. Without: as `fDrainTasks(true)`.
    void fFinish(bool wait);
    // Lets the script file finish loading and ticks the queue (no time passing) until every
    // task has ended, each handled as its own tick would.
    void fCompleteTasks();

    bool fIsReady() const noexcept { return mReady != 0; }
    Ekr::f32 fTimeLeft() const noexcept { return mTimeLeft; }
    const Ekr::tRingBuffer<Ekr::tSaveTaskPtr>& fTasks() const noexcept { return mTasks; }

    // The script class "SaveUI" in "Gui": script cannot make one, it is handed the element.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    Ekr::f32 mTimeLeft = cMinimumShowTime;
    Ekr::u32 mReady = 0;
    Ekr::tRingBuffer<Ekr::tSaveTaskPtr> mTasks;
    Ekr::tScriptInstanceRef<Ekr::Gui::tCanvasFrame> mFrameRef;
    Ekr::Gui::tCanvasFrame* mFrame = nullptr;
    Ekr::u8 mCanvasMade = 0;
};
using tSaveUIPtr = Ekr::tRefCounterPtr<tSaveUI>;
} // namespace Gav::Gui
