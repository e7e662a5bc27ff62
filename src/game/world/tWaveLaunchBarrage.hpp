#pragma once

// Wave-launch barrages: a wave of the player's own units sent into the level. The barrage hands
// a generator or path start of the level to the player, or spawns a path scene that brings its
// own, makes the player a wave list of the wave its hero's wave table names and activates it;
// once its duration has passed it stops the list, gives the list's units their removal
// countdown and deletes the scene. "WaveLaunchBarrage" does only that; "UsableWaveLaunchBarrage"
// names the wave's units the player may drive, puts the player into one as they appear, counts
// the driving time and takes the player out at the end. Main thread only.

#include "game/level/tWaveList.hpp"
#include "game/player/match/tBarrage.hpp"

#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <vector>

namespace Ekr
{
class tEntity;
class tScriptVm;
} // namespace Ekr

namespace Gav
{
class tUnitLogic;

class tWaveLaunchBarrage : public tBarrage
{
public:
    tWaveLaunchBarrage();
    tWaveLaunchBarrage(const tWaveLaunchBarrage& other);
    ~tWaveLaunchBarrage() override;

    void fBegin(tPlayer* player) override { fLaunchWave(player); }
    Ekr::f32 fUpdate(tPlayer* player, Ekr::f32 dt) override;
    bool fIsUsable() override { return false; }
    void fCollectResources(const tResourceCallback& callback) const override;
    void fSetTarget(const Ekr::Math::tMat3f& target) override;
    void fReadEffectRow(const Ekr::lip::tDataTable& effects, Ekr::s32 row) override;

    // The spawn points handed over (or the path scene spawned) and the wave list made.
    void fLaunchWave(tPlayer* player);

    Ekr::tEntity* fPathScene() const noexcept { return mPathScene.fGetRawPtr(); }
    tWaveList* fWaveList() const noexcept { return mWaveList.fGetRawPtr(); }

    // "WaveLaunchBarrage" and "UsableWaveLaunchBarrage"; registers the usable kind with the
    // table barrages.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::tStringPtr mWaveListName;
    Ekr::u32 mSelectableUnits = 0;
    Ekr::f32 mElapsed = 0.0f;
    tWaveListPtr mWaveList;
    Ekr::tFilePathPtr mPathFile;
    Ekr::tRefCounterPtr<Ekr::tEntity> mPathScene;
    Ekr::Math::tMat3f mTransform;
    Ekr::tStringPtr mSpawnPointName;
};

class tUsableWaveLaunchBarrage : public tWaveLaunchBarrage
{
public:
    tUsableWaveLaunchBarrage() = default;
    tUsableWaveLaunchBarrage(const tUsableWaveLaunchBarrage& other);
    ~tUsableWaveLaunchBarrage() override;

    void fForceUse(tPlayer& /*player*/) override
    {
        mEnterPending = 1;
        mKeepLocked = 1;
    }
    void fBegin(tPlayer* player) override;
    void fReset(tPlayer* player) override;
    Ekr::f32 fUpdate(tPlayer* player, Ekr::f32 dt) override;
    bool fIsUsable() override;
    bool fOnUnitUsed(Ekr::tLogic& unit, bool entering, tPlayer& player) override;
    void fLaunch(tPlayer* player) override;
    void fReadEffectRow(const Ekr::lip::tDataTable& effects, Ekr::s32 row) override;

    // "AddUsableName": a unit of the wave the player may drive.
    void fAddUsableName(const Ekr::tStringPtr& name);

    tUnitLogic* fDrivenUnit() const noexcept { return mDrivenUnit; }
    const Ekr::tStringPtr& fLastDrivenName() const noexcept { return mLastDrivenName; }
    bool fAllFound() const noexcept { return mAllFound != 0; }

    std::vector<Ekr::tStringPtr> mUsableNames;

private:
    void fFindUnits();
    bool fPlayerInUsableUnit(tPlayer* player);

    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mUsableEntities;
    std::vector<tUnitLogic*> mUsableUnits;
    tPlayer* mPlayer = nullptr;
    tUnitLogic* mDrivenUnit = nullptr;
    Ekr::tStringPtr mLastDrivenName;
    Ekr::u8 mUsable = 0;
    Ekr::u8 mAllFound = 0;
    Ekr::u8 mEnterPending = 0;
    Ekr::u8 mKeepLocked = 0;
};
} // namespace Gav
