#pragma once

// A spawn generator (script class "GeneratorLogic"): the building or gate where a wave's units
// enter the level. It is a unit (it has a team and hit points and can be destroyed) with doors.
// The wave lists hand it waves to start and launch; it runs one wave spawn per wave, strictly one
// after the other, ticks them at its spawn point while play runs, and holds production back
// while a vehicle stands in its spawn area. It opens its doors while a wave still has units to
// put out, signals the readying of an upcoming wave, and fires a flare when a wave launches.
// "SetupByTable" reads its row of "DataTables/Generators.tab" (the unit types it serves and its
// launching options) by the source path of the scene it was spawned from.
//
// Children it looks for by name: "spawnPoint" (where units appear), "verreyPoint" (where the
// flare goes up), "launchIndicatorOffset" (where the readying meter floats) and the shapes named
// "spawnProximity" (the area a vehicle blocks); the generator's own entity stands in for the
// first two, (0, 5, 0) for the third, and without the shapes nothing blocks it.
//
// In versus play it is a shop window too: its owner's waves that it can send are offered in
// its radial menu (to buy in round-based play, else to launch), and it can launch them by
// itself through its own wave manager. The flare goes out through the host.

#include "game/level/units/tLevelGenerator.hpp"
#include "game/hud/tRadialMenu.hpp"
#include "game/world/breakable/tBreakableLogic.hpp"
#include "game/wave/tGeneratorWaveManager.hpp"
#include "game/wave/tWaveSpawn.hpp"
#include "game/player/tPlayerWeakPtr.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <functional>
#include <vector>

namespace Ekr
{
class tScriptVm;
namespace lip
{
struct tDataTable;
}
} // namespace Ekr

namespace Gav
{
class tPlayer;

// Round-based play: a wave list of a player that can be bought at this generator.
struct tGeneratorPurchasedWave
{
    tWaveListPtr mWaveList;
    tPlayerWeakPtr mPlayer;
};

class tGeneratorLogic : public tDerivedLogic<tGeneratorLogic, tAnimatedBreakableLogic>, public tLevelGenerator
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // The logic on an entity (the level's face of it has a look-up of its own).
    using tDerivedLogic<tGeneratorLogic, tAnimatedBreakableLogic>::fFromEntity;
    // The hover panel shows a generator without a number, always usable.
    Ekr::s32 fHoverNumber() const override { return 0; }
    bool fCanUse() const override { return true; }
    // The hover panel's wave lists: the lists its players can buy here, each with its player
    // and its first wave's icons.
    bool fGeneratorLists(std::vector<Gui::tHoverUnit::tGeneratorList>& lists) const override;

    // The logic events the generator posts to its entity.
    static constexpr Ekr::u32 cEventDoorsOpened = 48;
    static constexpr Ekr::u32 cEventDoorsClosed = 49;
    static constexpr Ekr::u32 cEventReadying = 50;
    // An entity with this tag fires no flare at a launch.
    static constexpr Ekr::u32 cTagNoFlare = 1u << 24;
    static constexpr Ekr::f32 cPulseSeconds = 0.5f;

    // A player's wave-list entry as the generator reads it: its first wave is offered where
    // the entry serves one of the generator's unit types (bit t of the mask for UNIT_TYPE t).
    struct tOwnerWaveEntry
    {
        bool mLaunchable = false;
        tWaveListPtr mList;
        Ekr::u32 mUnitTypeMask = 0;
    };
    // What the generator asks of the game goes to tWaveServices.

    tGeneratorLogic();
    ~tGeneratorLogic() override;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    void fOnSpawn() override;
    void fOnDelete() override;
    // The breakable's lists, and the co-render list of the spawn area.
    void fOnPause(Ekr::u32 pauseMask) override;
    // The doors follow the waves, the script's "OnTick" runs, then the wave spawns tick and the
    // doors follow them again.
    void fMoveST(Ekr::f32 frameTime) override;
    bool fScriptTicksInAct() const noexcept override { return false; }
    // Refreshes the spawn area's query; nothing else is touched off the main thread.
    void fCoRenderMT(Ekr::f32 frameTime) override;
    void fDebugText(std::ostream& out) override;
    bool fIsUsable() const override { return true; }
    tLevelGenerator* fLevelGenerator() noexcept override { return this; }

