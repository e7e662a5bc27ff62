#include "game/app/session/tSystemMenu.hpp"

#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"
#include "engine/ui/tFuiTest_test.hpp"
#include "game/player/tPlayer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Gav
{
namespace SystemMenuTest
{
Ekr::tLocalizedString fText(const char* text)
{
    return Ekr::tLocalizedString::fFromCString(text);
}

// The queue alone: the ring grows to 2 x count + 2 slots when full and keeps queue order,
// also when its read index had wrapped round before the growth.
TEST(tSystemMenuDialogQueueTest, TheRingGrowsToTwoSixAndFourteenKeepingOrder)
{
    tSystemMenuDialogQueue queue;
    EXPECT_EQ(queue.fCapacity(), 0u);
    const auto push = [&queue](Ekr::s32 id)
    {
        tSystemMenuDialog dialog;
        dialog.mId = id;
        queue.fPush(dialog);
    };
    push(1);
    EXPECT_EQ(queue.fCapacity(), 2u);
    push(2);
    ASSERT_TRUE(queue.fPromote());
    EXPECT_EQ(queue.fCurrent().mId, 1);
    queue.fClearCurrent();
    // Slot 1 is the oldest now; 3 goes into slot 0.
    push(3);
    EXPECT_EQ(queue.fReadIndex(), 1u);
    EXPECT_EQ(queue.fCapacity(), 2u);
    push(4);
    EXPECT_EQ(queue.fCapacity(), 6u);
    for (Ekr::s32 id = 5; id <= 7; ++id)
    {
        push(id);
    }
    EXPECT_EQ(queue.fCapacity(), 6u);
    push(8);
    EXPECT_EQ(queue.fCapacity(), 14u);
    std::vector<Ekr::s32> order;
    for (Ekr::u32 i = 0; i < queue.fCount(); ++i)
    {
        order.push_back(queue.fPending(i).mId);
    }
    EXPECT_EQ(order, (std::vector<Ekr::s32>{2, 3, 4, 5, 6, 7, 8}));
}

// The menu on a loaded movie: the sample tree's system menu, whose show function keeps the
// dialog's texts and flags in its variables.
class SystemMenuMovieTest : public Ekr::tFuiTest
{
protected:
    void SetUp() override
    {
        tFuiTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        std::ifstream file(std::string(GAV_SAMPLE_DATA_SOURCE) + "/gui/flash/systemmenu.swfml");
        ASSERT_TRUE(file) << "the sample tree's system menu";
        std::stringstream source;
        source << file.rdbuf();
        fWriteMovie(tSystemMenu::cMoviePath, source.str());
    }
    void TearDown() override
    {
        mMenu = nullptr;
        tFuiTest::TearDown();
    }

    // The number of dialogs the movie was asked to show so far.
    Ekr::u32 fShown() const
    {
        Ekr::u32 shown = 0;
        for (const std::string& call : fCallsOf(Ekr::tFuiPlayerPtr(mMenu->fMovie())))
        {
            shown += call.rfind("Call tSystemMenu.fShowDialog", 0) == 0 ? 1 : 0;
        }
        return shown;
    }
    std::string fShownTitle() const
    {
        std::u16string title;
        Platform::Flash::Test::fReadWide(mMenu->fMovie()->fHandle(), "dialog.title", title);
        return std::string(title.begin(), title.end());
    }
    // What the movie does when its button is pressed.
    static void fDismiss(bool answer)
    {
        Ekr::tFuiNativeFunctions::fInstance().fCall(tSystemMenu::cDismissFunction,
                                                    {Ekr::tFuiArgument::fBool(answer)});
    }

    tSystemMenuPtr mMenu{new tSystemMenu};
};

// Dialogs queued in one frame get consecutive ids and show in queueing order, one a tick, each
// only in the tick after the previous one was dismissed; the callback hears the answer once.
TEST_F(SystemMenuMovieTest, DialogsShowOneATickInQueueingOrder)
{
    mMenu->fLoadMovie();
    ASSERT_NE(mMenu->fMovie(), nullptr);
    std::vector<std::string> heard;
    const auto callback = [&heard](const char* name) {
        return [&heard, name](bool answer)
        { heard.push_back(std::string(name) + (answer ? " yes" : " no")); };
    };
    const Ekr::s32 a = mMenu->fQueueDialog(fText("A"), fText("a"), 1, 0, callback("A"));
    const Ekr::s32 b = mMenu->fQueueDialog(fText("B"), fText("b"), 1, 1, callback("B"));
    const Ekr::s32 c = mMenu->fQueueDialog(fText("C"), fText("c"), 0, 0, nullptr);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    EXPECT_EQ(fShown(), 0u);
    EXPECT_FALSE(mMenu->fActive());

    mMenu->fTick(0.016f);
    EXPECT_EQ(fShown(), 1u);
    EXPECT_EQ(fShownTitle(), "A");
    EXPECT_TRUE(mMenu->fActive());
    mMenu->fTick(0.016f);
    EXPECT_EQ(fShown(), 1u) << "the shown dialog waits for its dismissal";

    fDismiss(true);
    EXPECT_EQ(heard, std::vector<std::string>{"A yes"});
    EXPECT_EQ(fShown(), 1u) << "the next dialog comes with the next tick";
    fDismiss(true);
    EXPECT_EQ(heard, std::vector<std::string>{"A yes"}) << "a second dismissal is nothing";

    mMenu->fTick(0.016f);
    EXPECT_EQ(fShownTitle(), "B");
    bool second = false;
    ASSERT_TRUE(Platform::Flash::Test::fReadBool(mMenu->fMovie()->fHandle(), "dialog.second", second));
    EXPECT_TRUE(second);
    fDismiss(false);
    mMenu->fTick(0.016f);
    EXPECT_EQ(fShownTitle(), "C");
    fDismiss(true);
    mMenu->fTick(0.016f);
    EXPECT_EQ(heard, (std::vector<std::string>{"A yes", "B no"}));
    EXPECT_EQ(fShown(), 3u);
    EXPECT_FALSE(mMenu->fActive());
}

// A dialog whose owner left before its turn is dropped unheard and the next one shows in the
// same tick; one queued before the movie shows once the movie is loaded and ticked.
TEST_F(SystemMenuMovieTest, AGoneOwnersDialogIsSkippedAndEarlyDialogsWait)
{
    tPlayerPtr owner(new tPlayer);
    bool ownersHeard = false;
    mMenu->fQueueDialog(owner.fGetRawPtr(), fText("Owned"), fText(""), 1, 0,
                        [&ownersHeard](bool) { ownersHeard = true; });
    mMenu->fQueueDialog(fText("Next"), fText(""), 1, 0, nullptr);
    mMenu->fTick(0.016f);
    EXPECT_EQ(mMenu->fQueue().fCount(), 2u) << "nothing moves without the movie";
    owner = nullptr;

    mMenu->fLoadMovie();
    EXPECT_EQ(fShown(), 0u);
    mMenu->fTick(0.016f);
    EXPECT_EQ(fShown(), 1u);
    EXPECT_EQ(fShownTitle(), "Next");
    fDismiss(true);
    EXPECT_FALSE(ownersHeard);
}

// The internet request goes with the flags 1 and 0, seen by the movie as true and false. A
// notification goes beside the dialogs, only to a loaded movie.
TEST_F(SystemMenuMovieTest, TheInternetRequestSendsTrueAndFalse)
{
    EXPECT_FALSE(mMenu->fShowNotification(fText("Reward"), fText("Hat"), 3));
    mMenu->fLoadMovie();
    ASSERT_TRUE(mMenu->fShowNotification(fText("Reward"), fText("Hat"), 3));
    std::u16string text;
    ASSERT_TRUE(Platform::Flash::Test::fReadWide(mMenu->fMovie()->fHandle(), "notification.text", text));
    EXPECT_EQ(text, u"Reward");
    EXPECT_EQ(fShown(), 0u);
    mMenu->fShowNeedPlatformInternet(nullptr, nullptr);
    mMenu->fTick(0.016f);
    ASSERT_EQ(fShown(), 1u);
    const Platform::Flash::tPlayer handle = mMenu->fMovie()->fHandle();
    bool first = false;
    bool second = true;
    ASSERT_TRUE(Platform::Flash::Test::fReadBool(handle, "dialog.first", first));
    ASSERT_TRUE(Platform::Flash::Test::fReadBool(handle, "dialog.second", second));
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}
} // namespace SystemMenuTest
} // namespace Gav
