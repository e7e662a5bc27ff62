/*
 * Runs a barrage that sends a wave into the level, and its variant whose units the player can
 * drive. fLaunchWave assigns the spawn points and starts the wave list; fUpdate then measures the
 * elapsed time and takes everything down once the duration is exceeded. The usable variant adds a
 * cycle on top: fFindUnits looks for the named units, fIsUsable records whether the player could
 * enter one, and the next fUpdate acts on that record. The names, entities and unit pointers are
 * parallel arrays, so one index means the same unit in all three.
 */
#include "game/world/tWaveLaunchBarrage.hpp"
#include "game/world/tTargetedBarrage.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/level/units/tLevelGenerator.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;
using Math::tMat3f;

namespace
{
// A missing column or a negative row gives an empty string, which the launch code treats as no
// name set.
tStringPtr fText(const lip::tDataTable& table, s32 row, const char* column)
{
    const lip::tDataTableCellArray* cells = tBarrage::fCell(table, column);
    return cells != nullptr && row >= 0 ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr();
}

// The player's number on the spawn points it is given: its session slot online, else its id.
s32 fPlayerNumber(const tPlayer& player)
{
    return fPlayerHost().fGameMode().fIsNetworked() ? player.fNetSlotIndex() : player.fPlayerId();
}

tBarrage* fMakeUsableWave(bool targeted)
{
    return targeted ? new tTargetedWaveLaunchBarrage() : new tUsableWaveLaunchBarrage();
}

// An empty name matches nothing, so a barrage without a spawn point name cannot pick up an unnamed
// entity.
bool fNamedLike(const tEntity& entity, const tStringPtr& name)
{
    return !name.fEmpty() && entity.fGetNameStr() == name;
}
} // namespace

tWaveLaunchBarrage::tWaveLaunchBarrage() : mTransform(tMat3f::cIdentity) {}

// Copies the settings only. The elapsed time, wave list and path scene keep their defaults, so a
// copy of a running barrage starts idle and does not share, or later delete, the original's scene.
tWaveLaunchBarrage::tWaveLaunchBarrage(const tWaveLaunchBarrage& other)
    : tBarrage(other),
      mWaveListName(other.mWaveListName),
      mSelectableUnits(other.mSelectableUnits),
      mPathFile(other.mPathFile),
      mTransform(other.mTransform),
      mSpawnPointName(other.mSpawnPointName)
{
}

tWaveLaunchBarrage::~tWaveLaunchBarrage() = default;

void tWaveLaunchBarrage::fReadEffectRow(const lip::tDataTable& effects, s32 row)
{
    // Without this column the path keeps its earlier value, whereas the two names below are
    // overwritten with empty strings when their columns are missing.
    if (const lip::tDataTableCellArray* path = tBarrage::fCell(effects, "EkrmlPath"))
    {
        mPathFile = path->fReadFilePathPtr(static_cast<u32>(row));
    }
    mWaveListName = fText(effects, row, "WaveListName");
    mSpawnPointName = fText(effects, row, "SpawnPointName");
}

// The transform is stored as well as applied, so a target set before the launch still reaches the
// path scene when fLaunchWave spawns it.
void tWaveLaunchBarrage::fSetTarget(const tMat3f& target)
{
    mTransform = target;
    if (mPathScene)
    {
        mPathScene->fMoveToXForm(target);
    }
}

void tWaveLaunchBarrage::fCollectResources(const tResourceCallback& callback) const
{
    tBarrage::fCollectResources(callback);
    if (!mPathFile.fNull())
    {
        callback(mPathFile);
    }
}

