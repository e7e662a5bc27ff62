#pragma once

// What the level logic asks of its replicated root (tNetLevelSync, one layer up): the machine
// that started the level owns it; it registers the level's units and build sites so that their
// state trees get the same ids on every machine, passes ration-ticket awards on, and carries the
// round state of round-based versus play, the state of each whole second and the match's end
// from its owner to the other machines. The network
// manager hands the root to the level logic; the level tells it when it goes away.

#include "engine/base/core/Types.hpp"
#include "game/level/net/tNetSecondState.hpp"

#include <vector>

namespace Ekr
{
class tEntity;
}

namespace Gav
{
struct tVersusRoundState;

// How far the owner's match had come when it ended: its wave units spawned and killed and the
// waves its wave lists went past. A copy, which follows the owner's units and waves a little
// behind, ends its match once it has come as far.
struct tMatchEndTally
{
    Ekr::s32 mUnitsSpawned = 0;
    Ekr::s32 mUnitsKilled = 0;
    Ekr::s32 mWavesPassed = 0;
};

class tNetLevelRoot
{
public:
    virtual ~tNetLevelRoot() = default;
    // The unit or build site on the entity gets its tree; an entity without one is logged and
    // skipped.
    virtual void fAddLevelUnitOf(Ekr::tEntity& entity) = 0;
    virtual void fAddBuildSiteOf(Ekr::tEntity& entity) = 0;
    // A unit of the level that no other tree replicates (no network id, no hit-point component
    // of its own or of a unit it shares its hit points with) gets a level unit's tree, so that
    // its hit points, and with them its death and its pay, are the owner's on every machine;
    // any other unit is left as it is.
    virtual void fAddUnreplicatedUnitOf(Ekr::tEntity& entity) = 0;
    // The owner queues the award; a copy, nothing.
    virtual void fAwardTicket(Ekr::s32 ticket) = 0;
    // The owner queues the round state for the other machines; a copy, nothing.
    virtual void fSendRoundState(const tVersusRoundState& state) = 0;
    // The owner queues the match's end (whether it was quit, whether the players won, how far
    // it had come) for the other machines, whose levels end with it; a copy, nothing.
    virtual void fSendMatchEnd(bool quit, bool won, const tMatchEndTally& tally) = 0;
    // The level goes away: the root keeps its children but reaches the level no more.
    virtual void fDetachLevel() noexcept = 0;
    // Whether this machine owns the level (its state goes from here to the others).
    virtual bool fOwnsLevel() const noexcept = 0;
    // The owner queues the state of a whole second for the other machines; a copy, nothing.
    virtual void fSendSecondState(const tNetSecondState& state) = 0;
    // On a copy: the owner's seconds that arrived since the last call, oldest first (at most
    // the last `cKeptSecondStates` of them).
    static constexpr Ekr::u32 cKeptSecondStates = 120;
    virtual std::vector<tNetSecondState> fTakeSecondStates() = 0;
    // The machine the root is on: a copy reports the owner's clock it reached, naming it.
    virtual void fSetMachine(Ekr::s32 machine) noexcept = 0;
    // On the owner: the newest of its clocks the machine's copy reported reaching, -1 before
    // its first report.
    virtual Ekr::f32 fReachedBy(Ekr::s32 machine) const = 0;
    // On the owner: the newest clock of its own the machine's copy reported (its level's time as
    // it played on from the owner's clock it took), -1 before its first report.
    virtual Ekr::f32 fClockOf(Ekr::s32 machine) const = 0;
    // On a copy: the owner's clock as it last arrived here, -1 before the first.
    virtual Ekr::f32 fTakenClock() const noexcept = 0;
    // On a copy: a clock that arrives at most this far ahead of the level's is not set (the
    // level plays on to it), unless it brings the owner's match end; 0, every clock is set.
    virtual void fSetClockSlack(Ekr::f32 seconds) noexcept = 0;
    // On the owner: its clock goes out again with the next send, though it has not moved (a
    // copy that did not take the last one, its level not yet there, reports it then); a copy,
    // nothing.
    virtual void fSendClockAgain() noexcept = 0;
    // On the owner: the clock its match's end went out with, -1 until it went. A copy that
    // reported reaching that clock has the end (it came with that clock or before it).
    virtual Ekr::f32 fEndSentAt() const noexcept = 0;
};
} // namespace Gav
