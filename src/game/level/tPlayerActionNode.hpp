#pragma once

// A player's action node: the discrete actions (a kind and an optional counted record) that one
// player's machine sends to the others. The node's local flag is set on the machine that owns
// the node's player: queued actions go out from there; on the other machines they stay in the
// node's own list. Outgoing actions are written as one block of bytes, which the node of the
// same player on another machine reads into its received list; carrying the block between the
// machines belongs to the session. The node applies the received wave-list actions, and keeps
// the units and generators it replicates for its player. It is the root of its player's state
// tree: children 0 and 1 are the player's own unit and its build actions, and the trees of the
// player's breakable level units, vehicles, turrets and hero follow with the next ids, in the
// order they come into play on every machine.
//
// Its own entry carries, from the owner's machine, a wave-list reset counter (u32), the
// progress of the player's wave lists (a counted array of launchable flag and progress, u32
// each) and the queued actions (a counted array of kind, u32, and class-tagged record); from the
// other machines, their reset counter and their actions. A send takes at most 255 actions and
// keeps the rest for the next. A record of a class outside the nine fails the entry.
//
// The root draws the seeds of the children that need one from its own generator, seeded by the
// session: floor(r x 2^32 + 0.5) in single precision for the next r in [0, 1), modulo 2^32.

#include "game/level/net/tNetActionRecord.hpp"
#include "game/level/net/tNetBuildActionSync.hpp"
#include "game/level/net/tNetSyncComponent.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <vector>

namespace Ekr
{
class tBinaryStream;
class tEntity;
} // namespace Ekr

namespace Gav
{
class tWaveManager;

class tPlayerActionNode : public tNetSyncComponent
{
public:
    struct tAction
    {
        Ekr::u32 mKind = 0;
        tNetActionRecordPtr mRecord;
    };
    // What the owner's machine sends of one of the player's wave-list entries.
    struct tWaveListProgress
    {
        static constexpr Ekr::u32 cMinWireBytes = 8;
        Ekr::u32 mLaunchable = 0;
        Ekr::u32 mProgress = 0;
        bool operator==(const tWaveListProgress&) const = default;
        template <typename tArchive>
        void fArchive(tArchive& archive)
        {
            archive.fU32(mLaunchable);
            archive.fU32(mProgress);
        }
    };
    // The player's wave lists as the root needs them; the player's side gives it.
    class tWaveListLink
    {
    public:
        virtual ~tWaveListLink() = default;
        // One entry per wave list of the player, in order.
        virtual std::vector<tWaveListProgress> fWaveListProgress() const = 0;
        // Each list takes the flag and is stepped up to the progress.
        virtual void fApplyWaveListProgress(const std::vector<tWaveListProgress>& progress) = 0;
        // The player's wave lists start over; the player's reset raises the root's counter.
        virtual void fResetWaveLists() = 0;
    };
    // The player as its root sees it: its wave lists, and what a copy of the player does with
    // the one-off actions its owner's machine sends (each does nothing unless the player's side
    // gives it).
    class tPlayerLink : public tWaveListLink
    {
    public:
        // Kind 2: the hero spawns where the player's hero spawns; delivered in a box at the
        // transform.
        virtual void fSpawnHeroUnit() {}
        virtual void fDeliverHero(const Ekr::Math::tMat3f& /*at*/) {}
        // Kind 3: the vehicle of that index in the hero's vehicle list, delivered in a box.
        virtual void fDeliverVehicle(const Ekr::Math::tMat3f& /*at*/, Ekr::u32 /*index*/) {}
        // Kind 4: the unit of the first wave of each wave list whose first wave is a boss, in
        // list order; a spawn point of the player's team, false for none; a boss box there.
        virtual std::vector<Ekr::tStringPtr> fBossWaveUnits() const { return {}; }
        virtual bool fTeamSpawnPoint(Ekr::Math::tMat3f& /*at*/) const { return false; }
        virtual void fDeliverBoss(const Ekr::Math::tMat3f& /*at*/, const Ekr::tStringPtr& /*unit*/) {}
        // Kind 5: the wave list whose first wave has the name, started at the generator of the
        // key; kind 6: launched as an offensive wave, shown to the player's team mates.
        virtual void fStartGeneratorWave(const tGeneratorKey& /*generator*/, const Ekr::tStringPtr& /*wave*/) {}
        virtual void fLaunchOffensiveWave(const Ekr::tStringPtr& /*wave*/) {}
        // Kind 8: a barrage given at once; kind 9: the current barrage aimed at the transform.
        virtual void fGiveInstantBarrage(const Ekr::tStringPtr& /*barrage*/) {}
        virtual void fTargetBarrage(const Ekr::Math::tMat3f& /*at*/) {}
        // After each frame's received actions (fCarryOutReceived): what the player's side still
        // holds of them settles.
        virtual void fSettleActions() {}
    };
    static constexpr Ekr::u32 cMaxActionsPerSend = 255;
    // The boss delivery: the one action without a record.
    static constexpr Ekr::u32 cBossDeliveryKind = 4;