void tWaveLaunchBarrage::fLaunchWave(tPlayer* player)
{
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (player == nullptr)
    {
        return;
    }
    const s32 number = fPlayerNumber(*player);
    const s32 team = player->fTeam();
    bool generatorFound = false;
    if (!mSpawnPointName.fEmpty() && level != nullptr)
    {
        for (u32 i = 0; i < level->fGeneratorCount(); ++i)
        {
            tEntity* generator = level->fGeneratorEntity(i);
            const tUnitLogic* unit = generator != nullptr ? tUnitLogic::fFromEntity(generator) : nullptr;
            const s32 generatorTeam = unit != nullptr ? unit->fTeam() : TEAM_NONE;
            // Only a generator of team 0 or 1 that is not the player's is passed over. For a
            // player of team 0, a generator of team 1 is skipped, while one of team 0, or one
            // without unit logic (TEAM_NONE), can match.
            if ((generatorTeam == 0 || generatorTeam == 1) && generatorTeam != team)
            {
                continue;
            }
            if (generator != nullptr && fNamedLike(*generator, mSpawnPointName))
            {
                generator->fSetEnumValue(tLevelLogic::cEnumPlayerId, number);
                generatorFound = true;
                break;
            }
        }
        for (u32 i = 0; i < level->fPathStartCount(tLevelLogic::cPathStart); ++i)
        {
            tEntity* start = level->fPathStart(tLevelLogic::cPathStart, i);
            // The player's team is the fallback for the query, so a path start that carries no
            // team value passes. A match here does not set generatorFound: only a generator holds
            // back the path scene.
            if (start != nullptr && start->fQueryEnumValue(tLevelLogic::cEnumTeam, team) == team &&
                fNamedLike(*start, mSpawnPointName))
            {
                start->fSetEnumValue(tLevelLogic::cEnumPlayerId, number);
                break;
            }
        }
    }
    tEntity* root = level != nullptr ? level->fOwnerEntity() : nullptr;
    if (!generatorFound && root != nullptr && !mPathFile.fNull())
    {
        mPathScene = root->fSpawnChildImmediate(mPathFile);
        if (mPathScene)
        {
            mPathScene->fMoveToXForm(mTransform);
            // Only direct children of the scene are looked at. Its generators must also be
            // registered, because the level does not find them through this scene by itself in the
            // loop above; path entities just take the player's number.
            for (u32 i = 0; i < mPathScene->fChildCount(); ++i)
            {
                tEntity& child = *mPathScene->fChild(i);
                if (tLevelGenerator::fFromEntity(&child) != nullptr)
                {
                    child.fSetEnumValue(tLevelLogic::cEnumPlayerId, number);
                    level->fRegisterGenerator(&child);
                }
                else if (fLogicCast<tPathEntity>(&child) != nullptr)
                {
                    child.fSetEnumValue(tLevelLogic::cEnumPlayerId, number);
                }
            }
        }
    }
    // The wave of the hero's wave table, as a list the level's wave manager keeps for the player
    // (the hero's own lists stay the player's: this one joins the manager, which runs it until
    // the barrage ends).
    const tPlayerHost& host = fPlayerHost();
    const lip::tDataTable* sheet = host.fHeroWaveSheet(*player);
    // A row of -1 stands for no sheet, no wave name or no such row, and leads to an empty list and
    // the early return below. The spawn points are already assigned by then.
    const s32 row = sheet != nullptr && !mWaveListName.fEmpty() ? sheet->fRowIndex(mWaveListName) : -1;
    mWaveList = row >= 0 ? host.fMakeWaveList(*player, row) : tWaveListPtr();
    if (!mWaveList)
    {
        return;
    }
    // The index check keeps a list that the manager already holds from being added twice.
    if (level != nullptr && level->mWaveManager && level->mWaveManager->fIndexOf(mWaveList.fGetRawPtr()) < 0)
    {
        level->mWaveManager->fAddList(mWaveList);
    }
    mWaveList->mSaveable = false;
    mWaveList->fSetActive(true);
    mElapsed = 0.0f;
    if (!mAudioEventBeginSfx.fEmpty())
    {
        if (tAudioSource* source = player->fAudioSource())
        {
            source->fPostEventByName(mAudioEventBeginSfx);
        }
    }
    fSetAudioState(cAudioLaunched);
    fPlaySound(mAudioEventLaunched, player, true);
}

