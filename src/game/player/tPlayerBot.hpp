#pragma once

// Plays the building side of the game for a player that nobody signed in to: the player makes
// one at level start when it wants a bot and has no user, ticks it every frame and lets it go
// at level end. Every frame each build site of the player's team scores the turrets of the
// hero's loadout against the enemy units in their range at that moment; a site buys the best
// one (even short of money) and queues a plan that sells the
// turret the bot placed there before and places the new one (at most seven sites buy in one
// frame; the others try again in the next). The bot also hands each new hero unit to a hero bot.
//
// What the bot decides in a frame (the sites' purchases and the sticks its hero bot gives the
// hero) is one record of the frame's input, which a replay records; playing a replay, the bot
// carries out the recorded decisions in place of its own.

#include "game/player/tPlayerBotCommand.hpp"

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <array>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace Ekr
{
class tDevVarBool;
}

namespace Gav
{
class tPlayer;
class tRTSCameraCursor;

// While set, the bots buy nothing new (queued steps still run).
extern Ekr::tDevVarBool gPlayerBotDontBuildTurrets;
// Development aids for the tests of networked play (they act only in development builds and
// are not part of a replay's record): the bots upgrade each turret they placed as soon as its
// first track is open and paid for, and, with the second, tell the other machines of two
// upgrades of each turret without making or paying them.
extern Ekr::tDevVarBool gPlayerBotUpgradeTurrets;
extern Ekr::tDevVarBool gPlayerBotUpgradeUnpaid;
// And: the bots take over the first turret they placed once it stands and hold its trigger
// while it can shoot.
extern Ekr::tDevVarBool gPlayerBotTakeOverTurrets;
// And: the bots tell the other machines, once, that they take over a turret another player
// uses, without taking it.
extern Ekr::tDevVarBool gPlayerBotTakeOverHeld;
// And: once the bot's money cannot pay another turret, the bots tell the other machines, once,
// of builds they made and paid for nowhere: two placements, a sale of another player's turret
// and a paid upgrade.
extern Ekr::tDevVarBool gPlayerBotTellUnmadeBuilds;
// And: the bots call in their hero's barrage from the action bar, once, as soon as the meter
// pays it; with the second, while the meter cannot pay it, they tell the other machines, once,
// of a barrage called in that they neither paid nor got.
extern Ekr::tDevVarBool gPlayerBotCallBarrage;
extern Ekr::tDevVarBool gPlayerBotTellUnpaidBarrage;

// What the bot knows of one weapon: up to four target unit types, its damage against each and
// its outer range.
struct tPlayerBotWeapon
{
    static constexpr Ekr::u32 cMaxTargetTypes = 4;

    // The slot of the type, added when missing and room is left; -1 when full.
    Ekr::s32 fAddTargetType(Ekr::u32 type);

    Ekr::u32 mTargetTypes[cMaxTargetTypes] = {};
    Ekr::u32 mTargetCount = 0;
    std::unordered_map<Ekr::u32, Ekr::f32> mDamage;
    Ekr::f32 mRange = 1.0f;
};

// One thing the bot could buy: a turret of the hero's loadout (kind 0, slots 0 to 3) or the
// hero's own unit (kind 1, slot 0; never offered at a site). A unit that could not be spawned
// keeps no weapons and costs 0.
class tPlayerBotOption : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::u32 cMaxWeapons = 2;

    tPlayerBotOption(Ekr::s32 kind, Ekr::s32 slot) noexcept : mKind(kind), mSlot(slot) {}

    tPlayerBotWeapon mWeapons[cMaxWeapons];
    Ekr::u32 mWeaponCount = 0;
    Ekr::s32 mKind;
    Ekr::s32 mSlot;
    // The unit needs a large build site.
    bool mLarge = false;
    Ekr::s32 mCost = 0;
};
using tPlayerBotOptionPtr = Ekr::tRefCounterPtr<tPlayerBotOption>;

// What the bot asks of the level; the application answers. The defaults see an empty level.
class tPlayerBotWorld
{
public:
    struct tSite
    {
        Ekr::tEntity* mEntity = nullptr;
        bool mLarge = false;
    };