    // Makes the own-unit child (authority, seed, sync id): the component a plain unit given to
    // the player joins. The unit layer installs it (units sit above the root); a root made
    // while none is installed holds a silent component of its own in that place. The child
    // stays for the root's life.
    using tOwnUnitMaker = tNetSyncComponent* (*)(bool authority, Ekr::u32 seed, Ekr::u16 syncId);
    static void fSetOwnUnitMaker(tOwnUnitMaker maker) noexcept;
    static tOwnUnitMaker fOwnUnitMaker() noexcept;

    // For the player of that index (-1 for none); local on the owner's own machine, where it
    // is the authority of its tree. The seed starts the root's generator; the own unit's seed
    // is drawn at once, and child 0 (the own unit) and child 1 (the build actions) are made.
    tPlayerActionNode(Ekr::s32 owner, bool local, Ekr::u32 seed = 0);
    ~tPlayerActionNode() override;
    tPlayerActionNode(const tPlayerActionNode&) = delete;
    tPlayerActionNode& operator=(const tPlayerActionNode&) = delete;

    Ekr::s32 fOwner() const noexcept { return mOwner; }
    bool fIsLocal() const noexcept { return mLocal; }
    // The action joins the outgoing list when the node is local, else its own list.
    void fQueue(Ekr::u32 kind, const tNetActionRecordPtr& record)
    {
        (mLocal ? mOutgoing : mReceived).push_back(tAction{kind, record});
    }
    void fQueue(const tNetActionRecordPtr& record)
    {
        if (record)
        {
            fQueue(record->fActionKind(), record);
        }
    }
    // A request for the owner's machine from another machine (a wave update, which the owner
    // applies too); on the owner's machine it is queued as any action.
    void fQueueForOwner(Ekr::u32 kind, const tNetActionRecordPtr& record)
    {
        mOutgoing.push_back(tAction{kind, record});
    }
    const std::vector<tAction>& fOutgoing() const noexcept { return mOutgoing; }
    const std::vector<tAction>& fReceived() const noexcept { return mReceived; }
    std::vector<tAction> fTakeOutgoing() { return std::move(mOutgoing); }
    std::vector<tAction> fTakeReceived() { return std::move(mReceived); }

