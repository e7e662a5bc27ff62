#include "game/app/tGameAppOnRoot_test.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/desc/tWeaponServices.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tGameAppUnitPaths.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::tFilePathPtr;
using Ekr::tStringPtr;
namespace FixedId = Ekr::Rtti::FixedId;

// A request's id holds the lower-case, backslashed path with its compiled extension:
// "DataTables/Store.tab" becomes "datatables\store.tabb". Scripts, textures and tables gain a "b",
// while a scene's "ekrml" turns into "ekrb".
TEST(GameAppPreloadPaths, RequestsNameTheCompiledForm)
{
    struct tCase
    {
        Ekr::Rtti::tClassId mType;
        const char* mPath;
        const char* mCompiled;
    };
    // Scripts, tables and scenes appear under both their source and their compiled names, which
    // shows that a name already compiled is not converted a second time.
    const tCase cases[] = {
        {FixedId::tScriptFile, "Gui/Scripts/HUD/a.nut", "gui\\scripts\\hud\\a.nutb"},
        {FixedId::tScriptFile, "gui/a.nutb", "gui\\a.nutb"},
        {FixedId::tTextureFile, "gui/a.png", "gui\\a.pngb"},
        {FixedId::tDataTableFile, "DataTables/Store.tab", "datatables\\store.tabb"},
        {FixedId::tDataTableFile, "datatables/store.tabb", "datatables\\store.tabb"},
        {FixedId::tSceneGraphFile, "effects/units/a.ekrml", "effects\\units\\a.ekrb"},
        {FixedId::tSceneGraphFile, "effects/units/a.ekrb", "effects\\units\\a.ekrb"},
    };
    for (const tCase& c : cases)
    {
        const Ekr::tResourceId id = tGameApp::fCompiledResourceId(c.mType, tFilePathPtr(c.mPath));
        EXPECT_EQ(id.mClassId, c.mType);
        EXPECT_EQ(id.mPath.fView(), c.mCompiled) << c.mPath;
    }
    // A null path gives class id 0 whatever type was passed. The preload's request helper returns
    // early on that value, so an empty table cell asks for nothing.
    EXPECT_EQ(tGameApp::fCompiledResourceId(FixedId::tScriptFile, tFilePathPtr()).mClassId, 0u);
}

// A weapon override's file is a scene or a texture by its extension, in its compiled form.
TEST(GameAppPreloadPaths, WeaponOverrideFilesAreScenesOrTexturesByTheirExtension)
{
    struct tCase
    {
        const char* mPath;
        Ekr::Rtti::tClassId mType;
        const char* mCompiled;
    };
    // No type is passed in here; the extension alone selects it. Both "ekrml" and "mshml" become
    // scenes, and "texb" is already compiled, so its path changes only in its slashes.
    const tCase cases[] = {
        {"fx/flash.ekrml", FixedId::tSceneGraphFile, "fx\\flash.ekrb"},
        {"units/gun.mshml", FixedId::tSceneGraphFile, "units\\gun.mshb"},
        {"gui/icon.png", FixedId::tTextureFile, "gui\\icon.pngb"},
        {"gui/icon.texb", FixedId::tTextureFile, "gui\\icon.texb"},
    };
    for (const tCase& c : cases)
    {
        const Ekr::tResourceId id = tGameApp::fOverrideResourceId(tFilePathPtr(c.mPath));
        EXPECT_EQ(id.mClassId, c.mType) << c.mPath;
        EXPECT_EQ(id.mPath.fView(), c.mCompiled) << c.mPath;
    }
    // An extension that is neither scene nor texture falls through to the general path lookup.
    // Only the paths are compared, not the class ids.
    const tFilePathPtr script("gui/a.nutb");
    EXPECT_EQ(tGameApp::fOverrideResourceId(script).mPath, Ekr::fResourceIdFromPath(script).mPath)
        << "other files as named";
}