    virtual ~tPlayerBotWorld() = default;
    // The team's build sites: the large ones first, then the small ones, each in the order the
    // level registered them.
    virtual std::vector<tSite> fSites(Ekr::s32 /*team*/) const { return {}; }
    // The match is decided: it ended here, or the level holds its owner's end (a copy catching up
    // with the owner's match). A player does nothing more then, so that what both machines sum
    // up of the match is one match.
    virtual bool fMatchDecided() const { return false; }
    // Another machine decides what this one's purchases cost (a networked match's copy, whose
    // host checks every build against the seat's money there): a purchase the money cannot pay
    // would only be refused there.
    virtual bool fPurchasesCheckedElsewhere() const { return false; }
    // Spawns a test unit of the option (for kind 0 the hero configuration's loadout turret of the
    // slot, for kind 1 the hero's own unit), fills the option's size, price and weapons (those of
    // station 0, at most two) and deletes the unit; false when nothing could be spawned.
    virtual bool fReadOption(tPlayer&, tPlayerBotOption&) const { return false; }
    // The world positions of the level's live units of the team and unit type.
    virtual void fAliveUnitPositions(Ekr::s32 /*team*/, Ekr::u32 /*type*/,
                                     std::vector<Ekr::Math::tVec3f>&) const
    {
    }
    // The site is held for the player (as a user's purchase there would).
    virtual void fHoldSite(Ekr::tEntity& /*site*/, tPlayer&) const {}
    // The site has no free mount (none, or a unit stands on it).
    virtual bool fSiteOccupied(Ekr::tEntity& /*site*/) const { return true; }
    virtual bool fSiteHeldBy(Ekr::tEntity& /*site*/, const tPlayer&) const { return false; }
    // The player's share of its team's build sites: those whose place in the team's list,
    // counted modulo `count`, is `place`. Alone on its team a player has them all (0 of 1); in a
    // networked match each seat of a team takes its turn by its seat's number, so that the bots
    // of one team do not buy against each other on sites the other machine cannot see held yet
    // (a seat not numbered yet has them all). A count of 0 gives none.
    virtual void fSiteShare(const tPlayer&, Ekr::s32& place, Ekr::s32& count) const
    {
        place = 0;
        count = 1;
    }
    // Places the loadout turret of the slot on the site's mount; null when nothing was placed.
    virtual Ekr::tRefCounterPtr<Ekr::tEntity> fPlaceTurret(tPlayer&, Ekr::tEntity& /*site*/,
                                                           Ekr::s32 /*slot*/) const
    {
        return {};
    }
    // The turret still stands (it is in a scene graph; sold, destroyed and deleted ones are not).
    virtual bool fIsPlaced(const Ekr::tEntity& turret) const { return turret.fSceneGraph() != nullptr; }
    // Whether the unit is a turret, and whether it agreed to be sold (refunding the player).
    virtual bool fIsTurret(Ekr::tEntity& /*unit*/) const { return false; }
    virtual bool fTryToSell(tPlayer&, Ekr::tEntity& /*turret*/) const { return false; }
    // The turret's first upgrade track takes its next step for the player as his own upgrade
    // does (open, paid for from his money); with `unpaid` the upgrade is only told to the other
    // machines, twice, without a check or a payment, as a machine that lies would. True when
    // it was made or told.
    virtual bool fUpgradeTurret(tPlayer&, Ekr::tEntity& /*site*/, Ekr::tEntity& /*turret*/,
                                bool /*unpaid*/) const
    {
        return false;
    }
    // The player takes the turret over as his own use of it does; true when he uses it now.
    virtual bool fTakeOver(tPlayer&, Ekr::tEntity& /*turret*/) const { return false; }
    // When another player uses the turret standing on the site, the other machines are told
    // that this player takes it over, which he does nowhere (as a machine that lies would);
    // true when told.
    virtual bool fTellTakeOverOfHeld(tPlayer&, Ekr::tEntity& /*site*/) const { return false; }
    // When the player's money cannot pay his loadout's first turret and a turret of his stands on
    // one of the sites, the other machines are told of builds on the others that he makes
    // nowhere and pays nothing for (as a machine that lies would): two placements of that
    // turret, a sale of a turret of another player (or of none) and an upgrade of its first
    // track at its price; true when told.
    virtual bool fTellUnmadeBuilds(tPlayer&, const std::vector<Ekr::tEntity*>& /*sites*/) const
    {
        return false;
    }
    // Spawns the hero-bot scene below the level and hands it the player and the hero; null when
    // the scene or its hero bot is missing.
    virtual Ekr::tRefCounterPtr<Ekr::tEntity> fSpawnHeroBot(tPlayer&, Ekr::tEntity& /*hero*/) const
    {
        return {};
    }
    // The hero bot hears who killed a unit of its player's team.
    virtual void fOnTeamUnitKilled(Ekr::tEntity& /*heroBot*/, Ekr::tEntity* /*dead*/,
                                   Ekr::tEntity* /*killer*/) const
    {
    }
};

