// The application's kept content and the look-ups answered from it.

#include "game/app/content/tGameAppContent.hpp"
#include "game/level/data/tTriggerVolumeTable.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"

#include <string_view>

namespace Gav
{
using namespace Ekr;

namespace
{
// The folders whose files stay loaded, each behind its switch.
struct tPermanentFolder
{
    // The second value in each row of the table below is the state the switch is constructed with;
    // only the gamepad and unit GUI rows begin switched on.
    tDevVarBool mSwitch;
    const char* mFolder;
};
// Not const, because each row owns a live variable; the row order is also the order in which
// fPermanentFolders lists the folders.
tPermanentFolder gPermanentFolders[] = {
    {{"Resources_Perma_Gamepad", true}, "gui\\textures\\gamepad\\xbone"},
    {{"Resources_Perma_Misc", false}, "gui\\textures\\misc"},
    {{"Resources_Perma_Radial", false}, "gui\\textures\\radialmenus"},
    {{"Resources_Perma_Weapons", false}, "gui\\textures\\weapons"},
    {{"Resources_Perma_PauseMenu", false}, "gui\\textures\\pausemenu"},
    {{"Resources_Perma_DialogBox", false}, "gui\\textures\\dialogbox"},
    {{"Resources_Perma_Minimap", false}, "gui\\textures\\minimap"},
    {{"Resources_Perma_HudCompass", false}, "gui\\textures\\hud\\compass"},
    {{"Resources_Perma_Score", false}, "gui\\textures\\score"},
    {{"Resources_Perma_Combos", false}, "gui\\textures\\combos"},
    {{"Resources_Perma_Cursor", false}, "gui\\textures\\cursor"},
    {{"Resources_Perma_LenseFlares", false}, "gui\\textures\\lenseflares"},
    {{"Resources_Perma_Medals", false}, "gui\\textures\\endgamescreens\\medals"},
    {{"Resources_Perma_UnitGui", true}, "gui\\textures\\units"},
    {{"Resources_Perma_WeaponScripts", false}, "gui\\scripts\\weapons"},
    {{"Resources_Perma_WeaponExtraScripts", false}, "extra\\gui\\scripts\\weapons"},
    {{"Resources_Perma_Effects", false}, "effects"},
    {{"Resources_Perma_Projectiles", false}, "gameplay\\projectiles"},
};

// While on, each fDebrisRecord call rebuilds the whole set of records, so table edits show up at
// the next look-up; while off, the records stay as the last fRebuildDebrisRecords left them.
tDevVarBool gDebrisApplyTable("Gameplay_Debris_ApplyTable", false);

// Passes null through, so a caller can chain it onto fKeptTable and test once, at the end, for a
// missing entry, a wrong kind of file or a missing table.
const lip::tDataTable* fFirstTable(const lip::tDataTableFile* file)
{
    return file != nullptr ? file->fTable(0) : nullptr;
}
} // namespace

// The emptiness test has to come first, since the later steps go through the reference. The
// template argument and the fixed class id must name the same type.
const lip::tDataTableFile* tGameAppContent::fTableFileOf(const tResourcePtr& resource)
{
    if (!resource)
    {
        return nullptr;
    }
    // This can stall the calling thread: a load still under way is waited out rather than answered
    // with null.
    if (resource->fIsLoading())
    {
        resource->fBlockUntilLoaded();
    }
    return resource->fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile);
}

// Valid entries are 0 to cKeptTableCount - 1. The bound is checked here and in fSetKeptTable,
// whereas fKeptTableResource and fKeptTableSlot index the array directly and leave the range to
// their caller.
const lip::tDataTableFile* tGameAppContent::fKeptTable(u32 index) const
{
    return index < cKeptTableCount ? fTableFileOf(mKeptTables[index]) : nullptr;
}

void tGameAppContent::fSetKeptTable(u32 index, const tResourcePtr& resource)
{
    // An index past the end is dropped silently. Within range the slot's earlier reference is
    // replaced, and an empty resource empties the slot.
    if (index < cKeptTableCount)
    {
        mKeptTables[index] = resource;
    }
}

