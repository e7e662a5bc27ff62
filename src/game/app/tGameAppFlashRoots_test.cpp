#include "game/app/tGameAppOnRoot_test.hpp"
#include "game/app/tGameAppLevelLoad_test.hpp"
#include "game/app/tGameAppSessionData.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tFilePathPtr;
using Ekr::tStringPtr;

// A game root of UI movies, the shared unit tables and a level's wave tables.
class GameAppFlashRoots : public tGameAppOnRoot
{
protected:
    // Files are written under their compiled names, while the tables and the application use the
    // source names. The movies and units hold only a few bytes, because the tests look at which
    // files are kept and not at their content.
    GameAppFlashRoots()
    {
        for (const char* movie :
             {"loadingroot", "systemmenu", "frontend", "ingameroot", "ingamesplitscreenroot",
              "ingamesplitscreenwideroot", "endgameroot", "ingameflyinroot", "pausegameroot"})
        {
            fWriteRaw(std::string("data/gui/flash/") + movie + ".swfb", "movie");
        }
        for (const char* file :
             {"units/grunt.ekrb", "units/tank.ekrb", "units/jeep.ekrb", "gui/icons/grunt.pngb"})
        {
            fWriteRaw(std::string("data/") + file, "x");
        }
        // "tank" and "jeep" leave out the icon cell, so keeping one of them adds an entity but no
        // icon. "grunt" has both cells and adds two resources.
        fWriteRaw("data/datatables/unitsshared.tabb",
                  fCompiledTable("[table USA]\n"
                                 "row | Entity:f | Icon:f\n"
                                 "grunt | units/grunt.ekrml | gui/icons/grunt.png\n"
                                 "tank | units/tank.ekrml\n"
                                 "[table GB]\n"
                                 "row | Entity:f | Icon:f\n"
                                 "jeep | units/jeep.ekrml\n"));
        // Two wave lists of the 'USA' units; a list the file lacks and a unit the unit table
        // lacks are passed over.
        fWriteRaw("data/levels/dev/waves.tabb",
                  fCompiledTable("[table METADATA]\n"
                                 "row | Country:s | Looping:b | AutoReady:b | Team:Int\n"
                                 "first | USA | false | true | 1\n"
                                 "missing | USA\n"
                                 "second | GB\n"
                                 "[table first]\n"
                                 "row | Generators:s\n"
                                 "grunt | gen_a\n"
                                 "ghost | gen_a\n"
                                 "[table second]\n"
                                 "row | Generators:s\n"
                                 "jeep | gen_b\n"));
        // The query blocks until the table is loaded. It has to be in the session data before a
        // level load, which looks up the units' paths there.
        mApp.fSessionData().mUnitTables.fSetFile(mApp.fResourceDepot().fQueryLoadBlock(
            Ekr::fResourceIdFromPath(tFilePathPtr("datatables/unitsshared.tab")), &mApp));
    }
    // Runs before the base fixture is destroyed, so loads still in progress finish while the
    // application and its files exist.
    ~GameAppFlashRoots() override
    {
        for (const tGameApp::tFlashRoot& root : mApp.fFlashRoots())
        {
            root.mResource->fBlockUntilLoaded();
        }
    }

    // The kept files as "path:kind".
    std::vector<std::string> fKept() const
    {
        // The list keeps the order in which the resources were taken, so the tests also fix that
        // order. In the expected strings kind 0 is the front end, 2 is always and 3 is the level.
        std::vector<std::string> kept;
        for (const tGameApp::tFlashRoot& root : mApp.fFlashRoots())
        {
            kept.push_back(std::string(root.mResource->fId().mPath.fView()) + ":" +
                           std::to_string(root.mKind));
        }
        return kept;
    }

    // Requests the load and runs it, so that the kept list can be read on return. The record is
    // taken by value: a test can change its own copy and load again.
    void fLoad(tLevelLoadInfo record)
    {
        mApp.fRequestLevelLoad(record);
        Testing::fRunLevelLoad(mApp);
    }
};