// A build site of the player's team as the bot sees it.
struct tPlayerBotSite
{
    struct tScoredOption
    {
        tPlayerBotOptionPtr mOption;
        Ekr::s32 mScore = 0;
    };

    explicit tPlayerBotSite(Ekr::tEntity& site) : mSite(&site), mPosition(site.fGetPosition()) {}

    // Forgets a turret that left the scene graph, then buys and plans the best option when it
    // is not the one bought last.
    void fUpdate(Ekr::f32 dt, tPlayerBot& bot);
    // The index of the best scoring option (at least 1; the earlier wins a tie), or -1.
    Ekr::s32 fBestOption(tPlayerBot& bot);
    // The damage the option's weapons would deal to the enemy units within their ranges.
    Ekr::s32 fScoreOption(const tPlayerBotOption& option, tPlayerBot& bot) const;
    // The two steps of a plan; true when finished.
    bool fBuild(tPlayerBot& bot);
    bool fSell(tPlayerBot& bot);
    bool fBuildStep(tPlayerBot& bot);

    Ekr::tRefCounterPtr<Ekr::tEntity> mSite;
    Ekr::Math::tVec3f mPosition;
    std::vector<tScoredOption> mOptions;
    tScoredOption mCurrent;
    Ekr::tRefCounterPtr<Ekr::tEntity> mTurret;
    // The turret a sale removed, until it has left the mount.
    Ekr::tRefCounterPtr<Ekr::tEntity> mLeaving;
    // The turret an upgrade was last made or told for.
    Ekr::tRefCounterPtr<Ekr::tEntity> mUpgraded;
    // The match's host refused a placement here: this machine misjudges what the seat may buy,
    // and the site buys nothing more.
    bool mRefused = false;
    // What the purchases of the plans queued for the site took, until their builds are done.
    Ekr::s32 mPaidUnbuilt = 0;
};

// Places the site's current option; sells the turret the bot placed on the site.
using tPlayerBotBuildCommand = tPlayerBotSiteCommand<&tPlayerBotSite::fBuild>;
using tPlayerBotSellCommand = tPlayerBotSiteCommand<&tPlayerBotSite::fSell>;