const char* tGameAppContent::fUiScriptPath(u32 index) noexcept
{
    // An entry's position is its number, so a path inserted in the middle would shift those after
    // it, cAnimatingCanvasScript (24) and cNetUiScript (31) among them. The null at 12 holds its
    // place for the same reason. Entries 2, 3 and 4 share one file on purpose of their numbers:
    // each number still needs its own slot.
    static constexpr const char* cPaths[cUiScriptCount] = {
        "gui\\scripts\\radialmenus\\place_turret.nut",
        "gui\\scripts\\radialmenus\\turret_options.nut",
        "gui\\scripts\\radialmenus\\vehicle_options.nut",
        "gui\\scripts\\radialmenus\\vehicle_options.nut",
        "gui\\scripts\\radialmenus\\vehicle_options.nut",
        "gui\\scripts\\radialmenus\\build_site_options.nut",
        "gui\\scripts\\radialmenus\\powerup_options.nut",
        "gui\\scripts\\radialmenus\\headtohead_wavelaunch.nut",
        "gui\\scripts\\hud\\wavelist_sp.nut",
        "gui\\scripts\\hud\\wavelist_versus.nut",
        "gui\\scripts\\hud\\enemiesalivelist.nut",
        "gui\\scripts\\hud\\barrageindicator.nut",
        nullptr,
        "gui\\scripts\\hud\\rationticketui.nut",
        "gui\\scripts\\dialogbox\\dialogbox.nut",
        "gui\\scripts\\hud\\enemyhealthbar.nut",
        "gui\\scripts\\hud\\turretindicator.nut",
        "gui\\scripts\\hud\\unitpickupindicator.nut",
        "gui\\scripts\\hud\\screenspacehealthbarlist.nut",
        "gui\\scripts\\hud\\rtscursorui.nut",
        "gui\\scripts\\hud\\rtshovertext.nut",
        "gui\\scripts\\hud\\wavelauncharrow.nut",
        "gui\\scripts\\hud\\powerpoolui.nut",
        "gui\\scripts\\hud\\hovertimer.nut",
        "gui\\scripts\\controls\\animatingcanvas.nut",
        "gui\\scripts\\hud\\batterymeter.nut",
        "gui\\scripts\\hud\\screenspacenotification.nut",
        "gui\\scripts\\hud\\focalprompt.nut",
        "gui\\scripts\\hud\\worldspaceflyingtext.nut",
        "gui\\scripts\\hud\\outofboundsindicator.nut",
        "gui\\scripts\\hud\\pointcaptureui.nut",
        "gui\\scripts\\asyncui\\netui.nut",
        "gui\\scripts\\radialmenus\\action_menu.nut",
        "gui\\scripts\\hud\\generatorwavelaunchindicator.nut",
        "gui\\scripts\\hud\\generatorupgradeindicator.nut",
        "gui\\scripts\\hud\\doublechevronindicator.nut",
        "gui\\scripts\\hud\\strategycamgeneratoricon.nut",
        "gui\\scripts\\hud\\strategycamicon.nut",
        "gui\\scripts\\hud\\fireworksui.nut",
    };
    return index < cUiScriptCount ? cPaths[index] : nullptr;
}

// Compares with the path in each resource's id, so a source path from fUiScriptPath has to go
// through fCompiledResourceId first. Where several slots hold the same script, the lowest one
// answers.
tResourcePtr tGameAppContent::fUiScriptOf(const tFilePathPtr& path) const
{
    for (const tResourcePtr& script : mUiScripts)
    {
        // Slots may be empty, entry 12 for one, so the reference is tested before its id is read.
        if (script && script->fId().mPath == path)
        {
            return script;
        }
    }
    return tResourcePtr();
}

// Keeps each key at most once, which lets fVehicleTable stop at its first match. Adding "DEFAULT"
// twice leaves one entry, holding the second table.
void tGameAppContent::fAddVehicleTable(const tStringPtr& key, const tResourcePtr& table)
{
    for (tVehicleTable& entry : mVehicleTables)
    {
        if (entry.mKey == key)
        {
            entry.mTable = table;
            return;
        }
    }
    mVehicleTables.fPushBack(tVehicleTable{key, table});
}

// An empty answer can mean an unknown key or a key that was added with an empty table; the two
// look alike to the caller.
tResourcePtr tGameAppContent::fVehicleTable(const tStringPtr& key) const
{
    for (const tVehicleTable& table : mVehicleTables)
    {
        if (table.mKey == key)
        {
            return table.mTable;
        }
    }
    return {};
}

void tGameAppContent::fRebuildDebrisRecords()
{
    // Fetched once for all records; this may wait for the breakables file to finish loading.
    const lip::tDataTable* table = fFirstTable(fKeptTable(cBreakablesTable));
    for (u32 index = 0; index < cDebrisRecordCount; ++index)
    {
        // Reset before filling, so nothing from an earlier build survives. Without a table every
        // record keeps these default values. Record 3, for example, is filled from row 3.
        mDebrisRecords[index] = tDebrisTypeRow();
        if (table != nullptr)
        {
            mDebrisRecords[index].fFill(*table, index);
        }
    }
}

const tDebrisTypeRow* tGameAppContent::fDebrisRecord(u32 index)
{
    // The rebuild comes before the range check, so even an index past the end triggers it. The
    // pointer returned leads into mDebrisRecords, and a later rebuild overwrites what it shows.
    if (gDebrisApplyTable)
    {
        fRebuildDebrisRecords();
    }
    return index < cDebrisRecordCount ? &mDebrisRecords[index] : nullptr;
}

