#pragma once

// Another machine's turret actions replayed on this machine's level: a player's build-action
// records (`tNetBuildActionSync`) name build sites by their position key; each record finds the
// turret standing on the site at its key and does there what the player did on his machine.
// A placement puts the player's loadout turret of its selection on the site; a use of a site
// his team may not use starts its capture here too.

#include "game/level/net/tNetBuildActionSync.hpp"

#include <functional>
#include <utility>

namespace Gav
{
class tPlayer;
class tTurretLogic;

namespace TurretBuildActions
{
// The turret standing on the current level's build site at the key: the site's turret, else a
// turret among the site's children; null without a level, site or turret.
tTurretLogic* fTurretAt(const tPositionKey& key);

// Why the match's host refuses another machine's action as the player's own machine would
// have refused it, as the host's copy of the level and of his seat stand; null when he could
// have made it. A placement needs a site that is not another team's (unless it can be
// captured), a turret in his loadout's slot and his money to hold its price; a sale a turret on the site that
// is his or nobody's; a repair a turret there and his money to hold its repair cost (`cost`). Exactly the
// price is enough.
const char* fPlacementRefusal(tPlayer& player, const tNetPlaceTurretPayload& place);
const char* fSaleRefusal(const tPlayer& player, const tPositionKey& key);
const char* fRepairRefusal(const tPlayer& player, const tPositionKey& key, Ekr::s32& cost);
// A take-over needs a turret of his team (or of none), not under another player's upgrade or
// repair here (his own may still be under way here), that takes a further user
// (tTurretLogic::fTryToUse, which this does not ask).
const char* fTakeOverRefusal(const tPlayer& player, const tTurretLogic& turret);

// The replay of the player's records: a placement spawns the loadout turret of the record's
// selection index (the hero's turret table row, as the placing machine chose it) on the site,
// moved to the record's transform, owned by the player, the site's turret, with its state tree
// below the player's build actions (unless its spawn gave it one); a sale deletes the turret,
// an upgrade starts the track's upgrade for the player, a use lets the player try to use the
// turret (false when he could not, which ends the use again), an end of use ends his use, a
// repair runs the turret's repair effects and tutorial event 5, a use of a site starts its
// capture for the player (its capture zone spawns) where the site here is neutral, can be
// captured and is not under capture already. The player's money here moves
// as it moved on his machine: a placement, an upgrade and a repair spend their price (even
// when short: it stops at 0), a sale earns the turret's sell value. A record whose site or
// turret is not found is skipped (logged for a placement, whose ids the queue passes over); a
// use of a site not on this level yet first waits for it (`fBuildSiteMissing`). A checked
// handler (the match's host replaying a client's records) first refuses, with a line and
// changing nothing, each placement, sale, repair and take-over the checks above refuse (and an
// upgrade its own checks refuse), and answers it: nothing the client tells is charged to his seat
// beyond what it holds here.
class tReplayHandler final : public tNetBuildActionSync::tHandler
{
public:
    // What a checked handler does with a refusal besides its line: the host answers the
    // player's machine (the action's type and key).
    using tAnswer = std::function<void(tPlayer& player, Ekr::u32 type, const tPositionKey& key)>;

    explicit tReplayHandler(tPlayer& player, bool checked = false);
    ~tReplayHandler() override;
    tReplayHandler(const tReplayHandler& other);
    tReplayHandler& operator=(const tReplayHandler&) = delete;

    bool fPlaceTurret(const tNetPlaceTurretPayload& place) const override;
    bool fUseBuildSite(const tPositionKey& site) const override;
    bool fSellTurret(const tPositionKey& site) const override;
    bool fUpgradeTurret(const tPositionKey& site, Ekr::s32 track, Ekr::s32 paid) const override;
    tUse fUseUnit(const tPositionKey& site) const override;
    bool fEndUse(const tPositionKey& site) const override;
    bool fRepairTurret(const tPositionKey& site) const override;
    bool fTurretJoining(const tPositionKey& site) const override;
    bool fBuildSiteMissing(const tPositionKey& site) const override;
    Ekr::s32 fOwnerNetId() const override;
    tPlayer* fPlayer() const noexcept { return mPlayer.fGetRawPtr(); }
    void fSetAnswer(tAnswer answer) { mAnswer = std::move(answer); }

private:
    void fAnswerRefusal(Ekr::u32 type, const tPositionKey& key) const;

    Ekr::tRefCounterPtr<tPlayer> mPlayer;
    bool mChecked = false;
    tAnswer mAnswer;
};
tReplayHandler fReplayHandler(tPlayer& player, bool checked = false);

// This machine's own player's sale, upgrade (of the track) or repair (types 2, 3 and 6 of his
// build actions) of the turret as he makes it: after he was paid or paid, before the turret goes
// or its step or repair starts. What a refusal of the match's host then takes back (fTakeBack);
// the newest 32 are kept. Nothing for a player without an action node of this machine.
void fNoteOwnAction(tPlayer& player, tTurretLogic& turret, Ekr::u32 type, Ekr::s32 track = -1);

// The host refused the player's build action of the type at the key (this machine's own
// player): a placement's turret, where his own stands there, goes and is paid back; a sale's
// turret comes back on its site as it was placed (its unit, transform, tree id and network
// id, without the upgrade steps it had) and its sell value is given back; an upgrade whose step
// is still under way is taken back and paid back; a repair still under way stops, its hit
// points back where it started, paid back; a take-over of a turret he uses ends. What cannot
// go back (a step that finished, a sale whose site another turret took) a line says. True when
// something went back.
bool fTakeBack(tPlayer& player, Ekr::u32 type, const tPositionKey& key);
} // namespace TurretBuildActions
} // namespace Gav