// The loads run one after another on the same application, so each also checks that the roots of
// the load before it are replaced and not added to.
TEST_F(GameAppFlashRoots, TheFrontEndKeepsThreeMoviesAndALevelItsOwnSet)
{
    tLevelLoadInfo frontEnd;
    frontEnd.mMapType = 0;
    frontEnd.mGameMode.mState = tGameMode::cStateFrontEnd;
    fLoad(frontEnd);
    const std::vector<std::string> frontEndSet{
        "gui\\flash\\loadingroot.swfb:2", "gui\\flash\\systemmenu.swfb:2", "gui\\flash\\frontend.swfb:0"};
    EXPECT_EQ(fKept(), frontEndSet);
    // A raw pointer, so that the test holds no reference of its own. A smart pointer here would
    // keep the movie loaded and hide a reference dropped too early.
    const Ekr::tResource* loadingRoot = mApp.fFlashRoots()[0].mResource.fGetRawPtr();

    tLevelLoadInfo level;
    level.mMapType = 5;
    level.mGameMode.mState = tGameMode::cStateNormal;
    level.mWaveList = tFilePathPtr("levels/dev/waves.tab");
    fLoad(level);
    // The order follows the setup: the two permanent movies, the in-game root, the three shared
    // movies, then the units in wave list order with the entity before the icon. "ghost" and the
    // list "missing" add nothing, and "jeep" has no icon.
    const std::vector<std::string> levelSet{"gui\\flash\\loadingroot.swfb:2",
                                            "gui\\flash\\systemmenu.swfb:2",
                                            "gui\\flash\\ingameroot.swfb:3",
                                            "gui\\flash\\endgameroot.swfb:3",
                                            "gui\\flash\\ingameflyinroot.swfb:3",
                                            "gui\\flash\\pausegameroot.swfb:3",
                                            "units\\grunt.ekrb:3",
                                            "gui\\icons\\grunt.pngb:3",
                                            "units\\jeep.ekrb:3"};
    EXPECT_EQ(fKept(), levelSet);
    EXPECT_TRUE(mApp.fIsCurrentLevelLoaded());
    EXPECT_EQ(mApp.fFlashRoots()[0].mResource.fGetRawPtr(), loadingRoot)
        << "a movie kept again stays the same";

    // Local co-op shows the split-screen root; a level without its table keeps only movies.
    level.mGameMode.fAdd(tGameMode::cCoOp);
    // Without a wave list no units are added, which leaves two permanent movies, one in-game root
    // and three shared movies: six entries, with the chosen root at index 2.
    level.mWaveList = tFilePathPtr();
    fLoad(level);
    EXPECT_FALSE(mApp.fIsCurrentLevelLoaded());
    ASSERT_EQ(mApp.fFlashRoots().fCount(), 6u);
    EXPECT_EQ(fKept()[2], "gui\\flash\\ingamesplitscreenroot.swfb:3");
    {
        // Halves one above the other show the wide split-screen root.
        const Ekr::tScopedDevVar horizontal("Game_SplitHorizontal", "true");
        // The root is picked while the roots are set up, so the switch shows only after another
        // load.
        fLoad(level);
        ASSERT_EQ(mApp.fFlashRoots().fCount(), 6u);
        EXPECT_EQ(fKept()[2], "gui\\flash\\ingamesplitscreenwideroot.swfb:3");
    }

    // Nothing is kept for an empty path or a file no provider has.
    EXPECT_FALSE(mApp.fAddFlashRoot(tFilePathPtr(), tGameApp::cFlashRootLevel));
    // The path is well formed here but the file does not exist, so it is the depot's query that
    // fails.
    EXPECT_FALSE(mApp.fAddFlashRoot(tFilePathPtr("gui/flash/missing.swf"), tGameApp::cFlashRootLevel));
    // No wave list sends the tank, so it is not among the six and becomes the seventh entry. It
    // also shows that the method takes any resource, not just movies.
    EXPECT_TRUE(mApp.fAddFlashRoot(tFilePathPtr("units/tank.ekrml"), tGameApp::cFlashRootLevel));
    EXPECT_EQ(mApp.fFlashRoots().fCount(), 7u);
    // Without this wait the last check would depend on how fast the loads run.
    for (const tGameApp::tFlashRoot& root : mApp.fFlashRoots())
    {
        root.mResource->fBlockUntilLoaded();
    }
    EXPECT_FALSE(mApp.fFlashRootsLoading());
}

// The null offer comes first, so the count of one after both calls shows that it added no entry
// and that the tank did.
TEST_F(GameAppFlashRoots, OfferedResourcesAreKeptUnlessTheirLoadFailed)
{
    const Ekr::tResourcePtr tank =
        mApp.fResourceDepot().fQuery(Ekr::fResourceIdFromPath(tFilePathPtr("units/tank.ekrml")));
    ASSERT_TRUE(tank);
    mApp.fKeepOffered(Ekr::tResourcePtr());
    mApp.fKeepOffered(tank);
    ASSERT_EQ(mApp.fFlashRoots().fCount(), 1u);
    EXPECT_EQ(mApp.fFlashRoots()[0].mResource, tank);
    EXPECT_EQ(mApp.fFlashRoots()[0].mKind, tGameApp::cFlashRootLevel);
}

// With every switch at its default only the gamepad and unit textures are permanent; the
// providers report what lies below them, and each file joins the application's resources.
TEST_F(GameAppFlashRoots, TheDefaultPermanentFoldersAreTheGamepadAndUnitTextures)
{
    Ekr::tPathArray folders;
    tGameApp::fPermanentFolders(folders);
    ASSERT_EQ(folders.fCount(), 2u);
    EXPECT_EQ(folders[0], tFilePathPtr("gui\\textures\\gamepad\\xbone"));
    EXPECT_EQ(folders[1], tFilePathPtr("gui\\textures\\units"));

    // Two of these four files should join: the button, and the unit texture one folder deeper,
    // which shows that subfolders are searched. The third lies outside the permanent folders, and
    // the text file is not reported.
    fWriteRaw("data/gui/textures/gamepad/xbone/a_button.pngb", "x");
    fWriteRaw("data/gui/textures/units/deep/grunt.pngb", "x");
    fWriteRaw("data/gui/textures/misc/other.pngb", "x");
    fWriteRaw("data/gui/textures/units/notes.txt", "x");
    Ekr::u32 count = 0;
    Ekr::u32 loaded = 0;
    mApp.fAppResources().fCountLoaded(count, loaded);
    // The application may hold resources already, so the check is on the increase and not on the
    // total.
    const Ekr::u32 before = count;
    mApp.fLoadPermanentFolders();
    mApp.fAppResources().fCountLoaded(count, loaded);
    // Not the miscellaneous texture, and no file the providers do not report.
    EXPECT_EQ(count, before + 2);
}
} // namespace
} // namespace Gav