    // The wire block of the outgoing actions: their count, then per action its kind and its
    // record (tNetActionRecord::fWrite). The outgoing list empties.
    void fWriteOutgoing(Ekr::tBinaryStream& stream);
    // Reads a block another machine wrote into the received list and gives the actions read.
    // A count larger than the bytes could hold, or a block cut short, keeps only the whole
    // actions before the break; a record of a foreign class arrives without its record.
    Ekr::u32 fReadIncoming(Ekr::tBinaryStream& stream);
    // The node's own entry of its player's tree (the record above): a send with nothing
    // changed and no action queued says nothing. The owner's machine applies only the wave
    // updates (kind 1) of what another machine sends, and resets the wave lists when that
    // machine reset them more often; the others take the progress, the reset and every action.
    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;
    // Applies the received actions in order and drops them: the wave-list and generator
    // actions (kinds 0, 1 and 7) to the manager's lists, the others to the linked player
    // (fCarryOut); without a linked player those stay for their own handlers. The actions
    // applied.
    Ekr::u32 fApplyReceived(tWaveManager* manager);
    // The same with the current level's wave manager (none without a level), after the build
    // actions that no longer wait for their turret (tNetBuildActionSync::fReplayReady); then
    // the linked player settles what it holds (tPlayerLink::fSettleActions), every frame.
    Ekr::u32 fCarryOutReceived();
    // The owner's machine is leaving the game, after what it sent last was read: the build
    // actions whose turret has joined are replayed and the rest of the waiting ones refused,
    // the received wave-list and generator actions applied, and the other received actions
    // (deliveries, waves and barrages for the player) refused, since what they would bring
    // goes with the player's seat. Every refusal has its line. The actions refused.
    Ekr::u32 fSettleAsOwnerLeaves();

    // Applies an action that came through this node from its owner's machine: a wave launched
    // (kind 0) or skipped (kind 1) goes to the manager's list at its index only when that list
    // holds this node; a generator launch (kind 7) names the generator by its cell. Anything
    // else, a record of the wrong class or an index outside the manager's lists, is dropped
    // and logged. False when dropped.
    bool fApply(const tAction& action, tWaveManager* manager);

    // The units the node keeps in step for its player, each once, as a turret or a vehicle.
    void fTrackUnit(Ekr::tEntity& unit, bool turret);
    bool fTracksUnit(const Ekr::tEntity& unit) const noexcept;
    // -1 for a unit not tracked, else 1 for a turret and 0 for a vehicle.
    Ekr::s32 fTrackedAsTurret(const Ekr::tEntity& unit) const noexcept;
    void fUntrackUnit(const Ekr::tEntity& unit);
    Ekr::u32 fTrackedUnitCount() const noexcept { return static_cast<Ekr::u32>(mUnits.size()); }
    // The generators the node's player launches from in online play, each once.
    void fAddGenerator(Ekr::tEntity& generator);
    bool fHasGenerator(const Ekr::tEntity& generator) const noexcept;
    void fReleaseGenerator(const Ekr::tEntity& generator);
    Ekr::u32 fGeneratorCount() const noexcept { return static_cast<Ekr::u32>(mGenerators.size()); }
    // The manager's wave lists that no node steers yet follow this one (the session host
    // player's in co-op): where it is local they launch on their own timer and send each launch,
    // elsewhere they launch as the owner's launches arrive. The lists it took.
    Ekr::u32 fSteerWaveLists(tWaveManager& manager);
    // The breakable level units whose damage the node keeps in step (the session host's node
    // takes every unit the level registers for it), each once.
    void fAddDamageTree(Ekr::tEntity& unit);
    bool fSyncsDamageOf(const Ekr::tEntity& unit) const noexcept;
    Ekr::u32 fDamageTreeCount() const noexcept { return static_cast<Ekr::u32>(mDamageUnits.size()); }
    // The player's turret and build-site actions, queued where the node is local.
    tNetBuildActionSync& fBuildActions() noexcept { return *mBuildActions; }
    const tNetBuildActionSync& fBuildActions() const noexcept { return *mBuildActions; }
    // Entries for the children the player's tree makes as play goes on (turrets, ...) wait for
    // them; those of ids already given out are dropped.
    void fOnOrphanEntry(const tNetSyncEntry& entry) override { fKeepUnmadeChildEntry(entry); }
    // Lets go of every unit, breakable unit and generator (the level they belong to ended).
    void fReleaseLevelObjects();
    // The player's machine left: with a linked player the current level's wave manager forgets
    // the player (its bought waves and its place in every list), then the children delete
    // what they stand for.
    void fDeleteOwnedObjects() override;
    // Child 0, which a plain unit given to the player joins.
    tNetSyncComponent* fOwnUnitChild() const noexcept { return mOwnUnit.fGetRawPtr(); }

