/*
 * Checks the plate list against real movies whose three plate functions do nothing but report back
 * to a native recorder. Each test drives the list, then compares the recorded lines, which show
 * the calls, their order and their arguments, with the ids still in the list. The fixture loads
 * two canvases with the same movie, so a test can switch the list between them.
 */
#include "game/hud/elements/tNamePlateList.hpp"

#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"
#include "engine/ui/tFuiTest_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace NamePlateListTest
{
// A HUD movie that reports the plate calls to a native recorder.
constexpr const char* cHudMovie = R"(
movie tInGameRoot
rate 30
frames 2 loop
function tInGameRoot.fNamePlateAdd
  call tNamePlateTest.fSeen "add" $*
end
function tInGameRoot.fNamePlateRemove
  call tNamePlateTest.fSeen "remove" $*
end
function tInGameRoot.fNamePlateUpdate
  call tNamePlateTest.fSeen "update" $*
end
)";

// Shared by all tests in the process, so SetUp empties it before each one.
std::vector<std::string>& fSeen()
{
    static std::vector<std::string> seen;
    return seen;
}

// Turns one movie call into one line: the leading word, then every number cut, not rounded, to one
// decimal. An update of plate 0 at 12, 34.5 with opacity 0.5 becomes "update 0.0 12.0 34.5 0.5".
void fRecord(Ekr::Fui::tFuiFuncParams& params)
{
    std::string line = params.fNextString();
    while (params.fHasNext())
    {
        Ekr::f32 value = 0.0f;
        params.fNextFloat(value);
        line += " " + std::to_string(value).substr(0, std::to_string(value).find('.') + 2);
    }
    fSeen().push_back(line);
}

class NamePlateList : public Ekr::tFuiTest
{
protected:
    void SetUp() override
    {
        tFuiTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // looked for here before going on.
        if (HasFatalFailure())
        {
            return;
        }
        // Registered before any movie is loaded, so the name is known by the time a movie calls
        // it.
        Ekr::tFuiNativeFunctions::fInstance().fInsert("tNamePlateTest.fSeen", &fRecord);
        fSeen().clear();
        fWriteMovie("gui/flash/nameplates.swf", cHudMovie);
        for (auto& canvas : mCanvases)
        {
            canvas = new Ekr::Gui::tFuiCanvas;
            canvas->fLoadAndPlayMovie(Ekr::tFilePathPtr("gui/flash/nameplates.swf"), 1);
            ASSERT_NE(canvas->fMovie(), nullptr);
        }
    }
    void TearDown() override
    {
        // The list lets go of its movie before the canvases are released, and the recorder is
        // removed last, once the fixture has dropped its canvases.
        mList.fSetup(nullptr, "", "", "");
        for (auto& canvas : mCanvases)
        {
            canvas = nullptr;
        }
        Ekr::tFuiNativeFunctions::fInstance().fRemove("tNamePlateTest.fSeen");
        tFuiTest::TearDown();
    }
    void fSetup(Ekr::u32 movie)
    {
        mList.fSetup(mCanvases[movie]->fMovie(), "tInGameRoot.fNamePlateAdd", "tInGameRoot.fNamePlateRemove",
                     "tInGameRoot.fNamePlateUpdate");
    }
    // The ids in the list's own order, which removal can change, so they are not sorted.
    std::vector<Ekr::s32> fIds() const
    {
        std::vector<Ekr::s32> ids;
        for (const tNamePlatePtr& plate : mList.fPlates())
        {
            ids.push_back(plate->fId());
        }
        return ids;
    }

    Ekr::tRefCounterPtr<Ekr::Gui::tFuiCanvas> mCanvases[2];
    tNamePlateList mList;
};

