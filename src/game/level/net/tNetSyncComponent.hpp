#pragma once

// The replicated state of a unit. Each component has an authority flag: set on the machine
// that owns the unit and sends its state, clear on the copies of the other machines. A unit
// without a component is simulated here alone and counts as its own authority.
//
// Components form trees: a parent gives each child it creates the next of its child ids, and
// every machine creates the same children in the same order, so that one id names one child on
// all of them. A child's bytes are what its own `fSerialize` writes and its `fDeserialize` reads.
// A send turns a tree into an entry tree (`fSerializeTree`, each component after its
// descendants, silent subtrees left out); a received entry tree waits on the root
// (`fReadEntryTree`) until `fApplyPending` hands each entry to the child of its id, keeping
// entries of children not made yet (`fOnOrphanEntry`) and of children not ready. Carrying the
// entry trees between the machines belongs to the network manager.
//
// A component also queues the unit's state records (a kind and a flag word, such as a weapon's
// overcharge turning on or off) until its sender takes them. Main thread only.

#include "game/level/net/tNetSyncEntry.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/MathForward.hpp"

#include <utility>
#include <vector>

namespace Ekr
{
class tBinaryStream;
struct tLogicEvent;
} // namespace Ekr

namespace Gav
{
class tNetSyncComponent : public Ekr::tThreadSafeRefCounter
{
public:
    // Record kinds.
    static constexpr Ekr::u32 cRecordOvercharge = 3;
    // Flags of an overcharge record.
    static constexpr Ekr::u32 cFlagOn = 1u << 0;
    static constexpr Ekr::u32 cFlagOff = 1u << 1;
    // The sync id of a component no parent numbered.
    static constexpr Ekr::u16 cNoSyncId = 0xffff;

    struct tRecord
    {
        Ekr::u32 mKind = 0;
        Ekr::u32 mFlags = 0;
        bool operator==(const tRecord&) const = default;
    };

    explicit tNetSyncComponent(bool authority, Ekr::u16 syncId = cNoSyncId) noexcept
        : mSyncId(syncId), mAuthority(authority)
    {
    }
    ~tNetSyncComponent() override = default;

    bool fIsAuthority() const noexcept { return mAuthority; }
    void fSetAuthority(bool authority) noexcept { mAuthority = authority; }
    Ekr::u16 fSyncId() const noexcept { return mSyncId; }

    // What a kind has to send: false, writing nothing, when nothing changed.
    virtual bool fSerialize(Ekr::tBinaryStream&) { return false; }
    // Applies what the same component of another machine sent.
    virtual void fDeserialize(Ekr::tBinaryStream&) {}
    // True once the parent may drop the component (the object it stands for is gone).
    virtual bool fIsFinished() const { return false; }
    // False while received bytes must wait.
    virtual bool fIsReady() const { return true; }
    // Deletes or lets go of the objects the tree stands for (their owner left): the children,
    // first to last.
    virtual void fDeleteOwnedObjects();
    // A player of that network slot left the session: the authority's children hear it, first
    // to last.
    virtual void fOnPlayerLeft(Ekr::s32 slot);
    // An entry for a child id this component does not have: dropped, unless a kind keeps it.
    virtual void fOnOrphanEntry(const tNetSyncEntry&) {}
    // An entry tree reached this component and its descendants: theirs applied, then its own
    // bytes when it had any. A kind whose children's records must follow its own state (a
    // turret's shots the aim they left along) applies them here.
    virtual void fOnEntryApplied() {}

    // What a unit whose own placement and events travel in its state tells its component (a
    // hero's kind answers them; the others ignore them): each logic event the unit receives, the
    // placement it spawned at, and, each move step on a copy, the replicated placement advanced by
    // dt, which the unit then takes (false: the kind follows no placement, the unit stays put).
    virtual void fOnOwnerLogicEvent(const Ekr::tLogicEvent&) {}
    virtual void fInitPlacement(const Ekr::Math::tQuaternion<Ekr::f32>& /*rotation*/,
                                const Ekr::Math::tVector3<Ekr::f32>& /*position*/)
    {
    }
    virtual bool fAdvancePlacement(Ekr::f32 /*dt*/, Ekr::Math::tQuaternion<Ekr::f32>& /*rotation*/,
                                   Ekr::Math::tVector3<Ekr::f32>& /*position*/)
    {
        return false;
    }

