#pragma once

// What the generators and the spawns of a level's waves ask of the game: the generators table,
// the flare a generator fires, the players' wave-list entries and the players by index, the
// wave-launch menu's script; the unit scenes a spawn makes, the game's players (their number,
// teams, which are this machine's), their wave bonuses and chains, launch arrows and the level's
// camera focus. The application provides them; these answers are the waves' without it: no
// table, no players, no menu script, units spawned as the level's children, a player's entries
// its own wave lists.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "game/services/tService.hpp"
#include "game/wave/tGeneratorLogic.hpp"

#include <vector>

namespace Ekr
{
class tEntity;
namespace lip
{
struct tDataTable;
}
} // namespace Ekr

namespace Gav
{
class tPlayer;

class tWaveServices : public tService<tWaveServices>
{
public:
    using tOwnerWaveEntry = tGeneratorLogic::tOwnerWaveEntry;

    virtual ~tWaveServices() = default;

    // The first table of "DataTables/Generators.tab"; null while it is not loaded.
    virtual const Ekr::lip::tDataTable* fGeneratorTable() { return nullptr; }
    // A flare goes up at the position on behalf of the generator.
    virtual void fFireFlare(tGeneratorLogic& /*generator*/, const Ekr::Math::tVec3f& /*position*/) {}
    // The wave-list entries of the player of that index, in order; and a player's entries (its
    // own wave lists).
    virtual std::vector<tOwnerWaveEntry> fPlayerWaveEntries(Ekr::s32 /*player*/) { return {}; }
    virtual std::vector<tOwnerWaveEntry> fWaveEntriesOf(const tPlayer& player);
    // The player of that index (online: of that network slot); null for none.
    virtual tPlayer* fPlayer(Ekr::s32 /*index*/) { return nullptr; }
    // The script of the wave-launch radial menu ("headtohead_wavelaunch"); null for none.
    virtual Ekr::tResourcePtr fRadialMenuScript() { return Ekr::tResourcePtr(); }

    // Spawns the unit scene as a child of the level's entity.
    virtual Ekr::tEntity* fSpawnScene(Ekr::tEntity& level, const Ekr::tFilePathPtr& path);
    // The number of the game's players, the team of the player of the index and the team it
    // fights, and whether it has a user on this machine.
    virtual Ekr::u32 fPlayerCount() { return 0; }
    virtual Ekr::s32 fPlayerTeam(Ekr::u32 /*player*/) { return -1; }
    virtual Ekr::s32 fPlayerEnemyTeam(Ekr::u32 /*player*/) { return -1; }
    virtual bool fPlayerIsLocal(Ekr::u32 /*player*/) { return false; }
    // The seats of the session: this machine's players in the order of their indices, then the
    // copies of the other machines' players.
    virtual std::vector<tPlayer*> fSeats() { return {}; }
    // The seat's player wiped the wave out alone: his wave bonus, at the unit.
    virtual void fAwardWaveBonus(tPlayer& /*player*/, Ekr::tEntity& /*unit*/, Ekr::f32 /*destroyValue*/) {}
    // The seat's player loses his bonus chain (the wave got away from him).
    virtual void fResetWaveChain(tPlayer& /*player*/) {}
    // The player's wave-launch arrow rides on the unit for the seconds.
    virtual void fAttachLaunchArrow(Ekr::u32 /*player*/, Ekr::tEntity& /*unit*/, Ekr::f32 /*seconds*/) {}
    // The level's camera focus on the unit under the focus item of that name.
    virtual void fFocusTarget(Ekr::tEntity& /*unit*/, const Ekr::tStringPtr& /*item*/) {}
};
} // namespace Gav
