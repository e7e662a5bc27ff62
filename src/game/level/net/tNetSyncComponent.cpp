/*
 * Turns a tree of components into an entry tree for sending and applies received ones. A send
 * serialises descendants before their parent, trims silent entries, ticks the tree and only then
 * writes bytes. Receiving takes two steps: fReadEntryTree queues a whole tree on the component,
 * and fApplyPending later hands its entries down by child id. An entry for a child that is not
 * ready waits in that child's own queue, and one for an unknown id goes to fOnOrphanEntry.
 */
#include "game/level/net/tNetSyncComponent.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/files/tBinaryStream.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

void tNetSyncComponent::fDeleteOwnedObjects()
{
    for (const tNetSyncComponentPtr& child : mChildComponents)
    {
        child->fDeleteOwnedObjects();
    }
}

// Each child checks its own flag again in this base version, so a child that is a copy does not
// pass the call on.
void tNetSyncComponent::fOnPlayerLeft(s32 slot)
{
    if (!mAuthority)
    {
        return;
    }
    for (const tNetSyncComponentPtr& child : mChildComponents)
    {
        child->fOnPlayerLeft(slot);
    }
}

tNetSyncComponent* tNetSyncComponent::fAddChild(tNetSyncComponent* child)
{
    if (child != nullptr && child->mSyncId != cNoSyncId)
    {
        mChildComponents.emplace_back(child);
    }
    return child;
}

tNetSyncComponent* tNetSyncComponent::fFindChild(u16 syncId) const noexcept
{
    for (const tNetSyncComponentPtr& child : mChildComponents)
    {
        if (child->mSyncId == syncId)
        {
            return child.fGetRawPtr();
        }
    }
    return nullptr;
}

void tNetSyncComponent::fDropFinishedChildren()
{
    fDropFinished(false);
}

void tNetSyncComponent::fTick()
{
    fDropFinished(true);
}

// Walks from the end so that a removal skips nobody: with A, B, C, D and B finished, D, already
// ticked, takes slot 1 and A comes next. Sibling order changes, but lookups go by id.
void tNetSyncComponent::fDropFinished(bool tickOthers)
{
    // The child moved in from the end was walked over already.
    for (size_t i = mChildComponents.size(); i-- > 0;)
    {
        if (mChildComponents[i]->fIsFinished())
        {
            mChildComponents[i] = mChildComponents.back();
            mChildComponents.pop_back();
        }
        else if (tickOthers)
        {
            mChildComponents[i]->fTick();
        }
    }
}

bool tNetSyncComponent::fSerializeTree(tNetSyncEntry* root)
{
    if (root == nullptr)
    {
        return false;
    }
    // Post-order without recursion: each component writes after all its descendants. An entry
    // pointer stays valid while its level is on the stack, as only the deepest level's children
    // grow.
    struct tLevel
    {
        tNetSyncEntry* mEntry;
        tNetSyncComponent* mComponent;
        size_t mNext;
    };
    std::vector<tLevel> stack{{root, this, 0}};
    bool wrote = false;
    while (!stack.empty())
    {
        tLevel& top = stack.back();
        if (top.mNext < top.mComponent->mChildComponents.size())
        {
            tNetSyncComponent* child = top.mComponent->mChildComponents[top.mNext++].fGetRawPtr();
            top.mEntry->mChildren.emplace_back();
            tNetSyncEntry* entry = &top.mEntry->mChildren.back();
            // The push may move the stack's storage and leave top dangling, so the entry and child
            // pointers are taken before it and top is not used after it.
            stack.push_back({entry, child, 0});
            continue;
        }
        tBinaryStream stream;
        // The call stands left of the or, so each component serialises even once wrote is true;
        // swapped, the later ones would be skipped.
        wrote = top.mComponent->fSerialize(stream) || wrote;
        tNetSyncEntry& entry = *top.mEntry;
        entry.mId = top.mComponent->mSyncId;
        entry.mData.assign(stream.fBuffer().fBegin(), stream.fBuffer().fBegin() + stream.fBuffer().fCount());
        // Silent subtrees go; the last child entry moves into a removed one's place.
        for (size_t i = entry.mChildren.size(); i-- > 0;)
        {
            if (entry.mChildren[i].fIsSilent())
            {
                if (i + 1 != entry.mChildren.size())
                {
                    entry.mChildren[i] = std::move(entry.mChildren.back());
                }
                entry.mChildren.pop_back();
            }
        }
        stack.pop_back();
    }
    return wrote;
}