    // The waves.
    tWaveSpawn* fStartWave(tWaveDesc& wave, Ekr::u32 count) override;
    void fLaunchWave(tWaveDesc& wave, Ekr::u32 count) override;
    bool fIsClear() const override;
    Ekr::f32 fClearLateness() const noexcept override { return mClearLateness; }
    void fStopGenerating() override;
    void fStartGenerating();
    void fPauseGenerating();
    void fSetReadying(bool readying) override { mReadying = readying; }
    bool fReadying() const noexcept override { return mReadying; }
    Ekr::s32 fLaunchedUnitCountOfWave(const tWaveDesc& wave) const override;
    void fKillAllWaveUnits() override;
    void fRemoveAllWaveUnits() override;
    void fReleaseTrenched() override;
    void fShowCapText() override;
    void fOnActionNodeReleased() override;
    tPlayerActionNode* fActionNode() const noexcept override { return mActionNode.fGetRawPtr(); }
    void fSetActionNode(tPlayerActionNode* node) override { mActionNode = tPlayerActionNodePtr(node); }
    // In a networked game the generator's replicated state (its use lock and its units' trees);
    // null for none.
    void fSetNetSync(tNetSyncComponent* sync) { mNetSync = sync; }
    tNetSyncComponent* fNetSync() const noexcept { return mNetSync.fGetRawPtr(); }
    // The index of the player the generator belongs to: its PLAYER_ID when that player exists,
    // else by its TEAM t the player 2t, or 2t + 1 when that slot is empty; -1 for none.
    Ekr::s32 fOwnerPlayer() const;
    // Versus play: an idle generator launching by itself hands its own manager the next of its
    // owner's launchable waves, unit type by unit type and entry by entry, round and round.
    void fFeedAutoLaunch();
    // The radial menu the player opens over the generator: the script's "DefaultSetup", then,
    // while its own manager is idle, each of the player's entries serving one of its unit types
    // once ("AddPurchasableWave" in round-based play, else "AddLaunchableWave" for an entry that
    // may launch), then "FinalizeIconSetup". Round-based play records the purchasable waves
    // first when none are recorded.
    void fCreateRadialMenu(Gui::tRadialMenuPtr& menu, tPlayer& player);
    // Round-based play: the free waves its owner (or, for a generator of no player, every
    // player of its team) can buy here, once per served unit type that the entry holds.
    void fBuildPurchasedWaves();
    void fResetWaves() override { mPurchasedWaves.clear(); }
    void fClearOfferedWaves()
    {
        mOfferCursor = 0;
        mOfferedWaves.clear();
    }
    Ekr::u32 fPurchasedWaveCount() const noexcept { return static_cast<Ekr::u32>(mPurchasedWaves.size()); }
    tWaveListPtr fPurchasedWaveList(Ekr::u32 index) const
    {
        return index < mPurchasedWaves.size() ? mPurchasedWaves[index].mWaveList : tWaveListPtr();
    }
    tPlayer* fPurchasedWavePlayer(Ekr::u32 index) const noexcept
    {
        return index < mPurchasedWaves.size() ? mPurchasedWaves[index].mPlayer.fGet() : nullptr;
    }
    // A record of the entry's list for that player, who is still there.
    bool fHasPurchasedWave(const tOwnerWaveEntry& entry, const tPlayer& player) const noexcept;
    // A player's wave-list entries as the generator reads them (the host's, else the player's).
    static std::vector<tOwnerWaveEntry> fEntriesOf(const tPlayer& player);
    // How the game compares players: the network slot online, else the player id.
    static Ekr::s32 fPlayerSlot(const tPlayer& player);
    Ekr::u32 fOfferCursor() const noexcept { return mOfferCursor; }
    Ekr::u32 fOfferedWaveCount() const noexcept { return static_cast<Ekr::u32>(mOfferedWaves.size()); }
    // Its own wave manager, made at spawn; null before and after.
    tGeneratorWaveManager* fWaveManager() const noexcept { return mWaveManager.fGetRawPtr(); }
    // Alive units of every launched spawn; of the wave's launched spawns by the entry's icon.
    Ekr::s32 fLaunchedUnitCount() const;
    Ekr::s32 fLaunchedUnitCountOfEntry(const tWaveDesc& wave, Ekr::u32 entry) const;
    Ekr::u32 fWaveSpawnCount() const noexcept { return static_cast<Ekr::u32>(mWaveSpawns.size()); }
    tWaveSpawn* fWaveSpawn(Ekr::u32 index) const noexcept
    {
        return index < mWaveSpawns.size() ? mWaveSpawns[index].fGetRawPtr() : nullptr;
    }
    // By unit types: every unit of the wave is of a type the generator serves; else the wave's
    // trench name is the generator's path name.
    bool fServesWave(const tWaveDesc& wave, bool byUnitTypes) const override;
    // A generator of no player (PLAYER_ID above 7 or none) belongs to every player of its
    // team, else to its owner: compared by network slot online, by player id otherwise.
    bool fIsOwnedBy(Ekr::s32 team, Ekr::s32 slot) const override;
    bool fIsOwnedBy(const tPlayer& player) const;
    // The cursor may offer it to the player: its selection is on and the player owns it.
    bool fCanBeUsedBy(const tPlayer& player) const;
    // The HUD's hover text shows no flag for a generator.
    bool fHoverTextFlag() const noexcept { return false; }
    // The value string of the entity's PATH_NAMES value, else the entity's name.
    Ekr::tStringPtr fPathName() const;