// No movie, no plate and no call; removing the first of three moves the last into its place;
// another movie drops the plates unannounced and the ids go on.
TEST_F(NamePlateList, PlatesComeAndGoWithTheirMovie)
{
    EXPECT_EQ(mList.fAdd(), nullptr);
    // A valid handle, so the absent movie alone is what stops the removal.
    mList.fRemove(tNamePlatePtr(new tNamePlate(9, nullptr, "")));
    EXPECT_TRUE(fSeen().empty());

    fSetup(0);
    const tNamePlatePtr first = mList.fAdd();
    const tNamePlatePtr second = mList.fAdd();
    const tNamePlatePtr third = mList.fAdd();
    ASSERT_NE(first, nullptr);
    first->fUpdate(12.0f, 34.5f, 0.5f);
    mList.fRemove(first);
    // Of 0, 1, 2 the first goes and plate 2 fills its slot, leaving 2, 1. The line "add 0.0" below
    // also shows that the failed add above used up no id.
    EXPECT_EQ(fIds(), (std::vector<Ekr::s32>{2, 1}));
    EXPECT_EQ(fSeen(), (std::vector<std::string>{"add 0.0", "add 1.0", "add 2.0", "update 0.0 12.0 34.5 0.5",
                                                 "remove 0.0"}));
    // Here a movie is set, so this reaches the null-handle half of the same check.
    mList.fRemove(tNamePlatePtr());

    fSeen().clear();
    fSetup(1);
    EXPECT_TRUE(mList.fPlates().fCount() == 0);
    EXPECT_TRUE(fSeen().empty()) << "no removal is told";
    const tNamePlatePtr next = mList.fAdd();
    ASSERT_NE(next, nullptr);
    // Ids 0 to 2 were given out under the first movie, and the new setup does not start again from
    // 0.
    EXPECT_EQ(next->fId(), 3);
    EXPECT_EQ(mList.fMovie(), mCanvases[1]->fMovie());
}

// Moved to another movie (the HUD loaded again), the plates keep their ids: the new movie is told
// of each as added, in the list's order, their updates and removals go to it and the ids go on;
// the first movie hears nothing more. Moved to no movie, they are dropped.
TEST_F(NamePlateList, PlatesMovedToAnotherMovieKeepTheirIdsThere)
{
    std::string other = cHudMovie;
    for (const char* word : {"add", "remove", "update"})
    {
        const std::string quoted = std::string("\"") + word + "\"";
        // Puts "new " before each reported word, so a recorded line tells which movie was called;
        // the function names stay the same, as fMoveTo looks them up again by name.
        other.replace(other.find(quoted), quoted.size(), std::string("\"new ") + word + "\"");
    }
    fWriteMovie("gui/flash/nameplates_new.swf", other.c_str());
    const Ekr::tRefCounterPtr<Ekr::Gui::tFuiCanvas> canvas(new Ekr::Gui::tFuiCanvas);
    canvas->fLoadAndPlayMovie(Ekr::tFilePathPtr("gui/flash/nameplates_new.swf"), 1);
    ASSERT_NE(canvas->fMovie(), nullptr);

    fSetup(0);
    const tNamePlatePtr first = mList.fAdd();
    const tNamePlatePtr second = mList.fAdd();
    const tNamePlatePtr third = mList.fAdd();
    ASSERT_NE(first, nullptr);
    // Leaves the order 2, 1, so the announcements expected below can tell list order from id
    // order.
    mList.fRemove(first);
    fSeen().clear();
    mList.fMoveTo(canvas->fMovie());
    EXPECT_EQ(mList.fMovie(), canvas->fMovie());
    EXPECT_EQ(fIds(), (std::vector<Ekr::s32>{2, 1}));
    // This handle was made under the first movie, yet its update must arrive as "new update".
    second->fUpdate(12.0f, 34.5f, 0.5f);
    mList.fRemove(third);
    const tNamePlatePtr next = mList.fAdd();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->fId(), 3);
    EXPECT_EQ(fSeen(), (std::vector<std::string>{"new add 2.0", "new add 1.0", "new update 1.0 12.0 34.5 0.5",
                                                 "new remove 2.0", "new add 3.0"}));

    fSeen().clear();
    mList.fMoveTo(nullptr);
    EXPECT_EQ(mList.fPlates().fCount(), 0u);
    // Moving to no movie also clears the list's movie, so adding gives null again as it did before
    // any setup.
    EXPECT_EQ(mList.fAdd(), nullptr);
    EXPECT_TRUE(fSeen().empty()) << "no removal is told";
}
} // namespace NamePlateListTest
} // namespace Gav