f32 tWaveLaunchBarrage::fUpdate(tPlayer* /*player*/, f32 dt)
{
    mElapsed += dt;
    // A duration of 0 or less counts as complete at once, which also avoids the division.
    mProgress = mDuration > 0.0f ? mElapsed / mDuration : 1.0f;
    // The comparison is strict. With a duration of 1 and steps of 0.5, 0.5 and 0.25, the second
    // call reports 1 with the wave still running; the third reaches 1.25, stops it and reports 1
    // again. Later calls find both pointers released and take nothing down twice.
    if (mElapsed > mDuration)
    {
        if (mWaveList)
        {
            tLevelLogic* level = tLevelLogic::fCurrent();
            if (level != nullptr && level->mWaveManager)
            {
                // The manager is given the raw pointer, so this has to come before mWaveList is
                // released.
                level->mWaveManager->fRemoveList(mWaveList.fGetRawPtr());
            }
            mWaveList->fExpireUnits();
            mWaveList.fRelease();
        }
        mProgress = 1.0f;
        if (mPathScene)
        {
            mPathScene->fDelete();
            mPathScene.fRelease();
        }
    }
    return mProgress;
}

// The usable kind -------------------------------------------------------------------------------

tUsableWaveLaunchBarrage::tUsableWaveLaunchBarrage(const tUsableWaveLaunchBarrage& other)
    : tWaveLaunchBarrage(other), mUsableNames(other.mUsableNames)
{
}

tUsableWaveLaunchBarrage::~tUsableWaveLaunchBarrage() = default;

void tUsableWaveLaunchBarrage::fReadEffectRow(const lip::tDataTable& effects, s32 row)
{
    tWaveLaunchBarrage::fReadEffectRow(effects, row);
    const lip::tDataTableCellArray* names = tBarrage::fCell(effects, "UsableUnitNames");
    tDataTableList<lip::Str> items;
    // The cell may hold a list of names or a single one. When it cannot be read as a list, it is
    // read as one string, and an empty string adds no unit.
    if (names != nullptr && names->fReadAs(static_cast<u32>(row), items))
    {
        for (const lip::Str& item : items)
        {
            fAddUsableName(tStringPtr(tStringPtr::fShareId(item.fId())));
        }
    }
    else if (names != nullptr)
    {
        const tStringPtr one = names->fReadStringPtr(static_cast<u32>(row));
        if (!one.fEmpty())
        {
            fAddUsableName(one);
        }
    }
}

// Names belong in the list before fLaunch, which sizes the entity and unit arrays from it;
// fFindUnits then indexes those arrays by name position.
void tUsableWaveLaunchBarrage::fAddUsableName(const tStringPtr& name)
{
    mUsableNames.push_back(name);
    mSelectableUnits = 1;
}

void tUsableWaveLaunchBarrage::fBegin(tPlayer* player)
{
    // Calls the base of the base on purpose of order: fLaunch runs fLaunchWave itself, so going
    // through tWaveLaunchBarrage::fBegin would launch the wave twice.
    tBarrage::fBegin(player);
    fLaunch(player);
}

void tUsableWaveLaunchBarrage::fLaunch(tPlayer* player)
{
    mPlayer = player;
    // Fresh empty slots drop the units of an earlier launch, so the search starts over for every
    // name.
    mUsableEntities.assign(mUsableNames.size(), {});
    mUsableUnits.assign(mUsableNames.size(), nullptr);
    fLaunchWave(player);
    mAllFound = 0;
    // Units of an earlier wave with those names give them up: only the new wave's answer.
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        for (const tStringPtr& name : mUsableNames)
        {
            // Each rename takes one unit out of the names' matches, so this ends.
            while (tEntity* old = name.fEmpty() ? nullptr : level->fFindControllableUnit(name))
            {
                old->fSetName(tStringPtr(""));
            }
        }
    }
    // Asks for one entry into a unit; fUpdate carries it out once the units are found and
    // fIsUsable has said yes.
    mEnterPending = 1;
}

