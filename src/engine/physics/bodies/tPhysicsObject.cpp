/*
 * Tracks who is linked with whom among the objects of a physics world and which island answers for
 * each of them. Links are counted entries in plain lists searched from the front, so one pair may
 * share several contacts or constraints. Sleep and wake requests climb from an object through its
 * groups to the island at the top, which holds the state. Leaving a world undoes island or group
 * membership, while the destructor clears the neighbours' lists.
 */
#include "engine/physics/bodies/tPhysicsObject.hpp"

#include "engine/physics/bodies/tIsland.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
// Relaxed order is enough for these counts, since no other data is published through them.
std::atomic<s32> gPhysicsObjectCount[tPhysicsObject::cKindCount];
} // namespace

const tPhysicsObjectClassToken tPhysicsObject::cClassToken{"tPhysicsObject"};

void tIslandLink::fAddNeighbour(tPhysicsObject* object, s32 count)
{
    if (tIslandNeighbour* found = fFindNeighbour(object))
    {
        // An object is listed once at most: two manifolds and one constraint to the same body give
        // a single entry with count 3.
        found->mCount += count;
        return;
    }
    mNeighbours.fPushBack(tIslandNeighbour{object, count});
}

void tIslandLink::fRemoveNeighbour(tPhysicsObject* object) noexcept
{
    if (tIslandNeighbour* found = fFindNeighbour(object))
    {
        if (--found->mCount <= 0)
        {
            // The erase moves entries, so the found pointer must not be used after it.
            mNeighbours.fErase(static_cast<u32>(found - mNeighbours.fBegin()));
        }
    }
}

void tIslandLink::fDropNeighbour(tPhysicsObject* object) noexcept
{
    if (tIslandNeighbour* found = fFindNeighbour(object))
    {
        mNeighbours.fErase(static_cast<u32>(found - mNeighbours.fBegin()));
    }
}

tIslandNeighbour* tIslandLink::fFindNeighbour(const tPhysicsObject* object) const noexcept
{
    for (tIslandNeighbour& neighbour : mNeighbours)
    {
        if (neighbour.mObject == object)
        {
            return &neighbour;
        }
    }
    return nullptr;
}

tPhysicsObject::tPhysicsObject(s32 kind) noexcept : mKind(kind)
{
    gPhysicsObjectCount[kind].fetch_add(1, std::memory_order_relaxed);
}

tPhysicsObject::~tPhysicsObject()
{
    // Links come in pairs; an object that goes while still listed by a neighbour takes itself
    // off that list, so no list ever holds a freed object.
    for (const tIslandNeighbour& neighbour : mLink.mNeighbours)
    {
        // An entry for the object itself is skipped, because dropping it would change the list
        // this loop is walking.
        if (neighbour.mObject != this)
        {
            neighbour.mObject->mLink.fDropNeighbour(this);
        }
    }
    gPhysicsObjectCount[mKind].fetch_sub(1, std::memory_order_relaxed);
}

tPhysicsObject* tPhysicsObject::fQueryClass(const tPhysicsObjectClassToken& token)
{
    // Tokens compare by address; the name inside plays no part.
    return &token == &cClassToken ? this : nullptr;
}

void tPhysicsObject::fSetWorld(tPhysicsSpace* world)
{
    // Runs for a move straight into another world too. mWorld changes last, so the island and
    // group code called here still sees the old world.
    if (mWorld != nullptr)
    {
        if (tIsland* island = mLink.mIsland)
        {
            // Cleared first, so the object no longer names the island while the island takes it
            // out.
            mLink.mIsland = nullptr;
            island->fRemoveMember(this);
        }
        if (mLink.mGroup != nullptr)
        {
            tIsland::fLeaveGroup(this);
        }
    }
    mWorld = world;
}

tPhysicsObject* tPhysicsObject::fRepresentative() noexcept
{
    return mLink.mGroup != nullptr ? static_cast<tPhysicsObject*>(mLink.mGroup) : this;
}

tIslandLink& tPhysicsObject::fEffectiveLink() noexcept
{
    return fRepresentative()->mLink;
}

tIsland* tPhysicsObject::fEffectiveIsland() const noexcept
{
    return mLink.mGroup != nullptr ? mLink.mGroup->mLink.mIsland : mLink.mIsland;
}

tIsland* tPhysicsObject::fTopIsland() const noexcept
{
    const tPhysicsObject* object = this;
    // Groups never nest more than once; the bound keeps a damaged chain from looping.
    for (u32 depth = 0; object->mLink.mGroup != nullptr && depth < 8; ++depth)
    {
        object = object->mLink.mGroup;
    }
    return object->mLink.mIsland;
}

bool tPhysicsObject::fIsAsleep() const noexcept
{
    const tIsland* island = fTopIsland();
    return island != nullptr && island->fAsleep();
}

void tPhysicsObject::fWake() noexcept
{
    if (tIsland* island = fTopIsland())
    {
        island->fWakeUp();
    }
}

s32 tPhysicsObject::fLiveCount(s32 kind) noexcept
{
    return gPhysicsObjectCount[kind].load(std::memory_order_relaxed);
}
} // namespace Ekr