// The index is the row and the column is fixed at 0. A stored 0 cannot be told from a missing
// table by the result.
f32 tGameAppContent::fComboValue(u32 index) const
{
    const lip::tDataTable* table = fFirstTable(fKeptTable(cComboEnumValuesTable));
    return table != nullptr ? table->fReadFloat(static_cast<s32>(index), 0) : 0.0f;
}

void tGameAppContent::fRelease()
{
    for (tResourcePtr& table : mKeptTables)
    {
        table.fRelease();
    }
    for (tResourcePtr& script : mUiScripts)
    {
        script.fRelease();
    }
    for (tResourcePtr& file : mSingleFiles)
    {
        file.fRelease();
    }
    // The instance is compared and cleared while the view is still held; once the views are
    // released below, the global pointer could be left on a destroyed table. An instance installed
    // by another owner differs from this view and stays.
    if (tTriggerVolumeTable::fInstance() == mRowViews[cTriggerVolumeView].fGetRawPtr())
    {
        tTriggerVolumeTable::fSetInstance(nullptr);
    }
    if (mPerkTables != nullptr && tPerkTables::fInstance() == mPerkTables.get())
    {
        tPerkTables::fSetInstance(nullptr);
    }
    // The row views hold counted references of their own to the perk views, so those references
    // last until the loop below drops them.
    mPerkTables.reset();
    for (tRefCounterPtr<tDataTableViewBase>& view : mRowViews)
    {
        view.fRelease();
    }
    mVehicleTables.fSetCount(0);
}

void tGameAppContent::fSetPerkTables(const tResourcePtr& file)
{
    // The old perk tables must stop being the instance before the assignment below destroys them.
    if (mPerkTables != nullptr && tPerkTables::fInstance() == mPerkTables.get())
    {
        tPerkTables::fSetInstance(nullptr);
    }
    mPerkTables = std::make_unique<tPerkTables>(file);
    // These slots are refilled together, so no row view keeps pointing at the previous file's
    // tables.
    mRowViews[cPerksView] = mPerkTables->mPerks.fGetRawPtr();
    mRowViews[cPerkEffectsView] = mPerkTables->mEffects.fGetRawPtr();
    mRowViews[cTriggersView] = mPerkTables->mTriggers.fGetRawPtr();
    mRowViews[cModifiersView] = mPerkTables->mModifiers.fGetRawPtr();
    tPerkTables::fSetInstance(mPerkTables.get());
}

// The type decides how the name changes: as a scene, "wheel_dust_small.ekrml" becomes
// "wheel_dust_small.ekrb"; as a script, "netui.nut" becomes "netui.nutb". An empty path yields an
// empty id instead of a bare suffix.
tResourceId tGameAppContent::fCompiledResourceId(Rtti::tClassId type, const tFilePathPtr& path)
{
    if (path.fEmpty())
    {
        return {};
    }
    switch (type)
    {
        case Rtti::FixedId::tDataTableFile:
            return {type, fAddBinarySuffixAfterB(path)};
        case Rtti::FixedId::tSceneGraphFile:
            return {type, fReplaceMlWithB(path)};
        default:
            return {type, fAddBinarySuffix(path)};
    }
}

tResourceId tGameAppContent::fOverrideResourceId(const tFilePathPtr& path)
{
    // Scenes and textures by their extension, in their compiled form; any other file as named.
    const std::string_view text = path.fView();
    // The length test guards the unsigned subtraction: for "a.nut" against ".ekrml", 5 - 6 would
    // wrap and substr would throw.
    const auto fEndsWith = [text](std::string_view end)
    { return text.size() >= end.size() && text.substr(text.size() - end.size()) == end; };
    // Source and compiled endings are both listed, so an override may name either form and still
    // get the scene type.
    for (const std::string_view scene : {".ekrml", ".ekrb", ".mshml", ".mshb"})
    {
        if (fEndsWith(scene))
        {
            return fCompiledResourceId(Rtti::FixedId::tSceneGraphFile, path);
        }
    }
    for (const std::string_view texture : {".png", ".tga", ".bmp", ".dds", ".tatml", ".texb"})
    {
        if (fEndsWith(texture))
        {
            return fCompiledResourceId(Rtti::FixedId::tTextureFile, path);
        }
    }
    return fResourceIdFromPath(path);
}

tFilePathPtr tGameAppContent::fWheelDustSmallPath()
{
    return tFilePathPtr("effects\\entities\\vehicles\\wheel_dust_small.ekrml");
}

// Appends to the array without clearing it. Switches are read at each call; with their starting
// values two folders are added.
void tGameAppContent::fPermanentFolders(tPathArray& out)
{
    for (const tPermanentFolder& folder : gPermanentFolders)
    {
        if (folder.mSwitch)
        {
            out.fPushBack(tFilePathPtr(folder.mFolder));
        }
    }
}
} // namespace Gav