// Called on each update until every name has its unit, since the wave's units can appear on
// different frames. Slots already filled are not searched again: with Jeep found and Tank missing,
// the next call looks for Tank alone.
void tUsableWaveLaunchBarrage::fFindUnits()
{
    if (mPlayer == nullptr || mAllFound != 0 || mUsableNames.empty())
    {
        return;
    }
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // Assumes success; any slot still empty after its search sets it back to 0.
    mAllFound = 1;
    for (std::size_t i = 0; i < mUsableNames.size(); ++i)
    {
        if (!mUsableEntities[i])
        {
            tEntity* found = level != nullptr ? level->fFindControllableUnit(mUsableNames[i]) : nullptr;
            if (found != nullptr)
            {
                mUsableEntities[i] = found;
                mUsableUnits[i] = tUnitLogic::fFromEntity(found);
            }
        }
        if (!mUsableEntities[i])
        {
            mAllFound = 0;
        }
    }
}

// More than a query: it refreshes mDrivenUnit and mLastDrivenName. When the player is in no usable
// unit, mDrivenUnit is cleared but the last name stays, so that a later entry can return to that
// unit. Units are matched by name, not by pointer.
bool tUsableWaveLaunchBarrage::fPlayerInUsableUnit(tPlayer* player)
{
    tLogic* current = player != nullptr ? player->fCurrentUnitLogic() : nullptr;
    tEntity* entity = current != nullptr ? current->fOwnerEntity() : nullptr;
    if (entity != nullptr &&
        std::find(mUsableNames.begin(), mUsableNames.end(), entity->fGetNameStr()) != mUsableNames.end() &&
        !entity->fGetNameStr().fEmpty())
    {
        mDrivenUnit = tUnitLogic::fFromEntity(entity);
        mLastDrivenName = entity->fGetNameStr();
        return true;
    }
    mDrivenUnit = nullptr;
    return false;
}

bool tUsableWaveLaunchBarrage::fIsUsable()
{
    // This is the one place that sets mUsable to 1, and fUpdate reads the stored value, so a
    // pending entry needs a call to this function between updates. Until all units are found, the
    // player check is skipped and mDrivenUnit is not refreshed.
    mUsable = mAllFound != 0 && !fPlayerInUsableUnit(mPlayer) ? 1 : 0;
    return mUsable != 0;
}

f32 tUsableWaveLaunchBarrage::fUpdate(tPlayer* player, f32 dt)
{
    fFindUnits();
    if (mUsable != 0 && mEnterPending != 0 && player != nullptr)
    {
        mUsable = 0;
        mEnterPending = 0;
        // The unit driven last comes first; otherwise the first name in list order that has a unit
        // logic is taken.
        tStringPtr name = mLastDrivenName;
        if (name.fEmpty())
        {
            for (std::size_t i = 0; i < mUsableUnits.size(); ++i)
            {
                if (mUsableUnits[i] != nullptr)
                {
                    name = mUsableNames[i];
                    break;
                }
            }
        }
        if (!name.fEmpty())
        {
            player->fLockInUnit(name);
            // The lock is what puts the player in. It is lifted straight away unless fForceUse
            // asked to keep it.
            if (mKeepLocked == 0)
            {
                player->fUnlockFromUnit(false);
            }
        }
    }
    // The wish to stay locked lasts for one update, whether or not an entry took place in it.
    mKeepLocked = 0;
    // Adds the frame time while a unit is driven, so the statistic grows in the same unit as dt.
    if (mDrivenUnit != nullptr && !mUsingStatToIncrement.fEmpty() && player != nullptr)
    {
        player->fStats().fAddStat(mUsingStatToIncrement, dt);
    }
    tWaveLaunchBarrage::fUpdate(player, dt);
    // The null check sits inside fPlayerInUsableUnit, which returns false for no player. As the
    // test is >=, the player is already taken out on a frame that hits the duration exactly, one
    // update before the wave is stopped.
    if (mProgress >= 1.0f && fPlayerInUsableUnit(player))
    {
        player->fUnlockFromUnit(true);
    }
    return mProgress;
}

