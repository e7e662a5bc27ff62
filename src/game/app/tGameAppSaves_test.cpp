#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"
#include "game/app/tGameAppSessionData.hpp"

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
    app.fQueueSaveTask(first.fGetRawPtr());
    const Gui::tSaveUIPtr saveUI = app.fSessionData().mSaveUI;
    ASSERT_TRUE(saveUI);
    app.fQueueSaveTask(second.fGetRawPtr());
    EXPECT_EQ(app.fSessionData().mSaveUI, saveUI);
    EXPECT_EQ(saveUI->fTasks().fCount(), 2u);

    // Ready at the first frame, then two tasks and the rest of the 3 seconds at 0.5 s a frame.
    int frames = 0;
    while (app.fSessionData().mSaveUI && frames < 100)
    {
        app.fTickSaveUI(0.5f);
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    EXPECT_TRUE(second->fIsStarted());
    EXPECT_TRUE(saveUI->fIsFinishedSaving());

    app.fQueueSaveTask(first.fGetRawPtr());
    ASSERT_TRUE(app.fSessionData().mSaveUI);
    EXPECT_NE(app.fSessionData().mSaveUI, saveUI);
    EXPECT_FLOAT_EQ(app.fSessionData().mSaveUI->fTimeLeft(), 3.0f);
}
} // namespace
} // namespace Gav