using GameAppPreloads = tGameAppOnRoot;

// Files exist for only some of the slots, so that a single preload shows filled and empty ones
// side by side.
TEST_F(GameAppPreloads, TheTablesScriptsAndFilesAreKeptWhereTheirUsersLook)
{
    // One byte of content is enough, because the checks look at whether a reference is set and at
    // its path, never at what was loaded.
    for (const char* file : {"gui/scripts/radialmenus/vehicle_options.nutb", "gui/scripts/asyncui/netui.nutb",
                             "effects/entities/vehicles/wheel_dust_small.ekrb"})
    {
        fWriteRaw(std::string("data/") + file, "x");
    }
    // The preload asks for tables by their compiled names, so the "b" is added here:
    // "datatables/perks.tab" is written as data/datatables/perks.tabb.
    const auto fWrite = [&](const char* path, const char* source)
    { fWriteRaw(std::string("data/") + path + "b", fCompiledTable(source)); };
    fWrite("datatables/unitsshared.tab", "[table USA]\nrow | Entity:f\ngrunt | units/grunt.ekrml\n");
    // Row a sits at index 0 without a texture and row b at index 1 with one; the tracer checks
    // below depend on this order.
    fWrite("datatables/tracers.tab", "[table Tracers]\nrow | Texture:f\na |\nb | fx/tracer_b.png\n");
    fWrite("datatables/vehiclesdefault.tab", "[table Vehicles]\nrow | Speed:n\njeep | 3\n");
    fWrite("datatables/perks.tab", "[table Perks]\nrow | Cost:n\nfast | 3\n[table Triggers]\nrow | Cost:n\n");
    fWrite("datatables/store.tab", "[table Store]\nrow | BoxEkrmlPath:s\n");
    // The rifle's name cell is left empty on purpose, to exercise the fallback to the row's key.
    fWrite("datatables/weapons.tab", "[table Weapons]\nrow | Name:s\ncannon | Big Gun\nrifle |\n");
    // The store waits for the streaming install to complete.
    mApp.fSessionData().mStreamingInstall = new tStreamingInstallStatus;
    // An install at 40 percent counts as unfinished, so the preload queues a callback instead of
    // building the store at once. This has to be set before fPreload, which tests it during the
    // call.
    mApp.fSessionData().mStreamingInstall->mPercentComplete = 40;

    mApp.fPreload();

    // One script asked for three times is one resource in its three entries (2 to 4, after the
    // two turret menus); entry 12 stays empty; the network script sits in entry 31.
    ASSERT_TRUE(mApp.fUiScript(4));
    EXPECT_EQ(mApp.fUiScript(4)->fId().mPath, tFilePathPtr("gui/scripts/radialmenus/vehicle_options.nutb"));
    EXPECT_EQ(mApp.fUiScript(2), mApp.fUiScript(4));
    EXPECT_EQ(mApp.fUiScript(3), mApp.fUiScript(4));
    // Entry 7 has a path but no file was written for it, whereas entry 12 below has no path at all
    // and is not in the load order. Both end up empty.
    EXPECT_FALSE(mApp.fUiScript(7));
    EXPECT_TRUE(mApp.fUiScript(31));
    EXPECT_EQ(mApp.fUiScript(31)->fId().mPath, tFilePathPtr("gui/scripts/asyncui/netui.nutb"));
    EXPECT_FALSE(mApp.fUiScript(12));
    EXPECT_EQ(tGameAppContent::fUiScriptPath(12), nullptr);
    EXPECT_STREQ(tGameAppContent::fUiScriptPath(29), "gui\\scripts\\hud\\outofboundsindicator.nut");

    // The session's unit tables must refer to the very resource in the kept slot, not to a second
    // one.
    EXPECT_EQ(mApp.fSessionData().mUnitTables.fResource(),
              mApp.fKeptTableResource(tGameApp::cUnitsSharedTable));
    EXPECT_EQ(mApp.fDataTableFilePath(tStringPtr("grunt"), tStringPtr("USA")),
              tFilePathPtr("units/grunt.ekrml"));
    // A tracer row counts as a record even when its texture cell is empty.
    EXPECT_EQ(mApp.fTracerRecordCount(), 2u);
    // The weapon descriptors come from the weapons table, tracer names from the tracer table.
    tWeaponDescTable& weapons = tWeaponDescTable::fInstance();
    ASSERT_NE(weapons.fDesc(tStringPtr("cannon")), nullptr);
    EXPECT_EQ(weapons.fDesc(tStringPtr("cannon"))->mName, tStringPtr("Big Gun"));
    EXPECT_EQ(weapons.fDesc(tStringPtr("rifle"))->mName, tStringPtr("rifle"));
    EXPECT_EQ(weapons.fDesc(tStringPtr("pistol")), nullptr);
    // The index is the row's position in the tracer table, so b gives 1; an unknown name gives -1.
    EXPECT_EQ(weapons.fTracerIndex(tStringPtr("b")), 1);
    EXPECT_EQ(weapons.fTracerIndex(tStringPtr("c")), -1);
    // The descriptors' tracer files are the tracer rows' textures.
    ASSERT_TRUE(tWeaponServices::fIsInstalled());
    EXPECT_EQ(tWeaponServices::fGet().fTracerTexture(1), tFilePathPtr("fx/tracer_b.png"));
    EXPECT_TRUE(tWeaponServices::fGet().fTracerTexture(0).fNull());
    EXPECT_TRUE(tWeaponServices::fGet().fTracerTexture(9).fNull()) << "no such row";
    ASSERT_NE(mApp.fVehicleTable(tStringPtr("DEFAULT")), nullptr);
    EXPECT_EQ(mApp.fVehicleTable(tStringPtr("DEFAULT")),
              mApp.fKeptTableResource(tGameApp::cVehiclesDefaultTable));
    // An unknown country gives null; the look-up does not fall back to the DEFAULT table.
    EXPECT_EQ(mApp.fVehicleTable(tStringPtr("USA")), nullptr);
    EXPECT_EQ(mApp.fRowView(tGameApp::cPerksView)->fTable().fRowCount(), 1u);
    EXPECT_EQ(mApp.fRowView(tGameApp::cTriggersView)->fTable().fName(), tStringPtr("Triggers"));
    // The view is built over an empty reference, as no barrages file was written, and still has to
    // offer a table that can be asked for its row count.
    EXPECT_EQ(mApp.fRowView(tGameApp::cBarragesView)->fTable().fRowCount(), 0u) << "no file: the empty table";
    ASSERT_TRUE(mApp.fSingleFile(tGameApp::cSingleFileCount - 1));
    EXPECT_EQ(mApp.fSingleFile(tGameApp::cSingleFileCount - 1)->fId().mPath,
              Ekr::fReplaceMlWithB(tGameApp::fWheelDustSmallPath()));
    // A missing file leaves its member empty.
    EXPECT_EQ(mApp.fKeptTable(tGameApp::cCargoTable), nullptr);
    EXPECT_FALSE(mApp.fSingleFile(0));

    EXPECT_FALSE(mApp.fSessionData().mStoreCatalogue);
    ASSERT_EQ(mApp.fSessionData().mInstallCallbacks.fCount(), 1u);
    // This plays the part of the finishing install by calling the queued function with its user
    // data, the application. The percentage still stands at 40, so it is the callback itself that
    // brings the catalogue into being.
    const tGameAppSessionData::tInstallCallback callback = mApp.fSessionData().mInstallCallbacks[0];
    callback.mFunction(callback.mUserData);
    EXPECT_TRUE(mApp.fSessionData().mStoreCatalogue);
    // The menu script was requested without waiting, so its load may still be pending; both
    // scripts are brought to an end before the shutdown.
    for (const Ekr::tResourcePtr& script : {mApp.fUiScript(31), mApp.fUiScript(4)})
    {
        if (script)
        {
            script->fBlockUntilLoaded();
        }
    }
    mApp.fShutdownApp();
    EXPECT_EQ(weapons.fCacheSize(), 0u) << "the shutdown lets go of the table";
    // The same name gave 1 before the shutdown, so the tracer names have been let go along with
    // the descriptors.
    EXPECT_EQ(weapons.fTracerIndex(tStringPtr("b")), -1);
}
// The hero's look-ups answer from the application's tables, and the preload keeps what they name.
TEST_F(GameAppPreloads, TheHeroLookUpsReadTheAppsTables)
{
    const auto fWrite = [&](const char* path, const char* source)
    { fWriteRaw(std::string("data/") + path + "b", fCompiledTable(source)); };
    // The hero's row starts a chain: its unit id and country lead to the SOLDIER row of the vardia
    // table, which names the scene, and its last cell names the hero's own table with the turret.
    fWrite("datatables/heros.tab", "[table Heros]\n"
                                   "row | UnitID:s | Country:s | HeroTable:f\n"
                                   "DEV_HERO | SOLDIER | vardia | datatables/dev_hero.tab\n");
    // Six empty perk and equipment tables, then the turrets: key, two unused cells, unit id.
    fWrite("datatables/dev_hero.tab", "[table p0]\nrow | c0:s\n[table p1]\nrow | c0:s\n[table p2]\nrow | c0:s\n"
                                      "[table e0]\nrow | c0:s\n[table e1]\nrow | c0:s\n[table e2]\nrow | c0:s\n"
                                      "[table t0]\nrow | c0:s | c1:s | c2:s | c3:n\n"
                                      "devSiteGun | | | DEV_SITE_TURRET | 100\n");
    // Counting from 0 after the row key, the wave icon is column 1 and the two icons are columns 3
    // and 4, the same numbers as the icon kinds asked for below.
    fWrite("datatables/unitsshared.tab", "[table vardia]\n"
                                         "row | Entity:f | WaveIcon:f | c2:n | c3:f | c4:f\n"
                                         "SOLDIER | units/soldier.ekrml | | | |\n"
                                         "DEV_SITE_TURRET | units/site_turret.ekrml | gui/turret_wave.png | | "
                                         "gui/turret_3.png | gui/turret_4.png\n");
    // A barrage reaches its effect by name through the second table. The rows cover an effect
    // without a scene (strike), one with a scene (squad) and an empty effect cell (dud).
    fWrite("datatables/barrages.tab", "[table Barrages]\nrow | Name:s | BarrageEffect:s\n"
                                      "strike | Strike | shells\nsquad | Squad | drop\ndud | Dud |\n"
                                      "[table BarrageEffects]\nrow | BarrageEffectType:s | EkrmlPath:f\n"
                                      "shells | ARTILLERY |\ndrop | LAUNCHABLE_WAVE | units/drop_squad.ekrml\n");
    // Generators: column 2 the country, column 3 the file a generator of it loads.
    fWrite("datatables/generators.tab", "[table Generators]\nrow | DebugName:s | UnitID:s | Country:s | AnimPack:f\n"
                                        "gate | gate | GEN | vardia | anims/gate.anipk\n"
                                        "far | far | GEN | kurland | anims/far.anipk\n"
                                        "bare | bare | GEN | vardia |\n");
    // The compiled names of the hero's scene, its turret's scene, wave icon and two icons.
    const char* const kept[] = {"units/soldier.ekrb", "units/site_turret.ekrb", "gui/turret_wave.pngb",
                                "gui/turret_3.pngb", "gui/turret_4.pngb"};
    // These must exist before the preload, since a request for an absent file leaves nothing in
    // the list to count.
    for (const char* file : kept)
    {
        fWriteRaw(std::string("data/") + file, "x");
    }

    mApp.fPreload();

    // The hero's files, in play and in the front end, are held by the application's list, once
    // per listing: the turret's scene is listed in play and again in the front end.
    const Ekr::tResourcePtrArray& held = mApp.fAppResources().fResources();
    const std::pair<const char*, Ekr::u32> listed[] = {{"units\\soldier.ekrb", 1},    {"units\\site_turret.ekrb", 2},
                                                       {"gui\\turret_wave.pngb", 1}, {"gui\\turret_3.pngb", 1},
                                                       {"gui\\turret_4.pngb", 1}};
    for (const auto& [file, times] : listed)
    {
        Ekr::u32 holding = 0;
        for (Ekr::u32 index = 0; index < held.fCount(); ++index)
        {
            // Entries are counted by path because the list keeps repeats: two requests for the
            // turret's scene leave two entries. The exact count catches both a lost request and an
            // extra one.
            holding += held[index]->fId().mPath == tFilePathPtr(file) ? 1 : 0;
        }
        EXPECT_EQ(holding, times) << file;
    }

    const tGameAppUnitPaths units(mApp);
    // Look-ups return the source name as the table has it, "ekrml"; the compiled "ekrb" appears
    // only in the ids of requested resources.
    EXPECT_EQ(units.fScene(tStringPtr("SOLDIER"), tStringPtr("vardia")), tFilePathPtr("units/soldier.ekrml"));
    const tStringPtr turret("DEV_SITE_TURRET");
    const tStringPtr vardia("vardia");
    // Only kinds 3 and 4 name an icon.
    EXPECT_EQ(units.fIcon(turret, vardia, 3), tFilePathPtr("gui/turret_3.png"));
    EXPECT_EQ(units.fIcon(turret, vardia, 4), tFilePathPtr("gui/turret_4.png"));
    // Column 1 does hold the wave icon, yet kind 1 gives null, so a kind is not simply used as a
    // column number.
    EXPECT_TRUE(units.fIcon(turret, vardia, 1).fNull());
    EXPECT_TRUE(units.fIcon(turret, vardia, 5).fNull());
    // A barrage names an effect only through a non-empty effect cell; the path is the effect's
    // scene, null for an effect without one.
    const struct
    {
        const char* mRow;
        bool mNamesEffect;
        const char* mPath;
    } barrages[] = {{"strike", true, nullptr},
                    {"squad", true, "units/drop_squad.ekrml"},
                    {"dud", false, nullptr},
                    {"absent", false, nullptr},
                    {"", false, nullptr}};
    for (const auto& c : barrages)
    {
        // Starting from a non-null path proves that the look-up clears it, even when it returns
        // false.
        tFilePathPtr path("stale");
        EXPECT_EQ(units.fBarrageEffect(tStringPtr(c.mRow), path), c.mNamesEffect) << c.mRow;
        EXPECT_EQ(path, c.mPath != nullptr ? tFilePathPtr(c.mPath) : tFilePathPtr()) << c.mRow;
    }
    // The scene assets of a country: the generators' files of its rows, in row order, a row
    // without a file as the null path.
    std::vector<tFilePathPtr> assets;
    units.fSceneAssets(vardia, [&](const tFilePathPtr& path) { assets.push_back(path); });
    // Of the three generator rows, gate gives its file, far is left out as it belongs to kurland,
    // and bare gives the null path.
    EXPECT_EQ(assets, (std::vector<tFilePathPtr>{tFilePathPtr("anims/gate.anipk"), tFilePathPtr()}));
    assets.clear();
    // A country without rows leads to no call at all, which differs from a call with the null
    // path.
    units.fSceneAssets(tStringPtr("nowhere"), [&](const tFilePathPtr& path) { assets.push_back(path); });
    EXPECT_TRUE(assets.empty());
    mApp.fShutdownApp();
}
} // namespace
} // namespace Gav