bool tUsableWaveLaunchBarrage::fOnUnitUsed(tLogic& unit, bool entering, tPlayer& player)
{
    // Returning false tells the caller that the unit is not one of this barrage's. Empty slots are
    // null and cannot equal the address of unit, and a match proves that the cast to tUnitLogic
    // below is valid.
    const auto used = std::find(mUsableUnits.begin(), mUsableUnits.end(), &unit);
    if (used == mUsableUnits.end())
    {
        return false;
    }
    tInGameMenu* menu = player.fInGameMenu();
    if (entering)
    {
        fPlaySound(mAudioEventUse, &player, true);
        static_cast<tUnitLogic&>(unit).fCancelAllWeaponFire();
        if (menu != nullptr)
        {
            menu->fHideHUD();
        }
    }
    else if (menu != nullptr)
    {
        menu->fShowHUD();
    }
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fSetBarrageMode(entering);
    }
    for (tUnitLogic* other : mUsableUnits)
    {
        if (other != nullptr)
        {
            // On entering, the AI fire of every usable unit but the entered one is disabled; on
            // leaving, the argument is false for all, which lifts it again.
            other->fDisableAIWeaponFire(entering && other != &unit);
        }
    }
    return true;
}

void tUsableWaveLaunchBarrage::fReset(tPlayer* player)
{
    for (const tRefCounterPtr<tEntity>& entity : mUsableEntities)
    {
        if (!entity)
        {
            continue;
        }
        // A unit that rides another (a gunner on its vehicle) goes with its carrier.
        tEntity* parent = entity->fParent();
        if (tUnitLogic* carrier = parent != nullptr ? tUnitLogic::fFromEntity(parent) : nullptr)
        {
            // The carrier goes first. The counted reference in mUsableEntities still holds the
            // rider, so the call on it below has an object to work on.
            carrier->fOwnerEntity()->fDelete();
        }
        entity->fDelete();
    }
    mUsableEntities.clear();
    // These raw pointers refer to logic of the entities just deleted, so they are dropped together
    // with the references.
    mUsableUnits.clear();
    mPlayer = nullptr;
    mDrivenUnit = nullptr;
    mLastDrivenName = tStringPtr();
    mUsable = 0;
    mAllFound = 0;
    mEnterPending = 0;
    mKeepLocked = 0;
    tBarrage::fReset(player);
}

namespace
{
void fScriptSetPath(tWaveLaunchBarrage& barrage, const tFilePathPtr& path)
{
    barrage.mPathFile = path;
}
// Goes through the method rather than the vector, so that mSelectableUnits is set too.
void fScriptAddUsableName(tUsableWaveLaunchBarrage& barrage, const tStringPtr& name)
{
    barrage.fAddUsableName(name);
}
} // namespace

void tWaveLaunchBarrage::fExportScriptInterface(tScriptVm& vm)
{
    // Barrages of this type made through the factory are the usable or the targeted kind; the
    // plain kind is created by its own constructor.
    tBarrage::fRegisterKind(static_cast<BARRAGE_TYPE>(BARRAGE_TYPE_LAUNCHABLE_WAVE), &fMakeUsableWave);
    tScriptDerivedClass<tWaveLaunchBarrage, tBarrage, tScriptCountedAlloc<tWaveLaunchBarrage>> wave(vm.fVm());
    wave.fVar("WaveListName", &tWaveLaunchBarrage::mWaveListName)
        .fVar("SelectableUnits", &tWaveLaunchBarrage::mSelectableUnits)
        .fFunc("SetPathEkrml", &fScriptSetPath)
        .fSquirrelFunc("constructor", &fScriptConstructBarrage<tWaveLaunchBarrage>);
    vm.fRootTable().fBind("WaveLaunchBarrage", wave);
    tScriptDerivedClass<tUsableWaveLaunchBarrage, tWaveLaunchBarrage, tScriptCountedAlloc<tUsableWaveLaunchBarrage>>
        usable(vm.fVm());
    usable.fFunc("AddUsableName", &fScriptAddUsableName)
        .fSquirrelFunc("constructor", &fScriptConstructBarrage<tUsableWaveLaunchBarrage>);
    vm.fRootTable().fBind("UsableWaveLaunchBarrage", usable);
}
} // namespace Gav