    // Children in the order they were added; a null child or one without an id is not added.
    tNetSyncComponent* fAddChild(tNetSyncComponent* child);
    const std::vector<Ekr::tRefCounterPtr<tNetSyncComponent>>& fChildComponents() const noexcept
    {
        return mChildComponents;
    }
    // The first child of that id, null when none has it.
    tNetSyncComponent* fFindChild(Ekr::u16 syncId) const noexcept;
    // The id the next child this component creates gets, and taking it.
    Ekr::u16 fNextChildId() const noexcept { return mNextChildId; }
    Ekr::u16 fTakeNextChildId() noexcept { return mNextChildId++; }
    // Releases the finished children (the last moves into a dropped one's place), last first.
    void fDropFinishedChildren();
    // Right after each send of the tree: children from last to first, a finished one released
    // (the last moves into its place), every other one ticked.
    virtual void fTick();

    // Fills the entry from this tree: true when a component wrote something worth sending.
    bool fSerializeTree(tNetSyncEntry* root);
    // One send of a root: the tree serialised, then ticked; when anything was written, the
    // entry tree's bytes for the state message. False, with no bytes, when the tree had nothing
    // to say or its entry tree is too large for the wire (that is logged; what the tree wrote
    // is lost).
    bool fSerializeForSend(std::vector<Ekr::u8>& bytes);
    // Applies an entry tree to this component and its descendants (each after its ready
    // descendants); false only for a null entry.
    bool fDeserializeEntry(const tNetSyncEntry* entry);
    // Reads one entry tree of a received message; it waits until the next `fApplyPending`. A
    // tree the bytes do not hold whole is dropped, false.
    bool fReadEntryTree(Ekr::tBinaryStream& stream);
    void fQueuePendingEntry(const tNetSyncEntry& entry) { mPendingEntries.push_back(entry); }
    void fKeepOrphanEntry(const tNetSyncEntry& entry) { mOrphanEntries.push_back(entry); }
    // The orphan rule of kinds that make children as play goes on: an entry waits for a child
    // id not given out yet, one of an id given out already (its child is gone) is dropped.
    void fKeepUnmadeChildEntry(const tNetSyncEntry& entry)
    {
        if (entry.mId >= mNextChildId)
        {
            fKeepOrphanEntry(entry);
        }
    }
    // Once a frame: kept entries go to the children that now exist, the children apply theirs,
    // then this component applies its waiting entries, oldest first, when it is ready.
    void fApplyPending();
    Ekr::u32 fPendingEntryCount() const noexcept { return static_cast<Ekr::u32>(mPendingEntries.size()); }
    Ekr::u32 fOrphanEntryCount() const noexcept { return static_cast<Ekr::u32>(mOrphanEntries.size()); }

    void fQueueRecord(Ekr::u32 kind, Ekr::u32 flags) { mQueued.push_back({kind, flags}); }
    const std::vector<tRecord>& fQueued() const noexcept { return mQueued; }
    // Hands the queued records to the sender, oldest first, and empties the queue.
    std::vector<tRecord> fTakeQueued() noexcept { return std::exchange(mQueued, {}); }

private:
    void fDropFinished(bool tickOthers);

    Ekr::u16 mSyncId;
    Ekr::u16 mNextChildId = 0;
    bool mAuthority;
    std::vector<Ekr::tRefCounterPtr<tNetSyncComponent>> mChildComponents;
    std::vector<tNetSyncEntry> mPendingEntries;
    std::vector<tNetSyncEntry> mOrphanEntries;
    std::vector<tRecord> mQueued;
};
using tNetSyncComponentPtr = Ekr::tRefCounterPtr<tNetSyncComponent>;
} // namespace Gav
