#include "engine/ui/tLoadScreen.hpp"

#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiLoadCanvas.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gui
{
namespace
{
// A Flash load screen sets the flags through the data store class the load screen registers:
// each setter answers 0, "NewLevelIsLoaded" answers the flag the machine sets.
TEST(tLoadScreen, AFlashMovieSetsTheFlagsThroughTheDataStore)
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    tLoadScreenPtr screen(new tLoadScreen(tResourcePtr()));
    const tDataStoreObject object = store.fObject(screen.fGetRawPtr(), tLoadScreen::cDataStoreName);
    ASSERT_NE(object.mClass, nullptr);
    tDataStoreResult result;
    const char* const setters[] = {"SetCanvasIsFadedIn", "SetCanvasIsFadedOut", "SetCanProceedToNewLevel"};
    for (const char* setter : setters)
    {
        SCOPED_TRACE(setter);
        result.mInt = 5;
        ASSERT_TRUE(store.fRequest(object, setter, tDataStoreResult::cInt, {}, result));
        EXPECT_EQ(result.mInt, 0);
    }
    EXPECT_EQ(screen->fCanvasIsFadedIn(), 1);
    EXPECT_TRUE(screen->fIsFadedOut());
    ASSERT_TRUE(store.fRequest(object, "NewLevelIsLoaded", tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 0);
    screen->fSetNewLevelIsLoaded();
    ASSERT_TRUE(store.fRequest(object, "NewLevelIsLoaded", tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 1);
}

// Without a file the screen holds none of the machine's waits, whatever its flags say; it is
// shown with no canvas.
TEST(tLoadScreen, AScreenWithoutAFileHoldsNothing)
{
    tLoadScreen screen{tResourcePtr()};
    EXPECT_EQ(screen.fState(), tLoadScreen::cStateCreated);
    screen.fShow(nullptr);
    EXPECT_EQ(screen.fState(), tLoadScreen::cStateShown);
    EXPECT_EQ(screen.fCanvas().fNative(), nullptr);
    EXPECT_TRUE(screen.fBeginLoading());
    EXPECT_EQ(screen.fState(), tLoadScreen::cStateLoading);
    EXPECT_TRUE(screen.fCanProceed());
    screen.fFinish();
    EXPECT_EQ(screen.fState(), tLoadScreen::cStateFinishing);
    EXPECT_TRUE(screen.fIsFadedOut());
}

// "SignalLoadComplete" on a load canvas without a movie (never loaded, or unloaded) does nothing.
TEST(tFuiLoadCanvas, SignallingWithoutAMovieDoesNothing)
{
    tRefCounterPtr<tFuiLoadCanvas> canvas(new tFuiLoadCanvas);
    canvas->fSignalLoadComplete();
    canvas->fUnloadMovie();
    canvas->fSignalLoadComplete();
    EXPECT_EQ(canvas->fMovie(), nullptr);
}
} // namespace
} // namespace Ekr::Gui
