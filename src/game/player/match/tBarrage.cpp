#include "game/player/match/tBarrage.hpp"

#include "game/player/tGameSessionStats.hpp"
#include "game/player/tPerkManager.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/audio/tAudioSystem.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace Gav
{
using namespace Ekr;

namespace
{
std::array<tBarrage::tKindFactory, tBarrage::cKindCount> gKindFactories{};

tBarrage* fMakePlain(bool /*targeted*/)
{
    return new tBarrage();
}

// The row's entries of a list column; a text column is split at its commas.
std::vector<tStringPtr> fReadList(const lip::tDataTable& table, s32 row, const char* column)
{
    std::vector<tStringPtr> out;
    const lip::tDataTableCellArray* cells = tBarrage::fCell(table, column);
    if (cells == nullptr || row < 0)
    {
        return out;
    }
    tDataTableList<lip::Str> items;
    if (cells->fReadAs(static_cast<u32>(row), items))
    {
        for (const lip::Str& item : items)
        {
            tStringPtr name(tStringPtr::fShareId(item.fId()));
            if (!name.fEmpty())
            {
                out.push_back(name);
            }
        }
        return out;
    }
    const tStringPtr text = cells->fReadStringPtr(static_cast<u32>(row));
    std::string_view rest = text.fEmpty() ? std::string_view() : text.fView();
    while (!rest.empty())
    {
        const std::size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
        {
            part.remove_prefix(1);
        }
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
        {
            part.remove_suffix(1);
        }
        if (!part.empty())
        {
            out.emplace_back(part);
        }
    }
    return out;
}
} // namespace

const lip::tDataTableCellArray* tBarrage::fCell(const lip::tDataTable& table, const char* column)
{
    return table.fColumn(table.fColIndex(tStringPtr(column)));
}

tBarrage::tBarrage(const tBarrage& other)
    : tRefCounter(),
      mDevName(other.mDevName),
      mName(other.mName),
      mIconPath(other.mIconPath),
      mDuration(other.mDuration),
      mAudioEventEarned(other.mAudioEventEarned),
      mAudioEventTargetSet(other.mAudioEventTargetSet),
      mAudioEventBegin(other.mAudioEventBegin),
      mAudioEventBeginSfx(other.mAudioEventBeginSfx),
      mAudioEventEnd(other.mAudioEventEnd),
      mAudioEventUse(other.mAudioEventUse),
      mAudioEventLaunched(other.mAudioEventLaunched),
      mFaction(other.mFaction),
      mPerkEffects(other.mPerkEffects),
      mOverlayScript(other.mOverlayScript),
      mInstant(other.mInstant),
      mGranted(other.mGranted),
      mUsingStatToIncrement(other.mUsingStatToIncrement),
      mKillStatToIncrement(other.mKillStatToIncrement),
      mProgress(other.mProgress),
      mElapsedEffect(other.mElapsedEffect)
{
}

void tBarrage::fOnEarned(tPlayer& player)
{
    fPlaySound(mAudioEventEarned, &player, false);
}

void tBarrage::fBegin(tPlayer* player)
{
    fSetAudioState(cAudioBegin);
    fPlaySound(mAudioEventBegin, player, true);
    mProgress = 0.0f;
    mElapsedEffect = 0.0f;
    if (player == nullptr)
    {
        return;
    }
    tPerkManager& perks = player->fPerkManager();
    for (const tStringPtr& key : mPerkEffects)
    {
        // A perk the player holds already stays the player's: the reset must not take it.
        if (perks.fHasPerk(key) ||
            std::find(mAddedPerks.begin(), mAddedPerks.end(), key) != mAddedPerks.end())
        {
            continue;
        }
        perks.fAddPerk(key);
        if (perks.fHasPerk(key))
        {
            mAddedPerks.push_back(key);
        }
    }
}

void tBarrage::fReset(tPlayer* player)
{
    fSetAudioState(cAudioEnd);
    fPlaySound(mAudioEventEnd, player, true);
    mInstant = 0;
    mGranted = 0;
    if (player != nullptr)
    {
        tPerkManager& perks = player->fPerkManager();
        for (const tStringPtr& key : mAddedPerks)
        {
            perks.fRemovePerk(key);
        }
    }
    mAddedPerks.clear();
}

f32 tBarrage::fUpdate(tPlayer* /*player*/, f32 dt)
{
    mElapsedEffect += dt;
    mProgress = mDuration <= 0.0f ? 1.0f : std::min(mElapsedEffect / mDuration, 1.0f);
    return mProgress;
}

void tBarrage::fCollectResources(const tResourceCallback& callback) const
{
    const tPerkManagerPtr perks = tPerkManager::fCreate(nullptr);
    for (const tStringPtr& key : mPerkEffects)
    {
        perks->fAddPerk(key);
    }
    perks->fForEachSpawnedScene(callback);
}

void tBarrage::fCreditKill(tPlayer& player) const
{
    if (!mKillStatToIncrement.fEmpty())
    {
        player.fStats().fIncStat(mKillStatToIncrement, 1.0f);
    }
}

bool tBarrage::fIsBombingRun() const noexcept
{
    return mDevName.fView() == "BARRAGE_B52";
}

void tBarrage::fPlaySound(const tStringPtr& event, tPlayer* player, bool useMaster) const
{
    if (event.fEmpty())
    {
        return;
    }
    tAudioSource* source = nullptr;
    const tRefCounterPtr<tAudioSystem>& audio = tAudioSystem::fInstance();
    if (useMaster || player == nullptr)
    {
        // Without a player the audio system's own source serves, which is its master source.
        source = audio ? audio->fMasterSource().fGetRawPtr() : nullptr;
    }
    else
    {
        source = player->fAudioSource();
    }
    if (source == nullptr)
    {
        return;
    }
    source->fSetSwitchByName(tStringPtr("Barrage_Faction"), mFaction.fEmpty() ? tStringPtr("") : mFaction);
    source->fPostEventByName(event);
}

void tBarrage::fSetAudioState(tAudioState state)
{
    const tRefCounterPtr<tAudioSystem>& audio = tAudioSystem::fInstance();
    if (audio && audio->fMasterSource())
    {
        audio->fMasterSource()->fSetSwitch(cAudioStateGroup, cAudioStateValues[state]);
    }
}

void tBarrage::fRegisterKind(BARRAGE_TYPE type, tKindFactory factory)
{
    if (type >= 0 && type < cKindCount)
    {
        gKindFactories[static_cast<std::size_t>(type)] = factory;
    }
}

tBarrageRef tBarrage::fMakeFromTable(const tStringPtr& key, const lip::tDataTableFile& file)
{
    const lip::tDataTable* barrages = file.fFindTable(tStringPtr("Barrages"));
    const lip::tDataTable* effects = file.fFindTable(tStringPtr("BarrageEffects"));
    if (barrages == nullptr || effects == nullptr)
    {
        return {};
    }
    const s32 row = barrages->fRowIndex(key);
    if (row < 0)
    {
        return {};
    }
    const lip::tDataTableCellArray* effectCell = fCell(*barrages, "BarrageEffect");
    const tStringPtr effectName =
        effectCell != nullptr ? effectCell->fReadStringPtr(static_cast<u32>(row)) : tStringPtr();
    const s32 effectRow = effectName.fEmpty() ? -1 : effects->fRowIndex(effectName);
    if (effectRow < 0)
    {
        return {};
    }
    const u32 erow = static_cast<u32>(effectRow);
    // The kind as its value string, or as the enumeration's number in a column of that kind.
    const lip::tDataTableCellArray* typeCell = fCell(*effects, "BarrageEffectType");
    s32 type = -1;
    if (typeCell != nullptr)
    {
        const tStringPtr text = typeCell->fReadStringPtr(erow);
        if (!text.fEmpty())
        {
            type = BARRAGE_TYPEValueStringToEnum(text);
        }
        else if (!typeCell->fReadAs(erow, type))
        {
            type = -1;
        }
    }
    const lip::tDataTableCellArray* targetedCell = fCell(*effects, "Targeted");
    const bool targeted = targetedCell != nullptr && targetedCell->fReadBool(erow);
    if (type < 0 || type >= cKindCount)
    {
        return {};
    }
    if (type == BARRAGE_TYPE_EFFECT && gKindFactories[BARRAGE_TYPE_EFFECT] == nullptr)
    {
        gKindFactories[BARRAGE_TYPE_EFFECT] = &fMakePlain;
    }
    const tKindFactory factory = gKindFactories[static_cast<std::size_t>(type)];
    tBarrage* made = factory != nullptr ? factory(targeted) : nullptr;
    if (made == nullptr)
    {
        return {};
    }
    tBarrageRef reference(made);
    made->fReadEffectRow(*effects, effectRow);

    const u32 brow = static_cast<u32>(row);
    const auto text = [&](const char* column)
    {
        const lip::tDataTableCellArray* cells = fCell(*barrages, column);
        return cells != nullptr ? cells->fReadStringPtr(brow) : tStringPtr();
    };
    made->mAudioEventEarned = text("AudioEventEarned");
    made->mAudioEventTargetSet = text("AudioEventTargetSet");
    made->mAudioEventBegin = text("AudioEventBegin");
    made->mAudioEventBeginSfx = text("AudioEventBeginSfx");
    made->mAudioEventEnd = text("AudioEventEnd");
    made->mAudioEventUse = text("AudioEventUse");
    made->mAudioEventLaunched = text("AudioEventLaunched");
    if (const lip::tDataTableCellArray* icon = fCell(*barrages, "IconPath"))
    {
        made->mIconPath = icon->fReadFilePathPtr(brow);
    }
    made->mName = text("Name");
    if (const lip::tDataTableCellArray* duration = fCell(*effects, "Duration"))
    {
        made->mDuration = duration->fReadF32(erow);
    }
    made->mPerkEffects = fReadList(*effects, effectRow, "PerkEffectsForeignKeys");
    if (const lip::tDataTableCellArray* overlay = fCell(*effects, "BarrageOverlayScript"))
    {
        made->mOverlayScript = overlay->fReadFilePathPtr(erow);
    }
    return reference;
}

void tBarrage::fEnumerateUiTextures(const lip::tDataTableFile* file, const tResourceCallback& callback)
{
    for (const char* path : {"gui/textures/barrage/barrage_b52_g.png", "gui/textures/barrage/barrage_nuke_g.png",
                             "gui/textures/barrage/barrage_artillery_g.png"})
    {
        callback(tFilePathPtr(path));
    }
    const lip::tDataTable* barrages = file != nullptr ? file->fFindTable(tStringPtr("Barrages")) : nullptr;
    const lip::tDataTableCellArray* icons = barrages != nullptr ? fCell(*barrages, "IconPath") : nullptr;
    if (icons == nullptr)
    {
        return;
    }
    for (u32 row = 0; row < barrages->fRowCount(); ++row)
    {
        const tFilePathPtr icon = icons->fReadFilePathPtr(row);
        if (!icon.fEmpty())
        {
            callback(icon);
        }
    }
}

void fCallBarrageBegin(const tBarrageRef& barrage, tPlayer& player)
{
    if (barrage.fScriptObject().fIsNull())
    {
        if (tBarrage* native = barrage.fNative())
        {
            native->fBegin(&player);
        }
        return;
    }
    const tScriptFunction begin(barrage.fScriptObject(), "Begin");
    if (!begin.fIsNull())
    {
        begin.fCall(&player);
    }
}

void fCallBarrageReset(const tBarrageRef& barrage, tPlayer& player)
{
    if (barrage.fScriptObject().fIsNull())
    {
        if (tBarrage* native = barrage.fNative())
        {
            native->fReset(&player);
        }
        return;
    }
    const tScriptFunction reset(barrage.fScriptObject(), "Reset");
    if (!reset.fIsNull())
    {
        reset.fCall(&player);
    }
}

namespace
{
void fScriptBegin(tBarrage& barrage, tPlayer* player)
{
    barrage.fBegin(player);
}
void fScriptReset(tBarrage& barrage, tPlayer* player)
{
    barrage.fReset(player);
}
bool fScriptUsable(tBarrage& barrage)
{
    return barrage.fIsUsable();
}
} // namespace

void tBarrage::fExportScriptInterface(tScriptVm& vm)
{
    tScriptClass<tBarrage, tScriptCountedAlloc<tBarrage>> barrage(vm.fVm());
    barrage.fVar("DevName", &tBarrage::mDevName)
        .fVar("Name", &tBarrage::mName)
        .fVar("IconPath", &tBarrage::mIconPath)
        .fVar("Duration", &tBarrage::mDuration)
        .fVar("AudioEventEarned", &tBarrage::mAudioEventEarned)
        .fVar("AudioEventTargetSet", &tBarrage::mAudioEventTargetSet)
        .fVar("AudioEventBegin", &tBarrage::mAudioEventBegin)
        .fVar("AudioEventEnd", &tBarrage::mAudioEventEnd)
        .fVar("AudioEventUse", &tBarrage::mAudioEventUse)
        .fVar("AudioEventLaunched", &tBarrage::mAudioEventLaunched)
        .fVar("UsingStatToIncrement", &tBarrage::mUsingStatToIncrement)
        .fVar("KillStatToIncrement", &tBarrage::mKillStatToIncrement)
        .fFunc("Begin", &fScriptBegin)
        .fFunc("Reset", &fScriptReset)
        .fFunc("BarrageUsable", &fScriptUsable)
        .fSquirrelFunc("constructor", &fScriptConstructBarrage<tBarrage>);
    vm.fRootTable().fBind("Barrage", barrage);
}
} // namespace Gav
