#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tGameAppServices.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// The application keeps a save queue while saves are pending: one element for every save
// queued meanwhile, dropped at the first frame that finds it done; the next save makes a new
// one. Without a screen or a script file the saves still run.
TEST(tGameAppSaves, TheQueueLivesWhileSavesArePending)
{
    tGameApp app;
    EXPECT_FALSE(app.fSessionData().mSaveUI);
    const Ekr::tSaveTaskPtr first(new Ekr::tSaveTask);
    const Ekr::tSaveTaskPtr second(new Ekr::tSaveTask);
    app.fQueueSave(first.fGetRawPtr());
    const Gui::tSaveUIPtr saveUI = app.fSessionData().mSaveUI;
    ASSERT_TRUE(saveUI);
    app.fQueueSave(second.fGetRawPtr());
    EXPECT_EQ(app.fSessionData().mSaveUI, saveUI);
    EXPECT_EQ(saveUI->fTasks().fCount(), 2u);

    // Ready at the first frame, then two tasks and the rest of the 3 seconds at 0.5 s a frame.
    int frames = 0;
    while (app.fSessionData().mSaveUI && frames < 100)
    {
        app.fTickSaveIndicator(0.5f);
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    EXPECT_TRUE(second->fIsStarted());
    EXPECT_TRUE(saveUI->fIsFinishedSaving());

    app.fQueueSave(first.fGetRawPtr());
    ASSERT_TRUE(app.fSessionData().mSaveUI);
    EXPECT_NE(app.fSessionData().mSaveUI, saveUI);
    EXPECT_FLOAT_EQ(app.fSessionData().mSaveUI->fTimeLeft(), 3.0f);
}

// The profile's saves are busy while the queue holds a task, not while the indicator only
// finishes its time.
TEST(tGameAppSaves, SavesAreBusyWhileTheQueueHoldsATask)
{
    tGameApp app;
    const tGameProfileServices services(app);
    EXPECT_FALSE(services.fSavesBusy()) << "no queue";
    const Ekr::tSaveTaskPtr task(new Ekr::tSaveTask);
    app.fQueueSave(task.fGetRawPtr());
    EXPECT_TRUE(services.fSavesBusy());
    bool idleWhileShown = false;
    for (int frame = 0; frame < 100 && app.fSessionData().mSaveUI; ++frame)
    {
        app.fTickSaveIndicator(0.5f);
        idleWhileShown = idleWhileShown || (app.fSessionData().mSaveUI && !services.fSavesBusy());
    }
    EXPECT_TRUE(idleWhileShown);
    EXPECT_FALSE(services.fSavesBusy());
}
} // namespace
} // namespace Gav