bool tNetSyncComponent::fSerializeForSend(std::vector<u8>& bytes)
{
    bytes.clear();
    tNetSyncEntry entry;
    const bool wrote = fSerializeTree(&entry);
    // Ticking after the tree is serialised lets a finished child write once more before it is
    // released. It happens on a silent send too.
    fTick();
    if (!wrote)
    {
        return false;
    }
    // fWrite leaves out a length or child count that does not fit, and a reader would then take
    // the following bytes for the wrong field.
    if (!entry.fFitsWire())
    {
        fLogPrint(LOG_GROUP_NONE, "Warning: the state tree of root %u is too large to send; not sent.\n",
                  static_cast<unsigned>(mSyncId));
        return false;
    }
    tBinaryStream out;
    entry.fWrite(out);
    bytes.assign(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
    return true;
}

bool tNetSyncComponent::fDeserializeEntry(const tNetSyncEntry* entry)
{
    if (entry == nullptr)
    {
        return false;
    }
    struct tLevel
    {
        const tNetSyncEntry* mEntry;
        tNetSyncComponent* mComponent;
        size_t mNext;
    };
    std::vector<tLevel> stack{{entry, this, 0}};
    while (!stack.empty())
    {
        tLevel& top = stack.back();
        // A null component marks a branch its parent's level has queued or passed on as an orphan;
        // popping it here leaves its descendants unapplied.
        if (top.mComponent == nullptr)
        {
            stack.pop_back();
            continue;
        }
        if (top.mNext >= top.mEntry->mChildren.size())
        {
            if (!top.mEntry->mData.empty())
            {
                tBinaryStream stream(top.mEntry->mData.data(), static_cast<u32>(top.mEntry->mData.size()));
                top.mComponent->fDeserialize(stream);
            }
            top.mComponent->fOnEntryApplied();
            stack.pop_back();
            continue;
        }
        const tNetSyncEntry& child = top.mEntry->mChildren[top.mNext++];
        tNetSyncComponent* const parent = top.mComponent;
        tNetSyncComponent* found = parent->fFindChild(child.mId);
        if (found == nullptr)
        {
            parent->fOnOrphanEntry(child);
        }
        else if (!found->fIsReady())
        {
            // The queued copy holds the whole subtree, so the child's descendants wait with it.
            found->fQueuePendingEntry(child);
            found = nullptr;
        }
        stack.push_back({&child, found, 0});
    }
    return true;
}

bool tNetSyncComponent::fReadEntryTree(tBinaryStream& stream)
{
    // A tree that does not read whole is dropped whole: half a tree would apply records cut
    // at a place only the sender knew.
    tNetSyncEntry entry;
    if (!entry.fRead(stream))
    {
        return false;
    }
    mPendingEntries.push_back(std::move(entry));
    return true;
}

void tNetSyncComponent::fApplyPending()
{
    // Comes before the children's turn, so a child made since the last call can apply its kept
    // entries in this one. After an erase the index stays, as the next entry has moved into it.
    for (size_t i = 0; i < mOrphanEntries.size();)
    {
        if (tNetSyncComponent* child = fFindChild(mOrphanEntries[i].mId))
        {
            child->fQueuePendingEntry(mOrphanEntries[i]);
            mOrphanEntries.erase(mOrphanEntries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    // A copy of the list: applying may add or drop children.
    const std::vector<tNetSyncComponentPtr> children = mChildComponents;
    // Children go before this component's own trees, so what an earlier tree left waiting on a
    // ready child is applied ahead of newer state.
    for (const tNetSyncComponentPtr& child : children)
    {
        child->fApplyPending();
    }
    if (!mPendingEntries.empty() && fIsReady())
    {
        // The list is emptied before applying, so an entry queued here meanwhile does not disturb
        // the loop and waits for the next call.
        std::vector<tNetSyncEntry> pending = std::move(mPendingEntries);
        mPendingEntries.clear();
        for (const tNetSyncEntry& entry : pending)
        {
            fDeserializeEntry(&entry);
        }
    }
}
} // namespace Gav
