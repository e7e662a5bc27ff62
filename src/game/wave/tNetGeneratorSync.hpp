#pragma once

// A generator's replicated state in a networked game: its use lock (child 0) and one
// spawned-unit tree per unit it spawns, each with the next seed of this component's generator
// and the next child id, the unit registered as a spawned unit on the generator's network id.
// It keeps the live count of a spawn in step: the owner reports the sync ids of its spawned
// units that are gone, and a copy counts one of its units as gone only once the owner has
// reported it (`fCountUnitGone`). Ten units gone between two sends make one record of ten ids.
// Entries for units a copy has not spawned yet wait for them. The component lasts while its
// generator or any of its spawned units' trees does.
//
// Record: a counted array of u16 sync ids, as one block (at most 255 a send, the rest go
// next). A list that is cut or lies about its count is taken not at all, and the owner takes
// none (only it reports).

#include "game/level/net/tNetSyncComponent.hpp"

#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <vector>

namespace Ekr
{
class tEntity;
class tLogic;
} // namespace Ekr

namespace Gav
{
class tGeneratorLogic;
class tLevelLogic;
class tNetUseLockSync;
class tPlayerActionNode;
class tUnitLogic;

class tNetGeneratorSync : public tNetSyncComponent
{
public:
    // For the generator, below the root of the player (whose object it links).
    tNetGeneratorSync(Ekr::tLogic* player, tGeneratorLogic* generator, bool authority, Ekr::u32 seed,
                      Ekr::u16 syncId);
    ~tNetGeneratorSync() override;

    // A tree for the generator's entity below the player's root, with the root's next seed and
    // next child id, built and added; the generator keeps it and takes its id in the network
    // object registry (its spawned units are numbered from it). Null, drawing and taking
    // nothing, for an entity that carries no generator.
    static tNetGeneratorSync* fAddGeneratorTree(tPlayerActionNode& root, Ekr::tEntity& generator, Ekr::tLogic* player);
    // The level's generators that name no player join the root of the session host's player, in
    // the order the level registered them (the same on every machine), each with its tree made
    // once, a generator the root already holds without a tree too. The generators that joined.
    static Ekr::u32 fAddLevelGenerators(tPlayerActionNode& root, const tLevelLogic& level, Ekr::tLogic* player);
    // The use lock with the next child id, attached to the generator; the generator keeps this
    // component.
    void fBuildTree(tGeneratorLogic& generator);
    // The generator's component, null for none.
    static tNetGeneratorSync* fOf(const tGeneratorLogic& generator);
    tNetUseLockSync* fUseLock() const noexcept { return mUseLock.fGetRawPtr(); }
    tGeneratorLogic* fGenerator() const noexcept;

    // A unit the generator spawned: its tree, added, and the unit registered. Nothing once the
    // player is gone.
    void fAddSpawnedUnit(tUnitLogic& unit);
    // Whether the owner reported the unit gone.
    bool fIsUnitReported(const tUnitLogic& unit) const;
    // The unit was counted gone: the owner queues its id, a copy forgets the report.
    void fReportUnitGone(const tUnitLogic& unit);
    // The spawn routine's count of a unit gone: true when the live count goes down now (on the
    // owner, without a component, or forced; on a copy only once reported), the report then
    // made or forgotten.
    static bool fCountUnitGone(tNetGeneratorSync* sync, const tUnitLogic& unit, bool forced);
    const std::vector<Ekr::u16>& fReportedIds() const noexcept { return mReported; }
    const std::vector<Ekr::u16>& fOutbox() const noexcept { return mOutbox; }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;
    bool fIsFinished() const override;
    // An entry for a unit not made yet waits for it; on a copy the generator's spawn that is
    // putting out units then puts out its next at once, so that a copy behind its owner
    // catches up.
    void fOnOrphanEntry(const tNetSyncEntry& entry) override;
    // The generator forgets its waves and stops, and lets go of this component; then the
    // children.
    void fDeleteOwnedObjects() override;

private:
    static Ekr::s32 fSyncIdOf(const tUnitLogic& unit);

    Ekr::tEntityWeakPtr mGenerator;
    Ekr::u32 mRandomState;
    Ekr::tRefCounterPtr<tNetUseLockSync> mUseLock;
    std::vector<Ekr::u16> mReported;
    std::vector<Ekr::u16> mOutbox;
    Ekr::tEntityWeakPtr mPlayer;
};
} // namespace Gav