class tPlayerBot : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::u32 cOptionKinds = 4;

    // A frame's decisions as a 40-byte input record (32-bit little-endian floats): the hero's
    // move and look sticks (x, y each), a byte of flags (1: the sticks were given), the count of
    // purchases, then per purchase the site's index in the bot's list (two bytes) and the index
    // of the option bought at the site.
    static constexpr Ekr::u32 cRecordBytes = 40;
    static constexpr Ekr::u32 cMaxPurchasesPerFrame = 7;
    using tRecord = std::array<Ekr::u8, cRecordBytes>;
    struct tPurchase
    {
        Ekr::u16 mSite = 0;
        Ekr::u8 mOption = 0;
        bool operator==(const tPurchase&) const = default;
    };
    struct tFrame
    {
        Ekr::Math::tVec2f mMove{0.0f, 0.0f};
        Ekr::Math::tVec2f mLook{0.0f, 0.0f};
        bool mSticks = false;
        std::vector<tPurchase> mPurchases;
    };
    static tRecord fEncode(const tFrame& frame);
    // A record that lies (more purchases than it holds) keeps the purchases it holds.
    static tFrame fDecode(const tRecord& record);

    // The player holds the bot, so the bot does not hold the player. The sites and the options
    // are read at once (the hero's loadout and the level's sites as they are now).
    explicit tPlayerBot(tPlayer& player);
    ~tPlayerBot() override;
    tPlayerBot(const tPlayerBot&) = delete;
    tPlayerBot& operator=(const tPlayerBot&) = delete;

    tPlayer& fPlayer() const noexcept { return mPlayer; }
    // The cursor of the first strategy camera in the player's camera stack, from the bottom; the
    // bot places its turrets through it (outside networked play). Null when there is none.
    static tRTSCameraCursor* fRtsCursor(tPlayer& player) noexcept;
    const tPlayerBotWorld& fWorld() const noexcept;
    void fTick(Ekr::f32 dt);
    void fOnHeroSpawned(Ekr::tEntity& hero);
    // A unit of the player's team died: the hero bot, when there is one, hears its killer.
    void fOnTeamUnitKilled(Ekr::tEntity* dead, Ekr::tEntity* killer);
    // The bot's part of the player's debug print: nothing.
    void fDebugText(std::ostream&) const {}
    Ekr::u32 fTicks() const noexcept { return mTicks; }

    // The decisions made since the last take, then forgotten: the next frame's start empty.
    tRecord fTakeRecord();
    // From now on the decisions come from a recording: this frame's are the record's.
    void fPlayRecord(const tRecord& record);
    bool fPlaysRecording() const noexcept { return mPlaysRecording; }
    // The option the frame's record buys at the site (its index in the bot's list); -1 for none.
    Ekr::s32 fRecordedPurchase(Ekr::u32 site) const noexcept;
    // Whether this tick may buy once more (a frame's record holds seven purchases); notes one.
    bool fHasRoomForPurchase() const noexcept { return mPurchasesThisTick < cMaxPurchasesPerFrame; }
    void fNotePurchase(Ekr::u32 site, Ekr::u32 option);
    // The sticks the hero bot gives the hero this frame pass through here: noted for the record,
    // or replaced by the recorded ones.
    void fPassHeroSticks(Ekr::Math::tVec2f& move, Ekr::Math::tVec2f& look);
    // Whether the bot took a turret over (it takes one at most).
    bool fTookOver() const noexcept { return mTookOver; }
    void fNoteTakeOver() noexcept { mTookOver = true; }

    // The queue: a command is begun when it becomes the head; the head is ticked once a frame
    // and dropped when finished (the next one begun, first ticked in the next frame).
    void fQueueCommand(const tPlayerBotCommandPtr& command);
    void fTickCommands(Ekr::f32 dt);
    // The two barrage switches' calls.
    void fTickBarrageCalls();
    // Holds the site for the player and plans the sale of its turret (when asked) and the
    // build of its current option.
    tPlayerBotCommandPtr fMakeReplacePlan(tPlayerBotSite& site, bool sellFirst);

    std::vector<tPlayerBotSite>& fSites() noexcept { return mSites; }
    // The match's host refused the bot's placement on the site: it buys nothing more there.
    void fOnPlacementRefused(const Ekr::tEntity& site) noexcept;
    const std::vector<tPlayerBotOptionPtr>& fOptions(Ekr::u32 kind) const noexcept
    {
        return mOptionLists[kind];
    }
    Ekr::u32 fQueuedCommands() const noexcept { return static_cast<Ekr::u32>(mQueue.size()); }
    Ekr::tEntity* fHeroBot() const noexcept { return mHeroBot.fGetRawPtr(); }

private:
    void fBuildOptions();
    // The team's build sites as the level has them now, each with the options it can take.
    void fReadSites();
    void fAddSiteOptions(tPlayerBotSite& site, bool largeSite);

    tPlayer& mPlayer;
    std::vector<tPlayerBotSite> mSites;
    std::vector<tPlayerBotOptionPtr> mOptionLists[cOptionKinds];
    std::vector<tPlayerBotCommandPtr> mQueue;
    Ekr::tRefCounterPtr<Ekr::tEntity> mHeroBot;
    Ekr::u32 mTicks = 0;
    // The decisions of this frame: made so far, or played from a recording.
    tFrame mFrame;
    tFrame mPlayed;
    bool mPlaysRecording = false;
    bool mTookOver = false;
    bool mToldTakeOverOfHeld = false;
    bool mToldUnmadeBuilds = false;
    bool mCalledBarrage = false;
    bool mToldUnpaidBarrage = false;
    Ekr::u32 mPurchasesThisTick = 0;
};
using tPlayerBotPtr = Ekr::tRefCounterPtr<tPlayerBot>;
} // namespace Gav