    // Hit points at or below 0: no new waves, doors shut.
    bool fIsDown() const noexcept { return fHitPoints() <= 0.0f; }
    // A vehicle stands in the spawn area.
    bool fIsBlocked() const { return mProximity.fEntityCount() > 0; }
    bool fDoorsOpen() const noexcept { return mDoorsOpen; }
    Ekr::tEntity* fSpawnPoint() const noexcept { return mSpawnPoint.fGetEntity(); }
    Ekr::tEntity* fVerreyPoint() const noexcept { return mVerreyPoint.fGetEntity(); }
    const Ekr::Math::tVec3f& fLaunchIndicatorPosition() const noexcept { return mLaunchIndicatorOffset; }
    Ekr::tProximity& fProximity() noexcept { return mProximity; }

    // The table row.
    void fSetupByTable();
    // The row name of a scene path: the source extension, backslashes.
    static Ekr::tStringPtr fTableRowName(const Ekr::tFilePathPtr& scenePath);
    // The unit types of a cell: UNIT_TYPE value strings separated by commas, blanks around them
    // ignored; a piece that names no type below 15 is dropped.
    static std::vector<Ekr::u32> fParseUnitTypes(const char* cell);
    Ekr::f32 fPulseTimer() const noexcept { return mPulseTimer; }
    const Ekr::tStringPtr& fTableDrivenDebugTypeName() const noexcept { return mDebugTypeName; }
    const Ekr::tFilePathPtr& fTableDrivenAnimPackPath() const noexcept { return mAnimPackPath; }
    const std::vector<Ekr::u32>& fUnitTypes() const noexcept { return mUnitTypes; }
    bool fIsOneShot() const noexcept { return mIsOneShot; }
    bool fAutoLaunch() const noexcept { return mAutoLaunch; }
    // What the table row sets, for a generator set up without one.
    void fSetAutoLaunch(bool on) noexcept { mAutoLaunch = on; }
    void fSetUnitTypes(std::vector<Ekr::u32> types) { mUnitTypes = std::move(types); }
    // The table's switch and "Gameplay_Waves_EnableAutoLaunch".
    bool fIsAutoLaunchEnabled() const;
    const Ekr::tFilePathPtr& fDropSmokeEkrml() const noexcept { return mDropSmokeEkrml; }
    void fSetDropSmokeEkrml(const Ekr::tFilePathPtr& path) { mDropSmokeEkrml = path; }

private:
    void fFindPoints();
    void fSetupProximity();
    void fUpdateDoors();
    // The level's game mode is round-based.
    static bool fRoundBased();

    std::vector<tWaveSpawnPtr> mWaveSpawns;
    bool mDoorsOpen = false;
    bool mReadying = false;
    bool mReadyingSignalled = false;
    Ekr::tEntityWeakPtr mSpawnPoint;
    Ekr::tEntityWeakPtr mVerreyPoint;
    Ekr::f32 mPulseTimer = cPulseSeconds;
    // How long before the end of the last tick's step the unit that cleared it was due; negative
    // when that tick cleared nothing.
    Ekr::f32 mClearLateness = -1.0f;
    Ekr::tProximity mProximity;
    Ekr::tFilePathPtr mDropSmokeEkrml;
    Ekr::tStringPtr mDebugTypeName;
    Ekr::tFilePathPtr mAnimPackPath;
    std::vector<Ekr::u32> mUnitTypes;
    bool mAutoLaunch = false;
    bool mIsOneShot = false;
    Ekr::Math::tVec3f mLaunchIndicatorOffset{0.0f, 5.0f, 0.0f};
    tGeneratorWaveManagerPtr mWaveManager;
    std::vector<tWaveDescPtr> mOfferedWaves;
    Ekr::u32 mOfferCursor = 0;
    std::vector<tGeneratorPurchasedWave> mPurchasedWaves;
    tPlayerActionNodePtr mActionNode;
    Ekr::tRefCounterPtr<tNetSyncComponent> mNetSync;
};
} // namespace Gav