    // The player's wave lists (null: none); the link must outlive the node or be cleared.
    void fSetWaveListLink(tWaveListLink* link) noexcept { mWaveListLink = link; }
    // The player itself (null: none), its wave lists with it; the same rule.
    void fSetPlayerLink(tPlayerLink* link) noexcept
    {
        mPlayerLink = link;
        mWaveListLink = link;
    }
    tPlayerLink* fPlayerLink() const noexcept { return mPlayerLink; }
    // Carries out an action of kinds 2 to 6, 8 or 9 on the linked player: false, doing nothing,
    // without a player, for another kind, a record of another class than the kind's, or a
    // transform that is not finite.
    bool fCarryOut(const tAction& action);
    // A reset of the player's wave lists here: the counter of this machine's side goes up. A
    // copy's reset that follows the owner's counter raises nothing: it asks for nothing, and
    // raising would send the two machines resetting each other for ever.
    void fRaiseResetCounter() noexcept
    {
        if (!mFollowingOwner)
        {
            ++(mLocal ? mAuthorityResets : mReplicaResets);
        }
    }
    // On the owner's machine the wave lists go out in the next record whether or not they
    // changed; a copy sends none, so it has nothing to refresh.
    void fRefreshWaveLists() noexcept
    {
        if (mLocal)
        {
            mProgressSent.clear();
        }
    }
    Ekr::u32 fAuthorityResetCounter() const noexcept { return mAuthorityResets; }
    Ekr::u32 fReplicaResetCounter() const noexcept { return mReplicaResets; }
    // The next child's seed from the root's generator, and the own unit's (drawn first).
    Ekr::u32 fNextChildSeed() noexcept;
    Ekr::u32 fOwnUnitSeed() const noexcept { return mOwnUnitSeed; }
    // A child seed of a draw r in [0, 1).
    static Ekr::u32 fSeedOf(Ekr::f32 r) noexcept;

private:
    struct tTrackedUnit
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> mUnit;
        bool mTurret = false;
    };

    // The counted array of actions: this side's first 255 outgoing actions, or those read.
    void fWriteActions(tArchiveWriter& archive);
    bool fReadActions(tArchiveReader& archive, std::vector<tAction>& read);

    Ekr::s32 mOwner;
    bool mLocal;
    Ekr::u32 mRandomState;
    Ekr::u32 mOwnUnitSeed = 0;
    Ekr::u32 mAuthorityResets = 0;
    Ekr::u32 mReplicaResets = 0;
    Ekr::u32 mLastAuthoritySent = 0;
    Ekr::u32 mLastReplicaSent = 0;
    bool mFollowingOwner = false;
    std::vector<tWaveListProgress> mProgressSent;
    tWaveListLink* mWaveListLink = nullptr;
    tPlayerLink* mPlayerLink = nullptr;
    std::vector<tAction> mOutgoing;
    std::vector<tAction> mReceived;
    Ekr::tRefCounterPtr<tNetSyncComponent> mOwnUnit;
    Ekr::tRefCounterPtr<tNetBuildActionSync> mBuildActions{new tNetBuildActionSync(mLocal)};
    std::vector<tTrackedUnit> mUnits;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mGenerators;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mDamageUnits;
};
using tPlayerActionNodePtr = Ekr::tRefCounterPtr<tPlayerActionNode>;
// The root of a player's state tree goes by both names.
using tNetPlayerSync = tPlayerActionNode;
using tNetPlayerSyncPtr = tPlayerActionNodePtr;
} // namespace Gav
